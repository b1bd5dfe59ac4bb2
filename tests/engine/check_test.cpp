// Checking blocks word by word: the flags and other word of every kind of report, the lexicon search
// with its case fallbacks, skip rules, split, hyphenated and contracted words, possessives, mixed case,
// digits, uncapitalised words, doubled words, the cursor between calls, lexicon slot order, long words
// and identifier checks. Tables of plain words run through every kind of lexicon: temporary, text
// lexicon with a file and compressed.

#include <gtest/gtest.h>
#include <stdint.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/alloc.h"
#include "engine/check_int.h"
#include "engine/engine_int.h"
#include "engine/session_words.h"
#include "engine/orta.h"
#include "engine/orta_chars.h"
#include "engine/word_shapes.h"
#include "lexicon/compressed_lexicon_bytes.h"
#include "support/log_file.h"
#include "support/test_files.h"

namespace {

using orta_test::Letters;
using orta_test::Show;

using orta_test::LogFile;
using orta_test::TempDir;
using Lines = std::vector<std::string>;

constexpr int kMiss = ORTA_RESULT_MISSPELLED;
constexpr int kAuto = ORTA_RESULT_AUTO_CHANGE;
constexpr int kCond = ORTA_RESULT_CONDITIONAL_CHANGE;
constexpr int kCap = ORTA_RESULT_CAPITALIZATION;
constexpr int kMixed = ORTA_RESULT_MIXED_CASE;
constexpr int kDigits = ORTA_RESULT_MIXED_DIGITS;
constexpr int kEnd = ORTA_RESULT_END_OF_BLOCK;
constexpr int kDoubled = ORTA_RESULT_DOUBLED_WORD;

// The sizes that the check controller passes.
constexpr int16_t kWordSize = 128;
constexpr int16_t kOtherSize = 64;

// One stop of ORTA_CheckBlock: its flags, the word and the other word.
struct Report {
    int flags;
    std::string word, other;
    bool operator==(const Report &) const = default;
};
using Reports = std::vector<Report>;

std::ostream &operator<<(std::ostream &out, const Report &r) {
    return out << "{" << r.flags << ", " << Show(r.word) << ", " << Show(r.other) << "}";
}

struct Entry {
    std::string word;
    uint16_t action = IgnoreAction;
    const char *other = nullptr;
};

std::vector<Entry> Plain(const std::vector<std::string> &words) {
    std::vector<Entry> entries;
    for (const std::string &w : words)
        entries.push_back({w, IgnoreAction, nullptr});
    return entries;
}

enum class Kind { kTemporary, kTextFile, kCompressed };

std::string KindName(const ::testing::TestParamInfo<Kind> &info) {
    switch (info.param) {
        case Kind::kTemporary:
            return "Temporary";
        case Kind::kTextFile:
            return "TextFile";
        case Kind::kCompressed:
            return "Compressed";
    }
    return "Unknown";
}

// A table case: a session with the default options changed by on and off, one lexicon of the words,
// a text walked from start to end, and the reports expected on the way.
struct Case {
    std::vector<Entry> entries;
    uint32_t on, off;
    std::string text;
    Reports expected;
};

std::string Describe(const Case &c) {
    char options[64];
    snprintf(options, sizeof options, " (on 0x%x, off 0x%x)", c.on, c.off);
    return Show(c.text) + options;
}

class CheckTest : public ::testing::Test {
  protected:
    void SetUp() override { Restart(); }
    void TearDown() override {
        if (sid_ >= 0) ORTA_CloseSession(sid_);
    }

    // A new session with the default options and no lexicons.
    void Restart() {
        if (sid_ >= 0) ORTA_CloseSession(sid_);
        sid_ = ORTA_OpenSession();
        ASSERT_EQ(sid_, 0);
    }

    void Options(uint32_t on, uint32_t off = 0) {
        if (on) ORTA_SetOption(sid_, on, 1);
        if (off) ORTA_SetOption(sid_, off, 0);
    }

    // A lexicon of the kind holding the entries (a compressed one can only hold plain words).
    int16_t MakeLexicon(Kind kind, const std::vector<Entry> &entries) {
        const std::string path = dir_.File("lexicon" + std::to_string(files_++));
        int16_t lex = -1;
        if (kind == Kind::kCompressed) {
            std::vector<std::string> words;
            for (const Entry &e : entries) {
                EXPECT_EQ(e.action, IgnoreAction) << "a compressed lexicon holds plain words only";
                words.push_back(e.word);
            }
            std::ofstream(path, std::ios::binary)
                << orta_test::CompressedLexiconBytes(ORTA_DEFAULT_LANGUAGE, words);
            lex = ORTA_OpenLex(sid_, path.c_str(), 0);
        } else {
            lex =
                ORTA_CreateLex(sid_, kind == Kind::kTextFile ? path.c_str() : nullptr, ORTA_DEFAULT_LANGUAGE);
            for (const Entry &e : entries)
                EXPECT_EQ(ORTA_AddToLex(sid_, lex, e.word.c_str(), e.action, e.other), 0) << e.word;
        }
        EXPECT_GE(lex, 0);
        return lex;
    }
    int16_t TempLex(const std::vector<Entry> &entries) { return MakeLexicon(Kind::kTemporary, entries); }

    int16_t OpenBlock(const std::string &text) {
        std::vector<char> src(text.begin(), text.end());
        src.push_back('\0');
        const int16_t blk = ORTA_OpenBlock(sid_, src.data(), static_cast<uint32_t>(text.size()),
                                           static_cast<uint32_t>(text.size() + 1), 1);
        EXPECT_GE(blk, 0);
        return blk;
    }

    // One call of ORTA_CheckBlock; checks that neither buffer is written past its size.
    Report Check(int16_t blk, int16_t otherSize = kOtherSize) {
        std::vector<char> word(kWordSize + 8, '\x7f');
        std::vector<char> other(static_cast<size_t>(otherSize) + 8, '\x7f');
        const int16_t r = ORTA_CheckBlock(sid_, blk, word.data(), kWordSize, other.data(), otherSize);
        for (size_t i = kWordSize; i < word.size(); ++i)
            EXPECT_EQ(word[i], '\x7f') << "word buffer written at " << i;
        for (size_t i = static_cast<size_t>(otherSize); i < other.size(); ++i)
            EXPECT_EQ(other[i], '\x7f') << "other-word buffer of size " << otherSize << " written at " << i;
        Report report{r, "", ""};
        if (r > 0 && r != kEnd) {
            report.word = std::string(word.data(), strnlen(word.data(), kWordSize));
            if (otherSize > 0) report.other = std::string(other.data(), strnlen(other.data(), otherSize));
        }
        return report;
    }

    // Walks a block over the text as the check controller does: check, and after every report move on.
    Reports Walk(const std::string &text) {
        const int16_t blk = OpenBlock(text);
        Reports reports;
        if (blk < 0) return reports;
        for (int i = 0; i < 100; ++i) {
            const Report r = Check(blk);
            if (r.flags == kEnd) break;
            reports.push_back(r);
            if (r.flags <= 0) break;
            ORTA_NextBlockWord(sid_, blk);
        }
        ORTA_CloseBlock(sid_, blk);
        return reports;
    }

    uint32_t Cursor(int16_t blk) {
        uint32_t cursor = 0;
        EXPECT_EQ(ORTA_GetBlockInfo(sid_, blk, nullptr, nullptr, &cursor, nullptr), 0);
        return cursor;
    }

    // Each case in a new session with one lexicon of the kind.
    void Run(const std::vector<Case> &cases, Kind kind = Kind::kTemporary) {
        for (const Case &c : cases) {
            SCOPED_TRACE(Describe(c));
            Restart();
            MakeLexicon(kind, c.entries);
            Options(c.on, c.off);
            EXPECT_EQ(Walk(c.text), c.expected);
        }
    }

    Lines LogOf(const std::function<void()> &f) {
        log_.Clear();
        f();
        return log_.Lines();
    }

    LogFile log_;
    TempDir dir_;
    int16_t sid_ = -1;
    int files_ = 0;
};

class KindTest : public CheckTest, public ::testing::WithParamInterface<Kind> {
  protected:
    void SetUp() override { CheckTest::SetUp(); }

