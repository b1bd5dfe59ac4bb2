// The character tables of code page 1252 and everything built on them: the case mapping, the two
// comparisons, the case predicates of the checking rules, the case transfer and the working word.
// The tables are computed at compile time from ranges so that each rule is written once.

#include <string.h>

#include <array>

#include "engine/orta.h"
#include "engine/orta_chars.h"
#include "engine/short_copy.h"

namespace {

constexpr uint8_t kCapital = CC_LETTER | CC_UPPER;
constexpr uint8_t kSmall = CC_LETTER | CC_LOWER;

struct Range {
    int first, last;
    uint8_t cls;
};

// Ranges not listed are class 0: 00-08, 0B, 0C, 0E-1F, 80-91 (but for the letters below), 9D-A0.
// A0, the no-break space, is deliberately class 0, so it neither joins nor breaks anything by itself.
constexpr Range kClassRanges[] = {
    {0x09, 0x0A, CC_SPACE},
    {0x0D, 0x0D, CC_SPACE},
    {0x20, 0x20, CC_SPACE},
    {0x21, 0x2F, CC_PUNCT},
    {0x3A, 0x40, CC_PUNCT},
    {0x5B, 0x60, CC_PUNCT},
    {0x7B, 0x7F, CC_PUNCT},
    {0x92, 0x9C, CC_PUNCT},
    {0xA1, 0xBF, CC_PUNCT},
    {0xD7, 0xD7, CC_PUNCT},
    {0xF7, 0xF7, CC_PUNCT},
    {0x30, 0x39, CC_DIGIT},
    {0x41, 0x5A, kCapital},
    {0x61, 0x7A, kSmall},
    {0xC0, 0xD6, kCapital},
    {0xD8, 0xDF, kCapital},
    {0xE0, 0xF6, kSmall},
    {0xF8, 0xFF, kSmall},
    // Š Œ Ž and š œ ž: letters of French and other recipes (bœuf, œufs). Applied after the punctuation
    // run 92-9C so that 9A and 9C become letters.
    {0x8A, 0x8A, kCapital},
    {0x8C, 0x8C, kCapital},
    {0x8E, 0x8E, kCapital},
    {0x9A, 0x9A, kSmall},
    {0x9C, 0x9C, kSmall},
    {0x9E, 0x9E, kSmall},
};

constexpr Range kVowelRanges[] = {
    {'A', 'A', 0},   {'E', 'E', 0},   {'I', 'I', 0},   {'O', 'O', 0},   {'U', 'U', 0},
    {'a', 'a', 0},   {'e', 'e', 0},   {'i', 'i', 0},   {'o', 'o', 0},   {'u', 'u', 0},
    {0xC0, 0xC6, 0}, {0xC8, 0xCF, 0}, {0xD2, 0xD6, 0}, {0xD8, 0xDC, 0}, {0xE0, 0xE6, 0},
    {0xE8, 0xF0, 0}, {0xF2, 0xF6, 0}, {0xF8, 0xFC, 0}, {0x8C, 0x8C, 0}, {0x9C, 0x9C, 0},
};

// The base letter of each accented letter; plain a-z and A-Z are handled by rule.
struct BaseRange {
    int first, last;
    char base;
};
constexpr BaseRange kBaseRanges[] = {
    {0xC0, 0xC6, 'a'}, {0xE0, 0xE6, 'a'}, {0xC7, 0xC7, 'c'}, {0xE7, 0xE7, 'c'}, {0xC8, 0xCB, 'e'},
    {0xE8, 0xEB, 'e'}, {0xCC, 0xCF, 'i'}, {0xEC, 0xEF, 'i'}, {0xD1, 0xD1, 'n'}, {0xF1, 0xF1, 'n'},
    {0xD2, 0xD6, 'o'}, {0xD8, 0xD8, 'o'}, {0xF2, 0xF6, 'o'}, {0xF8, 0xF8, 'o'}, {0xD9, 0xDC, 'u'},
    {0xF9, 0xFC, 'u'}, {0xDD, 0xDD, 'y'}, {0xFD, 0xFD, 'y'}, {0xFF, 0xFF, 'y'}, {0xDF, 0xDF, 's'},
    {0x8A, 0x8A, 's'}, {0x9A, 0x9A, 's'}, {0x8C, 0x8C, 'o'}, {0x9C, 0x9C, 'o'}, {0x8E, 0x8E, 'z'},
    {0x9E, 0x9E, 'z'},
};

constexpr std::array<uint8_t, 256> MakeClassTable() {
    std::array<uint8_t, 256> t{};
    for (const Range &r : kClassRanges)
        for (int c = r.first; c <= r.last; ++c)
            t[c] = r.cls;
    for (const Range &r : kVowelRanges)
        for (int c = r.first; c <= r.last; ++c)
            t[c] |= CC_VOWEL;
    return t;
}

constexpr std::array<uint8_t, 256> MakeBaseTable() {
    std::array<uint8_t, 256> t{};
    for (int c = 'a'; c <= 'z'; ++c)
        t[c] = static_cast<uint8_t>(c);
    for (int c = 'A'; c <= 'Z'; ++c)
        t[c] = static_cast<uint8_t>(c - 'A' + 'a');
    for (const BaseRange &r : kBaseRanges)
        for (int c = r.first; c <= r.last; ++c)
            t[c] = static_cast<uint8_t>(r.base);
    return t;
}

constexpr std::array<uint8_t, 256> kClass = MakeClassTable();
constexpr std::array<uint8_t, 256> kBase = MakeBaseTable();

// Š Œ Ž sit 16 below their small forms; every other pair is 32 apart (DF-FF and D0-F0 included).
constexpr int CaseDistance(uint8_t c) {
    return (c >= 0x80 && c < 0xA0) ? 16 : 32;
}

inline uint8_t U(char c) {
    return static_cast<uint8_t>(c);
}

}  // namespace

