// Text lexicon files: the sentinel line and its language table, reading a file into entries and kept
// lines, writing a lexicon back whole through a temporary file that replaces the old one in one rename,
// and the lock that makes each change one step between processes. Every byte of a file is outside
// input: any line length, any byte value and any shape of file is read without overrunning anything
// (see text_lexicon_format.md).

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/alloc.h"
#include "engine/orta.h"
#include "engine/orta_chars.h"
#include "lexicon/text_lexicon.h"

namespace orta {

namespace {

constexpr size_t kSentinelTokenMax = 9;  // a sentinel token is taken at most 9 characters at a time
constexpr size_t kWriteChunk = 65536;    // bytes gathered before each write of a file

// Windows language identifiers that a sentinel line may carry, with the codes they stand for,
// searched in this order.
struct LanguageIdentifier {
    int32_t identifier;
    uint16_t code;
};
constexpr LanguageIdentifier kLanguageIdentifiers[] = {
    {1033, 0x616D}, {2057, 0x6272}, {1027, 0x7363}, {1029, 0x637A}, {1030, 0x6461},
    {1043, 0x6475}, {1035, 0x6669}, {1036, 0x6672}, {1031, 0x6765}, {1038, 0x6875},
    {1040, 0x6974}, {1044, 0x6362}, {2068, 0x6364}, {1045, 0x706C}, {1046, 0x7062},
    {2070, 0x706F}, {1049, 0x7275}, {1034, 0x7370}, {1053, 0x7377},
    // Dictionaries added since: Canadian and Australian English, Irish, Scottish Gaelic, Galician,
    // Basque, Icelandic, Faroese, Estonian, Swiss German.
    {4105, 0x636E}, {3081, 0x6175}, {2108, 0x6761}, {1169, 0x6764}, {1110, 0x676C},
    {1069, 0x6575}, {1039, 0x6973}, {1080, 0x666F}, {1061, 0x6574}, {2055, 0x6368},
};

bool IsLineSpace(char c) {
    return (CharClass[static_cast<uint8_t>(c)] & CC_SPACE) != 0;
}

// One word line: the word before the first TAB, the byte after it as the action (0 when the TAB
// ends the line), the rest as the other word; a line without TAB is an ignored word.
void SplitWordLine(const std::string &line, std::string *word, uint8_t *action, std::string *other) {
    const size_t tab = line.find('\t');
    other->clear();
    if (tab == std::string::npos) {
        *word = line;
        *action = IgnoreAction;
        return;
    }
    *word = line.substr(0, tab);
    *action = tab + 1 < line.size() ? static_cast<uint8_t>(line[tab + 1]) : 0;
    if (tab + 2 < line.size()) *other = line.substr(tab + 2);
}

// Whether a line read is kept as it is instead of giving an entry: a comment, an empty line, or a line
// whose word holds a NUL, which no entry could hold (its word would end at the NUL and be another word).
// A NUL after the word (in the action or the other word) still gives the word its entry; the line is
// then written back as it was read.
bool IsKeptLine(const std::string &line) {
    if (line.empty() || line[0] == '#') return true;
    const size_t nul = line.find('\0');
    return nul != std::string::npos && nul < line.find('\t');
}

// Whether the line made from the entry read from a line would lose what the entry stands for: the
// entry leaves out bytes of a line longer than an entry line, or of an other word longer than is
// stored. A plain list's lines are written as their words alone, so there only a word cut at the line
// length counts, or an empty word (written alone, it would read back as an empty line).
bool LosesBytes(const std::string &line, const std::string &word, const std::string &other, bool plain) {
    if (plain) return word.empty() || (line.size() > kLexLineMax && word.size() >= kLexLineMax);
    return line.size() > kLexLineMax || other.size() > kOtherWordMax || line.find('\0') != std::string::npos;
}

// Moves pending lines into a block of their own (nothing to move leaves the block empty). False after
// logging "out of memory".
bool KeepLines(std::string *pending, TLexKeptLines *kept) {
    *kept = TLexKeptLines();
    if (pending->empty()) return true;
    char *bytes = static_cast<char *>(EngineAlloc(pending->size()));
    if (!bytes) {
        DebugLog("out of memory");
        return false;
    }
    memcpy(bytes, pending->data(), pending->size());
    *kept = {bytes, pending->size()};
    pending->clear();
    return true;
}

// The line of one entry as written, without its line end. A line is at most as long as the reader
// takes for an entry; an entry that is longer (one made in memory: one read from a longer line is
// written as it was read) keeps its shape when it is cut (an ignored word without an other word as the
// word alone, else the word, TAB and action before as much of the other word as fits), so that reading
// what was written gives the same entry again.
std::string EntryLine(const TLexEntry &e, bool plain) {
    std::string line = e.word;
    if (plain) {
        if (line.size() > kLexLineMax) line.resize(kLexLineMax);
        return line;
    }
    const std::string data = e.data ? e.data : "";
    if (line.size() + 1 + data.size() > kLexLineMax) {
        const bool ignoredAlone = data.size() == 1 && static_cast<uint8_t>(data[0]) == IgnoreAction;
        if (ignoredAlone) {
            line.resize(std::min(line.size(), kLexLineMax));
            return line;
        }
        const size_t head = data.empty() ? 1 : 2;  // TAB, and the action when there is one
        line.resize(std::min(line.size(), kLexLineMax - head));
    }
    line += '\t';
    line += data;  // the action character and the other word; nothing after TAB for action 0
    if (line.size() > kLexLineMax) line.resize(kLexLineMax);
    return line;
}

// Writes a lexicon's lines into the temporary file in large pieces.
class LineWriter {
  public:
    explicit LineWriter(kernel::ReplacementFile *file) : file_(file) {}
    bool Line(const std::string &text) {
        pending_ += text;
        pending_ += "\r\n";
        return pending_.size() < kWriteChunk || Flush();
    }
    // Lines as they were read, their line ends included.
    bool Kept(const TLexKeptLines &lines) {
        if (lines.size == 0) return true;
        pending_.append(lines.bytes, lines.size);
        return pending_.size() < kWriteChunk || Flush();
    }
    bool Flush() {
        const bool ok = pending_.empty() || file_->Write(pending_);
        pending_.clear();
        return ok;
    }

