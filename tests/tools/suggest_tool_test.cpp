// `orta suggest` as a user runs it: the built tool against the real American English dictionary for a
// few real misspellings, on a user dictionary made in the test, from standard input, and with bad
// command lines.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/dictionaries.h"
#include "support/log_file.h"
#include "support/tool_run.h"

namespace {

using orta_test::RunTool;
using orta_test::TempDir;
using orta_test::ToolRun;
using orta_test::WriteBytes;

using orta_test::AmericanDictionary;
using orta_test::DictionaryFolder;

TEST(SuggestTool, RealMisspellingsAgainstTheAmericanDictionary) {
    const std::string am = AmericanDictionary();
    if (am.empty()) GTEST_SKIP() << "no am.lex: scripts/test.sh builds the dictionaries first";
    TempDir dir;
    // The default dictionary is the built American English one; the case of the word carries over, and
    // accented words come back as UTF-8.
    ToolRun run = RunTool(dir, {"suggest", "--max", "3", "recieve", "Sodda", "souffle", "ingrediants"},
                          "ORTA_DICTS=" + orta_test::ShellQuote(DictionaryFolder()) + " ");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "recieve: receive (92), relieve (92), recede (87)\n"
              "Sodda: Soda (91), Odd (84), Sod (83)\n"
              "souffle: souffl\xC3\xA9 (99), souffl\xC3\xA9s (93), muffle (87)\n"
              "ingrediants: ingredients (95), ingredient (91), ingredient's (90)\n");
    // Split words and sounds, as tab-separated lines; a word with nothing close gives no line.
    run = RunTool(dir, {"suggest", "--lex", am, "--max", "2", "--set", "SuggestSplitWords", "--format", "tsv",
                        "applepie", std::string(61, 'z')});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "applepie\tapple pie\t95\napplepie\tapple\t85\n");
    run = RunTool(dir, {"suggest", "--lex", am, "--max", "2", "--clear", "TypographicalSuggestions", "--set",
                        "PhoneticSuggestions", "fone"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "fone: fen (85), fine (75)\n");
}

// A user dictionary alone: its change entry comes first at 99, an excluded word (bred, which would
// score 92) is never offered, the words come from standard input (blank lines and CR line ends
// ignored), and the depth does not matter.
TEST(SuggestTool, UserDictionaryAndStandardInput) {
    TempDir dir;
    const std::string user = dir.File("user.dic"), words = dir.File("words.txt");
    WriteBytes(user, "#LID 24941\r\nbread\r\nbreed\r\nbroad\r\nbred\te\r\nbraed\tabread\r\n");
    WriteBytes(words, "braed\r\n\r\nbrxad\n");
    ToolRun run = RunTool(dir, {"suggest", "--lex", user, "--depth", "0"}, "", words);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "braed: bread (99), breed (84), broad (84)\n"
              "brxad: bread (80), broad (80), breed (70)\n");
    // A word that code page 1252 cannot hold is reported, and the others still answered.
    run = RunTool(dir, {"suggest", "--lex", user,
                        "br\xF0\x9F\x98\x80"
                        "ad",
                        "brxad"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "brxad: bread (80), broad (80), breed (70)\n");
    EXPECT_NE(run.err.find("code page 1252"), std::string::npos) << run.err;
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
