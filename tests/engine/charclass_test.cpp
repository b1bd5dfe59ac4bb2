// Character classes, case forms, case predicates, bounded strings and the working word of code page 1252.
// The expected tables are built here from byte ranges, independently of the engine's own tables, and
// compared over all 256 byte values.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/orta.h"
#include "engine/orta_chars.h"
#include "engine/short_copy.h"

namespace {

// These bits combine with OR, so an expected entry is a full mask: 'A' is kLetter | kUpper |
// kVowel. Digits, punctuation and spaces each carry a single bit. The tests compare whole masks,
// so an extra bit fails as surely as a lacking one.
constexpr uint8_t kLetter = CC_LETTER, kDigit = CC_DIGIT, kPunct = CC_PUNCT, kSpace = CC_SPACE,
                  kLower = CC_LOWER, kUpper = CC_UPPER, kVowel = CC_VOWEL;

// Takes a byte value from 0 to 255 and gives two capital hex digits for the failure messages. 0x9C
// becomes "0x9C", which with its terminator fits easily in 8 bytes.
std::string Hex(int b) {
    char s[8];
    snprintf(s, sizeof s, "0x%02X", b);
    return s;
}

// Both ends are included and earlier contents are overwritten. The counter is an int because a
// uint8_t would wrap from 255 to 0 and a range ending at 0xFF would never finish.
void Fill(std::array<uint8_t, 256> &t, int lo, int hi, uint8_t value) {
    for (int b = lo; b <= hi; ++b)
        t[b] = value;
}
// Keeps the bits already present, so it has to run after the Fill that covers the same range; a
// later Fill would wipe out what was added here.
void Add(std::array<uint8_t, 256> &t, int lo, int hi, uint8_t bits) {
    for (int b = lo; b <= hi; ++b)
        t[b] |= bits;
}

// The class of every byte, from the ranges of code page 1252, with S/s, OE/oe and Z/z as letters.
std::array<uint8_t, 256> ExpectedClasses() {
    std::array<uint8_t, 256> t{};  // every byte not named below has class 0
    // Tab, line feed, carriage return and blank are the spaces. 0x0B and 0x0C lie between them and
    // keep class 0.
    Fill(t, 0x09, 0x0A, kSpace);
    Fill(t, 0x0D, 0x0D, kSpace);
    Fill(t, 0x20, 0x20, kSpace);
    Fill(t, 0x21, 0x2F, kPunct);
    Fill(t, 0x3A, 0x40, kPunct);
    Fill(t, 0x5B, 0x60, kPunct);
    // The range runs through 0x7F, so the DEL control code counts as punctuation while the codes
    // below 0x20 do not.
    Fill(t, 0x7B, 0x7F, kPunct);
    Fill(t, 0x30, 0x39, kDigit);
    Fill(t, 'A', 'Z', kLetter | kUpper);
    Fill(t, 'a', 'z', kLetter | kLower);
    // This comes after the two letter fills, which would otherwise erase the vowel bit. Y and y
    // are not in the list and stay consonants.
    for (const char *v = "AEIOUaeiou"; *v; ++v)
        t[static_cast<uint8_t>(*v)] |= kVowel;
    // The range deliberately covers 0x9A and 0x9C too; the assignments at the end replace those
    // two entries with letters. 0x80 to 0x91 get no class here, and neither do 0x9D to 0xA0.
    Fill(t, 0x92, 0x9C, kPunct);
    Fill(t, 0xA1, 0xBF, kPunct);
    // The capitals stop at 0xD6 and resume at 0xD8 because 0xD7 is the multiplication sign. The
    // small letters have the same gap at 0xF7, the division sign.
    Fill(t, 0xC0, 0xD6, kLetter | kUpper);
    Fill(t, 0xD8, 0xDF, kLetter | kUpper);
    // The gaps between the vowel ranges are consonants: 0xC7 is a c with cedilla, 0xD0 and 0xD1
    // follow the i forms, and everything from 0xDD on is left out.
    Add(t, 0xC0, 0xC6, kVowel);
    Add(t, 0xC8, 0xCF, kVowel);
    Add(t, 0xD2, 0xD6, kVowel);
    Add(t, 0xD8, 0xDC, kVowel);
    Fill(t, 0xD7, 0xD7, kPunct);
    Fill(t, 0xF7, 0xF7, kPunct);
    Fill(t, 0xE0, 0xF6, kLetter | kLower);
    Fill(t, 0xF8, 0xFF, kLetter | kLower);
    Add(t, 0xE0, 0xE6, kVowel);
    // This range reaches 0xF0, whereas its counterpart among the capitals ends at 0xCF, not 0xD0.
    // The small half is therefore not a plain copy of the capital half shifted by 32.
    Add(t, 0xE8, 0xF0, kVowel);
    Add(t, 0xF2, 0xF6, kVowel);
    Add(t, 0xF8, 0xFC, kVowel);
    // The three letter pairs that the old table left out: capitals at 8A 8C 8E, small forms 16 higher.
    t[0x8A] = kLetter | kUpper;
    // Plain assignment matters in this group: 0x9A and 0x9C were filled as punctuation above, and
    // OR would leave that bit set beside the letter bits.
    t[0x8C] = kLetter | kUpper | kVowel;
    t[0x8E] = kLetter | kUpper;
    t[0x9A] = kLetter | kLower;
    t[0x9C] = kLetter | kLower | kVowel;
    t[0x9E] = kLetter | kLower;
    return t;
}

// Maps each letter to the small unaccented letter it is built on, so 0xC9 and 0xE9 both give 'e'.
// Bytes without such a letter keep 0; besides digits and signs, these include the letters 0xD0,
// 0xDE, 0xF0 and 0xFE.
std::array<uint8_t, 256> ExpectedBaseLetters() {
    std::array<uint8_t, 256> t{};
    for (int c = 'a'; c <= 'z'; ++c) {
        t[c] = static_cast<uint8_t>(c);
        // An ASCII capital lies 32 below its small letter, so 'a' (97) also fills entry 65, 'A'.
        // The stored value is the small letter in both cases.
        t[c - 32] = static_cast<uint8_t>(c);
    }
    Fill(t, 0xC0, 0xC6, 'a');
    Fill(t, 0xE0, 0xE6, 'a');
    Fill(t, 0xC7, 0xC7, 'c');
    Fill(t, 0xE7, 0xE7, 'c');
    Fill(t, 0xC8, 0xCB, 'e');
    Fill(t, 0xE8, 0xEB, 'e');
    Fill(t, 0xCC, 0xCF, 'i');
    Fill(t, 0xEC, 0xEF, 'i');
    Fill(t, 0xD1, 0xD1, 'n');
    Fill(t, 0xF1, 0xF1, 'n');
    Fill(t, 0xD2, 0xD6, 'o');
    Fill(t, 0xD8, 0xD8, 'o');
    Fill(t, 0xF2, 0xF6, 'o');
    Fill(t, 0xF8, 0xF8, 'o');
    Fill(t, 0xD9, 0xDC, 'u');
    Fill(t, 0xF9, 0xFC, 'u');
    // 0xFF gives y although its capital partner in the case mapping is 0xDF, whose base letter is
    // s. That pair is the exception in the round trip test below.
    t[0xDD] = t[0xFD] = t[0xFF] = 'y';
    t[0xDF] = 's';
    t[0x8A] = t[0x9A] = 's';
    // A ligature is reduced to its first letter: oe gives o here, just as 0xC6 and 0xE6 gave a in
    // the fills above.
    t[0x8C] = t[0x9C] = 'o';
    t[0x8E] = t[0x9E] = 'z';
    return t;
}

TEST(CharClassTable, EveryByteHasItsTabledClass) {
    const auto expected = ExpectedClasses();
    // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run lists every wrong
    // byte of the table.
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(CharClass[b], expected[b]) << "byte " << Hex(b);
    }
}