    void Run(const std::vector<Case> &cases) { CheckTest::Run(cases, GetParam()); }
};

// Cases of plain words: every kind of lexicon.
class AnyLexicon : public KindTest {};
INSTANTIATE_TEST_SUITE_P(Kinds, AnyLexicon,
                         ::testing::Values(Kind::kTemporary, Kind::kTextFile, Kind::kCompressed), KindName);

// Cases with actions: text lexicons only.
class TextLexicon : public KindTest {};
INSTANTIATE_TEST_SUITE_P(Kinds, TextLexicon, ::testing::Values(Kind::kTemporary, Kind::kTextFile), KindName);

// ---- Actions and their other words ------------------------------------------------------------------------

TEST_P(TextLexicon, EveryActionGivesItsFlagAndOtherWord) {
    const std::vector<Entry> lex = {
        {"teh", AutoChange, "the"},           {"recieve", AutoChangePreserveCase, "receive"},
        {"fone", ConditionalChange, "phone"}, {"nite", ConditionalChangePreserveCase, "night"},
        {"alot", ExcludeAction, "a lot"},     {"irregardless", ExcludeAction, nullptr},
        {"apple", IgnoreAction, nullptr},
    };
    Run({
        {lex, 0, 0, "teh Teh TEH", {{kAuto, "teh", "the"}, {kAuto, "Teh", "the"}, {kAuto, "TEH", "the"}}},
        {lex,
         0,
         0,
         "recieve Recieve RECIEVE",
         {{kAuto, "recieve", "receive"}, {kAuto, "Recieve", "Receive"}, {kAuto, "RECIEVE", "RECEIVE"}}},
        {lex, 0, 0, "fone Fone", {{kCond, "fone", "phone"}, {kCond, "Fone", "phone"}}},
        {lex,
         0,
         0,
         "nite Nite NITE",
         {{kCond, "nite", "night"}, {kCond, "Nite", "Night"}, {kCond, "NITE", "NIGHT"}}},
        {lex, 0, 0, "alot Alot", {{kMiss, "alot", "a lot"}, {kMiss, "Alot", "a lot"}}},
        {lex, 0, 0, "irregardless", {{kMiss, "irregardless", ""}}},
        {lex, 0, 0, "apple Apple APPLE", {}},
        {lex, 0, 0, "aple", {{kMiss, "aple", "aple"}}},
        // Without CaseSensitive every case form is found; preserve-case actions still take the
        // checked word's case.
        {lex, 0, CaseSensitive, "TEH NiTe", {{kAuto, "TEH", "the"}, {kCond, "NiTe", "Night"}}},
        // A change found for a mixed-case word also gets the mixed-case correction.
        {lex, ReportMixedCase, CaseSensitive, "TEh", {{kAuto | kMixed, "TEh", "The"}}},
    });
}

TEST_P(TextLexicon, PossessiveIsPutBackOnTheOtherWord) {
    const std::vector<Entry> lex = {
        {"teh", AutoChange, "the"},
        {"recieve", AutoChangePreserveCase, "receive"},
        {"alot", ExcludeAction, "a lot"},
    };
    Run({
        {lex,
         0,
         0,
         "teh's Recieve\x92s RECIEVE'S alot's",
         {{kAuto, "teh's", "the's"},
          {kAuto, "Recieve\x92s", "Receive\x92s"},
          {kAuto, "RECIEVE'S", "RECEIVE'S"},
          {kMiss, "alot's", "a lot's"}}},
        // Without StripPossessives the word with its ending is not in the lexicon.
        {lex, 0, StripPossessives, "teh's", {{kMiss, "teh's", "teh's"}}},
    });
}

TEST_P(AnyLexicon, PossessivesAreLookedUpWithoutTheirEnding) {
    const std::vector<Entry> dog = Plain({"dog"});
    Run({
        {dog, 0, 0, "dog's dog\x92s Dog's DOG'S", {}},
        // The working word "dgo" is the other word, with the ending put back as written.
        {dog,
         0,
         0,
         "dgo's dgo\x92s DGO'S",
         {{kMiss, "dgo's", "dgo's"}, {kMiss, "dgo\x92s", "dgo\x92s"}, {kMiss, "DGO'S", "DGO'S"}}},
        // A final apostrophe is cut for the lookup and is no possessive ending to put back.
        {dog, 0, 0, "dgo'", {{kMiss, "dgo'", "dgo"}}},
        // The block itself drops the apostrophe after a final s.
        {dog, 0, 0, "dogs'", {{kMiss, "dogs", "dogs"}}},
        {dog, 0, StripPossessives, "dog's dgo's", {{kMiss, "dog's", "dog's"}, {kMiss, "dgo's", "dgo's"}}},
    });
}

// Text-lexicon entries that a file gives actions outside the six: they make a word correct.
TEST_F(CheckTest, UnknownActionsFromAFileMakeTheWordCorrect) {
    const std::string path = dir_.File("odd.tlx");
    std::ofstream(path, std::ios::binary) << "#LID 24941\r\nodd\tx\r\nnull\t\r\nbad\te\r\n";
    ASSERT_EQ(ORTA_OpenLex(sid_, path.c_str(), 0), 0);
    EXPECT_EQ(Walk("odd null bad"), Reports({{kMiss, "bad", ""}}));
}

// ---- The lexicon search and its case fallbacks ----------------------------------------------------------

TEST_P(AnyLexicon, CaseFallbacksOfTheLexiconSearch) {
    Run({
        // A small word is correct in every case that could start a sentence or be shouted.
        {Plain({"apple"}), 0, 0, "apple Apple APPLE", {}},
        {Plain({"apple"}), 0, 0, "aPPLE ApPLE", {{kMiss, "aPPLE", "aPPLE"}, {kMiss, "ApPLE", "ApPLE"}}},
        // A capitalised word is not correct in small letters, but is in capitals.
        {Plain({"Apple"}), 0, 0, "Apple APPLE", {}},
        {Plain({"Apple"}), 0, 0, "apple", {{kMiss, "apple", "apple"}}},
        {Plain({"APPLE"}), 0, 0, "APPLE", {}},
        {Plain({"APPLE"}), 0, 0, "Apple apple", {{kMiss, "Apple", "Apple"}, {kMiss, "apple", "apple"}}},
        {Plain({"McDonald"}), 0, 0, "McDonald MCDONALD", {}},
        {Plain({"McDonald"}),
         0,
         0,
         "Mcdonald mcDonald",
         {{kMiss, "Mcdonald", "Mcdonald"}, {kMiss, "mcDonald", "mcDonald"}}},
        // Accented capitals of code page 1252 pair with their small letters.
        {Plain({"\xE9lan"}), 0, 0, "\xE9lan \xC9lan \xC9LAN", {}},
        {Plain({"\xC9lan"}), 0, 0, "\xE9lan", {{kMiss, "\xE9lan", "\xE9lan"}}},
        // Without CaseSensitive any case form matches.
        {Plain({"Apple"}), 0, CaseSensitive, "apple APPLE aPpLe Apple", {}},
        {Plain({"APPLE"}), 0, CaseSensitive, "apple", {}},
    });
}

// ---- Skip rules, numbers, digits -------------------------------------------------------------------------

TEST_F(CheckTest, SkipRulesPassOverWordsAsWritten) {
    const std::vector<Entry> lex = {{"teh", AutoChange, "the"}};
    const std::vector<Case> cases = {
        {lex,
         0,
         0,
         "Wrld HEllo Win95 NASA",
         {{kMiss, "Wrld", "Wrld"},
          {kMiss, "HEllo", "HEllo"},
          {kMiss, "Win95", "Win95"},
          {kMiss, "NASA", "NASA"}}},
        {lex, IgnoreCappedWords, 0, "Wrld WRLD wRLD", {{kMiss, "wRLD", "wRLD"}}},
        // Skipping comes before any lookup, so a skipped word has no change either.
        {lex, IgnoreCappedWords, 0, "Teh teh", {{kAuto, "teh", "the"}}},
        {lex,
         IgnoreMixedCase,
         0,
         "HEllo DeVries Helo hELO",
         {{kMiss, "Helo", "Helo"}, {kMiss, "hELO", "hELO"}}},
        {lex, IgnoreMixedDigits, 0, "Win95 b4 wn", {{kMiss, "wn", "wn"}}},
        // All capitals means every byte: an apostrophe or a digit makes a word be checked.
        {lex,
         IgnoreAllCapsWords,
         0,
         "NASA NASA's A1 Nasa",
         {{kMiss, "NASA's", "NASA's"}, {kMiss, "A1", "A1"}, {kMiss, "Nasa", "Nasa"}}},
    };
    Run(cases);
}

TEST_F(CheckTest, NumbersArePassedOverWhateverTheOptions) {
    const std::string text = "2024 3.14 1,000 12-15 2024 2024";
    TempLex(Plain({"zut"}));
    EXPECT_EQ(Walk(text), Reports{});
    Options(0x1FFFF);  // every option bit of the engine
    EXPECT_EQ(Walk(text), Reports{});
    Options(0, IgnoreMixedDigits | IgnoreAllCapsWords | IgnoreCappedWords | IgnoreMixedCase);
    EXPECT_EQ(Walk(text), Reports{});
}

TEST_F(CheckTest, MixedDigitsAreFlaggedOnlyOnMisspelledWords) {
    const std::vector<Case> cases = {
        {Plain({"zut"}),
         ReportMixedDigits,
         0,
         "Win95 4x4",
         {{kMiss | kDigits, "Win95", "Win95"}, {kMiss | kDigits, "4x4", "4x4"}}},
        {Plain({"Win95"}), ReportMixedDigits, 0, "Win95", {}},
        {Plain({"zut"}), 0, 0, "Win95", {{kMiss, "Win95", "Win95"}}},
        {Plain({"zut"}), ReportMixedDigits | IgnoreMixedDigits, 0, "Win95", {}},
    };
    Run(cases);
}

// ---- Split words ------------------------------------------------------------------------------------------

TEST_P(AnyLexicon, SplitWordsCutsGreedilyWithoutBacktracking) {
    const std::vector<Entry> sunflower = Plain({"sun", "flower"});
    Run({
        {sunflower, SplitWords, 0, "sunflower", {}},
        {sunflower, 0, 0, "sunflower", {{kMiss, "sunflower", "sunflower"}}},
        {sunflower, SplitWords, 0, "sunflowers", {{kMiss, "sunflowers", "sunflowers"}}},
        {sunflower, SplitWords, 0, "sunflower's", {}},
        // The longest piece is taken first and never given back: "ab" leaves "c".
        {Plain({"a", "ab", "bc"}), SplitWords, 0, "abc", {{kMiss, "abc", "abc"}}},
        {Plain({"a", "ab", "bc"}), SplitWords, 0, "abbc aab", {}},
        {Plain({"sun", "flower", "sunflow"}),
         SplitWords,
         0,
         "sunflower",
         {{kMiss, "sunflower", "sunflower"}}},
        // The first piece is looked up with the session's case rule and its fallbacks, later pieces in
        // any case.
        {Plain({"sun", "Flower"}), SplitWords, 0, "sunflower", {}},
        {Plain({"Sun", "flower"}), SplitWords, 0, "sunflower", {{kMiss, "sunflower", "sunflower"}}},
        {sunflower, SplitWords, 0, "Sunflower", {}},
        {sunflower, SplitWords, CaseSensitive, "SUNFLOWER", {}},
        // An accepted cut keeps the whole word as the other word.
        {sunflower, SplitWords | ReportMixedCase, 0, "sunFlower", {{kMixed, "sunFlower", "sunflower"}}},
    });
}

TEST_P(TextLexicon, SplitWordsKeepTheWholeWordAroundAPiecesChange) {
    Run({
        // The last piece's change is the result; the other word keeps the pieces before it.
        {{{"sun"}, {"teh", AutoChange, "the"}}, SplitWords, 0, "sunteh", {{kAuto, "sunteh", "sunthe"}}},
        // Pieces that were found with other words leave nothing behind when the cut fails.
        {{{"sun", AutoChange, "moon"}}, SplitWords, 0, "sunxyz", {{kMiss, "sunxyz", "sunxyz"}}},
        {{{"sun"}, {"flower", ExcludeAction, "bloom"}},
         SplitWords,
         0,
         "sunflower",
         {{kMiss, "sunflower", "sunflower"}}},
        // A word the user excluded is not accepted in pieces either: the exclusion stands.
        {{{"a"}, {"lot"}, {"alot", ExcludeAction, "a lot"}},
         SplitWords,
         0,
         "alot",
         {{kMiss, "alot", "a lot"}}},
        {{{"rock"}, {"n"}, {"roll"}, {"rock'n'roll", ExcludeAction, "rock and roll"}},
         SplitContractedWords,
         0,
         "rock'n'roll",
         {{kMiss, "rock'n'roll", "rock and roll"}}},
    });
}

// ---- Contracted and hyphenated words
// -----------------------------------------------------------------------

TEST_P(AnyLexicon, ContractedWordsAreCheckedPartByPart) {
    const std::vector<Entry> rock = Plain({"rock", "n", "roll"});
    Run({
        {rock, SplitContractedWords, 0, "rock'n'roll rock\x92n\x92roll Rock'n'roll rock'n'roll's", {}},
        {rock, SplitContractedWords, 0, "rock'n'rol", {{kMiss, "rock'n'rol", "rock'n'rol"}}},
        {rock, 0, 0, "rock'n'roll", {{kMiss, "rock'n'roll", "rock'n'roll"}}},
        {Plain({"o", "clock"}), SplitContractedWords, 0, "o'clock", {}},
        // An empty part between two apostrophes is never a word.
        {rock, SplitContractedWords, 0, "rock''roll", {{kMiss, "rock''roll", "rock''roll"}}},
        // A final apostrophe adds no empty part (kept in the word when possessives are not stripped).
        {rock, SplitContractedWords, StripPossessives, "rock' rock'n'", {}},
        {rock, 0, StripPossessives, "rock'", {{kMiss, "rock'", "rock'"}}},
        // Hyphens are cut only with SplitHyphenatedWords, which also makes the block end words at them.
        {rock,
         SplitContractedWords,
         SplitHyphenatedWords,
         "rock'n-roll",
         {{kMiss, "rock'n-roll", "rock'n-roll"}}},
        {rock, 0, 0, "rock-n-rol", {{kMiss, "rol", "rol"}}},
    });
}

// The two apostrophes spell one word wherever a lexicon is consulted: the typographic one of typed
// text finds what word lists hold with the straight one, and the other way round.
TEST_P(AnyLexicon, BothApostrophesFindTheSameEntries) {
    const std::vector<Entry> words = Plain({"don't", "Ma'am", "rock", "n", "roll", "can't", "stop"});
    Run({
        // Plain lookups and both case fallbacks.
        {words, 0, 0, "don't don\x92t Don\x92t DON\x92T", {}},
        {words, 0, 0, "dont don\x92tt", {{kMiss, "dont", "dont"}, {kMiss, "don\x92tt", "don\x92tt"}}},
        // Contracted-word splitting and split words.
        {words, SplitContractedWords, 0, "rock\x92n'roll", {}},
        {words, SplitWords, 0, "can\x92tstop", {}},
        // The form offered for an uncapitalised word keeps the apostrophe typed.
        {words,
         ReportUncappedWords,
         0,
         "ma\x92"
         "am",
         {{kMiss | kCap,
           "ma\x92"
           "am",
           "Ma\x92"
           "am"}}},
    });
}

TEST_P(TextLexicon, AReplacementKeepsTheApostropheTyped) {
    const std::vector<Entry> lex = {
        {"would'nt", AutoChange, "wouldn't"},
        {"should'nt", AutoChangePreserveCase, "shouldn\x92t"},
        {"dont", AutoChange, "don't"},
    };
    Run({
        {lex,
         0,
         0,
         "would\x92nt would'nt Should'nt Should\x92nt dont",
         {{kAuto, "would\x92nt", "wouldn\x92t"},
          {kAuto, "would'nt", "wouldn't"},
          {kAuto, "Should'nt", "Shouldn't"},
          {kAuto, "Should\x92nt", "Shouldn\x92t"},
          // Nothing typed to follow: the replacement as stored.
          {kAuto, "dont", "don't"}}},
    });
}

// Files made before additions were stored with the straight apostrophe may hold the typographic one.
TEST_F(CheckTest, EntriesWithTheTypographicApostropheAreFoundByBoth) {
    const std::string text = dir_.File("old.tlx"), compressed = dir_.File("old.clx");
    std::ofstream(text, std::ios::binary) << "won\x92t\n";
    std::ofstream(compressed, std::ios::binary)
        << orta_test::CompressedLexiconBytes(ORTA_DEFAULT_LANGUAGE, {"can\x92t"});
    ASSERT_GE(ORTA_OpenLex(sid_, text.c_str(), 0), 0);
    ASSERT_GE(ORTA_OpenLex(sid_, compressed.c_str(), 0), 0);
    EXPECT_EQ(Walk("won't won\x92t can't can\x92t Can't"), Reports{});
}

// French, Italian and Catalan word lists hold elided forms with their apostrophe (jusqu', l', dell'):
// with contracted words split, a part before an apostrophe is looked for with it first, then without.
TEST_P(AnyLexicon, ElidedPartsAreLookedUpWithTheirApostropheFirst) {
    const std::vector<Entry> french = Plain({"jusqu'", "\xE0", "l'", "eau", "qu'", "il", "d'",
                                             "\x9C"
                                             "ufs",
                                             "aujourd'hui", "dell'", "olio"});
    Run({
        {french,
         SplitContractedWords,
         0,
         "jusqu'\xE0 l\x92"
         "eau qu'il d\x92\x9C"
         "ufs aujourd'hui dell'olio L'eau",
         {}},
        {french, 0, 0, "jusqu'\xE0", {{kMiss, "jusqu'\xE0", "jusqu'\xE0"}}},
        // The part without its apostrophe still counts, and a part is never the apostrophe alone.
        {Plain({"l", "eau"}), SplitContractedWords, 0, "l'eau", {}},
        {french, SplitContractedWords, 0, "jusqu'eua", {{kMiss, "jusqu'eua", "jusqu'eua"}}},
    });
}

TEST_P(TextLexicon, ContractedWordTakesItsLastPartsResult) {
    // Only the flag is pinned here: which other word goes with a change of the last part is open.
    Restart();
    MakeLexicon(GetParam(), {{"rock"}, {"n"}, {"teh", AutoChange, "the"}});
    Options(SplitContractedWords);
    const int16_t blk = OpenBlock("rock'n'teh");
    EXPECT_EQ(Check(blk).flags, kAuto);
}

TEST_P(TextLexicon, AnExcludedPartLeavesTheWordMisspelledAsWritten) {
    Run({
        {{{"rock"}, {"n", ExcludeAction, "and"}, {"roll"}},
         SplitContractedWords,
         0,
         "rock'n'roll",
         {{kMiss, "rock'n'roll", "rock'n'roll"}}},
    });
}

// ---- Mixed case -------------------------------------------------------------------------------------------

TEST_P(AnyLexicon, MixedCaseOffersTheCaseCorrectedWord) {
    const std::vector<Entry> hello = Plain({"hello"});
    Run({
        {hello,
         ReportMixedCase,
         0,
         "HEllo hEllo",
         {{kMiss | kMixed, "HEllo", "Hello"}, {kMiss | kMixed, "hEllo", "hello"}}},
        {hello,
         ReportMixedCase,
         CaseSensitive,
         "HEllo hEllo",
         {{kMixed, "HEllo", "Hello"}, {kMixed, "hEllo", "hello"}}},
        {hello, ReportMixedCase, CaseSensitive, "HEllo's", {{kMixed, "HEllo's", "Hello's"}}},
        // A word that a lexicon holds as written is correct, and still reported for its case.
        {Plain({"HEllo"}), ReportMixedCase, 0, "HEllo", {{kMixed, "HEllo", "Hello"}}},
        {Plain({"DeVries"}), ReportMixedCase, 0, "DeVries", {{kMixed, "DeVries", "Devries"}}},
        // Neither all capitals nor a capital initial alone is mixed.
        {hello, ReportMixedCase, 0, "HELLO Hello hELLO", {{kMiss, "hELLO", "hELLO"}}},
        {hello, 0, 0, "HEllo", {{kMiss, "HEllo", "HEllo"}}},
        // Without CheckSpelling only mixed case and doubled words are reported.
        {hello,
         ReportMixedCase | ReportDoubledWords,
         CheckSpelling,
         "teh HEllo wrld wrld",
         {{kMixed, "HEllo", "Hello"}, {kDoubled, "wrld", "wrld"}}},
    });
}

// ---- Uncapitalised words
// -----------------------------------------------------------------------------------

TEST_P(AnyLexicon, UncappedWordsOfferTheFormFound) {
    Run({
        {Plain({"Paris"}), ReportUncappedWords, 0, "paris", {{kMiss | kCap, "paris", "Paris"}}},
        {Plain({"NASA"}), ReportUncappedWords, 0, "nasa", {{kMiss | kCap, "nasa", "NASA"}}},
        {Plain({"Paris"}), ReportUncappedWords, 0, "paris's", {{kMiss | kCap, "paris's", "Paris's"}}},
        {Plain({"Paris", "PARIS"}), ReportUncappedWords, 0, "paris", {{kMiss | kCap, "paris", "Paris"}}},
        {Plain({"Paris"}),
         ReportUncappedWords,
         0,
         "pairs Pariss",
         {{kMiss, "pairs", "pairs"}, {kMiss, "Pariss", "Pariss"}}},
        {Plain({"Paris"}), 0, 0, "paris", {{kMiss, "paris", "paris"}}},
    });
}

TEST_P(TextLexicon, UncappedWordsNeedCaseSensitive) {
    // Any entry of the capitalised form counts, even one that excludes it.
    const std::vector<Entry> paris = {{"Paris", ExcludeAction, nullptr}};
    Run({
        {paris, ReportUncappedWords, 0, "paris", {{kMiss | kCap, "paris", "Paris"}}},
        {paris, ReportUncappedWords, CaseSensitive, "paris", {{kMiss, "paris", ""}}},
    });
}

TEST_F(CheckTest, UncappedFormsAreLookedForLexiconByLexicon) {
    // In each lexicon the capital-initial form comes before the all-capitals form.
    TempLex(Plain({"NASA"}));
    TempLex(Plain({"Nasa"}));
    Options(ReportUncappedWords);
    EXPECT_EQ(Walk("nasa"), Reports({{kMiss | kCap, "nasa", "NASA"}}));
    Restart();
    TempLex(Plain({"Nasa"}));
    TempLex(Plain({"NASA"}));
    Options(ReportUncappedWords);
    EXPECT_EQ(Walk("nasa"), Reports({{kMiss | kCap, "nasa", "Nasa"}}));
}

// ---- Doubled words
// --------------------------------------------------------------------------------------------

TEST_P(AnyLexicon, DoubledWordsAcrossWhiteSpaceOnly) {
    const std::vector<Entry> words = Plain({"the", "cat", "e.g."});
    Run({
        {words, ReportDoubledWords, 0, "the the", {{kDoubled, "the", "the"}}},
        {words,
         ReportDoubledWords,
         0,
         "the\r\nthe the\tthe",
         {{kDoubled, "the", "the"}, {kDoubled, "the", "the"}, {kDoubled, "the", "the"}}},
        // A byte of class 0, such as the no-break space, keeps the link as white space does.
        {words, ReportDoubledWords, 0, "the\xA0the", {{kDoubled, "the", "the"}}},
        {words, ReportDoubledWords, 0, "the. the, the; the-the (the) the", {}},
        {words, ReportDoubledWords, 0, "the cat the", {}},
        {words, ReportDoubledWords, 0, "e.g. e.g.", {{kDoubled, "e.g.", "e.g."}}},
        {words, ReportDoubledWords, 0, "the's the's", {{kDoubled, "the's", "the's"}}},
        {words,
         ReportDoubledWords,
         0,
         "thee thee",
         {{kMiss, "thee", "thee"}, {kMiss | kDoubled, "thee", "thee"}}},
        {words, ReportDoubledWords, 0, "The the", {}},
        {words,
         ReportDoubledWords,
         CaseSensitive,
         "The the the THE",
         {{kDoubled, "the", "the"}, {kDoubled, "the", "the"}, {kDoubled, "THE", "THE"}}},
        {words, 0, 0, "the the", {}},
        {words, ReportDoubledWords, 0, "2024 2024", {}},
    });
}

TEST_P(TextLexicon, DoubledWordWithAChangeKeepsTheReplacement) {
    Run({
        {{{"teh", AutoChange, "the"}},
         ReportDoubledWords,
         0,
         "teh teh",
         {{kAuto, "teh", "the"}, {kAuto | kDoubled, "teh", "the"}}},
        {{{"nite", ConditionalChangePreserveCase, "night"}},
         ReportDoubledWords,
         CaseSensitive,
         "Nite nite",
         {{kCond, "Nite", "Night"}, {kCond | kDoubled, "nite", "night"}}},
    });
}

// What the check controller does with a reported word changes what comes next: deleting a doubled
// word can bring punctuation right after the previous word, and replacing a word makes it unlike the
// next one.
TEST_F(CheckTest, DoubledWordsAfterTheCallerEditedTheBlock) {
    TempLex({{"the"}, {"teh", AutoChange, "the"}});
    Options(ReportDoubledWords);
    const auto remove = [&](int16_t blk) { EXPECT_EQ(ORTA_DelBlockWord(sid_, blk, nullptr, 0), 3); };
    const auto replace = [&](int16_t blk) {
        EXPECT_EQ(ORTA_ReplaceBlockWord(sid_, blk, "the"), 0);
        EXPECT_EQ(ORTA_NextBlockWord(sid_, blk), 0);
    };
    struct Flow {
        std::string text;
        Report before;
        std::function<void(int16_t blk)> edit;
        Report after;
    };
    const Flow flows[] = {
        {"the the, the", {kDoubled, "the", "the"}, remove, {kEnd, "", ""}},
        {"the the the", {kDoubled, "the", "the"}, remove, {kDoubled, "the", "the"}},
        {"teh teh", {kAuto, "teh", "the"}, replace, {kAuto, "teh", "the"}},
    };
    for (const Flow &f : flows) {
        SCOPED_TRACE(f.text);
        const int16_t blk = OpenBlock(f.text);
        EXPECT_EQ(Check(blk), f.before);
        f.edit(blk);
        EXPECT_EQ(Check(blk), f.after);
        ORTA_CloseBlock(sid_, blk);
    }
}

TEST_F(CheckTest, DoubledWordIsReportedEvenWhenSkipped) {
    TempLex(Plain({"zut"}));
    Options(ReportDoubledWords | IgnoreAllCapsWords);
    EXPECT_EQ(Walk("NASA NASA"), Reports({{kDoubled, "NASA", "NASA"}}));
}

// ---- Lexicon slot order -----------------------------------------------------------------------------------

TEST_F(CheckTest, TheFirstLexiconInSlotOrderDecides) {
    struct Order {
        std::vector<Entry> first, second;
        std::string text;
        Reports expected;
    };
    const Order orders[] = {
        {{{"colour", ExcludeAction, "color"}}, {{"colour"}}, "colour", {{kMiss, "colour", "color"}}},
        {{{"colour"}}, {{"colour", ExcludeAction, "color"}}, "colour", {}},
        {{{"teh"}}, {{"teh", AutoChange, "the"}}, "teh", {}},
        {{{"teh", ConditionalChange, "tea"}}, {{"teh", AutoChange, "the"}}, "teh", {{kCond, "teh", "tea"}}},
        // The word as written is looked for in every lexicon before any fallback is tried.
        {{{"apple", ExcludeAction, "pomme"}}, {{"Apple"}}, "Apple", {}},
    };
    for (const Order &o : orders) {
        SCOPED_TRACE(o.text);
        Restart();
        ASSERT_EQ(TempLex(o.first), 0);
        ASSERT_EQ(TempLex(o.second), 1);
        EXPECT_EQ(Walk(o.text), o.expected);
    }
}

TEST_F(CheckTest, SlotOrderNotOpeningOrder) {
    ASSERT_EQ(TempLex(Plain({"colour"})), 0);
    ASSERT_EQ(TempLex({{"colour", ExcludeAction, "color"}}), 1);
    EXPECT_EQ(Walk("colour"), Reports{});
    ASSERT_EQ(ORTA_CloseLex(sid_, 0), 0);
    EXPECT_EQ(Walk("colour"), Reports({{kMiss, "colour", "color"}}));
    // Opened last, but in the freed slot 0: consulted first.
    ASSERT_EQ(TempLex(Plain({"colour"})), 0);
    EXPECT_EQ(Walk("colour"), Reports{});
}

TEST_F(CheckTest, CompressedAndTextLexiconsInSlotOrder) {
    ASSERT_EQ(TempLex({{"colour", ExcludeAction, "color"}}), 0);
    ASSERT_EQ(MakeLexicon(Kind::kCompressed, Plain({"colour"})), 1);
    EXPECT_EQ(Walk("colour"), Reports({{kMiss, "colour", "color"}}));
    Restart();
    ASSERT_EQ(MakeLexicon(Kind::kCompressed, Plain({"colour"})), 0);
    ASSERT_EQ(TempLex({{"colour", ExcludeAction, "color"}}), 1);
    EXPECT_EQ(Walk("colour"), Reports{});
}

TEST_F(CheckTest, ALexiconThatFailsALookupDoesNotHoldTheWord) {
    // The compressed lexicon's file goes away, so its segment cannot be loaded.
    ASSERT_EQ(MakeLexicon(Kind::kCompressed, Plain({"colour", "apple"})), 0);
    ASSERT_EQ(TempLex({{"colour", ExcludeAction, "color"}}), 1);
    ASSERT_EQ(unlink(dir_.File("lexicon0").c_str()), 0);
    EXPECT_EQ(Walk("colour apple"), Reports({{kMiss, "colour", "color"}, {kMiss, "apple", "apple"}}));
}

// ---- The memo of spelling decisions ------------------------------------------------------------------
// A session remembers what it decided for each word of a text; these show that a word met again gets
// the answer a first check gives, and that nothing it remembers outlives a change of a lexicon.

// Every report of a text checked twice in one session: the second pass is answered from the memo.
TEST_P(TextLexicon, AWordMetAgainGetsTheAnswerOfItsFirstCheck) {
    const std::vector<Entry> entries = {
        {"colour", IgnoreAction, nullptr},   {"apple", IgnoreAction, nullptr}, {"pie", IgnoreAction, nullptr},
        {"teh", AutoChange, "the"},          {"alot", ExcludeAction, "a lot"}, {"Paris", IgnoreAction, nullptr},
        {"cook", IgnoreAction, nullptr},     {"l'", IgnoreAction, nullptr},    {"eau", IgnoreAction, nullptr},
        {"supercalifragilisticexpialidocious", IgnoreAction, nullptr},
    };
    const std::string once =
        "colour Colour COLOUR cOLour colours apple's cook\x92s cooks' teh Teh alot applepie apple-pie "
        "paris PARIS l'eau l\x92" "eau supercalifragilisticexpialidocious supercalifragilisticexpialidociouz "
        "zorbl Zorbl zorbl3 ";
    for (const uint32_t on : {0u, uint32_t{SplitWords | SplitContractedWords | ReportMixedCase | ReportMixedDigits},
                              uint32_t{ReportUncappedWords}}) {
        SCOPED_TRACE(on);
        Restart();
        MakeLexicon(GetParam(), entries);
        Options(on);
        // Walk stops after 100 reports: each pass gives fewer.
        const Reports first = Walk(once);
        ASSERT_FALSE(first.empty());
        Reports twice = first;
        twice.insert(twice.end(), first.begin(), first.end());
        EXPECT_EQ(Walk(once + once), twice);
        EXPECT_EQ(Walk(once), first);
    }
}

// Each change of a lexicon of the session, and a word checked before and after it in the same session.
TEST_F(CheckTest, EveryLexiconChangeMakesTheKeptDecisionsStale) {
    struct Change {
        const char *name;
        std::function<void(int16_t user)> make;
        int before, after;  // flags of "zorbl" (0: correct)
    };
    const Change changes[] = {
        {"a word added", [&](int16_t u) { ORTA_AddToLex(sid_, u, "zorbl", IgnoreAction, nullptr); },
         kMiss, 0},
        {"a word deleted",
         [&](int16_t u) {
             ORTA_AddToLex(sid_, u, "zorbl", IgnoreAction, nullptr);
             Walk("zorbl");
             ORTA_DelFromLex(sid_, u, "zorbl");
         },
         0, kMiss},
        {"the lexicon cleared",
         [&](int16_t u) {
             ORTA_AddToLex(sid_, u, "zorbl", IgnoreAction, nullptr);
             Walk("zorbl");
             ORTA_ClearLex(sid_, u);
         },
         0, kMiss},
        {"the lexicon closed",
         [&](int16_t u) {
             ORTA_AddToLex(sid_, u, "zorbl", IgnoreAction, nullptr);
             Walk("zorbl");
             ORTA_CloseLex(sid_, u);
         },
         0, kMiss},
        {"a lexicon opened", [&](int16_t) { MakeLexicon(Kind::kCompressed, Plain({"zorbl"})); },
         kMiss, 0},
        {"a lexicon created", [&](int16_t) { TempLex(Plain({"zorbl"})); }, kMiss, 0},
        {"an exclusion added before the compressed lexicon",
         [&](int16_t u) {
             ORTA_AddToLex(sid_, u, "zorbl", ExcludeAction, "zorba");
         },
         0, kMiss},
        {"a file changed by another process, re-read by the next addition",
         [&](int16_t u) {
             const pid_t pid = fork();
             if (pid == 0) {
                 const int16_t other = ORTA_OpenSession();
                 const int16_t lex = ORTA_OpenLex(other, dir_.File("user").c_str(), 0);
                 _exit(lex >= 0 && ORTA_AddToLex(other, lex, "zorbl", IgnoreAction, nullptr) == 0 ? 0 : 1);
             }
             int status = 0;
             ASSERT_EQ(waitpid(pid, &status, 0), pid);
             ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
             // The file changed under the session, which still says what its lexicon last read.
             EXPECT_EQ(Walk("zorbl"), Reports({{kMiss, "zorbl", "zorbl"}}));
             ORTA_AddToLex(sid_, u, "other", IgnoreAction, nullptr);
         },
         kMiss, 0},
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.name);
        Restart();
        const std::string user = dir_.File("user");
        unlink(user.c_str());
        const int16_t lex = ORTA_CreateLex(sid_, user.c_str(), ORTA_DEFAULT_LANGUAGE);
        ASSERT_EQ(lex, 0);
        if (c.before == 0 && std::string(c.name).find("exclusion") != std::string::npos)
            MakeLexicon(Kind::kCompressed, Plain({"zorbl"}));
        auto flags = [&] {
            const Reports r = Walk("zorbl zorbl");
            return r.empty() ? 0 : r.front().flags;
        };
        if (c.before != 0) {
            EXPECT_EQ(flags(), c.before);
        }
        c.make(lex);
        EXPECT_EQ(flags(), c.after);
    }
}

