// The Best ranking of ORTA_Suggest: which of two candidates comes first for each signal it weighs (the
// kind of edit, the sound, commonness, the user's dictionary, the words the session has found correct
// and the language most of its text is in), that it finds words the specified ranking's depth misses,
// and that it keeps what the specified ranking guarantees (stored changes first, excluded words never).

#include <gtest/gtest.h>
#include <stdint.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/orta.h"
#include "engine/orta_chars.h"
#include "lexicon/compressed_writer.h"
#include "support/log_file.h"

namespace {

class SuggestBestTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sid_ = ORTA_OpenSession();
        ASSERT_GE(sid_, 0);
        ASSERT_EQ(ORTA_SetOption(sid_, SuggestionRankingOption, ORTA_RANKING_BEST), ORTA_RANKING_SPECIFIED);
    }
    void TearDown() override { ORTA_CloseSession(sid_); }

    // A main dictionary of the words (code page 1252), with commonness classes for some, opened in the
    // session.
    int16_t MainLexicon(const std::vector<std::string> &words, const std::unordered_map<std::string, uint8_t> &classes = {},
                        uint16_t language = 0x616D) {
        orta::CLexWriterOptions options;
        options.language = language;
        if (!classes.empty()) options.commonness = &classes;
        std::string image, error;
        EXPECT_TRUE(orta::BuildCLex(words, options, &image, nullptr, &error)) << error;
        const std::string path = dir_.File("main" + std::to_string(++made_) + ".lex");
        EXPECT_TRUE(orta::WriteCLexFile(path, image, &error)) << error;
        const int16_t lex = ORTA_OpenLex(sid_, path.c_str(), 0);
        EXPECT_GE(lex, 0);
        return lex;
    }

    int16_t UserLexicon(const std::vector<std::string> &words) {
        const int16_t lex = ORTA_CreateLex(sid_, nullptr, ORTA_DEFAULT_LANGUAGE);
        EXPECT_GE(lex, 0);
        for (const std::string &w : words)
            EXPECT_EQ(ORTA_AddToLex(sid_, lex, w.c_str(), IgnoreAction, nullptr), 0);
        return lex;
    }

    std::vector<std::string> Suggest(const char *word, uint32_t depth = 50) {
        char buffer[10 * 64 + 1];
        uint16_t scores[10];
        EXPECT_EQ(ORTA_Suggest(sid_, word, depth, buffer, sizeof buffer, scores, 10), 0);
        std::vector<std::string> out;
        for (const char *p = buffer; *p; p += std::string(p).size() + 1)
            out.emplace_back(p);
        return out;
    }

    // Where word stands in the suggestions for typed (-1: not offered).
    int Place(const char *typed, const std::string &word) {
        const std::vector<std::string> got = Suggest(typed);
        for (size_t i = 0; i < got.size(); ++i)
            if (got[i] == word) return static_cast<int>(i);
        return -1;
    }

    // Checks text as the check dialogs do: every word of one block, in turn.
    void CheckText(const std::string &text) {
        std::string copy = text;
        const int16_t blk = ORTA_OpenBlock(sid_, copy.data(), static_cast<uint32_t>(copy.size()),
                                           static_cast<uint32_t>(copy.size()) + 1, 1);
        ASSERT_GE(blk, 0);
        char word[64], other[64];
        for (;;) {
            const int16_t r = ORTA_CheckBlock(sid_, blk, word, sizeof word, other, sizeof other);
            if (r < 0 || r == ORTA_RESULT_END_OF_BLOCK) break;
            if (ORTA_NextBlockWord(sid_, blk) != 0) break;
        }
        ORTA_CloseBlock(sid_, blk);
    }

    orta_test::TempDir dir_;
    int made_ = 0;
    int16_t sid_ = -1;
};

// Each row: a typed word, the word that must come first, one that must come after it, and the
// dictionary; the two differ from the typed word by one edit each, and only the kind of edit tells
// them apart.
TEST_F(SuggestBestTest, TheKindOfEditDecides) {
    struct Case {
        const char *typed, *before, *after;
        std::vector<std::string> words;
    } cases[] = {
        {"teh", "the", "tech", {"tech", "the"}},            // a swap before a letter added
        {"cst", "cat", "cut", {"cat", "cut"}},              // a keyboard neighbour (s, a) before another
        {"carote", "carotte", "carole", {"carole", "carotte"}},  // a letter doubled before one changed
        {"recieve", "receive", "relieve", {"relieve", "receive"}},  // a swap before a letter changed
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        ORTA_CloseSession(sid_);
        sid_ = ORTA_OpenSession();
        ORTA_SetOption(sid_, SuggestionRankingOption, ORTA_RANKING_BEST);
        MainLexicon(c.words);
        const int before = Place(c.typed, c.before), after = Place(c.typed, c.after);
        ASSERT_GE(before, 0);
        EXPECT_TRUE(after < 0 || before < after) << before << " " << after;
    }
}

TEST_F(SuggestBestTest, AWrongAccentCostsLittle) {
    MainLexicon({"\xE9t\xE9", "\xE9tai", "est", "f\xEAte"}, {}, 0x6672);
    EXPECT_EQ(Suggest("ete").at(0), "\xE9t\xE9");
}

