// orta mklex: makes a compressed lexicon (a main dictionary) from a UTF-8 word list. The words are
// converted to code page 1252; those that cannot go in are dropped and counted by reason, so that the
// dictionary build can tell a list that fits from one that loses too much.
#include <cstdio>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "lexicon/commonness_coder.h"
#include "lexicon/compressed_writer.h"
#include "platform/kernel/file.h"
#include "platform/text/cp1252.h"
#include "tools/orta/commands.h"
#include "tools/orta/tool_io.h"

namespace orta::tool {
namespace {

// Turns a UTF-8 word list into a lexicon file in one pass over memory: the list is read whole,
// converted and sifted by ReadWords, optionally matched with classes by ReadCommonness, built into
// an image by BuildCLex and only then handed to WriteCLexFile. The converted words tie the steps
// together: ReadCommonness looks its entries up among them, so it has to run before they are moved
// into the builder. An unfit word in the list is merely counted in Dropped and the run goes on,
// while the first bad line of the commonness file ends the run before OUT is touched.
constexpr char kMklexUsage[] =
    "usage: orta mklex [--lang CODE] [--section2 N] [--commonness FILE] WORDLIST OUT\n"
    "\n"
    "Makes the compressed lexicon OUT from the UTF-8 word list WORDLIST (- reads standard input; a pipe\n"
    "is read to its end): one word a line, blank lines skipped. The words are converted to code page\n"
    "1252; a word that holds a character the code page lacks, is not UTF-8, is longer than 63 bytes or\n"
    "holds a control character is dropped and counted. Repeated words are written once. The file holds\n"
    "checksums of its tables and of each segment, by which readers notice damage. OUT is replaced in one\n"
    "step (through a link, the file it names) and keeps its rights; a new one gets those the umask\n"
    "leaves. An OUT that is not a regular file, or is read-only, is refused.\n"
    "\n"
    "  --lang CODE     the language, two letters (am, br, fr, ...); default am\n"
    "  --section2 N    the section 2 value, 0 to 65535; default 0\n"
    "  --commonness FILE\n"
    "                  gives the words commonness classes, kept in the lexicon for suggestions to rank\n"
    "                  by: FILE is UTF-8 lines of a word, a tab and its class, 1 (most common) to 99;\n"
    "                  empty lines are skipped. Each word must be one of the list (as converted to code\n"
    "                  page 1252) and be given once; words of the list not in FILE have no class. A\n"
    "                  line that breaks a rule is reported as FILE:LINE: reason and nothing is written.\n"
    "\n"
    "Prints what it wrote (words, segments, bytes, bytes per word) and what it dropped.\n"
    "Exit status: 0 written; 1 the words cannot make a lexicon (none is left, or they need more than\n"
    "65535 index entries) or FILE has a wrong line; 2 a wrong command line, or a file that cannot be\n"
    "read or written.\n";

// Returns the exit status as well as printing, so that a caller can report and leave in one return
// statement.
int Usage(const std::string &message) {
    PrintError("mklex: " + message);
    fputs(kMklexUsage, stderr);
    return kExitUsage;
}

// "am" -> 0x616D. Two letters a-z, either case (stored small).
bool ParseLanguage(std::string_view text, uint16_t *language) {
    // With exactly two letters the loop below fills the 16 bits exactly: the first letter ends in
    // the high byte, the second in the low one. "FR" is made small and gives 0x6672, the same
    // value as "fr".
    if (text.size() != 2) return false;
    uint16_t value = 0;
    for (char c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c < 'a' || c > 'z') return false;
        value = static_cast<uint16_t>((value << 8) | static_cast<uint8_t>(c));
    }
    *language = value;
    return true;
}

// Writes *value only on success, so the caller's default survives a refusal. Signs and spaces are
// refused because only digits pass.
bool ParseNumber(std::string_view text, uint16_t *value) {
    // Five digits are enough for 65535 and keep the sum at 99999 or less, far from overflowing 32
    // bits; the range test after the loop then refuses 65536 to 99999. Leading zeros count towards
    // the five: "00007" is 7, "000007" is refused.
    if (text.empty() || text.size() > 5) return false;
    uint32_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint32_t>(c - '0');
    }
    if (v > 0xFFFF) return false;
    *value = static_cast<uint16_t>(v);
    return true;
}

// True for an empty line too, since the loop then finds nothing to object to.
bool IsBlank(std::string_view line) {
    for (char c : line)
        if (c != ' ' && c != '\t') return false;
    return true;
}

// Words left out of the lexicon, by reason. ReadWords raises exactly one counter for a dropped
// line, so Total() is a number of words and not of faults.
struct Dropped {
    size_t notCp1252 = 0, notUtf8 = 0, tooLong = 0, control = 0;
    size_t Total() const { return notCp1252 + notUtf8 + tooLong + control; }
};