// The count of changes is 32 bits: when it comes round, nothing kept before may pass for new.
TEST_F(CheckTest, ADecisionKeptACountOfChangesAgoIsNotTakenForANewOne) {
    const int16_t user = TempLex({});
    orta::SessionRecord *session = orta::CheckSession("test", sid_);
    const uint32_t kept = session->lexiconChanges;
    EXPECT_EQ(Walk("zorbl"), Reports({{kMiss, "zorbl", "zorbl"}}));
    ASSERT_EQ(ORTA_AddToLex(sid_, user, "zorbl", IgnoreAction, nullptr), 0);
    // As if 2^32 changes had come since the decision: the count is where it was when it was kept.
    session->lexiconChanges = UINT32_MAX;
    ASSERT_EQ(ORTA_AddToLex(sid_, user, "other", IgnoreAction, nullptr), 0);
    session->lexiconChanges = kept;
    EXPECT_EQ(Walk("zorbl"), Reports{});
}

TEST_F(CheckTest, KeptDecisionsFollowTheOptions) {
    TempLex(Plain({"Paris", "apple", "pie"}));
    const struct {
        uint32_t on, off;
        Reports expected;
    } steps[] = {
        {0, 0, Reports(2, {kMiss, "paris", "paris"})},
        {0, CaseSensitive, {}},
        {CaseSensitive, 0, Reports(2, {kMiss, "paris", "paris"})},
    };
    for (const auto &step : steps) {
        Options(step.on, step.off);
        EXPECT_EQ(Walk("paris paris"), step.expected);
    }
    EXPECT_EQ(Walk("applepie"), Reports({{kMiss, "applepie", "applepie"}}));
    Options(SplitWords);
    EXPECT_EQ(Walk("applepie"), Reports{});
    Options(0, SplitWords);
    EXPECT_EQ(Walk("applepie"), Reports({{kMiss, "applepie", "applepie"}}));
}

