// `orta list` as a user runs it: the built tool on a real recipe against the real American English
// dictionary (what any English word list gives) and against a dictionary made in the test from the
// recipe's words (the exact report), on user dictionaries made in the test, and with bad command lines.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/dictionaries.h"
#include "support/fixture_dictionaries.h"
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

// Against the built American English dictionary, what holds for any English word list: the recipe's
// four plain misspellings are reported, in the order of the text, and its everyday words are not, also
// at the start of a sentence (Whisk, Pour) or with a possessive ending (cook's).
TEST(ListTool, TheAmericanDictionaryFindsTheRecipesMisspellings) {
    if (AmericanDictionary().empty())
        GTEST_SKIP() << "no am.lex: scripts/test.sh builds the dictionaries first";
    TempDir dir;
    const ToolRun run = RunTool(dir, {"list", Fixture("pancakes.txt")},
                                "ORTA_DICTS=" + orta_test::ShellQuote(DictionaryFolder()) + " ");
    EXPECT_EQ(run.status, 1) << run.err;
    const std::vector<std::string> reported = orta_test::Split(run.out, "\n");
    std::vector<std::string> misspellings;
    for (const std::string &word : reported) {
        if (word == "sodda" || word == "ingrediants" || word == "apear" || word == "clasic")
            misspellings.push_back(word);
        for (const char *everyday : {"flour", "sugar", "the", "cook's", "Whisk", "Pour", "Ingredients"})
            EXPECT_NE(word, everyday);
    }
    EXPECT_EQ(misspellings, (std::vector<std::string>{"sodda", "ingrediants", "apear", "clasic"})) << run.out;
}

// The words of the recipe that are spelled right, in small letters: on a dictionary of these, the
// recipe's misspellings are exactly the words it lacks. Capitals at the start of a sentence (Whisk,
// Pour), the possessive cook's and the numbers need no entries of their own.
constexpr char kRecipeWords[] =
    "a about all and another are baking batter beaten berries blueberries bowl brown brush bubbles butter "
    "buttermilk combined cook cooking cup cups directions dry each eggs few fine flip flour for golden "
    "griddle heat in ingredients into it just large lightly lumps makes maple medium melted minute minutes "
    "more of on ones over pancake pancakes pour powder preparation purpose salt serve soda stir sugar "
    "surface syrup tablespoons teaspoon teaspoons the unsalted until warm wet whisk with";

// The recipe against a dictionary of its own words: the misspellings one a line, and with doubled words
// as tab-separated lines whose offsets count the bytes of the input (the recipe holds ½ and ¼, two bytes
// each, before some of the words). Without --lex, the folder's American English dictionary is used.
TEST(ListTool, ReportsTheMisspellingsOfARecipe) {
    TempDir dir;
    const std::string folder = dir.File("dicts");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    std::string words = kRecipeWords;
    std::replace(words.begin(), words.end(), ' ', '\n');
    ASSERT_EQ(orta_test::MakeDictionary(dir, "am", words, folder + "/am.lex"), "");
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"list", Fixture("pancakes.txt")}, "sodda\ningrediants\napear\nfavourite\nclasic\n"},
        {{"list", "--lex", folder + "/am.lex", "--set", "ReportDoubledWords", "--format", "tsv",
          Fixture("pancakes.txt")},
         "168\tMISSPELLED\tsodda\tsodda\n"
         "443\tDOUBLED_WORD\tthe\tthe\n"
         "475\tMISSPELLED\tingrediants\tingrediants\n"
         "677\tMISSPELLED\tapear\tapear\n"
         "814\tMISSPELLED\tfavourite\tfavourite\n"
         "854\tMISSPELLED\tclasic\tclasic\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[1]);
        const ToolRun run = RunTool(dir, c.args, "ORTA_DICTS=" + orta_test::ShellQuote(folder) + " ");
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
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
    // Decomposed, soufflé is the word of the dictionary, and the offsets are of the bytes as given.
    WriteBytes(text, "Teh souffle\xCC\x81, zzq and teh.");
    run = RunTool(dir, {"list", "--lex", user, "--format", "tsv", text});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out,
              "0\tAUTO_CHANGE\tTeh\tThe\n"
              "15\tMISSPELLED\tzzq\tzzq\n"
              "23\tAUTO_CHANGE\tteh\tthe\n");
    // Read from standard input, with spelling off: nothing is reported.
    run = RunTool(dir, {"list", "--lex", user, "--clear", "CheckSpelling"}, "", text);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
}