TEST(CharClassTable, EveryByteHasItsTabledBaseLetter) {
    const auto expected = ExpectedBaseLetters();
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(BaseLetter[b], expected[b]) << "byte " << Hex(b);
    }
}

// The bytes the word rules depend on, spelled out so that a failure names the rule that breaks.
TEST(CharClassTable, BytesThatWordRulesDependOn) {
    EXPECT_EQ(CharClass[0xA0], 0) << "no-break space is neither space nor punctuation";
    EXPECT_EQ(CharClass[0x27], kPunct);
    EXPECT_EQ(CharClass[0x92], kPunct);
    EXPECT_EQ(CharClass[0xDF], kLetter | kUpper) << "DF is a capital, not a small letter";
    EXPECT_EQ(CharClass[0xF0], kLetter | kLower | kVowel);
    EXPECT_EQ(CharClass[0xD0], kLetter | kUpper) << "D0 is a consonant although F0 is a vowel";
    EXPECT_EQ(CharClass[0x9C], kLetter | kLower | kVowel) << "oe must be a small vowel";
    // These four bytes are letters by class and still have no base letter. Code that looks up
    // BaseLetter must be ready for 0 even after a letter test has passed.
    EXPECT_EQ(BaseLetter[0xD0], 0);
    EXPECT_EQ(BaseLetter[0xF0], 0);
    EXPECT_EQ(BaseLetter[0xDE], 0);
    EXPECT_EQ(BaseLetter[0xFE], 0);
}

