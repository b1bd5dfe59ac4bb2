// Suggestions: the typographical and phonetic scores on worked pairs and one pair per branch, phonetic
// keys, the candidate list's capacity, order and removals, and ORTA_Suggest end to end over text and
// compressed lexicons: change entries, exclusions, split candidates, case transfer, the depth rule with
// the segments that load, buffer sizes and failures.

#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine_int.h"
#include "engine/orta.h"
#include "engine/suggest_int.h"
#include "lexicon/clex_bytes.h"
#include "lexicon/compressed_lexicon.h"
#include "lexicon/compressed_writer.h"
#include "lexicon/lexicon_int.h"
#include "support/log_file.h"

namespace {

using orta::CandidateList;
using orta::PhoneticKey;
using orta::PhoneticMap;
using orta::PhoneticScore;
using orta::TypoScore;
using orta_test::LogFile;
using orta_test::TempDir;
using Lines = std::vector<std::string>;
using Suggestions = std::vector<std::pair<std::string, int>>;

// ---- Scorers for one word --------------------------------------------------------------------------

// Words over a small alphabet (so that pairs share letters and prefixes), with capitals, accented
// letters, apostrophes and digits, of every length up to what the engine holds; sorted, as a segment
// offers them, so that each shares its first bytes with the one before.
std::vector<std::string> ScorerWords(uint32_t seed, int count) {
    static const char kAlphabet[] = "aeiorstnlcAEB\xE9\xE8'1";
    std::vector<std::string> words;
    uint32_t x = seed;
    auto next = [&x] {
        x = x * 1664525u + 1013904223u;
        return x >> 8;
    };
    for (int i = 0; i < count; ++i) {
        std::string w;
        const size_t length = next() % 8 == 0 ? 40 + next() % 24 : next() % 12;
        for (size_t k = 0; k < length; ++k)
            w += kAlphabet[next() % (sizeof kAlphabet - 1)];
        words.push_back(w);
    }
    std::sort(words.begin(), words.end());
    return words;
}

size_t SharedPrefix(const std::string &a, const std::string &b) {
    size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n])
        ++n;
    return n;
}

// Each scorer gives exactly the plain score whenever that is above the floor, and at most the floor
// otherwise, also when it resumes from the candidate before; a segment it rules out by its key holds
// no candidate above the floor.
TEST(Scorers, AgreeWithThePlainScoresAboveTheFloor) {
    const std::vector<std::string> words = ScorerWords(7, 60);
    const std::vector<std::string> candidates = ScorerWords(11, 400);
    const int floors[] = {0, 30, 50, 70, 85, 99};
    for (const std::string &w : words) {
        const orta::TypoScorer typo(w.c_str());
        const orta::PhoneticScorer phonetic(w.c_str());
        for (const int floor : floors) {
            for (size_t i = 0; i < candidates.size(); ++i) {
                const std::string &c = candidates[i];
                const size_t same = i == 0 ? 0 : SharedPrefix(candidates[i - 1], c);
                const int expectedTypo = TypoScore(w.c_str(), c.c_str());
                const int gotTypo = typo.Score(c.c_str(), c.size(), floor, same);
                if (expectedTypo > floor) {
                    ASSERT_EQ(gotTypo, expectedTypo) << w << " / " << c << " floor " << floor;
                } else {
                    ASSERT_LE(gotTypo, floor) << w << " / " << c << " floor " << floor;
                }
                const int expectedSound = PhoneticScore(w.c_str(), c.c_str());
                const int gotSound = phonetic.Score(c.c_str(), c.size(), floor, same);
                if (expectedSound > floor) {
                    ASSERT_EQ(gotSound, expectedSound) << w << " / " << c << " floor " << floor;
                } else {
                    ASSERT_LE(gotSound, floor) << w << " / " << c << " floor " << floor;
                }
                // A key that rules a segment out: no candidate starting with it may score above floor.
                if (c.size() >= 3) {
                    const std::string key = c.substr(0, 3);
                    if (!typo.MayScoreAbove(key.c_str(), floor)) {
                        ASSERT_LE(expectedTypo, floor) << w << " / " << c;
                    }
                    if (!phonetic.MayScoreAbove(key.c_str(), floor)) {
                        ASSERT_LE(expectedSound, floor) << w << " / " << c;
                    }
                }
            }
        }
    }
}

