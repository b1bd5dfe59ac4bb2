// The UTF-8 <-> code page 1252 conversion at the system's edges: one table of texts, each converted both
// ways and checked byte for byte, the NFC table, the edits written back, then the invalid-input sweeps
// and the helpers that keep nothing aside. This file is UTF-8; its plain string literals are UTF-8 text.
#include "platform/text/cp1252.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/orta_chars.h"

namespace {

using orta::text::CharacterOffsets;
using orta::text::Cp1252Text;
using orta::text::Cp1252ToUtf8;
using orta::text::Encoding;
using orta::text::FirstInvalidUtf8;
using orta::text::FromText;
using orta::text::FromUtf8;
using orta::text::FromUtf8OrLatin1;
using orta::text::kPlaceholder;
using orta::text::kReplacementUtf8;
using orta::text::ToText;
using orta::text::ToUtf8;
using orta::text::Utf8ToCp1252Exact;

// Bytes written as text with {XX} for the byte of hexadecimal value XX: "cr{E8}me" is c r 0xE8 m e.
std::string B(std::string_view notation) {
    std::string out;
    for (size_t i = 0; i < notation.size(); ++i) {
        if (notation[i] == '{' && i + 3 < notation.size() && notation[i + 3] == '}') {
            out.push_back(static_cast<char>(std::stoi(std::string(notation.substr(i + 1, 2)), nullptr, 16)));
            i += 3;
        } else {
            out.push_back(notation[i]);
        }
    }
    return out;
}

const std::string P(1, static_cast<char>(kPlaceholder));

// The original bytes each placeholder stands for, in order.
std::vector<std::string> Aside(const Cp1252Text &t) {
    std::vector<std::string> aside;
    for (size_t i = 0; i < t.converted.size(); ++i)
        if (static_cast<unsigned char>(t.converted[i]) == kPlaceholder) aside.emplace_back(t.SourceOf(i));
    return aside;
}

// The text converted back after its bytes were edited to `edited`.
std::string Edited(Cp1252Text t, const std::string &edited) {
    t.bytes = edited;
    return ToUtf8(t);
}

struct Case {
    const char *name;
    std::string utf8;
    std::string cp1252;
    std::vector<std::string> aside;
};

// {81} in a cp1252 column is the placeholder; in a utf8 column or aside, a raw (invalid) byte.
const std::vector<Case> kCases = {
    // French recipe text: everything lands on its own byte, nothing is kept aside.
    {"Ascii", "Faire revenir 250 g de lardons.", "Faire revenir 250 g de lardons.", {}},
    {"Boeuf", "bœuf", B("b{9C}uf"), {}},
    {"Oeufs", "Œufs, œufs", B("{8C}ufs, {9C}ufs"), {}},
    {"CremeBrulee", "crème brûlée", B("cr{E8}me br{FB}l{E9}e"), {}},
    {"RightQuoteApostrophe", "l’oignon, d'ail", B("l{92}oignon, d'ail"), {}},
    {"Euro", "12,50 €", B("12,50 {80}"), {}},
    {"WindowsRow",
     "€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ",
     B("{80}{82}{83}{84}{85}{86}{87}{88}{89}{8A}{8B}{8C}{8E}{91}{92}{93}{94}{95}{96}{97}{98}{99}{9A}{9B}{9C}"
       "{9E}{9F}"),
     {}},
    {"Latin1",
     B("«{C2}{A0}½ tasse à 180 °C » ×÷ ÿ ÀÉÎÕÜ"),
     B("{AB}{A0}{BD} tasse {E0} 180 {B0}C {BB} {D7}{F7} {FF} {C0}{C9}{CE}{D5}{DC}"),
     {}},
    {"NulAndControls", B("a{00}b\tc\r\n"), B("a{00}b\tc\r\n"), {}},
    // The C1 controls whose bytes the code page leaves undefined keep those bytes; the rest cannot stay.
    {"UndefinedBytesAsControls", B("{C2}{8D}{C2}{8F}{C2}{90}{C2}{9D}"), B("{8D}{8F}{90}{9D}"), {}},
    {"C1ControlsWithoutByte", B("{C2}{80}{C2}{9A}"), P + P, {B("{C2}{80}"), B("{C2}{9A}")}},
    {"U0081", B("x{C2}{81}y"), "x" + P + "y", {B("{C2}{81}")}},

    // Characters code page 1252 cannot hold: one placeholder each, the whole sequence kept aside.
    {"Emoji", "bœuf 🍲 prêt", B("b{9C}uf {81} pr{EA}t"), {"🍲"}},
    {"Cjk", "豆腐 et soja", P + P + " et soja", {"豆", "腐"}},
    {"MarkWithoutComposedForm", B("q{CC}{80}"), "q" + P, {B("{CC}{80}")}},
    {"OtherLatin", "Łódź", B("{81}{F3}d{81}"), {"Ł", "ź"}},
    {"Boundaries",
     B("{ED}{9F}{BF}{EE}{80}{80}{EF}{BF}{BF}{F0}{90}{80}{80}{F4}{8F}{BF}{BF}"),
     P + P + P + P + P,
     {B("{ED}{9F}{BF}"), B("{EE}{80}{80}"), B("{EF}{BF}{BF}"), B("{F0}{90}{80}{80}"), B("{F4}{8F}{BF}{BF}")}},

    // Invalid UTF-8: one placeholder per byte, each byte kept aside alone.
    {"LoneContinuation", B("a{81}b{BF}"), "a" + P + "b" + P, {B("{81}"), B("{BF}")}},
    {"InvalidLeads", B("{C0}{C1}{F5}{FF}"), P + P + P + P, {B("{C0}"), B("{C1}"), B("{F5}"), B("{FF}")}},
    {"Overlong2", B("{C0}{AF}"), P + P, {B("{C0}"), B("{AF}")}},
    {"Overlong3", B("{E0}{80}{AF}"), P + P + P, {B("{E0}"), B("{80}"), B("{AF}")}},
    {"Overlong4", B("{F0}{8F}{BF}{BF}"), P + P + P + P, {B("{F0}"), B("{8F}"), B("{BF}"), B("{BF}")}},
    {"Surrogate", B("{ED}{A0}{80}"), P + P + P, {B("{ED}"), B("{A0}"), B("{80}")}},
    {"AboveMax", B("{F4}{90}{80}{80}"), P + P + P + P, {B("{F4}"), B("{90}"), B("{80}"), B("{80}")}},
    {"CutByNextChar", B("{E2}{82}x"), P + P + "x", {B("{E2}"), B("{82}")}},
    {"CutByNextLead", B("{C3}{C3}{A9}"), B("{81}{E9}"), {B("{C3}")}},
    {"TruncatedAtEnd2", B("ab{C3}"), "ab" + P, {B("{C3}")}},
    {"TruncatedAtEnd3", B("ab{E2}{82}"), "ab" + P + P, {B("{E2}"), B("{82}")}},
    {"TruncatedAtEnd4", B("ab{F0}{9F}{8D}"), "ab" + P + P + P, {B("{F0}"), B("{9F}"), B("{8D}")}},
    {"Latin1Bytes", B("cr{E8}me"), "cr" + P + "me", {B("{E8}")}},
};

// Names the case in test output (and so in the test names that CTest discovers) instead of its bytes.
void PrintTo(const Case &c, std::ostream *os) {
    *os << c.name;
}

class Cp1252Cases : public ::testing::TestWithParam<Case> {};

TEST_P(Cp1252Cases, ConvertsAndRoundTrips) {
    const Case &c = GetParam();
    orta::text::Cp1252Text t = FromUtf8(c.utf8);
    EXPECT_EQ(t.bytes, c.cp1252);
    EXPECT_EQ(Aside(t), c.aside);
    EXPECT_EQ(ToUtf8(t), c.utf8);
}

// The first invalid byte is where the conversion first keeps a single byte aside: valid sequences that
// the code page lacks are kept aside whole, and a lone byte aside is never a well-formed character.
TEST_P(Cp1252Cases, FirstInvalidByteIsTheFirstKeptAsideAlone) {
    const Case &c = GetParam();
    size_t expected = std::string_view::npos, at = 0, aside = 0;
    for (unsigned char b : c.cp1252) {
        const size_t length =
            b == kPlaceholder ? c.aside[aside++].size() : Cp1252ToUtf8(std::string(1, b)).size();
        if (b == kPlaceholder && length == 1) {
            expected = at;
            break;
        }
        at += length;
    }
    EXPECT_EQ(FirstInvalidUtf8(c.utf8), expected);
    // For UTF-8 the conversions named by their encoding are the UTF-8 ones.
    const orta::text::Cp1252Text t = FromText(c.utf8, Encoding::kUtf8);
    EXPECT_EQ(t.bytes, c.cp1252);
    std::string back;
    ASSERT_TRUE(ToText(t, &back));
    EXPECT_EQ(back, c.utf8);
}

TEST_P(Cp1252Cases, ExactConversionOnlyWhenNothingIsAside) {
    const Case &c = GetParam();
    std::string out = "untouched";
    const bool ok = Utf8ToCp1252Exact(c.utf8, &out);
    EXPECT_EQ(ok, c.aside.empty());
    EXPECT_EQ(out, ok ? c.cp1252 : "untouched");
    if (ok) {
        EXPECT_EQ(Cp1252ToUtf8(out), c.utf8);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, Cp1252Cases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             return std::string(info.param.name);
                         });

// NFC: what it joins into a character of the code page becomes that byte, standing for all its original
// bytes; every other character and invalid byte stays as it was. Each text comes back exactly.
const std::vector<Case> kNfcCases = {
    {"DecomposedE", B("cafe{CC}{81}"), B("caf{E9}"), {}},
    {"DecomposedCapitalFirst", B("E{CC}{81}cole"), B("{C9}cole"), {}},
    {"SingletonAngstromSign", "\u212B", B("{C5}"), {}},
    {"ComposedLetterThenMark", "\u00E9\u0301", B("{E9}") + P, {"\u0301"}},
    {"LetterWithTwoMarksOneJoins", "e\u0301\u0301", B("{E9}") + P, {"\u0301"}},
    {"LetterWithTwoMarksNfcLacks", "e\u0323\u0302", "e" + P + P, {"\u0323", "\u0302"}},
    {"MarkReorderedBeforeTheJoinedOne", "a\u0301\u0327", B("{E1}") + P, {"\u0327"}},
    {"MarksNfcCannotJoinAfterReordering",
     "a\u0327\u0301\u0301",
     "a" + P + P + P,
     {"\u0327", "\u0301", "\u0301"}},
    {"HangulComposed", "\uD55C", P, {"\uD55C"}},
    {"HangulJamo", "\u1112\u1161\u11AB", P + P + P, {"\u1112", "\u1161", "\u11AB"}},
    {"MarkAfterPlaceholder", "\u8C46\u0301", P + P, {"\u8C46", "\u0301"}},
    {"MarkAfterInvalidByte", B("{FF}{CC}{81}e"), P + P + "e", {B("{FF}"), "\u0301"}},
    {"InvalidByteBetweenLetterAndMark", B("e{FF}{CC}{81}"), "e" + P + P, {B("{FF}"), "\u0301"}},
    {"MarkFirst", B("{CC}{81}e"), P + "e", {"\u0301"}},
};

class NfcCases : public ::testing::TestWithParam<Case> {};

TEST_P(NfcCases, JoinsWhatTheCodePageHoldsAndComesBackExactly) {
    const Case &c = GetParam();
    const Cp1252Text t = FromUtf8(c.utf8);
    EXPECT_EQ(t.bytes, c.cp1252);
    EXPECT_EQ(Aside(t), c.aside);
    EXPECT_EQ(ToUtf8(t), c.utf8);
    std::string exact;
    EXPECT_EQ(Utf8ToCp1252Exact(c.utf8, &exact), c.aside.empty());
    if (c.aside.empty()) {
        EXPECT_EQ(exact, c.cp1252);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, NfcCases, ::testing::ValuesIn(kNfcCases),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             return std::string(info.param.name);
                         });

// Edits written back: every byte outside the edited words is its original, decomposed or invalid as it
// was; an edited word is written whole in NFC.
TEST(Cp1252, EditsKeepEveryUnchangedByte) {
    const std::string cafe = B("cafe{CC}{81}"), creme = B("cre{CC}{80}me");
    struct Edit {
        const char *name;
        std::string utf8, edited, expected;
    } cases[] = {
        {"ReplaceBefore", "teh " + cafe, B("the caf{E9}"), "the " + cafe},
        {"ReplaceAfter", cafe + " teh", B("caf{E9} the"), cafe + " the"},
        {"ReplaceBetween", cafe + " teh " + creme, B("caf{E9} the cr{E8}me"), cafe + " the " + creme},
        {"DeleteDoubledWord", cafe + " the the " + creme, B("caf{E9} the cr{E8}me"), cafe + " the " + creme},
        {"SeveralEdits", "teh " + cafe + ", teh " + creme + ", teh", B("the caf{E9}, the cr{E8}me, the"),
         "the " + cafe + ", the " + creme + ", the"},
        {"EditTouchesDecomposedWord", cafe + "s " + creme, B("caf{E9} cr{E8}me"), "caf\u00E9 " + creme},
        {"EditInsideDecomposedWord", B("de{CC}{81}ja{CC}{80} vu"), B("d{E9}j{E0} vus"),
         B("de{CC}{81}ja{CC}{80} vus")},
        {"ReplaceLetterOfDecomposedWord", B("de{CC}{81}jo{CC}{80}"), B("d{E9}j{E0}"), "d\u00E9j\u00E0"},
        {"NextToForeignCharacters", "\u8C46\u8150 teh", P + P + " the", "\u8C46\u8150 the"},
        {"BetweenInvalidBytes", B("{FF}teh{FE} x"), P + "the" + P + " x", B("{FF}the{FE} x")},
        {"PlaceholderInEditedWordKeepsItsOriginal", "a\u0141ub x", "a" + P + "u x", "a\u0141u x"},
        {"EverythingReplaced", cafe, "tea", "tea"},
        {"EverythingDeleted", cafe + " " + creme, "", ""},
    };
    for (const Edit &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Edited(FromUtf8(c.utf8), c.edited), c.expected);
    }
}

