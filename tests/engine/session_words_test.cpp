// The session's record of correct words: what a check under the Best ranking counts (and what it leaves
// out), the slot each word is credited to, a closed lexicon, the table's collisions, its bound, the
// saturation of counts and an allocation that fails.

#include "engine/session_words.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/alloc.h"
#include "engine/engine_int.h"
#include "engine/orta.h"
#include "support/log_file.h"

namespace {

using orta::kNoSlot;
using orta::SessionSlotCount;
using orta::SessionWordCount;
using orta_test::LogFile;

class SessionWordsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sid_ = ORTA_OpenSession();
        ASSERT_GE(sid_, 0);
        session_ = orta::CheckSession("test", sid_);
    }
    void TearDown() override { ORTA_CloseSession(sid_); }

    int16_t Lexicon(const std::vector<std::string> &words, uint16_t action = IgnoreAction) {
        const int16_t lex = ORTA_CreateLex(sid_, nullptr, ORTA_DEFAULT_LANGUAGE);
        EXPECT_GE(lex, 0);
        for (const std::string &w : words)
            EXPECT_EQ(ORTA_AddToLex(sid_, lex, w.c_str(), action, action == IgnoreAction ? nullptr : "x"), 0);
        return lex;
    }

    // Checks the whole text, moving on past every report.
    void CheckText(const std::string &text) {
        std::vector<char> buffer(text.begin(), text.end());
        buffer.resize(text.size() + 64);
        const int16_t blk = ORTA_OpenBlock(sid_, buffer.data(), static_cast<uint32_t>(text.size()),
                                           static_cast<uint32_t>(buffer.size()), 1);
        ASSERT_GE(blk, 0);
        char word[128], other[64];
        while (ORTA_CheckBlock(sid_, blk, word, sizeof word, other, sizeof other) != ORTA_RESULT_END_OF_BLOCK)
            if (ORTA_NextBlockWord(sid_, blk) != 0) break;
        ORTA_CloseBlock(sid_, blk);
    }

    uint32_t Count(const char *word, int *slot = nullptr) { return SessionWordCount(session_, word, slot); }

    int16_t sid_ = -1;
    orta::SessionRecord *session_ = nullptr;
};

// Each word a lexicon finds correct whole is counted under its lexicon, without case; misspelled words,
// changes, exclusions, words accepted in pieces and words a rule passes over are not.
TEST_F(SessionWordsTest, ACheckUnderBestCountsWhatLexiconsFindCorrectWhole) {
    const int16_t first = Lexicon({"the", "saw", "cat"});
    const int16_t second = Lexicon({"cat", "dog", "kg"});
    const int16_t changes = Lexicon({"teh"}, AutoChange);
    const int16_t excluded = Lexicon({"alot"}, ExcludeAction);
    ASSERT_EQ(ORTA_SetOption(sid_, SuggestionRankingOption, ORTA_RANKING_BEST), ORTA_RANKING_SPECIFIED);
    ORTA_SetOption(sid_, IgnoreQuantities | IgnoreAddresses | SplitWords | SplitContractedWords, 1);
    CheckText("The cat saw the dog. THE Dog teh alot qzx dog'cat thecat 12kg http://www.saw.org saw's");

    struct Expected {
        const char *word;
        uint32_t count;
        int slot;
    };
    const Expected table[] = {
        {"the", 3, first},    {"THE", 3, first},       {"cat", 1, first},
        {"saw", 2, first},  // saw's: its working word
        {"dog", 2, second},   {"teh", 0, kNoSlot},     {"alot", 0, kNoSlot},
        {"qzx", 0, kNoSlot},  {"dog'cat", 0, kNoSlot}, {"thecat", 0, kNoSlot},
        {"12kg", 0, kNoSlot}, {"kg", 0, kNoSlot},
    };
    for (const Expected &e : table) {
        int slot = 99;
        EXPECT_EQ(Count(e.word, &slot), e.count) << e.word;
        EXPECT_EQ(slot, e.slot) << e.word;
    }
    EXPECT_EQ(SessionSlotCount(session_, first), 6u);
    EXPECT_EQ(SessionSlotCount(session_, second), 2u);
    EXPECT_EQ(SessionSlotCount(session_, changes), 0u);
    EXPECT_EQ(SessionSlotCount(session_, excluded), 0u);
    EXPECT_EQ(SessionSlotCount(session_, -1), 0u);
    EXPECT_EQ(SessionSlotCount(session_, ORTA_MAX_LEXICONS), 0u);
    EXPECT_EQ(orta::SessionWordTotal(session_), 4u);

    // The checks that suggestions make of split candidates are not the session's text.
    char list[16 * 64 + 1];
    uint16_t scores[16];
    ORTA_SetOption(sid_, SuggestSplitWords, 1);
    ASSERT_EQ(ORTA_Suggest(sid_, "catdog", 0, list, sizeof list, scores, 16), 0);
    EXPECT_EQ(Count("cat"), 1u);
    EXPECT_EQ(Count("dog"), 2u);
}