// A segment that cannot be read makes its words misspelled for that check only: once the file is back
// (the same file, so the lexicon takes it), they are found.
TEST_F(CheckTest, ADecisionMadeWhileALookupFailedIsNotKept) {
    ASSERT_EQ(MakeLexicon(Kind::kCompressed, Plain({"colour", "apple"})), 0);
    const std::string path = dir_.File("lexicon0"), away = path + ".away";
    ASSERT_EQ(rename(path.c_str(), away.c_str()), 0);
    EXPECT_EQ(Walk("colour colour"), Reports(2, {kMiss, "colour", "colour"}));
    ASSERT_EQ(rename(away.c_str(), path.c_str()), 0);
    EXPECT_EQ(Walk("colour colour"), Reports{});
}

TEST_F(CheckTest, WithoutMemoryForTheMemoCheckingGoesOn) {
    TempLex(Plain({"apple"}));
    const int16_t blk = OpenBlock("zorbl apple zorbl apple zorbl");
    orta::FailAllocations(0, 1000);
    Reports reports;
    for (Report r = Check(blk); r.flags != kEnd; r = Check(blk)) {
        reports.push_back(r);
        if (ORTA_NextBlockWord(sid_, blk) != 0) break;
    }
    orta::ClearAllocationFaults();
    ORTA_CloseBlock(sid_, blk);
    EXPECT_EQ(reports, Reports(3, {kMiss, "zorbl", "zorbl"}));
    EXPECT_EQ(Walk("zorbl apple"), Reports({{kMiss, "zorbl", "zorbl"}}));
}