// ---- Scores ----------------------------------------------------------------------------------------

struct ScoreCase {
    const char *word, *candidate;
    int score;
};

TEST(TypoScore, WorkedPairsAndOnePairPerBranch) {
    const ScoreCase cases[] = {
        // Worked pairs.
        {"recieve", "receive", 92},
        {"cat", "cats", 86},
        {"cat", "catalog", 0},
        {"Paris", "paris", 99},
        {"caf\xE9", "cafe", 98},
        {"alot", "a lot", 90},
        {"teh", "the", 83},
        // Equal base letters: case, accent, both, and two different non-letters.
        {"paris", "Paris", 99},
        {"e", "\xC9", 94},  // É: one byte small, and still different when both are small
        {"cafe", "CAF\xC9", 97},
        {"a-b", "a'b", 98},
        {"same", "same", 100},
        // Two letters swapped, also as the last two bytes.
        {"ab", "ba", 75},
        // An extra byte in the word, in the candidate, and where the next byte is the end.
        {"caat", "cat", 90},
        {"cat", "caat", 86},
        {"ab", "a-", 80},
        {"a-", "ab", 80},
        // A different letter: of the same kind, or a vowel for a consonant; kinds are those of the base
        // letters (\xE9 counts as a vowel, y as a consonant, a digit as neither).
        {"cat", "cot", 83},
        {"bat", "cat", 83},
        {"cat", "cbt", 66},
        {"c\xE9t", "cbt", 66},
        {"c\xE9t", "cot", 83},
        {"cyt", "cat", 66},
        {"a1c", "abc", 83},
        // Leftovers, in the candidate and in the word.
        {"abcd", "abcdef", 80},
        {"abcd", "ab", 80},
        // The length pre-test: more than half the word's length apart.
        {"abcd", "abcdefg", 0},
        {"abcde", "abcdefg", 84},
        {"abcde", "abcdefgh", 0},
        {"", "a", 0},
        // Many differences take the score to 0, never below.
        {"aaaa", "bbbb", 0},
    };
    for (const ScoreCase &c : cases)
        EXPECT_EQ(TypoScore(c.word, c.candidate), c.score) << c.word << " / " << c.candidate;
}

TEST(PhoneticMap, CodesAsTabled) {
    const std::pair<uint8_t, char> cases[] = {
        {'A', 'a'},  {'u', 'a'},  {'P', 'b'},  {'q', 'c'},  {'G', 'c'},  {'t', 'd'},  {'V', 'f'},
        {'j', 'j'},  {'L', 'l'},  {'n', 'm'},  {'R', 'r'},  {'x', 's'},  {'Z', 's'},  {'h', 0},
        {'W', 0},    {'y', 0},    {0xC0, 'a'}, {0xC7, 's'}, {0xCF, 'a'}, {0xD0, 0},   {0xD1, 'm'},
        {0xD7, 0},   {0xDD, 'a'}, {0xDE, 'a'}, {0xDF, 's'}, {0xE7, 's'}, {0xF0, 0},   {0xF1, 'm'},
        {0xF7, 0},   {0xFE, 'a'}, {0xFF, 0},   {0x8A, 's'}, {0x9A, 's'}, {0x8C, 'a'}, {0x9C, 'a'},
        {0x8E, 's'}, {0x9E, 's'}, {'1', 0},    {'-', 0},    {0x92, 0},
    };
    for (const auto &[byte, code] : cases)
        EXPECT_EQ(PhoneticMap[byte], static_cast<uint8_t>(code)) << int(byte);
}

TEST(PhoneticKey, DigraphsVowelsAndCollapsing) {
    const std::pair<const char *, const char *> cases[] = {
        {"phone", "fm"},
        {"fone", "fm"},
        {"knight", "mcd"},
        {"night", "mcd"},
        {"Philip", "blb"},
        {"philip", "flb"},
        {"KNight", "cmcd"},
        {"edge", "aj"},
        {"ej", "aj"},
        {"page", "bj"},
        {"science", "sms"},
        {"check", "c"},
        {"apple", "abl"},
        {"mississippi", "msb"},
        {"\xC9"
         "clair",
         "aclr"},
        {"\x8C"
         "uvre",
         "afr"},
        {"\x9E"
         "oo",
         "s"},
        {"a-b", "ab"},
        {"hhh", ""},
        {"", ""},
    };
    for (const auto &[word, key] : cases) {
        char out[orta::kPhoneticKeySize];
        PhoneticKey(word, out, sizeof out);
        EXPECT_STREQ(out, key) << word;
    }
    // The key is cut to the size given.
    char small[3];
    PhoneticKey("phoneme", small, sizeof small);
    EXPECT_STREQ(small, "fm");
}

