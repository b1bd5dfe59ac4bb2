// The check-selections dialog under the headless driver, on cookbooks written by the tests and the
// real American English dictionary: field after field with their labels, each correction in the
// recipe at once and on disk once the recipe is left, each field switch checking exactly its fields,
// Next recipe, Restart keeping ignore-all words, Suggest waiting for the replacement field, read-only
// recipes, and an empty selection.

#include "dialogs/check_selections_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/controller.h"
#include "host/settings.h"
#include "platform/hostdocs/cookbook.h"
#include "platform/ui/user_interface.h"
#include "platform/window/headless_driver.h"
#include "support/dictionaries.h"
#include "support/log_file.h"
#include "support/message_boxes.h"
#include "support/recipe_fields.h"
#include "support/selections_walk.h"
#include "support/test_files.h"

namespace {

using namespace orta::win;
using namespace orta::check;
using orta::host::Cookbook;
using orta::host::CookbookResult;
using orta::host::Held;
using orta::host::HeldSettings;
using orta::host::SpellState;
using orta::host::TheSpellState;
using orta_test::ReadBytes;
using orta_test::TempDir;
using orta_test::WriteBytes;

using Ids = KRCheckDialogBase;

// Two recipes: a misspelled title and description, then a second recipe to go on with.
const char kTwoRecipes[] = R"({"sections": [{"name": "Desserts", "recipes": [
  {"title": "Chocolate cakke", "description": "A rich dessert with butterr.", "notes": "Serve warm."},
  {"title": "Onion soupp", "description": "Slow cooked onionz."}]}]})";

class CheckSelectionsDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (orta_test::AmericanDictionary().empty())
            GTEST_SKIP() << "no am.lex (set ORTA_DICTS to the built dictionaries)";
        ResetWindowSystem();
        orta::ui::Headless().Clear();
        Held() = HeldSettings{};
        orta::host::SetIniFile(dir_.File("ORTA.INI").c_str());
        WriteBytes(dir_.File("user.tlx"), "#LID 30840\r\n");
        WriteBytes(dir_.File("ORTA.INI"), orta_test::AmericanSettings(dir_.File("user.tlx")));
        orta::host::LoadSettings();
        ASSERT_GE(s_.sessionId, 0);
    }
    void TearDown() override {
        s_.ResetSpellState();
        ResetWindowSystem();
    }

    void Load(const std::string &json) {
        WriteBytes(path_, json);
        ASSERT_EQ(book_.Open(path_), CookbookResult::kOk) << book_.error();
        selection_ = book_.Selection();
        info_ = {};
        info_.state = &s_;
        info_.editCtrl = kNoWindow;
        info_.showContext = 1;
        info_.selection = selection_.get();
    }
    // Runs the dialog with the actions queued, then closes it.
    void Run() {
        driver_.Then([this] { driver_.Close(); });
        {
            KRCheckSelectionsDlg dialog(kNoWindow, info_);
            EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        }
        EXPECT_EQ(driver_.failures(), std::vector<std::string>{});
    }
    // What the recipes hold now, and what the file on disk holds.
    std::string Title(int recipe) { return book_.Texts().at(0).at(recipe).title; }
    std::string DiskTitle(int recipe) {
        Cookbook disk;
        EXPECT_EQ(disk.Open(path_), CookbookResult::kOk);
        return disk.Texts().at(0).at(recipe).title;
    }
    static std::vector<std::string> Messages() { return orta_test::MessageTexts(); }
    std::string Shown() const { return driver_.Text(Ids::kProblemWordId); }
    std::string Field() const { return driver_.Text(Ids::kFieldNameId); }

    TempDir dir_;
    std::string path_ = dir_.File("cookbook.json");
    Cookbook book_;
    orta::host::RTCRef<orta::host::KRSelection> selection_;
    SpellState &s_ = TheSpellState();
    orta::host::SPELL_CHECK_DLG_INFO info_{};
    HeadlessDriver driver_;
};

TEST_F(CheckSelectionsDialogTest, EmptySelectionFinishesAtOnce) {
    Load(R"({"sections": [{"name": "Vide", "recipes": []}]})");
    driver_.Then([&] {
        EXPECT_EQ(driver_.Text(Ids::kRecipeNameId), kCheckFinishedText);
        for (int id : {Ids::kRestartId, Ids::kDictionaryId, Ids::kOptionsId, Ids::kCloseId})
            EXPECT_TRUE(driver_.Enabled(id)) << id;
        for (int id : {Ids::kIgnoreId, Ids::kIgnoreAllId, Ids::kChangeId, Ids::kChangeAllId, Ids::kSuggestId,
                       Ids::kAddId, Ids::kNextRecipeId, Ids::kReplacementId, Ids::kSuggestionListId})
            EXPECT_FALSE(driver_.Enabled(id)) << id;
        // Return is swallowed once Ignore is disabled.
        EXPECT_TRUE(driver_.PressReturn());
    });
    Run();
    EXPECT_TRUE(Messages().empty());
}