TEST_F(SuggestBestTest, TheCommonerWordComesFirst) {
    MainLexicon({"their", "tier", "thief"}, {{"their", 10}, {"tier", 50}, {"thief", 35}});
    EXPECT_EQ(Suggest("thier").at(0), "their");
    // The same words, tier the common one.
    ORTA_CloseSession(sid_);
    sid_ = ORTA_OpenSession();
    ORTA_SetOption(sid_, SuggestionRankingOption, ORTA_RANKING_BEST);
    MainLexicon({"their", "tier", "thief"}, {{"their", 60}, {"tier", 10}, {"thief", 60}});
    EXPECT_EQ(Suggest("thier").at(0), "tier");
}

TEST_F(SuggestBestTest, TheCaseOfTheTypedWordIsKept) {
    MainLexicon({"the", "th", "eh", "tech"}, {{"the", 10}, {"tech", 50}});
    EXPECT_EQ(Suggest("Teh").at(0), "The");
    EXPECT_EQ(Suggest("TEH").at(0), "THE");
}

// A word two edits away whose first three letters differ from the typed word's: the specified ranking's
// depth never loads its segment, the walk of Best finds it.
TEST_F(SuggestBestTest, FindsWordsTwoEditsAwayThatTheDepthMisses) {
    MainLexicon({"government", "movement", "pavement", "govern"});
    ORTA_SetOption(sid_, SuggestionRankingOption, ORTA_RANKING_SPECIFIED);
    const std::vector<std::string> specified = Suggest("gvoerment", 10);
    ORTA_SetOption(sid_, SuggestionRankingOption, ORTA_RANKING_BEST);
    EXPECT_EQ(Suggest("gvoerment", 10).at(0), "government");
    EXPECT_EQ(std::find(specified.begin(), specified.end(), "government"), specified.end());
}

TEST_F(SuggestBestTest, TwoWordsForOneRunTogether) {
    MainLexicon({"a", "lot", "allot", "slot"}, {{"a", 10}, {"lot", 10}, {"allot", 60}, {"slot", 50}});
    const std::vector<std::string> got = Suggest("alot");
    EXPECT_NE(std::find(got.begin(), got.end(), "a lot"), got.end());
}

// bran, brat and brad are each one letter from braz, none a keyboard neighbour of z.
TEST_F(SuggestBestTest, AWordOfTheUsersDictionaryComesFirst) {
    MainLexicon({"bran", "brat"});
    EXPECT_EQ(Suggest("braz").at(0), "bran");
    UserLexicon({"brad"});
    EXPECT_EQ(Suggest("braz").at(0), "brad");
}

TEST_F(SuggestBestTest, StoredChangesComeFirstAndExcludedWordsNever) {
    // The user's dictionary first, as the spell state opens it: checking consults it before the main one.
    const int16_t user = UserLexicon({});
    MainLexicon({"the", "tea", "ten"});
    ASSERT_EQ(ORTA_AddToLex(sid_, user, "teh", AutoChange, "ten"), 0);
    EXPECT_EQ(Suggest("teh").at(0), "ten");
    ASSERT_EQ(ORTA_AddToLex(sid_, user, "the", ExcludeAction, nullptr), 0);
    const std::vector<std::string> got = Suggest("teh");
    EXPECT_EQ(std::find(got.begin(), got.end(), "the"), got.end());
}

// The session's own texts: a word written correctly elsewhere is preferred to one as near, and the
// language most of the text was found in to another; a fresh session has neither signal.
TEST_F(SuggestBestTest, WhatTheSessionFoundCorrectRanksHigher) {
    MainLexicon({"bran", "brat", "the", "and", "with"});
    EXPECT_EQ(Suggest("braz").at(0), "bran");
    CheckText("the brat and the brat with the brat");
    EXPECT_EQ(Suggest("braz").at(0), "brat");
}

TEST_F(SuggestBestTest, TheLanguageMostOfTheTextIsInRanksHigher) {
    MainLexicon({"chien", "le", "et", "un"}, {}, 0x6672);
    MainLexicon({"chicken", "the", "and", "with", "rice", "some"});
    // chien is one letter too many away from chiken, chicken one left out: as near here.
    const std::vector<std::string> fresh = Suggest("chiken");
    ASSERT_NE(std::find(fresh.begin(), fresh.end(), "chien"), fresh.end());
    ASSERT_NE(std::find(fresh.begin(), fresh.end(), "chicken"), fresh.end());
    CheckText("the rice and some rice with the rice and some");
    EXPECT_EQ(Suggest("chiken").at(0), "chicken");
    CheckText("le chien et un chien et le chien et le un et le chien et le chien et un chien");
    EXPECT_EQ(Suggest("chiken").at(0), "chien");
}

TEST_F(SuggestBestTest, TheSpecifiedRankingIsUntouched) {
    MainLexicon({"relieve", "receive", "recede"});
    ORTA_SetOption(sid_, SuggestionRankingOption, ORTA_RANKING_SPECIFIED);
    EXPECT_EQ(Suggest("recieve"), (std::vector<std::string>{"receive", "relieve", "recede"}));
}

}  // namespace
