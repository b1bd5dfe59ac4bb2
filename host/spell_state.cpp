// The spell state: the lazily opened session, the lexicon lists and their open lexicons, the option
// getters and setters over the session's option word, and user dictionary edits by path.

#include "host/spell_state.h"

#include <stdlib.h>

#include "engine/orta_chars.h"
#include "host/settings.h"

namespace orta::host {

namespace {

// ReportUncappedWords goes with CaseSensitive whenever the latter is set.
constexpr uint32_t kCaseSensitivePair = 0x200u | 0x10u;

}  // namespace

// SetStartingValues releases the three arrays and frees textBuf before it resets them, so these
// members must already be empty here; otherwise it would act on indeterminate pointers.
SpellState::SpellState() {
    mainLexicons = GrowArray{};
    suggestions = GrowArray{};
    userLexicons = GrowArray{};
    textBuf = nullptr;
    SetStartingValues();
}

SpellState::~SpellState() {
    // The engine's tables may be gone when the library unloads: only what the state owns is freed.
    GrowArray_Release(&mainLexicons);
    GrowArray_Release(&userLexicons);
    GrowArray_Release(&suggestions);
    free(textBuf);
}

SpellState &TheSpellState() {
    // Built on the first call, so code running during static initialisation elsewhere can use it
    // whatever the order of the translation units.
    static SpellState state;
    return state;
}

// Frees the owned buffers, then overwrites every field. The session and lexicon identifiers are
// dropped without being closed, so an open session has to be ended before this runs.
void SpellState::SetStartingValues() {
    GrowArray_Release(&mainLexicons);
    GrowArray_Release(&userLexicons);
    GrowArray_Release(&suggestions);
    free(textBuf);
    blockId = -1;
    sessionId = -1;
    tempLexId = -1;
    AutoCorrect = 1;
    problemCount = 0;
    mainLexFiles[0] = '\0';
    mainLexicons = GrowArray{};
    mainLexCount = 0;
    maxSuggestions = 16;
    MinSuggestDepth = 50;
    minSuggestScore = 50;
    wordBuf[0] = '\0';
    otherWordBuf[0] = '\0';
    suggestions = GrowArray{};
    suggestionCount = 0;
    suggestDepth = 50;
    suggestDepthStep = 10;
    maxScoreSpread = 20;
    textBuf = nullptr;
    textCapacity = 0;
    userLexicons = GrowArray{};
    userLexFiles[0] = '\0';
    userLexCount = 0;
    changeCount = 0;
    suggestionRanking = ORTA_RANKING_SPECIFIED;
}

void SpellState::ResetSpellState() {
    // Must come first: SetStartingValues sets sessionId to -1, after which nothing could close the
    // engine session.
    if (sessionId >= 0) EndSession();
    SetStartingValues();
}

// Opens in a fixed order: session, temporary lexicon, suggestion array, ranking, user lexicons,
// main lexicons. A failure in the first three steps closes what was opened and puts sessionId back
// to -1, so the next call starts again from the beginning.
int16_t SpellState::EnsureSession() {
    if (sessionId >= 0) return sessionId;
    // A failed start leaves no lexicon open, so the lists' arrays go with their counts.
    auto giveUp = [this](int16_t code) {
        GrowArray_Release(&userLexicons);
        GrowArray_Release(&mainLexicons);
        userLexCount = 0;
        mainLexCount = 0;
        return code;
    };
    tempLexId = -1;
    sessionId = ORTA_OpenSession();
    if (sessionId < 0) {
        // The code is saved before sessionId goes back to -1, so the caller gets the engine's own
        // reason rather than the "no session" mark.
        const int16_t code = sessionId;
        DebugLog("%hd error opening session", code);
        sessionId = -1;
        return giveUp(code);
    }
    tempLexId = ORTA_CreateLex(sessionId, nullptr, ORTA_ANY_LANGUAGE);
    if (tempLexId < 0) {
        const int16_t code = tempLexId;
        DebugLog("%hd error opening temp lexicon", code);
        ORTA_CloseSession(sessionId);
        sessionId = -1;
        return giveUp(code);
    }
    GrowArray_Release(&suggestions);
    if (GrowArray_Create(&suggestions, sizeof(SuggestionEntry), static_cast<uint32_t>(maxSuggestions), 1) <
        0) {
        // The array has logged "out of memory".
        ORTA_CloseSession(sessionId);
        sessionId = -1;
        tempLexId = -1;
        return giveUp(ORTA_ERR_NO_MEMORY);
    }
    // The ranking is kept in the state and has to be given to each new session, unlike the on/off
    // options, which exist only in the session's option word.
    ORTA_SetOption(sessionId, SuggestionRankingOption, suggestionRanking);
    // The results of both calls are ignored on purpose of the return value: a dictionary that
    // can't be opened is logged, and the session still counts as open.
    OpenUserLexicons();
    OpenMainLexicons();
    return sessionId;
}

// Without a session there is nothing to close in the engine; the array is still released and the
// count zeroed, so the two stay in step.
void SpellState::CloseLexicons(GrowArray *array, int16_t *count) {
    if (sessionId >= 0) {
        for (int16_t i = 0; i < *count; ++i)
            ORTA_CloseLex(
                sessionId,
                static_cast<const LexEntry *>(GrowArray_At(array, static_cast<uint32_t>(i)))->lexId);
    }
    GrowArray_Release(array);
    *count = 0;
}

void SpellState::EndSession() {
    // The lexicons are closed while sessionId is still valid, because CloseLexicons needs it for
    // each ORTA_CloseLex. The file lists are kept, so a later EnsureSession opens the same files
    // again.
    CloseLexicons(&mainLexicons, &mainLexCount);
    CloseLexicons(&userLexicons, &userLexCount);
    if (sessionId >= 0) {
        ORTA_CloseSession(sessionId);
        sessionId = -1;
        tempLexId = -1;
        blockId = -1;
    }
    wordBuf[0] = '\0';
    otherWordBuf[0] = '\0';
    GrowArray_Release(&suggestions);
    suggestionCount = 0;
    free(textBuf);
    textBuf = nullptr;
    textCapacity = 0;
}

int16_t SpellState::OpenLexicons(const char *files, GrowArray *array, int16_t *count) {
    // With no session the list is merely stored by the caller; EnsureSession opens its files
    // later.
    if (sessionId < 0) return sessionId;
    CloseLexicons(array, count);
    // The array logs "out of memory" itself when it cannot be had.
    if (GrowArray_Create(array, sizeof(LexEntry), 1, 1) < 0) return ORTA_ERR_NO_MEMORY;
    int16_t last = 0;
    char item[kPathSize];
    // pos moves on to the rest of the list before the body runs, and item holds the piece just
    // taken. An item over 515 characters arrives in pieces, each tried as a path of its own.
    for (const char *pos = files; (pos = NextListItem(pos, item, sizeof item)) != nullptr;) {
        // Running out of memory here stops the loop, but the lexicons opened so far stay open and
        // counted.
        if (GrowArray_MakeRoom(array, static_cast<uint32_t>(*count) + 1) < 0) return ORTA_ERR_NO_MEMORY;
        LexEntry *entry = static_cast<LexEntry *>(GrowArray_At(array, static_cast<uint32_t>(*count)));
        StrCopy(entry->path, item, sizeof entry->path);
        entry->lexId = ORTA_OpenLex(sessionId, item, 0);
        // A failed file doesn't advance the count, so its slot is reused. With "a,b,c" where b
        // fails, b is written at index 1, c then overwrites it, the count ends at 2 and b's code
        // is returned.
        if (entry->lexId < 0) {
            DebugLog("%hd error opening %s", entry->lexId, item);
            last = entry->lexId;
        } else {
            ++*count;
        }
    }
    return last;
}

int16_t SpellState::OpenMainLexicons() {
    return OpenLexicons(mainLexFiles, &mainLexicons, &mainLexCount);
}

int16_t SpellState::OpenUserLexicons() {
    return OpenLexicons(userLexFiles, &userLexicons, &userLexCount);
}

void SpellState::UseMainLexFiles(const char *list) {
    // A null list is taken as empty, which in an open session closes all the main lexicons and
    // opens none.
    StrCopy(mainLexFiles, list ? list : "", sizeof mainLexFiles);
    OpenMainLexicons();
}

void SpellState::UseUserLexFiles(const char *list) {
    StrCopy(userLexFiles, list ? list : "", sizeof userLexFiles);
    OpenUserLexicons();
}

namespace {

// A linear search in list order, so the first of two equal paths wins. The identifier returned is
// never negative, since OpenLexicons counts only files that opened; callers can therefore test the
// sign.
int16_t FindIn(const GrowArray *array, int16_t count, const char *path) {
    for (int16_t i = 0; i < count; ++i) {
        const LexEntry *entry = static_cast<const LexEntry *>(GrowArray_At(array, static_cast<uint32_t>(i)));
        if (ComparePaths(entry->path, path ? path : "") == 0) return entry->lexId;
    }
    return ORTA_ERR_FILE_OPEN;
}

}  // namespace

int16_t SpellState::FindUserLexId(const char *path) {
    if (EnsureSession() < 0 || userLexCount == 0) return ORTA_ERR_FILE_OPEN;
    return FindIn(&userLexicons, userLexCount, path);
}

int16_t SpellState::FindMainLexId(const char *path) {
    const int16_t sid = EnsureSession();
    if (sid < 0) return sid;
    if (mainLexCount == 0) return ORTA_ERR_FILE_OPEN;
    return FindIn(&mainLexicons, mainLexCount, path);
}

void SpellState::ClearTempLex() {
    if (sessionId >= 0 && tempLexId >= 0) ORTA_ClearLex(sessionId, tempLexId);
}

// An edit goes through the lexicon already open for this path, if there is one. Otherwise the file
// is opened for this call alone, is not entered in userLexicons, and is closed again whether or
// not the edit worked.
int16_t SpellState::EditUserLex(const char *path, const char *word, bool add, uint16_t action,
                                const char *otherWord) {
    const int16_t sid = EnsureSession();
    if (sid < 0) return sid;
    const int16_t open = FindIn(&userLexicons, userLexCount, path);
    if (open >= 0)
        return add ? ORTA_AddToLex(sid, open, word, action, otherWord) : ORTA_DelFromLex(sid, open, word);
    const int16_t lex = ORTA_OpenLex(sid, path, 0);
    if (lex < 0) {
        DebugLog("%hd error opening %s", lex, path ? path : "");
        return lex;
    }
    const int16_t result =
        add ? ORTA_AddToLex(sid, lex, word, action, otherWord) : ORTA_DelFromLex(sid, lex, word);
    if (result < 0)
        DebugLog(add ? "%hd error adding word to %s" : "%hd error deleting word from %s", result,
                 path ? path : "");
    ORTA_CloseLex(sid, lex);
    return result;
}

int16_t SpellState::ORTAU_AddToUserLex(const char *path, const char *word, uint16_t action,
                                       const char *otherWord) {
    return EditUserLex(path, word, true, action, otherWord);
}

int16_t SpellState::ORTAU_DelFromUserLex(const char *path, const char *word) {
    // The action and the other word are placeholders; the delete branch doesn't read them.
    return EditUserLex(path, word, false, 0, nullptr);
}

int16_t SpellState::GetOption(uint32_t bit) {
    // Even a getter opens the session, with its lexicons, when none is open, because the option
    // word exists only there.
    if (EnsureSession() < 0) return 0;
    return ORTA_GetOption(sessionId, bit) != 0 ? 1 : 0;
}

void SpellState::SetOption(uint32_t bit, int16_t value) {
    if (EnsureSession() < 0) return;
    // CaseSensitive is widened to 0x210, so both bits are set or cleared together. The test is for
    // exactly 0x200: a mask combining it with other bits would leave ReportUncappedWords alone.
    const uint32_t bits = bit == 0x200u ? kCaseSensitivePair : bit;
    ORTA_SetOption(sessionId, bits, value != 0 ? 1u : 0u);
}

void SpellState::SetMinSuggestDepth(int16_t value) {
    // For example, 0 and -5 become 1, 250 becomes 100, and 50 is kept.
    MinSuggestDepth = value < 1 ? 1 : value > 100 ? 100 : value;
}

void SpellState::SetSuggestionRanking(uint8_t value) {
    suggestionRanking = value == ORTA_RANKING_BEST ? ORTA_RANKING_BEST : ORTA_RANKING_SPECIFIED;
    // No session is opened just for this; the stored value is applied when EnsureSession next
    // opens one.
    if (sessionId >= 0) ORTA_SetOption(sessionId, SuggestionRankingOption, suggestionRanking);
}

// Only A-Z are folded, so accented letters in different case differ, as do "/" and "\".
int ComparePaths(const char *a, const char *b) {
    auto fold = [](unsigned char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
    };
    const unsigned char *p = reinterpret_cast<const unsigned char *>(a);
    const unsigned char *q = reinterpret_cast<const unsigned char *>(b);
    for (;; ++p, ++q) {
        // Bytes are compared unsigned, so those above 0x7F sort after ASCII.
        const unsigned char x = fold(*p), y = fold(*q);
        // Testing for a difference first also handles unequal lengths: "ab" against "abc" compares
        // 0 with 'c' and gives -1. Equal zero bytes then mean that both strings have ended.
        if (x != y) return x > y ? 1 : -1;
        if (x == 0) return 0;
    }
}

}  // namespace orta::host
