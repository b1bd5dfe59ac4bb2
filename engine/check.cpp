// Word checking: one word against all open lexicons under the session's options (CheckWord), and a
// block walked from its cursor to the first word with something to report (ORTA_CheckBlock).
// Checking allocates nothing: every working copy is a 64-byte buffer of the call.

#include <string.h>

#include "engine/check_int.h"
#include "engine/check_memo.h"
#include "engine/engine_int.h"
#include "engine/orta.h"
#include "engine/orta_chars.h"
#include "engine/session_words.h"
#include "engine/short_copy.h"
#include "engine/word_shapes.h"
#include "lexicon/lexicon_int.h"

namespace orta {

namespace {

constexpr int kNotFound = -1;  // a lexicon search that found the word nowhere

// The flags that a word found with this action gets. Actions other than the six (possible only from
// a file) count as ignore: the word is correct.
int FlagsOfAction(int16_t action) {
    switch (action) {
        case ExcludeAction:
            return ORTA_RESULT_MISSPELLED;
        case AutoChange:
        case AutoChangePreserveCase:
            return ORTA_RESULT_AUTO_CHANGE;
        case ConditionalChange:
        case ConditionalChangePreserveCase:
            return ORTA_RESULT_CONDITIONAL_CHANGE;
        default:
            return 0;
    }
}

// What a search found besides its flags: the replacement of a change entry, or the other word of an
// exclusion, in the case its action asks for. A hit that makes the word correct replaces nothing, so
// the other word stays what it was.
struct Found {
    const char *caseSource;  // the word as written, whose case pattern a preserve-case change takes
    bool replaced = false;
    int slot = kNoSlot;  // the lexicon that held the word, whatever its entry's action
    char word[ORTA_WORD_SIZE] = "";
};

// One pass over the lexicons in slot order: the first that holds the word decides. Errors of a
// lexicon count as not found there.
int SearchOnce(SessionRecord *session, const char *word, bool caseSensitive, Found *found) {
    for (LexRecord *const &lex : session->lexicons) {
        if (!lex) continue;
        char entryOther[ORTA_WORD_SIZE];
        const int16_t action = LexLookup(lex, word, caseSensitive, entryOther, sizeof entryOther);
        if (action < 0) {
            if (action != ORTA_ERR_NOT_FOUND) ++session->lookupFailures;
            continue;
        }
        found->slot = static_cast<int>(&lex - session->lexicons);
        const int flags = FlagsOfAction(action);
        if (flags) {
            StrCopy(found->word, entryOther, sizeof found->word);
            if (action == AutoChangePreserveCase || action == ConditionalChangePreserveCase)
                TransferCase(found->caseSource, found->word);
            found->replaced = true;
        }
        return flags;
    }
    return kNotFound;
}

// The lexicon search: the word as it is; then, when case counts, a capital initial may stand for a
// small one, and a word in capitals for any case form.
int Search(SessionRecord *session, const char *word, bool caseSensitive, Found *found) {
    int result = SearchOnce(session, word, caseSensitive, found);
    if (result != kNotFound) return result;
    if (!caseSensitive) return ORTA_RESULT_MISSPELLED;
    if (HasCapitalInitial(word)) {
        char small[ORTA_WORD_SIZE];
        StrCopy(small, word, sizeof small);
        small[0] = static_cast<char>(ToSmallLetter(static_cast<uint8_t>(small[0])));
        result = SearchOnce(session, small, true, found);
        if (result != kNotFound) return result;
    }
    if (HasCapitalLettersOnly(word)) {
        result = SearchOnce(session, word, false, found);
        if (result != kNotFound) return result;
    }
    return ORTA_RESULT_MISSPELLED;
}

bool Accepted(int result) {
    return !(result & ORTA_RESULT_MISSPELLED);
}

// The result of a word accepted in pieces is its last piece's. When that piece is to be changed, the
// replacement stands for the piece only: the other word is the word up to the piece followed by it,
// so that a change keeps the pieces before (sunteh -> sunthe).
int LastPieceResult(const char *word, size_t pieceStart, int result, const Found &piece, Found *found) {
    if (piece.replaced) {
        StrCopyCount(found->word, word, pieceStart, sizeof found->word);
        StrAppend(found->word, piece.word, sizeof found->word);
        found->replaced = true;
    }
    return result;
}

// Cuts the word greedily from the left into lexicon words: at each position the longest piece that
// is found, never going back to try a shorter one. The last piece's result, or misspelled when some
// position has no piece at all.
int SearchSplit(SessionRecord *session, const char *word, bool caseSensitive, Found *found) {
    const size_t length = StrLength(word);
    int result = ORTA_RESULT_MISSPELLED;
    Found last{nullptr};
    size_t lastStart = 0;
    for (size_t pos = 0; pos < length;) {
        size_t piece = length - pos;
        for (; piece > 0; --piece) {
            char part[ORTA_WORD_SIZE];
            StrCopyCount(part, word + pos, piece, sizeof part);
            Found attempt{part};
            // Only the first piece keeps the session's case rule: later pieces start inside the word.
            result = Search(session, part, pos == 0 ? caseSensitive : false, &attempt);
            if (Accepted(result)) {
                last = attempt;
                lastStart = pos;
                break;
            }
        }
        if (piece == 0) return ORTA_RESULT_MISSPELLED;
        pos += piece;
    }
    return LastPieceResult(word, lastStart, result, last, found);
}

// Cuts the word at its hyphens and/or apostrophes and looks each part up: all must be found; the
// result is the last part's.
int SearchParts(SessionRecord *session, const char *word, bool hyphens, bool apostrophes, bool caseSensitive,
                Found *found) {
    auto isSeparator = [&](uint8_t c) { return (hyphens && c == '-') || (apostrophes && IsApostrophe(c)); };
    const size_t length = StrLength(word);
    int result = ORTA_RESULT_MISSPELLED;
    Found last{nullptr};
    size_t lastStart = 0;
    for (size_t start = 0;;) {
        size_t end = start;
        while (end < length && !isSeparator(static_cast<uint8_t>(word[end])))
            ++end;
        // An empty part between two separators is never a word, whatever a lexicon holds.
        if (end == start) return ORTA_RESULT_MISSPELLED;
        char part[ORTA_WORD_SIZE];
        Found attempt{part};
        result = ORTA_RESULT_MISSPELLED;
        // An elided part is listed with its apostrophe (French jusqu', l', d'; Italian dell'): looked
        // for so first, then without it.
        if (apostrophes && end < length && IsApostrophe(static_cast<uint8_t>(word[end]))) {
            StrCopyCount(part, word + start, end + 1 - start, sizeof part);
            result = Search(session, part, caseSensitive, &attempt);
        }
        if (!Accepted(result)) {
            StrCopyCount(part, word + start, end - start, sizeof part);
            attempt = Found{part};
            result = Search(session, part, caseSensitive, &attempt);
        }
        if (!Accepted(result)) return ORTA_RESULT_MISSPELLED;
        last = attempt;
        lastStart = start;
        if (end >= length) break;
        start = end + 1;
        if (start == length) break;  // a separator at the very end adds no empty part
    }
    return LastPieceResult(word, lastStart, result, last, found);
}

// Whether the word (length bytes) ends in 's or s'.
bool EndsInPossessive(const char *word, size_t length) {
    if (length < 2) return false;
    const uint8_t a = static_cast<uint8_t>(word[length - 2]), b = static_cast<uint8_t>(word[length - 1]);
    return (ORTA_IS_APOSTROPHE(a) && (b == 's' || b == 'S')) ||
           ((a == 's' || a == 'S') && ORTA_IS_APOSTROPHE(b));
}

// Copies the length bytes at src (no NUL among them) into dst of size bytes, cut to size - 1, terminated.
void CopyCut(char *dst, const char *src, size_t length, int16_t size) {
    const size_t n = length < static_cast<size_t>(size) - 1 ? length : static_cast<size_t>(size) - 1;
    CopyShort(dst, src, n);
    dst[n] = '\0';
}

// Whether the previous word of the block is the same as the current one. Punctuation right after the
// previous word breaks the pair.
bool IsDoubled(const SessionRecord &session, const BlockRecord &b) {
    if (b.previous == b.capacity || b.previous >= b.length || b.previous == b.cursor) return false;
    char current[ORTA_WORD_SIZE], previous[ORTA_WORD_SIZE];
    ScannedWord cw, pw;
    if (!ScanWord(b, current, sizeof current, &cw)) return false;
    if (!ScanWordAt(b, b.previous, previous, sizeof previous, &pw)) return false;
    // Only plain words pair up (the link after any other kind is broken; this covers an option changed
    // since the move).
    if (cw.kind != ORTA_WORD_PLAIN || pw.kind != ORTA_WORD_PLAIN) return false;
    const uint8_t after = static_cast<uint8_t>(ByteAfter(b, pw));
    if (CharClass[after] & CC_PUNCT) return false;
    return (session.options & CaseSensitive) ? CompareExact(current, previous) == 0
                                             : CompareNoCase(current, previous) == 0;
}

static_assert(kCheckMemoWordBytes <= ORTA_WORD_SIZE, "a working word buffer holds the padded word");

// The options a spelling decision depends on besides the working word: what the search and the pieces
// try, and whether case counts (which is the session's, whatever the mask).
uint16_t SpellingKey(uint32_t mask, uint32_t sessionMask) {
    constexpr uint32_t kSpellingOptions =
        CheckSpelling | SplitWords | SplitHyphenatedWords | SplitContractedWords;
    static_assert(((kSpellingOptions | CaseSensitive) >> 16) == 0, "the options fit the memo's key");
    return static_cast<uint16_t>((mask & kSpellingOptions) | (sessionMask & CaseSensitive));
}

// The spelling decision for a working word (length bytes, the buffer zero after them up to
// kCheckMemoWordBytes) of word as written: 0 or ORTA_RESULT_MISSPELLED, and when a lexicon's change or
// exclusion replaced the word, its other word in otherWord (when not null). For a word of a text it is
// answered from the session's memo when the memo holds it, and kept there when no lexicon failed a
// lookup and no entry replaced the word (an answer with an other word from a lexicon is made afresh each
// time); with record set, the working word goes to the record of correct words when a lexicon finds it
// correct whole.
int DecideSpelling(SessionRecord *session, uint32_t mask, const char *working, size_t length, bool fromText,
                   bool record, const char *word, char *otherWord, int16_t otherSize) {
    const bool caseSensitive = (session->options & CaseSensitive) != 0;
    const uint16_t key = SpellingKey(mask, session->options);
    // The memo compares whole padded words: the working word's buffer is zero after it (the caller's
    // promise), so the first kCheckMemoWordBytes bytes are the padded word.
    const bool memo = fromText && length <= kCheckMemoWordMax;
    uint64_t padded[kCheckMemoWordBytes / 8];
    if (memo) {
        memcpy(padded, working, sizeof padded);
        if (const CheckMemoAnswer *kept = CheckMemoFind(session, padded, key)) {
            if (record && kept->recordSlot >= 0) RecordCorrectWord(session, working, kept->recordSlot);
            return kept->misspelled ? ORTA_RESULT_MISSPELLED : 0;
        }
    }
    const uint32_t failures = session->lookupFailures;
    Found found{word};
    int result = Search(session, working, caseSensitive, &found);
    const int wholeSlot = result == 0 ? found.slot : -1;
    if (record && result == 0) RecordCorrectWord(session, working, found.slot);
    // A word the user excluded stays misspelled: cutting it into words that are correct would
    // undo the exclusion (alot is not a + lot).
    const bool excluded = !Accepted(result) && found.replaced;
    if (!Accepted(result) && !excluded && (mask & SplitWords)) {
        Found split{word};
        const int splitResult = SearchSplit(session, working, caseSensitive, &split);
        if (Accepted(splitResult)) {
            result = splitResult;
            found = split;
        }
    }
    if (!Accepted(result) && !excluded && (mask & (SplitHyphenatedWords | SplitContractedWords))) {
        Found parts{word};
        const int partsResult = SearchParts(session, working, (mask & SplitHyphenatedWords) != 0,
                                            (mask & SplitContractedWords) != 0, caseSensitive, &parts);
        if (Accepted(partsResult)) {
            result = partsResult;
            found = parts;
        }
    }
    if (!Accepted(result)) result = ORTA_RESULT_MISSPELLED;
    if (found.replaced && otherWord) StrCopy(otherWord, found.word, static_cast<size_t>(otherSize));
    if (memo && !found.replaced && session->lookupFailures == failures)
        CheckMemoKeep(session, padded, key, CheckMemoAnswer{result != 0, static_cast<int8_t>(wholeSlot)});
    return result;
}

// CheckWord of word (length bytes, terminated), and with record set, the working word goes to the
// session's record of correct words when a lexicon finds it correct whole (ORTA_CheckBlock under the Best
// ranking; never the checks that suggestions make of their candidates). fromText: the word is a word of a
// text being checked (the memo of spelling decisions serves it), not a candidate of a suggestion.
int CheckWordRecording(SessionRecord *session, uint32_t mask, const char *word, size_t length,
                       char *otherWord, int16_t otherSize, bool fromText, bool record) {
    const uint32_t sessionMask = session->options;
    const bool caseSensitive = (sessionMask & CaseSensitive) != 0;
    if (!otherWord || otherSize <= 0) {
        otherWord = nullptr;
        otherSize = 0;
    }
    char working[ORTA_WORD_SIZE];
    memset(working, 0, kCheckMemoWordBytes);  // the memo's padding
    const size_t workingLength = MakeWorkingWordOf(word, length, sessionMask, working);
    if (workingLength == 0) return 0;
    // The working word, not the word as written: a possessive ending is put back below, once.
    if (otherWord) CopyCut(otherWord, working, workingLength, otherSize);

    if ((mask & kSkipRules) && SkipRulePassesOver(word, static_cast<uint32_t>(length), mask)) return 0;

    int result = 0;
    if (mask & CheckSpelling) {
        result = DecideSpelling(session, mask, working, workingLength, fromText, record, word, otherWord,
                                otherSize);
    }

    if ((mask & ReportMixedCase) && IsMixedCase(word)) {
        result |= ORTA_RESULT_MIXED_CASE;
        if (otherWord) {
            for (char *p = otherWord; *p; ++p)
                *p = static_cast<char>(ToSmallLetter(static_cast<uint8_t>(*p)));
            if (HasCapitalInitial(word))
                otherWord[0] = static_cast<char>(ToCapitalLetter(static_cast<uint8_t>(otherWord[0])));
        }
    }
    if ((result & ORTA_RESULT_MISSPELLED) && (mask & ReportMixedDigits) && HasDigit(word))
        result |= ORTA_RESULT_MIXED_DIGITS;

    if ((sessionMask & ReportUncappedWords) && caseSensitive && (result & ORTA_RESULT_MISSPELLED) &&
        HasSmallInitial(working)) {
        char capitalInitial[ORTA_WORD_SIZE], capitals[ORTA_WORD_SIZE];
        StrCopy(capitalInitial, working, sizeof capitalInitial);
        StrCopy(capitals, working, sizeof capitals);
        capitalInitial[0] = static_cast<char>(ToCapitalLetter(static_cast<uint8_t>(capitalInitial[0])));
        for (char *p = capitals; *p; ++p)
            *p = static_cast<char>(ToCapitalLetter(static_cast<uint8_t>(*p)));
        for (LexRecord *lex : session->lexicons) {
            if (!lex) continue;
            const char *found = nullptr;
            if (LexLookup(lex, capitalInitial, true, nullptr, 0) >= 0)
                found = capitalInitial;
            else if (LexLookup(lex, capitals, true, nullptr, 0) >= 0)
                found = capitals;
            if (!found) continue;
            result |= ORTA_RESULT_CAPITALIZATION;
            if (otherWord) StrCopy(otherWord, found, static_cast<size_t>(otherSize));
            break;
        }
    }

    // Only a word with something to report has an other word anyone reads.
    if (result != 0 && otherWord) MatchApostrophes(word, otherWord);
    if ((mask & StripPossessives) && otherWord && EndsInPossessive(word, length))
        StrAppend(otherWord, word + length - 2, static_cast<size_t>(otherSize));
    return result;
}

}  // namespace

int CheckWord(SessionRecord *session, uint32_t mask, const char *word, char *otherWord, int16_t otherSize) {
    return CheckWordRecording(session, mask, word, StrLength(word), otherWord, otherSize, false, false);
}

}  // namespace orta

