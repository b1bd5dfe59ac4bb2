// The dictionary and option arguments of the checking subcommands, and the session they set up.

#include "tools/orta/engine_options.h"

#include "enchant/language_tags.h"
#include "engine/orta.h"
#include "tools/orta/dict_folder.h"
#include "tools/orta/tool_io.h"

namespace orta::tool {

// Parsing only records choices in EngineOptions; OpenEngine later applies them to a session. A
// caller such as list's Parse offers each argument here first and handles it itself on kNotMine,
// which leaves *i unchanged.
OptionParse ParseEngineOption(const Args &args, size_t *i, EngineOptions *options, std::string *message) {
    const std::string_view a = args[*i];
    const bool takesValue = a == "--lex" || a == "--dicts" || a == "--set" || a == "--clear";
    if (!takesValue) return OptionParse::kNotMine;
    if (*i + 1 >= args.size()) {
        *message = std::string(a) + (a == "--lex"     ? " needs a FILE"
                                     : a == "--dicts" ? " needs a DIR"
                                                      : " needs an OPTION");
        return OptionParse::kBad;
    }
    // Leaves *i on the value, not past it, so the caller's loop increment reaches the next
    // argument: with --lex at index 3, *i ends at 4.
    const std::string value(args[++*i]);
    if (a == "--lex") {
        options->lexicons.push_back(value);
    } else if (a == "--dicts") {
        options->dicts = value;
    } else {
        const uint32_t bit = ORTA_OptionBit(value.c_str());
        if (!bit) {
            *message = "unknown option '" + value + "'";
            return OptionParse::kBad;
        }
        (a == "--set" ? options->set : options->clear) |= bit;
    }
    return OptionParse::kTaken;
}

void ApplyLanguage(int16_t sid, int16_t lex) {
    uint16_t language = ORTA_DEFAULT_LANGUAGE;
    // If the lookup fails, the session keeps its language, options and ranking as they were.
    if (ORTA_GetLexInfo(sid, lex, nullptr, nullptr, &language) != 0) return;
    ORTA_SetOption(sid, LanguageOption, language);
    ORTA_SetOption(sid, lang::LanguageOptions(language), 1);
    ORTA_SetOption(sid, SuggestionRankingOption, ORTA_RANKING_BEST);
}

int OpenEngine(EngineSession *session, const EngineOptions &options, const char *command) {
    const int16_t sid = session->Open();
    if (sid < 0) {
        PrintError(std::string(command) + ": cannot open an engine session: " + ResultCodeText(sid));
        return kExitUsage;
    }
    const std::vector<std::string> fallback = {"am"};
    bool first = true;
    // Naming any dictionary replaces "am" rather than adding to it.
    for (const std::string &name : options.lexicons.empty() ? fallback : options.lexicons) {
        std::string error;
        const int16_t lex = OpenDictionary(sid, {name}, options.dicts, &error);
        if (lex < 0) {
            PrintError(std::string(command) + ": " + error);
            // Whatever is already open stays with session, whose destructor closes it.
            return kExitUsage;
        }
        // The text is in the language of the first dictionary, and checked as that language wants.
        if (first) ApplyLanguage(sid, lex);
        first = false;
    }
    // Applied after the loop so that the command line overrides the language's options. Clearing
    // comes second, so an option given to both --set and --clear ends up off, whatever their
    // order.
    if (options.set) ORTA_SetOption(sid, options.set, 1);
    if (options.clear) ORTA_SetOption(sid, options.clear, 0);
    // Must follow ApplyLanguage, which sets the Best ranking; list asks for ORTA_RANKING_SPECIFIED
    // instead.
    ORTA_SetOption(sid, SuggestionRankingOption, options.ranking);
    return 0;
}

}  // namespace orta::tool