// Many edits far apart in a long text: each comes back corrected, and every other byte as it was.
TEST(Cp1252, ManyEditsInALongTextKeepEveryUnchangedByte) {
    const std::string decomposed = B("cafe{CC}{81} nai{CC}{88}ve ");
    std::string utf8, edited, expected;
    for (int i = 0; i < 500; ++i) {
        const bool edit = i % 7 == 3;
        utf8 += decomposed + (i % 2 ? "teh " : "recieve ");
        edited += B("caf{E9} na{EF}ve ") + (edit ? (i % 2 ? "the " : "") : (i % 2 ? "teh " : "recieve "));
        expected += decomposed + (edit ? (i % 2 ? "the " : "") : (i % 2 ? "teh " : "recieve "));
    }
    EXPECT_EQ(Edited(FromUtf8(utf8), edited), expected);
}

// Offsets in the source: of each converted byte in bytes, and in characters, where one byte may stand
// for a letter and its marks and one placeholder for a byte of invalid UTF-8.
TEST(Cp1252, SourceOffsetsInBytesAndCharacters) {
    struct Offsets {
        std::string text;
        Encoding encoding;
        std::vector<uint32_t> bytes, characters;
    } cases[] = {
        {B("cafe{CC}{81} x"), Encoding::kUtf8, {0, 1, 2, 3, 6, 7, 8}, {0, 1, 2, 3, 5, 6, 7}},
        {B("caf{C3}{A9} x"), Encoding::kUtf8, {0, 1, 2, 3, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6}},
        {B("{FF}\u8C46e{CC}{81}"), Encoding::kUtf8, {0, 1, 4, 7}, {0, 1, 2, 4}},
        {B("{E9}t{E9}"), Encoding::kLatin1, {0, 1, 2, 3}, {0, 1, 2, 3}},
        {"", Encoding::kUtf8, {0}, {0}},
    };
    for (const Offsets &c : cases) {
        SCOPED_TRACE(c.text);
        const Cp1252Text t = FromText(c.text, c.encoding);
        EXPECT_EQ(t.from, c.bytes);
        EXPECT_EQ(CharacterOffsets(t), c.characters);
    }
}

