// The UTF-8 <-> code page 1252 conversion at the system's edges: one table of texts, each converted both
// ways and checked byte for byte, then the invalid-input sweeps and the helpers that keep nothing aside.
// This file is UTF-8; its plain string literals are UTF-8 text.
#include "platform/text/cp1252.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/orta_chars.h"

namespace {

using orta::text::Cp1252ToUtf8;
using orta::text::Encoding;
using orta::text::FirstInvalidUtf8;
using orta::text::FromText;
using orta::text::FromUtf8;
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
    {"CombiningMark", B("cre{CC}{80}me"), "cre" + P + "me", {B("{CC}{80}")}},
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
    EXPECT_EQ(t.aside, c.aside);
    EXPECT_EQ(ToUtf8(t.bytes, t.aside), c.utf8);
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
    ASSERT_TRUE(ToText(t.bytes, t.aside, Encoding::kUtf8, &back));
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
        EXPECT_EQ(ToUtf8(t.bytes, t.aside), prefix) << "prefix of " << n << " bytes";
    }
}

TEST(Cp1252, EveryTwoByteInputRoundTrips) {
    std::string s(2, '\0');
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            s[0] = static_cast<char>(a);
            s[1] = static_cast<char>(b);
            orta::text::Cp1252Text t = FromExactBuffer(s);
            ASSERT_EQ(ToUtf8(t.bytes, t.aside), s) << a << " " << b;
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
                ASSERT_EQ(ToUtf8(t.bytes, t.aside), s);
                s.push_back('\0');
                for (unsigned char d : edges) {
                    s[3] = static_cast<char>(d);
                    t = FromExactBuffer(s);
                    ASSERT_EQ(ToUtf8(t.bytes, t.aside), s);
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
        EXPECT_TRUE(FromUtf8(utf8).aside.empty()) << b;
    }
}

TEST(Cp1252, PlaceholdersWithNothingAsideBecomeReplacementCharacters) {
    const std::vector<std::string> aside = {"🍲"};
    EXPECT_EQ(ToUtf8("a" + P + "b" + P, aside), "a🍲b" + std::string(kReplacementUtf8));
    EXPECT_EQ(Cp1252ToUtf8(P + "x"), std::string(kReplacementUtf8) + "x");
}

TEST(Cp1252, AsideLeftOverIsDropped) {
    const std::vector<std::string> aside = {"豆", "腐"};
    EXPECT_EQ(ToUtf8(P + " soja", aside), "豆 soja");
    EXPECT_EQ(ToUtf8("soja", aside), "soja");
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
        const orta::text::Cp1252Text t = FromText(c.text, c.encoding);
        EXPECT_EQ(t.bytes, c.cp1252);
        EXPECT_EQ(t.aside, c.aside);
        std::string back;
        ASSERT_TRUE(ToText(t.bytes, t.aside, c.encoding, &back));
        EXPECT_EQ(back, c.text);
    }
    // Every byte of either encoding comes back from a text that holds them all.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    for (Encoding e : {Encoding::kLatin1, Encoding::kCp1252}) {
        const orta::text::Cp1252Text t = FromText(all, e);
        std::string back;
        ASSERT_TRUE(ToText(t.bytes, t.aside, e, &back));
        EXPECT_EQ(back, all);
    }
}

// What an 8-bit encoding cannot hold is refused with its offset, and nothing is written.
TEST(Cp1252, EightBitEncodingsRefuseWhatTheyCannotHold) {
    struct Case {
        Encoding encoding;
        std::string cp1252;
        std::vector<std::string> aside;
        size_t at;
    } cases[] = {
        {Encoding::kLatin1, B("b{9C}uf"), {}, 1},       // œ
        {Encoding::kLatin1, B("caf{E9} {80}"), {}, 5},  // €
        {Encoding::kLatin1, "a" + P + "b" + P, {B("{80}")}, 3},
        {Encoding::kCp1252, "ab" + P, {}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cp1252);
        std::string out = "untouched";
        size_t at = 0;
        EXPECT_FALSE(ToText(c.cp1252, c.aside, c.encoding, &out, &at));
        EXPECT_EQ(at, c.at);
        EXPECT_EQ(out, "untouched");
    }
}

TEST(Cp1252, PlaceholderHasNoCharacterClass) {
    EXPECT_EQ(CharClass[kPlaceholder], 0);
}

}  // namespace
