// The check dialogs in a real terminal, as people use them: `orta check` corrects two words of a text
// file with the current word selected in the context pane at each problem, writes a text back in its
// 8-bit encoding or not at all, and reads a pipe; and the check of a whole cookbook (orta-dialogs
// selections) corrects a title that is then in the cookbook file.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/dictionaries.h"
#include "support/log_file.h"
#include "support/test_files.h"
#include "support/tmux_pane.h"

namespace {

using orta_test::Quote;
using orta_test::ReadBytes;
using orta_test::Screen;
using orta_test::TempDir;
using orta_test::WaitUntil;
using orta_test::WriteBytes;

class CheckTerminalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!orta_test::HaveTmux()) GTEST_SKIP() << "no tmux";
        if (orta_test::AmericanDictionary().empty())
            GTEST_SKIP() << "no am.lex (set ORTA_DICTS to the built dictionaries)";
        WriteBytes(ini_, orta_test::AmericanSettings(dir_.File("user.tlx")));
    }
    // The word is the selection of the context pane (drawn in reverse video) in the text's line.
    bool SelectedInPane(const std::string &word) const {
        return pane_.CaptureWithAttributes().find("\x1b[7m" + word) != std::string::npos;
    }

    // Changes the last problem of the text, confirms the end of the check and closes the dialog.
    static void ChangeTheLastAndClose(orta_test::ProgramPane &pane) {
        pane.Keys("M-c");
        ASSERT_TRUE(pane.WaitForText("No errors found at this time")) << pane.Capture().text;
        pane.Keys("Enter");
        ASSERT_TRUE(pane.WaitFor([](const Screen &s) { return !s.Has("No errors found"); }));
        pane.Keys("Escape");
    }

    TempDir dir_;
    std::string ini_ = dir_.File("ORTA.INI");
    orta_test::ProgramPane pane_{dir_.File("err"), dir_.File("done")};
};

TEST_F(CheckTerminalTest, OrtaCheckCorrectsTwoWordsOfATextFile) {
    const std::string text = dir_.File("recipe.txt");
    WriteBytes(text, "Mix the ingrediants with the sugarr.\nBake for an hour \xF0\x9F\x8D\xB0.\n");
    pane_.Run(Quote(ORTA_TOOL_PATH) + " check --settings " + Quote(ini_) + " " + Quote(text));
    ASSERT_TRUE(pane_.WaitForText("[ingrediants")) << pane_.Capture().text << pane_.Errors();
    EXPECT_TRUE(SelectedInPane("ingrediants"));
    ASSERT_TRUE(pane_.WaitForText("[ingredients")) << pane_.Capture().text;
    pane_.Keys("M-c");  // Alt and the mnemonic of "&Change"
    ASSERT_TRUE(pane_.WaitForText("[sugarr")) << pane_.Capture().text;
    EXPECT_TRUE(WaitUntil([&] { return SelectedInPane("sugarr"); }));
    ASSERT_NO_FATAL_FAILURE(ChangeTheLastAndClose(pane_));
    EXPECT_EQ(pane_.ExitStatus(), "0\n") << pane_.Errors();
    // The corrections, and the character code page 1252 cannot hold exactly as it was.
    EXPECT_EQ(ReadBytes(text), "Mix the ingredients with the sugar.\nBake for an hour \xF0\x9F\x8D\xB0.\n");
}

// Decomposed letters are the letters the dictionary knows, and come back decomposed, byte for byte,
// wherever the check changed nothing; so do the characters code page 1252 lacks.
TEST_F(CheckTerminalTest, OrtaCheckCorrectsADecomposedTextAndKeepsEveryOtherByte) {
    const std::string text = dir_.File("decomposed.txt");
    const std::string cafe = "cafe\xCC\x81";
    WriteBytes(text,
               "The " + cafe + " serves a cakke and " + cafe + " for two \xF0\x9F\x8D\xB0 q\xCC\x81.\n");
    pane_.Run(Quote(ORTA_TOOL_PATH) + " check --settings " + Quote(ini_) + " " + Quote(text));
    ASSERT_TRUE(pane_.WaitForText("[cakke")) << pane_.Capture().text << pane_.Errors();
    ASSERT_TRUE(pane_.WaitForText("[cake ")) << pane_.Capture().text;
    ASSERT_NO_FATAL_FAILURE(ChangeTheLastAndClose(pane_));
    EXPECT_EQ(pane_.ExitStatus(), "0\n") << pane_.Errors();
    EXPECT_EQ(ReadBytes(text),
              "The " + cafe + " serves a cake and " + cafe + " for two \xF0\x9F\x8D\xB0 q\xCC\x81.\n")
        << orta_test::Show(ReadBytes(text));
}

