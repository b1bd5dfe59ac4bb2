// The spell state: the one global object through which the host layer uses the engine. It opens the
// engine session lazily, with the temporary lexicon first and then the user and main lexicons in the
// order of their file lists, and keeps the lists, the settings that are not engine options, and the
// check controller's working fields. The on/off settings live only in the session's option word.
#ifndef ORTA_HOST_SPELL_STATE_H
#define ORTA_HOST_SPELL_STATE_H

#include <stdint.h>

#include "engine/grow_array.h"
#include "engine/orta.h"
#include "platform/window/window.h"

namespace orta::host {

inline constexpr int kPathSize = 516;       // paths: at most 515 characters
inline constexpr int kFileListSize = 1024;  // comma-separated lists: at most 1023 characters

// One open lexicon of a file list.
struct LexEntry {
    char path[kPathSize];
    int16_t lexId;
};

// One suggestion of the check controller.
struct SuggestionEntry {
    char text[ORTA_WORD_SIZE];
    int16_t score;
};

// The on/off settings and their option bits, in the order of the settings table (which is also the
// order in which they are loaded and saved). CaseSensitive also drives ReportUncappedWords (0x10).
#define ORTA_SPELL_OPTIONS(X)               \
    X(IgnoreCappedWords, 0x1u, 0)           \
    X(IgnoreAllCapsWords, 0x8u, 0)          \
    X(IgnoreMixedDigits, 0x4u, 0)           \
    X(IgnoreMixedCase, 0x2u, 0)             \
    X(ReportDoubledWords, 0x100u, 1)        \
    X(CaseSensitive, 0x200u, 1)             \
    X(PhoneticSuggestions, 0x4000u, 0)      \
    X(TypographicalSuggestions, 0x8000u, 1) \
    X(SuggestSplitWords, 0x2000u, 1)        \
    X(SplitContractedWords, 0x800u, 0)      \
    X(SplitHyphenatedWords, 0x400u, 1)      \
    X(SplitWords, 0x1000u, 0)               \
    X(IncludeTitle, 0x20000u, 1)            \
    X(IncludeDescription, 0x40000u, 1)      \
    X(IncludeIngredients, 0x80000u, 1)      \
    X(IncludeDirections, 0x100000u, 1)      \
    X(IncludeAuthor, 0x200000u, 1)          \
    X(IncludeSource, 0x400000u, 1)          \
    X(IncludeCopyright, 0x800000u, 1)       \
    X(IncludeAltSource, 0x1000000u, 1)      \
    X(IncludeNotes, 0x2000000u, 1)          \
    X(IncludeServingIdeas, 0x4000000u, 1)   \
    X(IncludeSuggestedWine, 0x8000000u, 1)  \
    X(IgnoreQuantities, 0x10000000u, 0)     \
    X(IgnoreAddresses, 0x20000000u, 0)

struct SpellOption {
    const char *key;  // the setting's key
    uint32_t bit;
    int16_t byDefault;
};
inline constexpr SpellOption kSpellOptions[] = {
#define ORTA_OPTION_ROW(name, bit, def) {#name, bit, def},
    ORTA_SPELL_OPTIONS(ORTA_OPTION_ROW)
#undef ORTA_OPTION_ROW
};
inline constexpr int kSpellOptionCount = static_cast<int>(sizeof kSpellOptions / sizeof kSpellOptions[0]);

class SpellState {
  public:
    SpellState();
    ~SpellState();
    SpellState(const SpellState &) = delete;
    SpellState &operator=(const SpellState &) = delete;

    // ---- Fields, in the order of the state's table; the check controller's ones are its own. ----
    int16_t blockId;
    int16_t sessionId;
    int16_t tempLexId;
    uint16_t AutoCorrect;
    uint32_t problemCount;
    char mainLexFiles[kFileListSize];
    GrowArray mainLexicons;
    int16_t mainLexCount;
    int16_t maxSuggestions;
    int16_t MinSuggestDepth;
    int16_t minSuggestScore;
    char wordBuf[128];
    char otherWordBuf[64];
    GrowArray suggestions;
    int16_t suggestionCount;
    int16_t suggestDepth;
    int16_t suggestDepthStep;
    int16_t maxScoreSpread;
    char *textBuf;
    uint32_t textCapacity;
    GrowArray userLexicons;
    char userLexFiles[kFileListSize];
    int16_t userLexCount;
    uint32_t changeCount;
    // How the session's suggestions are ordered (SuggestionRankingOption): set on every session the
    // state opens, and on the open one when it changes.
    uint8_t suggestionRanking;