// Well-formed UTF-8 is read as UTF-8; anything else as Latin-1, one character a byte, and written back
// in the encoding it was read in.
TEST(Cp1252, ReadsUtf8OrElseLatin1) {
    struct Read {
        std::string text;
        Encoding encoding;
        std::string cp1252;
    } cases[] = {
        {"caf\u00E9", Encoding::kUtf8, B("caf{E9}")},
        {B("cafe{CC}{81}"), Encoding::kUtf8, B("caf{E9}")},
        {B("caf{E9}"), Encoding::kLatin1, B("caf{E9}")},
        {B("caf{C3}{A9} {E9}"), Encoding::kLatin1, B("caf{C3}{A9} {E9}")},
        {B("{80}"), Encoding::kLatin1, P},
        {"", Encoding::kUtf8, ""},
    };
    for (const Read &c : cases) {
        SCOPED_TRACE(c.text);
        Cp1252Text t = FromUtf8OrLatin1(c.text);
        EXPECT_EQ(t.encoding, c.encoding);
        EXPECT_EQ(t.bytes, c.cp1252);
        std::string back;
        ASSERT_TRUE(ToText(t, &back));
        EXPECT_EQ(back, c.text);
    }
    Cp1252Text t = FromUtf8OrLatin1(B("{E9}t{E9} teh"));
    t.bytes = B("{E9}t{E9} the");
    std::string back;
    ASSERT_TRUE(ToText(t, &back));
    EXPECT_EQ(back, B("{E9}t{E9} the"));
}

