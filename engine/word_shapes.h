// Internal to the engine: the shapes of words that checking recognises from their bytes alone, without
// a lexicon: quantities (a number and a unit, ordinal, time, dimension or decade suffix), and the skip
// rules of checking applied to a word too long for a working copy.
#ifndef ORTA_ENGINE_WORD_SHAPES_H
#define ORTA_ENGINE_WORD_SHAPES_H

#include <stdint.h>

#include "engine/orta.h"

namespace orta {

// Whether the length bytes at text + start are a quantity in the session's language (as the engine
// stores it: two letters, high byte first). The bytes before start are looked at for the F and C of
// 425°F: text must be the whole block.
bool IsQuantity(const char *text, uint32_t start, uint32_t length, int16_t language);

// Whether a word of length bytes (not terminated) holds a letter.
bool RangeHasLetter(const char *word, uint32_t length);

// The skip rules of checking: options that pass over a word as written, before any lookup.
constexpr uint32_t kSkipRules = IgnoreCappedWords | IgnoreMixedCase | IgnoreMixedDigits | IgnoreAllCapsWords;

// Whether one of the skip rules of mask passes over the word of length bytes (no terminator needed): a
// capital initial, mixed case, a digit, capitals only (an empty word is all capitals).
bool SkipRulePassesOver(const char *word, uint32_t length, uint32_t mask);

}  // namespace orta

#endif  // ORTA_ENGINE_WORD_SHAPES_H
