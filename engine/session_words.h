// Internal to the engine: the session's record of correct words, which the Best ranking of suggestions
// reads. It is kept only while the session's ranking is ORTA_RANKING_BEST: checking a block with that
// ranking counts every word a lexicon finds correct whole (not a word accepted in pieces, and not one
// a rule passes over: quantities, addresses, skip rules), with the slot of the lexicon that found it,
// and counts per slot the words each lexicon found. With the specified ranking nothing is recorded and
// nothing is allocated.
//
// The record is one block allocated on the first word recorded: at most kSessionWordLimit distinct
// working words in an open-addressing table (linear probing over an index twice that size, so that a
// lookup ends at an empty place even when the record is full). Once full, new words are not added but
// the known ones go on being counted. Words are compared without case (the engine's one case mapping),
// so a word at the start of a sentence and the lexicon's own form are one word. Counts saturate.
#ifndef ORTA_ENGINE_SESSION_WORDS_H
#define ORTA_ENGINE_SESSION_WORDS_H

#include <stdint.h>

#include "engine/engine_int.h"

namespace orta {

constexpr uint32_t kSessionWordLimit = 8192;            // distinct words the record keeps
constexpr uint32_t kSessionWordIndexSize = 16384;       // places of the index (a power of two)
constexpr uint32_t kSessionWordCountMax = 0xFFFFu;      // a word's count stops here
constexpr uint32_t kSessionSlotCountMax = 0xFFFFFFFFu;  // a slot's count stops here
constexpr int kNoSlot = -1;                             // the lexicon that found a word has been closed

// Counts one occurrence of working (a terminated working word of at most 63 characters; a longer one
// is taken to its first 63) found correct by the lexicon in slot (0-31), and one word for that slot.
// Allocates the record on first use; when that fails, nothing is recorded and the failure is logged
// once for the session. Working words that are empty are not recorded.
void RecordCorrectWord(SessionRecord *session, const char *working, int slot);

// How often working has been found correct (0 when never, or when the record was full when it first
// came), and in *slot (when not null) the slot of the lexicon that first found it, or kNoSlot when that
// lexicon has since been closed or the word is unknown.
uint32_t SessionWordCount(const SessionRecord *session, const char *working, int *slot);

// How many correct words (occurrences, whether or not the record had room for them) the lexicon in slot
// has found since it was opened; 0 for a slot out of range.
uint32_t SessionSlotCount(const SessionRecord *session, int slot);

// The number of distinct words recorded (at most kSessionWordLimit).
uint32_t SessionWordTotal(const SessionRecord *session);

// Called when the lexicon in slot closes: its count goes to 0 and its words keep their counts with
// kNoSlot, so that a lexicon opened later in the slot is not credited with them.
void ForgetSlotWords(SessionRecord *session, int slot);

// Frees the record (closing the session, or leaving the Best ranking); the next word recorded starts
// a new one.
void FreeSessionWords(SessionRecord *session);

// The hash of a working word as the record places it (tests use it to make words collide).
uint32_t SessionWordHash(const char *working);

}  // namespace orta

#endif  // ORTA_ENGINE_SESSION_WORDS_H
