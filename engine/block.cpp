// Text blocks: a piece of text with a length and a capacity, walked word by word, whose current word is
// read, replaced or deleted in place. The text is not terminated inside a block; any byte value may
// occur, NUL included (it is an ordinary class-0 byte). ScanWordAt decides what a word is and its kind.

#include <string.h>

#include <new>
#include <string>

#include "engine/alloc.h"
#include "engine/engine_int.h"
#include "engine/orta.h"
#include "engine/orta_chars.h"
#include "engine/short_copy.h"

namespace orta {
namespace {

inline uint8_t ByteAt(const BlockRecord &b, uint32_t pos) {
    return static_cast<uint8_t>(b.text[pos]);
}

// Letters, digits and the two apostrophes make up a word; only a letter or digit starts one. The scan
// tests every byte of every word, so the answer is one table read. CharClass is constant-initialised,
// so it is complete before this table is made.
struct WordBytes {
    bool is[256];
    WordBytes() {
        for (int c = 0; c < 256; ++c)
            is[c] = ORTA_IS_WORD_START(c) || ORTA_IS_APOSTROPHE(c);
    }
};
const WordBytes kWordBytes;

inline bool IsWordChar(uint8_t c) {
    return kWordBytes.is[c];
}

inline bool IsBreakingPunct(uint8_t c) {
    return (CharClass[c] & (CC_PUNCT | CC_SPACE)) == CC_PUNCT;
}

// The first letter or digit at or after pos (length when there is none).
uint32_t SkipToWord(const BlockRecord &b, uint32_t pos) {
    while (pos < b.length && !ORTA_IS_WORD_START(ByteAt(b, pos)))
        ++pos;
    return pos;
}

// Advances the cursor to the next letter or digit; punctuation on the way breaks the link to the
// previous word, white space and class-0 bytes keep it.
inline void SkipToWordBreakingLink(BlockRecord &b) {
    const uint8_t *text = reinterpret_cast<const uint8_t *>(b.text);
    uint32_t pos = b.cursor;
    bool broken = false;
    while (pos < b.length && !ORTA_IS_WORD_START(text[pos])) {
        broken |= IsBreakingPunct(text[pos]);
        ++pos;
    }
    b.cursor = pos;
    if (broken) b.previous = b.capacity;
}

// The longest word that is still plain; a longer run of word characters is one ORTA_WORD_LONG word.
constexpr uint32_t kLongestPlain = ORTA_WORD_SIZE - 1;
constexpr uint32_t kNoCap = UINT32_MAX;
// What front ends put for a character code page 1252 lacks. It stays a class-0 byte: it never starts a
// word, and alone between words it keeps the link to the previous word as before. The one change is
// that a run of word characters touching it is one foreign word, which nothing checks and after which
// there is no link; text without it scans exactly as it always did.
constexpr uint8_t kPlaceholder = 0x81;

// Bytes taken from start (a letter or digit) before the word's final full stop and apostrophe are
// settled: word characters, and a full stop or (unless hyphens split) a hyphen that a word character
// follows. With placeholders, a byte 0x81 continues the word like a word character (but lets no full
// stop or hyphen join) and *touched says whether one did. At most cap bytes; the first is taken only
// when cap is at least 1.
template <bool placeholders>
uint32_t RunLength(const BlockRecord &b, uint32_t start, uint32_t cap, bool *hasFullStop, bool *touched) {
    if (cap == 0) return 0;
    const bool splitHyphens = (*b.options & SplitHyphenatedWords) != 0;
    const uint32_t room = b.length - start;  // bytes of text from the word's start on
    const uint32_t limit = cap < room ? cap : room;
    const uint8_t *text = reinterpret_cast<const uint8_t *>(b.text) + start;
    uint32_t taken = 1;  // a letter or digit, by construction
    while (taken < limit) {
        const uint8_t c = text[taken];
        // Most bytes of a word are word characters: they are settled by one test.
        if (IsWordChar(c)) {
            ++taken;
            continue;
        }
        if (placeholders && c == kPlaceholder) {
            *touched = true;
            ++taken;
            continue;
        }
        // A full stop or a hyphen joins only when a word character follows it.
        if (c != '.' && (c != '-' || splitHyphens)) break;
        if (taken + 1 >= room || !IsWordChar(text[taken + 1])) break;
        if (c == '.') *hasFullStop = true;
        ++taken;
    }
    return taken;
}

// The word's length once its end is settled: an abbreviation keeps its final full stop (e.g. stays
// whole) when there is room under cap; a plural possessive is read without its apostrophe (dogs' ->
// dogs; the text keeps it).
inline uint32_t SettleEnd(const BlockRecord &b, uint32_t start, uint32_t taken, uint32_t cap, bool hasFullStop) {
    const uint32_t room = b.length - start;
    if (hasFullStop && taken < cap && taken < room && ByteAt(b, start + taken) == '.') ++taken;
    if (taken > 1 && ORTA_IS_APOSTROPHE(ByteAt(b, start + taken - 1))) {
        const uint8_t before = ByteAt(b, start + taken - 2);
        if (before == 's' || before == 'S') --taken;
    }
    return taken;
}

// The bytes where a plain scan stops that may be inside an address.
inline bool IsAddressStop(uint8_t c) {
    return c == ':' || c == '/' || c == '\\' || c == '@';
}

inline bool IsSeparator(uint8_t c) {
    return c == '/' || c == '\\';
}

// What an address may hold. Apostrophes and placeholders are in (a path or a domain may hold a word
// with them), so that an address always covers the word it starts with.
bool IsAddressChar(uint8_t c) {
    if (IsWordChar(c) || c == kPlaceholder) return true;
    switch (c) {
        case '.':
        case '-':
        case '_':
        case '+':
        case '@':
        case ':':
        case '/':
        case '?':
        case '#':
        case '%':
        case '=':
        case '&':
        case '~':
        case '\\':
            return true;
        default:
            return false;
    }
}

// Punctuation that ends a sentence or closes a quotation around an address, not part of it.
bool IsTrailingPunct(uint8_t c) {
    switch (c) {
        case '.':
        case ',':
        case ';':
        case ':':
        case '!':
        case '?':
        case ')':
        case '\'':
        case '"':
        case ORTA_RIGHT_QUOTE:
            return true;
        default:
            return false;
    }
}

bool StartsWithWww(const BlockRecord &b, uint32_t start) {
    if (b.length - start < 5) return false;
    for (uint32_t i = 0; i < 3; ++i)
        if (ToSmallLetter(ByteAt(b, start + i)) != 'w') return false;
    return ByteAt(b, start + 3) == '.';
}

// The length of the address that starts at start (a letter or digit), or 0 when the run of address
// characters there is none: a URL with a scheme, a name starting www., an e-mail address (a domain with
// a dot), or a path with two separators each followed by a name (one right before start counts:
// /usr/share).
uint32_t AddressLength(const BlockRecord &b, uint32_t start) {
    uint32_t end = start;
    while (end < b.length && IsAddressChar(ByteAt(b, end)))
        ++end;
    while (end > start && IsTrailingPunct(ByteAt(b, end - 1)))
        --end;
    const uint32_t n = end - start;

    uint32_t scheme = start;
    while (scheme < end && ByteAt(b, scheme) < 0x80 && (CharClass[ByteAt(b, scheme)] & CC_LETTER))
        ++scheme;
    if (scheme > start && end - scheme > 3 && ByteAt(b, scheme) == ':' && ByteAt(b, scheme + 1) == '/' &&
        ByteAt(b, scheme + 2) == '/')
        return n;
    if (n > 4 && StartsWithWww(b, start)) return n;

    // A separator counts when a name follows it (so http:// and a//b are no paths).
    auto names = [&](uint32_t i) {
        const uint8_t c = i < end ? ByteAt(b, i) : 0;
        return IsWordStartChar(c) || c == '.' || c == '_' || c == '~';
    };
    uint32_t separators = start > 0 && IsSeparator(ByteAt(b, start - 1)) ? 1 : 0;
    uint32_t at = 0;  // offset of the first @, 0 for none (it can't be at the word's first byte)
    for (uint32_t i = start; i < end; ++i) {
        const uint8_t c = ByteAt(b, i);
        if (IsSeparator(c) && names(i + 1)) ++separators;
        if (c == '@' && at == 0) at = i;
    }
    if (separators >= 2) return n;
    if (at) {
        // A dot in the domain with something on both sides of it.
        for (uint32_t i = at + 2; i + 1 < end; ++i)
            if (ByteAt(b, i) == '.') return n;
    }
    return 0;
}

}  // namespace

bool ScanWordAt(const BlockRecord &b, uint32_t from, char *out, int size, ScannedWord *word) {
    if (from >= b.length) return false;
    const uint32_t start = SkipToWord(b, from);
    if (start >= b.length) return false;
    const uint32_t max = size > 1 ? static_cast<uint32_t>(size - 1) : 0;
    bool hasFullStop = false, touched = false;
    const uint32_t raw = RunLength<false>(b, start, max, &hasFullStop, &touched);
    uint32_t taken = SettleEnd(b, start, raw, max, hasFullStop);
    word->start = start;
    word->length = taken;
    word->extent = taken;
    word->kind = ORTA_WORD_PLAIN;

    // A plain word is done here. Only a word the buffer cut, a word longer than a plain one, one next to
    // a placeholder, or (with addresses) one stopped by a byte of an address or starting www. is measured
    // again, whole: this costs a few tests per word, nothing per byte.
    const uint32_t stop = start + raw;  // the byte that ended the scan, or the end of the text
    const bool addresses = (*b.options & IgnoreAddresses) != 0;
    const bool cut = raw >= max && stop < b.length;
    const bool special = cut || raw >= kLongestPlain || (start > 0 && ByteAt(b, start - 1) == kPlaceholder) ||
                         (stop < b.length && ByteAt(b, stop) == kPlaceholder) ||
                         (addresses && ((stop < b.length && IsAddressStop(ByteAt(b, stop))) ||
                                        ((ByteAt(b, start) | 0x20) == 'w' && StartsWithWww(b, start))));
    if (special) {
        touched = start > 0 && ByteAt(b, start - 1) == kPlaceholder;
        hasFullStop = false;
        const uint32_t whole = RunLength<true>(b, start, kNoCap, &hasFullStop, &touched);
        // A plain word ends where a 64-byte buffer would end it, as every step over one always did.
        word->extent =
            SettleEnd(b, start, whole, whole > kLongestPlain ? kNoCap : kLongestPlain, hasFullStop);
        const uint32_t wholeStop = start + whole;
        if (addresses &&
            ((wholeStop < b.length && IsAddressStop(ByteAt(b, wholeStop))) || StartsWithWww(b, start))) {
            const uint32_t address = AddressLength(b, start);
            if (address) {
                word->kind = ORTA_WORD_ADDRESS;
                if (address > word->extent) word->extent = address;
            }
        }
        if (word->kind == ORTA_WORD_PLAIN && touched) word->kind = ORTA_WORD_FOREIGN;
        if (word->kind == ORTA_WORD_PLAIN && whole > kLongestPlain) word->kind = ORTA_WORD_LONG;
        // A word of any other kind is returned as it lies in the text, cut to the buffer.
        if (word->kind != ORTA_WORD_PLAIN) taken = word->length = word->extent < max ? word->extent : max;
    }
    if (out && size >= 1) {
        CopyShort(out, b.text + start, taken);
        out[taken] = '\0';
    }
    return true;
}

bool ScanWord(const BlockRecord &b, char *out, int size, ScannedWord *word) {
    return ScanWordAt(b, b.cursor, out, size, word);
}

int16_t ByteAfter(const BlockRecord &b, const ScannedWord &w) {
    const uint32_t end = w.start + w.length;
    return end < b.length ? ByteAt(b, end) : 0;
}

bool MoveToNextWord(BlockRecord &b, const ScannedWord *known) {
    b.previous = b.cursor;
    SkipToWordBreakingLink(b);
    if (b.cursor >= b.length) return false;
    // A word just read from here is the word this scan would read: its extent does not depend on the
    // buffer it was read into. So a word of any length is stepped over in one scan.
    ScannedWord w;
    if (known && known->start == b.cursor) {
        w = *known;
    } else {
        char scratch[ORTA_WORD_SIZE];
        if (!ScanWord(b, scratch, sizeof scratch, &w)) return false;
    }
    b.cursor += w.extent;
    // Only a plain word can be the first of a doubled pair.
    if (w.kind != ORTA_WORD_PLAIN) b.previous = b.capacity;
    if (b.cursor >= b.length) return false;
    SkipToWordBreakingLink(b);
    return b.cursor < b.length;
}

}  // namespace orta