TEST_F(CheckSelectionsDialogTest, FieldsInTurnEachCorrectionWrittenBack) {
    Load(kTwoRecipes);
    driver_.Then([&] {
        EXPECT_EQ(Shown(), "cakke");
        EXPECT_EQ(Field(), "Titre");
        EXPECT_EQ(driver_.Text(Ids::kRecipeNameId), "Chocolate cakke");
        EXPECT_EQ(driver_.Text(Ids::kContextId), "Chocolate cakke");
        EXPECT_EQ(driver_.Text(Ids::kReplacementId), "cake");
        EXPECT_EQ(driver_.Text(Ids::kChangeId), "Remplacer");
        driver_.Click(Ids::kChangeId);
    });
    driver_.Then([&] {
        // The title is already corrected in the recipe; the check went on to the description.
        EXPECT_EQ(Title(0), "Chocolate cake");
        EXPECT_EQ(Shown(), "butterr");
        EXPECT_EQ(Field(), "Description");
        EXPECT_EQ(driver_.Text(Ids::kContextId), "A rich dessert with butterr.");
        EXPECT_EQ(driver_.Text(Ids::kRecipeNameId), "Chocolate cake");
        driver_.Click(Ids::kChangeId);
    });
    driver_.Then([&] {
        // Leaving the first recipe committed it to the file.
        EXPECT_EQ(Shown(), "soupp");
        EXPECT_EQ(DiskTitle(0), "Chocolate cake");
        EXPECT_EQ(book_.Texts()[0][0].properties[0].second, "A rich dessert with butter.");
        driver_.Click(Ids::kIgnoreId);
    });
    driver_.Then([&] {
        EXPECT_EQ(Shown(), "onionz");
        driver_.SetText(Ids::kReplacementId, "onions");
    });
    driver_.Then([&] { driver_.Click(Ids::kChangeId); });
    driver_.Then([&] { EXPECT_EQ(driver_.Text(Ids::kRecipeNameId), kCheckFinishedText); });
    Run();
    EXPECT_EQ(DiskTitle(1), "Onion soupp");
    Cookbook disk;
    ASSERT_EQ(disk.Open(path_), CookbookResult::kOk);
    EXPECT_EQ(disk.Texts()[0][1].properties[0].second, "Slow cooked onions.");
}

// Each field switch alone, then all of them, over a recipe with a misspelled marker in every field:
// the dialog stops in exactly the fields the switch lets through, in order, under their labels.
TEST_F(CheckSelectionsDialogTest, EachFieldSwitchChecksExactlyItsFields) {
    Load(orta_test::kAllFieldsCookbook);
    for (const orta_test::FieldCase &c : orta_test::FieldCases()) {
        SCOPED_TRACE(c.name);
        orta_test::IncludeOnly(s_, c.on);
        info_.editCtrl = kNoWindow;
        std::vector<orta_test::FieldText> seen;
        orta_test::IgnoreEveryProblem(driver_, seen);
        {
            KRCheckSelectionsDlg dialog(kNoWindow, info_);
            EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        }
        EXPECT_EQ(seen, c.expected);
    }
    EXPECT_EQ(driver_.failures(), std::vector<std::string>{});
}

TEST_F(CheckSelectionsDialogTest, NextRecipeSkipsTheRestOfTheRecipe) {
    Load(kTwoRecipes);
    driver_.Then([&] { driver_.Click(Ids::kNextRecipeId); });
    driver_.Then([&] {
        EXPECT_EQ(Shown(), "soupp");
        EXPECT_EQ(Field(), "Titre");
        EXPECT_EQ(driver_.Text(Ids::kRecipeNameId), "Onion soupp");
    });
    Run();
    EXPECT_EQ(DiskTitle(0), "Chocolate cakke");  // nothing changed there, nothing stored
}

TEST_F(CheckSelectionsDialogTest, RestartKeepsIgnoreAllWords) {
    Load(R"({"sections": [{"recipes": [{"title": "Pear tartt", "description": "A tartt with cakke."}]}]})");
    driver_.Then([&] {
        EXPECT_EQ(Shown(), "tartt");
        driver_.Click(Ids::kIgnoreAllId);
    });
    driver_.Then([&] {
        EXPECT_EQ(Shown(), "cakke");
        driver_.Click(Ids::kIgnoreId);
    });
    driver_.Then([&] {
        EXPECT_EQ(driver_.Text(Ids::kRecipeNameId), kCheckFinishedText);
        EXPECT_TRUE(driver_.Enabled(Ids::kRestartId));
        driver_.Click(Ids::kRestartId);
    });
    driver_.Then([&] {
        // The second pass starts again at the title, passing the ignored-for-all word.
        EXPECT_EQ(Shown(), "cakke");
        EXPECT_EQ(Field(), "Description");
        EXPECT_FALSE(driver_.Enabled(Ids::kRestartId));
        EXPECT_TRUE(driver_.Enabled(Ids::kIgnoreId));
    });
    Run();
}