// Under the Best ranking every correct word counts, whether it was decided afresh or remembered.
TEST_F(CheckTest, RememberedWordsAreCountedForTheBestRanking) {
    TempLex(Plain({"apple", "cook"}));
    ORTA_SetOption(sid_, SuggestionRankingOption, ORTA_RANKING_BEST);
    EXPECT_EQ(Walk("apple Apple apple's cook apple zorbl"), Reports({{kMiss, "zorbl", "zorbl"}}));
    EXPECT_EQ(Walk("apple cook"), Reports{});
    const orta::SessionRecord *session = orta::CheckSession("test", sid_);
    int slot = orta::kNoSlot;
    EXPECT_EQ(orta::SessionWordCount(session, "apple", &slot), 5u);
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(orta::SessionWordCount(session, "cook", nullptr), 2u);
}

// ---- The cursor between calls ----------------------------------------------------------------------------

TEST_F(CheckTest, EndOfBlockWhenEveryWordIsCorrect) {
    TempLex(Plain({"hello", "world"}));
    const std::string text = "Hello world";
    const int16_t blk = OpenBlock(text);
    EXPECT_EQ(LogOf([&] { EXPECT_EQ(Check(blk).flags, kEnd); }), Lines{});
    EXPECT_EQ(Cursor(blk), text.size());
    EXPECT_EQ(Check(blk).flags, kEnd);
    ORTA_CloseBlock(sid_, blk);
    for (const std::string empty : {"", "  ,;  ", "\r\n"}) {
        const int16_t none = OpenBlock(empty);
        EXPECT_EQ(Check(none).flags, kEnd) << Show(empty);
        ORTA_CloseBlock(sid_, none);
    }
}