using orta::AllocationFails;
using orta::BlockRecord;
using orta::CheckBlock;
using orta::CheckSession;
using orta::Fail;
using orta::ScannedWord;
using orta::SessionRecord;

extern "C" {

int16_t ORTA_OpenBlock(int16_t sid, char *text, uint32_t length, uint32_t capacity, int16_t copy) {
    SessionRecord *session = CheckSession("ORTA_OpenBlock", sid);
    if (!session) return ORTA_ERR_BAD_SESSION;
    int16_t slot = 0;
    while (slot < ORTA_MAX_BLOCKS && session->blocks[slot])
        ++slot;
    if (slot == ORTA_MAX_BLOCKS) return Fail(ORTA_ERR_TOO_MANY_BLOCKS, "ORTA_OpenBlock: too many blocks");
    BlockRecord *block = AllocationFails() ? nullptr : new (std::nothrow) BlockRecord();
    if (!block) return Fail(ORTA_ERR_NO_MEMORY, "ORTA_OpenBlock: out of memory");
    // A missing buffer holds no bytes at all, so it is too small for any text, or, in place, for any
    // edit.
    if (capacity < length || (!text && (length > 0 || (!copy && capacity > 0)))) {
        delete block;
        return Fail(ORTA_ERR_BUFFER_TOO_SMALL, "BlockOpen: buffer too small");
    }
    // Offsets come back as non-negative 32-bit results, so a block can't reach 2 GiB.
    if (capacity > static_cast<uint32_t>(INT32_MAX)) {
        delete block;
        return Fail(ORTA_ERR_NO_MEMORY, "BlockOpen: out of memory");
    }
    if (copy) {
        block->text = AllocationFails() ? nullptr : new (std::nothrow) char[capacity > 0 ? capacity : 1];
        if (!block->text) {
            delete block;
            return Fail(ORTA_ERR_NO_MEMORY, "BlockOpen: out of memory");
        }
        if (length > 0) memcpy(block->text, text, length);
        block->ownsText = true;
    } else {
        block->text = text;
    }
    block->length = length;
    block->capacity = capacity;
    block->previous = capacity;
    block->options = &session->options;
    block->cursor = orta::SkipToWord(*block, 0);
    session->blocks[slot] = block;
    return slot;
}

int16_t ORTA_CloseBlock(int16_t sid, int16_t blk) {
    SessionRecord *session = CheckSession("ORTA_CloseBlock", sid);
    if (!session) return ORTA_ERR_BAD_SESSION;
    BlockRecord *block = CheckBlock("ORTA_CloseBlock", session, blk);
    if (!block) return ORTA_ERR_BAD_BLOCK;
    if (block->ownsText) delete[] block->text;
    delete block;
    session->blocks[blk] = nullptr;
    return 0;
}

int16_t ORTA_GetBlockWord(int16_t sid, int16_t blk, char *word, int16_t size) {
    SessionRecord *session = CheckSession("ORTA_GetBlockWord", sid);
    if (!session) return ORTA_ERR_BAD_SESSION;
    BlockRecord *block = CheckBlock("ORTA_GetBlockWord", session, blk);
    if (!block) return ORTA_ERR_BAD_BLOCK;
    ScannedWord w;
    if (!orta::ScanWord(*block, word, word ? size : 0, &w)) return ORTA_ERR_NOT_FOUND;
    return orta::ByteAfter(*block, w);
}

int16_t ORTA_GetBlockWordExtent(int16_t sid, int16_t blk, uint32_t *start, uint32_t *length) {
    SessionRecord *session = CheckSession("ORTA_GetBlockWordExtent", sid);
    if (!session) return ORTA_ERR_BAD_SESSION;
    BlockRecord *block = CheckBlock("ORTA_GetBlockWordExtent", session, blk);
    if (!block) return ORTA_ERR_BAD_BLOCK;
    char scratch[ORTA_WORD_SIZE];
    ScannedWord w;
    if (!orta::ScanWord(*block, scratch, sizeof scratch, &w)) return ORTA_ERR_NOT_FOUND;
    if (start) *start = w.start;
    if (length) *length = w.extent;
    return w.kind;
}

int16_t ORTA_NextBlockWord(int16_t sid, int16_t blk) {
    SessionRecord *session = CheckSession("ORTA_NextBlockWord", sid);
    if (!session) return ORTA_ERR_BAD_SESSION;
    BlockRecord *block = CheckBlock("ORTA_NextBlockWord", session, blk);
    if (!block) return ORTA_ERR_BAD_BLOCK;
    return orta::MoveToNextWord(*block) ? 0 : ORTA_ERR_NOT_FOUND;
}

int16_t ORTA_ReplaceBlockWord(int16_t sid, int16_t blk, const char *text) {
    SessionRecord *session = CheckSession("ORTA_ReplaceBlockWord", sid);
    if (!session) return ORTA_ERR_BAD_SESSION;
    BlockRecord *block = CheckBlock("ORTA_ReplaceBlockWord", session, blk);
    if (!block) return ORTA_ERR_BAD_BLOCK;
    char scratch[ORTA_WORD_SIZE];
    ScannedWord w;
    if (!orta::ScanWord(*block, scratch, sizeof scratch, &w)) return ORTA_ERR_NOT_FOUND;
    // The word goes whole, however long: a plain word as the scan reads it, any other kind all of it.
    w.length = w.extent;
    if (!text) text = "";
    const size_t insert = strlen(text);
    // In 64 bits: a huge replacement must not wrap around and pass the check.
    const uint64_t newLength = static_cast<uint64_t>(block->length) - w.length + insert;
    if (newLength >= block->capacity)
        return Fail(ORTA_ERR_BUFFER_TOO_SMALL, "BlockInsertText: buffer too small");
    // New text taken from the block's own buffer would be overwritten by the move: copy it first.
    std::string own;
    if (text >= block->text && text < block->text + block->capacity) {
        own.assign(text, insert);
        text = own.c_str();
    }
    char *at = block->text + w.start;
    memmove(at + insert, at + w.length, block->length - w.start - w.length);
    memcpy(at, text, insert);
    block->length = static_cast<uint32_t>(newLength);
    block->cursor = w.start;
    return 0;
}

int32_t ORTA_DelBlockWord(int16_t sid, int16_t blk, char *deleted, int16_t size) {
    SessionRecord *session = CheckSession("ORTA_DelBlockWord", sid);
    if (!session) return ORTA_ERR_BAD_SESSION;
    BlockRecord *block = CheckBlock("ORTA_DelBlockWord", session, blk);
    if (!block) return ORTA_ERR_BAD_BLOCK;
    BlockRecord &b = *block;
    // The white space before the word goes with it.
    uint32_t start = b.cursor < b.length ? b.cursor : b.length;
    while (start > 0 && (CharClass[orta::ByteAt(b, start - 1)] & CC_SPACE))
        --start;
    b.cursor = start;
    if (start >= b.length) return ORTA_ERR_NOT_FOUND;
    uint32_t end = start;
    bool seenWord = false;
    while (end < b.length) {
        const uint8_t c = orta::ByteAt(b, end);
        if (IsWordStartChar(c)) {
            seenWord = true;
        } else if (seenWord && !IsApostrophe(c)) {
            break;
        }
        ++end;
    }
    if (!seenWord) return ORTA_ERR_NOT_FOUND;
    const uint32_t count = end - start;
    if (deleted && size >= 1) {
        const uint32_t keep =
            count < static_cast<uint32_t>(size - 1) ? count : static_cast<uint32_t>(size - 1);
        memcpy(deleted, b.text + start, keep);
        deleted[keep] = '\0';
    }
    memmove(b.text + start, b.text + end, b.length - end);
    b.length -= count;
    b.cursor = orta::SkipToWord(b, start);
    return static_cast<int32_t>(start);
}

int16_t ORTA_GetBlockInfo(int16_t sid, int16_t blk, uint32_t *length, uint32_t *capacity, uint32_t *cursor,
                          uint32_t *wordCount) {
    SessionRecord *session = CheckSession("ORTA_GetBlockInfo", sid);
    if (!session) return ORTA_ERR_BAD_SESSION;
    BlockRecord *block = CheckBlock("ORTA_GetBlockInfo", session, blk);
    if (!block) return ORTA_ERR_BAD_BLOCK;
    if (length) *length = block->length;
    if (capacity) *capacity = block->capacity;
    if (cursor) *cursor = block->cursor;
    if (wordCount) {
        const uint32_t savedCursor = block->cursor, savedPrevious = block->previous;
        uint32_t count = 0;
        block->cursor = 0;
        char scratch[ORTA_WORD_SIZE];
        ScannedWord w;
        while (orta::ScanWord(*block, scratch, sizeof scratch, &w)) {
            ++count;
            if (!orta::MoveToNextWord(*block, &w)) break;
        }
        block->cursor = savedCursor;
        block->previous = savedPrevious;
        *wordCount = count;
    }
    return 0;
}

}  // extern "C"
