// The check-spelling dialog under the headless driver, on the real American English dictionary and a
// user dictionary file: problems shown with their suggestions, every way of changing a word, the
// mirror control (the context pane or the caller's edit, full or not), Suggest deepening until it
// disables, Add writing the file, Return ignoring, and the corrected text read back after Close.

#include "dialogs/check_spelling_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/controller.h"
#include "host/settings.h"
#include "platform/ui/user_interface.h"
#include "platform/window/headless_driver.h"
#include "resources/resources.h"
#include "support/dictionaries.h"
#include "support/log_file.h"
#include "support/message_boxes.h"
#include "support/test_files.h"

namespace {

using namespace orta::win;
using namespace orta::check;
using orta::host::Held;
using orta::host::HeldSettings;
using orta::host::SpellState;
using orta::host::TheSpellState;
using orta_test::ReadBytes;
using orta_test::TempDir;
using orta_test::WriteBytes;

using Ids = KRCheckDialogBase;

// Runs the check-spelling dialog against a scripted user and compares what its controls, the
// mirror control, the message log and the controller hold. SetUp gives a test a fresh window
// system, settings and session; the test may then adjust info_ and queues its steps with
// driver_.Then. Run loads the text, adds the closing step and enters the dialog, which works
// through the steps in order before it returns. Steps must therefore be queued before Run, and
// whatever they capture by reference must outlive it. The spelling state is shared by the whole
// process, so TearDown resets it.
class CheckSpellingDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        am_ = orta_test::AmericanDictionary();
        if (am_.empty()) GTEST_SKIP() << "no am.lex (set ORTA_DICTS to the built dictionaries)";
        ResetWindowSystem();
        orta::ui::Headless().Clear();
        // Settings held from an earlier test in the same process would otherwise carry over into
        // this one.
        Held() = HeldSettings{};
        orta::host::SetIniFile(dir_.File("ORTA.INI").c_str());
        user_ = dir_.File("user.tlx");
        WriteBytes(user_, "#LID 30840\r\n");
        // Both files have to exist before LoadSettings, which opens the session from them. Doubled
        // words are reported only because of the extra line given here;
        // DoubledWordDeletedWithItsSpaceInTextAndMirror depends on it.
        WriteBytes(dir_.File("ORTA.INI"), orta_test::AmericanSettings(user_, "", "ReportDoubledWords=1\n"));
        orta::host::LoadSettings();
        ASSERT_GE(s_.sessionId, 0);
        info_ = {};
        info_.state = &s_;
        // With showContext set, the dialog puts its own context pane here. A test that wants its
        // own edit control as the mirror clears showContext and sets editCtrl and editOffset
        // before Run.
        info_.editCtrl = kNoWindow;
        info_.showContext = 1;
    }
    // GoogleTest calls this even when SetUp skipped or failed, so both resets must also work when
    // no session was opened.
    void TearDown() override {
        s_.ResetSpellState();
        ResetWindowSystem();
    }

    // Loads text and runs the dialog with the actions queued; the text the controller holds after.
    std::string Run(const std::string &text) {
        // A negative result means the text was not loaded. The check is an EXPECT because Run
        // returns a string, and a fatal assertion can only be used in a function returning void.
        EXPECT_GE(ORTAU_SetText(s_, text.c_str()), 0);
        driver_.Then([this] { driver_.Close(); });  // after the test's own actions
        // Closing gives IDCANCEL even after words were changed, so the result says nothing about
        // corrections; those are read from the controller below.
        EXPECT_EQ(RunCheckSpellingDialog(info_), IDCANCEL);
        EXPECT_EQ(driver_.failures(), std::vector<std::string>{});
        return ORTAU_GetText(s_);
    }
    static std::vector<std::string> Messages() { return orta_test::MessageTexts(); }
    std::string Pane() const { return driver_.Text(Ids::kContextId); }
    std::string Selected(int id) const {
        // EM_GETSEL writes the two offsets through these pointers. They start at 0 so that a
        // control that does not answer yields an empty selection and not a substr from a random
        // position.
        std::size_t start = 0, end = 0;
        SendMessage(driver_.Control(id), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                    reinterpret_cast<LPARAM>(&end));
        return driver_.Text(id).substr(start, end - start);
    }

    TempDir dir_;
    std::string am_, user_;
    // Bound to the process-wide state, not a copy: the dialog, through info_.state, and the ORTAU_
    // calls of the tests work on the same session.
    SpellState &s_ = TheSpellState();
    orta::host::SPELL_CHECK_DLG_INFO info_{};
    HeadlessDriver driver_;
};

