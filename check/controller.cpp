// The check controller's operations on the spell state's text, block, word buffers and suggestions.

#include "check/controller.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "engine/orta.h"
#include "engine/orta_chars.h"

namespace orta::check {

namespace {

constexpr uint32_t kMinSlack = 256;    // room for replacements longer than their words
constexpr int16_t kWordBufSize = 128;  // as SpellState::wordBuf
constexpr int16_t kOtherBufSize = 64;  // as SpellState::otherWordBuf
constexpr int16_t kMaxSuggestDepth = 100;

// The session, or a negative code; and whether a block is open on top of it.
bool HaveBlock(SpellState &s) {
    // The order matters: EnsureSession may open the session here, so even a plain query such as
    // ORTAU_GetCursor can start one, and the block counts only once a session stands under it.
    return s.EnsureSession() >= 0 && s.blockId >= 0;
}

// The pointer is taken from the array at each use, so none is held across the GrowArray_MakeRoom
// call in ORTAU_Suggest.
host::SuggestionEntry *Suggestions(SpellState &s) {
    return static_cast<host::SuggestionEntry *>(s.suggestions.data);
}

// The replacement a change-all stores for the word. The temporary lexicon stores the word without a
// possessive ending; when the replacement carries that same ending, it goes too, or a later plain
// occurrence would get the ending and a possessive one would get it twice (teh -> the's, teh's ->
// the's's).
void StoredReplacement(SpellState &s, char *out) {
    // The full replacement is the default result; each early return below leaves it in out, and
    // only a proven common ending overwrites it.
    StrCopy(out, s.otherWordBuf, ORTA_WORD_SIZE);
    if (!ORTA_GetOption(s.sessionId, StripPossessives)) return;
    char word[ORTA_WORD_SIZE], other[ORTA_WORD_SIZE];
    MakeWorkingWord(s.wordBuf, StripPossessives, word);
    const size_t wordLength = StrLength(s.wordBuf);
    // Equal lengths mean that nothing was stripped, so there is no ending to compare. A word too
    // long for the working buffer is left alone too, since its shortened copy would make the
    // length difference meaningless.
    if (StrLength(word) == wordLength || wordLength > ORTA_WORD_SIZE - 1) return;
    MakeWorkingWord(s.otherWordBuf, StripPossessives, other);
    // cut is the length of the ending in bytes. For teh's -> the's, the word is 5 bytes and its
    // stripped form 3, so cut is 2; the replacement also loses 2, the last two bytes of both are
    // compared, and "the" is stored.
    const size_t cut = wordLength - StrLength(word), otherLength = StrLength(s.otherWordBuf);
    if (otherLength - StrLength(other) != cut) return;
    // The same ending: the same bytes but for the apostrophe's form and the case of s.
    for (size_t i = 0; i < cut; ++i) {
        const uint8_t a = static_cast<uint8_t>(s.wordBuf[wordLength - cut + i]);
        const uint8_t b = static_cast<uint8_t>(s.otherWordBuf[otherLength - cut + i]);
        if (!(IsApostrophe(a) && IsApostrophe(b)) && ToSmallLetter(a) != ToSmallLetter(b)) return;
    }
    StrCopy(out, other, ORTA_WORD_SIZE);
}

}  // namespace

int16_t ORTAU_SetText(SpellState &s, const char *text) {
    free(s.textBuf);
    s.textBuf = nullptr;
    s.textCapacity = 0;
    if (!text) text = "";
    const size_t n = strlen(text);
    // The sum is made in 64 bits so that it can be tested against INT32_MAX before it is narrowed.
    // A text of 100 bytes gets 356, one of 4000 gets 5000; the quarter overtakes the fixed slack
    // above 1024 bytes. The slack also covers the terminator copied below.
    const uint64_t capacity = static_cast<uint64_t>(n) + std::max<uint64_t>(n / 4, kMinSlack);
    s.textBuf = capacity <= INT32_MAX ? static_cast<char *>(malloc(capacity)) : nullptr;
    if (!s.textBuf) {
        DebugLog("out of memory");
        // The old block stands on the buffer just freed: it must never be used again.
        if (s.blockId >= 0 && s.sessionId >= 0) ORTA_CloseBlock(s.sessionId, s.blockId);
        s.blockId = -1;
        return ORTA_ERR_NO_MEMORY;
    }
    s.textCapacity = static_cast<uint32_t>(capacity);
    memcpy(s.textBuf, text, n + 1);
    // The counters belong to one text, so they restart here, once the new text is in place;
    // running out of memory leaves them as they were.
    s.problemCount = 0;
    s.changeCount = 0;
    const int16_t sid = s.EnsureSession();
    if (sid < 0) return sid;
    if (s.blockId >= 0) ORTA_CloseBlock(sid, s.blockId);
    s.blockId = ORTA_OpenBlock(sid, s.textBuf, static_cast<uint32_t>(n), s.textCapacity, 0);
    // The negative blockId is kept, which HaveBlock reads as no block, and with the buffer gone
    // ORTAU_GetText gives "". The session id is still returned, so the return value alone does not
    // tell that the block failed.
    if (s.blockId < 0) {
        DebugLog("ORTA_OpenBlock returned %hd", s.blockId);
        free(s.textBuf);
        s.textBuf = nullptr;
        s.textCapacity = 0;
    } else {
        // Puts the block's current word in the word buffer at once, before the first ORTAU_Resume.
        ORTA_GetBlockWord(sid, s.blockId, s.wordBuf, kWordBufSize);
    }
    return sid;
}

const char *ORTAU_GetText(SpellState &s) {
    if (!s.textBuf) return "";
    if (HaveBlock(s)) {
        uint32_t length = 0;
        // The engine edits the buffer in place and keeps the length itself, so the terminator is
        // set afresh at each call, and only where it falls inside the buffer.
        if (ORTA_GetBlockInfo(s.sessionId, s.blockId, &length, nullptr, nullptr, nullptr) == 0 &&
            length < s.textCapacity)
            s.textBuf[length] = '\0';
    }
    return s.textBuf;
}

int16_t ORTAU_Resume(SpellState &s) {
    if (!HaveBlock(s)) return ORTA_RESULT_END_OF_BLOCK;
    int16_t r =
        ORTA_CheckBlock(s.sessionId, s.blockId, s.wordBuf, kWordBufSize, s.otherWordBuf, kOtherBufSize);
    if (r < 0) {
        DebugLog("ORTA_CheckBlock returned %hd", r);
        // A negative code must not reach the flag tests below: its high bits are set, so it would
        // pass for several problems at once.
        r = ORTA_RESULT_END_OF_BLOCK;
    }
    // Counted before the automatic change is turned into a conditional one; a result with none of
    // these three flags does not add to the count.
    if (r & (ORTA_RESULT_MISSPELLED | ORTA_RESULT_CAPITALIZATION | ORTA_RESULT_DOUBLED_WORD))
        ++s.problemCount;
    if ((r & ORTA_RESULT_AUTO_CHANGE) && s.AutoCorrect == 0) {
        // Only this session's change-all decisions still change without asking.
        char other[ORTA_WORD_SIZE];
        // Looks only in the temporary lexicon, where ORTAU_ReplaceAll stores its pairs. An
        // automatic change that came from anywhere else is not found there as such and has its
        // flag swapped, the other flags staying as they are.
        const int16_t action = ORTA_FindLexWord(s.sessionId, s.tempLexId, s.wordBuf, other, sizeof other);
        if (action != AutoChange && action != AutoChangePreserveCase)
            r = static_cast<int16_t>((r & ~ORTA_RESULT_AUTO_CHANGE) | ORTA_RESULT_CONDITIONAL_CHANGE);
    }
    return r;
}

int16_t ORTAU_Skip(SpellState &s) {
    if (!HaveBlock(s)) return 0;
    return ORTA_NextBlockWord(s.sessionId, s.blockId) >= 0 ? 1 : 0;
}

void ORTAU_IgnoreAll(SpellState &s) {
    if (s.EnsureSession() >= 0) ORTA_AddToLex(s.sessionId, s.tempLexId, s.wordBuf, IgnoreAction, nullptr);
    ORTAU_Skip(s);
}

int16_t ORTAU_Replace(SpellState &s) {
    const int16_t sid = s.EnsureSession();
    if (sid < 0) return sid;
    if (s.blockId < 0) return s.blockId;
    // The cursor is not moved on here by a separate skip, and the change is counted only when the
    // engine accepted it.
    const int16_t r = ORTA_ReplaceBlockWord(sid, s.blockId, s.otherWordBuf);
    if (r < 0) return r;
    ++s.changeCount;
    return 0;
}

int16_t ORTAU_ReplaceAll(SpellState &s) {
    // The text is changed first, so a failed replacement is never remembered for later words.
    const int16_t r = ORTAU_Replace(s);
    if (r < 0) return r;
    if (strcmp(s.wordBuf, s.otherWordBuf) == 0) return 0;
    char replacement[ORTA_WORD_SIZE];
    StoredReplacement(s, replacement);
    // A lexicon that refuses the pair also gives 0: the current word has been replaced, but later
    // ones will not follow.
    return ORTA_AddToLex(s.sessionId, s.tempLexId, s.wordBuf, AutoChangePreserveCase, replacement) >= 0 ? 1
                                                                                                        : 0;
}

int32_t ORTAU_Delete(SpellState &s) {
    if (!HaveBlock(s)) return -1;
    const int32_t p = ORTA_DelBlockWord(s.sessionId, s.blockId, s.wordBuf, kWordBufSize);
    if (p >= 0) ++s.changeCount;
    return p;
}

void ORTAU_Suggest(SpellState &s) {
    // Cleared before anything can fail, so after a failure ORTAU_GetSuggestion gives null rather
    // than an entry of the previous word.
    s.suggestionCount = 0;
    if (s.EnsureSession() < 0) return;
    const int16_t max = s.maxSuggestions > 0 ? s.maxSuggestions : 0;
    // The engine hands back the words one after another, each with its terminator; the extra byte
    // leaves room for the empty string that ends the list.
    const size_t textSize = static_cast<size_t>(max) * ORTA_WORD_SIZE + 1;
    char *text = static_cast<char *>(malloc(textSize));
    // At least one element, even for a maximum of 0, because scores[0] is written and read
    // whatever the maximum.
    uint16_t *scores = static_cast<uint16_t *>(malloc(sizeof(uint16_t) * (max > 0 ? max : 1)));
    if (!text || !scores) {
        DebugLog("out of memory");
        free(text);
        free(scores);
        return;
    }
    scores[0] = 0;
    const int16_t r = ORTA_Suggest(s.sessionId, s.wordBuf, static_cast<uint32_t>(s.suggestDepth), text,
                                   static_cast<int32_t>(textSize), scores, max);
    if (r >= 0 && GrowArray_MakeRoom(&s.suggestions, static_cast<uint32_t>(max)) == 0) {
        const int best = scores[0];
        // The Best ranking's first word is its choice whatever its score, so that the replacement field
        // always has it; the words after it are cut as under the specified ranking.
        const bool keepFirst = s.suggestionRanking == ORTA_RANKING_BEST;
        const char *entry = text;
        for (int16_t i = 0; i < max && *entry; ++i, entry += strlen(entry) + 1) {
            const int score = scores[i];
            // Each score is measured against the first. With a best of 90, a floor of 50 and a
            // spread of 20, 75 stays (15 below), while 65 (25 below) ends the list; whatever
            // follows is dropped too.
            if (!(keepFirst && i == 0) && (score < s.minSuggestScore || best - score > s.maxScoreSpread))
                break;
            StrCopy(Suggestions(s)[i].text, entry, sizeof Suggestions(s)[i].text);
            Suggestions(s)[i].score = static_cast<int16_t>(score);
            ++s.suggestionCount;
        }
        // Deepened only after a successful search, so a failed one is repeated at the same depth.
        // The sum is made as int and capped: 95 with a step of 10 gives 100.
        s.suggestDepth =
            static_cast<int16_t>(std::min<int>(s.suggestDepth + s.suggestDepthStep, kMaxSuggestDepth));
    }
    free(text);
    free(scores);
}

int16_t ORTAU_GetSuggestionCount(SpellState &s) {
    return s.suggestionCount;
}

const char *ORTAU_GetSuggestion(SpellState &s, int16_t index) {
    // The bound is the number of entries kept, not the room in the array, which may hold stale
    // entries beyond it.
    if (index < 0 || index >= s.suggestionCount) return nullptr;
    return Suggestions(s)[index].text;
}

int16_t ORTAU_GetSuggestDepth(SpellState &s) {
    return s.suggestDepth;
}

char *ORTAU_GetWord(SpellState &s) {
    return s.wordBuf;
}

char *ORTAU_GetOtherWord(SpellState &s) {
    return s.otherWordBuf;
}

void ORTAU_SetWord(SpellState &s, const char *text) {
    StrCopy(s.wordBuf, text ? text : "", sizeof s.wordBuf);
    // A new word must not inherit the depth that repeated ORTAU_Suggest calls reached for the last
    // one.
    s.suggestDepth = s.MinSuggestDepth;
}

void ORTAU_SetOtherWord(SpellState &s, const char *text) {
    StrCopy(s.otherWordBuf, text ? text : "", sizeof s.otherWordBuf);
}

uint32_t ORTAU_GetCursor(SpellState &s) {
    uint32_t cursor = 0;
    if (HaveBlock(s)) ORTA_GetBlockInfo(s.sessionId, s.blockId, nullptr, nullptr, &cursor, nullptr);
    return cursor;
}

uint32_t ORTAU_GetWordLength(SpellState &s) {
    const uint32_t reported = static_cast<uint32_t>(strlen(s.wordBuf));
    uint32_t length = 0;
    if (!HaveBlock(s)) return reported;
    const int16_t kind = ORTA_GetBlockWordExtent(s.sessionId, s.blockId, nullptr, &length);
    // A failed call gives a kind that is not above ORTA_WORD_PLAIN, so it falls back to the
    // buffer's length as a plain word does.
    return kind > ORTA_WORD_PLAIN ? length : reported;
}

uint32_t ORTAU_GetWordCount(SpellState &s) {
    uint32_t count = 0;
    if (HaveBlock(s)) ORTA_GetBlockInfo(s.sessionId, s.blockId, nullptr, nullptr, nullptr, &count);
    return count;
}

ProblemKind ClassifyProblem(int16_t r) {
    // These three tests want the flag alone. A misspelling that also carries the capitalisation
    // flag fails them and is shown as kCapitalization; other mixtures without that flag end as
    // kOther.
    if (r == ORTA_RESULT_MISSPELLED) return ProblemKind::kMisspelled;
    if (r == ORTA_RESULT_CONDITIONAL_CHANGE) return ProblemKind::kConditionalChange;
    if (r == ORTA_RESULT_DOUBLED_WORD) return ProblemKind::kDoubledWord;
    if (r & ORTA_RESULT_CAPITALIZATION) return ProblemKind::kCapitalization;
    return ProblemKind::kOther;
}

const host::TextKey *ProblemLabel(ProblemKind kind, CheckDialog dialog) {
    const bool spelling = dialog == CheckDialog::kCheckSpelling;
    switch (kind) {
        case ProblemKind::kMisspelled:
            return spelling ? &host::kMisspelledWordLabel : &host::kMisspelledWordSelectionsLabel;
        case ProblemKind::kConditionalChange:
            return spelling ? &host::kConsiderReplacingLabel : &host::kConsiderReplacingSelectionsLabel;
        case ProblemKind::kDoubledWord:
            return spelling ? &host::kDoubledWordLabel : &host::kDoubledWordSelectionsLabel;
        case ProblemKind::kCapitalization:
            return spelling ? &host::kCapitalizationLabel : &host::kCapitalizationSelectionsLabel;
        case ProblemKind::kOther:
            break;
    }
    return nullptr;
}

}  // namespace orta::check
