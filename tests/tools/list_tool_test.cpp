// `orta list` as a user runs it: the built tool on a real recipe against the real American English
// dictionary, on user dictionaries made in the test, and with bad command lines.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "support/dictionaries.h"
#include "support/log_file.h"
#include "support/tool_run.h"

namespace {

using orta_test::RunTool;
using orta_test::TempDir;
using orta_test::ToolRun;
using orta_test::WriteBytes;

std::string Fixture(const std::string &name) {
    const char *source = getenv("ORTA_TEST_SOURCE_DIR");
    return std::string(source ? source : ".") + "/tests/fixtures/list/" + name;
}

using orta_test::AmericanDictionary;
using orta_test::DictionaryFolder;

TEST(ListTool, ReportsTheMisspellingsOfARealRecipe) {
    const std::string am = AmericanDictionary();
    if (am.empty()) GTEST_SKIP() << "no am.lex: scripts/test.sh builds the dictionaries first";
    TempDir dir;
    // The default dictionary is the built American English one.
    ToolRun run = RunTool(dir, {"list", Fixture("pancakes.txt")},
                          "ORTA_DICTS=" + orta_test::ShellQuote(DictionaryFolder()) + " ");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, "sodda\ningrediants\napear\nfavourite\nclasic\n");
    // With doubled words, as tab-separated lines whose offsets count the bytes of the input (the
    // recipe holds ½ and ¼, two bytes each, before some of the words).
    run = RunTool(dir, {"list", "--lex", am, "--set", "ReportDoubledWords", "--format", "tsv",
                        Fixture("pancakes.txt")});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out,
              "168\tMISSPELLED\tsodda\tsodda\n"
              "443\tDOUBLED_WORD\tthe\tthe\n"
              "475\tMISSPELLED\tingrediants\tingrediants\n"
              "677\tMISSPELLED\tapear\tapear\n"
              "814\tMISSPELLED\tfavourite\tfavourite\n"
              "854\tMISSPELLED\tclasic\tclasic\n");
}

// A user dictionary after the main one: its words are correct, its changes are reported with their
// replacement, and text that code page 1252 cannot hold neither becomes a word nor shifts the offsets.
TEST(ListTool, UserDictionariesAndTextOutsideTheCodePage) {
    TempDir dir;
    const std::string user = dir.File("user.dic"), text = dir.File("text.txt");
    WriteBytes(user,
               "#LID 24941\r\nsouffl\xE9\r\nand\r\nteh\tAthe\r\n");  // code page 1252, as such files are
    WriteBytes(text, "Teh 🍰 soufflé, 😀 zzq and teh.");
    ToolRun run = RunTool(dir, {"list", "--lex", user, "--format", "tsv", text});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out,
              "0\tAUTO_CHANGE\tTeh\tThe\n"
              "24\tMISSPELLED\tzzq\tzzq\n"
              "32\tAUTO_CHANGE\tteh\tthe\n");
    // Read from standard input, with spelling off: nothing is reported.
    run = RunTool(dir, {"list", "--lex", user, "--clear", "CheckSpelling"}, "", text);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
}

TEST(ListTool, BadCommandLinesAndFilesExitWithTwo) {
    TempDir dir;
    const std::string user = dir.File("user.dic");
    WriteBytes(user, "word\n");
    const std::vector<std::vector<std::string>> cases = {
        {"list", "--set", "NoSuchOption", "--lex", user},
        {"list", "--format", "xml", "--lex", user},
        {"list", "--lex"},
        {"list", "--bogus", "--lex", user},
        {"list", "--lex", dir.File("missing.lex")},
        {"list", "--lex", user, dir.File("missing.txt")},
        {"list", "--lex", user, dir.path()},
    };
    for (const auto &args : cases) {
        const ToolRun run = RunTool(dir, args);
        EXPECT_EQ(run.status, 2) << args[1] << " " << args.back();
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("orta: list: "), std::string::npos) << run.err;
    }
}

}  // namespace