// Converts from a heap buffer of exactly the input's size, so that a read past the end is a sanitizer
// error rather than a read of a string's terminator.
orta::text::Cp1252Text FromExactBuffer(const std::string &s) {
    std::unique_ptr<char[]> buf(new char[s.size() ? s.size() : 1]);
    std::copy(s.begin(), s.end(), buf.get());
    return FromUtf8(std::string_view(buf.get(), s.size()));
}

TEST(Cp1252, EveryPrefixRoundTripsWithoutOverread) {
    const std::string text = B("Bœuf 🍲, crème brûlée — 豆腐 cre{CC}{80}me {F0}{9F}{8D} {ED}{A0}{80} ’");
    for (size_t n = 0; n <= text.size(); ++n) {
        const std::string prefix = text.substr(0, n);
        orta::text::Cp1252Text t = FromExactBuffer(prefix);
        EXPECT_EQ(ToUtf8(t), prefix) << "prefix of " << n << " bytes";
    }
}

TEST(Cp1252, EveryTwoByteInputRoundTrips) {
    std::string s(2, '\0');
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            s[0] = static_cast<char>(a);
            s[1] = static_cast<char>(b);
            orta::text::Cp1252Text t = FromExactBuffer(s);
            ASSERT_EQ(ToUtf8(t), s) << a << " " << b;
        }
    }
}

