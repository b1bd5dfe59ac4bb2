// orta suggest: the engine's suggestions for words given on the command line or on standard input, best
// first with their scores, against main and user dictionaries; as one readable line a word, or as
// tab-separated lines (word, suggestion, score) for scripts.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/orta.h"
#include "platform/text/cp1252.h"
#include "tools/orta/commands.h"
#include "tools/orta/engine_options.h"
#include "tools/orta/engine_session.h"
#include "tools/orta/tool_io.h"

namespace orta::tool {
namespace {

// Takes the subcommand from its arguments to an exit status. The arguments become one options
// struct, the words come from the command line and then, if asked for, from standard input, and
// each is converted to code page 1252, handed to the engine and printed back as UTF-8. Parsing
// ends before input is read, and input before the engine is opened, so a usage error stops the run
// early. One buffer and one score array serve every word. A word that fails is reported on stderr
// and skipped, and the run goes on with a failing status.
constexpr char kSuggestUsage[] =
    "usage: orta suggest [--lex FILE]... [--dicts DIR] [--depth N] [--max N] [--set OPTION]...\n"
    "                    [--clear OPTION]... [--ranking best|specified] [--format text|tsv] [WORD...]\n"
    "\n"
    "Prints the suggestions for each WORD (none or - : one word a line from standard input), best first:\n"
    "  text   the word, a colon and its suggestions with their scores (the default)\n"
    "  tsv    word, suggestion and score separated by tabs, one suggestion a line\n"
    "--depth (0-100, default 50) widens the search of main dictionaries; 100 searches them whole.\n"
    "--max (1-1000, default 16) is the most suggestions a word gets.\n"
    "--ranking orders them: best (the default) by weighted edits, sound, how common a word is and what\n"
    "the session has seen; specified by the spelling and sound scores alone.\n"
    "--lex opens a dictionary (a compressed main dictionary or a user dictionary), in the order given;\n"
    "without any, the built American English dictionary (am) is used. A name without \"/\" is looked\n"
    "for in the dictionary folder (--dicts, else $ORTA_DICTS, else the build's dicts folder).\n"
    "--set and --clear turn options on and off, named as IgnoreCappedWords ... StripPossessives\n"
    "(TypographicalSuggestions, PhoneticSuggestions and SuggestSplitWords choose the sources).\n"
    "Words are UTF-8.\n"
    "Exit status: 0 done, 1 a word could not be handled or the output could not be written, 2 a usage\n"
    "or dictionary error.\n";

constexpr int kDefaultDepth = 50;
constexpr int kDefaultMax = 16;
// RunSuggest casts the chosen maximum to int16_t, so this must stay below 32768. ParseNumber takes
// at most four digits, so a limit above 9999 could not be typed either.
constexpr int kMaxMax = 1000;

struct SuggestOptions {
    EngineOptions engine;
    int depth = kDefaultDepth;
    int max = kDefaultMax;
    bool tsv = false;
    std::vector<std::string> words;
    // Set by "-" or by the lack of words. Input lines are appended after the words given as
    // arguments, wherever the "-" stood.
    bool fromInput = false;
};

int Usage(const std::string &message) {
    PrintError("suggest: " + message);
    fputs(kSuggestUsage, stderr);
    return kExitUsage;
}

// A whole decimal number from low to high, or false.
bool ParseNumber(const std::string &text, int low, int high, int *out) {
    // Four digits cannot overflow value. "0050" is read as 50, "00050" is refused, and signs or
    // spaces fail the digit test. *out is written only on success.
    if (text.empty() || text.size() > 4) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high) return false;
    *out = value;
    return true;
}

// Parses the command line; returns -1 when it is good, else the exit status.
int Parse(const Args &args, SuggestOptions *o) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        // Takes the next argument, whatever it looks like, and moves the loop past it. False when
        // the option is the last argument.
        auto value = [&](std::string *out) {
            if (i + 1 >= args.size()) return false;
            *out = std::string(args[++i]);
            return true;
        };
        std::string v, message;
        // The engine's options are tried before the command's own, so a name taken here never
        // reaches the chain below. The index goes by address because an option may use up its
        // value too.
        const OptionParse engine = ParseEngineOption(args, &i, &o->engine, &message);
        if (engine == OptionParse::kBad) return Usage(message);
        if (engine == OptionParse::kTaken) continue;
        // Help ends the parse at once: a bad argument before it is still an error, one after it is
        // not looked at.
        if (a == "-h" || a == "--help") {
            fputs(kSuggestUsage, stdout);
            return kExitOk;
        } else if (a == "--depth") {
            if (!value(&v) || !ParseNumber(v, 0, 100, &o->depth))
                return Usage("--depth takes a number 0-100");
        } else if (a == "--max") {
            if (!value(&v) || !ParseNumber(v, 1, kMaxMax, &o->max))
                return Usage("--max takes a number 1-1000");
        } else if (a == "--ranking") {
            if (!value(&v) || (v != "best" && v != "specified"))
                return Usage("--ranking takes best or specified");
            o->engine.ranking = v == "best" ? ORTA_RANKING_BEST : ORTA_RANKING_SPECIFIED;
        } else if (a == "--format") {
            if (!value(&v) || (v != "text" && v != "tsv")) return Usage("--format takes text or tsv");
            o->tsv = v == "tsv";
        } else if (a == "-") {
            o->fromInput = true;
        } else if (a.size() > 1 && a[0] == '-') {
            // There is no "--" to end the options, so a word that starts with a dash has to come
            // through standard input.
            return Usage("unknown argument '" + std::string(a) + "'");
        } else {
            o->words.emplace_back(a);
        }
    }
    if (o->words.empty()) o->fromInput = true;
    return -1;
}

