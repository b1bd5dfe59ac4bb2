// Internal to the engine: the two similarity scores behind ORTA_Suggest (how alike two words are spelled,
// how alike they sound) and the candidate list that collects the suggestions of one call, best first.
// Not included outside engine/ and lexicon/ (their unit tests excepted).
#ifndef ORTA_ENGINE_SUGGEST_INT_H
#define ORTA_ENGINE_SUGGEST_INT_H

#include <stddef.h>
#include <stdint.h>

#include <array>

#include "engine/orta.h"
#include "lexicon/compressed_lexicon.h"
#include "lexicon/text_lexicon.h"

namespace orta {

// ---- Scores --------------------------------------------------------------------------------------
// Both take the word being corrected first, then the candidate, and return 0 to 100.

// How alike the two words are spelled: 100 per byte of the word, less 1 for a case difference, 5 for an
// accent (or two different non-letters), 50 for two letters swapped or a letter of the same kind put for
// another, 100 for a vowel put for a consonant or back, 40 for an extra byte on either side; the rest
// over the full 100 per byte. 0 when the lengths differ by more than half the word's.
int TypoScore(const char *word, const char *candidate);

// The phonetic code of each byte (0: dropped). Capital and small forms of a letter share their code.
extern const std::array<uint8_t, 256> PhoneticMap;

// Room for the phonetic key of any word a lexicon holds (a key is at most as long as its word).
constexpr size_t kPhoneticKeySize = 256;

// The phonetic key of word into key (size bytes, terminated; size 0 writes nothing): the codes of its
// bytes, with eight small-letter pairs coded as one sound (ph as f, kn as n, ...), vowels kept only at
// the start, and runs of one code collapsed.
void PhoneticKey(const char *word, char *key, size_t size);

// 0 unless the two words have the same phonetic key; then how alike their bytes are, counted as a
// multiset: (w + x less one for each of the 256 byte values that the two count differently) * 100 /
// (w + x). Two empty words give 0. The words are those of lexicons and the working word, all far below
// kPhoneticKeySize bytes; a word of kPhoneticKeySize bytes or more is compared on its first
// kPhoneticKeySize - 1 codes.
int PhoneticScore(const char *word, const char *candidate);

// ---- Scorers for one word -------------------------------------------------------------------------
// What a visit scores its candidates with: the word being corrected is fixed when the scorer is made,
// so that what depends on it alone (its length, the class of each byte, its phonetic key and byte
// counts) is worked out once per suggestion instead of once per candidate.

// TypoScore(word, candidate) for a fixed word.
class TypoScorer final : public CLexScorer {
  public:
    explicit TypoScorer(const char *word);
    using CLexScorer::Score;
    int Score(const char *candidate, size_t length, int floor, size_t same) const override;
    void ScoreWords(const CLexSegmentWords &words, int *floor, CLexCandidates *candidates) const override;
    bool MayScoreAbove(const char *prefix, size_t length, int floor) const override;

    // Where the score stands between two of its steps: the next byte of each side and the score so far.
    struct Step {
        int p, q, score;
    };

  private:
    int Continue(const char *candidate, int xl, int need) const;
    void MakeKeyClasses();
    int KeyScore(const char *candidate) const;

    const char *word_;  // the caller's: it outlives the scorer
    int length_;
    // For a word of three bytes or fewer (the head a compressed lexicon's keys are scored against,
    // thousands of keys a suggestion): the score of a candidate of three bytes depends only on how each
    // of its bytes compares with each byte of the word (the same byte, the same base letter with a case
    // or accent cost, another letter) and on the kind of its letter, so bytes that compare alike share
    // a class, and the score of each triple of classes is worked out once (keyScores_, -1 until then).
    // keyClasses_ is 0 when the word is longer or its bytes make more than kMostKeyClasses classes.
    static constexpr int kMostKeyClasses = 16;
    int keyClasses_ = 0;
    uint8_t byteClass_[256];
    mutable int8_t keyScores_[kMostKeyClasses * kMostKeyClasses * kMostKeyClasses];
    // The letter masks (CLex_LetterMask) of the word's bytes from p on, for the p the steps of a
    // segment's key can leave (each of the two takes at most two bytes of the word).
    uint64_t lettersFrom_[5];
    // The steps of the last candidate scored, as far as it went: steps_[0] is the start, steps_[k] the
    // state after k steps (each step takes at least one byte of either side, so a word of fewer than
    // ORTA_WORD_SIZE bytes needs at most that many). Kept for the next candidate, which repeats them as
    // long as they read only bytes the two candidates share.
    mutable Step steps_[ORTA_WORD_SIZE + 1];
    mutable int stepCount_ = 0;  // steps_[0] to steps_[stepCount_] hold
    // How many first bytes the candidate the steps were taken for shares with the candidate of the last
    // call: a candidate turned away on its length alone leaves the steps as they were.
    mutable size_t stepsShared_ = 0;
    // The raw score a final score above needFloor_ needs, worked out when the floor changes.
    mutable int needFloor_ = -1, need_ = 0;
};

// PhoneticScore(word, candidate) for a fixed word.
class PhoneticScorer final : public CLexScorer {
  public:
    explicit PhoneticScorer(const char *word);
    using CLexScorer::Score;
    int Score(const char *candidate, size_t length, int floor, size_t same) const override;
    void ScoreWords(const CLexSegmentWords &words, int *floor, CLexCandidates *candidates) const override;
    bool MayScoreAbove(const char *prefix, size_t length, int floor) const override;

