// Internal to the engine and its lexicons: the session and block records, the identifier checks every
// entry point starts with, and the one helper that reports a failure. Not included outside engine/ and
// lexicon/ (their unit tests excepted).
#ifndef ORTA_ENGINE_ENGINE_INT_H
#define ORTA_ENGINE_ENGINE_INT_H

#include <stdarg.h>
#include <stdint.h>

#include "engine/orta.h"

namespace orta {

struct LexRecord;     // lexicon/lexicon_int.h
struct SessionWords;  // engine/session_words.h
struct CheckMemo;     // engine/check_memo.h

struct BlockRecord {
    char *text = nullptr;  // the caller's buffer, or the block's own copy of it
    uint32_t length = 0;
    uint32_t capacity = 0;  // size of the text buffer; edits keep length strictly below it
    uint32_t cursor = 0;    // offset of the current word (its first letter or digit)
    uint32_t previous = 0;  // where the previous word began; capacity means there is none
    bool ownsText = false;
    const uint32_t *options = nullptr;  // the session's mask, read at every scan
};

struct SessionRecord {
    LexRecord *lexicons[ORTA_MAX_LEXICONS] = {};
    BlockRecord *blocks[ORTA_MAX_BLOCKS] = {};
    int16_t language = ORTA_DEFAULT_LANGUAGE;
    uint32_t options = ORTA_DEFAULT_OPTIONS;
    uint8_t ranking = ORTA_RANKING_SPECIFIED;  // SuggestionRankingOption
    // The record of correct words (engine/session_words.h): null until a check under the Best ranking
    // finds a word correct; wordsFailed once allocating it has failed (said once, not tried again).
    SessionWords *words = nullptr;
    bool wordsFailed = false;
    // Counts every change of any of the session's lexicons (opened, created, closed, cleared, a word
    // added or deleted): a decision the memo of spelling decisions made at another count is stale.
    uint32_t lexiconChanges = 0;
    // Counts the lookups a lexicon failed (a segment that could not be loaded): an answer made while one
    // failed is not kept.
    uint32_t lookupFailures = 0;
    // The memo of spelling decisions (engine/check_memo.h): null until a block check keeps its first
    // decision (memoBlock is its allocation, memo the aligned start in it); memoFailed once allocating it
    // has failed.
    void *memoBlock = nullptr;
    CheckMemo *memo = nullptr;
    bool memoFailed = false;
};

// ---- Block scanning, shared by the block operations and checking -------------------------------

struct ScannedWord {
    uint32_t start = 0;              // offset of its first letter or digit
    uint32_t length = 0;             // bytes of the word as returned (cut to the buffer)
    uint32_t extent = 0;             // bytes of the whole word in the text, whatever the buffer
    int16_t kind = ORTA_WORD_PLAIN;  // ORTA_WORD_PLAIN, _FOREIGN, _ADDRESS or _LONG
};

// Reads the word at or after offset from into out (size bytes, terminator included; size 0 or less
// writes nothing). False when no word is left. The kind and the extent never depend on size: a
// plain word's extent is what a 64-byte buffer would take, a word of another kind is taken whole.
bool ScanWordAt(const BlockRecord &b, uint32_t from, char *out, int size, ScannedWord *word);
// The same at the cursor.
bool ScanWord(const BlockRecord &b, char *out, int size, ScannedWord *word);
// The text byte after the word as returned, or 0 at the end of the text.
int16_t ByteAfter(const BlockRecord &b, const ScannedWord &w);
// Moves the cursor to the next word, keeping or breaking the link to the previous one; false when
// the block is exhausted. known, when given, is the word just scanned at the cursor (it spares a
// second scan of it).
bool MoveToNextWord(BlockRecord &b, const ScannedWord *known = nullptr);

// The session in slot sid, or null (after logging "<entryPoint>: bad session id %hd").
SessionRecord *CheckSession(const char *entryPoint, int16_t sid);
// The block blk of the session, or null (after logging "<entryPoint>: bad block id %hd").
BlockRecord *CheckBlock(const char *entryPoint, SessionRecord *session, int16_t blk);

// Writes one log line and returns code, so that a failure is one line at its call site.
int16_t Fail(int16_t code, const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// DebugLog with its arguments already taken.
void DebugLogV(const char *format, va_list args);

// How long ORTA_OpenSession waits for the system-wide lock before it goes on without it.
extern int g_sessionLockWaitMs;
// The lock's name; tests point it elsewhere so that they do not contend with a real instance.
extern const char *g_sessionLockName;

}  // namespace orta

#endif  // ORTA_ENGINE_ENGINE_INT_H