TEST_F(CheckSpellingDialogTest, TextWithoutProblems) {
    driver_.Then([&] {
        EXPECT_EQ(Messages(), std::vector<std::string>{"No errors found at this time"});
        EXPECT_EQ(driver_.Text(Ids::kProblemWordId), "");
        EXPECT_EQ(driver_.Text(Ids::kReplacementId), "");
        for (int id : {Ids::kChangeId, Ids::kChangeAllId, Ids::kAddId, Ids::kSuggestId})
            EXPECT_FALSE(driver_.Enabled(id)) << id;
        for (int id : {Ids::kIgnoreId, Ids::kIgnoreAllId, Ids::kCloseId, Ids::kReplacementId})
            EXPECT_TRUE(driver_.Enabled(id)) << id;
        // Ignore at the end says it again.
        driver_.Click(Ids::kIgnoreId);
    });
    // One message came when the check found nothing, the second from the click on Ignore in the
    // step before.
    driver_.Then([&] { EXPECT_EQ(Messages().size(), 2u); });
    EXPECT_EQ(Run("Whisk the eggs with the sugar."), "Whisk the eggs with the sugar.");
}

TEST_F(CheckSpellingDialogTest, MisspellingShownWithSuggestionsAndChangedWithTheFirst) {
    driver_.Then([&] {
        EXPECT_EQ(driver_.Text(Ids::kProblemWordId), "ingrediants");
        EXPECT_EQ(driver_.Text(Ids::kLabelId), "Not in Dictionar&y:");
        // Inside a lambda a fatal assertion leaves only that step. It keeps the index below from
        // reading an empty list, and the closing step queued by Run still ends the dialog.
        ASSERT_FALSE(driver_.Entries(Ids::kSuggestionListId).empty());
        EXPECT_EQ(driver_.Entries(Ids::kSuggestionListId)[0], "ingredients");
        EXPECT_EQ(driver_.Text(Ids::kReplacementId), "ingredients");
        EXPECT_EQ(driver_.Text(Ids::kChangeId), "&Change");
        // The context pane shows the text with the word selected.
        EXPECT_TRUE(driver_.Visible(Ids::kContextId));
        EXPECT_EQ(Selected(Ids::kContextId), "ingrediants");
        // The dialog was given kNoWindow and has written the handle of its pane back into the
        // caller's structure.
        EXPECT_EQ(info_.editCtrl, driver_.Control(Ids::kContextId));
        driver_.Click(Ids::kChangeId);
    });
    driver_.Then([&] {
        EXPECT_EQ(driver_.Text(Ids::kProblemWordId), "sugarr");
        EXPECT_EQ(Pane(), "Mix the ingredients with the sugarr.");
        EXPECT_EQ(Selected(Ids::kContextId), "sugarr");
        // A typed replacement is what Change writes.
        driver_.SetText(Ids::kReplacementId, "honey");
    });
    driver_.Then([&] { driver_.Click(Ids::kChangeId); });
    driver_.Then([&] { EXPECT_EQ(Pane(), "Mix the ingredients with the honey."); });
    EXPECT_EQ(Run("Mix the ingrediants with the sugarr."), "Mix the ingredients with the honey.");
    EXPECT_EQ(Messages(), std::vector<std::string>{"No errors found at this time"});
}