TEST_F(CheckSelectionsDialogTest, SuggestWaitsForTheReplacementField) {
    Load(R"({"sections": [{"recipes": [{"title": "Apple cakke"}]}]})");
    std::vector<std::string> before;
    driver_.Then([&] {
        EXPECT_EQ(Shown(), "cakke");
        // Showing the problem filled the replacement field, so Suggest is ready once.
        EXPECT_TRUE(driver_.Enabled(Ids::kSuggestId));
        driver_.SetText(Ids::kReplacementId, "buttr");
    });
    driver_.Then([&] {
        EXPECT_TRUE(driver_.Enabled(Ids::kSuggestId));
        driver_.Click(Ids::kSuggestId);
    });
    driver_.Then([&] {
        // Suggestions for what the field holds; the field and the problem word stay as they are.
        const auto entries = driver_.Entries(Ids::kSuggestionListId);
        ASSERT_FALSE(entries.empty());
        EXPECT_NE(std::find(entries.begin(), entries.end(), "butter"), entries.end());
        EXPECT_EQ(driver_.Text(Ids::kReplacementId), "buttr");
        EXPECT_STREQ(ORTAU_GetWord(s_), "cakke");
        EXPECT_FALSE(driver_.Enabled(Ids::kSuggestId));
        driver_.Type(Ids::kReplacementId, "e");
    });
    driver_.Then([&] { EXPECT_TRUE(driver_.Enabled(Ids::kSuggestId)); });
    Run();
}

TEST_F(CheckSelectionsDialogTest, ReadOnlyRecipeKeepsItsTextWithTheWarning) {
    Load(R"({"sections": [{"recipes": [{"title": "Lemon cakke", "readOnly": true}]}]})");
    driver_.Then([&] {
        EXPECT_EQ(Shown(), "cakke");
        driver_.Click(Ids::kChangeId);
    });
    driver_.Then([&] {
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_NE(Messages()[0].find("lecture seule"), std::string::npos) << Messages()[0];
        // Nothing changed and the check did not move on.
        EXPECT_EQ(Shown(), "cakke");
        EXPECT_EQ(Title(0), "Lemon cakke");
        driver_.Click(Ids::kChangeAllId);
    });
    driver_.Then([&] {
        EXPECT_EQ(Messages().size(), 2u);
        EXPECT_EQ(Title(0), "Lemon cakke");
    });
    Run();
    EXPECT_EQ(DiskTitle(0), "Lemon cakke");
}

TEST_F(CheckSelectionsDialogTest, ClickWaitingDuringTheCheckIsHandledInsideIt) {
    Load(kTwoRecipes);
    driver_.Then([&] {
        EXPECT_EQ(Shown(), "cakke");
        // Two clicks at once: the second waits in the queue and is handled by the check the first
        // one starts, before it asks for the next word.
        PostMessage(driver_.Control(Ids::kIgnoreId), BM_CLICK);
        PostMessage(driver_.Control(Ids::kNextRecipeId), BM_CLICK);
    });
    driver_.Then([&] {
        EXPECT_EQ(Shown(), "soupp");
        EXPECT_EQ(driver_.Text(Ids::kRecipeNameId), "Onion soupp");
        EXPECT_EQ(driver_.Text(Ids::kContextId), "Onion soupp");
    });
    Run();
}

TEST_F(CheckSelectionsDialogTest, CloseWaitingDuringTheCheckStopsIt) {
    Load(R"({"sections": [{"recipes": [{"title": "Chocolate cakke"}, {"title": "Lemon cakke"}]}]})");
    driver_.Then([&] {
        EXPECT_EQ(Shown(), "cakke");
        // Change all, and Close waiting behind it: the check the first starts must stop at the second,
        // not go on changing the next recipe after the user closed the dialog.
        PostMessage(driver_.Control(Ids::kChangeAllId), BM_CLICK);
        PostMessage(driver_.Control(Ids::kCloseId), BM_CLICK);
    });
    {
        KRCheckSelectionsDlg dialog(kNoWindow, info_);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_FALSE(dialog.Finished());
    }
    EXPECT_EQ(DiskTitle(0), "Chocolate cake");  // changed before the Close: committed
    EXPECT_EQ(DiskTitle(1), "Lemon cakke");     // never reached
}

}  // namespace
