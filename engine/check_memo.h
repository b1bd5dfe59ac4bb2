// Internal to the engine: a session's memo of the words a block check found correct, so that a word
// that comes again (most words of any text do) is answered without the lexicon searches, the case
// forms and the pieces that decided it the first time.
//
// What it keeps is exactly what decides a correct word's answer: the word as written, the mask it was
// checked under, how long its working word is (its possessive ending cut), and the slot of the lexicon
// that found it whole (for the record of correct words) or none when it was accepted otherwise. Only
// correct answers are kept: a misspelling's answer carries an other word, flags and case work that are
// cheaper to make again than to store, and misspellings are a few words in a hundred.
//
// Every change of any lexicon of the session (opened, created, closed, cleared, a word added or deleted,
// which may re-read the file after another process changed it) makes every answer kept before it stale:
// the memo counts those changes (SessionRecord::lexiconChanges) and an answer is used only when it was
// made at the present count. An answer made while a lexicon failed a lookup (a segment that could not be
// loaded) is not kept, since the next lookup may succeed and decide otherwise.
//
// The memo is one block of kCheckMemoPlaces places, direct mapped by a hash of the word, allocated on
// the first word kept (nothing is kept when that fails; checking goes on without it) and freed with the
// session. Words longer than kCheckMemoWordMax bytes are not kept.
#ifndef ORTA_ENGINE_CHECK_MEMO_H
#define ORTA_ENGINE_CHECK_MEMO_H

#include <stddef.h>
#include <stdint.h>

#include "engine/engine_int.h"

namespace orta {

constexpr uint32_t kCheckMemoPlaces = 4096;  // a power of two
constexpr size_t kCheckMemoWordMax = 23;

// A kept answer: the word is correct under the mask it was looked up with.
struct CheckMemoAnswer {
    uint8_t workingLength;  // bytes of the word that make its working word
    int8_t recordSlot;      // the slot that found the working word whole, or -1
};

// The hash a word is placed by (length bytes, length at most kCheckMemoWordMax).
uint32_t CheckMemoHash(const char *word, size_t length);

// True with *answer when word (length bytes) was kept as correct under mask at the session's present
// count of lexicon changes.
bool CheckMemoFind(const SessionRecord *session, const char *word, size_t length, uint32_t hash, uint32_t mask,
                   CheckMemoAnswer *answer);

// Keeps word (length bytes) as correct under mask, in the place of whatever its hash shares. Words too
// long for the memo are not kept.
void CheckMemoKeep(SessionRecord *session, const char *word, size_t length, uint32_t hash, uint32_t mask,
                   CheckMemoAnswer answer);

// Frees the memo (closing the session).
void FreeCheckMemo(SessionRecord *session);

}  // namespace orta

#endif  // ORTA_ENGINE_CHECK_MEMO_H
