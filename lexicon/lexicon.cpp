// The lexicon interface of the engine: the 32 lexicon slots of a session, the format probe that tells
// a compressed lexicon from a text one, and the dispatch of each operation to the kind that does it.

#include <string.h>

#include <new>

#include "engine/check_memo.h"
#include "engine/engine_int.h"
#include "engine/orta.h"
#include "engine/orta_chars.h"
#include "engine/session_words.h"
#include "lexicon/compressed_lexicon.h"
#include "lexicon/lexicon_int.h"
#include "lexicon/text_lexicon.h"

namespace orta {

namespace {

// ---- The compressed kind ---------------------------------------------------------------------------

int16_t CompressedProbe(const char *path, uint16_t *language) {
    return CLex_Probe(path, language);
}

int16_t CompressedOpen(LexRecord *record, const char *path, uint32_t budget) {
    record->compressed = new (std::nothrow) CLex();
    if (!record->compressed) return Fail(ORTA_ERR_NO_MEMORY, "ORTA_OpenLex: out of memory");
    const int16_t result = CLex_Open(record->compressed, path, budget);
    if (result < 0) {
        delete record->compressed;
        record->compressed = nullptr;
    }
    return result;
}

void CompressedClose(LexRecord *record) {
    if (!record->compressed) return;
    CLex_Close(record->compressed);
    delete record->compressed;
    record->compressed = nullptr;
}

int16_t CompressedLookup(LexRecord *record, const char *word, bool caseSensitive) {
    return record->compressed ? CLex_Lookup(record->compressed, word, caseSensitive) : ORTA_ERR_NOT_FOUND;
}

// ---- Slots -------------------------------------------------------------------------------------------

// The first empty slot, or -1.
int16_t FreeSlot(const SessionRecord *session) {
    for (int16_t slot = 0; slot < ORTA_MAX_LEXICONS; ++slot)
        if (!session->lexicons[slot]) return slot;
    return -1;
}

void FreeRecord(SessionRecord *session, int16_t slot) {
    delete session->lexicons[slot];
    session->lexicons[slot] = nullptr;
}

bool CaseFlag(const SessionRecord *session) {
    return (session->options & CaseSensitive) != 0;
}

bool IsLexiconAction(uint16_t action) {
    switch (action) {
        case AutoChange:
        case AutoChangePreserveCase:
        case ConditionalChange:
        case ConditionalChangePreserveCase:
        case IgnoreAction:
        case ExcludeAction:
            return true;
        default:
            return false;
    }
}

}  // namespace

LexRecord *CheckLexicon(const char *entryPoint, SessionRecord *session, int16_t lex) {
    if (lex < 0 || lex >= ORTA_MAX_LEXICONS || !session->lexicons[lex]) {
        Fail(ORTA_ERR_BAD_LEXICON, "%s: bad lex id %hd", entryPoint, lex);
        return nullptr;
    }
    return session->lexicons[lex];
}

namespace {

int16_t LookupAsWritten(LexRecord *lex, const char *word, bool caseSensitive, char *other, int16_t size) {
    if (lex->format == kTextLex) return TLex_Find(&lex->text, word, caseSensitive ? 1 : 0, other, size);
    return CompressedLookup(lex, word, caseSensitive);
}

}  // namespace

// The two apostrophes spell one word: text typed with the typographic one must find the entries that
// word lists (and additions, which are stored with the straight one) hold with 0x27, and files written
// before additions were stored that way may hold 0x92. So a word with an apostrophe that is not found as
// written is looked up with straight apostrophes, then with typographic ones. Found words, most of any
// text, cost nothing more.
int16_t LexLookup(LexRecord *lex, const char *word, bool caseSensitive, char *other, int16_t size) {
    const int16_t asWritten = LookupAsWritten(lex, word, caseSensitive, other, size);
    if (asWritten != ORTA_ERR_NOT_FOUND || !HasApostrophe(word)) return asWritten;
    char form[ORTA_WORD_SIZE];
    for (const uint8_t apostrophe : {ORTA_APOSTROPHE, ORTA_RIGHT_QUOTE}) {
        StrCopy(form, word, sizeof form);
        SetApostrophes(form, apostrophe);
        if (strcmp(form, word) == 0) continue;  // the word as written, looked up already
        const int16_t result = LookupAsWritten(lex, form, caseSensitive, other, size);
        if (result != ORTA_ERR_NOT_FOUND) return result;
    }
    return ORTA_ERR_NOT_FOUND;
}

uint8_t LexCommonness(LexRecord *lex, const char *word) {
    if (!lex || lex->format != kCompressedLex || !lex->compressed) return 0;
    return CLex_Commonness(lex->compressed, word);
}

}  // namespace orta