// The check works on terminated text: a file with a NUL byte would come back cut at it and be written
// so. It is refused before any dialog opens, and the file stays as it was.
TEST_F(CheckTerminalTest, OrtaCheckRefusesAFileWithANulByte) {
    const std::string text = dir_.File("recipe.txt");
    const std::string bytes = std::string("Mix the sugarr.") + '\0' + "Bake for an hour.\n";
    WriteBytes(text, bytes);
    pane_.Run(Quote(ORTA_TOOL_PATH) + " check --settings " + Quote(ini_) + " " + Quote(text));
    EXPECT_EQ(pane_.ExitStatus(), "2\n") << pane_.Capture().text;
    EXPECT_NE(pane_.Errors().find("NUL"), std::string::npos) << pane_.Errors();
    EXPECT_EQ(ReadBytes(text), bytes);
}

// The corrected text goes into the file itself: a link to it stays a link, and the file keeps its
// rights.
TEST_F(CheckTerminalTest, OrtaCheckWritesThroughALinkKeepingTheFileRights) {
    const std::string file = dir_.File("recipe.txt");
    const std::string link = dir_.File("link.txt");
    WriteBytes(file, "Add sugarr.\n");
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    pane_.Run(Quote(ORTA_TOOL_PATH) + " check --settings " + Quote(ini_) + " " + Quote(link));
    ASSERT_TRUE(pane_.WaitForText("[sugarr")) << pane_.Capture().text << pane_.Errors();
    ASSERT_NO_FATAL_FAILURE(ChangeTheLastAndClose(pane_));
    EXPECT_EQ(pane_.ExitStatus(), "0\n") << pane_.Errors();
    EXPECT_EQ(ReadBytes(file), "Add sugar.\n");
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A text in an 8-bit encoding comes back in that encoding, byte for byte where nothing was corrected:
// Latin-1's controls and code page 1252's curly quotes and its undefined byte 0x81 included.
TEST_F(CheckTerminalTest, OrtaCheckWritesBackInTheEncodingOfTheFile) {
    const struct {
        const char *encoding;
        std::string before, after;
    } cases[] = {
        {"latin1", "Bake the cakke.\ncaf\xE9 \x85\n", "Bake the cake.\ncaf\xE9 \x85\n"},
        {"cp1252", "Bake the cakke.\n\x93\x63\x61\x66\xE9\x94 \x81\n",
         "Bake the cake.\n\x93\x63\x61\x66\xE9\x94 \x81\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.encoding);
        const std::string text = dir_.File(std::string(c.encoding) + ".txt");
        WriteBytes(text, c.before);
        orta_test::ProgramPane pane{dir_.File(std::string(c.encoding) + ".err"),
                                    dir_.File(std::string(c.encoding) + ".done")};
        pane.Run(Quote(ORTA_TOOL_PATH) + " check --settings " + Quote(ini_) + " --encoding " + c.encoding +
                 " " + Quote(text));
        ASSERT_TRUE(pane.WaitForText("[cakke")) << pane.Capture().text << pane.Errors();
        // The text shows as it is, é and all.
        EXPECT_TRUE(pane.Capture().Has("caf\xC3\xA9")) << pane.Capture().text;
        ASSERT_TRUE(pane.WaitForText("[cake ")) << pane.Capture().text;
        ASSERT_NO_FATAL_FAILURE(ChangeTheLastAndClose(pane));
        EXPECT_EQ(pane.ExitStatus(), "0\n") << pane.Errors();
        EXPECT_EQ(ReadBytes(text), c.after) << orta_test::Show(ReadBytes(text));
    }
}

// A correction that the file's encoding cannot hold (œ is not Latin-1) is never written in another
// encoding: the file stays as it was, and the message says why.
TEST_F(CheckTerminalTest, OrtaCheckWritesNothingWhenACorrectionDoesNotFitTheEncoding) {
    const std::string text = dir_.File("recipe.txt");
    const std::string bytes = "Bake the cakke.\ncaf\xE9\n";
    WriteBytes(text, bytes);
    pane_.Run(Quote(ORTA_TOOL_PATH) + " check --settings " + Quote(ini_) + " --encoding latin1 " +
              Quote(text));
    ASSERT_TRUE(pane_.WaitForText("[cake ")) << pane_.Capture().text << pane_.Errors();
    // Into the replacement field, in place of the suggestion.
    const auto field = pane_.Capture().Find("[cake ");
    pane_.Click({field.first, field.second + 2});
    pane_.Keys("End BSpace BSpace BSpace BSpace");
    pane_.Type("c\xC5\x93ur");
    ASSERT_TRUE(pane_.WaitForText("[c\xC5\x93ur ")) << pane_.Capture().text;
    pane_.Keys("M-c");
    // The new word is no American English word either: it is reported in turn, and the check ends there.
    ASSERT_TRUE(pane_.WaitForText("Bake the c\xC5\x93ur.")) << pane_.Capture().text;
    pane_.Keys("Escape");
    EXPECT_EQ(pane_.ExitStatus(), "1\n") << pane_.Errors();
    EXPECT_NE(
        pane_.Errors().find("orta: check: a correction holds '\xC5\x93', which Latin-1 cannot hold; nothing "
                            "written"),
        std::string::npos)
        << pane_.Errors();
    EXPECT_EQ(ReadBytes(text), bytes);
}

// A text that comes through a pipe is read to its end and its corrections go to --output.
TEST_F(CheckTerminalTest, OrtaCheckReadsAPipeAndWritesTheOutput) {
    const std::string output = dir_.File("corrected.txt");
    pane_.Run("bash -c " + Quote(Quote(ORTA_TOOL_PATH) + " check --settings " + Quote(ini_) + " --output " +
                                 Quote(output) + " <(printf 'Add sugarr.\\n')"));
    ASSERT_TRUE(pane_.WaitForText("[sugarr")) << pane_.Capture().text << pane_.Errors();
    ASSERT_NO_FATAL_FAILURE(ChangeTheLastAndClose(pane_));
    EXPECT_EQ(pane_.ExitStatus(), "0\n") << pane_.Errors();
    EXPECT_EQ(ReadBytes(output), "Add sugar.\n");
}

TEST_F(CheckTerminalTest, CookbookTitleCorrectedInTheFile) {
    const std::string cookbook = dir_.File("cookbook.json");
    WriteBytes(cookbook, R"({"sections": [{"name": "Desserts", "recipes": [
      {"title": "Chocolate cakke", "description": "A rich dessert.", "servings": 8}]}]})");
    pane_.Run(Quote(ORTA_DIALOGS_PATH) + " --settings " + Quote(ini_) + " --terminal selections " +
              Quote(cookbook));
    ASSERT_TRUE(pane_.WaitForText("[cakke")) << pane_.Capture().text << pane_.Errors();
    ASSERT_TRUE(pane_.WaitForText("Titre")) << pane_.Capture().text;
    EXPECT_TRUE(pane_.Capture().Has("Chocolate cakke"));
    ASSERT_TRUE(pane_.ClickOn("Remplacer ")) << pane_.Capture().text;
    ASSERT_TRUE(pane_.WaitForText("rification termin")) << pane_.Capture().text;
    pane_.Keys("Escape");
    EXPECT_EQ(pane_.ExitStatus(), "0\n") << pane_.Errors();
    const std::string file = ReadBytes(cookbook);
    EXPECT_NE(file.find("\"Chocolate cake\""), std::string::npos) << file;
    EXPECT_NE(file.find("\"servings\": 8"), std::string::npos)
        << file;  // what the check does not know is kept
}

}  // namespace