TEST_F(CheckTest, CursorStaysOnTheReportedWordUntilMoved) {
    const int16_t temp = TempLex(Plain({"cat"}));
    const int16_t blk = OpenBlock("cat teh cat teh");
    EXPECT_EQ(Check(blk), Report({kMiss, "teh", "teh"}));
    EXPECT_EQ(Cursor(blk), 4u);
    EXPECT_EQ(Check(blk), Report({kMiss, "teh", "teh"}));
    EXPECT_EQ(Cursor(blk), 4u);
    // Change all: the word comes back at once, now with its change.
    ASSERT_EQ(ORTA_AddToLex(sid_, temp, "teh", AutoChange, "the"), 0);
    EXPECT_EQ(Check(blk), Report({kAuto, "teh", "the"}));
    // Ignore all: checking goes on from the same word and finds nothing further.
    ASSERT_EQ(ORTA_AddToLex(sid_, temp, "teh", IgnoreAction, nullptr), 0);
    EXPECT_EQ(Check(blk).flags, kEnd);
}

TEST_F(CheckTest, CheckingStartsAtTheCursor) {
    TempLex(Plain({"zut"}));
    const int16_t blk = OpenBlock("helo wrld");
    ASSERT_EQ(ORTA_NextBlockWord(sid_, blk), 0);
    EXPECT_EQ(Check(blk), Report({kMiss, "wrld", "wrld"}));
    EXPECT_EQ(ORTA_NextBlockWord(sid_, blk), ORTA_ERR_NOT_FOUND);
    EXPECT_EQ(Check(blk).flags, kEnd);
}

TEST_F(CheckTest, OtherWordIsCutToItsBuffer) {
    TempLex({{"teh", AutoChange, "the"}});
    struct Size {
        int16_t size;
        const char *other;
    };
    for (const Size s : {Size{64, "the's"}, Size{6, "the's"}, Size{5, "the'"}, Size{4, "the"}, Size{3, "th"},
                         Size{1, ""}, Size{0, ""}}) {
        const int16_t blk = OpenBlock("teh's");
        const Report r = Check(blk, s.size);  // checks that nothing past the size is written
        EXPECT_EQ(r.flags, kAuto) << s.size;
        EXPECT_EQ(r.word, "teh's") << s.size;
        EXPECT_EQ(r.other, s.other) << s.size;
        ORTA_CloseBlock(sid_, blk);
    }
    char word[kWordSize];
    const int16_t blk = OpenBlock("teh");
    EXPECT_EQ(ORTA_CheckBlock(sid_, blk, word, kWordSize, nullptr, 0), kAuto);
    EXPECT_STREQ(word, "teh");
}

// A word too long for any lexicon is one word, reported misspelled once (the word buffer holds what fits,
// the other word its first 63 characters), whatever the lexicons hold.
TEST_F(CheckTest, LongWordsAreReportedOnceWhole) {
    const std::string word = Letters(70), huge = Letters(100000);
    TempLex(Plain({"zut", word.substr(0, 63)}));
    EXPECT_EQ(Walk(word), Reports({{kMiss, word, word.substr(0, 63)}}));
    EXPECT_EQ(Walk(huge + " zut " + huge.substr(0, 64)),
              Reports({{kMiss, huge.substr(0, kWordSize - 1), huge.substr(0, 63)},
                       {kMiss, huge.substr(0, 64), huge.substr(0, 63)}}));
    // Never the second of a doubled pair, nor the first.
    Options(ReportDoubledWords);
    EXPECT_EQ(Walk(word + " " + word + " zut zut"), Reports({{kMiss, word, word.substr(0, 63)},
                                                             {kMiss, word, word.substr(0, 63)},
                                                             {kDoubled, "zut", "zut"}}));
}