TEST(PhoneticScore, SameKeyCountsTheBytes) {
    const ScoreCase cases[] = {
        {"phone", "fone", 66},                       // total 9, the counts of p, h and f differ
        {"knight", "night", 90},                     // total 11, k differs
        {"cat", "cat", 100},     {"cat", "dog", 0},  // keys cd and dc
        {"Philip", "philip", 0}, {"", "", 0},
    };
    for (const ScoreCase &c : cases)
        EXPECT_EQ(PhoneticScore(c.word, c.candidate), c.score) << c.word << " / " << c.candidate;
}

// ---- Candidate list --------------------------------------------------------------------------------

Suggestions Entries(const CandidateList &list) {
    Suggestions out;
    for (int i = 0; i < list.count(); ++i)
        out.emplace_back(list.at(i).word, list.at(i).score);
    return out;
}

TEST(CandidateList, CapacityAndEqualScoreOrder) {
    CandidateList list;
    ASSERT_TRUE(list.Allocate(3));
    list.Offer("ninety", 90);
    list.Offer("eighty", 80);
    list.Offer("eighty2", 80);
    list.Offer("seventy", 70);  // refused: the list is full and its last entry scores higher
    EXPECT_EQ(Entries(list), (Suggestions{{"ninety", 90}, {"eighty", 80}, {"eighty2", 80}}));
    list.Offer("eighty3", 80);  // an equal score does not push out what came first
    EXPECT_EQ(Entries(list), (Suggestions{{"ninety", 90}, {"eighty", 80}, {"eighty2", 80}}));
    list.Offer("eightyfive", 85);  // the last entry drops out
    EXPECT_EQ(Entries(list), (Suggestions{{"ninety", 90}, {"eightyfive", 85}, {"eighty", 80}}));
    list.Offer("eighty", 95);  // already there: it keeps its place and score
    list.Offer("top", 100);
    EXPECT_EQ(Entries(list), (Suggestions{{"top", 100}, {"ninety", 90}, {"eightyfive", 85}}));
}

TEST(CandidateList, RefusesEmptyAndOverlongWordsAndHasNoRoomAtCapacityZero) {
    CandidateList list;
    ASSERT_TRUE(list.Allocate(4));
    list.Offer("", 99);
    list.Offer(std::string(64, 'a').c_str(), 99);  // cut to 63 it would be another word
    list.Offer(std::string(63, 'b').c_str(), 50);
    EXPECT_EQ(Entries(list), (Suggestions{{std::string(63, 'b'), 50}}));

    CandidateList none;
    ASSERT_TRUE(none.Allocate(0));
    none.Offer("word", 99);
    none.Remove("word");
    EXPECT_EQ(none.count(), 0);
}

TEST(CandidateList, RemoveTakesTheWordOutWhereverItStands) {
    const std::vector<std::string> words = {"a90", "b80", "c70", "d60"};
    for (const std::string gone : {"a90", "b80", "d60", "zzz"}) {
        CandidateList list;
        ASSERT_TRUE(list.Allocate(4));
        for (size_t i = 0; i < words.size(); ++i)
            list.Offer(words[i].c_str(), 90 - 10 * static_cast<int>(i));
        list.Remove(gone.c_str());
        Suggestions expected;
        for (size_t i = 0; i < words.size(); ++i)
            if (words[i] != gone) expected.emplace_back(words[i], 90 - 10 * static_cast<int>(i));
        EXPECT_EQ(Entries(list), expected) << gone;
        // The place freed is usable again; a list that lost nothing is still full.
        list.Offer("e10", 10);
        EXPECT_EQ(list.count(), 4);
        EXPECT_EQ(std::string(list.at(3).word), gone == "zzz" ? "d60" : "e10");
    }
}

// ---- ORTA_Suggest ----------------------------------------------------------------------------------

class SuggestTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sid_ = ORTA_OpenSession();
        ASSERT_GE(sid_, 0);
    }
    void TearDown() override { ORTA_CloseSession(sid_); }

    // A temporary lexicon holding the words with IgnoreAction.
    int16_t WordLexicon(const std::vector<std::string> &words) {
        const int16_t lex = ORTA_CreateLex(sid_, nullptr, ORTA_DEFAULT_LANGUAGE);
        EXPECT_GE(lex, 0);
        for (const std::string &w : words)
            EXPECT_EQ(ORTA_AddToLex(sid_, lex, w.c_str(), IgnoreAction, nullptr), 0);
        return lex;
    }

    void Options(uint32_t mask) {
        ORTA_SetOption(sid_, 0xFFFFFFFFu, 0);
        ORTA_SetOption(sid_, mask, 1);
    }

    // The suggestions with their scores, through the buffer size that the check controller passes.
    Suggestions Suggest(const char *word, uint32_t depth = 50, int16_t maxCount = 10) {
        std::vector<char> buffer(static_cast<size_t>(maxCount) * 64 + 1, 'X');
        std::vector<uint16_t> scores(static_cast<size_t>(maxCount) + 1, 0xFFFF);
        result_ = ORTA_Suggest(sid_, word, depth, buffer.data(), static_cast<int32_t>(buffer.size()),
                               scores.data(), maxCount);
        return Parse(buffer.data(), scores.data());
    }

    static Suggestions Parse(const char *buffer, const uint16_t *scores) {
        Suggestions out;
        for (const char *p = buffer; *p; p += std::string(p).size() + 1)
            out.emplace_back(p, scores[out.size()]);
        return out;
    }

    // The keys of the segments of a compressed lexicon that are loaded.
    std::set<std::string> LoadedKeys(int16_t lex) {
        orta::SessionRecord *session = orta::CheckSession("test", sid_);
        const orta::CLex *c = session->lexicons[lex]->compressed;
        std::set<std::string> keys;
        for (uint32_t i = 0; i < c->count; ++i)
            if (c->index[i].data)
                keys.insert(std::string(reinterpret_cast<const char *>(c->index[i].key), 3));
        return keys;
    }

    int16_t sid_ = -1;
    int16_t result_ = 1;
};

TEST_F(SuggestTest, WordsBestFirstWithTheirScores) {
    WordLexicon({"relieve", "receive", "recede", "dog"});
    // receive (a swap) and relieve (one letter) score the same: the one offered first, in the lexicon's
    // order, comes first.
    EXPECT_EQ(Suggest("recieve"), (Suggestions{{"receive", 92}, {"relieve", 92}, {"recede", 87}}));
    EXPECT_EQ(result_, 0);
    // The maximum count bounds the list.
    EXPECT_EQ(Suggest("recieve", 50, 2), (Suggestions{{"receive", 92}, {"relieve", 92}}));
    EXPECT_EQ(Suggest("recieve", 50, 0), Suggestions{});
    EXPECT_EQ(result_, 0);
}

TEST_F(SuggestTest, NothingCloseGivesAnEmptyList) {
    WordLexicon({"receive"});
    char buffer[65] = "junk";
    uint16_t scores[1] = {7};
    EXPECT_EQ(ORTA_Suggest(sid_, "q", 100, buffer, sizeof buffer, scores, 1), 0);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(scores[0], 7);
    // An empty working word (s' loses its possessive ending) and a null word: the same.
    buffer[0] = 'j';
    EXPECT_EQ(ORTA_Suggest(sid_, "s'", 100, buffer, sizeof buffer, scores, 1), 0);
    EXPECT_EQ(buffer[0], '\0');
    buffer[0] = 'j';
    EXPECT_EQ(ORTA_Suggest(sid_, nullptr, 100, buffer, sizeof buffer, scores, 1), 0);
    EXPECT_EQ(buffer[0], '\0');
}