// The words of the list in code page 1252, the rest counted in *dropped.
std::vector<std::string> ReadWords(std::string_view utf8, Dropped *dropped) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // A byte order mark left in place would become part of the first word.
    if (utf8.substr(0, kByteOrderMark.size()) == kByteOrderMark) utf8.remove_prefix(kByteOrderMark.size());
    std::vector<std::string> words;
    while (!utf8.empty()) {
        const size_t nl = utf8.find('\n');
        std::string_view line = utf8.substr(0, nl);
        // The last line may lack its line end: find then gives npos, substr takes the rest and the
        // whole remainder is removed, which ends the loop.
        utf8.remove_prefix(nl == std::string_view::npos ? utf8.size() : nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Blank lines are skipped without being counted as dropped. In other lines spaces and tabs
        // are not trimmed here: they go into the conversion with the word.
        if (IsBlank(line)) continue;
        const text::Cp1252Text converted = text::FromUtf8(line);
        if (converted.bytes.find(static_cast<char>(text::kPlaceholder)) != std::string::npos) {
            // A placeholder stands for a byte of input that is not UTF-8 or a character that code
            // page 1252 lacks.
            const bool invalid = text::FirstInvalidUtf8(line) != std::string_view::npos;
            // A line with both faults counts as not UTF-8 only.
            ++(invalid ? dropped->notUtf8 : dropped->notCp1252);
            continue;
        }
        // Length and control characters are judged on the converted bytes, so the limit applies to
        // the code page 1252 form: a word of 40 accented letters that takes 80 bytes in UTF-8 can
        // still fit.
        switch (CheckCLexWord(converted.bytes)) {
            case CLexWordFault::kNone:
                words.push_back(converted.bytes);
                break;
            case CLexWordFault::kTooLong:
                ++dropped->tooLong;
                break;
            case CLexWordFault::kControlByte:
            case CLexWordFault::kEmpty:
                ++dropped->control;
                break;
        }
    }
    return words;
}

// Reads the commonness file (UTF-8 lines of word TAB class) for the words of the list. False after
// writing "FILE:LINE: reason" to standard error for the first line that breaks a rule.
bool ReadCommonness(const std::string &path, std::string_view utf8, const std::vector<std::string> &words,
                    std::unordered_map<std::string, uint8_t> *classes) {
    // The set holds views into the strings of words, so words must stay unchanged while it is in
    // use. Repeated words collapse to one entry here.
    const std::unordered_set<std::string_view> listed(words.begin(), words.end());
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (utf8.substr(0, kByteOrderMark.size()) == kByteOrderMark) utf8.remove_prefix(kByteOrderMark.size());
    // Skipped empty lines advance the number as well, so the reported line matches what an editor
    // shows.
    for (size_t number = 1; !utf8.empty(); ++number) {
        const size_t nl = utf8.find('\n');
        std::string_view line = utf8.substr(0, nl);
        utf8.remove_prefix(nl == std::string_view::npos ? utf8.size() : nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Stricter than the word list: a line of spaces alone is not empty and is refused for
        // having no tab.
        if (line.empty()) continue;
        auto refuse = [&](const std::string &reason) {
            fprintf(stderr, "%s:%zu: %s\n", path.c_str(), number, reason.c_str());
            return false;
        };
        // The first tab divides the line. A second one lands in the class and is refused there as
        // not a digit.
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos) return refuse("no tab between a word and its class");
        const std::string_view word = line.substr(0, tab), value = line.substr(tab + 1);
        if (word.empty()) return refuse("no word before the tab");
        uint32_t c = 0;
        for (char digit : value) {
            if (digit < '0' || digit > '9')
                return refuse("class '" + Printable(value) + "' is not a decimal number");
            // Stops growing once past the limit, so a long run of digits cannot wrap round into
            // the valid range: "1000" goes 1, 10, 100 and stays at 100, which is refused below.
            // The loop still runs on to find a character that is not a digit.
            if (c <= clex::kMaxCommonness) c = c * 10 + static_cast<uint32_t>(digit - '0');
        }
        // Has to come before the range test: without digits c is still 0, and the reason given
        // would be the wrong one.
        if (value.empty()) return refuse("no class after the tab");
        if (c < 1 || c > clex::kMaxCommonness)
            return refuse("class " + std::string(value) + " is outside 1 to 99");
        // Converted the same way as the list, so the two compare byte for byte. A word that yields
        // a placeholder finds no match, because ReadWords keeps no such word.
        const std::string converted = text::FromUtf8(word).bytes;
        if (!listed.count(converted)) return refuse("'" + Printable(word) + "' is not a word of the list");
        // emplace leaves an existing entry alone and says so in second. The key is the converted
        // word, so two UTF-8 spellings that convert to the same bytes count as one word given
        // twice.
        if (!classes->emplace(converted, static_cast<uint8_t>(c)).second)
            return refuse("'" + Printable(word) + "' is given a class twice");
    }
    return true;
}

}  // namespace