TEST(CharClassTable, ApostropheAndWordStartPredicates) {
    const auto classes = ExpectedClasses();
    for (int b = 0; b < 256; ++b) {
        const uint8_t c = static_cast<uint8_t>(b);
        // The comparison with 0 turns the result into a truth value, so a predicate may report
        // success with any nonzero number. The loop also proves that the grave accent 0x60 and the
        // left quotation mark 0x91 are refused.
        EXPECT_EQ(IsApostrophe(c) != 0, b == 0x27 || b == 0x92) << "byte " << Hex(b);
        // A word may start with a letter or a digit. An apostrophe may not start one, since its
        // class is punctuation.
        EXPECT_EQ(IsWordStartChar(c) != 0, (classes[b] & (kLetter | kDigit)) != 0) << "byte " << Hex(b);
    }
}

// The one case mapping: capitals 32 below their small forms, except the three late pairs at 16.
TEST(CaseConversion, AllBytesFollowTheClassTable) {
    const auto classes = ExpectedClasses();
    for (int b = 0; b < 256; ++b) {
        const uint8_t c = static_cast<uint8_t>(b);
        const int step =
            (b == 0x8A || b == 0x8C || b == 0x8E || b == 0x9A || b == 0x9C || b == 0x9E) ? 16 : 32;
        // The expected result follows from the class and the step: 0xC9 + 32 is 0xE9, and 0x8A +
        // 16 is 0x9A. A byte that is not a capital must come back unchanged, and the next line
        // asks the same for bytes that are not small letters.
        const int small = (classes[b] & kUpper) ? b + step : b;
        const int capital = (classes[b] & kLower) ? b - step : b;
        EXPECT_EQ(ToSmallLetter(c), small) << "byte " << Hex(b);
        EXPECT_EQ(ToCapitalLetter(c), capital) << "byte " << Hex(b);
    }
}

TEST(CaseConversion, NamedPairs) {
    struct Case {
        int capital, small;
    };
    const Case pairs[] = {{'A', 'a'},   {'Z', 'z'},   {0xC9, 0xE9}, {0xDF, 0xFF}, {0xD0, 0xF0},
                          {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8E, 0x9E}, {0xC0, 0xE0}, {0xDE, 0xFE}};
    // Each pair is checked in both directions and then against its own target case, because
    // converting a letter that already has the wanted case must not move it a second time.
    for (const Case &p : pairs) {
        SCOPED_TRACE(Hex(p.capital) + "/" + Hex(p.small));
        EXPECT_EQ(ToSmallLetter(static_cast<uint8_t>(p.capital)), p.small);
        EXPECT_EQ(ToCapitalLetter(static_cast<uint8_t>(p.small)), p.capital);
        EXPECT_EQ(ToSmallLetter(static_cast<uint8_t>(p.small)), p.small);
        EXPECT_EQ(ToCapitalLetter(static_cast<uint8_t>(p.capital)), p.capital);
    }
    // Bytes without case must pass through both functions. 0xD7 and 0xF7 are the tempting ones:
    // they lie 32 apart like a letter pair, yet both are signs. 0x9F has class 0 here, so it is
    // not the capital of 0xFF.
    for (int b : {0xD7, 0xF7, 0xA0, 0x92, 0x27, 0x31, 0x00, 0x83, 0x9F}) {
        SCOPED_TRACE(Hex(b));
        EXPECT_EQ(ToSmallLetter(static_cast<uint8_t>(b)), b);
        EXPECT_EQ(ToCapitalLetter(static_cast<uint8_t>(b)), b);
    }
}

// Round trips stay inside the letters: a wrong pairing lands on a punctuation byte.
TEST(CaseConversion, CapitalsAndSmallLettersRoundTrip) {
    // Unlike the test above, this one reads the engine's own CharClass, so it checks that the
    // class table and the conversion functions agree with each other.
    for (int b = 0; b < 256; ++b) {
        const uint8_t c = static_cast<uint8_t>(b);
        if (CharClass[b] & kUpper) {
            const uint8_t s = ToSmallLetter(c);
            EXPECT_TRUE(CharClass[s] & kLower) << "byte " << Hex(b);
            EXPECT_EQ(ToCapitalLetter(s), c) << "byte " << Hex(b);
            // DF keeps its tabled base letter s while its small partner FF is a y.
            if (b != 0xDF) {
                EXPECT_EQ(BaseLetter[s], BaseLetter[b]) << "byte " << Hex(b);
            }
        }
    }
}