TEST_F(SuggestTest, ChangeEntriesOfferTheirReplacementAtNinetyNine) {
    const int16_t lex = WordLexicon({"the", "tea"});
    ASSERT_EQ(ORTA_AddToLex(sid_, lex, "teh", AutoChange, "the"), 0);
    ASSERT_EQ(ORTA_AddToLex(sid_, lex, "tqe", ConditionalChangePreserveCase, "toe"), 0);
    ASSERT_EQ(ORTA_AddToLex(sid_, lex, "tez", AutoChange, ""), 0);  // nothing to offer
    EXPECT_EQ(Suggest("teh"), (Suggestions{{"the", 99}, {"tea", 66}}));
    // toe would score 83 by spelling; the first offer stands.
    EXPECT_EQ(Suggest("tqe"), (Suggestions{{"toe", 99}, {"the", 83}, {"tea", 73}}));
    EXPECT_EQ(Suggest("tez"), (Suggestions{{"the", 73}, {"tea", 66}}));
    // Change entries match the working word exactly.
    EXPECT_EQ(Suggest("Teh"), (Suggestions{{"The", 83}, {"Tea", 66}}));
    EXPECT_EQ(Suggest("teh's"), (Suggestions{{"the", 99}, {"tea", 66}}));
    // They are part of the visits, which the score options turn on.
    Options(StripPossessives);
    EXPECT_EQ(Suggest("teh"), Suggestions{});
}

// A lexicon excludes a word that the lexicons after it offered, wherever it stands in the list; a
// lexicon before it (which checking consults first, and which holds the word as correct) offers it again.
TEST_F(SuggestTest, ExclusionsRemoveWhatLaterLexiconsOffered) {
    const int16_t exclusions = ORTA_CreateLex(sid_, nullptr, ORTA_DEFAULT_LANGUAGE);
    WordLexicon({"cart", "care", "cars", "card"});
    const Suggestions all = {{"card", 86}, {"care", 86}, {"cars", 86}, {"cart", 86}};
    EXPECT_EQ(Suggest("car"), all);
    for (const auto &[gone, score] : all) {
        ORTA_ClearLex(sid_, exclusions);
        ASSERT_EQ(ORTA_AddToLex(sid_, exclusions, gone.c_str(), ExcludeAction, nullptr), 0);
        Suggestions expected;
        for (const auto &s : all)
            if (s.first != gone) expected.push_back(s);
        EXPECT_EQ(Suggest("car"), expected) << gone;
    }
    // Excluded in the last slot, the word is still offered by the lexicon before it.
    const int16_t late = ORTA_CreateLex(sid_, nullptr, ORTA_DEFAULT_LANGUAGE);
    ASSERT_GT(late, exclusions);
    ORTA_ClearLex(sid_, exclusions);
    ASSERT_EQ(ORTA_AddToLex(sid_, late, "care", ExcludeAction, nullptr), 0);
    EXPECT_EQ(Suggest("car"), all);
}

TEST_F(SuggestTest, PhoneticSuggestionsByOption) {
    WordLexicon({"phone", "fine"});
    Options(PhoneticSuggestions);
    EXPECT_EQ(Suggest("fone"), (Suggestions{{"fine", 75}, {"phone", 66}}));
    Options(TypographicalSuggestions);
    EXPECT_EQ(Suggest("fone"), (Suggestions{{"fine", 87}, {"phone", 77}}));
    // A word both passes offer keeps the score of the first (typographical) one.
    Options(TypographicalSuggestions | PhoneticSuggestions);
    EXPECT_EQ(Suggest("fone"), (Suggestions{{"fine", 87}, {"phone", 77}}));
    Options(0);
    EXPECT_EQ(Suggest("fone"), Suggestions{});
}

TEST_F(SuggestTest, SplitCandidatesAreTwoCorrectWords) {
    WordLexicon({"sun", "flower", "flow", "er", "Xyz"});
    // Typographical suggestions off: split candidates are still scored by spelling. The parts are
    // checked for spelling alone, so the session's IgnoreCappedWords does not pass "Abc" as correct.
    Options(SuggestSplitWords | CheckSpelling | IgnoreCappedWords);
    EXPECT_EQ(Suggest("sunflower"), (Suggestions{{"sun flower", 95}}));
    EXPECT_EQ(Suggest("flower"), (Suggestions{{"flow er", 93}}));
    EXPECT_EQ(Suggest("Abcflower"), Suggestions{});
    EXPECT_EQ(Suggest("Xyzflower"), (Suggestions{{"Xyz flower", 95}}));
    Options(CheckSpelling);
    EXPECT_EQ(Suggest("sunflower"), Suggestions{});
}

