// Word shapes that checking recognises from their bytes alone: quantities such as 1.5kg, 425°F, 10.30am,
// 9x13, 1990s and the ordinals of the session's language, and the skip rules of checking over a word
// too long to copy (the same rules as the case predicates of orta_chars.h, over a counted word).

#include "engine/word_shapes.h"

#include "engine/orta.h"
#include "engine/orta_chars.h"

namespace orta {

namespace {

inline uint8_t U(char c) {
    return static_cast<uint8_t>(c);
}

inline bool IsAsciiDigit(uint8_t c) {
    return c >= '0' && c <= '9';
}

// A counted piece of a word, compared without case.
struct Piece {
    const char *p;
    uint32_t n;

    bool Is(const char *s) const {
        uint32_t i = 0;
        for (; i < n && s[i]; ++i)
            if (ToSmallLetter(U(p[i])) != U(s[i])) return false;
        return i == n && !s[i];
    }
    bool IsOneOf(const char *const *list) const {
        for (; *list; ++list)
            if (Is(*list)) return true;
        return false;
    }
};

// Digits from *i on, then optionally a full stop and more digits (1.5, 10.30). The end of the number,
// or false when there is no digit at *i.
bool TakeNumber(Piece w, uint32_t *i) {
    uint32_t j = *i;
    if (j >= w.n || !IsAsciiDigit(U(w.p[j]))) return false;
    while (j < w.n && IsAsciiDigit(U(w.p[j])))
        ++j;
    if (j + 1 < w.n && w.p[j] == '.' && IsAsciiDigit(U(w.p[j + 1]))) {
        j += 2;
        while (j < w.n && IsAsciiDigit(U(w.p[j])))
            ++j;
    }
    *i = j;
    return true;
}

// Metric and US cooking units, temperatures, and times.
const char *const kUnits[] = {"g", "kg",  "mg",   "ml",  "cl",  "dl",   "l",  "cm",  "mm",
                              "m", "oz",  "lb",   "lbs", "tsp", "tbsp", "qt", "pt",  "f",
                              "c", "min", "mins", "hr",  "hrs", "h",    "s",  "sec", nullptr};
const char *const kClock[] = {"am", "pm", nullptr};

// 9x13, 2x, 20x30cm: after the first number, x and either nothing, or numbers joined by x and a unit.
bool IsDimension(Piece rest) {
    if (rest.n == 0 || ToSmallLetter(U(rest.p[0])) != 'x') return false;
    if (rest.n == 1) return true;
    uint32_t i = 1;
    for (;;) {
        if (!TakeNumber(rest, &i)) return false;
        if (i + 1 < rest.n && ToSmallLetter(U(rest.p[i])) == 'x' && IsAsciiDigit(U(rest.p[i + 1]))) {
            ++i;
            continue;
        }
        break;
    }
    const Piece unit{rest.p + i, rest.n - i};
    return unit.n == 0 || unit.IsOneOf(kUnits);
}

// 18h30: hours, h and two digits of minutes.
bool IsHoursAndMinutes(Piece rest) {
    return rest.n == 3 && ToSmallLetter(U(rest.p[0])) == 'h' && IsAsciiDigit(U(rest.p[1])) &&
           IsAsciiDigit(U(rest.p[2]));
}

// 1990s, 90s, 1990's: two or four digits ending in 0, then s (with or without an apostrophe).
bool IsDecade(Piece number, Piece rest) {
    if ((number.n != 2 && number.n != 4) || number.p[number.n - 1] != '0') return false;
    for (uint32_t i = 0; i < number.n; ++i)
        if (!IsAsciiDigit(U(number.p[i]))) return false;
    if (rest.Is("s")) return true;
    return rest.n == 2 && IsApostrophe(U(rest.p[0])) && ToSmallLetter(U(rest.p[1])) == 's';
}

bool IsEnglishOrdinal(Piece number, Piece rest) {
    const uint32_t last = U(number.p[number.n - 1]) - '0';
    const uint32_t tens = number.n >= 2 ? U(number.p[number.n - 2]) - '0' : 0;
    const char *suffix = "th";
    if (tens != 1) {
        if (last == 1) suffix = "st";
        if (last == 2) suffix = "nd";
        if (last == 3) suffix = "rd";
    }
    return rest.Is(suffix);
}

// 1er 1re 1ère, 2e 2ème, 2nd 2nde (second, seconde).
bool IsFrenchOrdinal(Piece number, Piece rest) {
    const bool one = number.Is("1"), two = number.Is("2");
    static const char *const kFirst[] = {"er", "re", "\xE8re", nullptr};
    static const char *const kOthers[] = {"e", "\xE8me", nullptr};
    static const char *const kSecond[] = {"nd", "nde", nullptr};
    if (one) return rest.IsOneOf(kFirst);
    if (two && rest.IsOneOf(kSecond)) return true;
    return rest.IsOneOf(kOthers);
}

// An ordinal: a whole number and the suffix its language writes for that number.
bool IsOrdinal(Piece number, Piece rest, int16_t language) {
    for (uint32_t i = 0; i < number.n; ++i)
        if (!IsAsciiDigit(U(number.p[i]))) return false;
    const char code[3] = {static_cast<char>(ToSmallLetter(static_cast<uint8_t>(language >> 8))),
                          static_cast<char>(ToSmallLetter(static_cast<uint8_t>(language))), '\0'};
    const Piece lang{code, 2};
    // English as written in the United States, the United Kingdom, Canada and Australia.
    if (lang.Is("am") || lang.Is("br") || lang.Is("cn") || lang.Is("au")) return IsEnglishOrdinal(number, rest);
    if (lang.Is("fr")) return IsFrenchOrdinal(number, rest);
    return false;
}

}  // namespace

bool IsQuantity(const char *text, uint32_t start, uint32_t length, int16_t language) {
    const Piece w{text + start, length};
    // 425°F, 180°C: the scan reads the unit alone, after the degree sign after a digit.
    static const char *const kDegrees[] = {"f", "c", nullptr};
    if (w.IsOneOf(kDegrees) && start >= 2 && U(text[start - 1]) == 0xB0 && IsAsciiDigit(U(text[start - 2])))
        return true;

    uint32_t i = 0;
    if (!TakeNumber(w, &i)) return false;
    const Piece number{w.p, i};
    // A range, 3-4cm (the scan keeps it whole only when hyphens do not split).
    if (i + 1 < w.n && w.p[i] == '-' && IsAsciiDigit(U(w.p[i + 1]))) {
        ++i;
        TakeNumber(w, &i);
    }
    const bool plainNumber = i == number.n;
    const Piece rest{w.p + i, w.n - i};
    if (rest.n == 0) return false;
    if (rest.IsOneOf(kUnits) || rest.IsOneOf(kClock) || IsHoursAndMinutes(rest) || IsDimension(rest))
        return true;
    return plainNumber && (IsDecade(number, rest) || IsOrdinal(number, rest, language));
}

bool RangeHasLetter(const char *word, uint32_t length) {
    for (uint32_t i = 0; i < length; ++i)
        if (CharClass[U(word[i])] & CC_LETTER) return true;
    return false;
}

bool SkipRulePassesOver(const char *word, uint32_t length, uint32_t mask) {
    if (!(mask & kSkipRules)) return false;
    bool digit = false, allCapitals = true;
    for (uint32_t i = 0; i < length; ++i) {
        const uint8_t cls = CharClass[U(word[i])];
        digit |= (cls & CC_DIGIT) != 0;
        allCapitals &= (cls & CC_UPPER) != 0;
    }
    const bool capitalInitial = length > 0 && (CharClass[U(word[0])] & CC_UPPER) != 0;
    return ((mask & IgnoreCappedWords) && capitalInitial) ||
           ((mask & IgnoreMixedCase) && IsMixedCaseRange(word, length)) ||
           ((mask & IgnoreMixedDigits) && digit) || ((mask & IgnoreAllCapsWords) && allCapitals);
}

}  // namespace orta