  private:
    kernel::ReplacementFile *file_;
    std::string pending_;
};

// Whether the first line a plain list would be written with begins with the comment mark.
bool StartsWithCommentMark(const TLex *lex) {
    const TLexEntry *entries = static_cast<const TLexEntry *>(lex->entries.data);
    if (lex->count == 0) return lex->after.size > 0 && lex->after.bytes[0] == '#';
    const TLexEntry &e = entries[0];
    if (e.before.size) return e.before.bytes[0] == '#';
    if (e.asRead.size) return e.asRead.bytes[0] == '#';
    return e.word[0] == '#';
}

}  // namespace

int16_t LanguageFromSentinel(const char *line) {
    // Tokens are cut at white space and every 9 characters; the first is not examined.
    const char *p = line;
    char token[kSentinelTokenMax + 1] = "";
    for (int index = 0; index < 2; ++index) {
        while (*p && IsLineSpace(*p))
            ++p;
        size_t n = 0;
        while (*p && !IsLineSpace(*p) && n < kSentinelTokenMax)
            token[n++] = *p++;
        token[n] = '\0';
    }
    const int32_t number = ParseDecimal(token);
    for (const LanguageIdentifier &id : kLanguageIdentifiers)
        if (id.identifier == number) return static_cast<int16_t>(id.code);
    return static_cast<int16_t>(number);
}

namespace {

// Makes known the version this lexicon knows, held open by fd (which it takes over), when fd is open on
// that very file; otherwise the lexicon knows no version and the next change reads the file again.
void PinVersion(TLex *lex, int fd, const kernel::FileIdentity &known) {
    if (lex->pin >= 0) close(lex->pin);
    lex->pin = -1;
    struct stat st;
    if (fd >= 0 && known.exists && fstat(fd, &st) == 0 && st.st_dev == known.device &&
        st.st_ino == known.inode) {
        lex->pin = fd;
        lex->file = known;
        return;
    }
    if (fd >= 0) close(fd);
    lex->file = kernel::FileIdentity();
    lex->timeStamp = INT64_MIN;
}

// The file at path opened for pinning (without blocking on whatever may be there), or -1.
int OpenForPin(const char *path) {
    return open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

}  // namespace

int16_t probeLexFile(const char *path, int16_t *language) {
    kernel::ReadFile file;
    if (!file.Open(path)) {
        DebugLog("open error; file=%s", path);
        return ORTA_ERR_FILE_OPEN;
    }
    // The first line as the reader takes it (line ends, and its first 128 characters); nothing read
    // counts as an empty line.
    kernel::LineReader reader(&file, kLexLineMax, true);
    std::string first;
    if (!reader.Next(&first)) first.clear();
    *language =
        !first.empty() && first[0] == '#' ? LanguageFromSentinel(first.c_str()) : ORTA_DEFAULT_LANGUAGE;
    return 0;
}

int16_t TLex_Open(TLex *lex, const char *path) {
    kernel::ReadFile file;
    // A path longer than a lexicon keeps is refused, not cut: a cut path names another file.
    if (StrLength(path) >= sizeof lex->path || !file.Open(path)) {
        DebugLog("file open error; file=%s", path);
        return ORTA_ERR_FILE_OPEN;
    }
    lex->count = 0;
    lex->plain = 0;
    lex->file = file.Identity();
    lex->timeStamp = lex->file.modified;  // taken now, before reading
    StrCopy(lex->path, path, sizeof lex->path);
    if (GrowArray_Create(&lex->entries, sizeof(TLexEntry), kLexInitialEntries, kLexEntryGrowth) < 0)
        return ORTA_ERR_NO_MEMORY;
    const int16_t result = readLexFile(&file, lex);
    if (result == 0) PinVersion(lex, OpenForPin(path), lex->file);
    return result;
}

int16_t readLexFile(kernel::ReadFile *file, TLex *lex) {
    TLex_Close(lex);
    // CR alone ends a line too (old editors write it): no entry of ours holds a CR, so no line is split
    // that the writer made.
    kernel::LineReader reader(file, kLexKeptLineMax, true);
    std::string line, word, other;
    std::string kept;  // the kept lines read since the last entry, waiting for the next one
    bool first = true;
    // The entries are gathered and sorted once: inserting each line in place would cost a time that
    // grows with the square of the file's length. An entry read later goes before earlier equal words,
    // as if each had been inserted in turn.
    std::vector<std::pair<TLexEntry, uint32_t>> read;
    auto release = [&](int16_t code) {
        for (auto &r : read) {
            free(r.first.word);
            free(r.first.data);
            free(r.first.before.bytes);
            free(r.first.asRead.bytes);
        }
        TLex_Close(lex);
        return code;
    };
    uint32_t lineNumber = 0;
    while (reader.Next(&line)) {
        ++lineNumber;
        if (reader.truncated() && lex->cutLine == 0) lex->cutLine = lineNumber;
        if (first) {
            first = false;
            if (!line.empty() && line[0] == '#') {
                lex->language = LanguageFromSentinel(line.substr(0, kLexLineMax).c_str());
                continue;
            }
            // No sentinel line: a plain word list, whose first line is a word line.
            lex->language = ORTA_DEFAULT_LANGUAGE;
            lex->plain = 1;
        }
        if (IsKeptLine(line)) {
            kept += line;
            kept += "\r\n";
            continue;
        }
        uint8_t action;
        SplitWordLine(line.substr(0, kLexLineMax), &word, &action, &other);
        TLexEntry e;
        if (!MakeTLexEntry(word.c_str(), action, other.c_str(), &e)) return release(ORTA_ERR_NO_MEMORY);
        read.emplace_back(e, static_cast<uint32_t>(read.size()));
        TLexEntry &added = read.back().first;
        if (!KeepLines(&kept, &added.before)) return release(ORTA_ERR_NO_MEMORY);
        if (LosesBytes(line, word, other, lex->plain != 0)) {
            std::string asRead = line + "\r\n";
            if (!KeepLines(&asRead, &added.asRead)) return release(ORTA_ERR_NO_MEMORY);
        }
    }
    // A file that could not be read to its end is not taken for a shorter one: a change would write
    // the loss back.
    if (reader.error()) {
        DebugLog("%s: read error", lex->path);
        return release(ORTA_ERR_FILE_READ);
    }
    if (first) {  // an empty file is a plain word list too
        lex->language = ORTA_DEFAULT_LANGUAGE;
        lex->plain = 1;
    }
    if (!KeepLines(&kept, &lex->after)) return release(ORTA_ERR_NO_MEMORY);
    std::sort(read.begin(), read.end(), [](const auto &a, const auto &b) {
        const int c = CompareExact(a.first.word, b.first.word);
        return c != 0 ? c < 0 : a.second > b.second;
    });
    if (GrowArray_MakeRoom(&lex->entries, static_cast<uint32_t>(read.size())) < 0)
        return release(ORTA_ERR_NO_MEMORY);
    TLexEntry *entries = static_cast<TLexEntry *>(lex->entries.data);
    for (size_t i = 0; i < read.size(); ++i)
        entries[i] = read[i].first;
    lex->count = static_cast<uint32_t>(read.size());
    return 0;
}

int16_t writeLexFile(TLex *lex) {
    // A file holding a line longer than the reader keeps would lose that line's end.
    if (lex->cutLine != 0) {
        kernel::SetFileError("cannot write '" + std::string(lex->path) + "': its line " +
                             std::to_string(lex->cutLine) + " is longer than " +
                             std::to_string(kLexKeptLineMax) + " bytes, and would not be written back whole");
        DebugLog("can't rewrite %s: line %lu too long", lex->path, static_cast<unsigned long>(lex->cutLine));
        return ORTA_ERR_FILE_WRITE;
    }
    // Under the file layer's write policy: a dictionary reached through a link is written where the
    // link points, one that has gone from outside is not brought back, one made read-only is not
    // replaced behind its owner's back, and the new file keeps the old one's rights.
    kernel::ReplacementFile temp;
    if (!temp.Begin(lex->path, kernel::TargetRule::kMustExist)) {
        if (temp.target_refused()) {
            DebugLog("can't remove %s", lex->path);
            return ORTA_ERR_FILE_WRITE;
        }
        DebugLog("error opening %s", temp.target().c_str());
        return ORTA_ERR_FILE_CREATE;
    }
    LineWriter out(&temp);
    bool ok = true;
    const TLexEntry *entries = static_cast<const TLexEntry *>(lex->entries.data);
    if (!lex->plain) {
        ok = out.Line("#LID " + std::to_string(lex->language));
    } else if (StartsWithCommentMark(lex)) {
        // A plain list must not begin with "#": it would read back as a sentinel line, and the list
        // with another language, without that line.
        ok = out.Line("");
    }
    for (uint32_t i = 0; ok && i < lex->count; ++i) {
        const TLexEntry &e = entries[i];
        ok = out.Kept(e.before) &&
             (e.asRead.size ? out.Kept(e.asRead) : out.Line(EntryLine(e, lex->plain != 0)));
    }
    ok = ok && out.Kept(lex->after) && out.Flush() && temp.Finish();
    if (!ok) {
        DebugLog("%s: file write err", temp.temp_path().c_str());
        temp.Discard();
        return ORTA_ERR_FILE_WRITE;
    }
    // Opened before the rename, so that it is this file and no later one that the lexicon keeps.
    const int pin = OpenForPin(temp.temp_path().c_str());
    if (!temp.Commit()) {
        DebugLog(temp.target_refused() ? "can't remove %s" : "can't rename %s to %s",
                 temp.target_refused() ? lex->path : temp.temp_path().c_str(), lex->path);
        if (pin >= 0) close(pin);
        temp.Discard();
        return ORTA_ERR_FILE_WRITE;
    }
    PinVersion(lex, pin, kernel::IdentifyFile(lex->path));
    return 0;
}

int16_t TLex_CreateFile(TLex *lex) {
    {
        kernel::ReadFile existing;
        if (existing.Open(lex->path)) {
            DebugLog("lexicons %s exists", lex->path);
            return ORTA_ERR_FILE_EXISTS;
        }
    }
    // Whatever else is there (a directory, a FIFO, a file we may not read) can't become the dictionary:
    // refused before a lock is made beside it.
    if (kernel::IdentifyFile(lex->path).exists) {
        kernel::SetFileError(kernel::DescribeFileError("cannot create", lex->path, EEXIST));
        DebugLog("can't create %s", lex->path);
        return ORTA_ERR_FILE_CREATE;
    }
    // Held until the sentinel line is in: another process's change between the two steps would read
    // the empty file as a plain list, and its word would then be written away.
    TLexFileLock lock;
    const int16_t locked = lock.TakeForCreate(lex);
    if (locked < 0) return locked;
    // Another process may have made it while this one waited for the lock: it exists now, as if it
    // had been there from the start.
    {
        kernel::ReadFile existing;
        if (existing.Open(lex->path)) {
            DebugLog("lexicons %s exists", lex->path);
            return ORTA_ERR_FILE_EXISTS;
        }
    }
    // Exclusive: a file that appeared meanwhile, or one we may not read, is never truncated.
    if (!kernel::CreateNewFile(lex->path)) {
        DebugLog("can't create %s", lex->path);
        return ORTA_ERR_FILE_CREATE;
    }
    // The time stamp stays the creation time. A file that could not get its sentinel line is removed
    // again: left empty, it would later open as a plain list and lose actions.
    const int16_t written = writeLexFile(lex);
    if (written < 0) kernel::RemoveFile(lex->path);
    return written;
}

int16_t syncLexFile(TLex *lex) {
    const kernel::FileIdentity now = kernel::IdentifyFile(lex->path);
    const int64_t modified = now.exists ? now.modified : 0;
    // Current when it is not newer and is still the very file this lexicon last read or wrote. A file
    // that cannot be examined counts as current: the write that follows refuses the change.
    if (lex->timeStamp >= modified && (!now.exists || now.SameFileAs(lex->file))) return 0;
    kernel::ReadFile file;
    if (!file.Open(lex->path)) {
        DebugLog("syncLexFile: file open error; file=%s", lex->path);
        return ORTA_ERR_FILE_OPEN;
    }
    const kernel::FileIdentity read = file.Identity();
    const int16_t result = readLexFile(&file, lex);
    if (result < 0) {
        // Memory is empty now: whatever the file becomes, the next change must read it again.
        lex->file = kernel::FileIdentity();
        lex->timeStamp = INT64_MIN;
        return result;
    }
    lex->timeStamp = modified;
    PinVersion(lex, OpenForPin(lex->path), read);
    return 0;
}

int g_lexLockWaitMs = kernel::kLockWaitMs;

bool TLexFileLock::Take(const TLex *lex) {
    lock_.emplace(lex->path);
    return lock_->valid() && lock_->Lock(g_lexLockWaitMs);
}

int16_t TLexFileLock::TakeForChange(const TLex *lex) {
    if (!lex->path[0]) return 0;
    // A dictionary that has gone from outside is not brought back (the write would refuse it too), and
    // no lock is left where it was.
    if (!kernel::IdentifyFile(lex->path).exists) {
        const int reason = errno;  // of the examination that failed
        kernel::SetFileError(kernel::DescribeFileError("cannot write", lex->path, reason));
        DebugLog("can't remove %s", lex->path);
        return ORTA_ERR_FILE_WRITE;
    }
    // A lock that can't be made stops the change: the folder is then, but for a lock path taken by
    // something else, one where the replacement could not be made either, and going on would give up
    // the one guarantee that no other process's words are written away.
    if (!Take(lex)) {
        DebugLog("can't lock %s: %s", lex->path, kernel::LastFileError().c_str());
        return ORTA_ERR_FILE_WRITE;
    }
    return 0;
}

int16_t TLexFileLock::TakeForCreate(const TLex *lex) {
    if (!Take(lex)) {
        DebugLog("can't create %s", lex->path);
        return ORTA_ERR_FILE_CREATE;
    }
    return 0;
}

}  // namespace orta