TEST_F(CheckSpellingDialogTest, PickedSuggestionAndDoubleClick) {
    driver_.Then([&] {
        const auto entries = driver_.Entries(Ids::kSuggestionListId);
        ASSERT_GE(entries.size(), 2u);
        EXPECT_EQ(entries[1], "sugars");
        driver_.SelectEntry(Ids::kSuggestionListId, 1);
    });
    driver_.Then([&] {
        EXPECT_EQ(driver_.Text(Ids::kReplacementId), "sugars");
        driver_.Click(Ids::kChangeId);
    });
    // The double click both picks the entry and makes the change, so no click on Change follows.
    // The step works on butterr because the change of sugarr has already moved the check on.
    driver_.Then([&] { driver_.DoubleClickEntry(Ids::kSuggestionListId, 0); });  // butterr: butter
    EXPECT_EQ(Run("sugarr and butterr"), "sugars and butter");
}

TEST_F(CheckSpellingDialogTest, ChangeAllChangesLaterOccurrencesWithoutAsking) {
    driver_.Then([&] { driver_.Click(Ids::kChangeAllId); });
    driver_.Then([&] {
        // Both later occurrences went without asking, the capitalised one in its own case.
        EXPECT_EQ(Messages(), std::vector<std::string>{"No errors found at this time"});
        EXPECT_EQ(Pane(), "butter, more butter. Butter!");
    });
    EXPECT_EQ(Run("butterr, more butterr. Butterr!"), "butter, more butter. Butter!");
}

// The second "the" is the problem. Deleting it takes 4 bytes, the word and one space, so the 18
// bytes of the text become 14 and no double space is left. Change stays enabled with an empty
// replacement because it then deletes.
TEST_F(CheckSpellingDialogTest, DoubledWordDeletedWithItsSpaceInTextAndMirror) {
    driver_.Then([&] {
        EXPECT_EQ(driver_.Text(Ids::kLabelId), "Dou&bled word:");
        EXPECT_EQ(driver_.Text(Ids::kProblemWordId), "the");
        EXPECT_EQ(driver_.Text(Ids::kReplacementId), "");
        EXPECT_EQ(driver_.Text(Ids::kChangeId), "D&elete");
        EXPECT_TRUE(driver_.Enabled(Ids::kChangeId));
        EXPECT_FALSE(driver_.Enabled(Ids::kChangeAllId));
        driver_.Click(Ids::kChangeId);
    });
    driver_.Then([&] { EXPECT_EQ(Pane(), "Beat the eggs."); });
    EXPECT_EQ(Run("Beat the the eggs."), "Beat the eggs.");
}

TEST_F(CheckSpellingDialogTest, ClearingTheReplacementTurnsChangeIntoDelete) {
    driver_.Then([&] {
        EXPECT_TRUE(driver_.Enabled(Ids::kChangeAllId));
        driver_.SetText(Ids::kReplacementId, "");
    });
    driver_.Then([&] {
        EXPECT_EQ(driver_.Text(Ids::kChangeId), "D&elete");
        EXPECT_FALSE(driver_.Enabled(Ids::kChangeAllId));
        driver_.Click(Ids::kChangeId);
    });
    // Here too the word goes with one space: 6 + 1 bytes leave the 15-byte text, which ends up at
    // 8.
    EXPECT_EQ(Run("Add sugarr now."), "Add now.");
}

TEST_F(CheckSpellingDialogTest, SuggestDeepensUntilItDisables) {
    std::vector<int> depths;
    // Showing the word searched at 50; each press goes one step deeper until 100.
    for (int press = 0; press < 4; ++press) {
        // The step runs later, inside Run, when the loop variable is gone. It may use depths,
        // which lives until the end of the test, but must not use press.
        driver_.Then([&] {
            // The depth is read before the click. After the first search at 50 it already stands
            // at 60, so the four presses record 60, 70, 80 and 90, and the step after them records
            // 100.
            depths.push_back(ORTAU_GetSuggestDepth(s_));
            EXPECT_TRUE(driver_.Enabled(Ids::kSuggestId));
            driver_.Click(Ids::kSuggestId);
        });
    }
    driver_.Then([&] {
        depths.push_back(ORTAU_GetSuggestDepth(s_));
        EXPECT_FALSE(driver_.Enabled(Ids::kSuggestId));
        EXPECT_EQ(driver_.Text(Ids::kReplacementId), driver_.Entries(Ids::kSuggestionListId).at(0));
        // A new problem word starts again from the minimum depth.
        driver_.Click(Ids::kIgnoreId);
    });
    driver_.Then([&] {
        EXPECT_EQ(driver_.Text(Ids::kProblemWordId), "butterr");
        // Had the depth of 100 carried over from sugarr, the button would still be disabled here.
        EXPECT_TRUE(driver_.Enabled(Ids::kSuggestId));
    });
    Run("sugarr butterr");
    EXPECT_EQ(depths, (std::vector<int>{60, 70, 80, 90, 100}));
}