TEST(Compare, ExactAndNoCaseTable) {
    // The results must be exactly -1, 0 or 1. A comparison that returned the byte difference would
    // have the right sign and still fail here.
    struct Case {
        const char *a, *b;
        int exact, noCase;
    };
    const Case cases[] = {
        {"abc", "abc", 0, 0},
        {"", "", 0, 0},
        {"ab", "abc", -1, -1},
        {"", "a", -1, -1},
        {"\xC9lan", "\xE9lan", -1, 0},
        {"\xE9", "z", 1, 1},     // unsigned: E9 sorts after z
        {"\x80", "\x7F", 1, 1},  // unsigned at the sign boundary
        {"\xFF", "\x01", 1, 1},
        {"\xFF", "\xDF", 1, 0},  // DF pairs with FF
        {"\xD0", "\xF0", -1, 0},
        {"\x9A", "\x8A", 1, 0},  // the late pairs fold as well
        {"b\x9C"
         "uf",
         "B\x8C"
         "UF",
         1, 0},
        {"\xD7", "\xF7", -1, -1},  // x and / signs are not letters
        {"_", "A", 1, -1},         // 0x5F sorts after A but before a
        {"Apple", "apple", -1, 0},
        {"apple", "Banana", 1, -1},
        {"A", "a\xE9", -1, -1},
        {"\xE9t\xE9", "\xC9T\xC9", 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("a=\"") + c.a + "\" b=\"" + c.b + "\"");
        // Every row is also run with its arguments swapped and must give the negated result, which
        // is what a sort or a binary search relies on. The noCase column compares the small forms,
        // so "A" equals the start of "a\xE9" and sorts first by being shorter.
        EXPECT_EQ(CompareExact(c.a, c.b), c.exact);
        EXPECT_EQ(CompareExact(c.b, c.a), -c.exact);
        EXPECT_EQ(CompareNoCase(c.a, c.b), c.noCase);
        EXPECT_EQ(CompareNoCase(c.b, c.a), -c.noCase);
    }
}

TEST(CasePredicates, Table) {
    struct Case {
        const char *word;
        // allCaps and capLettersOnly differ on bytes that are not letters. The first wants a
        // capital at every position, the second merely rules out small letters. "USA1" therefore
        // fails the first and passes the second, and "123" passes the second without holding any
        // letter. The two initial columns look at the first byte alone, so "'tis" has neither.
        bool capInitial, smallInitial, allCaps, capLettersOnly, digit, letter;
    };
    const Case cases[] = {
        {"Hello", true, false, false, false, false, true},
        {"hello", false, true, false, false, false, true},
        {"HELLO", true, false, true, true, false, true},
        {"USA1", true, false, false, true, true, true},
        {"O'NEIL", true, false, false, true, false, true},
        {"WELL-KNOWN", true, false, false, true, false, true},
        {"123", false, false, false, true, true, false},
        {"7up", false, false, false, false, true, true},
        {"'tis", false, false, false, false, false, true},
        {"\xC9T\xC9", true, false, true, true, false, true},
        {"\xE9t\xE9", false, true, false, false, false, true},
        {"\xDF", true, false, true, true, false, true},
        {"\xFF", false, true, false, false, false, true},
        {"\x8A\x8C\x8E", true, false, true, true, false, true},
        {"\x9A\x9C\x9E", false, true, false, false, false, true},
        {"\xAA\xB2\xB9", false, false, false, true, false, false},  // ordinal and superscripts: symbols
        {"\xD7", false, false, false, true, false, false},
        {"\x83\xA0", false, false, false, true, false, false},  // class 0 bytes
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("word \"") + c.word + "\"");
        EXPECT_EQ(HasCapitalInitial(c.word) != 0, c.capInitial);
        EXPECT_EQ(HasSmallInitial(c.word) != 0, c.smallInitial);
        EXPECT_EQ(IsAllCapitals(c.word) != 0, c.allCaps);
        EXPECT_EQ(HasCapitalLettersOnly(c.word) != 0, c.capLettersOnly);
        EXPECT_EQ(HasDigit(c.word) != 0, c.digit);
        EXPECT_EQ(HasLetter(c.word) != 0, c.letter);
    }
}

// The first byte of an empty word is its terminator, which has class 0, so neither initial test
// holds. HasCapitalLettersOnly is true because there is no small letter to contradict it.
TEST(CasePredicates, EmptyWord) {
    EXPECT_FALSE(HasCapitalInitial(""));
    EXPECT_FALSE(HasSmallInitial(""));
    EXPECT_TRUE(HasCapitalLettersOnly(""));
    EXPECT_FALSE(HasDigit(""));
    EXPECT_FALSE(HasLetter(""));
    EXPECT_FALSE(IsMixedCase(""));
}

