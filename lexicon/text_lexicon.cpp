// Text lexicons in memory: the sorted entries with the kept lines of their file, lookups, insertion and
// removal, and the add, delete and clear operations that keep the file in step under its lock (their
// file steps are in text_lexicon_file.cpp).

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <vector>

#include "engine/alloc.h"
#include "engine/orta.h"
#include "engine/orta_chars.h"
#include "lexicon/text_lexicon.h"

namespace orta {

namespace {

constexpr int kChangeScore = 99;  // what a change entry offers its other word at

TLexEntry *Entries(const TLex *lex) {
    return static_cast<TLexEntry *>(lex->entries.data);
}

const char *OtherWordOf(const TLexEntry &e) {
    return e.data[0] ? e.data + 1 : "";
}

void FreeKept(TLexKeptLines *kept) {
    free(kept->bytes);
    *kept = TLexKeptLines();
}

void FreeEntry(TLexEntry &e) {
    free(e.word);
    free(e.data);
    e.word = e.data = nullptr;
    FreeKept(&e.before);
    FreeKept(&e.asRead);
}

void FreeAllEntries(TLex *lex) {
    for (uint32_t i = 0; i < lex->count; ++i)
        FreeEntry(Entries(lex)[i]);
    lex->count = 0;
}

// The first entry whose word is not below word (count when there is none): where an insertion goes,
// before any equal words.
uint32_t LowerBound(const TLex *lex, const char *word) {
    uint32_t lo = 0, hi = lex->count;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (CompareExact(Entries(lex)[mid].word, word) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// The first entry of exactly this word, or -1.
int64_t FindExact(const TLex *lex, const char *word) {
    const uint32_t at = LowerBound(lex, word);
    if (at < lex->count && CompareExact(Entries(lex)[at].word, word) == 0) return at;
    return -1;
}

// Takes the entry out of the array without freeing its strings (the caller owns them then).
TLexEntry TakeOut(TLex *lex, uint32_t at) {
    TLexEntry e = Entries(lex)[at];
    memmove(&Entries(lex)[at], &Entries(lex)[at + 1], (lex->count - at - 1) * sizeof(TLexEntry));
    --lex->count;
    return e;
}

// Takes out every entry of exactly this word (a file may list a word more than once), in order.
std::vector<TLexEntry> TakeOutAll(TLex *lex, const char *word) {
    std::vector<TLexEntry> taken;
    for (int64_t at; (at = FindExact(lex, word)) >= 0;)
        taken.push_back(TakeOut(lex, static_cast<uint32_t>(at)));
    return taken;
}

// Puts an entry (owned strings) in its sorted place; its position, or -1 when memory ran out (the
// entry is then freed).
int64_t PutIn(TLex *lex, TLexEntry e) {
    if (GrowArray_MakeRoom(&lex->entries, lex->count + 1) < 0) {
        FreeEntry(e);
        return -1;
    }
    const uint32_t at = LowerBound(lex, e.word);
    memmove(&Entries(lex)[at + 1], &Entries(lex)[at], (lex->count - at) * sizeof(TLexEntry));
    Entries(lex)[at] = e;
    ++lex->count;
    return at;
}

// Puts taken-out entries back; equal words return in the order they had.
void PutBackAll(TLex *lex, std::vector<TLexEntry> *entries) {
    for (auto e = entries->rbegin(); e != entries->rend(); ++e)
        PutIn(lex, *e);
    entries->clear();
}

// The kept lines before taken-out entries, in their order, then `then`, in a new block; an empty
// block, without allocating, when there are none. False after logging "out of memory".
bool JoinKept(const std::vector<TLexEntry> &entries, const TLexKeptLines &then, TLexKeptLines *joined) {
    *joined = TLexKeptLines();
    size_t size = then.size;
    for (const TLexEntry &e : entries)
        size += e.before.size;
    if (size == 0) return true;
    char *bytes = static_cast<char *>(EngineAlloc(size));
    if (!bytes) {
        DebugLog("out of memory");
        return false;
    }
    size_t at = 0;
    for (const TLexEntry &e : entries) {
        if (e.before.size) memcpy(bytes + at, e.before.bytes, e.before.size);
        at += e.before.size;
    }
    if (then.size) memcpy(bytes + at, then.bytes, then.size);
    *joined = {bytes, size};
    return true;
}

// The lines kept before taken-out entries, moved in front of whatever now follows them (the next entry,
// or the end of the file), so that they stay where they were in the file; until Done they can be put
// back as they were. The taken-out entries keep their own copy meanwhile.
class KeptMove {
  public:
    // False (after "out of memory") when the lines could not be moved; nothing is changed then.
    bool Begin(TLex *lex, uint32_t at, const std::vector<TLexEntry> &taken) {
        bool any = false;
        for (const TLexEntry &e : taken)
            any = any || e.before.size > 0;
        if (!any) return true;
        TLexKeptLines *holder = at < lex->count ? &Entries(lex)[at].before : &lex->after;
        TLexKeptLines joined;
        if (!JoinKept(taken, *holder, &joined)) return false;
        holder_ = holder;
        old_ = *holder;
        *holder = joined;
        return true;
    }
    // Call before the taken-out entries go back: the holder is then still where it was.
    void Undo() {
        if (!holder_) return;
        FreeKept(holder_);
        *holder_ = old_;
        holder_ = nullptr;
    }
    void Done() {
        if (holder_) FreeKept(&old_);
        holder_ = nullptr;
    }

  private:
    TLexKeptLines *holder_ = nullptr;
    TLexKeptLines old_;
};

// Whether a word and its other word can be written as one entry line and read back the same: no line
// break or TAB in the word, no line break in the other word, and not empty or starting with the
// comment mark.
bool StorableInFile(const char *word, const char *otherWord) {
    if (!word[0] || word[0] == '#' || strpbrk(word, "\t\r\n")) return false;
    return !otherWord || !strpbrk(otherWord, "\r\n");
}

}  // namespace

// A new entry's strings: the word as given, the action byte and the other word cut to 63 characters; no
// kept lines.
bool MakeTLexEntry(const char *word, uint8_t action, const char *otherWord, TLexEntry *e) {
    const size_t otherLength = otherWord ? strnlen(otherWord, kOtherWordMax) : 0;
    e->before = e->asRead = TLexKeptLines();
    e->word = StrDuplicate(word);
    e->data = static_cast<char *>(EngineAlloc(otherLength + 2));
    if (!e->word || !e->data) {
        FreeEntry(*e);
        DebugLog("out of memory");
        return false;
    }
    e->data[0] = static_cast<char>(action);
    if (otherLength) memcpy(e->data + 1, otherWord, otherLength);
    e->data[otherLength + 1] = '\0';
    return true;
}

namespace {

// After a successful write: the lexicon now knows the file as it wrote it.
void NoteWritten(TLex *lex) {
    lex->timeStamp = lex->file.modified;
}

}  // namespace

int16_t TLex_Create(TLex *lex, const char *path, int16_t language) {
    lex->language = language;
    lex->count = 0;
    lex->timeStamp = kernel::CurrentTime();
    lex->plain = 0;
    lex->file = kernel::FileIdentity();
    // A longer path is refused, not cut: a cut path names another file.
    if (path && StrLength(path) >= sizeof lex->path) {
        DebugLog("can't create %s", path);
        return ORTA_ERR_FILE_CREATE;
    }
    StrCopy(lex->path, path ? path : "", sizeof lex->path);
    if (GrowArray_Create(&lex->entries, sizeof(TLexEntry), kLexInitialEntries, kLexEntryGrowth) < 0)
        return ORTA_ERR_NO_MEMORY;
    if (!lex->path[0]) return 0;
    return TLex_CreateFile(lex);
}

void TLex_Close(TLex *lex) {
    if (lex->pin >= 0) close(lex->pin);
    lex->pin = -1;
    if (lex->entries.data) FreeAllEntries(lex);
    lex->count = 0;
    lex->cutLine = 0;
    FreeKept(&lex->after);
    GrowArray_Release(&lex->entries);
}

int16_t TLex_Clear(TLex *lex) {
    FreeAllEntries(lex);
    FreeKept(&lex->after);
    lex->cutLine = 0;  // a cleared dictionary keeps none of its lines, the over-long one included
    if (!lex->path[0]) return 0;
    TLexFileLock lock;
    int16_t written = lock.TakeForChange(lex);
    if (written == 0) written = writeLexFile(lex);
    if (written < 0) {
        // Memory is empty but the file still holds the words: forget what this lexicon knew of the
        // file, so that the next change reads them back instead of writing a file without them.
        lex->timeStamp = INT64_MIN;
        lex->file = kernel::FileIdentity();
        return written;
    }
    NoteWritten(lex);
    return 0;
}

int16_t TLex_Insert(TLex *lex, const char *word, uint8_t action, const char *otherWord) {
    if (GrowArray_MakeRoom(&lex->entries, lex->count + 1) < 0) return ORTA_ERR_NO_MEMORY;
    TLexEntry e;
    if (!MakeTLexEntry(word, action, otherWord, &e)) return ORTA_ERR_NO_MEMORY;
    return PutIn(lex, e) < 0 ? ORTA_ERR_NO_MEMORY : 0;
}

int16_t TLex_Remove(TLex *lex, const char *word) {
    const int64_t at = FindExact(lex, word);
    if (at < 0) {
        DebugLog("%s not found", word);
        return ORTA_ERR_NOT_FOUND;
    }
    std::vector<TLexEntry> removed = {TakeOut(lex, static_cast<uint32_t>(at))};
    KeptMove move;
    if (!move.Begin(lex, static_cast<uint32_t>(at), removed)) {
        PutBackAll(lex, &removed);
        return ORTA_ERR_NO_MEMORY;
    }
    move.Done();
    FreeEntry(removed[0]);
    return 0;
}

int16_t TLex_Add(TLex *lex, const char *word, uint8_t action, const char *otherWord) {
    // A word the file could not hold as one entry line would come back as something else.
    if (lex->path[0] && !StorableInFile(word, otherWord)) {
        DebugLog("TLex_Add: %s can't be stored in %s", word, lex->path);
        return ORTA_ERR_FILE_WRITE;
    }
    // Re-read first, so that the entry replaced below is the one on disk now: a re-read after the
    // removal would bring the old entry back beside the new one. No other process may change the file
    // from this re-read until this lexicon's replacement is in place.
    TLexFileLock lock;
    if (lex->path[0]) {
        int16_t synced = lock.TakeForChange(lex);
        if (synced == 0) synced = syncLexFile(lex);
        if (synced < 0) return synced;
    }
    // Adding replaces every entry of exactly this word: a duplicate left behind would come back. The
    // new entry takes the place of the replaced ones in the file, and the lines kept before them.
    std::vector<TLexEntry> replaced = TakeOutAll(lex, word);

    TLexEntry added;
    int64_t at = -1;
    if (MakeTLexEntry(word, action, otherWord, &added)) {
        if (JoinKept(replaced, TLexKeptLines(), &added.before))
            at = PutIn(lex, added);
        else
            FreeEntry(added);
    }
    int16_t result = at < 0 ? ORTA_ERR_NO_MEMORY : 0;
    if (result == 0 && lex->path[0]) result = writeLexFile(lex);

    if (result < 0) {
        // Memory goes back to what it was, which is also what the file still holds.
        if (at >= 0) {
            TLexEntry undo = TakeOut(lex, static_cast<uint32_t>(at));
            FreeEntry(undo);
        }
        PutBackAll(lex, &replaced);
        return result;
    }
    for (TLexEntry &e : replaced)
        FreeEntry(e);
    if (lex->path[0]) NoteWritten(lex);
    return 0;
}

int16_t TLex_Delete(TLex *lex, const char *word) {
    TLexFileLock lock;
    if (lex->path[0]) {
        int16_t synced = lock.TakeForChange(lex);
        if (synced == 0) synced = syncLexFile(lex);
        if (synced < 0) return synced;
    }
    if (lex->count == 0) return ORTA_ERR_NOT_FOUND;
    const char *asked = word;
    int64_t at = FindExact(lex, word);
    // The entry of the same word with the other apostrophe, as lookups would have found it.
    char form[ORTA_WORD_SIZE];
    for (const uint8_t apostrophe : {ORTA_APOSTROPHE, ORTA_RIGHT_QUOTE}) {
        if (at >= 0 || !HasApostrophe(asked) || strlen(asked) >= sizeof form) break;
        StrCopy(form, asked, sizeof form);
        SetApostrophes(form, apostrophe);
        at = FindExact(lex, form);
        word = form;
    }
    if (at < 0) {
        DebugLog("%s not found", asked);
        return ORTA_ERR_NOT_FOUND;
    }
    // Every entry of the word goes, each kept for the undo with its own action and other word.
    std::vector<TLexEntry> removed = TakeOutAll(lex, word);
    KeptMove move;
    if (!move.Begin(lex, static_cast<uint32_t>(at), removed)) {
        PutBackAll(lex, &removed);
        return ORTA_ERR_NO_MEMORY;
    }
    if (lex->path[0]) {
        const int16_t written = writeLexFile(lex);
        if (written < 0) {
            move.Undo();
            PutBackAll(lex, &removed);
            return written;
        }
        NoteWritten(lex);
    }
    move.Done();
    for (TLexEntry &e : removed)
        FreeEntry(e);
    return 0;
}

int16_t TLex_Find(const TLex *lex, const char *word, int16_t caseFlag, char *buffer, int16_t size) {
    if (lex->count == 0) return ORTA_ERR_NOT_FOUND;
    const TLexEntry *found = nullptr;
    if (caseFlag) {
        const int64_t at = FindExact(lex, word);
        if (at >= 0) found = &Entries(lex)[at];
    } else {
        for (uint32_t i = 0; i < lex->count && !found; ++i)
            if (CompareNoCase(Entries(lex)[i].word, word) == 0) found = &Entries(lex)[i];
    }
    if (!found) return ORTA_ERR_NOT_FOUND;
    if (buffer && size > 0) StrCopy(buffer, OtherWordOf(*found), static_cast<size_t>(size));
    return static_cast<uint8_t>(found->data[0]);
}

namespace {
// Bytes one entry takes in a list: word, TAB, data, NUL.
uint64_t ListedSize(const TLexEntry &e) {
    return strlen(e.word) + 1 + strlen(e.data) + 1;
}
}  // namespace

int32_t TLex_List(const TLex *lex, char *buffer, uint32_t size) {
    uint64_t written = 0;
    for (uint32_t i = 0; i < lex->count; ++i) {
        const TLexEntry &e = Entries(lex)[i];
        const uint64_t need = ListedSize(e);
        if (written + need + 1 > size) {
            DebugLog("buffer too small");
            return ORTA_ERR_BUFFER_TOO_SMALL;
        }
        char *p = buffer + written;
        const size_t w = strlen(e.word), d = strlen(e.data);
        memcpy(p, e.word, w);
        p[w] = '\t';
        memcpy(p + w + 1, e.data, d);
        p[w + 1 + d] = '\0';
        written += need;
    }
    if (written + 1 > size) {  // not even room for the final terminator
        DebugLog("buffer too small");
        return ORTA_ERR_BUFFER_TOO_SMALL;
    }
    buffer[written] = '\0';
    return static_cast<int32_t>(lex->count);
}

int16_t TLex_Size(const TLex *lex, uint32_t *size) {
    uint64_t total = 1;
    for (uint32_t i = 0; i < lex->count; ++i)
        total += ListedSize(Entries(lex)[i]);
    *size = total > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(total);
    return 0;
}

void TLex_Visit(const TLex *lex, const char *word, TLexScore score, TLexCandidates *candidates) {
    for (uint32_t i = 0; i < lex->count; ++i) {
        const TLexEntry &e = Entries(lex)[i];
        switch (static_cast<uint8_t>(e.data[0])) {
            case AutoChange:
            case AutoChangePreserveCase:
            case ConditionalChange:
            case ConditionalChangePreserveCase:
                if (CompareExact(e.word, word) == 0) candidates->Offer(OtherWordOf(e), kChangeScore);
                break;
            case ExcludeAction:
                candidates->Remove(e.word);
                break;
            case IgnoreAction: {
                const int s = score(word, e.word);
                if (s >= 1) candidates->Offer(e.word, s);
                break;
            }
            default:
                break;
        }
    }
}

}  // namespace orta
