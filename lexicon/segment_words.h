// The words of a loaded segment of a compressed lexicon written out whole, for the visits that read
// every word of a segment (suggestions): decoding the front coding and the suffixes again on each
// visit costs more than scoring most of the words. Written out by the first visit of a segment in a
// lexicon without a segment budget, and freed with the segment.
#ifndef ORTA_LEXICON_SEGMENT_WORDS_H
#define ORTA_LEXICON_SEGMENT_WORDS_H

#include <stddef.h>
#include <stdint.h>

namespace orta {

struct CLex;

// The base letters (BaseLetter, engine/orta_chars.h) a word holds, and which of them it holds twice or
// more: the base letter's low five bits pick a bit in the low half for the first byte of that letter
// and the same bit of the high half for the second, so a-z have bits of their own and every byte that
// is no letter (base 0) counts for bit 0. A bit set for one word and not for another stands for a byte
// of the one that no byte of the same base letter in the other can pair with, whatever the order of
// the bytes: a scorer that pairs bytes by their base letter can bound a score on that alone.
uint64_t CLex_LetterMask(const char *word, size_t length);

// One block: this header, then the arrays it points into.
struct CLexSegmentWords {
    uint32_t count;          // words, in the segment's order
    uint8_t head;            // how many first bytes every word shares (a segment's key: 3), at most 255
    size_t bytes;            // the size of the whole block
    // count: the letter mask (CLex_LetterMask) of each word's bytes after its first two, which in a
    // segment are those of the key; a scorer that takes the key's steps once per segment bounds the
    // rest of each word on it.
    const uint64_t *letters;
    const uint8_t *lengths;  // count: the length of each word
    const uint8_t *shared;   // count: how many first bytes each shares with the word before (0 first)
    const char *text;        // the words back to back, each terminated
};

// Writes out the words of index entry i's segment, which is loaded. Null when it is not loaded, holds
// a word of 256 bytes or more (a loaded segment holds none), or the memory cannot be had.
CLexSegmentWords *CLex_WriteOutSegment(const CLex *lex, uint32_t i);

// Frees what CLex_WriteOutSegment gave (null: nothing).
void CLex_FreeSegmentWords(CLexSegmentWords *words);

// Scores the words in order as a visit does one by one (each told what it shares with the one before)
// and offers those above *floor, which is read again after each offer (never below 0). A scorer of a
// final class is called directly, so that its checks come inline.
template <typename Scorer, typename Candidates>
void ScoreSegmentWords(const Scorer &scorer, const CLexSegmentWords &words, int *floor, Candidates *candidates) {
    const char *word = words.text;
    for (uint32_t n = 0; n < words.count; ++n) {
        const size_t length = words.lengths[n];
        const int s = scorer.Score(word, length, *floor, words.shared[n]);
        if (s > *floor) {
            candidates->Offer(word, s);
            const int now = candidates->Floor();
            *floor = now > 0 ? now : 0;
        }
        word += length + 1;
    }
}

}  // namespace orta

#endif  // ORTA_LEXICON_SEGMENT_WORDS_H
