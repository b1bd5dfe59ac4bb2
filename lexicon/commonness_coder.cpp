// The commonness section's body: the class table, the static frequencies of each context and a range
// coder over them (a 32-bit range with carries resolved through one cached byte, as byte-oriented range
// coders do). The decoder checks every value it reads against what it can mean before it uses it.

#include "lexicon/commonness_coder.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

namespace orta::clex {

namespace {

constexpr uint32_t kTop = 1u << 24;  // the range is brought back above this after each symbol
constexpr size_t kStreamStart = 4;   // bytes the decoder takes before the first symbol

void PutVarint(std::string *out, uint32_t value) {
    while (value >= 0x80) {
        *out += static_cast<char>(0x80 | (value & 0x7F));
        value >>= 7;
    }
    *out += static_cast<char>(value);
}

// A value of at most five bytes, low seven bits first; false when it is cut off or above 32 bits.
bool GetVarint(const uint8_t **p, const uint8_t *end, uint32_t *value) {
    uint64_t v = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        if (*p >= end) return false;
        const uint8_t byte = *(*p)++;
        v |= uint64_t{byte & 0x7Fu} << shift;
        if ((byte & 0x80) == 0) {
            if (v > UINT32_MAX) return false;
            *value = static_cast<uint32_t>(v);
            return true;
        }
    }
    return false;
}

class RangeEncoder {
  public:
    void Encode(uint32_t start, uint32_t frequency) {
        const uint32_t r = range_ >> kFrequencyBits;
        low_ += uint64_t{r} * start;
        range_ = r * frequency;
        while (range_ < kTop) {
            range_ <<= 8;
            ShiftLow();
        }
    }
    // The stream: every byte the decoder takes, and no more.
    std::string Finish() {
        for (int i = 0; i < 5; ++i)
            ShiftLow();
        // The first byte out is the cache's initial 0, which no carry can reach: the decoder does not
        // take it.
        return out_.substr(1);
    }

  private:
    // Moves the top byte of low out, holding back bytes of 0xFF that a later carry would change.
    void ShiftLow() {
        if (static_cast<uint32_t>(low_) < 0xFF000000u || (low_ >> 32) != 0) {
            const uint8_t carry = static_cast<uint8_t>(low_ >> 32);
            uint8_t pending = cache_;
            do {
                out_ += static_cast<char>(static_cast<uint8_t>(pending + carry));
                pending = 0xFF;
            } while (--cacheSize_ != 0);
            cache_ = static_cast<uint8_t>(low_ >> 24);
        }
        ++cacheSize_;
        low_ = (low_ & 0x00FFFFFFu) << 8;
    }

    uint64_t low_ = 0;
    uint32_t range_ = 0xFFFFFFFFu;
    uint8_t cache_ = 0;
    uint64_t cacheSize_ = 1;
    std::string out_;
};

// Counts scaled to add up to kFrequencyTotal, every symbol that occurs keeping at least 1.
void Quantize(const uint32_t *counts, uint32_t symbols, uint32_t *frequencies) {
    uint64_t n = 0;
    for (uint32_t s = 0; s < symbols; ++s)
        n += counts[s];
    std::fill(frequencies, frequencies + symbols, 0u);
    if (n == 0) return;
    uint32_t sum = 0;
    for (uint32_t s = 0; s < symbols; ++s) {
        if (counts[s] == 0) continue;
        frequencies[s] =
            std::max<uint32_t>(1, static_cast<uint32_t>(counts[s] * uint64_t{kFrequencyTotal} / n));
        sum += frequencies[s];
    }
    auto largest = [&] {
        return static_cast<uint32_t>(std::max_element(frequencies, frequencies + symbols) - frequencies);
    };
    // At most 100 symbols of at least 1 each, so taking from the largest always finds one above 1.
    while (sum > kFrequencyTotal) {
        --frequencies[largest()];
        --sum;
    }
    frequencies[largest()] += kFrequencyTotal - sum;
}

}  // namespace

uint32_t CommonnessContext::Of(const char *word, size_t length) {
    if (length >= kMaxWord) length = kMaxWord - 1;
    size_t shared = 0;
    while (shared < lastLength_ && shared < length && last_[shared] == word[shared])
        ++shared;
    while (depth_ > 0 && prefixLength_[depth_ - 1] > shared)
        --depth_;
    const uint32_t prefix = depth_ > 0 ? prefixSymbol_[depth_ - 1] : 0;
    memcpy(last_, word, length);
    lastLength_ = length;
    return previous_ * symbols_ + prefix;
}