// With the specified ranking nothing is recorded or allocated, and leaving Best forgets the record.
TEST_F(SessionWordsTest, OnlyTheBestRankingKeepsARecord) {
    Lexicon({"the", "cat"});
    CheckText("the cat the cat");
    EXPECT_EQ(session_->words, nullptr);
    EXPECT_EQ(Count("the"), 0u);

    ORTA_SetOption(sid_, SuggestionRankingOption, ORTA_RANKING_BEST);
    CheckText("the cat the cat");
    EXPECT_EQ(Count("the"), 2u);
    ORTA_SetOption(sid_, SuggestionRankingOption, ORTA_RANKING_BEST);  // staying Best keeps it
    EXPECT_EQ(Count("the"), 2u);

    ORTA_SetOption(sid_, SuggestionRankingOption, ORTA_RANKING_SPECIFIED);
    EXPECT_EQ(session_->words, nullptr);
    CheckText("the cat");
    EXPECT_EQ(session_->words, nullptr);
    ORTA_SetOption(sid_, SuggestionRankingOption, ORTA_RANKING_BEST);
    CheckText("cat");
    EXPECT_EQ(Count("the"), 0u);
    EXPECT_EQ(Count("cat"), 1u);
}

// Closing a lexicon takes its credit away: its count goes, its words keep theirs without a slot, and a
// lexicon opened later in the same slot starts from nothing.
TEST_F(SessionWordsTest, AClosedLexiconLosesItsCountsAndItsWords) {
    const int16_t first = Lexicon({"the"});
    const int16_t second = Lexicon({"cat", "the"});
    ORTA_SetOption(sid_, SuggestionRankingOption, ORTA_RANKING_BEST);
    CheckText("the cat the cat cat");
    ASSERT_EQ(SessionSlotCount(session_, second), 3u);

    ASSERT_EQ(ORTA_CloseLex(sid_, second), 0);
    int slot = 99;
    EXPECT_EQ(Count("cat", &slot), 3u);
    EXPECT_EQ(slot, kNoSlot);
    EXPECT_EQ(SessionSlotCount(session_, second), 0u);
    EXPECT_EQ(Count("the", &slot), 2u);  // the other lexicon's words keep their slot
    EXPECT_EQ(slot, first);
    EXPECT_EQ(SessionSlotCount(session_, first), 2u);

    ASSERT_EQ(Lexicon({"cat"}), second);
    EXPECT_EQ(Count("cat", &slot), 3u);
    EXPECT_EQ(slot, kNoSlot);
    EXPECT_EQ(SessionSlotCount(session_, second), 0u);
    CheckText("cat");
    EXPECT_EQ(SessionSlotCount(session_, second), 1u);
    EXPECT_EQ(Count("cat", &slot), 4u);
    EXPECT_EQ(slot, kNoSlot);  // a word keeps the slot it was first found in
}

