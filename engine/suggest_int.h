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
// multiset: (w + x less one for each byte value that the two count differently) * 100 / (w + x). Two
// empty words give 0. The words are those of lexicons and the working word, all far below
// kPhoneticKeySize bytes; a word of kPhoneticKeySize bytes or more is compared on its first
// kPhoneticKeySize - 1 codes.
int PhoneticScore(const char *word, const char *candidate);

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

    int count() const { return count_; }
    int capacity() const { return capacity_; }
    Candidate &at(int i) { return entries_[i]; }
    const Candidate &at(int i) const { return entries_[i]; }

  private:
    Candidate *entries_ = nullptr;
    int capacity_ = 0;
    int count_ = 0;
};

// Where the list takes its memory; tests put a failing allocator here. malloc by default.
extern void *(*g_candidateAlloc)(size_t bytes);

}  // namespace orta

#endif  // ORTA_ENGINE_SUGGEST_INT_H