void CommonnessContext::Take(uint8_t symbol) {
    // Lengths grow strictly along the chain, so it holds at most 63 words; only a repeated word, which
    // no valid file has, could make it longer, and that one is not kept.
    if (depth_ < kMaxWord) {
        prefixLength_[depth_] = static_cast<uint8_t>(lastLength_);
        prefixSymbol_[depth_] = symbol;
        ++depth_;
    }
    previous_ = symbol;
}

std::string EncodeCommonness(const std::vector<std::string> &sortedWords,
                             const std::vector<uint8_t> &classes) {
    uint8_t symbolOf[kMaxClassSymbols] = {};
    bool used[kMaxClassSymbols] = {};
    for (uint8_t c : classes)
        if (c != 0 && c <= kMaxCommonness) used[c] = true;
    std::string table;
    uint32_t symbols = 1;
    for (uint32_t c = 1; c <= kMaxCommonness; ++c)
        if (used[c]) {
            symbolOf[c] = static_cast<uint8_t>(symbols++);
            table += static_cast<char>(c);
        }

    const size_t n = sortedWords.size();
    std::vector<uint32_t> contextOf(n);
    std::vector<uint8_t> symbolAt(n);
    CommonnessContext context(symbols);
    std::vector<uint32_t> counts(size_t{context.contexts()} * symbols, 0);
    for (size_t i = 0; i < n; ++i) {
        contextOf[i] = context.Of(sortedWords[i].data(), sortedWords[i].size());
        symbolAt[i] = classes[i] <= kMaxCommonness ? symbolOf[classes[i]] : 0;
        context.Take(symbolAt[i]);
        ++counts[size_t{contextOf[i]} * symbols + symbolAt[i]];
    }

    std::string out;
    PutVarint(&out, static_cast<uint32_t>(n));
    out += static_cast<char>(symbols - 1);
    out += table;
    std::vector<uint32_t> frequencies(counts.size()), starts(counts.size());
    for (uint32_t c = 0; c < context.contexts(); ++c) {
        uint32_t *f = frequencies.data() + size_t{c} * symbols;
        Quantize(counts.data() + size_t{c} * symbols, symbols, f);
        uint32_t present = 0;
        for (uint32_t s = 0; s < symbols; ++s)
            present += f[s] != 0;
        PutVarint(&out, present);
        uint32_t next = 0, start = 0, written = 0;
        for (uint32_t s = 0; s < symbols; ++s) {
            starts[size_t{c} * symbols + s] = start;
            if (f[s] == 0) continue;
            PutVarint(&out, s - next);
            // The last frequency is what the others leave of the total.
            if (++written < present) PutVarint(&out, f[s]);
            next = s + 1;
            start += f[s];
        }
    }
    RangeEncoder encoder;
    for (size_t i = 0; i < n; ++i) {
        const size_t at = size_t{contextOf[i]} * symbols + symbolAt[i];
        encoder.Encode(starts[at], frequencies[at]);
    }
    out += encoder.Finish();
    return out;
}

CommonnessDecoder::~CommonnessDecoder() {
    free(first_);
    free(symbols_);
}