TEST_F(CheckSpellingDialogTest, FullMirrorControlMakesChangeFail) {
    // The caller's own edit control, holding the text after a prefix, with no room to grow.
    const HWND frame = CreateWindow(WindowClass::kFrame, WS_VISIBLE, "", {0, 0, 400, 300}, kNoWindow, 0);
    const HWND edit = CreateWindow(WindowClass::kEdit, WS_VISIBLE, "", {0, 0, 100, 20}, frame, 7);
    const std::string text = "Add sugarr now.";
    SetWindowText(edit, ">> " + text);
    // The limit equals the present length, 3 + 15 = 18 bytes. Putting the 7 bytes of sugared in
    // place of the 6 of sugarr would need 19.
    SendMessage(edit, EM_LIMITTEXT, 3 + text.size());
    info_.showContext = 0;
    info_.editCtrl = edit;
    // Added to positions in the checked text to get positions in the control: sugarr starts at 4
    // in the text and at 7 in the edit, after the 3 bytes of the prefix.
    info_.editOffset = 3;
    driver_.Then([&] {
        EXPECT_FALSE(driver_.Visible(Ids::kContextId));
        // The dialog ends where the pane begins.
        const Rect dialog = GetWindowRect(driver_.ActiveDialog());
        EXPECT_EQ(dialog.bottom, GetWindowRect(driver_.Control(Ids::kContextId)).top);
        // The caller's edit has the id 7 but is a child of frame, so a lookup by id on the dialog
        // does not reach it. Its selection is read through the handle below.
        EXPECT_EQ(Selected(7 /* not on the dialog */), "");
        std::size_t start = 0, end = 0;
        SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(GetWindowText(edit).substr(start, end - start), "sugarr");
        driver_.SetText(Ids::kReplacementId, "sugared");  // one byte more than the control holds
    });
    driver_.Then([&] { driver_.Click(Ids::kChangeId); });
    Run(text);
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages()[0], "Can't replace word; probably out of space");
}

TEST_F(CheckSpellingDialogTest, MirrorIntoTheCallersEditAtItsOffset) {
    const HWND frame = CreateWindow(WindowClass::kFrame, WS_VISIBLE, "", {0, 0, 400, 300}, kNoWindow, 0);
    const HWND edit = CreateWindow(WindowClass::kEdit, WS_VISIBLE, "", {0, 0, 100, 20}, frame, 7);
    // Text on both sides of the checked part shows that the change stays inside it. The word at 7
    // to 13 becomes one byte shorter, and the trailing mark moves left without being altered.
    SetWindowText(edit, ">> Add sugarr now. <<");
    info_.showContext = 0;
    info_.editCtrl = edit;
    info_.editOffset = 3;
    driver_.Then([&] { driver_.Click(Ids::kChangeId); });
    EXPECT_EQ(Run("Add sugarr now."), "Add sugar now.");
    EXPECT_EQ(GetWindowText(edit), ">> Add sugar now. <<");
}

TEST_F(CheckSpellingDialogTest, AddWritesTheUserDictionaryFile) {
    driver_.Then([&] {
        EXPECT_EQ(driver_.Text(Ids::kProblemWordId), "tatinette");
        driver_.Click(Ids::kAddId);
    });
    // The message after a single Add shows that the second tatinette was accepted without being
    // asked about.
    driver_.Then([&] { EXPECT_EQ(Messages(), std::vector<std::string>{"No errors found at this time"}); });
    EXPECT_EQ(Run("Bake the tatinette, then the tatinette again."),
              "Bake the tatinette, then the tatinette again.");
    // Read before TearDown resets the state, so the word must have reached the file by the time
    // the dialog closed.
    EXPECT_NE(ReadBytes(user_).find("tatinette\ti"), std::string::npos) << ReadBytes(user_);
}

