// Writing out a segment's words: two scans of the loaded segment, one to size the block, one to fill it.

#include "lexicon/segment_words.h"

#include <stdlib.h>
#include <string.h>

#include "engine/alloc.h"
#include "engine/orta_chars.h"
#include "lexicon/compressed_lexicon.h"

namespace orta {

namespace {

struct Sizing {
    uint32_t count = 0;
    size_t text = 0;
    bool tooLong = false;
};

int SizeWord(void *context, const char *, const char *word) {
    Sizing &s = *static_cast<Sizing *>(context);
    const size_t length = strlen(word);
    if (length > UINT8_MAX) s.tooLong = true;
    ++s.count;
    s.text += length + 1;
    return 1;
}

struct Filling {
    uint64_t *letters;
    uint8_t *lengths, *shared;
    char *text, *end;
    const char *previous;  // the word before, as written out
    uint32_t n, count;
    size_t head;  // what every word so far shares
};

int FillWord(void *context, const char *, const char *word) {
    Filling &f = *static_cast<Filling *>(context);
    const size_t length = strlen(word);
    // The segment is loaded and was checked as it loaded, so this scan sees what the sizing saw; were
    // it to see more, it stops where the block ends.
    if (f.n == f.count || length > UINT8_MAX || length + 1 > static_cast<size_t>(f.end - f.text)) return -1;
    size_t same = 0;
    if (f.previous)
        while (f.previous[same] && f.previous[same] == word[same])
            ++same;
    f.head = f.previous ? (same < f.head ? same : f.head) : length;
    f.letters[f.n] = length > 2 ? CLex_LetterMask(word + 2, length - 2) : 0;
    f.lengths[f.n] = static_cast<uint8_t>(length);
    f.shared[f.n] = static_cast<uint8_t>(same);
    memcpy(f.text, word, length + 1);
    f.previous = f.text;
    f.text += length + 1;
    ++f.n;
    return 1;
}

}  // namespace

uint64_t CLex_LetterMask(const char *word, size_t length) {
    uint64_t mask = 0;
    for (size_t i = 0; i < length; ++i) {
        const uint64_t first = uint64_t{1} << (BaseLetter[static_cast<uint8_t>(word[i])] & 31);
        mask |= (mask & first) << 32 | first;
    }
    return mask;
}

CLexSegmentWords *CLex_WriteOutSegment(const CLex *lex, uint32_t i) {
    if (!lex || i >= lex->count || !lex->index[i].data) return nullptr;
    Sizing sizing;
    scanSeg(lex, i, nullptr, SizeWord, &sizing);
    if (sizing.tooLong || sizing.count == 0) return nullptr;
    // The masks come first, where the header leaves them aligned.
    static_assert(sizeof(CLexSegmentWords) % alignof(uint64_t) == 0, "masks aligned after the header");
    const size_t bytes = sizeof(CLexSegmentWords) + (sizeof(uint64_t) + 2) * size_t{sizing.count} + sizing.text;
    uint8_t *block = static_cast<uint8_t *>(EngineAlloc(bytes));
    if (!block) return nullptr;
    CLexSegmentWords *words = reinterpret_cast<CLexSegmentWords *>(block);
    uint64_t *letters = reinterpret_cast<uint64_t *>(block + sizeof(CLexSegmentWords));
    uint8_t *lengths = reinterpret_cast<uint8_t *>(letters + sizing.count);
    uint8_t *shared = lengths + sizing.count;
    char *text = reinterpret_cast<char *>(shared + sizing.count);
    Filling filling = {letters, lengths, shared, text, text + sizing.text, nullptr, 0, sizing.count, 0};
    scanSeg(lex, i, nullptr, FillWord, &filling);
    words->count = filling.n;
    words->head = static_cast<uint8_t>(filling.head < UINT8_MAX ? filling.head : UINT8_MAX);
    words->bytes = bytes;
    words->letters = letters;
    words->lengths = lengths;
    words->shared = shared;
    words->text = text;
    return words;
}

void CLex_FreeSegmentWords(CLexSegmentWords *words) {
    free(words);
}

}  // namespace orta