int RunMklex(const Args &args) {
    // The language starts as "am", the default that the usage names.
    uint16_t language = 0x616D, section2 = 0;
    std::string commonnessPath;
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        if (a == "-h" || a == "--help") {
            fputs(kMklexUsage, stdout);
            return kExitOk;
        }
        if (a == "--lang" || a == "--section2") {
            if (i + 1 >= args.size()) return Usage(std::string(a) + " needs a value");
            // The next argument is taken as the value whatever it looks like: in "--lang
            // --section2" the second word is refused as a language, not read as an option.
            const std::string_view v = args[++i];
            if (a == "--lang" && !ParseLanguage(v, &language))
                return Usage("--lang takes two letters, such as am or fr, not '" + std::string(v) + "'");
            if (a == "--section2" && !ParseNumber(v, &section2))
                return Usage("--section2 takes a number from 0 to 65535, not '" + std::string(v) + "'");
            continue;
        }
        if (a == "--commonness") {
            if (i + 1 >= args.size()) return Usage("--commonness needs a file");
            commonnessPath = std::string(args[++i]);
            continue;
        }
        // A lone "-" is let through as a positional argument, since it names standard input.
        if (a.size() > 1 && a[0] == '-') return Usage("unknown option '" + std::string(a) + "'");
        positional.emplace_back(a);
    }
    if (positional.size() != 2) return Usage("expected a WORDLIST and an OUT file");
    const std::string &listPath = positional[0], &outPath = positional[1];

    std::string utf8, error;
    if (!ReadInputFile(listPath, &utf8, &error)) {
        PrintError("mklex: " + error);
        return kExitUsage;
    }
    Dropped dropped;
    std::vector<std::string> words = ReadWords(utf8, &dropped);
    // The words are strings of their own, so nothing refers to the text any more.
    utf8 = std::string();

    CLexWriterOptions options;
    options.language = language;
    options.section2 = section2;
    // Declared outside the block below because options keeps a pointer to it, which BuildCLex
    // needs later.
    std::unordered_map<std::string, uint8_t> classes;
    if (!commonnessPath.empty()) {
        std::string text;
        if (!ReadInputFile(commonnessPath, &text, &error)) {
            PrintError("mklex: " + error);
            return kExitUsage;
        }
        if (!ReadCommonness(commonnessPath, text, words, &classes)) return kExitFailure;
        // Set even when the file held no entries; the pointer, not the number of classes, decides
        // whether the commonness line is printed at the end.
        options.commonness = &classes;
    }
    std::string image;
    CLexWriteStats stats;
    // Takes over the words, which must not be used after this. The image is complete in memory
    // before the output file is involved, so a failure here leaves an existing OUT as it was.
    if (!BuildCLex(std::move(words), options, &image, &stats, &error)) {
        PrintError("mklex: " + error);
        return kExitFailure;
    }
    // The file layer names the file and the reason: a target that is not a regular file (a FIFO, a
    // device) or is read-only is refused as it is, before anything is written.
    kernel::ClearFileError();
    if (!WriteCLexFile(outPath, image, &error)) {
        PrintError("mklex: " + error + "; nothing written");
        return kExitUsage;
    }

    Output out;
    char line[512];
    // The division relies on stats.words not being zero: a list with no word left is a failure of
    // the build, which has returned above.
    snprintf(line, sizeof line,
             "wrote %s: %u words (%u short words), %u segments (largest %u bytes, %u words), %llu bytes, "
             "%.2f bytes per word\n",
             outPath.c_str(), stats.words, stats.shortWords, stats.segments, stats.largestSegment,
             stats.largestSegmentWords, static_cast<unsigned long long>(stats.bytes),
             static_cast<double>(stats.bytes) / stats.words);
    out.Write(line);
    snprintf(line, sizeof line, "suffixes: %u simple, %u extended\n", stats.simpleSuffixes,
             stats.extendedSuffixes);
    out.Write(line);
    if (options.commonness) {
        // The bits are spread over the whole lexicon, not just the words with a class: 1000 bytes
        // for 4000 words print as 2.00.
        snprintf(line, sizeof line,
                 "commonness: %u words with a class, section 7 of %u bytes, %.2f bits per word\n",
                 stats.classedWords, stats.commonnessBytes, 8.0 * stats.commonnessBytes / stats.words);
        out.Write(line);
    }
    // Repeated words stand apart from the dropped total, because one copy of them is in the
    // lexicon.
    snprintf(
        line, sizeof line,
        "dropped %zu words: %zu with characters outside code page 1252, %zu not UTF-8, %zu longer than 63 "
        "bytes, %zu with control characters; %u repeated words written once\n",
        dropped.Total(), dropped.notCp1252, dropped.notUtf8, dropped.tooLong, dropped.control,
        stats.duplicates);
    out.Write(line);
    // A failed report gives status 1 although OUT has been written by now.
    return out.Close() ? kExitOk : kExitFailure;
}

}  // namespace orta::tool
