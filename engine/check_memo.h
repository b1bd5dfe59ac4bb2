// Internal to the engine: a session's memo of the spelling decisions a block check made, so that a word
// that comes again (most words of any text do) is answered without the lexicon searches, the case forms
// and the pieces that decided it the first time.
//
// A decision is kept by the working word (the word as checked, its possessive ending cut) and the options
// the search depends on: whether it is correct or misspelled, and the slot of the lexicon that found it
// whole (for the record of correct words) or none. Only decisions that a lexicon entry did not replace
// are kept (a change or an exclusion carries an other word; they are few and made afresh); what follows
// the decision (mixed case, digits, capitals, apostrophes) is worked out each time, as it costs no search.
//
// Every change of any lexicon of the session (opened, created, closed, cleared, a word added or deleted,
// which may re-read the file after another process changed it) makes every decision kept before it
// stale: the session counts those changes (SessionRecord::lexiconChanges) and a decision is used only
// when it was made at the present count. A decision made while a lexicon failed a lookup (a segment that
// could not be loaded) is not kept, since the next lookup may succeed and decide otherwise.
//
// The memo is one block of kCheckMemoPlaces places, direct mapped by a hash of the word, allocated on the
// first decision kept (when that fails nothing is kept and checking goes on without it) and freed with
// the session. Working words longer than kCheckMemoWordMax bytes are not kept.
#ifndef ORTA_ENGINE_CHECK_MEMO_H
#define ORTA_ENGINE_CHECK_MEMO_H

#include <stddef.h>
#include <stdint.h>

#include "engine/engine_int.h"

namespace orta {

constexpr uint32_t kCheckMemoPlaces = 4096;  // a power of two
constexpr size_t kCheckMemoWordMax = 23;

// A kept decision.
struct CheckMemoAnswer {
    bool misspelled;
    int8_t recordSlot;  // the slot whose lexicon found the working word correct whole, or -1
};

// The hash a word is placed by (length bytes, length at most kCheckMemoWordMax).
uint32_t CheckMemoHash(const char *word, size_t length);

// True with *answer when word (length bytes) was kept under key (the options the decision depends on)
// at the session's present count of lexicon changes.
bool CheckMemoFind(const SessionRecord *session, const char *word, size_t length, uint32_t hash, uint32_t key,
                   CheckMemoAnswer *answer);

// Keeps the decision for word (length bytes) under key, in the place of whatever its hash shares. Words
// too long for the memo are not kept.
void CheckMemoKeep(SessionRecord *session, const char *word, size_t length, uint32_t hash, uint32_t key,
                   CheckMemoAnswer answer);

// Frees the memo (closing the session).
void FreeCheckMemo(SessionRecord *session);

}  // namespace orta

#endif  // ORTA_ENGINE_CHECK_MEMO_H
