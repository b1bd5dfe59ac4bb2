// orta dump: shows what a compressed lexicon holds, through the same reader the engine uses, so that a
// file it refuses is refused here too, with the reason the reader logs. Text is shown as UTF-8.
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/orta.h"
#include "lexicon/compressed_lexicon.h"
#include "platform/kernel/file.h"
#include "platform/text/cp1252.h"
#include "tools/orta/commands.h"
#include "tools/orta/dict_folder.h"
#include "tools/orta/tool_io.h"

namespace orta::tool {
namespace {

constexpr char kDumpUsage[] =
    "usage: orta dump [--words] [--dicts DIR] FILE\n"
    "\n"
    "Shows the compressed lexicon FILE: its language, the section 2 value, the suffix tables with their\n"
    "codes, its checksums, its commonness section (the words it covers, the classes it uses, the size\n"
    "and checksum of its body), and the index (each entry's key, and the offset, size and checksum of\n"
    "its segment). With --words also every word, in index order, each segment checked against its\n"
    "checksum as it is read; in a file with a commonness section each word is followed by a tab and its\n"
    "class (0: none), so that the words and the lines with a class other than 0 are again what\n"
    "orta mklex --commonness made the file from. Text is shown as UTF-8.\n"
    "\n"
    "FILE is a path, or the name of a built dictionary (am, fr, am.lex ...) in the dictionary folder:\n"
    "DIR when given, else $ORTA_DICTS, else the dicts folder of the build this tool belongs to.\n"
    "\n"
    "Exit status: 0 shown; 1 a segment or the commonness section could not be read (the rest is still\n"
    "shown); 2 a wrong command line, or a file that cannot be opened as a compressed lexicon.\n";

// Prints the reason first and the whole usage text after it, both as errors, and returns the exit
// code, so that a caller can refuse a command line with a single return statement.
int Usage(const std::string &message) {
    PrintError("dump: " + message);
    fputs(kDumpUsage, stderr);
    return kExitUsage;
}

// Runs an engine call with the engine's log pointed at a scratch file, and gives back the lines it
// wrote (without their time stamps): the reader says why it refused a file only there.
class LogCapture {
  public:
    // mkstemp creates the file so that its name is unique, and the descriptor is closed at once
    // because the engine is given the name. When no file can be made, path_ stays empty: TakeLines
    // then returns nothing, the destructor does nothing, and the dump goes on without the reader's
    // reasons.
    LogCapture() {
        const char *tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orta-dump-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        const int fd = mkstemp(name.data());
        if (fd < 0) return;
        close(fd);
        path_ = name.data();
        SetDebugFile(path_.c_str());
        struct stat st;
        start_ = stat(path_.c_str(), &st) == 0 ? static_cast<size_t>(st.st_size) : 0;  // past the start lines
    }
    // The engine is given another log name before the file is removed, so that it is not left with
    // the name of a deleted file.
    ~LogCapture() {
        if (path_.empty()) return;
        SetDebugFile("");
        unlink(path_.c_str());
    }
    // A copy would hold the same path, and whichever of the two was destroyed first would remove
    // the log file the other still reads.
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // The lines written since the capture began or since the last call.
    std::vector<std::string> TakeLines() {
        std::vector<std::string> lines;
        std::string raw, error;
        if (path_.empty() || !ReadInputFile(path_, &raw, &error)) return lines;
        // Keeps the start inside the text when the log is shorter than the remembered offset; no
        // lines come back then.
        const size_t from = std::min(start_, raw.size());
        // Moves past everything read, so that a later message does not repeat these lines. Only
        // lines ended by a newline are returned.
        start_ = raw.size();
        for (size_t begin = from, nl; (nl = raw.find('\n', begin)) != std::string::npos; begin = nl + 1) {
            const std::string line = raw.substr(begin, nl - begin);
            lines.push_back(line.size() > 9 ? line.substr(9) : line);  // without "HH:MM:SS "
        }
        return lines;
    }

  private:
    // Empty when there is no scratch file, which turns the whole capture off.
    std::string path_;
    // Byte offset in the log of the first text not yet taken.
    size_t start_ = 0;
};

// The digits are a minimum width, filled with zeros: Hex(0x2A, 4) gives "002A", and a wider value
// is not cut. The buffer leaves room for 15 digits and the terminator.
std::string Hex(unsigned value, int digits) {
    char buffer[16];
    snprintf(buffer, sizeof buffer, "%0*X", digits, value);
    return buffer;
}

// Reads the number as two letters, the first in the high byte: 0x656E gives "en (0x656E)". Unless
// both bytes are ASCII letters only the number is shown, so 0x0409 gives "(0x0409)".
std::string LanguageText(uint16_t language) {
    const char high = static_cast<char>(language >> 8), low = static_cast<char>(language & 0xFF);
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    std::string text = letter(high) && letter(low) ? std::string{high, low} + " " : std::string();
    return text + "(0x" + Hex(language, 4) + ")";
}

// A key is one to three bytes, padded with zeros. The length is worked out and passed on because a
// key of three bytes need not have a zero after it: 'a', 0, 0 gives length 1, and 'a', 'b', 'c'
// gives 3.
std::string KeyText(const CLexIndexRecord &entry) {
    const size_t n = entry.key[1] == 0 ? 1 : entry.key[2] == 0 ? 2 : 3;
    return text::Cp1252ToUtf8(std::string_view(reinterpret_cast<const char *>(entry.key), n));
}

// Where the words go, with their classes when the file has them: the class of the next word is
// classes[next].
struct WordPrinter {
    Output *out;
    const uint8_t *classes;  // null: no classes shown
    uint32_t next;
    uint32_t end;  // the words of the segment printed: [next, end)