// Sequences of three and four bytes drawn from the bytes where UTF-8's rules change.
TEST(Cp1252, LongerSequencesAtTheEdgesRoundTrip) {
    const unsigned char edges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2,
                                   0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    for (unsigned char a : edges) {
        for (unsigned char b : edges) {
            for (unsigned char c : edges) {
                std::string s = {static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)};
                orta::text::Cp1252Text t = FromExactBuffer(s);
                ASSERT_EQ(ToUtf8(t), s);
                s.push_back('\0');
                for (unsigned char d : edges) {
                    s[3] = static_cast<char>(d);
                    t = FromExactBuffer(s);
                    ASSERT_EQ(ToUtf8(t), s);
                }
            }
        }
    }
}

TEST(Cp1252, EveryByteButThePlaceholderSurvivesUtf8AndBack) {
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const std::string utf8 = Cp1252ToUtf8(byte);
        if (b == kPlaceholder) {
            EXPECT_EQ(utf8, kReplacementUtf8);
            continue;
        }
        std::string back;
        ASSERT_TRUE(Utf8ToCp1252Exact(utf8, &back)) << b;
        EXPECT_EQ(back, byte) << b;
        EXPECT_EQ(FromUtf8(utf8).bytes, byte) << b;
    }
}

// An edit that adds a placeholder has no original for it; one that removes placeholders drops theirs.
TEST(Cp1252, PlaceholdersWithoutAnOriginalBecomeReplacementCharacters) {
    EXPECT_EQ(Edited(FromUtf8("a🍲b"), "a" + P + "b" + P), "a🍲b" + std::string(kReplacementUtf8));
    EXPECT_EQ(Edited(FromUtf8("豆腐 soja"), P + " soja"), "豆 soja");
    EXPECT_EQ(Edited(FromUtf8("豆腐 soja"), "soja"), "soja");
    EXPECT_EQ(Cp1252ToUtf8(P + "x"), std::string(kReplacementUtf8) + "x");
    // A text that no conversion made (an absent title, set later) has no originals at all.
    Cp1252Text made;
    made.bytes = B("caf{E9}") + P;
    EXPECT_EQ(ToUtf8(made), "caf\u00E9" + std::string(kReplacementUtf8));
}

