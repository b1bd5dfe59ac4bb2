// `orta suggest` as a user runs it: the built tool against the real American English dictionary for a
// few real misspellings (what any English word list gives), against a dictionary made in the test from
// a small word list (the whole answers), on a user dictionary made in the test, from standard input,
// and with bad command lines.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "support/dictionaries.h"
#include "support/fixture_dictionaries.h"
#include "support/log_file.h"
#include "support/suggestions.h"
#include "support/tool_run.h"

namespace {

using orta_test::RunTool;
using orta_test::TempDir;
using orta_test::ToolRun;
using orta_test::WriteBytes;

using orta_test::AmericanDictionary;
using orta_test::DictionaryFolder;

// A line of the text format, "word: a (92), b (87)", as the word and its suggestions with their scores.
struct SuggestLine {
    std::string word;
    std::vector<std::pair<std::string, int>> suggestions;
};
SuggestLine ParseLine(const std::string &line) {
    SuggestLine parsed;
    const size_t colon = line.find(": ");
    parsed.word = line.substr(0, colon);
    if (colon == std::string::npos) return parsed;
    for (const std::string &item : orta_test::Split(line.substr(colon + 2), ", ")) {
        const size_t open = item.rfind(" (");
        parsed.suggestions.emplace_back(item.substr(0, open),
                                        open == std::string::npos ? -1 : atoi(item.c_str() + open + 2));
    }
    return parsed;
}

// Against the built American English dictionary (the default one), what holds for any English word
// list: each word gets its line, the scores fall from first to last, and the intended word is among the
// first three with the score the typographical rule gives it (92: one swap in seven letters; 95: one
// letter for another in eleven; 91: an extra letter and a capital in five, the case carried over).
TEST(SuggestTool, TheAmericanDictionaryOffersTheIntendedWords) {
    if (AmericanDictionary().empty())
        GTEST_SKIP() << "no am.lex: scripts/test.sh builds the dictionaries first";
    TempDir dir;
    const ToolRun run = RunTool(dir, {"suggest", "--ranking", "specified", "recieve", "ingrediants", "Sodda"},
                                "ORTA_DICTS=" + orta_test::ShellQuote(DictionaryFolder()) + " ");
    EXPECT_EQ(run.status, 0) << run.err;
    const struct {
        std::string word;
        std::pair<std::string, int> intended;
    } expected[] = {
        {"recieve", {"receive", 92}}, {"ingrediants", {"ingredients", 95}}, {"Sodda", {"Soda", 91}}};
    const std::vector<std::string> lines = orta_test::Split(run.out, "\n");
    ASSERT_EQ(lines.size(), std::size(expected)) << run.out;
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const SuggestLine line = ParseLine(lines[i]);
        EXPECT_EQ(line.word, expected[i].word);
        ASSERT_FALSE(line.suggestions.empty());
        EXPECT_LE(line.suggestions.size(), 16u);
        for (size_t k = 0; k < line.suggestions.size(); ++k) {
            EXPECT_GE(line.suggestions[k].second, 1);
            EXPECT_LE(line.suggestions[k].second, 100);
            if (k > 0) {
                EXPECT_LE(line.suggestions[k].second, line.suggestions[k - 1].second);
            }
        }
        EXPECT_TRUE(orta_test::AmongFirst(line.suggestions, 3, expected[i].intended));
    }
}

// The whole answers on the fixture dictionary, worked out from its words by the scoring rules:
// - recieve: receive and relieve score 92 (one swap; one consonant for another), recede and received
//   87; equal scores keep the dictionary's order. The list goes on with every word that scores above 0
//   in the segments the usual depth reads, down to world (38); --max cuts it.
// - Sodda: Soda 91 (the extra d, and the capital), Odd 84 (the S and the a left over), Sod 83 (the
//   capital and two letters left over); the capital carries over to them all.
// - souffle: soufflé 99 (an accent), soufflés 93, muffle 87; accented words come back as UTF-8.
//   ingrediants: ingredient's 90, after ingredient 91.
// - applepie, with split words: "apple pie" 95 (the space is one extra byte), apple 85 (three bytes
//   short); a word with nothing within reach gives no line.
// - fone, by sound alone: fen 85 and fine 75 share its key fm; fan 57. phone shares the key too, but only
//   the whole dictionary (depth 100) reaches it: the segment "pho" has the key f, not fm, so the usual
//   depth leaves it unread.
TEST(SuggestTool, WholeAnswersOnTheFixtureDictionary) {
    const orta_test::FixtureDictionaries dicts;
    ASSERT_EQ(dicts.error(), "");
    const std::string am = dicts.File("am");
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        // These two without --lex: the American English dictionary of the folder.
        {{"recieve"},
         "recieve: receive (92), relieve (92), recede (87), received (87), recipe (82), caf\xC3\xA9 (61), "
         "fine (61), ruffle (54), soda (54), muffle (47), color (45), sodas (45), world (38)\n"},
        {{"--max", "3", "recieve", "Sodda", "souffle", "ingrediants"},
         "recieve: receive (92), relieve (92), recede (87)\n"
         "Sodda: Soda (91), Odd (84), Sod (83)\n"
         "souffle: souffl\xC3\xA9 (99), souffl\xC3\xA9s (93), muffle (87)\n"
         "ingrediants: ingredients (95), ingredient (91), ingredient's (90)\n"},
        {{"--lex", am, "--max", "2", "--set", "SuggestSplitWords", "--format", "tsv", "applepie",
          std::string(61, 'z')},
         "applepie\tapple pie\t95\napplepie\tapple\t85\n"},
        {{"--lex", am, "--clear", "TypographicalSuggestions", "--set", "PhoneticSuggestions", "fone"},
         "fone: fen (85), fine (75), fan (57)\n"},
        {{"--lex", am, "--depth", "100", "--clear", "TypographicalSuggestions", "--set",
          "PhoneticSuggestions", "fone"},
         "fone: fen (85), fine (75), phone (66), fan (57)\n"},
    };
    TempDir dir;
    for (const auto &c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), {"suggest", "--ranking", "specified"});
        SCOPED_TRACE(orta_test::ToolCommand(args));
        const ToolRun run = RunTool(dir, args, "ORTA_DICTS=" + orta_test::ShellQuote(dicts.folder()) + " ");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
}