TEST_F(SuggestTest, OutputTakesTheCaseOfTheWordAsPassed) {
    WordLexicon({"cat", "cot"});
    EXPECT_EQ(Suggest("CAX"), (Suggestions{{"CAT", 82}, {"COT", 66}}));
    EXPECT_EQ(Suggest("Cax"), (Suggestions{{"Cat", 83}, {"Cot", 66}}));
    // The working word is CAX, scored as such, but the case comes from CAX's, which has a small letter.
    EXPECT_EQ(Suggest("CAX's"), (Suggestions{{"Cat", 82}, {"Cot", 66}}));
}

// Two candidates that read the same after the case transfer are written once, at the better place,
// also when another candidate stands between them.
TEST_F(SuggestTest, CandidatesEqualAfterTheCaseTransferAreWrittenOnce) {
    const int16_t lex = WordLexicon({"Paris", "paris"});
    EXPECT_EQ(Suggest("Pariz"), (Suggestions{{"Paris", 90}}));
    WordLexicon({"Parize"});
    ASSERT_EQ(ORTA_AddToLex(sid_, lex, "Pariz", AutoChange, "paris"), 0);
    EXPECT_EQ(Suggest("Pariz"), (Suggestions{{"Paris", 99}, {"Parize", 92}}));
}

TEST_F(SuggestTest, BufferTooSmall) {
    WordLexicon({"cat", "cot"});  // cat 83 and cot 66 for "cax": 4 + 4 bytes and the final terminator
    struct Case {
        int32_t size;
        int16_t result;
        const char *written;  // what the buffer holds, up to its first unwritten byte
        size_t length;
    };
    const Case cases[] = {
        {9, 0, "cat\0cot\0", 9},
        {8, ORTA_ERR_BUFFER_TOO_SMALL, "cat\0", 4},
        {5, ORTA_ERR_BUFFER_TOO_SMALL, "cat\0", 4},
        {4, ORTA_ERR_BUFFER_TOO_SMALL, "", 1},
        {1, ORTA_ERR_BUFFER_TOO_SMALL, "", 1},
        {0, ORTA_ERR_BUFFER_TOO_SMALL, "", 0},
    };
    for (const Case &c : cases) {
        LogFile log;
        char buffer[16];
        memset(buffer, '#', sizeof buffer);
        uint16_t scores[2] = {0, 0};
        EXPECT_EQ(ORTA_Suggest(sid_, "cax", 50, buffer, c.size, scores, 2), c.result) << c.size;
        EXPECT_EQ(std::string(buffer, c.length), std::string(c.written, c.length)) << c.size;
        EXPECT_EQ(buffer[c.length], '#') << c.size;
        EXPECT_EQ(log.Lines(), c.result ? Lines{"ORTA_Suggest: buffer too small"} : Lines{}) << c.size;
        if (c.length >= 4) {
            EXPECT_EQ(scores[0], 83);
        }
    }
    // With nothing to write, a buffer of size 0 is left alone and the call succeeds.
    char untouched = '#';
    EXPECT_EQ(ORTA_Suggest(sid_, "q", 50, &untouched, 0, nullptr, 2), 0);
    EXPECT_EQ(untouched, '#');
}

TEST_F(SuggestTest, BadSessionWritesNothing) {
    LogFile log;
    char buffer[8] = "junk";
    uint16_t scores[1];
    EXPECT_EQ(ORTA_Suggest(5, "cat", 50, buffer, sizeof buffer, scores, 1), ORTA_ERR_BAD_SESSION);
    EXPECT_EQ(ORTA_Suggest(-1, "cat", 50, buffer, sizeof buffer, scores, 1), ORTA_ERR_BAD_SESSION);
    EXPECT_EQ(log.Lines(), (Lines{"ORTA_Suggest: bad session id 5", "ORTA_Suggest: bad session id -1"}));
    EXPECT_STREQ(buffer, "junk");
}