// The skip rules and the test for a number see the whole long word, not the part a buffer holds.
TEST_F(CheckTest, LongWordsPassedOverByTheSkipRules) {
    const std::string digits(100, '7'), tail = Letters(100);
    struct Rule {
        std::string text;
        uint32_t on, off;
        bool reported;
    } rules[] = {
        {digits, 0, 0, false},  // a number: no letter
        {digits + "a", 0, 0, true},
        {"A" + tail, IgnoreCappedWords, 0, false},
        {"a" + tail, IgnoreCappedWords, 0, true},
        {tail + "Z", IgnoreMixedCase, 0, false},
        {tail, IgnoreMixedCase, 0, true},
        {tail + "9", IgnoreMixedDigits, 0, false},
        {tail, IgnoreMixedDigits, 0, true},
        {std::string(80, 'Q'), IgnoreAllCapsWords, 0, false},
        {std::string(80, 'Q') + "q", IgnoreAllCapsWords, 0, true},
        {digits + "kg", IgnoreQuantities, 0, false},
        {digits + "kgs", IgnoreQuantities, 0, true},
        {tail, 0, CheckSpelling, false},
    };
    for (const Rule &r : rules) {
        SCOPED_TRACE(r.text.substr(r.text.size() - 3) + " on " + std::to_string(r.on));
        Restart();
        TempLex(Plain({"zut"}));
        Options(r.on, r.off);
        const Reports reports = Walk(r.text);
        EXPECT_EQ(reports.size(), r.reported ? 1u : 0u);
        if (!reports.empty()) {
            EXPECT_EQ(reports[0].flags, kMiss);
        }
    }
}

// The skip rules over a counted word agree with the case predicates over a terminated one.
TEST(LongWordSkipRules, AgreeWithTheCasePredicates) {
    const char *const words[] = {"Ab",    "aB",    "a'B",   "ab'C", "ABC",       "AB'C",      "1a", "9",
                                 "Hello", "hEllo", "HeLLo", "x9",   "\xC9t\xC9", "\xE9T\xE9", "'A", "A1b"};
    for (const char *w : words) {
        const uint32_t n = static_cast<uint32_t>(strlen(w));
        EXPECT_EQ(orta::SkipRulePassesOver(w, n, IgnoreCappedWords), HasCapitalInitial(w) != 0) << w;
        EXPECT_EQ(orta::SkipRulePassesOver(w, n, IgnoreMixedCase), IsMixedCase(w) != 0) << w;
        EXPECT_EQ(orta::SkipRulePassesOver(w, n, IgnoreMixedDigits), HasDigit(w) != 0) << w;
        EXPECT_EQ(orta::SkipRulePassesOver(w, n, IgnoreAllCapsWords), IsAllCapitals(w) != 0) << w;
        EXPECT_EQ(orta::RangeHasLetter(w, n), HasLetter(w) != 0) << w;
    }
}

// A run touching a placeholder byte is never checked, whatever the options, and breaks the link to a
// previous word; a placeholder alone between words changes nothing: it keeps the link as any class-0
// byte does.
TEST_F(CheckTest, RunsWithPlaceholdersAreNeverChecked) {
    const uint32_t everything = 0x1FFFF | IgnoreQuantities | IgnoreAddresses;
    for (uint32_t on : {0u, uint32_t{ReportDoubledWords}, everything}) {
        SCOPED_TRACE(on);
        Restart();
        TempLex(Plain({"the", "zut"}));
        Options(on);
        EXPECT_EQ(Walk("\x81\xF3"
                       "d\x81 zorbix\x81 ab\x81"
                       "cd \x81"
                       "THE"),
                  Reports{});
    }
    Options(ReportDoubledWords);
    EXPECT_EQ(Walk("the the\x81 the the \x81 the"),
              Reports({{kDoubled, "the", "the"}, {kDoubled, "the", "the"}}));
    EXPECT_EQ(Walk("zorbix \x81zorbix zorbix"),
              Reports({{kMiss, "zorbix", "zorbix"}, {kMiss, "zorbix", "zorbix"}}));
}

// With IgnoreAddresses, URLs, names starting www., e-mail addresses and paths are passed over whole and
// break the link to a previous word; without it they are words like any other.
TEST_F(CheckTest, AddressesArePassedOverWithTheirOption) {
    TempLex(Plain({"see", "or", "the", "mail"}));
    const std::string text =
        "see https://exampel.com/reciepe?lang=en or www.exampel.com, mail jo@exampel.com or "
        "~/reciepes/cake.txt or C:\\Users\\jo\\cake.txt.";
    EXPECT_EQ(Walk(text), Reports({{kMiss, "https", "https"},
                                   {kMiss, "exampel.com", "exampel.com"},
                                   {kMiss, "reciepe", "reciepe"},
                                   {kMiss, "lang", "lang"},
                                   {kMiss, "en", "en"},
                                   {kMiss, "www.exampel.com", "www.exampel.com"},
                                   {kMiss, "jo", "jo"},
                                   {kMiss, "exampel.com", "exampel.com"},
                                   {kMiss, "reciepes", "reciepes"},
                                   {kMiss, "cake.txt", "cake.txt"},
                                   {kMiss, "C", "C"},
                                   {kMiss, "Users", "Users"},
                                   {kMiss, "jo", "jo"},
                                   {kMiss, "cake.txt.", "cake.txt."}}));
    Options(IgnoreAddresses | ReportDoubledWords);
    EXPECT_EQ(Walk(text), Reports{});
    EXPECT_EQ(Walk("the the the/the/the the and/or"),
              Reports({{kDoubled, "the", "the"}, {kMiss, "and", "and"}}));
}

// A number with a suffix: the table of each language, words that pass with IgnoreQuantities and
// look-alikes that stay misspelled. Without the option every one of them is misspelled. Hyphens join, so
// that a range is one word.
TEST_F(CheckTest, QuantitiesPassWithTheirOption) {
    struct Language {
        uint16_t code;
        std::vector<std::string> pass, fail;
    } languages[] = {
        {0x616D,  // am
         {"500g",    "1.5kg", "500ML", "250mL", "2tbsp", "3-4cm",   "12oz",  "2lbs",  "30mins", "10am", "5PM",
          "10.30am", "18h30", "18h",   "9x13",  "2x",    "20x30cm", "1990s", "90s",   "1990's", "1st",  "2nd",
          "3rd",     "4th",   "11th",  "12th",  "13th",  "21st",    "22nd",  "101st", "111th",  "1ST"},
         {"500gr", "2th", "11st", "12nd", "3st", "1er", "2e", "1990ss", "1995's", "x9", "2x3y", "18h3",
          "1.5st", "3-4th", "kg", "10.am"}},
        {0x6272, {"21st", "450g"}, {"1er"}},  // br
        {0x636E, {"21st", "450g"}, {"1er"}},  // cn
        {0x6175, {"21st", "450g"}, {"1er"}},  // au
        {0x6672,                              // fr
         {"1er", "1re", "1\xE8re", "1\xC8RE", "2e", "2\xE8me", "2nd", "2nde", "3e", "20e", "18h30", "250g"},
         {"1st", "1e", "2er", "3nd", "1\xE8me", "2re"}},
        {0x6465, {"500g"}, {"1st", "1er"}},  // de: no ordinals with letters
        {0x6573, {"500g"}, {"1st", "1er"}},  // es
    };
    for (const Language &l : languages) {
        SCOPED_TRACE(std::string(1, static_cast<char>(l.code >> 8)) + static_cast<char>(l.code & 0xFF));
        Restart();
        TempLex(Plain({"zut"}));
        Options(0, SplitHyphenatedWords);
        ORTA_SetOption(sid_, LanguageOption, l.code);
        for (const std::string &w : l.pass)
            EXPECT_EQ(Walk(w), Reports({{kMiss, w, w}})) << "without the option";
        Options(IgnoreQuantities);
        for (const std::string &w : l.pass)
            EXPECT_EQ(Walk(w), Reports{}) << Show(w);
        for (const std::string &w : l.fail)
            EXPECT_EQ(Walk(w), Reports({{kMiss, w, w}})) << Show(w);
    }
}