// The lines of standard input that hold something, without their line ends.
bool ReadInputWords(std::vector<std::string> *words) {
    std::string input, error;
    if (!ReadInputFile("-", &input, &error)) {
        PrintError("suggest: " + error);
        return false;
    }
    size_t start = 0;
    while (start < input.size()) {
        size_t end = input.find('\n', start);
        // A last line without a line end still counts: end becomes the size, and the next start
        // lies beyond it, which ends the loop.
        if (end == std::string::npos) end = input.size();
        std::string line = input.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A NUL would end the word early while its label showed the whole line: a word is what comes
        // before it.
        line = line.substr(0, line.find('\0'));
        // Tested after the cuts above, so a line of only "\r", or one that begins with a NUL, is
        // dropped like an empty one.
        if (!line.empty()) words->push_back(line);
        start = end + 1;
    }
    return true;
}

}  // namespace

int RunSuggest(const Args &args) {
    SuggestOptions o;
    const int parsed = Parse(args, &o);
    // Help comes back as kExitOk, which is not negative, so it stops here as well; only -1 goes
    // on.
    if (parsed >= 0) return parsed;
    if (o.fromInput && !ReadInputWords(&o.words)) return kExitUsage;

    EngineSession session;
    if (OpenEngine(&session, o.engine, "suggest") != 0) return kExitUsage;
    const int16_t sid = session.id();

    // The size the check controller passes: room for the longest list of the longest words.
    std::vector<char> buffer(static_cast<size_t>(o.max) * ORTA_WORD_SIZE + 1);
    // scores[i] belongs to the i-th string in buffer. Both are sized from o.max, which is also the
    // count passed to the engine, so the three must change together.
    std::vector<uint16_t> scores(static_cast<size_t>(o.max));
    Output out;
    int status = kExitOk;
    for (const std::string &utf8 : o.words) {
        std::string word;
        if (!text::Utf8ToCp1252Exact(utf8, &word)) {
            // Tells the two causes of a failed conversion apart: a bad byte has an offset, while
            // npos means valid UTF-8 with a character the code page lacks.
            const size_t bad = text::FirstInvalidUtf8(utf8);
            PrintError("suggest: '" + Printable(utf8) + "' " +
                       (bad != std::string::npos
                            ? "is not valid UTF-8 at byte " + std::to_string(bad)
                            : std::string("holds characters that code page 1252 cannot")));
            status = kExitFailure;
            continue;
        }
        const int16_t r =
            ORTA_Suggest(sid, word.c_str(), static_cast<uint32_t>(o.depth), buffer.data(),
                         static_cast<int32_t>(buffer.size()), scores.data(), static_cast<int16_t>(o.max));
        // Only the sign of the result is used; the number of suggestions comes from walking the
        // buffer.
        if (r < 0) {
            PrintError("suggest: " + utf8 + ": " + ResultCodeText(r));
            status = kExitFailure;
            continue;
        }
        std::string line = o.tsv ? "" : utf8 + ":";
        size_t n = 0;
        // The strings lie end to end and an empty one closes the list: "the\0ten\0\0" is read at
        // offsets 0 and 4 and stops at 8, with n picking the score of each.
        for (const char *p = buffer.data(); *p; p += std::string_view(p).size() + 1, ++n) {
            const std::string suggestion = text::Cp1252ToUtf8(p);
            const std::string score = std::to_string(scores[n]);
            if (o.tsv)
                line += utf8 + '\t' + suggestion + '\t' + score + '\n';
            else
                line += (n ? ", " : " ") + suggestion + " (" + score + ")";
        }
        // A word without suggestions still gets its line in text form, "word:", but leaves nothing
        // in tsv form.
        if (!o.tsv) line += '\n';
        out.Write(line);
    }
    // Write does not report errors, so a failed output shows only here, and it decides the status
    // even when every word went well.
    if (!out.Close()) return kExitFailure;
    return status;
}

}  // namespace orta::tool