// A word is mixed when the bytes after the first hold both a capital and a small letter. "aB" and
// "hELLO" have capitals alone after the first byte and are not mixed. "AB's" is mixed through B
// and s, and "x1Yz" through Y and z.
TEST(IsMixedCase, Table) {
    struct Case {
        const char *word;
        bool mixed;
    };
    const Case cases[] = {
        {"a", false},           {"A", false},         {"Ab", false},       {"aB", false},
        {"hELLO", false},       {"Hello", false},     {"HELLO", false},    {"O'NEIL", false},
        {"Ab's", false},        {"AB'S", false},      {"123", false},      {"x1Y", false},
        {"l'\xE9t\xE9", false}, {"\xC9t\xE9", false}, {"\xFF\xDF", false},  // the first byte never takes part
        {"abC", true},          {"ABc", true},        {"DeVries", true},   {"HEllo", true},
        {"O'Neil", true},       {"D'Arcy", true},     {"AB's", true},      {"x1Yz", true},
        {"a-bC", true},         {"\xC9t\xC9", true},  {"ab\x8A", true},  // 8A is a capital
        {"a\xFF\xDF", true},                                             // DF is a capital
        {"\xC9\xC9\xE9", true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IsMixedCase(c.word) != 0, c.mixed) << "word \"" << c.word << "\"";
    }
}

// The rows fix three outcomes. A word without small letters turns the whole replacement into
// capitals, a word with just a capital initial raises the first byte of the replacement, and any
// other word leaves it alone. Nothing is ever lowered: "paris" onto "Paris" stays "Paris", and
// "Paris" onto "tIGER" gives "TIGER". Raising an apostrophe has no effect, hence "'tiger".
TEST(TransferCase, Table) {
    struct Case {
        const char *word, *replacement, *expected;
    };
    const Case cases[] = {
        {"Paris", "paris", "Paris"},
        {"PARIS", "parish", "PARISH"},
        {"paris", "Paris", "Paris"},
        {"USA1", "usa", "USA"},
        {"paris", "tiger", "tiger"},
        {"Paris", "tiger", "Tiger"},
        {"PARIS", "tiger", "TIGER"},
        {"PARIS", "paris", "PARIS"},
        {"pARIS", "paris", "paris"},
        {"pARIS", "tiger", "tiger"},
        {"Paris", "tIGER", "TIGER"},
        {"Paris", "'tiger", "'tiger"},
        {"Hello", "", ""},
        {"123", "abc", "ABC"},  // a word without letters counts as capitals only
        {"\xC9t\xE9", "\xE9t\xE9", "\xC9t\xE9"},
        {"\xC9T\xC9", "\xE9t\xE9s", "\xC9T\xC9S"},
        {"NO\xCBL", "l'\xE9t\xE9 \xFF", "L'\xC9T\xC9 \xDF"},
        {"\x8A"
         "a",
         "\x9A"
         "a",
         "\x8A"
         "a"},
        {"\x8C"
         "UF",
         "\x9C"
         "uf",
         "\x8C"
         "UF"},
    };
    for (const Case &c : cases) {
        // TransferCase rewrites the replacement in place, so the literal from the table has to be
        // copied into writable memory first.
        char buf[64];
        StrCopy(buf, c.replacement, sizeof buf);
        TransferCase(c.word, buf);
        EXPECT_STREQ(buf, c.expected) << "word \"" << c.word << "\" onto \"" << c.replacement << "\"";
    }
}

// A destination larger than the size handed over, so that writes past the size show.
class Dest {
  public:
    // The largest size the tests pass is 16, so a write that runs past it by up to 16 bytes still
    // lands inside the array, where UntouchedFrom can see it.
    static constexpr size_t kRoom = 32;
    // The filler leaves the array without a terminator. str() may be called only after the
    // function under test, or the other constructor, has written one; the size 0 cases on an empty
    // Dest therefore use UntouchedFrom alone.
    Dest() { std::memset(bytes_, '#', sizeof bytes_); }
    // Copies the string with its terminator over the filler. The text must be shorter than kRoom,
    // since nothing here checks its length.
    explicit Dest(const char *initial) : Dest() { std::memcpy(bytes_, initial, std::strlen(initial) + 1); }
    char *get() { return bytes_; }
    std::string str() const { return bytes_; }
    // True when every byte from `from` on still holds the filler.
    bool UntouchedFrom(size_t from) const {
        for (size_t i = from; i < sizeof bytes_; ++i)
            if (bytes_[i] != '#') return false;
        return true;
    }

  private:
    char bytes_[kRoom];
};