// Words whose hashes share a home place each keep their own count, found along the probe; so does a
// word that differs only in case from another, and a word of more than 63 characters is its first 63.
TEST_F(SessionWordsTest, CollidingWordsKeepTheirOwnCounts) {
    std::vector<std::string> colliding;
    const uint32_t home = orta::SessionWordHash("w0") & (orta::kSessionWordIndexSize - 1);
    for (int i = 0; colliding.size() < 4 && i < 10000000; ++i) {
        const std::string w = "w" + std::to_string(i);
        if ((orta::SessionWordHash(w.c_str()) & (orta::kSessionWordIndexSize - 1)) == home)
            colliding.push_back(w);
    }
    ASSERT_EQ(colliding.size(), 4u);
    for (size_t i = 0; i < 3; ++i)
        for (size_t n = 0; n <= i; ++n)
            orta::RecordCorrectWord(session_, colliding[i].c_str(), static_cast<int>(i));
    for (size_t i = 0; i < 3; ++i) {
        int slot = 99;
        EXPECT_EQ(Count(colliding[i].c_str(), &slot), i + 1) << colliding[i];
        EXPECT_EQ(slot, static_cast<int>(i));
    }
    EXPECT_EQ(Count(colliding[3].c_str()), 0u);  // the probe ends at the empty place after them

    // The middle one's slot goes: the others along the probe are untouched.
    orta::ForgetSlotWords(session_, 1);
    int slot = 99;
    EXPECT_EQ(Count(colliding[1].c_str(), &slot), 2u);
    EXPECT_EQ(slot, kNoSlot);
    EXPECT_EQ(Count(colliding[2].c_str(), &slot), 3u);
    EXPECT_EQ(slot, 2);

    const std::string longWord(70, 'a');
    orta::RecordCorrectWord(session_, longWord.c_str(), 0);
    EXPECT_EQ(Count(std::string(63, 'A').c_str()), 1u);
    EXPECT_EQ(Count(std::string(62, 'a').c_str()), 0u);
}

// Once the record holds its 8192 words a new one is not added (its lexicon still counts it), the known
// ones are still counted, and looking up an absent word ends.
TEST_F(SessionWordsTest, AFullRecordAddsNoWordButCountsKnownOnes) {
    for (uint32_t i = 0; i < orta::kSessionWordLimit; ++i)
        orta::RecordCorrectWord(session_, ("w" + std::to_string(i)).c_str(), 3);
    ASSERT_EQ(orta::SessionWordTotal(session_), orta::kSessionWordLimit);
    orta::RecordCorrectWord(session_, "newcomer", 4);
    orta::RecordCorrectWord(session_, "w17", 3);
    EXPECT_EQ(orta::SessionWordTotal(session_), orta::kSessionWordLimit);
    EXPECT_EQ(Count("newcomer"), 0u);
    EXPECT_EQ(Count("w17"), 2u);
    EXPECT_EQ(Count("w8191"), 1u);
    EXPECT_EQ(Count("w8192"), 0u);
    EXPECT_EQ(SessionSlotCount(session_, 4), 1u);
    EXPECT_EQ(SessionSlotCount(session_, 3), orta::kSessionWordLimit + 1);
}

// A word's count stops at its maximum instead of wrapping to 0.
TEST_F(SessionWordsTest, CountsSaturate) {
    for (uint32_t i = 0; i < orta::kSessionWordCountMax + 10; ++i)
        orta::RecordCorrectWord(session_, "often", 0);
    EXPECT_EQ(Count("often"), orta::kSessionWordCountMax);
    EXPECT_EQ(SessionSlotCount(session_, 0), orta::kSessionWordCountMax + 10);
}

// No memory for the record: checking goes on as before, the failure is said once, and nothing is
// recorded (nor tried again) for the session.
TEST_F(SessionWordsTest, ARecordThatCannotBeAllocatedLeavesCheckingAsItWas) {
    Lexicon({"the", "cat"});
    ORTA_SetOption(sid_, SuggestionRankingOption, ORTA_RANKING_BEST);
    LogFile log;
    const std::string text = "the cat qzx the";
    std::vector<char> buffer(text.begin(), text.end());
    const int16_t blk = ORTA_OpenBlock(sid_, buffer.data(), static_cast<uint32_t>(text.size()),
                                       static_cast<uint32_t>(text.size() + 1), 0);
    ASSERT_GE(blk, 0);
    orta::FailAllocations(0, 1000);
    char word[64], other[64];
    EXPECT_EQ(ORTA_CheckBlock(sid_, blk, word, sizeof word, other, sizeof other), ORTA_RESULT_MISSPELLED);
    EXPECT_STREQ(word, "qzx");
    ORTA_NextBlockWord(sid_, blk);
    EXPECT_EQ(ORTA_CheckBlock(sid_, blk, word, sizeof word, other, sizeof other), ORTA_RESULT_END_OF_BLOCK);
    orta::ClearAllocationFaults();
    ORTA_CloseBlock(sid_, blk);
    EXPECT_EQ(session_->words, nullptr);
    EXPECT_EQ(log.Lines(),
              std::vector<std::string>({"ORTA_CheckBlock: out of memory for the record of correct words"}));
}

}  // namespace