    // ---- Session ----
    // Ends any session and puts every field back to its starting value.
    void ResetSpellState();
    // The session identifier, opening the session with all its lexicons first if none is open; or the
    // engine's negative code (every later call tries again).
    int16_t EnsureSession();
    int16_t GetSessionId() { return EnsureSession(); }
    // Closes the lexicons and the session and frees the controller's buffers; the lists and the
    // settings stay.
    void EndSession();

    // ---- Lexicons ----
    // Store the list (absolute paths, comma-separated) and, when a session is open, reopen it at once.
    void UseMainLexFiles(const char *list);
    void UseUserLexFiles(const char *list);
    // 0, or the last negative code of a file that failed to open (the others are opened).
    int16_t OpenMainLexicons();
    int16_t OpenUserLexicons();
    // The identifier of the first open lexicon with this path (letters compared without case), or
    // ORTA_ERR_FILE_OPEN; FindMainLexId gives a failed session's own code.
    int16_t FindMainLexId(const char *path);
    int16_t FindUserLexId(const char *path);
    // Empties the temporary lexicon of an open session; opens none.
    void ClearTempLex();
    // Adds to or deletes from the user dictionary at path, through its open lexicon or, when it is not
    // open, by opening the file for this one call.
    int16_t ORTAU_AddToUserLex(const char *path, const char *word, uint16_t action, const char *otherWord);
    int16_t ORTAU_DelFromUserLex(const char *path, const char *word);

    // ---- Settings ----
    // Each on/off setting: the getter gives 0 or 1 (0 without a session), the setter sets or clears
    // the option bit (nothing without a session).
    int16_t GetOption(uint32_t bit);
    void SetOption(uint32_t bit, int16_t value);
#define ORTA_OPTION_ACCESSORS(name, bit, def) \
    int16_t Get##name() {                     \
        return GetOption(bit);                \
    }                                         \
    void Set##name(int16_t value) {           \
        SetOption(bit, value);                \
    }
    ORTA_SPELL_OPTIONS(ORTA_OPTION_ACCESSORS)
#undef ORTA_OPTION_ACCESSORS

    uint16_t GetAutoCorrect() const {
        return AutoCorrect;
    }
    void SetAutoCorrect(uint16_t value) {
        AutoCorrect = value;
    }
    int16_t GetMinSuggestDepth() const {
        return MinSuggestDepth;
    }
    // Held between 1 and 100.
    void SetMinSuggestDepth(int16_t value);
    uint8_t GetSuggestionRanking() const {
        return suggestionRanking;
    }
    // ORTA_RANKING_SPECIFIED or ORTA_RANKING_BEST (any other value is taken as the specified ranking);
    // an open session takes it at once.
    void SetSuggestionRanking(uint8_t value);

  private:
    void SetStartingValues();
    int16_t OpenLexicons(const char *files, GrowArray *array, int16_t *count);
    void CloseLexicons(GrowArray *array, int16_t *count);
    int16_t EditUserLex(const char *path, const char *word, bool add, uint16_t action, const char *otherWord);
};

// The one spell state of the library.
SpellState &TheSpellState();

// 0 when a and b are equal with the letters A-Z folded to a-z, 1 when the first difference is greater
// in a, -1 otherwise. No other normalisation.
int ComparePaths(const char *a, const char *b);

// The user dictionary file: the first name of UserLexFiles, resolved against the user lexicon
// directory as the lexicon lists are (read from the settings file now; the session is not touched).
// The result lives in a buffer that the next call reuses.
const char *UserDictionaryPath();

// The record that hands the spell state to the dialogs. blockSize, templateModule and templateNames
// are filled by callers and read by nobody: every dialog uses this library's own templates.
// The host's selection of recipes (the recipe documents library).
class KRSelection;

struct SPELL_CHECK_DLG_INFO {
    SpellState *state;
    orta::win::HWND editCtrl;  // kNoWindow: none
    uint32_t editOffset;
    int32_t showContext;
    int32_t blockSize;
    const void *templateModule;
    const char *templateNames[4];
    KRSelection *selection;
};

}  // namespace orta::host

#endif