using orta::CheckLexicon;
using orta::CheckSession;
using orta::Fail;
using orta::LexRecord;
using orta::SessionRecord;

// Every entry point on an open lexicon starts with these two checks. Those that may change a lexicon
// then count the change (NoteLexiconChange), whatever comes of it: an addition that fails
// may still have re-read a file another process changed, and a counted change that was none costs only
// the memo's answers.
#define ORTA_CHECK_LEXICON(name)                          \
    SessionRecord *session = CheckSession(name, sid);     \
    if (!session) return ORTA_ERR_BAD_SESSION;            \
    LexRecord *record = CheckLexicon(name, session, lex); \
    if (!record) return ORTA_ERR_BAD_LEXICON

extern "C" {

int16_t ORTA_OpenLex(int16_t sid, const char *path, uint32_t budget) {
    SessionRecord *session = CheckSession("ORTA_OpenLex", sid);
    if (!session) return ORTA_ERR_BAD_SESSION;
    orta::NoteLexiconChange(session);
    const int16_t slot = orta::FreeSlot(session);
    if (slot < 0) return Fail(ORTA_ERR_TOO_MANY_LEXICONS, "ORTA_OpenLex: too many lexicons");
    LexRecord *record = new (std::nothrow) LexRecord();
    if (!record) return Fail(ORTA_ERR_NO_MEMORY, "ORTA_OpenLex: out of memory");
    session->lexicons[slot] = record;
    if (!path) path = "";
    // Compressed first; only a file that is not one goes on to the text probe, which takes any file
    // it can read.
    record->format = orta::kCompressedLex;
    int16_t result = orta::CompressedProbe(path, &record->language);
    if (result == ORTA_ERR_LEX_FORMAT) {
        record->format = orta::kTextLex;
        int16_t language = 0;
        result = orta::probeLexFile(path, &language);
        record->language = static_cast<uint16_t>(language);
    }
    if (result >= 0) {
        result = record->format == orta::kCompressedLex ? orta::CompressedOpen(record, path, budget)
                                                        : orta::TLex_Open(&record->text, path);
    }
    if (result < 0) {
        if (record->format == orta::kTextLex) orta::TLex_Close(&record->text);
        orta::FreeRecord(session, slot);
        return result;
    }
    DebugLog("ORTA_OpenLex: %s opened; id=%hd", path, slot);
    return slot;
}

int16_t ORTA_CreateLex(int16_t sid, const char *path, uint16_t language) {
    SessionRecord *session = CheckSession("ORTA_CreateLex", sid);
    if (!session) return ORTA_ERR_BAD_SESSION;
    orta::NoteLexiconChange(session);
    const int16_t slot = orta::FreeSlot(session);
    if (slot < 0) return Fail(ORTA_ERR_TOO_MANY_LEXICONS, "ORTA_CreateLex: too many lexicons");
    LexRecord *record = new (std::nothrow) LexRecord();
    if (!record) return Fail(ORTA_ERR_NO_MEMORY, "ORTA_CreateLex: out of memory");
    session->lexicons[slot] = record;
    record->format = orta::kTextLex;
    record->language = language;
    const int16_t result = orta::TLex_Create(&record->text, path, static_cast<int16_t>(language));
    if (result < 0) {
        orta::TLex_Close(&record->text);
        orta::FreeRecord(session, slot);
        return result;
    }
    DebugLog("ORTA_CreateLex: %s created; id=%hd", path && path[0] ? path : "temp. lex", slot);
    return slot;
}

int16_t ORTA_CloseLex(int16_t sid, int16_t lex) {
    ORTA_CHECK_LEXICON("ORTA_CloseLex");
    orta::NoteLexiconChange(session);
    if (record->format == orta::kTextLex)
        orta::TLex_Close(&record->text);
    else
        orta::CompressedClose(record);
    DebugLog("ORTA_CloseLex: %hd closed", lex);
    orta::FreeRecord(session, lex);
    orta::ForgetSlotWords(session, lex);
    return 0;
}

int16_t ORTA_ClearLex(int16_t sid, int16_t lex) {
    ORTA_CHECK_LEXICON("ORTA_ClearLex");
    orta::NoteLexiconChange(session);
    if (record->format != orta::kTextLex) return Fail(ORTA_ERR_READ_ONLY, "ORTA_ClearLex: read only lex");
    const int16_t result = orta::TLex_Clear(&record->text);
    return result < 0 ? result : 0;
}

int16_t ORTA_AddToLex(int16_t sid, int16_t lex, const char *word, uint16_t action, const char *otherWord) {
    ORTA_CHECK_LEXICON("ORTA_AddToLex");
    orta::NoteLexiconChange(session);
    if (record->format != orta::kTextLex) return Fail(ORTA_ERR_READ_ONLY, "ORTA_AddToLex: read only lex");
    if (!orta::IsLexiconAction(action))
        return Fail(ORTA_ERR_UNKNOWN_ACTION, "ORTA_AddToLex: unknown action %hd",
                    static_cast<int16_t>(action));
    char working[ORTA_WORD_SIZE];
    MakeWorkingWord(word ? word : "", session->options, working);
    // Stored with the straight apostrophe, which lookups try first and every word list uses.
    SetApostrophes(working, ORTA_APOSTROPHE);
    const int16_t result = orta::TLex_Add(&record->text, working, static_cast<uint8_t>(action), otherWord);
    return result < 0 ? result : 0;
}

int16_t ORTA_DelFromLex(int16_t sid, int16_t lex, const char *word) {
    ORTA_CHECK_LEXICON("ORTA_DelFromLex");
    orta::NoteLexiconChange(session);
    if (record->format != orta::kTextLex) return Fail(ORTA_ERR_READ_ONLY, "ORTA_DelFromLex: read only lex");
    const int16_t result = orta::TLex_Delete(&record->text, word ? word : "");
    return result < 0 ? result : 0;
}

int16_t ORTA_FindLexWord(int16_t sid, int16_t lex, const char *word, char *otherWord, int16_t size) {
    ORTA_CHECK_LEXICON("ORTA_FindLexWord");
    char working[ORTA_WORD_SIZE];
    MakeWorkingWord(word ? word : "", session->options, working);
    if (!otherWord) size = 0;
    if (record->format == orta::kCompressedLex && size > 0) otherWord[0] = '\0';
    return orta::LexLookup(record, working, orta::CaseFlag(session), otherWord, size);
}

int32_t ORTA_GetLex(int16_t sid, int16_t lex, char *buffer, uint32_t size) {
    ORTA_CHECK_LEXICON("ORTA_GetLex");
    if (record->format != orta::kTextLex)
        return Fail(ORTA_ERR_UNSUPPORTED, "ORTA_GetLex: unsupported action");
    if (!buffer) size = 0;
    return orta::TLex_List(&record->text, buffer, size);
}

int16_t ORTA_GetLexInfo(int16_t sid, int16_t lex, uint32_t *size, uint16_t *format, uint16_t *language) {
    ORTA_CHECK_LEXICON("ORTA_GetLexInfo");
    if (format) *format = record->format;
    if (language) *language = record->language;
    if (!size) return 0;
    *size = 0;
    if (record->format == orta::kTextLex) orta::TLex_Size(&record->text, size);
    return 0;
}

}  // extern "C"
