// Internal to the lexicons: the record that a session's lexicon slot holds.
#ifndef ORTA_LEXICON_LEXICON_INT_H
#define ORTA_LEXICON_LEXICON_INT_H

#include "engine/engine_int.h"

namespace orta {

// One open lexicon of a session. Its body (a text or a compressed lexicon) arrives with those kinds.
struct LexRecord {
    virtual ~LexRecord() = default;
};

}  // namespace orta

#endif