    // Must be called once for each word in index order, since next advances with every call. With
    // next 5 and end 7, two words get classes[5] and classes[6]; a third would get 0 rather than
    // the class of a word in the following entry.
    void Print(const char *word) {
        out->Write(text::Cp1252ToUtf8(word));
        if (classes) out->Write("\t" + std::to_string(next < end ? classes[next] : 0));
        ++next;
        out->Write("\n");
    }
};

// Adapts the printer to the callback that scanSeg takes: the context is the WordPrinter handed to
// scanSeg, and the middle argument is not needed here.
int PrintWord(void *context, const char *, const char *word) {
    static_cast<WordPrinter *>(context)->Print(word);
    return 1;
}

}  // namespace

// Nothing goes to the output until the lexicon is open. After that a commonness section or segment
// that cannot be read only sets the exit status, and the rest is still shown.
int RunDump(const Args &args) {
    bool words = false;
    std::string folderOption, file;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        if (a == "-h" || a == "--help") {
            fputs(kDumpUsage, stdout);
            return kExitOk;
        }
        if (a == "--words") {
            words = true;
        } else if (a == "--dicts") {
            if (i + 1 >= args.size()) return Usage("--dicts needs a folder");
            // An empty folder counts as none given: DictionaryFolder then goes on to the
            // environment variable and the build's folder.
            folderOption = std::string(args[++i]);
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" does not come here; it is taken as the file name.
            return Usage("unknown option '" + std::string(a) + "'");
        } else if (file.empty()) {
            file = std::string(a);
        } else {
            return Usage("expected one FILE");
        }
    }
    if (file.empty()) return Usage("expected a FILE");
    std::string path, error;
    // Success does not mean that the file exists: a path or a directory is handed back as it is,
    // so that the open below fails with the real reason.
    if (!FindDictionary({file}, folderOption, &path, &error)) {
        PrintError("dump: " + error);
        return kExitUsage;
    }

    CLex lex;
    // Has to exist before the open, or the reader's reason for refusing the file would not be
    // captured.
    LogCapture log;
    kernel::ClearFileError();
    const int16_t opened = CLex_Open(&lex, path.c_str(), 0);
    if (opened < 0) {
        // The system's reason when the file could not be opened or read, the reader's in the log lines.
        const std::string reason = FileReason(path, "");
        std::string message = "dump: cannot open '" + path +
                              "' as a compressed lexicon: " + ResultCodeText(opened) +
                              (reason.empty() ? "" : ": " + reason);
        for (const std::string &r : log.TakeLines())
            message += "\n  " + r;
        PrintError(message);
        return kExitUsage;
    }

