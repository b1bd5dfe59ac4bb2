// Internal to the engine and its lexicons: the record a session's lexicon slot holds, and the one
// lookup through which checking and suggestions reach a lexicon of either kind.
#ifndef ORTA_LEXICON_LEXICON_INT_H
#define ORTA_LEXICON_LEXICON_INT_H

#include <stdint.h>

#include "engine/engine_int.h"
#include "lexicon/text_lexicon.h"

namespace orta {

struct CLex;  // lexicon/compressed_lexicon.h

enum LexFormat : uint16_t { kCompressedLex = 0, kTextLex = 1 };

// One open lexicon of a session: its format, its language and the body of its kind.
struct LexRecord {
    uint16_t format = kTextLex;
    uint16_t language = ORTA_DEFAULT_LANGUAGE;
    TLex text;                   // format kTextLex
    CLex *compressed = nullptr;  // format kCompressedLex
};

// The lexicon lex of the session, or null (after logging "<entryPoint>: bad lex id %hd").
LexRecord *CheckLexicon(const char *entryPoint, SessionRecord *session, int16_t lex);

// Looks word up in one lexicon. A text lexicon copies the entry's other word into other (cut to
// size - 1; nothing when size is 0 or less); a compressed lexicon leaves other alone. Returns the
// action code (IgnoreAction for every word of a compressed lexicon), ORTA_ERR_NOT_FOUND, or the code
// of a segment that could not be loaded.
int16_t LexLookup(LexRecord *lex, const char *word, bool caseSensitive, char *other, int16_t size);

// The commonness class of word (1 to 99, the most common first) as the lexicon holds it, compared
// exactly: for ranking suggestions, which are words of the lexicon as written. 0 when it has none: a
// text lexicon, a compressed lexicon without commonness classes or whose classes cannot be read (the
// first question logs why), or a word that is not in the lexicon.
uint8_t LexCommonness(LexRecord *lex, const char *word);

}  // namespace orta

#endif
