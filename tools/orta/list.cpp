// orta list: checks text (UTF-8 unless told otherwise) against main and user dictionaries and prints every
// word the engine reports, either one word a line (for scripts, like the list modes of other spell checkers)
// or as tab-separated lines with the word's byte offset in the input, its flags and its other word.
#include <algorithm>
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

constexpr char kListUsage[] =
    "usage: orta list [--lex FILE]... [--dicts DIR] [--set OPTION]... [--clear OPTION]...\n"
    "                 [--format words|tsv] [--show-foreign] [--encoding utf8|latin1|cp1252] [FILE...]\n"
    "\n"
    "Checks the text of each FILE (none or - : standard input; a pipe is read to its end) and prints\n"
    "each word reported, in UTF-8:\n"
    "  words  one word a line (the default)\n"
    "  tsv    byte offset in the input, flags, word and other word, separated by tabs\n"
    "A word holding a letter that code page 1252 lacks is never checked; --show-foreign lists such\n"
    "words too (in tsv with the flag FOREIGN). A run of letters longer than any word is reported once.\n"
    "The text is UTF-8 (a file that is not is refused) unless --encoding names another encoding.\n"
    "--lex opens a dictionary (a compressed main dictionary or a user dictionary), in the order given;\n"
    "without any, the built American English dictionary (am) is used. A name without \"/\" is looked\n"
    "for in the dictionary folder (--dicts, else $ORTA_DICTS, else the build's dicts folder).\n"
    "--set and --clear turn checking options on and off, named as IgnoreCappedWords ... StripPossessives.\n"
    "Exit status: 0 nothing reported, 1 something reported or the output could not be written,\n"
    "2 a usage, file or dictionary error.\n";

constexpr int16_t kWordBufferSize = 128;  // the word as read, cut only well past the engine's 63
constexpr int16_t kOtherBufferSize = ORTA_WORD_SIZE;

struct ListOptions {
    EngineOptions engine;
    bool tsv = false;
    bool showForeign = false;
    text::Encoding encoding = text::Encoding::kUtf8;
    std::vector<std::string> inputs;
};

int Usage(const std::string &message) {
    PrintError("list: " + message);
    fputs(kListUsage, stderr);
    return kExitUsage;
}

// Parses the command line; returns -1 when it is good, else the exit status.
int Parse(const Args &args, ListOptions *o) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        auto value = [&](std::string *out) {
            if (i + 1 >= args.size()) return false;
            *out = std::string(args[++i]);
            return true;
        };
        std::string v, message;
        const OptionParse engine = ParseEngineOption(args, &i, &o->engine, &message);
        if (engine == OptionParse::kBad) return Usage(message);
        if (engine == OptionParse::kTaken) continue;
        if (a == "-h" || a == "--help") {
            fputs(kListUsage, stdout);
            return kExitOk;
        } else if (a == "--format") {
            if (!value(&v) || (v != "words" && v != "tsv")) return Usage("--format takes words or tsv");
            o->tsv = v == "tsv";
        } else if (a == "--show-foreign") {
            o->showForeign = true;
        } else if (a == "--encoding") {
            if (!value(&v) || !ParseEncoding(v, &o->encoding))
                return Usage("--encoding takes utf8, latin1 or cp1252");
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            return Usage("unknown argument '" + std::string(a) + "'");
        } else {
            o->inputs.emplace_back(a);
        }
    }
    if (o->inputs.empty()) o->inputs.push_back("-");
    return -1;
}

std::string FlagNames(int flags) {
    std::string names;
    for (uint32_t bit = 1; bit <= ORTA_RESULT_DOUBLED_WORD; bit <<= 1) {
        if (!(flags & bit)) continue;
        if (!names.empty()) names += ',';
        names += ORTA_FlagName(bit);
    }
    return names;
}

