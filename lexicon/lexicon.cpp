// The lexicon interface of the engine: the 32 lexicon slots of a session and the operations on them.

#include "engine/engine_int.h"
#include "engine/orta.h"
#include "lexicon/lexicon_int.h"

using orta::CheckSession;
using orta::Fail;
using orta::LexRecord;
using orta::SessionRecord;

extern "C" {

int16_t ORTA_CloseLex(int16_t sid, int16_t lex) {
    SessionRecord *session = CheckSession("ORTA_CloseLex", sid);
    if (!session) return ORTA_ERR_BAD_SESSION;
    if (lex < 0 || lex >= ORTA_MAX_LEXICONS || !session->lexicons[lex])
        return Fail(ORTA_ERR_BAD_LEXICON, "ORTA_CloseLex: bad lex id %hd", lex);
    delete session->lexicons[lex];
    session->lexicons[lex] = nullptr;
    return 0;
}

}  // extern "C"