// The size counts the terminator: "abc" fits in 4 bytes, is cut to "ab" in 3, and leaves an empty
// string in 1.
TEST(BoundedStrings, CopyAtItsLimits) {
    struct Case {
        const char *src;
        size_t size;
        const char *expected;
    };
    const Case cases[] = {
        {"abc", 16, "abc"}, {"abc", 4, "abc"}, {"abc", 3, "ab"},
        {"abc", 1, ""},     {"", 1, ""},       {"\xE9\xFF\x80", 4, "\xE9\xFF\x80"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.src) + " size " + std::to_string(c.size));
        Dest d;
        StrCopy(d.get(), c.src, c.size);
        EXPECT_EQ(d.str(), c.expected);
        // The check starts right after the terminator, not at the size, so a copy that padded the
        // rest with zeros in the manner of strncpy would fail too.
        EXPECT_TRUE(d.UntouchedFrom(std::strlen(c.expected) + 1));
    }
    Dest d;
    StrCopy(d.get(), "abc", 0);
    EXPECT_TRUE(d.UntouchedFrom(0)) << "size 0 writes nothing";
}

TEST(BoundedStrings, CopyKeepsAtMost63CharactersInAWordBuffer) {
    const std::string seventy(70, 'q');
    char word[ORTA_WORD_SIZE + 8];
    // The 8 bytes beyond ORTA_WORD_SIZE serve as a guard area; the loop at the end expects them to
    // keep the filler.
    std::memset(word, '#', sizeof word);
    StrCopy(word, seventy.c_str(), ORTA_WORD_SIZE);
    EXPECT_EQ(std::string(word), std::string(63, 'q'));
    for (size_t i = ORTA_WORD_SIZE; i < sizeof word; ++i)
        EXPECT_EQ(word[i], '#');
}

// Two limits apply and the tighter one wins: n bounds the characters taken from the source, size
// bounds the destination with its terminator. With n 10 and size 4 three characters arrive, with n
// 3 and size 3 two. An n beyond the end of the source stops at its terminator.
TEST(BoundedStrings, CopyCount) {
    struct Case {
        const char *src;
        size_t n, size;
        const char *expected;
    };
    const Case cases[] = {
        {"abcdef", 3, 16, "abc"}, {"abcdef", 10, 4, "abc"}, {"abcdef", 3, 4, "abc"}, {"abcdef", 3, 3, "ab"},
        {"abcdef", 0, 4, ""},     {"ab", 10, 16, "ab"},     {"abc", 2, 1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.src) + " n " + std::to_string(c.n) + " size " + std::to_string(c.size));
        Dest d;
        StrCopyCount(d.get(), c.src, c.n, c.size);
        EXPECT_EQ(d.str(), c.expected);
        EXPECT_TRUE(d.UntouchedFrom(std::strlen(c.expected) + 1));
    }
    Dest d;
    StrCopyCount(d.get(), "abc", 3, 0);
    EXPECT_TRUE(d.UntouchedFrom(0));
}

// The size is that of the whole buffer, not the room left or the count to add, as it would be for
// strncat. "ab" plus "cde" with size 5 has room for four characters in all and gives "abcd".
TEST(BoundedStrings, AppendCountsOverTheWholeDestination) {
    struct Case {
        const char *dst, *src;
        size_t size;
        const char *expected;
    };
    const Case cases[] = {
        {"ab", "cde", 16, "abcde"},      {"ab", "cde", 6, "abcde"}, {"ab", "cde", 5, "abcd"},
        {"ab", "cde", 3, "ab"},          {"", "xyz", 2, "x"},       {"ab", "", 3, "ab"},
        {"\xE9", "\xFF", 3, "\xE9\xFF"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.dst) + " + " + c.src + " size " + std::to_string(c.size));
        Dest d(c.dst);
        StrAppend(d.get(), c.src, c.size);
        EXPECT_EQ(d.str(), c.expected);
        // The constructor has already overwritten the bytes of dst and its terminator, so filler
        // can be expected only after the longer of the two strings.
        EXPECT_TRUE(d.UntouchedFrom(std::max(std::strlen(c.expected), std::strlen(c.dst)) + 1));
    }
    // With size 0 the text already in the buffer must survive, although it is longer than the size
    // claims. Its terminator is at index 2, so the filler starts at 3.
    Dest d("ab");
    StrAppend(d.get(), "cde", 0);
    EXPECT_EQ(d.str(), "ab");
    EXPECT_TRUE(d.UntouchedFrom(3));
}