using orta::BlockRecord;
using orta::SessionRecord;

extern "C" int16_t ORTA_CheckBlock(int16_t sid, int16_t blk, char *word, int16_t wordSize, char *otherWord,
                                   int16_t otherWordSize) {
    SessionRecord *session = orta::CheckSession("ORTA_CheckBlock", sid);
    if (!session) return ORTA_ERR_BAD_SESSION;
    BlockRecord *block = orta::CheckBlock("ORTA_CheckBlock", session, blk);
    if (!block) return ORTA_ERR_BAD_BLOCK;
    char own[ORTA_WORD_SIZE];
    if (!word || wordSize <= 0) {
        word = own;
        wordSize = sizeof own;
    }
    if (!otherWord) otherWordSize = 0;
    for (;;) {
        orta::ScannedWord w;
        if (!orta::ScanWord(*block, word, wordSize, &w)) return ORTA_RESULT_END_OF_BLOCK;
        int result = 0;
        const uint32_t options = session->options;
        const bool quantities = (options & IgnoreQuantities) != 0;
        if (w.kind == ORTA_WORD_PLAIN) {
            // A word starts with a letter or a digit: only one that starts with a digit needs a look.
            if ((CharClass[static_cast<uint8_t>(word[0])] & CC_LETTER) || HasLetter(word)) {
                // Every quantity starts with a digit but the F and C after a degree sign.
                const bool mayBeQuantity =
                    quantities && (CharClass[static_cast<uint8_t>(word[0])] & CC_DIGIT || w.extent == 1);
                if (!mayBeQuantity || !orta::IsQuantity(block->text, w.start, w.extent, session->language))
                    result =
                        orta::CheckWordRecording(session, options, word, w.length, otherWord, otherWordSize,
                                                 true, session->ranking == ORTA_RANKING_BEST);
                else if (otherWordSize > 0)
                    StrCopy(otherWord, word, static_cast<size_t>(otherWordSize));  // for a doubled one
                if ((options & ReportDoubledWords) && orta::IsDoubled(*session, *block))
                    result |= ORTA_RESULT_DOUBLED_WORD;
            }
        } else if (w.kind == ORTA_WORD_LONG) {
            // Too long for any lexicon: misspelled, once, unless it is a number, a quantity or a skip rule
            // passes over it (each judged on the whole word).
            const char *whole = block->text + w.start;
            if ((options & CheckSpelling) && orta::RangeHasLetter(whole, w.extent) &&
                !(quantities && orta::IsQuantity(block->text, w.start, w.extent, session->language)) &&
                !orta::SkipRulePassesOver(whole, w.extent, options)) {
                if (otherWordSize > 0) StrCopy(otherWord, word, static_cast<size_t>(otherWordSize));
                result = ORTA_RESULT_MISSPELLED;
            }
        }
        // Foreign words and addresses are never checked.
        if (result != 0) return static_cast<int16_t>(result);
        // The word's extent is known whatever the buffer cut: the move needs no second scan.
        if (!orta::MoveToNextWord(*block, &w)) return ORTA_RESULT_END_OF_BLOCK;
    }
}