// A user dictionary alone: its change entry comes first at 99, an excluded word (bred, which would
// score 92) is never offered, the words come from standard input (blank lines and CR line ends
// ignored), and the depth does not matter.
TEST(SuggestTool, UserDictionaryAndStandardInput) {
    TempDir dir;
    const std::string user = dir.File("user.dic"), words = dir.File("words.txt");
    WriteBytes(user, "#LID 24941\r\nbread\r\nbreed\r\nbroad\r\nbred\te\r\nbraed\tabread\r\n");
    WriteBytes(words, "braed\r\n\r\nbrxad\n");
    ToolRun run =
        RunTool(dir, {"suggest", "--ranking", "specified", "--lex", user, "--depth", "0"}, "", words);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "braed: bread (99), breed (84), broad (84)\n"
              "brxad: bread (80), broad (80), breed (70)\n");
    // A word that code page 1252 cannot hold is reported, and the others still answered.
    run = RunTool(dir, {"suggest", "--ranking", "specified", "--lex", user,
                        "br\xF0\x9F\x98\x80"
                        "ad",
                        "brxad"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "brxad: bread (80), broad (80), breed (70)\n");
    EXPECT_NE(run.err.find("code page 1252"), std::string::npos) << run.err;
}

// Without --ranking the tool ranks by Best: the same answers as --ranking best, the intended words among
// the first three, and a change entry of a user dictionary still first.
TEST(SuggestTool, TheDefaultRankingIsBest) {
    const orta_test::FixtureDictionaries dicts;
    ASSERT_EQ(dicts.error(), "");
    TempDir dir;
    const std::string user = dir.File("user.dic");
    WriteBytes(user, "#LID 24941\r\nbraed\tabread\r\n");
    const std::string env = "ORTA_DICTS=" + orta_test::ShellQuote(dicts.folder()) + " ";
    const std::vector<std::string> words = {"recieve", "Sodda", "ingrediants", "braed"};
    std::vector<std::string> byDefault = {"suggest", "--lex", "am", "--lex", user};
    byDefault.insert(byDefault.end(), words.begin(), words.end());
    std::vector<std::string> best = byDefault;
    best.insert(best.begin() + 1, {"--ranking", "best"});
    const ToolRun run = RunTool(dir, byDefault, env), bestRun = RunTool(dir, best, env);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, bestRun.out);
    const std::vector<std::string> lines = orta_test::Split(run.out, "\n");
    ASSERT_EQ(lines.size(), words.size()) << run.out;
    const char *intended[] = {"receive", "Soda", "ingredients", "bread"};
    for (size_t i = 0; i < lines.size(); ++i) {
        const SuggestLine line = ParseLine(lines[i]);
        EXPECT_EQ(line.word, words[i]);
        std::vector<std::string> offered;
        for (const auto &s : line.suggestions)
            offered.push_back(s.first);
        EXPECT_TRUE(orta_test::AmongFirst(offered, 3, std::string(intended[i]))) << lines[i];
    }
}

TEST(SuggestTool, BadCommandLinesAndDictionariesExitWithTwo) {
    TempDir dir;
    const std::string user = dir.File("user.dic");
    WriteBytes(user, "word\n");
    const std::vector<std::vector<std::string>> cases = {
        {"suggest", "--set", "NoSuchOption", "--lex", user, "w"},
        {"suggest", "--format", "words", "--lex", user, "w"},
        {"suggest", "--depth", "101", "--lex", user, "w"},
        {"suggest", "--depth", "-1", "--lex", user, "w"},
        {"suggest", "--max", "0", "--lex", user, "w"},
        {"suggest", "--max", "1001", "--lex", user, "w"},
        {"suggest", "--max"},
        {"suggest", "--bogus", "--lex", user, "w"},
        {"suggest", "--ranking", "worst", "--lex", user, "w"},
        {"suggest", "--ranking", "Best", "--lex", user, "w"},
        {"suggest", "--lex", user, "--ranking"},
        {"suggest", "--lex", dir.File("missing.lex"), "w"},
    };
    for (const auto &args : cases) {
        const ToolRun run = RunTool(dir, args);
        EXPECT_EQ(run.status, 2) << args[1] << " " << args[2];
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("orta: suggest: "), std::string::npos) << run.err;
    }
}

}  // namespace