    Output out;
    out.Write("file: " + path + "\n");
    out.Write("language: " + LanguageText(lex.language) + "\n");
    out.Write("section 2: " + std::to_string(lex.section2) + "\n");
    out.Write("simple suffixes: " + std::to_string(lex.simple.count) + "\n");
    for (uint32_t i = 0; i < lex.simple.count; ++i) {
        // Only the first 30 have a code.
        const std::string code = i + clex::kFirstSimpleCode <= clex::kLastSimpleCode
                                     ? Hex(i + clex::kFirstSimpleCode, 2) + "   "
                                     : "--   ";
        out.Write("  " + code + text::Cp1252ToUtf8(lex.simple.At(i)) + "\n");
    }
    out.Write("extended suffixes: " + std::to_string(lex.extended.count) + "\n");
    for (uint32_t i = 0; i < lex.extended.count; ++i) {
        // The code shown is the byte 01 followed by the suffix's position, so the first is "01 00"
        // and the second "01 01". Suffixes past the limit are listed with dashes.
        const std::string code = i < clex::kMaxExtendedSuffixes ? "01 " + Hex(i, 2) : "-- --";
        out.Write("  " + code + "  " + text::Cp1252ToUtf8(lex.extended.At(i)) + "\n");
    }
    // The open has checked the tables against their checksum by now; segments are checked as they load.
    if (lex.checksums) {
        out.Write("checksums: CRC-32C; tables 0x" + Hex(lex.tablesChecksum, 8) +
                  " (matched at open); each segment's below, checked as it is read\n");
    } else {
        out.Write("checksums: none\n");
    }
    int status = kExitOk;
    if (lex.commonnessAt == 0) {
        out.Write("commonness: none\n");
    } else {
        // The word listing further down depends on this load: it shows classes only when the state
        // says that the section was loaded.
        const int16_t loaded = CLex_LoadCommonness(&lex);
        std::string line = "commonness: body " + std::to_string(lex.commonnessSize) + " bytes, CRC-32C 0x" +
                           Hex(lex.commonnessChecksum, 8);
        if (loaded == 0) {
            char bits[64];
            // The size counts both headers and the body, in bits: 1000 bytes in all for 4000 words
            // gives 8000 / 4000 = "2.00". A section that covers no words is divided by 1 instead
            // of 0.
            snprintf(bits, sizeof bits, "%.2f",
                     8.0 * (clex::kSectionHeaderSize + clex::kCommonnessHeadSize + lex.commonnessSize) /
                         (lex.commonnessWords > 0 ? lex.commonnessWords : 1));
            line += " (matched); " + std::to_string(lex.commonnessWords) + " words covered, " + bits +
                    " bits a word with its header; classes used:";
            for (uint32_t c = 0; c < lex.classCount; ++c)
                line += " " + std::to_string(lex.classes[c]);
            uint32_t classed = 0;
            for (uint32_t w = 0; w < lex.commonnessWords; ++w)
                classed += lex.commonness[w] != 0;
            line += "; " + std::to_string(classed) + " words with a class";
            out.Write(line + "\n");
        } else {
            out.Write(line + "; unavailable\n");
            std::string message = "commonness cannot be read: " + ResultCodeText(loaded);
            // These can include lines logged during the open, since a successful open leaves them
            // untaken.
            for (const std::string &r : log.TakeLines())
                message += "\n  " + r;
            PrintError(message);
            status = kExitFailure;
        }
    }
    // Counted in a pass of its own because the totals are printed ahead of the entries.
    uint32_t shortWords = 0;
    for (uint32_t i = 0; i < lex.count; ++i)
        if (CLex_IsShortWord(lex.index[i])) ++shortWords;
    out.Write("index: " + std::to_string(lex.count) + " entries (" + std::to_string(shortWords) +
              " short words, " + std::to_string(lex.count - shortWords) + " segments)\n");
    for (uint32_t i = 0; i < lex.count; ++i) {
        const CLexIndexRecord &e = lex.index[i];
        std::string line = "  " + KeyText(e);
        // A short word is held whole in its key and has no segment, so there is no offset, size or
        // checksum to show.
        if (CLex_IsShortWord(e)) {
            line += "\tshort word";
        } else {
            line += "\toffset " + std::to_string(e.offset) + "\tsize " + std::to_string(e.size);
            if (lex.checksums) line += "\tchecksum 0x" + Hex(lex.checksums[i], 8);
        }
        out.Write(line + "\n");
    }

    if (words) {
        out.Write("words:\n");
        const bool classes = lex.commonnessState == kCommonnessLoaded;
        for (uint32_t i = 0; i < lex.count; ++i) {
            // Built afresh for each entry from firstWord, so that a segment skipped below does not
            // shift the classes of later words. With firstWord[3] = 10 and firstWord[4] = 14,
            // entry 3 owns classes 10 to 13. The last entry reads firstWord[count], so that array
            // needs one element more than the index.
            WordPrinter printer{&out, classes ? lex.commonness : nullptr, classes ? lex.firstWord[i] : 0,
                                classes ? lex.firstWord[i + 1] : 0};
            if (CLex_IsShortWord(lex.index[i])) {
                printer.Print(reinterpret_cast<const char *>(lex.index[i].key));  // terminated by its padding
                continue;
            }
            const int16_t loaded = loadSeg(&lex, i);
            // Tested ahead of the general failure check, so that an empty segment neither prints
            // an error nor changes the exit status.
            if (loaded == ORTA_ERR_NOT_FOUND) continue;  // an empty segment
            if (loaded < 0) {
                std::string message =
                    "segment '" + KeyText(lex.index[i]) + "' cannot be read: " + ResultCodeText(loaded);
                for (const std::string &r : log.TakeLines())
                    message += "\n  " + r;
                PrintError(message);
                status = kExitFailure;
                continue;
            }
            // Needs the segment loaded above. The printer is passed by address and its next moves
            // on as the words are printed.
            scanSeg(&lex, i, "", PrintWord, &printer);
        }
    }
    // The writes above are not checked one by one; a failed output is caught here and outranks the
    // status gathered so far.
    if (!out.Close()) return kExitFailure;
    return status;
}

}  // namespace orta::tool
