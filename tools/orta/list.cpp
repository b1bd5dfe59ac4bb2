// orta list: checks text (UTF-8 unless told otherwise) against main and user dictionaries and prints every
// word the engine reports, either one word a line (for scripts, like the list modes of other spell checkers)
// or as tab-separated lines with the word's byte offset in the input, its flags and its other word.
//
// With several jobs, the work is shared out to worker processes (the engine is used from one thread at
// a time; a worker has its own session), and the parent prints what they found in the order of the
// input, so that the output is byte for byte what one job prints:
//  - a run of files of a modest size is cut into consecutive groups of files, one group a worker;
//  - a large input (and standard input or a pipe, which only the parent can read) is read and its
//    UTF-8 checked by the parent, as one job does, and cut into pieces at line ends (see Pieces below);
//    each worker takes a run of consecutive pieces and converts and checks them itself, one at a time.
//    Every worker has the parent's whole input (the copy that fork makes), so offsets are of the whole.
// A worker that fails has written what one job would have written before failing, and its message;
// the parent prints both and stops there, as one job does.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/orta.h"
#include "engine/orta_chars.h"
#include "platform/kernel/process.h"
#include "platform/text/cp1252.h"
#include "tools/orta/commands.h"
#include "tools/orta/engine_options.h"
#include "tools/orta/engine_session.h"
#include "tools/orta/tool_io.h"