// The old text, the new character and the terminator must fit together. "abc" plus 'd' needs 5
// bytes, so with size 4 the text stays as it was.
TEST(BoundedStrings, AppendCharacterOnlyWhenItFits) {
    struct Case {
        const char *dst;
        char c;
        size_t size;
        const char *expected;
    };
    const Case cases[] = {
        {"ab", 'c', 4, "abc"}, {"abc", 'd', 4, "abc"},       {"", 'x', 1, ""},
        {"", 'x', 2, "x"},     {"ab", '\xE9', 16, "ab\xE9"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.dst) + " + " + c.c + " size " + std::to_string(c.size));
        Dest d(c.dst);
        StrAppendChar(d.get(), c.c, c.size);
        EXPECT_EQ(d.str(), c.expected);
        EXPECT_TRUE(d.UntouchedFrom(std::strlen(c.expected) + 1));
    }
    Dest d("ab");
    StrAppendChar(d.get(), 'c', 0);
    EXPECT_EQ(d.str(), "ab");
    EXPECT_TRUE(d.UntouchedFrom(3));
}

TEST(BoundedStrings, LengthDuplicateAndFind) {
    EXPECT_EQ(StrLength(""), 0u);
    EXPECT_EQ(StrLength("\xFF\x80\x92"), 3u);

    for (const char *s : {"", "abc\xE9\xFF"}) {
        // The copy belongs to the caller and is released with free, so it has to come from the
        // malloc family. Even an empty string must get storage of its own.
        char *copy = StrDuplicate(s);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, s);
        EXPECT_STREQ(copy, s);
        free(copy);
    }

    // Byte offsets: the accented e (0xE9) stands at 3, 11 and 13, and c at 0 and 5. Searching for
    // 0xE9 also covers platforms where char is signed and that value is negative.
    const char *s = "caf\xE9 cr\xE8me \xE9t\xE9";
    EXPECT_EQ(StrFindChar(s, '\xE9'), s + 3);
    EXPECT_EQ(StrFindLastChar(s, '\xE9'), s + 13);
    EXPECT_EQ(StrFindChar(s, 'c'), s);
    EXPECT_EQ(StrFindLastChar(s, 'c'), s + 5);
    EXPECT_EQ(StrFindChar(s, 'z'), nullptr);
    EXPECT_EQ(StrFindLastChar(s, 'z'), nullptr);
    EXPECT_EQ(StrFindChar("", 'a'), nullptr);
    EXPECT_EQ(StrFindLastChar("", 'a'), nullptr);
}

// Output that does not fit keeps its leading characters. INT32_MIN needs 11 characters and a
// terminator: size 12 holds it, size 11 drops the last digit. Its magnitude, 2147483648, does not
// fit in int32_t, so it cannot simply be negated before the digits are taken.
TEST(BoundedStrings, FormatDecimal) {
    struct Case {
        int32_t value;
        size_t size;
        const char *expected;
    };
    const Case cases[] = {
        {INT32_MIN, 16, "-2147483648"},
        {INT32_MIN, 12, "-2147483648"},
        {INT32_MIN, 11, "-214748364"},
        {INT32_MAX, 16, "2147483647"},
        {0, 2, "0"},
        {0, 1, ""},
        {-5, 3, "-5"},
        {-5, 2, "-"},
        {12345, 4, "123"},
        {-1, 16, "-1"},
        {100, 16, "100"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " size " + std::to_string(c.size));
        Dest d;
        FormatDecimal(c.value, d.get(), c.size);
        EXPECT_EQ(d.str(), c.expected);
        EXPECT_TRUE(d.UntouchedFrom(std::strlen(c.expected) + 1));
    }
    Dest d;
    FormatDecimal(INT32_MIN, d.get(), 0);
    EXPECT_TRUE(d.UntouchedFrom(0));
}

// One optional minus, then digits up to the first other byte. Unlike strtol, a leading blank or
// plus sign is not skipped. Text without a number gives 0, so callers cannot tell it from a real
// zero. 4294967297 is 2^32 + 1 and wraps to 1.
TEST(BoundedStrings, ParseDecimal) {
    struct Case {
        const char *text;
        int32_t expected;
    };
    const Case cases[] = {
        {"123", 123},
        {"-45", -45},
        {"12ab", 12},
        {"007", 7},
        {"-0", 0},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"-x5", 0},
        {" 12", 0},  // does not start with a digit
        {"+5", 0},
        {"--5", 0},
        {"12\xB3", 12},
        {"\xB2", 0},  // superscript two is not a digit
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"2147483648", INT32_MIN},  // wraps modulo 2^32, without undefined overflow
        {"4294967297", 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ParseDecimal(c.text), c.expected) << "text \"" << c.text << "\"";
    }
}