TEST_F(SuggestTest, OutOfMemoryLeavesAnEmptyList) {
    WordLexicon({"cat"});
    LogFile log;
    void *(*const allocate)(size_t) = orta::g_candidateAlloc;
    orta::g_candidateAlloc = [](size_t) -> void * { return nullptr; };
    char buffer[65] = "junk";
    uint16_t scores[1];
    const int16_t result = ORTA_Suggest(sid_, "cax", 50, buffer, sizeof buffer, scores, 1);
    orta::g_candidateAlloc = allocate;
    EXPECT_EQ(result, ORTA_ERR_NO_MEMORY);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(log.Lines(), Lines{"ORTA_Suggest: out of memory"});
    EXPECT_EQ(Suggest("cax"), (Suggestions{{"cat", 83}}));
}

// The pre-test of a compressed lexicon's segments: a segment loads when the score of its key against
// the first three bytes of the word is at least 100 - depth. Keys against "cat": cat 100, Cat 99 (case),
// cta 83 (swap), cot 83 (same kind), bot and cbt 66 (two of the same kind, one vowel for a consonant),
// dog 50, cxe 33 (two vowels for consonants), ooo 16.
TEST_F(SuggestTest, DepthDecidesWhichSegmentsLoad) {
    TempDir dir;
    const std::string path = dir.File("depth.lex");
    const std::vector<std::string> words = {"ca",      "catalog", "Catalog", "ctalog",  "cotalog",
                                            "botalog", "cbtalog", "dogalog", "cxealog", "oooalog"};
    std::string image, error;
    orta::CLexWriteStats stats;
    ASSERT_TRUE(orta::BuildCLex(words, {}, &image, &stats, &error)) << error;
    ASSERT_TRUE(orta::WriteCLexFile(path, image, &error)) << error;
    using Keys = std::set<std::string>;
    struct Case {
        uint32_t depth;
        Keys loaded;
    };
    const Keys atFifty = {"cat", "Cat", "cta", "cot", "bot", "cbt", "dog"};
    const Case cases[] = {
        {0xFFFF, {}},  // -1: not even the exact key
        {0, {"cat"}},
        {1, {"cat", "Cat"}},
        {17, {"cat", "Cat", "cta", "cot"}},
        {49, {"cat", "Cat", "cta", "cot", "bot", "cbt"}},
        {50, atFifty},
        {0x10000 + 50, atFifty},  // only the low 16 bits count
        {83, {"cat", "Cat", "cta", "cot", "bot", "cbt", "dog", "cxe"}},
        {100, {"cat", "Cat", "cta", "cot", "bot", "cbt", "dog", "cxe", "ooo"}},
    };
    for (const Case &c : cases) {
        const int16_t lex = ORTA_OpenLex(sid_, path.c_str(), 0);
        ASSERT_GE(lex, 0);
        const Suggestions found = Suggest("catalgo", c.depth);
        EXPECT_EQ(LoadedKeys(lex), c.loaded) << c.depth;
        // Every word of a loaded segment is close enough to be offered, and only those; the short word
        // "ca" is too short to score.
        EXPECT_EQ(found.size(), c.loaded.size()) << c.depth;
        const bool hasCatalog =
            std::find(found.begin(), found.end(), std::pair<std::string, int>{"catalog", 92}) != found.end();
        EXPECT_EQ(hasCatalog, c.loaded.count("cat") == 1) << c.depth;
        ORTA_CloseLex(sid_, lex);
    }
}

// A segment that cannot be loaded gives no candidates; the call still succeeds with the others.
TEST_F(SuggestTest, ASegmentThatCannotLoadIsSkipped) {
    TempDir dir;
    const std::string path = dir.File("cab.lex"), other = dir.File("other.lex");
    orta_test::WriteBytes(path, orta_test::WorkedExample());  // cab, cabin, cabinet, cable in segment cab
    ASSERT_GE(ORTA_OpenLex(sid_, path.c_str(), 0), 0);
    WordLexicon({"cabs"});
    // Another file now stands at the path, so the segment's load is refused.
    orta_test::WriteBytes(other, orta_test::WorkedExample());
    ASSERT_EQ(rename(other.c_str(), path.c_str()), 0);
    EXPECT_EQ(Suggest("cabe"), (Suggestions{{"cabs", 75}}));
    EXPECT_EQ(result_, 0);
    // Opened again, the same file offers its words.
    ASSERT_GE(ORTA_OpenLex(sid_, path.c_str(), 0), 0);
    EXPECT_EQ(Suggest("cabe"), (Suggestions{{"cab", 90}, {"cable", 90}, {"cabin", 77}, {"cabs", 75}}));
}

}  // namespace