// The words the engine passes over because they hold a letter the code page lacks: offset and length.
// The engine's word starts at its first letter or digit; the letters the code page lacks before it
// (the Ł of Łódź) are shown with it.
std::vector<std::pair<uint32_t, uint32_t>> ForeignWords(int16_t sid, int16_t blk, std::string_view bytes) {
    std::vector<std::pair<uint32_t, uint32_t>> words;
    uint32_t start = 0, length = 0;
    for (;;) {
        const int16_t kind = ORTA_GetBlockWordExtent(sid, blk, &start, &length);
        if (kind < 0) break;
        if (kind == ORTA_WORD_FOREIGN) {
            uint32_t from = start;
            while (from > 0 && static_cast<unsigned char>(bytes[from - 1]) == text::kPlaceholder &&
                   (words.empty() || from > words.back().first + words.back().second))
                --from;
            words.emplace_back(from, length + (start - from));
        }
        if (ORTA_NextBlockWord(sid, blk) != 0) break;
    }
    return words;
}

int EngineFailure(const std::string &what, int code) {
    PrintError("list: " + what + ": " + ResultCodeText(code));
    return kExitUsage;
}

}  // namespace

int RunList(const Args &args) {
    ListOptions o;
    const int parsed = Parse(args, &o);
    if (parsed >= 0) return parsed;

    EngineSession session;
    if (OpenEngine(&session, o.engine, "list") != 0) return kExitUsage;
    const int16_t sid = session.id();

    Output out;
    bool reported = false;
    for (const std::string &input : o.inputs) {
        text::Cp1252Text text;
        std::string error;
        if (!ReadInputText(input, o.encoding, &text, &error)) {
            PrintError("list: " + error);
            return kExitUsage;
        }
        // Where each converted byte begins in the input, so that a reported offset points into the text
        // exactly as the user gave it (at a word's first character, even one NFC joined with its marks).
        const std::vector<uint32_t> &offsets = text.from;
        std::string bytes = text::SeparatedForReading(text);
        const uint32_t length = static_cast<uint32_t>(bytes.size());
        bytes.push_back('\0');  // the block's capacity is one byte more than the text
        int16_t blk = ORTA_OpenBlock(sid, bytes.data(), length, length + 1, 0);
        if (blk < 0) return EngineFailure("cannot open a block on " + input, blk);
        // Foreign words, when asked for, are listed in the order of the text among the reports.
        std::vector<std::pair<uint32_t, uint32_t>> foreign;
        if (o.showForeign) {
            foreign = ForeignWords(sid, blk, bytes);
            ORTA_CloseBlock(sid, blk);
            blk = ORTA_OpenBlock(sid, bytes.data(), length, length + 1, 0);
            if (blk < 0) return EngineFailure("cannot open a block on " + input, blk);
        }
        size_t nextForeign = 0;
        auto writeForeignBefore = [&](uint32_t at) {
            for (; nextForeign < foreign.size() && foreign[nextForeign].first < at; ++nextForeign) {
                const auto [start, n] = foreign[nextForeign];
                const std::string w = text::SourceUtf8(text, start, start + n);
                out.Write(o.tsv ? std::to_string(offsets[start]) + "\tFOREIGN\t" + w + '\t' + w + '\n'
                                : w + '\n');
            }
        };
        char word[kWordBufferSize], other[kOtherBufferSize];
        for (;;) {
            const int16_t r = ORTA_CheckBlock(sid, blk, word, sizeof word, other, sizeof other);
            if (r == ORTA_RESULT_END_OF_BLOCK) break;
            if (r < 0) return EngineFailure("checking " + input, r);
            reported = true;
            uint32_t cursor = 0, extent = 0;
            const int16_t kind = ORTA_GetBlockWordExtent(sid, blk, &cursor, &extent);
            writeForeignBefore(cursor);
            // A run longer than the word buffer is shown whole; other words as the engine read them.
            const std::string shown = kind == ORTA_WORD_LONG ? text::SourceUtf8(text, cursor, cursor + extent)
                                                             : text::Cp1252ToUtf8(word);
            if (o.tsv) {
                out.Write(std::to_string(offsets[cursor]) + '\t' + FlagNames(r) + '\t' + shown + '\t' +
                          text::Cp1252ToUtf8(other) + '\n');
            } else {
                out.Write(shown + '\n');
            }
            if (ORTA_NextBlockWord(sid, blk) == ORTA_ERR_NOT_FOUND) break;
        }
        writeForeignBefore(length + 1);
        ORTA_CloseBlock(sid, blk);
    }
    if (!out.Close()) return kExitFailure;
    return reported ? kExitFailure : kExitOk;
}

}  // namespace orta::tool