// The F and C of 425°F are units only right after a degree sign after a digit; a look-alike follows the
// ordinary rules (ReportMixedDigits included); German 1. and Spanish or Italian 1º 1ª hold no letter
// in the word the scan reads, so they are never checked at all.
TEST_F(CheckTest, QuantitiesAroundTheScan) {
    TempLex(Plain({"zut"}));
    Options(IgnoreQuantities | ReportMixedDigits);
    EXPECT_EQ(Walk("425\xB0"
                   "F 180\xB0"
                   "c \xB0"
                   "F 4 F"),
              Reports({{kMiss, "F", "F"}, {kMiss, "F", "F"}}));
    EXPECT_EQ(Walk("500gr"), Reports({{kMiss | kDigits, "500gr", "500gr"}}));
    // A quantity is not checked, but a doubled one is reported with itself as its other word.
    Options(ReportDoubledWords);
    EXPECT_EQ(Walk("500g 500g"), Reports({{kDoubled, "500g", "500g"}}));
    Options(IgnoreMixedDigits);
    EXPECT_EQ(Walk("500gr"), Reports{});
    Restart();
    TempLex(Plain({"zut"}));
    for (uint16_t language : {0x6465, 0x6573, 0x6974}) {
        ORTA_SetOption(sid_, LanguageOption, language);
        EXPECT_EQ(Walk("1. 2. 1\xBA 1\xAA 3.\xBA"), Reports{}) << std::hex << language;
    }
}

// ---- Identifier checks -----------------------------------------------------------------------------------

TEST_F(CheckTest, BadIdentifiersLeaveBuffersAndBlockAlone) {
    TempLex(Plain({"zut"}));
    const int16_t blk = OpenBlock("helo wrld");
    ASSERT_EQ(blk, 0);
    ASSERT_EQ(ORTA_NextBlockWord(sid_, blk), 0);
    struct Call {
        int16_t sid, blk, result;
        std::string line;
    };
    const Call calls[] = {
        {-1, 0, ORTA_ERR_BAD_SESSION, "ORTA_CheckBlock: bad session id -1"},
        {16, 0, ORTA_ERR_BAD_SESSION, "ORTA_CheckBlock: bad session id 16"},
        {1, 0, ORTA_ERR_BAD_SESSION, "ORTA_CheckBlock: bad session id 1"},
        {-32768, 9, ORTA_ERR_BAD_SESSION, "ORTA_CheckBlock: bad session id -32768"},
        {0, -1, ORTA_ERR_BAD_BLOCK, "ORTA_CheckBlock: bad block id -1"},
        {0, 4, ORTA_ERR_BAD_BLOCK, "ORTA_CheckBlock: bad block id 4"},
        {0, 1, ORTA_ERR_BAD_BLOCK, "ORTA_CheckBlock: bad block id 1"},
        {0, 32767, ORTA_ERR_BAD_BLOCK, "ORTA_CheckBlock: bad block id 32767"},
    };
    for (const Call &c : calls) {
        SCOPED_TRACE(c.line);
        char word[kWordSize], other[kOtherSize];
        memset(word, 'x', sizeof word);
        memset(other, 'x', sizeof other);
        EXPECT_EQ(LogOf([&] {
                      EXPECT_EQ(ORTA_CheckBlock(c.sid, c.blk, word, kWordSize, other, kOtherSize), c.result);
                  }),
                  Lines{c.line});
        EXPECT_EQ(std::string(word, sizeof word), std::string(sizeof word, 'x'));
        EXPECT_EQ(std::string(other, sizeof other), std::string(sizeof other, 'x'));
    }
    EXPECT_EQ(Cursor(blk), 5u);
    EXPECT_EQ(Check(blk), Report({kMiss, "wrld", "wrld"}));
}

// ---- The check of one word with an option mask of its own
// ---------------------------------------------------

// Suggestions check split candidates with a mask of CheckSpelling alone: the working word, the case
// rule and the capitalisation report still follow the session, everything else the mask.
TEST_F(CheckTest, CheckWordFollowsTheMaskGivenExceptWhereTheSessionRules) {
    struct WordCase {
        uint32_t sessionOn, sessionOff, mask;
        const char *word;
        int result;
        const char *other;
    };
    constexpr uint32_t kSpell = CheckSpelling;
    const WordCase cases[] = {
        // Hyphens are cut only when the mask asks; the block never hands over a word with one.
        {0, 0, kSpell | SplitHyphenatedWords, "well-known", 0, nullptr},
        {0, 0, kSpell | SplitHyphenatedWords, "well-", 0, nullptr},
        {0, 0, kSpell | SplitHyphenatedWords, "well--known", kMiss, "well--known"},
        {0, 0, kSpell | SplitHyphenatedWords, "-well", kMiss, "-well"},
        {0, 0, kSpell | SplitHyphenatedWords, "well-knwn", kMiss, "well-knwn"},
        {0, 0, kSpell | SplitContractedWords, "well-known", kMiss, "well-known"},
        {0, 0, kSpell | SplitContractedWords, "well'known", 0, nullptr},
        {0, 0, kSpell, "well-known", kMiss, "well-known"},
        // Splitting and skipping follow the mask, not the session.
        {SplitWords, 0, kSpell, "sunflower", kMiss, "sunflower"},
        {0, 0, kSpell | SplitWords, "sunflower", 0, nullptr},
        {IgnoreCappedWords, 0, kSpell, "Wrld", kMiss, "Wrld"},
        {0, 0, kSpell | IgnoreCappedWords, "Wrld", 0, nullptr},
        {0, 0, 0, "wrld", 0, nullptr},
        // The working word follows the session; putting the possessive back follows the mask.
        {0, 0, kSpell, "dog's", 0, nullptr},
        {0, 0, kSpell, "dgo's", kMiss, "dgo"},
        {0, 0, kSpell | StripPossessives, "dgo's", kMiss, "dgo's"},
        // The case rule and the capitalisation report follow the session.
        {0, 0, kSpell, "aPPLE", kMiss, "aPPLE"},
        {0, CaseSensitive, kSpell, "aPPLE", 0, nullptr},
        {ReportUncappedWords, 0, kSpell, "paris", kMiss | kCap, "Paris"},
        {0, 0, kSpell | ReportUncappedWords, "paris", kMiss, "paris"},
    };
    for (const WordCase &c : cases) {
        SCOPED_TRACE(std::string(c.word) + " mask " + std::to_string(c.mask));
        Restart();
        TempLex(Plain({"well", "known", "sun", "flower", "dog", "apple", "Paris"}));
        Options(c.sessionOn, c.sessionOff);
        orta::SessionRecord *session = orta::CheckSession("CheckWord", sid_);
        ASSERT_NE(session, nullptr);
        char other[kOtherSize + 8];
        memset(other, '\x7f', sizeof other);
        other[sizeof other - 1] = '\0';
        EXPECT_EQ(orta::CheckWord(session, c.mask, c.word, other, kOtherSize), c.result);
        if (c.result != 0) {
            EXPECT_STREQ(other, c.other);
        }
        EXPECT_EQ(orta::CheckWord(session, c.mask, c.word, nullptr, 0), c.result);
    }
}

// A temporary lexicon may hold an empty word; an empty part of a contracted word is still no word.
TEST(CheckEmptyParts, AreNotWordsEvenWhenALexiconHoldsAnEmptyEntry) {
    const int16_t sid = ORTA_OpenSession();
    const int16_t lex = ORTA_CreateLex(sid, nullptr, 0x616D);
    for (const char *w : {"rock", "", "roll"})
        ASSERT_EQ(ORTA_AddToLex(sid, lex, w, IgnoreAction, nullptr), 0);
    ORTA_SetOption(sid, SplitContractedWords, 1);
    char text[] = "rock''roll";
    const int16_t blk = ORTA_OpenBlock(sid, text, 10, 11, 0);
    char word[128], other[64];
    EXPECT_EQ(ORTA_CheckBlock(sid, blk, word, sizeof word, other, sizeof other), ORTA_RESULT_MISSPELLED);
    EXPECT_STREQ(word, "rock''roll");
    ORTA_CloseSession(sid);
}

// A word buffer shorter than the word: the word is checked cut, but the walk still steps over the whole
// word, so the next word's link to the previous one is right.
TEST(CheckSmallWordBuffers, StepOverTheWholeWord) {
    const int16_t sid = ORTA_OpenSession();
    const int16_t lex = ORTA_CreateLex(sid, nullptr, 0x616D);
    ASSERT_EQ(ORTA_AddToLex(sid, lex, "aaa", IgnoreAction, nullptr), 0);
    ORTA_SetOption(sid, ReportDoubledWords, 1);
    char text[] = "aaaaaa aaaaaa";
    const int16_t blk = ORTA_OpenBlock(sid, text, 13, 14, 0);
    char word[4], other[64];
    EXPECT_EQ(ORTA_CheckBlock(sid, blk, word, sizeof word, other, sizeof other), ORTA_RESULT_DOUBLED_WORD);
    uint32_t cursor = 0;
    ORTA_GetBlockInfo(sid, blk, nullptr, nullptr, &cursor, nullptr);
    EXPECT_EQ(cursor, 7u);
    ORTA_CloseSession(sid);
}

}  // namespace