extern "C" {

// Exposed as plain arrays so that C callers and hot loops index them directly; filled from the
// compile-time tables above.
#define ORTA_E8(t, i) t[i], t[i + 1], t[i + 2], t[i + 3], t[i + 4], t[i + 5], t[i + 6], t[i + 7]
#define ORTA_E64(t, i)                                                                            \
    ORTA_E8(t, i), ORTA_E8(t, i + 8), ORTA_E8(t, i + 16), ORTA_E8(t, i + 24), ORTA_E8(t, i + 32), \
        ORTA_E8(t, i + 40), ORTA_E8(t, i + 48), ORTA_E8(t, i + 56)
#define ORTA_E256(t) ORTA_E64(t, 0), ORTA_E64(t, 64), ORTA_E64(t, 128), ORTA_E64(t, 192)
const uint8_t CharClass[256] = {ORTA_E256(kClass)};
const uint8_t BaseLetter[256] = {ORTA_E256(kBase)};
#undef ORTA_E256
#undef ORTA_E64
#undef ORTA_E8

int IsApostrophe(uint8_t c) {
    return ORTA_IS_APOSTROPHE(c);
}

int HasApostrophe(const char *word) {
    for (; *word; ++word) {
        if (ORTA_IS_APOSTROPHE(U(*word))) return 1;
    }
    return 0;
}

void SetApostrophes(char *word, uint8_t apostrophe) {
    for (; *word; ++word)
        if (IsApostrophe(U(*word))) *word = static_cast<char>(apostrophe);
}

void MatchApostrophes(const char *written, char *other) {
    bool straight = false, curly = false;
    for (; *written; ++written) {
        straight |= U(*written) == ORTA_APOSTROPHE;
        curly |= U(*written) == ORTA_RIGHT_QUOTE;
    }
    if (straight != curly) SetApostrophes(other, straight ? ORTA_APOSTROPHE : ORTA_RIGHT_QUOTE);
}

int IsWordStartChar(uint8_t c) {
    return ORTA_IS_WORD_START(c);
}

uint8_t ToSmallLetter(uint8_t c) {
    return (CharClass[c] & CC_UPPER) ? static_cast<uint8_t>(c + CaseDistance(c)) : c;
}

uint8_t ToCapitalLetter(uint8_t c) {
    return (CharClass[c] & CC_LOWER) ? static_cast<uint8_t>(c - CaseDistance(c)) : c;
}

int CompareExact(const char *a, const char *b) {
    for (;; ++a, ++b) {
        uint8_t ca = U(*a), cb = U(*b);
        if (ca != cb) return ca > cb ? 1 : -1;
        if (ca == 0) return 0;
    }
}

int CompareNoCase(const char *a, const char *b) {
    for (;; ++a, ++b) {
        uint8_t ca = ToSmallLetter(U(*a)), cb = ToSmallLetter(U(*b));
        if (ca != cb) return ca > cb ? 1 : -1;
        if (ca == 0) return 0;
    }
}

int HasCapitalInitial(const char *word) {
    return (CharClass[U(word[0])] & CC_UPPER) != 0;
}

int HasSmallInitial(const char *word) {
    return (CharClass[U(word[0])] & CC_LOWER) != 0;
}

int IsAllCapitals(const char *word) {
    for (; *word; ++word)
        if (!(CharClass[U(*word)] & CC_UPPER)) return 0;
    return 1;
}

int HasCapitalLettersOnly(const char *word) {
    for (; *word; ++word) {
        uint8_t cls = CharClass[U(*word)];
        if ((cls & CC_LETTER) && !(cls & CC_UPPER)) return 0;
    }
    return 1;
}

int HasDigit(const char *word) {
    for (; *word; ++word)
        if (CharClass[U(*word)] & CC_DIGIT) return 1;
    return 0;
}

int HasLetter(const char *word) {
    for (; *word; ++word)
        if (CharClass[U(*word)] & CC_LETTER) return 1;
    return 0;
}

int IsMixedCase(const char *word) {
    return IsMixedCaseRange(word, StrLength(word));
}

int IsMixedCaseRange(const char *word, size_t length) {
    if (length == 0) return 0;
    size_t i = 1;
    while (i < length && !(CharClass[U(word[i])] & CC_LETTER))
        ++i;
    if (i == length) return 0;
    const bool expectSmall = (CharClass[U(word[i])] & CC_LOWER) != 0;
    for (; i < length; ++i) {
        if (IsApostrophe(U(word[i]))) continue;
        uint8_t cls = CharClass[U(word[i])];
        if (expectSmall ? (cls & CC_UPPER) : (cls & CC_LOWER)) return 1;
    }
    return 0;
}

void TransferCase(const char *word, char *replacement) {
    if (CompareNoCase(word, replacement) == 0 && !HasCapitalInitial(word)) return;
    if (HasCapitalLettersOnly(word)) {
        for (char *p = replacement; *p; ++p)
            *p = static_cast<char>(ToCapitalLetter(U(*p)));
    } else if (HasCapitalInitial(word) && (CharClass[U(replacement[0])] & CC_LOWER)) {
        replacement[0] = static_cast<char>(ToCapitalLetter(U(replacement[0])));
    }
}

size_t MakeWorkingWordOf(const char *word, size_t length, uint32_t options, char *out) {
    size_t n = length < ORTA_WORD_SIZE - 1 ? length : ORTA_WORD_SIZE - 1;
    orta::CopyShort(out, word, n);
    out[n] = '\0';
    if (!(options & StripPossessives) || n < 2) return n;
    const uint8_t last = U(out[n - 1]), before = U(out[n - 2]);
    const bool lastIsS = last == 's' || last == 'S';
    const bool beforeIsS = before == 's' || before == 'S';
    size_t cut = 0;
    if (lastIsS && ORTA_IS_APOSTROPHE(before)) {
        cut = 2;  // cook's -> cook
    } else if (ORTA_IS_APOSTROPHE(last) && beforeIsS) {
        cut = 2;  // cooks' -> cook
    } else if (ORTA_IS_APOSTROPHE(last)) {
        cut = 1;
    }
    for (; cut > 0; --cut)
        out[--n] = '\0';
    return n;
}

void MakeWorkingWord(const char *word, uint32_t options, char *out) {
    MakeWorkingWordOf(word, strnlen(word, ORTA_WORD_SIZE - 1), options, out);
}

}  // extern "C"