bool CommonnessDecoder::Begin(const uint8_t *body, size_t size, uint32_t maxWords, const char **why) {
    p_ = body;
    end_ = body + size;
    if (!GetVarint(&p_, end_, &words_)) {
        *why = "the word count is cut off";
        return false;
    }
    if (words_ > maxWords) {
        *why = "it claims more words than the file can hold";
        return false;
    }
    if (p_ >= end_ || *p_ > kMaxCommonness) {
        *why = "the class table is cut off or longer than 99";
        return false;
    }
    classCount_ = *p_++;
    if (static_cast<size_t>(end_ - p_) < classCount_) {
        *why = "the class table is cut off";
        return false;
    }
    for (uint32_t i = 0; i < classCount_; ++i) {
        classes_[i] = *p_++;
        if (classes_[i] == 0 || classes_[i] > kMaxCommonness || (i > 0 && classes_[i] <= classes_[i - 1])) {
            *why = "the class table is not classes 1 to 99 in ascending order";
            return false;
        }
    }
    const uint32_t symbols = classCount_ + 1;
    context_ = CommonnessContext(symbols);
    const uint32_t contexts = context_.contexts();
    // Each symbol listed takes at least a byte of the body, so the body bounds how many there can be.
    const size_t capacity = std::min<size_t>(size_t{contexts} * symbols, size);
    free(first_);
    free(symbols_);
    first_ = static_cast<uint32_t *>(malloc((contexts + 1u) * sizeof(uint32_t)));
    symbols_ = static_cast<Symbol *>(malloc(std::max<size_t>(capacity, 1) * sizeof(Symbol)));
    if (!first_ || !symbols_) {
        *why = nullptr;
        return false;
    }
    uint32_t listed = 0;
    for (uint32_t c = 0; c < contexts; ++c) {
        first_[c] = listed;
        uint32_t present;
        if (!GetVarint(&p_, end_, &present)) {
            *why = "the frequency tables are cut off";
            return false;
        }
        if (present > symbols) {
            *why = "a context lists more symbols than there are";
            return false;
        }
        uint32_t next = 0, total = 0;
        for (uint32_t k = 0; k < present; ++k) {
            uint32_t gap, frequency;
            if (!GetVarint(&p_, end_, &gap)) {
                *why = "the frequency tables are cut off";
                return false;
            }
            if (gap >= symbols - next) {
                *why = "a context lists a symbol beyond the class table";
                return false;
            }
            if (k + 1 < present) {
                // Each frequency is at least 1 and leaves at least 1 of the total for the last symbol.
                if (!GetVarint(&p_, end_, &frequency)) {
                    *why = "the frequency tables are cut off";
                    return false;
                }
                if (frequency == 0 || frequency >= kFrequencyTotal - total) {
                    *why = "the frequencies of a context do not add up to 4096";
                    return false;
                }
            } else {
                frequency = kFrequencyTotal - total;
            }
            if (listed >= capacity) {
                *why = "the frequency tables are cut off";
                return false;
            }
            symbols_[listed++] = {static_cast<uint16_t>(total), static_cast<uint16_t>(frequency),
                                  static_cast<uint8_t>(next + gap)};
            next += gap + 1;
            total += frequency;
        }
    }
    first_[contexts] = listed;
    if (static_cast<size_t>(end_ - p_) < kStreamStart) {
        *why = "the stream ends early";
        return false;
    }
    code_ = 0;
    for (size_t i = 0; i < kStreamStart; ++i)
        code_ = code_ << 8 | *p_++;
    range_ = 0xFFFFFFFFu;
    taken_ = 0;
    return true;
}

bool CommonnessDecoder::NextByte(uint8_t *byte) {
    if (p_ >= end_) return false;
    *byte = *p_++;
    return true;
}

bool CommonnessDecoder::Next(const char *word, size_t length, uint8_t *commonness, const char **why) {
    if (taken_ >= words_) {
        *why = "the file has more words than it covers";
        return false;
    }
    const uint32_t c = context_.Of(word, length);
    const uint32_t r = range_ >> kFrequencyBits;  // at least 2^12: the range stays at 2^24 or more
    const uint32_t target = code_ / r;
    const Symbol *found = nullptr;
    if (target < kFrequencyTotal)
        for (uint32_t k = first_[c]; k < first_[c + 1] && !found; ++k)
            if (target >= symbols_[k].start && target - symbols_[k].start < symbols_[k].frequency)
                found = &symbols_[k];
    if (!found) {
        *why = "the stream holds a symbol its context does not have";
        return false;
    }
    // code < r * (start + frequency), so what is left is below the new range.
    code_ -= r * found->start;
    range_ = r * found->frequency;
    while (range_ < kTop) {
        uint8_t byte;
        if (!NextByte(&byte)) {
            *why = "the stream ends early";
            return false;
        }
        code_ = code_ << 8 | byte;
        range_ <<= 8;
    }
    context_.Take(found->symbol);
    ++taken_;
    *commonness = found->symbol == 0 ? 0 : classes_[found->symbol - 1];
    return true;
}

bool CommonnessDecoder::Finish(uint32_t wordsTaken, const char **why) const {
    if (wordsTaken != words_ || taken_ != words_) {
        *why = "it covers more words than the file has";
        return false;
    }
    if (p_ != end_) {
        *why = "the stream goes on after the last word";
        return false;
    }
    return true;
}

}  // namespace orta::clex