// At most one ending is removed. A final apostrophe with s on either side of it, as in "dog's" or
// "dogs'", costs two bytes; any other final apostrophe costs one, so "cat'" gives "cat". Hence
// "dog's'" loses its last two bytes and becomes "dog'", which is not stripped again.
TEST(WorkingWord, PossessivesAndFinalApostrophes) {
    struct Case {
        const char *word, *stripped;
    };
    const Case cases[] = {
        {"dog's", "dog"},
        {"dog\x92s", "dog"},
        {"DOG'S", "DOG"},
        {"dogs'", "dog"},
        {"dogs\x92", "dog"},
        {"DOGS'", "DOG"},
        {"cat'", "cat"},
        {"cat\x92", "cat"},
        {"'s", ""},
        {"s'", ""},
        {"''", "'"},
        {"'", "'"},  // a single byte is left alone
        {"s", "s"},
        {"its", "its"},
        {"it's", "it"},
        {"o'clock", "o'clock"},
        {"dog's'", "dog'"},  // one rule only
        {"dogs's", "dogs"},
        {"dog`s", "dog`s"},        // grave accent is no apostrophe
        {"dog\x91s", "dog\x91s"},  // nor is the left quotation mark
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("word \"") + c.word + "\"");
        char out[ORTA_WORD_SIZE];
        // Four option values are tried: the defaults, StripPossessives alone, the defaults without
        // it, and none. Together they show that this one bit decides the stripping and that the
        // defaults include it.
        MakeWorkingWord(c.word, ORTA_DEFAULT_OPTIONS, out);
        EXPECT_STREQ(out, c.stripped);
        MakeWorkingWord(c.word, StripPossessives, out);
        EXPECT_STREQ(out, c.stripped);
        MakeWorkingWord(c.word, ORTA_DEFAULT_OPTIONS & ~static_cast<uint32_t>(StripPossessives), out);
        EXPECT_STREQ(out, c.word) << "without StripPossessives the word is kept";
        MakeWorkingWord(c.word, 0, out);
        EXPECT_STREQ(out, c.word);
    }
}

TEST(WorkingWord, CutTo63CharactersBeforeStripping) {
    // Builds n letters that run through the alphabet again and again, so that a shifted or
    // misplaced copy shows up, which a run of one repeated letter would hide.
    auto letters = [](size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i)
            s += static_cast<char>('a' + i % 26);
        return s;
    };
    struct Case {
        std::string word;
        uint32_t options;
        std::string expected;
    };
    const Case cases[] = {
        {letters(70), 0, letters(63)},
        {letters(70), ORTA_DEFAULT_OPTIONS, letters(63)},
        {letters(63), 0, letters(63)},
        {letters(61) + "'s", ORTA_DEFAULT_OPTIONS, letters(61)},
        // 64 characters: the cut leaves 62 letters and the apostrophe, which then goes.
        {letters(62) + "'s", ORTA_DEFAULT_OPTIONS, letters(62)},
        {letters(62) + "'s", 0, letters(62) + "'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("length " + std::to_string(c.word.size()) + " options " + std::to_string(c.options));
        // MakeWorkingWord receives no size, so its caller must provide ORTA_WORD_SIZE bytes. The
        // 16 further bytes filled with '#' reveal a write beyond them.
        char out[ORTA_WORD_SIZE + 16];
        std::memset(out, '#', sizeof out);
        MakeWorkingWord(c.word.c_str(), c.options, out);
        EXPECT_EQ(std::string(out), c.expected);
        for (size_t i = ORTA_WORD_SIZE; i < sizeof out; ++i)
            ASSERT_EQ(out[i], '#') << "wrote past 64 bytes";
    }
}

// Every length a word can have: exactly its bytes arrive, and nothing either side of them is touched.
TEST(ShortCopy, CopiesExactlyTheBytesAskedFor) {
    // The values run from 'A' to 'r' and then start over, so '#' never occurs in the source and a
    // stray copied byte cannot pass for filler.
    std::string source(64, '\0');
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<char>('A' + i % 50);
    for (size_t n = 0; n < source.size(); ++n) {
        // A fresh buffer for each length, with 8 guard bytes in front and 72 - n behind the copied
        // part; at n = 63 that still leaves 9.
        std::string out(80, '#');
        orta::CopyShort(&out[8], source.data(), n);
        EXPECT_EQ(out.substr(8, n), source.substr(0, n)) << n;
        EXPECT_EQ(out.substr(0, 8), std::string(8, '#')) << n;
        // The byte directly after the copied ones must still be '#', so CopyShort may not add a
        // terminator; a caller that wants a string has to write it.
        EXPECT_EQ(out.substr(8 + n), std::string(80 - 8 - n, '#')) << n;
    }
}

}  // namespace
