// Text lexicons: editable word lists held in memory, each word with an action code and an other word,
// optionally kept in a user dictionary file that every change rewrites (the format is described in
// text_lexicon_format.md beside this file). They serve as the user's dictionaries, as the temporary
// lexicon of a checking session (no file) and as any word list that is not a compressed lexicon.
//
// Results follow engine/orta.h: 0 or more is success, a negative value is an ORTA_ERR_ code, and every
// failure that has one writes its line to the diagnostic log.
#ifndef ORTA_LEXICON_TEXT_LEXICON_H
#define ORTA_LEXICON_TEXT_LEXICON_H

#include <stdint.h>
#include <sys/types.h>

#include <string>

#include <optional>

#include "engine/grow_array.h"
#include "engine/orta.h"
#include "platform/kernel/file.h"
#include "platform/kernel/named_mutex.h"

namespace orta {

constexpr size_t kLexPathSize = 516;      // a lexicon's path: at most 515 characters
constexpr size_t kOtherWordMax = 63;      // characters of an other word that are stored
constexpr size_t kLexLineMax = 128;       // characters of a line as written, and of a line read as an entry
constexpr size_t kLexKeptLineMax = 65536;  // bytes of a line that are written back as they were read
constexpr uint32_t kLexInitialEntries = 16;
constexpr uint32_t kLexEntryGrowth = 32;

// Lines of a file written back exactly as they were read, each followed by CR LF, in one owned block
// (any byte, NUL included). See text_lexicon_format.md for which lines they are.
struct TLexKeptLines {
    char *bytes = nullptr;
    size_t size = 0;
};

// One entry: two owned strings, and the lines of its file that go with it. data is the action byte
// followed by the other word, terminated.
struct TLexEntry {
    char *word;
    char *data;
    TLexKeptLines before;  // the kept lines read just before this entry's line, written just before it
    // The entry's own line as read, when the entry could not hold all of it (a line longer than 128
    // characters, an other word longer than 63, a NUL after the word; the format page has the plain
    // list's cases): written
    // instead of the line made from the entry, so that the bytes the entry leaves out stay in the file.
    // Empty for entries not read from a file.
    TLexKeptLines asRead;
};

struct TLex {
    int16_t language = ORTA_DEFAULT_LANGUAGE;
    GrowArray entries{};  // of TLexEntry, sorted ascending by CompareExact of the words
    uint32_t count = 0;
    int64_t timeStamp = 0;         // the file's modification time when this lexicon last read or wrote it
    char path[kLexPathSize] = {};  // empty for a temporary lexicon
    int16_t plain = 0;             // 1: a plain word list without a sentinel line
    TLexKeptLines after;           // the kept lines after the last entry's line
    // The first line (counted from 1) of the file as last read that was longer than kLexKeptLineMax, or
    // 0. Its end was not kept, so the file cannot be written back whole: every change is refused.
    uint32_t cutLine = 0;
    kernel::FileIdentity file;     // the file as this lexicon last read or wrote it
    // A descriptor open on that very file, or -1. While it is open the system can't give the file's
    // inode number to another file, so a file at the path with this inode is that version, not a newer
    // one that got the freed number (which, with the same length in the same second, would pass for
    // unchanged and let the next write drop another writer's words). Closed by TLex_Close.
    int pin = -1;
};

// ---- Memory ----------------------------------------------------------------------------------------

// Sets the lexicon up; with a path, also creates its file holding the sentinel line alone (holding the
// file's lock, see TLexFileLock). 0, ORTA_ERR_NO_MEMORY, ORTA_ERR_FILE_EXISTS, ORTA_ERR_FILE_CREATE or a
// result of writeLexFile.
int16_t TLex_Create(TLex *lex, const char *path, int16_t language);
// Frees every entry and the array. Writes nothing.
void TLex_Close(TLex *lex);
// Removes every entry and every kept line, then rewrites the file when there is one, holding its lock.
// 0, a result of TLexFileLock::Take or of writeLexFile (memory stays empty).
int16_t TLex_Clear(TLex *lex);
// Adds or replaces the entry of exactly this word (re-reading the file first if another writer
// changed it, and rewriting it after, holding the file's lock from the re-read to the replacement). The
// lines kept before a replaced entry stay before the new one. A failed write leaves memory as it was.
// 0 or a result code.
int16_t TLex_Add(TLex *lex, const char *word, uint8_t action, const char *otherWord);
// Removes the entry of exactly this word, with the same lock, re-read and rewrite; the lines kept before
// it go before the next entry (or to the end). ORTA_ERR_NOT_FOUND when it is not there. A failed write
// puts the entry back.
int16_t TLex_Delete(TLex *lex, const char *word);
// caseFlag 1: the entry of exactly this word; 0: the first entry equal to it ignoring case. Copies
// the entry's other word into buffer (cut to size - 1; size 0 or less writes nothing). Returns the
// action code (0-255) or ORTA_ERR_NOT_FOUND.
int16_t TLex_Find(const TLex *lex, const char *word, int16_t caseFlag, char *buffer, int16_t size);
// Makes an entry's two strings (the other word cut to 63 characters). False, after logging
// "out of memory", when they can't be had.
bool MakeTLexEntry(const char *word, uint8_t action, const char *otherWord, TLexEntry *entry);
// Inserts an entry before any equal word. Memory only. 0 or ORTA_ERR_NO_MEMORY.
int16_t TLex_Insert(TLex *lex, const char *word, uint8_t action, const char *otherWord);
// Removes the entry of exactly this word, its kept lines going before the next entry. Memory only. 0,
// ORTA_ERR_NOT_FOUND ("%s not found") or ORTA_ERR_NO_MEMORY (the entry stays).
int16_t TLex_Remove(TLex *lex, const char *word);
// Lists the entries as word TAB data NUL ..., then one more NUL. The count, or ORTA_ERR_BUFFER_TOO_SMALL
// (the buffer then holds the entries that fitted).
int32_t TLex_List(const TLex *lex, char *buffer, uint32_t size);
// The size TLex_List needs. 0.
int16_t TLex_Size(const TLex *lex, uint32_t *size);

// What a visit hands its candidate list: words to offer with their scores, and excluded words.
class TLexCandidates {
  public:
    virtual ~TLexCandidates() = default;
    virtual void Offer(const char *word, int score) = 0;
    virtual void Remove(const char *word) = 0;
};
using TLexScore = int (*)(const char *word, const char *candidate);

// Visits the entries for the suggestions of word: a change entry of exactly this word offers its
// other word at 99, an excluded word is removed from the candidates, an ignored word is offered with
// score(word, entry) when that is at least 1; other actions give nothing.
void TLex_Visit(const TLex *lex, const char *word, TLexScore score, TLexCandidates *candidates);

// ---- Files -------------------------------------------------------------------------------------------

// Reads the language of a file's sentinel line (0x616D when it has none). 0 or ORTA_ERR_FILE_OPEN.
int16_t probeLexFile(const char *path, int16_t *language);
// Reads the whole file into a new lexicon. 0, ORTA_ERR_FILE_OPEN or ORTA_ERR_NO_MEMORY.
int16_t TLex_Open(TLex *lex, const char *path);
// Replaces the entries and kept lines with the file's. 0, ORTA_ERR_NO_MEMORY or ORTA_ERR_FILE_READ
// (the lexicon is then empty).
int16_t readLexFile(kernel::ReadFile *file, TLex *lex);
// Writes the lexicon to its file through a temporary file. 0, ORTA_ERR_FILE_CREATE or ORTA_ERR_FILE_WRITE.
int16_t writeLexFile(TLex *lex);
// The file steps of TLex_Create: refuses an existing file, creates the new one and writes the
// sentinel line into it. 0, ORTA_ERR_FILE_EXISTS, ORTA_ERR_FILE_CREATE or a result of writeLexFile.
int16_t TLex_CreateFile(TLex *lex);
// Re-reads the file when another writer changed it. 0, ORTA_ERR_FILE_OPEN or ORTA_ERR_NO_MEMORY.
int16_t syncLexFile(TLex *lex);

// How long a change waits for another process's change of the same file (kernel::kLockWaitMs; tests
// shorten it).
extern int g_lexLockWaitMs;

// The lock that makes a change of a user dictionary (its re-read, the change and the replacement) one
// step for every process sharing the file: kernel::FileLock, the lock file NAME.lock beside the real
// file, kept. Released when the object goes.
class TLexFileLock {
  public:
    // For a change of an existing file: 0, or ORTA_ERR_FILE_WRITE when the file has gone ("can't remove
    // %s", as the write would say), when the lock file can't be opened or made, or when the lock stays
    // taken for g_lexLockWaitMs ("can't lock %s: " and the reason, which names the lock and its holder;
    // it stays in kernel::LastFileError()). A lexicon without a file takes no lock and gets 0.
    int16_t TakeForChange(const TLex *lex);
    // For creating the file: as above but the file need not exist, and a lock that can't be had gives
    // ORTA_ERR_FILE_CREATE with "can't create %s".
    int16_t TakeForCreate(const TLex *lex);

  private:
    bool Take(const TLex *lex);
    std::optional<kernel::FileLock> lock_;
};

// The language of a sentinel line ("#LID 26226"; a Windows language identifier is mapped to its code).
int16_t LanguageFromSentinel(const char *line);

}  // namespace orta

#endif