  private:
    const char *word_;  // the caller's: it outlives the scorer
    int length_;
    char key_[kPhoneticKeySize];
    uint8_t count_[256];  // how often each byte value occurs in the word (a word is below 256 bytes)
    bool cut_;            // the word is 256 bytes or longer: scored through PhoneticScore itself
};

// ---- Candidate list ------------------------------------------------------------------------------

struct Candidate {
    char word[ORTA_WORD_SIZE];  // at most 63 characters, terminated
    int16_t score;
};

// A fixed number of candidates in descending order of score; among equal scores the one offered first
// comes first. No word is in the list twice (exact comparison). The visits of both kinds of lexicon
// offer to it directly.
class CandidateList : public TLexCandidates, public CLexCandidates {
  public:
    CandidateList() = default;
    ~CandidateList() override;
    CandidateList(const CandidateList &) = delete;
    CandidateList &operator=(const CandidateList &) = delete;

    // Takes room for capacity entries (none for 0 or less). False when the memory cannot be had.
    bool Allocate(int capacity);

    // Places the word by its score, unless the list has no room for that score, or holds the word
    // already (it then keeps the score it has). The last entry drops out of a full list. An empty word
    // is never taken (an empty string ends the output list), nor one longer than 63 characters (cut
    // short it would be another word).
    void Offer(const char *word, int score) override;
    // Takes the word out wherever it stands; the entries after it move up one place.
    void Remove(const char *word) override;
    // The score a candidate must exceed to be placed: that of the last entry when the list is full,
    // 0 while it has room (only scores of 1 and more are offered), 100 when it holds no entry at all.
    int Floor() const override {
        if (capacity_ <= 0) return 100;
        return count_ == capacity_ ? entries_[count_ - 1].score : 0;
    }

    int count() const { return count_; }
    int capacity() const { return capacity_; }
    // A word changed through at() is no longer known to the list: change words only once the
    // offers and removals are done (the case transfer of the output does).
    Candidate &at(int i) { return entries_[i]; }
    const Candidate &at(int i) const { return entries_[i]; }

  private:
    // How many entries have a word of each hash value (of kSeenSlots): a word whose count is 0 is not
    // in the list, which is searched only for the others.
    static constexpr size_t kSeenSlots = 1024;
    static size_t SeenSlot(const char *word, size_t length);

    Candidate *entries_ = nullptr;
    int capacity_ = 0;
    int count_ = 0;
    uint16_t seen_[kSeenSlots] = {};  // a list holds at most INT16_MAX entries
};

// ---- Weights of the Best ranking -------------------------------------------------------------------
// Costs in hundredths of an ordinary edit; bonuses are taken off the cost. Fitted on one half of a
// misspelling list (bench/ranking); a bench or a test may set other ones.
struct BestWeights {
    int change = 112;      // a letter typed for another
    int accent = 5;       // the same letter with another accent, or without one
    int neighbour = 100;    // a letter for its neighbour on the keyboard
    int vowel = 60;        // a vowel for another vowel
    int extra = 85;       // a letter typed too many
    int omitted = 53;     // a letter left out
    int doubled = 32;      // a letter doubled or undoubled
    int joiner = 50;       // an apostrophe, a hyphen or a space too many or left out
    int swap = 53;         // two letters next to each other swapped
    int split = 45;         // what a suggestion of two words costs beyond its space
    int capital = 16;      // a capital in a suggestion for a word typed without one
    int sameSound = 22;    // the same phonetic key
    int commonBase = 70;   // commonness: (commonBase - class) * commonStep / 10 taken off
    int commonStep = 12;
    int unknownClass = 65;  // the class of a word of a lexicon with classes that gives it none
    int specified = 0;     // per 100 of the specified ranking's score
    int userWord = 30;     // a word of a text lexicon (the user's own dictionaries)
    int seenWord = 60;     // a word the session has found correct in its texts
    int mainLanguage = 40;  // a word of the language most of the session's texts were found in
    int storedChange = 400;  // a replacement a text lexicon stores for the word
};
extern BestWeights g_bestWeights;

// ---- Gathering -----------------------------------------------------------------------------------

struct SessionRecord;

// Whether the session's check finds the word (a candidate) misspelled.
bool Misspelled(SessionRecord *session, const char *word);

// The specified ranking: every lexicon's candidates for the working word by spelling and by sound (as
// the session's options ask), and the word cut in two, into list by their scores.
// alongside: a visit of another kind to make in the same walk as the one by spelling of the session's
// compressed lexicon, when it has exactly one and the session suggests by spelling (the visit is the
// same as when made alone); true when it was made.
bool Gather(SessionRecord *session, const char *word, int depth, CandidateList *list,
            const CLexVisitPass *alongside = nullptr);

// The Best ranking (engine/suggest_best.cpp): the same candidates and more, ordered by weighted edits,
// sound, commonness, case and what the session has seen; typed is the word as found in the text,
// working its working word.
void GatherBest(SessionRecord *session, const char *typed, const char *working, int depth, CandidateList *list);

// Where the list takes its memory; tests put a failing allocator here. malloc by default.
extern void *(*g_candidateAlloc)(size_t bytes);

}  // namespace orta

#endif  // ORTA_ENGINE_SUGGEST_INT_H