namespace orta::tool {
namespace {

constexpr char kListUsage[] =
    "usage: orta list [--lex FILE]... [--dicts DIR] [--set OPTION]... [--clear OPTION]...\n"
    "                 [--format words|tsv] [--show-foreign] [--encoding utf8|latin1|cp1252] [--jobs N]\n"
    "                 [FILE...]\n"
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
    "--jobs N checks in N worker processes at once (default: one a processor), many files and one large\n"
    "file alike, with the same output as --jobs 1; less than 512 KiB of input is checked in one.\n"
    "Exit status: 0 nothing reported, 1 something reported or the output could not be written,\n"
    "2 a usage, file or dictionary error.\n";

constexpr int16_t kWordBufferSize = 128;  // the word as read, cut only well past the engine's 63
constexpr int16_t kOtherBufferSize = ORTA_WORD_SIZE;

struct ListOptions {
    EngineOptions engine;
    bool tsv = false;
    bool showForeign = false;
    text::Encoding encoding = text::Encoding::kUtf8;
    int jobs = 0;  // 0: one a processor
    std::vector<std::string> inputs;
};

// The most --jobs takes: far more processes than any machine has processors only cost memory.
constexpr int kMaxJobs = 256;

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
        } else if (a == "--jobs") {
            char *end = nullptr;
            const long n = value(&v) && !v.empty() ? strtol(v.c_str(), &end, 10) : 0;
            if (!end || *end || n < 1 || n > kMaxJobs)
                return Usage("--jobs takes a number from 1 to " + std::to_string(kMaxJobs));
            o->jobs = static_cast<int>(n);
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

// The words the engine passes over because they hold a letter the code page lacks: offset and length
// in the block. The engine's word starts at its first letter or digit; the letters the code page lacks
// before it (the Ł of Łódź) are shown with it.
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

// ---- Pieces ------------------------------------------------------------------------------------------
//
// An input is read whole and its UTF-8 checked whole (so that a bad byte is told before any output), but
// converted and checked a piece at a time: the conversion holds some seven bytes a byte of input (the
// original, the converted bytes and their copy for reading, a 32-bit offset a byte), which for a large
// input cost more in page faults than the conversion itself. A piece ends right after a line end that
// an ASCII byte follows: no word spans a line end, and a character there begins a stretch of its own in
// the conversion (NFC joins marks only to what comes before them, and nothing joins an ASCII character
// to what precedes it), so the piece converts exactly as that part of the whole does. The link between
// two words does span line ends ("the\nthe" is a doubled pair), so a piece is scanned from the start of
// the line holding the last word before it, and only the words that start in it are reported.

// A piece of an input, in the input's bytes: the words that start in [from, to) are reported; the
// conversion and the scan begin at scanFrom, a line start at or before from that begins a stretch of
// its own in the conversion, so that the first of them is linked to the word before it as in a scan of
// the whole.
struct Piece {
    uint32_t scanFrom, from, to;
};

// The size of a piece. Its conversion is some eight bytes a byte of input, so 256 KiB is some 2 MiB,
// of the order of a processor's own cache: the engine reads the converted bytes soon after they were
// written, and the allocations, reused from piece to piece, touch few pages. Measured on 8.5 MB of
// prose, one job, pieces of 256 KiB, 512 KiB and 1 MiB: about 0.100, 0.102 and 0.107 s, and 17, 20
// and 25 MB at the peak. Yet it is some ten milliseconds of checking, so what each piece adds (scanning
// a line again, a block, the allocations) is lost in it. A line longer than a piece makes it longer.
constexpr uint32_t kDefaultPieceBytes = 256u << 10;

// A size the environment variable name sets (tests make sizes small, so that small texts are cut many
// times), else fallback.
uint32_t SizeFromEnvironment(const char *name, uint32_t fallback) {
    if (const char *v = getenv(name)) {
        const long n = strtol(v, nullptr, 10);
        if (n > 0) return static_cast<uint32_t>(std::min<long>(n, INT32_MAX));
    }
    return fallback;
}

uint32_t PieceBytes() {
    return SizeFromEnvironment("ORTA_LIST_PIECE_BYTES", kDefaultPieceBytes);
}

// Where the first piece that ends at or after at ends: right after the first line end at or after
// at - 1 that an ASCII byte follows, else at the end of raw. at >= 1.
uint32_t CutAfter(std::string_view raw, uint64_t at) {
    const size_t n = raw.size();
    if (at >= n) return static_cast<uint32_t>(n);
    for (size_t i = static_cast<size_t>(at) - 1;;) {
        const void *lf = memchr(raw.data() + i, '\n', n - i);
        if (!lf) return static_cast<uint32_t>(n);
        const size_t next = static_cast<size_t>(static_cast<const char *>(lf) - raw.data()) + 1;
        if (next == n || static_cast<unsigned char>(raw[next]) < 0x80) return static_cast<uint32_t>(next);
        i = next;
    }
}

constexpr uint32_t kNoWord = UINT32_MAX;

// Where the last character in raw [from, to) begins whose converted byte starts a word (a letter or a
// digit of code page 1252), or kNoWord. Exact for ASCII and the characters U+00A0-U+00FF, the only ones
// whose converted byte is their own and is taken as a word start here; any other character is passed
// over, which at worst scans a piece from an earlier line than it needs (a letter the code page lacks
// is a placeholder, which never starts a word). In UTF-8 (checked well-formed) such a character is a
// lead byte C2 or C3 and one continuation byte; in an 8-bit encoding one byte, but Latin-1's 0x80-0x9F
// are controls.
uint32_t LastWordStart(std::string_view raw, text::Encoding encoding, uint32_t from, uint32_t to) {
    for (uint32_t p = to; p > from; --p) {
        const auto b = static_cast<unsigned char>(raw[p - 1]);
        if (b < 0x80) {
            if (ORTA_IS_WORD_START(b)) return p - 1;
        } else if (encoding != text::Encoding::kUtf8) {
            if ((encoding == text::Encoding::kCp1252 || b >= 0xA0) && ORTA_IS_WORD_START(b)) return p - 1;
        } else if (p - 1 > from && b < 0xC0) {
            const auto lead = static_cast<unsigned char>(raw[p - 2]);
            if (lead != 0xC2 && lead != 0xC3) continue;
            const unsigned cp = ((lead & 0x1Fu) << 6) | (b & 0x3Fu);
            if (cp >= 0xA0 && ORTA_IS_WORD_START(cp)) return p - 2;
        }
    }
    return kNoWord;
}

// The start of the line that holds raw[p], not before floor (a line start).
uint32_t LineStart(std::string_view raw, uint32_t p, uint32_t floor) {
    while (p > floor && raw[p - 1] != '\n')
        --p;
    return p;
}

// The input cut into pieces of about pieceBytes. A stretch without any word is no piece of its own:
// it joins the next, so that the last word before a piece always lies in the piece before it, and no
// piece is scanned from further back than the start of that one.
std::vector<Piece> CutIntoPieces(std::string_view raw, text::Encoding encoding, uint32_t pieceBytes) {
    std::vector<Piece> pieces;
    const auto n = static_cast<uint32_t>(raw.size());
    uint32_t from = 0, scanFrom = 0;
    do {
        uint32_t to = from, lastWord = kNoWord;
        do {
            const uint32_t searched = to;
            to = CutAfter(raw, uint64_t{to} + pieceBytes);
            lastWord = LastWordStart(raw, encoding, searched, to);
        } while (lastWord == kNoWord && to < n);
        pieces.push_back(Piece{scanFrom, from, to});
        if (lastWord != kNoWord) {
            // The line of that word, or an earlier one that an ASCII byte begins (from is one).
            scanFrom = LineStart(raw, lastWord, from);
            while (scanFrom > from && static_cast<unsigned char>(raw[scanFrom]) >= 0x80)
                scanFrom = LineStart(raw, scanFrom - 1, from);
        }
        from = to;
    } while (from < n);
    return pieces;
}

// A piece converted, as the engine reads it.
struct ListText {
    text::Cp1252Text text;  // of the input from sourceStart on
    // The converted bytes as a checker that only reads sees them, and the string's own NUL after them:
    // a block's capacity is one byte more than its text.
    std::string bytes;
    uint32_t length = 0;       // without the NUL
    uint32_t sourceStart = 0;  // where text.source begins in the input
    uint32_t reportFrom = 0;   // the first converted byte of the piece's own words
};

void ConvertPiece(std::string_view raw, text::Encoding encoding, const Piece &piece, ListText *t) {
    t->text = text::FromText(raw.substr(piece.scanFrom, piece.to - piece.scanFrom), encoding);
    t->bytes = text::SeparatedForReading(t->text);
    t->length = static_cast<uint32_t>(t->bytes.size());
    // Only the source, the offsets and (for an 8-bit encoding) the bytes are read from here on.
    std::string().swap(t->text.converted);
    t->sourceStart = piece.scanFrom;
    // piece.from begins a stretch of the conversion, so some converted byte begins exactly there.
    const std::vector<uint32_t> &offsets = t->text.from;
    t->reportFrom = static_cast<uint32_t>(
        std::lower_bound(offsets.begin(), offsets.end(), piece.from - piece.scanFrom) - offsets.begin());
}

// Reads an input whole, its UTF-8 checked; false after the message.
bool ReadListInput(const std::string &input, text::Encoding encoding, std::string *raw) {
    std::string error;
    if (ReadCheckedInput(input, encoding, raw, &error)) return true;
    PrintError("list: " + error);
    return false;
}

// Checks the words of a converted piece that start in it and writes what is reported to out; reported
// tells whether anything was. 0, or kExitUsage after the message.
int ListPiece(int16_t sid, const ListOptions &o, const std::string &input, ListText &t, Output *out,
              bool *reported) {
    // Where each converted byte begins in the input, so that a reported offset points into the text
    // exactly as the user gave it (at a word's first character, even one NFC joined with its marks).
    const std::vector<uint32_t> &offsets = t.text.from;
    const uint32_t base = t.sourceStart;
    char *const bytes = t.bytes.data();
    const uint32_t length = t.length;
    int16_t blk = ORTA_OpenBlock(sid, bytes, length, length + 1, 0);
    if (blk < 0) return EngineFailure("cannot open a block on " + input, blk);
    // Foreign words, when asked for, are listed in the order of the text among the reports.
    std::vector<std::pair<uint32_t, uint32_t>> foreign;
    if (o.showForeign) {
        for (const auto &[start, n] : ForeignWords(sid, blk, std::string_view(bytes, length)))
            if (start >= t.reportFrom) foreign.emplace_back(start, n);
        ORTA_CloseBlock(sid, blk);
        blk = ORTA_OpenBlock(sid, bytes, length, length + 1, 0);
        if (blk < 0) return EngineFailure("cannot open a block on " + input, blk);
    }
    size_t nextForeign = 0;
    auto writeForeignBefore = [&](uint32_t at) {
        for (; nextForeign < foreign.size() && foreign[nextForeign].first < at; ++nextForeign) {
            const auto [start, n] = foreign[nextForeign];
            const std::string w = text::SourceUtf8(t.text, start, start + n);
            out->Write(o.tsv ? std::to_string(base + offsets[start]) + "\tFOREIGN\t" + w + '\t' + w + '\n'
                             : w + '\n');
        }
    };
    char word[kWordBufferSize], other[kOtherBufferSize];
    int status = 0;
    for (;;) {
        const int16_t r = ORTA_CheckBlock(sid, blk, word, sizeof word, other, sizeof other);
        if (r == ORTA_RESULT_END_OF_BLOCK) break;
        if (r < 0) {
            status = EngineFailure("checking " + input, r);
            break;
        }
        uint32_t cursor = 0, extent = 0;
        const int16_t kind = ORTA_GetBlockWordExtent(sid, blk, &cursor, &extent);
        if (cursor >= t.reportFrom) {
            *reported = true;
            writeForeignBefore(cursor);
            // A run longer than the word buffer is shown whole; other words as the engine read them.
            const std::string shown = kind == ORTA_WORD_LONG ? text::SourceUtf8(t.text, cursor, cursor + extent)
                                                             : text::Cp1252ToUtf8(word);
            if (o.tsv) {
                out->Write(std::to_string(base + offsets[cursor]) + '\t' + FlagNames(r) + '\t' + shown + '\t' +
                           text::Cp1252ToUtf8(other) + '\n');
            } else {
                out->Write(shown + '\n');
            }
        }
        if (ORTA_NextBlockWord(sid, blk) == ORTA_ERR_NOT_FOUND) break;
    }
    if (status == 0) writeForeignBefore(UINT32_MAX);
    ORTA_CloseBlock(sid, blk);
    return status;
}

// Checks the pieces [first, last) of an input, one converted at a time. 0, or kExitUsage after the
// message.
int ListPieces(int16_t sid, const ListOptions &o, const std::string &input, std::string_view raw,
               const std::vector<Piece> &pieces, size_t first, size_t last, Output *out, bool *reported) {
    for (size_t k = first; k < last; ++k) {
        ListText t;
        ConvertPiece(raw, o.encoding, pieces[k], &t);
        const int status = ListPiece(sid, o, input, t, out, reported);
        if (status != 0) return status;
    }
    return 0;
}

// ---- Sharing the work out ----------------------------------------------------------------------------

// The least input worth a worker of its own. A worker pays for its process, its session and the
// dictionary segments its words need (measured: about 10 ms, the time of checking some 250 KiB of
// prose), so it gets at least this much text: an input below twice this is checked in one job.
constexpr uint32_t kDefaultJobBytes = 256u << 10;

uint32_t JobBytes() {
    return SizeFromEnvironment("ORTA_LIST_JOB_BYTES", kDefaultJobBytes);
}

// How many workers bytes of input deserve, at most jobs.
int WorkersFor(uint64_t bytes, int jobs, uint32_t jobBytes) {
    const uint64_t deserved = bytes / jobBytes;
    return static_cast<int>(std::max<uint64_t>(1, std::min<uint64_t>(static_cast<uint64_t>(jobs), deserved)));
}

// What a worker's parent makes of its end: its messages go on to stderr; a failure ends the command
// with the worker's status, as the failure would have ended one job. Returns whether to go on.
bool TakeWorkerEnd(const kernel::WorkerEnd &end, bool *reported, int *failure) {
    if (!end.errors.empty()) fwrite(end.errors.data(), 1, end.errors.size(), stderr);
    if (end.status == kExitOk) return true;
    if (end.status == kExitFailure) {
        *reported = true;
        return true;
    }
    if (end.status != kExitUsage) {
        PrintError(end.signal ? "list: a worker process was ended by signal " + std::to_string(end.signal)
                              : "list: a worker process ended abnormally");
    }
    *failure = kExitUsage;
    return false;
}

// The work of one worker (or of the parent when no worker could be started): index, the session, where
// to write and whether anything was reported. 0, or the exit status after the message.
using WorkerBody = std::function<int(int index, int16_t sid, Output *out, bool *reported)>;

// Runs count workers at once, each in a session of its own, and prints their output in order through
// out. -1 when they could not be started (nothing was printed: the caller does the work itself), else
// 0 or the status of the first failure.
int RunWorkers(const ListOptions &o, int count, const WorkerBody &body, Output *out, bool *reported) {
    auto child = [&](int index) {
        EngineSession session;
        if (OpenEngine(&session, o.engine, "list") != 0) return kExitUsage;
        Output own;
        bool found = false;
        const int status = body(index, session.id(), &own, &found);
        if (status != 0) return status;  // what was written before the failure is flushed on the way out
        if (!own.Close()) return kExitFailure;
        return found ? kExitFailure : kExitOk;
    };
    int failure = 0;
    std::string error;
    const bool ran = kernel::RunWorkersInOrder(
        count, child, [&](std::string_view bytes) { out->Write(bytes); },
        [&](int, const kernel::WorkerEnd &end) { return TakeWorkerEnd(end, reported, &failure); }, &error);
    return ran ? failure : -1;
}

// The files [first, last) of the inputs, all regular files of a modest size (sizes[i - first] bytes),
// checked whole by at most workers workers, each taking a run of consecutive files of about the same
// number of bytes. 0, or the exit status after the message.
int ListFiles(int16_t sid, const ListOptions &o, size_t first, size_t last, const std::vector<uint64_t> &sizes,
              int workers, Output *out, bool *reported) {
    auto listFiles = [&](size_t from, size_t to, int16_t session, Output *to_out, bool *found) {
        for (size_t i = from; i < to; ++i) {
            std::string raw;
            if (!ReadListInput(o.inputs[i], o.encoding, &raw)) return kExitUsage;
            const std::vector<Piece> pieces = CutIntoPieces(raw, o.encoding, PieceBytes());
            const int status = ListPieces(session, o, o.inputs[i], raw, pieces, 0, pieces.size(), to_out, found);
            if (status != 0) return status;
        }
        return 0;
    };
    if (workers > 1) {
        uint64_t total = 0;
        for (const uint64_t n : sizes)
            total += n;
        std::vector<std::pair<size_t, size_t>> groups;
        const size_t count = last - first;
        uint64_t sum = 0;
        for (size_t f = 0, g = 0; g < static_cast<size_t>(workers) && f < count; ++g) {
            const size_t begin = f;
            const uint64_t target = total * (g + 1) / static_cast<uint64_t>(workers);
            do {
                sum += sizes[f++];
            } while (f < count && (g + 1 == static_cast<size_t>(workers) || sum < target));
            groups.emplace_back(first + begin, first + f);
        }
        if (groups.size() > 1) {
            const int status = RunWorkers(
                o, static_cast<int>(groups.size()),
                [&](int g, int16_t session, Output *to_out, bool *found) {
                    return listFiles(groups[g].first, groups[g].second, session, to_out, found);
                },
                out, reported);
            if (status >= 0) return status;
        }
    }
    return listFiles(first, last, sid, out, reported);
}

// An input read here checked by at most workers workers, each taking a run of its pieces (cut smaller
// than PieceBytes when that makes fewer pieces than workers) of about the same number of bytes, and
// converting them itself: the conversion is shared out with the checking. 0, or the exit status after
// the message.
int ListCutInput(int16_t sid, const ListOptions &o, const std::string &input, std::string_view raw, int workers,
                 Output *out, bool *reported) {
    const uint64_t share = (raw.size() + static_cast<uint64_t>(workers) - 1) / static_cast<uint64_t>(workers);
    const uint32_t pieceBytes = std::max<uint32_t>(1, static_cast<uint32_t>(std::min<uint64_t>(PieceBytes(), share)));
    const std::vector<Piece> pieces = CutIntoPieces(raw, o.encoding, pieceBytes);
    if (workers > 1 && pieces.size() > 1) {
        // Consecutive runs of pieces, the g-th ending at the first piece end at or past g + 1 shares.
        std::vector<std::pair<size_t, size_t>> runs;
        for (size_t k = 0, g = 0; k < pieces.size(); ++g) {
            const size_t begin = k;
            const uint64_t target = raw.size() * (g + 1) / static_cast<uint64_t>(workers);
            while (k < pieces.size() && (k == begin || pieces[k - 1].to < target))
                ++k;
            runs.emplace_back(begin, k);
        }
        if (runs.size() > 1) {
            const int status = RunWorkers(
                o, static_cast<int>(runs.size()),
                [&](int g, int16_t session, Output *to_out, bool *found) {
                    return ListPieces(session, o, input, raw, pieces, runs[g].first, runs[g].second, to_out, found);
                },
                out, reported);
            if (status >= 0) return status;
        }
    }
    return ListPieces(sid, o, input, raw, pieces, 0, pieces.size(), out, reported);
}

// Whether input is a regular file below limit bytes, with its size.
bool IsModestFile(const std::string &input, uint64_t limit, uint64_t *size) {
    struct stat st;
    if (input == "-" || stat(input.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    *size = static_cast<uint64_t>(st.st_size);
    return *size < limit;
}

}  // namespace

int RunList(const Args &args) {
    ListOptions o;
    const int parsed = Parse(args, &o);
    if (parsed >= 0) return parsed;
    // list never asks for suggestions: the record of correct words that the Best ranking keeps while
    // checking would be work for nothing.
    o.engine.ranking = ORTA_RANKING_SPECIFIED;

    EngineSession session;
    if (OpenEngine(&session, o.engine, "list") != 0) return kExitUsage;
    const int16_t sid = session.id();
    const int jobs = o.jobs > 0 ? o.jobs : std::min(kernel::ProcessorCount(), kMaxJobs);
    const uint32_t jobBytes = JobBytes();

    Output out;
    bool reported = false;
    for (size_t i = 0; i < o.inputs.size();) {
        // A run of files too small to be cut is shared out whole, file by file.
        std::vector<uint64_t> sizes;
        uint64_t size = 0, bytes = 0;
        size_t last = i;
        while (jobs > 1 && last < o.inputs.size() && IsModestFile(o.inputs[last], uint64_t{2} * jobBytes, &size)) {
            sizes.push_back(size);
            bytes += size;
            ++last;
        }
        if (last > i) {
            const int workers = std::min<int>(WorkersFor(bytes, jobs, jobBytes), static_cast<int>(last - i));
            const int status = ListFiles(sid, o, i, last, sizes, workers, &out, &reported);
            if (status != 0) return status;
            i = last;
            continue;
        }
        // Anything else (a large file, standard input, a pipe; or what cannot be read, for its message)
        // is read here, as one job reads it, and cut when it is large.
        std::string raw;
        if (!ReadListInput(o.inputs[i], o.encoding, &raw)) return kExitUsage;
        const int workers = jobs > 1 ? WorkersFor(raw.size(), jobs, jobBytes) : 1;
        const int status = ListCutInput(sid, o, o.inputs[i], raw, workers, &out, &reported);
        if (status != 0) return status;
        ++i;
    }
    if (!out.Close()) return kExitFailure;
    return reported ? kExitFailure : kExitOk;
}

}  // namespace orta::tool