// Text is checked as its dictionary's language is written: quantities and addresses are passed over in
// every language, and French elisions are split (the word list holds jusqu' and l' with their
// apostrophe), unless the command line turns an option off.
TEST(ListTool, EachLanguageIsCheckedAsItIsWritten) {
    TempDir dir;
    const std::string folder = dir.File("dicts");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(orta_test::MakeDictionary(dir, "am", "bake\nat\nfor\nsee\nthe\ntray\n", folder + "/am.lex"),
              "");
    ASSERT_EQ(orta_test::MakeDictionary(dir, "fr", "jusqu'\n\xC3\xA0\nl'\neau\nchaude\n", folder + "/fr.lex"),
              "");
    const std::string english = dir.File("en.txt"), french = dir.File("fr.txt");
    WriteBytes(english,
               "Bake the 2nd tray at 350\xC2\xB0"
               "F for 20mins, see https://example.org/pie\n");
    WriteBytes(french,
               "jusqu'\xC3\xA0 l\xE2\x80\x99"
               "eau chaude\n");
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out;
    } cases[] = {
        {{"list", english}, 0, ""},
        {{"list", "--clear", "IgnoreQuantities", english}, 1, "2nd\nF\n20mins\n"},
        {{"list", "--clear", "IgnoreAddresses", english}, 1, "https\nexample.org\npie\n"},
        {{"list", "--lex", "fr", french}, 0, ""},
        {{"list", "--lex", "fr", "--clear", "SplitContractedWords", french},
         1,
         "jusqu'\xC3\xA0\nl\xE2\x80\x99"
         "eau\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.size() > 2 ? c.args[2] : c.args[1]);
        const ToolRun run = RunTool(dir, c.args, "ORTA_DICTS=" + orta_test::ShellQuote(folder) + " ");
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
}

// Words the engine cannot hold: one with a letter the code page lacks is passed over whole (listed, as
// FOREIGN, only when asked for), a sign the code page lacks separates words, and a run longer than any
// word is one report with its whole text, in the words format too.
TEST(ListTool, WordsTheEngineCannotHoldAreOneWordEach) {
    TempDir dir;
    const std::string user = dir.File("user.dic"), text = dir.File("text.txt");
    WriteBytes(user, "#LID 24941\r\nthe\r\n");
    const std::string run(100, 'q');
    WriteBytes(text,
               "\xC5\x81\xC3\xB3"
               "d\xC5\xBA the zzq\xF0\x9F\x98\x80the " +
                   run + " zzq\n");
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"list", "--lex", user, "--format", "tsv", text},
         "12\tMISSPELLED\tzzq\tzzq\n23\tMISSPELLED\t" + run + "\t" + run.substr(0, 63) +
             "\n124\tMISSPELLED\tzzq\tzzq\n"},
        {{"list", "--lex", user, "--format", "tsv", "--show-foreign", text},
         "0\tFOREIGN\t\xC5\x81\xC3\xB3"
         "d\xC5\xBA\t\xC5\x81\xC3\xB3"
         "d\xC5\xBA\n12\tMISSPELLED\tzzq\tzzq\n23\tMISSPELLED\t" +
             run + "\t" + run.substr(0, 63) + "\n124\tMISSPELLED\tzzq\tzzq\n"},
        {{"list", "--lex", user, "--show-foreign", text},
         "\xC5\x81\xC3\xB3"
         "d\xC5\xBA\nzzq\n" +
             run + "\nzzq\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.size());
        const ToolRun run = RunTool(dir, c.args);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
}

// Text that is not UTF-8 is refused with the offset of its first bad byte, wherever it falls among
// runs of ASCII, which the check takes eight bytes at a time, and good sequences: nothing is printed.
TEST(ListTool, TheFirstBadByteOfUtf8IsTold) {
    TempDir dir;
    const std::string user = dir.File("user.dic"), text = dir.File("text.txt");
    WriteBytes(user, "#LID 24941\r\nthe\r\n");
    const std::string ascii(17, 'a');
    const struct {
        const char *what;
        std::string bytes;
        size_t bad;
    } cases[] = {
        {"the first byte", "\xFF" + ascii, 0},
        {"a stray continuation byte after ASCII", ascii + "\x80", 17},
        {"after good sequences of two to four bytes", ascii + "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8D\xB0\xC0\xAF" + ascii,
         26},
        {"a sequence cut short by ASCII", ascii + "\xE2\x82" + ascii, 17},
        {"a sequence cut short by the end", ascii + "\xC3\xA9\xF0\x9F\x8D", 19},
        {"a surrogate among ASCII", "the zzq\n\xED\xA0\x80", 8},
        {"an overlong form late in long ASCII", ascii + ascii + ascii + "\xE0\x80\xAF", 51},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(text, c.bytes);
        const ToolRun run = RunTool(dir, {"list", "--lex", user, text});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("' is not valid UTF-8 at byte " + std::to_string(c.bad) + ";"), std::string::npos)
            << run.err;
    }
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
