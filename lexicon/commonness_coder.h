// The body of the commonness section (section 7) of a compressed lexicon: a class of 1 to 99 (0: none)
// for each word, in the order of the words, range-coded with static frequencies under a context made of
// the words before it. Shared by the writer, which encodes, and the reader, which decodes while it walks
// the words of the file; FORMAT.md beside this file describes the bytes and what the decoder checks.
#ifndef ORTA_LEXICON_COMMONNESS_CODER_H
#define ORTA_LEXICON_COMMONNESS_CODER_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "lexicon/compressed_format.h"

namespace orta::clex {

inline constexpr uint32_t kMaxClassSymbols = 1 + kMaxCommonness;  // symbol 0 and one for each class
inline constexpr uint32_t kFrequencyBits = 12;                    // each context's frequencies add up to 4096
inline constexpr uint32_t kFrequencyTotal = 1u << kFrequencyBits;

// The context of each word: the symbol of the word before it in the file's order and the symbol of the
// nearest word before it that is a prefix of it (0 when there is none). Both sides feed it the same
// words and symbols in the same order, so they agree on every context.
class CommonnessContext {
  public:
    explicit CommonnessContext(uint32_t symbols) : symbols_(symbols) {}

    uint32_t contexts() const { return symbols_ * symbols_; }
    // The context of the next word (length bytes, at most 63): 0 to contexts() - 1.
    uint32_t Of(const char *word, size_t length);
    // The symbol of the word last given to Of.
    void Take(uint8_t symbol);

  private:
    static constexpr size_t kMaxWord = 64;
    uint32_t symbols_;
    uint8_t previous_ = 0;
    // The prefixes of the last word that are words, shortest first: their lengths and symbols. Every one
    // is a prefix of last_, so a word's prefixes among them are those not longer than what it shares
    // with last_.
    uint8_t prefixLength_[kMaxWord] = {}, prefixSymbol_[kMaxWord] = {};
    size_t depth_ = 0;
    char last_[kMaxWord] = {};
    size_t lastLength_ = 0;
};

// The body for these words (sorted by unsigned bytes, unique, each of 1 to 63 bytes) and their classes
// (one for each word, 0 to 99).
std::string EncodeCommonness(const std::vector<std::string> &sortedWords,
                             const std::vector<uint8_t> &classes);

// Decodes a body word by word. Every count, symbol and frequency is checked before it is used; a body
// that breaks a rule gives false with the reason in *why, and nothing more is decoded.
class CommonnessDecoder {
  public:
    CommonnessDecoder() = default;
    ~CommonnessDecoder();
    CommonnessDecoder(const CommonnessDecoder &) = delete;
    CommonnessDecoder &operator=(const CommonnessDecoder &) = delete;

    // Reads the word count, the class table and the frequencies. maxWords bounds the word count the body
    // may claim (the words the file can hold), before the caller allocates anything of that size. False
    // with *why, or with *why null when memory ran out.
    bool Begin(const uint8_t *body, size_t size, uint32_t maxWords, const char **why);
    uint32_t words() const { return words_; }
    uint32_t classCount() const { return classCount_; }
    const uint8_t *classes() const { return classes_; }  // the class of symbol s + 1, ascending

    // The class (0 to 99) of the next word of the file.
    bool Next(const char *word, size_t length, uint8_t *commonness, const char **why);
    // After the last word: true when the body covered exactly that many words and its stream ended
    // exactly there.
    bool Finish(uint32_t wordsTaken, const char **why) const;

  private:
    struct Symbol {
        uint16_t start, frequency;
        uint8_t symbol;
    };
    bool NextByte(uint8_t *byte);

    const uint8_t *p_ = nullptr, *end_ = nullptr;
    uint32_t words_ = 0, taken_ = 0;
    uint32_t classCount_ = 0;
    uint8_t classes_[kMaxCommonness] = {};
    // For each context, its symbols of frequency above 0: [first_[c], first_[c + 1]) of symbols_.
    uint32_t *first_ = nullptr;
    Symbol *symbols_ = nullptr;
    CommonnessContext context_{1};
    uint32_t range_ = 0, code_ = 0;
};

}  // namespace orta::clex

#endif  // ORTA_LEXICON_COMMONNESS_CODER_H