TEST_F(CheckSpellingDialogTest, ReturnIgnoresOnceEvenInTheReplacementField) {
    driver_.Then([&] {
        // With the focus in this field, Return could be taken for accepting the suggestion. The
        // unchanged text after Run shows that it does not make the change.
        SetFocus(driver_.Control(Ids::kReplacementId));
        driver_.PressReturn();
    });
    driver_.Then([&] {
        EXPECT_EQ(driver_.Text(Ids::kProblemWordId), "butterr");
        driver_.PressReturn();
    });
    EXPECT_EQ(Run("sugarr butterr"), "sugarr butterr");
    EXPECT_EQ(Messages(), std::vector<std::string>{"No errors found at this time"});
}

TEST_F(CheckSpellingDialogTest, ContextPaneTakesCorrectionsInALongText) {
    std::string text;
    // The sentence is 31 bytes long, so 1291 copies make 40021 bytes, and butterr starts at 40029.
    // That is beyond 32767, the largest value of a signed 16-bit offset.
    while (text.size() < 40000)
        text += "Whisk the eggs with the sugar. ";
    text += "Add the butterr.";
    driver_.Then([&] {
        EXPECT_EQ(driver_.Text(Ids::kProblemWordId), "butterr");
        driver_.Click(Ids::kChangeId);
    });
    // The list is compared whole, so a message that the word can't be replaced in the pane would
    // fail here as well.
    driver_.Then([&] { EXPECT_EQ(Messages(), std::vector<std::string>{"No errors found at this time"}); });
    const std::string corrected = Run(text);
    EXPECT_EQ(corrected.substr(corrected.size() - 15), "Add the butter.");
}

TEST_F(CheckSpellingDialogTest, IgnoreAllPassesLaterOccurrences) {
    driver_.Then([&] { driver_.Click(Ids::kIgnoreAllId); });
    // A plain Ignore would stop at the second sugarr; after Ignore All the next problem is already
    // butterr.
    driver_.Then([&] { EXPECT_EQ(driver_.Text(Ids::kProblemWordId), "butterr"); });
    EXPECT_EQ(Run("sugarr, sugarr and butterr"), "sugarr, sugarr and butterr");
}

TEST_F(CheckSpellingDialogTest, DictionaryAndOptionsOpenOverTheCheckAndKeepItsWord) {
    // Set by the first step and compared in later ones, so it has to live outside the lambdas. It
    // tells the check dialog from those opened over it.
    HWND checkDialog = kNoWindow;
    driver_.Then([&] {
        checkDialog = driver_.ActiveDialog();
        driver_.Click(Ids::kOptionsId);
    });
    driver_.Then([&] {
        // The options dialog runs over the check dialog; Escape stores nothing and comes back.
        EXPECT_NE(driver_.ActiveDialog(), checkDialog);
        EXPECT_EQ(GetWindowText(driver_.ActiveDialog()), "Options");
        driver_.PressEscape();
    });
    driver_.Then([&] {
        EXPECT_EQ(driver_.ActiveDialog(), checkDialog);
        driver_.Click(Ids::kDictionaryId);
    });
    // The queue goes on while another dialog is open over the check, so this step acts on the
    // dialog that the previous click opened.
    driver_.Then([&] {
        EXPECT_EQ(GetWindowText(driver_.ActiveDialog()), "Dictionnaire");
        driver_.Click(IDCANCEL);
    });
    driver_.Then([&] {
        EXPECT_EQ(driver_.ActiveDialog(), checkDialog);
        EXPECT_EQ(driver_.Text(Ids::kProblemWordId), "sugarr");  // neither re-checks the word
        EXPECT_TRUE(driver_.Enabled(Ids::kChangeId));
    });
    EXPECT_EQ(Run("sugarr"), "sugarr");
}

}  // namespace
