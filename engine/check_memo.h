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
// The memo is one block of kCheckMemoPlaces places, two for each hash of a word (a word a text uses
// often is seldom pushed out by two others that share its hash), allocated on the
// first decision kept (when that fails nothing is kept and checking goes on without it) and freed with
// the session. Working words longer than kCheckMemoWordMax bytes are not kept.
#ifndef ORTA_ENGINE_CHECK_MEMO_H
#define ORTA_ENGINE_CHECK_MEMO_H

#include <stddef.h>
#include <stdint.h>

#include "engine/engine_int.h"

namespace orta {

constexpr uint32_t kCheckMemoPlaces = 16384;  // a power of two: 512 KiB, a little more than the
                                              // distinct words of a long book
// A word is kept and sought as this many bytes: the working word, then zeros to the end (so it is
// compared and hashed in three 8-byte pieces, without a byte loop). Longer working words are not kept.
constexpr size_t kCheckMemoWordBytes = 24;
constexpr size_t kCheckMemoWordMax = kCheckMemoWordBytes - 1;

// A kept decision.
struct CheckMemoAnswer {
    bool misspelled;
    int8_t recordSlot;  // the slot whose lexicon found the working word correct whole, or -1
};

// 32 bytes, so that the two places of a hash are one cache line (the memo is aligned to 64 bytes): a
// memo this size is read from beyond the nearest cache, and one line a word is what it costs.
struct alignas(32) CheckMemoPlace {
    uint64_t word[kCheckMemoWordBytes / 8];  // the padded word; all zero for an empty place
    uint32_t changes;                        // the session's count of lexicon changes at the decision
    uint16_t key;
    CheckMemoAnswer answer;
};
static_assert(sizeof(CheckMemoPlace) == 32, "two places make a cache line");

struct alignas(64) CheckMemo {
    CheckMemoPlace places[kCheckMemoPlaces];
};

// The first of the two places a padded word (kCheckMemoWordBytes bytes) may have in the memo.
inline uint32_t CheckMemoPlaceOf(const uint64_t word[kCheckMemoWordBytes / 8]) {
    uint64_t h = word[0] * 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 29) ^ word[1]) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 32) ^ word[2]) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>(h >> 40) & (kCheckMemoPlaces - 2);
}

inline bool CheckMemoHolds(const CheckMemoPlace &p, const uint64_t word[kCheckMemoWordBytes / 8],
                           uint16_t key, uint32_t changes) {
    return p.word[0] == word[0] && p.word[1] == word[1] && p.word[2] == word[2] && p.key == key &&
           p.changes == changes;
}

// The decision kept for the padded word under key (the options the decision depends on) at the
// session's present count of lexicon changes, or null.
inline const CheckMemoAnswer *CheckMemoFind(const SessionRecord *session,
                                            const uint64_t word[kCheckMemoWordBytes / 8], uint16_t key) {
    if (!session->memo) return nullptr;
    const CheckMemoPlace *pair = &session->memo->places[CheckMemoPlaceOf(word)];
    if (CheckMemoHolds(pair[0], word, key, session->lexiconChanges)) return &pair[0].answer;
    if (CheckMemoHolds(pair[1], word, key, session->lexiconChanges)) return &pair[1].answer;
    return nullptr;
}

// Keeps the decision for the padded word under key in the first of its two places; what was there moves
// to the second, and what was in the second is forgotten.
void CheckMemoKeep(SessionRecord *session, const uint64_t word[kCheckMemoWordBytes / 8], uint16_t key,
                   CheckMemoAnswer answer);

// Counts a change of a lexicon of the session: every decision kept before it is stale from now on. (When
// the count comes round to where it started, the memo is emptied, so that no decision from that long
// ago can pass for a new one.)
void NoteLexiconChange(SessionRecord *session);

// Frees the memo (closing the session).
void FreeCheckMemo(SessionRecord *session);

}  // namespace orta

#endif  // ORTA_ENGINE_CHECK_MEMO_H
