// What the checking subcommands of the `orta` tool share: the dictionaries to open (--lex, --dicts)
// and the options to turn on or off (--set, --clear), parsed from the command line and applied to a
// new engine session.
#ifndef ORTA_TOOLS_ORTA_ENGINE_OPTIONS_H
#define ORTA_TOOLS_ORTA_ENGINE_OPTIONS_H

#include <cstdint>
#include <string>
#include <vector>

#include "engine/orta.h"
#include "tools/orta/commands.h"
#include "tools/orta/engine_session.h"

namespace orta::tool {

struct EngineOptions {
    std::vector<std::string> lexicons;  // in the order given; none means the American English one
    std::string dicts;
    uint32_t set = 0, clear = 0;
    uint8_t ranking = ORTA_RANKING_BEST;  // SuggestionRankingOption
};

// What ParseEngineOption made of args[*i].
enum class OptionParse { kNotMine, kTaken, kBad };

// Takes args[*i] (and its value, moving *i past it) when it is --lex, --dicts, --set or --clear. On
// kBad, *message says what is wrong.
OptionParse ParseEngineOption(const Args &args, size_t *i, EngineOptions *options, std::string *message);

// Gives the session the language of the dictionary in slot lex and the options text in that language
// is checked with (lang::LanguageOptions), and the Best ranking of suggestions, which every tool uses
// unless told otherwise.
void ApplyLanguage(int16_t sid, int16_t lex);

// Opens the session and the dictionaries, takes the language and its options from the first dictionary,
// then turns the options named on the command line on and off and sets the ranking. 0, or kExitUsage after an
// error message naming command.
int OpenEngine(EngineSession *session, const EngineOptions &options, const char *command);

}  // namespace orta::tool

#endif
