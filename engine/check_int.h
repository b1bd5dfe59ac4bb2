// Internal to the engine: the check of one word, which suggestions also use to test split candidates.
#ifndef ORTA_ENGINE_CHECK_INT_H
#define ORTA_ENGINE_CHECK_INT_H

#include <stdint.h>

#include "engine/engine_int.h"

namespace orta {

// Checks one word against the session's lexicons. The working word, the case rule of lookups and the
// capitalisation report follow the session's own options; every other rule follows mask. otherWord
// (otherSize bytes; null or 0 for none) receives the other word. Returns the ORTA_RESULT_ flags, 0
// when the word has nothing to report.
int CheckWord(SessionRecord *session, uint32_t mask, const char *word, char *otherWord, int16_t otherSize);

}  // namespace orta

#endif