TEST(Cp1252, ExactConversionNeverYieldsAPlaceholder) {
    std::string out;
    EXPECT_FALSE(Utf8ToCp1252Exact(B("{C2}{81}"), &out));
    EXPECT_TRUE(Utf8ToCp1252Exact("", &out));
    EXPECT_EQ(out, "");
}

// A text cut anywhere: a cut inside a sequence makes that sequence's first byte the first invalid one.
TEST(Cp1252, FirstInvalidByteOfEveryPrefix) {
    const std::string text = "a é € 🍲 z";
    size_t start = 0;  // where the character holding the cut begins
    for (size_t n = 0; n <= text.size(); ++n) {
        const auto b = n < text.size() ? static_cast<unsigned char>(text[n]) : 0;
        const bool boundary = n == text.size() || (b & 0xC0) != 0x80;
        EXPECT_EQ(FirstInvalidUtf8(std::string_view(text).substr(0, n)),
                  boundary ? std::string_view::npos : start)
            << "prefix of " << n << " bytes";
        if (boundary) start = n;
    }
    EXPECT_EQ(FirstInvalidUtf8(B("caf{C3}{A9} cr{E8}me")), 8u);
}

// In the 8-bit encodings every byte is a character. Code page 1252 keeps all but the placeholder's own
// byte; Latin-1's controls 0x80-0x9F mean other characters in code page 1252, so only the four whose
// bytes it leaves undefined keep theirs.
TEST(Cp1252, EightBitEncodingsKeepEveryByteAsideOrInPlace) {
    struct Case {
        Encoding encoding;
        std::string text, cp1252;
        std::vector<std::string> aside;
    } cases[] = {
        {Encoding::kLatin1, B("cr{E8}me br{FB}l{E9}e {FF}"), B("cr{E8}me br{FB}l{E9}e {FF}"), {}},
        {Encoding::kLatin1, B("{80}{9C}x{81}"), P + P + "x" + P, {B("{80}"), B("{9C}"), B("{81}")}},
        {Encoding::kLatin1, B("{8D}{8F}{90}{9D}"), B("{8D}{8F}{90}{9D}"), {}},
        {Encoding::kCp1252, B("b{9C}uf {80} {8D}"), B("b{9C}uf {80} {8D}"), {}},
        {Encoding::kCp1252, B("a{81}b"), "a" + P + "b", {B("{81}")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Cp1252Text t = FromText(c.text, c.encoding);
        EXPECT_EQ(t.bytes, c.cp1252);
        EXPECT_EQ(Aside(t), c.aside);
        std::string back;
        ASSERT_TRUE(ToText(t, &back));
        EXPECT_EQ(back, c.text);
    }
    // Every byte of either encoding comes back from a text that holds them all.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    for (Encoding e : {Encoding::kLatin1, Encoding::kCp1252}) {
        const orta::text::Cp1252Text t = FromText(all, e);
        std::string back;
        ASSERT_TRUE(ToText(t, &back));
        EXPECT_EQ(back, all);
    }
}

// What an 8-bit encoding cannot hold is refused with its offset, and nothing is written.
TEST(Cp1252, EightBitEncodingsRefuseWhatTheyCannotHold) {
    struct Case {
        Encoding encoding;
        std::string text;    // as read
        std::string edited;  // its code page 1252 form after an edit
        size_t at;
    } cases[] = {
        {Encoding::kLatin1, "buf", B("b{9C}uf"), 1},              // œ
        {Encoding::kLatin1, B("caf{E9}"), B("caf{E9} {80}"), 5},  // €
        {Encoding::kLatin1, B("a{80}b"), "a" + P + "b" + P, 3},   // a placeholder without its original
        {Encoding::kCp1252, "ab", "ab" + P, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.edited);
        Cp1252Text t = FromText(c.text, c.encoding);
        t.bytes = c.edited;
        std::string out = "untouched";
        size_t at = 0;
        EXPECT_FALSE(ToText(t, &out, &at));
        EXPECT_EQ(at, c.at);
        EXPECT_EQ(out, "untouched");
    }
}

TEST(Cp1252, PlaceholderHasNoCharacterClass) {
    EXPECT_EQ(CharClass[kPlaceholder], 0);
}

}  // namespace
