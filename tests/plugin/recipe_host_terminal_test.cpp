// The recipe host end to end in a real terminal: it loads the plug-in from its own folder (a copy of
// the built host and plug-in in a folder of the test's, with its own settings file and the built
// dictionaries), runs the spell service on a cookbook — a misspelled title changed, a misspelled
// ingredient ignored — and the cookbook file then holds the correction; the edit-dictionary service
// adds a word that is then in the user dictionary file.

#include <gtest/gtest.h>

#include <string>

#include "support/dictionaries.h"
#include "support/log_file.h"
#include "support/test_files.h"
#include "support/tmux_pane.h"

namespace {

using orta_test::Quote;
using orta_test::ReadBytes;
using orta_test::TempDir;
using orta_test::WaitUntil;
using orta_test::WriteBytes;

class RecipeHostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!orta_test::HaveTmux()) GTEST_SKIP() << "no tmux";
        if (orta_test::AmericanDictionary().empty())
            GTEST_SKIP() << "no am.lex (set ORTA_DICTS to the built dictionaries)";
        // The application folder: the host, the plug-in beside it, its settings and a dictionary.
        const std::string app = dir_.path();
        ASSERT_EQ(
            system(("cp " + Quote(ORTA_RECIPE_HOST_PATH) + " " + Quote(ORTA_PLUGIN_PATH) + " " + Quote(app))
                       .c_str()),
            0);
        ASSERT_EQ(symlink(orta_test::AmericanDictionary().c_str(), (app + "/am.lex").c_str()), 0);
        // Lexicon paths elsewhere: the first run points them at the application folder.
        WriteBytes(dir_.File("ORTA.INI"),
                   "[ORTA]\nMainLexPath=/nowhere\nMainLexFiles=am.lex\n"
                   "[ORTA User]\nUserLexFiles=user.tlx\n");
    }
    // Runs the host copy in the test's folder with arguments.
    void Start(const std::string &arguments) { pane_.Run(Quote(dir_.File("recipe-host")) + " " + arguments); }

    TempDir dir_;
    orta_test::ProgramPane pane_{dir_.File("err"), dir_.File("done")};
};

TEST_F(RecipeHostTest, SpellServiceCorrectsTheCookbook) {
    const std::string cookbook = dir_.File("cookbook.json");
    WriteBytes(cookbook, R"({"sections": [{"name": "Desserts", "recipes": [
      {"title": "Chocolate cakke", "ingredients": [{"unit": "cup", "name": "sugarr", "preparation": ""}]},
      {"title": "Lemon tart"}]}]})");
    Start(Quote(cookbook));
    ASSERT_TRUE(pane_.WaitForText("[cakke")) << pane_.Capture().text << pane_.Errors();
    ASSERT_TRUE(pane_.ClickOn("Remplacer ")) << pane_.Capture().text;
    ASSERT_TRUE(pane_.WaitForText("[sugarr")) << pane_.Capture().text;
    EXPECT_TRUE(pane_.Capture().Has("Nom de l'ingr"));
    ASSERT_TRUE(pane_.ClickOn("Ignorer ")) << pane_.Capture().text;
    ASSERT_TRUE(pane_.WaitForText("rification termin")) << pane_.Capture().text;
    pane_.Keys("Escape");
    EXPECT_EQ(pane_.ExitStatus(), "0\n") << pane_.Errors();
    const std::string file = ReadBytes(cookbook);
    EXPECT_NE(file.find("\"Chocolate cake\""), std::string::npos) << file;
    EXPECT_NE(file.find("\"sugarr\""), std::string::npos) << file;
    // The first run moved the lexicon paths to the application folder and made the user dictionary.
    EXPECT_NE(ReadBytes(dir_.File("ORTA.INI")).find("MainLexPath=" + dir_.path() + "\n"), std::string::npos);
    EXPECT_TRUE(orta_test::Exists(dir_.File("user.tlx")));
}

TEST_F(RecipeHostTest, EditDictionaryServiceAddsAWord) {
    Start("--edit-dictionary");
    ASSERT_TRUE(pane_.WaitForText("Mots :")) << pane_.Capture().text << pane_.Errors();
    // From the replacement field, two steps back is the word box.
    pane_.Keys("BTab BTab");
    pane_.Type("nutmeg");
    ASSERT_TRUE(pane_.WaitForText("nutmeg")) << pane_.Capture().text;
    ASSERT_TRUE(pane_.ClickOn("Ajouter mot")) << pane_.Capture().text;
    ASSERT_TRUE(WaitUntil([&] {
        return ReadBytes(dir_.File("user.tlx")).find("nutmeg\ti") != std::string::npos;
    })) << pane_.Capture().text
        << ReadBytes(dir_.File("user.tlx"));
    pane_.Keys("Escape");
    EXPECT_EQ(pane_.ExitStatus(), "0\n") << pane_.Errors();
}

}  // namespace
