// The exported spell checker as a host component uses it: blocks and edit controls checked in the
// dialog (driven headless), corrections cut to the caller's buffer, edit controls in pieces that end
// between words, a selection checked under the field switches of the settings file, which methods
// load the settings and which end the session, the setters' log lines and results when the settings
// file can't take a value, statistics, and two objects sharing one session.

#include "plugin/spell_checker.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "check/controller.h"
#include "dialogs/check_dialog_base.h"
#include "engine/orta.h"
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
using orta::host::Held;
using orta::host::HeldSettings;
using orta::host::TheSpellState;
using orta_test::Exists;
using orta_test::ReadBytes;
using orta_test::WriteBytes;

using Ids = KRCheckDialogBase;

class SpellCheckerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (orta_test::AmericanDictionary().empty())
            GTEST_SKIP() << "no am.lex (set ORTA_DICTS to the built dictionaries)";
        ResetWindowSystem();
        orta::ui::Headless().Clear();
        Held() = HeldSettings{};
        ini_ = log_.path() + ".ini";
        user_ = log_.path() + ".user.tlx";
        WriteIni(ini_);
        WriteBytes(user_, "#LID 30840\r\n");
        orta::host::SetIniFile(ini_.c_str());
    }
    void TearDown() override {
        TheSpellState().ResetSpellState();
        ResetWindowSystem();
    }
    void WriteIni(const std::string &path, const std::string &extra = "") {
        WriteBytes(path, orta_test::AmericanSettings(user_, "DebugFile=" + log_.path() + "\n", extra));
    }
    static std::vector<std::string> Messages() { return orta_test::MessageTexts(); }
    bool Logged(const std::string &line) const {
        const auto lines = log_.Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    orta_test::LogFile log_;
    std::string ini_, user_;
    HeadlessDriver driver_;
};

TEST_F(SpellCheckerTest, CheckBlockCorrectionIsCutToTheBuffer) {
    CSpellChecker checker;
    char text[11] = "tartt pie.";  // length 10, size 11
    driver_.Then([&] {
        EXPECT_EQ(driver_.Text(Ids::kProblemWordId), "tartt");
        driver_.SetText(Ids::kReplacementId, "tartness");
    });
    driver_.Then([&] { driver_.Click(Ids::kChangeId); });
    driver_.Then([&] { driver_.Close(); });
    EXPECT_EQ(checker.ORTA_CheckBlockDlg(kNoWindow, text, 10, sizeof text, 0), 10);
    EXPECT_STREQ(text, "tartness p");
    uint32_t words = 0, changed = 0, problems = 0;
    checker.ORTA_GetStatistics(&words, &changed, &problems);
    EXPECT_EQ(words, 2u);
    EXPECT_EQ(changed, 1u);
    EXPECT_EQ(problems, 1u);
    checker.ORTA_GetStatistics(nullptr, nullptr, nullptr);  // nothing to store: nothing happens
}

// A text the check cannot take (here: every block of the session is in use) stays in the caller's
// buffer; the dialog still opens and closes.
TEST_F(SpellCheckerTest, TextTheCheckCannotLoadIsLeftInTheBuffer) {
    CSpellChecker checker;
    const int16_t sid = checker.ORTA_GetSid();
    ASSERT_GE(sid, 0);
    ASSERT_LT(TheSpellState().blockId, 0);
    std::vector<int16_t> blocks;
    for (int16_t b; (b = ORTA_OpenBlock(sid, nullptr, 0, 0, 1)) >= 0;)
        blocks.push_back(b);
    bool dialogRan = false;
    driver_.Then([&] {
        dialogRan = true;
        orta::ui::Headless().Clear();
        driver_.Close();
    });
    orta::host::SPELL_CHECK_DLG_INFO record{};
    record.state = &CSpellChecker::GetSpellState();
    char text[32] = "Keep this text.";
    EXPECT_EQ(checker.checkBlock(record, kNoWindow, text, 15, sizeof text), 15);
    EXPECT_STREQ(text, "Keep this text.");
    EXPECT_TRUE(dialogRan);
    for (const int16_t b : blocks)
        ORTA_CloseBlock(sid, b);
}

TEST_F(SpellCheckerTest, ContextPaneOnlyWithShowContext) {
    for (int16_t show : {0, 1}) {
        CSpellChecker checker;
        char text[64] = "Add sugarr.";
        bool visible = !show;
        driver_.Then([&] {
            visible = driver_.Visible(Ids::kContextId);
            driver_.Click(Ids::kChangeId);
        });
        driver_.Then([&] { driver_.Close(); });
        EXPECT_EQ(checker.ORTA_CheckBlockDlg(kNoWindow, text, 11, sizeof text, show), 10) << show;
        EXPECT_STREQ(text, "Add sugar.");
        EXPECT_EQ(visible, show != 0);
    }
}

// The check of a selection as the spell service runs it: the field switches come from the settings
// file, one switch on at a time and then all of them, and the dialog stops in exactly the fields of
// the switches that are on, in order, under their labels.
TEST_F(SpellCheckerTest, CheckSelectionsTakesTheFieldSwitchesFromTheSettingsFile) {
    const std::string path = log_.path() + ".cookbook.json";
    WriteBytes(path, orta_test::kAllFieldsCookbook);
    orta::host::Cookbook book;
    ASSERT_EQ(book.Open(path), orta::host::CookbookResult::kOk) << book.error();
    const auto selection = book.Selection();
    for (const orta_test::FieldCase &c : orta_test::FieldCases()) {
        SCOPED_TRACE(c.name);
        WriteIni(ini_, orta_test::IncludeOnlyLines(c.on));
        std::vector<orta_test::FieldText> seen;
        orta_test::IgnoreEveryProblem(driver_, seen);
        CSpellChecker checker;
        checker.ORTA_CheckSelectionsDlg(kNoWindow, *selection);
        EXPECT_EQ(seen, c.expected);
    }
    EXPECT_EQ(driver_.failures(), std::vector<std::string>{});
}

// An edit control of the caller's, on its own frame.
HWND CallersEdit(const std::string &text) {
    const HWND frame = CreateWindow(WindowClass::kFrame, WS_VISIBLE, "", {0, 0, 400, 300}, kNoWindow, 0);
    const HWND edit =
        CreateWindow(WindowClass::kEdit, WS_VISIBLE | ES_MULTILINE, "", {0, 0, 300, 200}, frame, 9);
    SendMessage(edit, EM_LIMITTEXT, 0);
    SetWindowText(edit, text);
    return edit;
}

TEST_F(SpellCheckerTest, EditControlWholeTextSelectionAndEmpty) {
    struct Case {
        const char *name;
        std::string text;
        int selectionOnly;
        size_t selStart, selEnd;
        const char *firstProblem;  // null: the check finds nothing
        std::string after;
        size_t givenBackStart, givenBackEnd;
    };
    const Case cases[] = {
        {"whole text", "sugarr and butterr", 0, 0, 0, "sugarr", "sugar and butter", 0, 0},
        {"flag without a selection", "sugarr and butterr", 1, 4, 4, "sugarr", "sugar and butter", 0, 0},
        // The remembered selection is given back; the control holds it to its shorter text.
        {"selection only", "sugarr and butterr", 1, 11, 18, "butterr", "sugarr and butter", 11, 17},
        {"empty control", "", 0, 0, 0, nullptr, "", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        orta::ui::Headless().Clear();
        CSpellChecker checker;
        checker.ORTA_GetSid();  // a method that loads the settings, as a direct caller makes first
        const HWND edit = CallersEdit(c.text);
        SendMessage(edit, EM_SETSEL, c.selStart, static_cast<LPARAM>(c.selEnd));
        checker.info.state = &CSpellChecker::GetSpellState();
        checker.info.editCtrl = edit;
        std::string first;
        int dialogs = 0;
        // Each problem is changed to its first suggestion; every dialog is closed at its end.
        std::function<void()> act = [&] {
            if (driver_.ActiveDialog() == kNoWindow) return;
            if (!driver_.Text(Ids::kProblemWordId).empty() && driver_.Enabled(Ids::kChangeId) &&
                Messages().empty()) {
                if (first.empty()) first = driver_.Text(Ids::kProblemWordId);
                driver_.Click(Ids::kChangeId);
            } else {
                ++dialogs;
                orta::ui::Headless().Clear();
                driver_.Close();
            }
            driver_.Then(act);
        };
        driver_.Then(act);
        EXPECT_EQ(checker.checkEditCtrl(checker.info, kNoWindow, c.selectionOnly), 0);
        EXPECT_EQ(GetWindowText(edit), c.after);
        EXPECT_EQ(first, c.firstProblem ? c.firstProblem : "");
        EXPECT_EQ(dialogs, 1);
        size_t start = 99, end = 99;
        SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, c.givenBackStart);
        EXPECT_EQ(end, c.givenBackEnd);
        while (driver_.PendingActions() > 0)  // the last queued action finds no dialog
            RunIdle();
    }
}

// A record that asks for the context pane: the corrections must still reach the caller's control,
// and the record names that control again afterwards, not a pane that is gone.
TEST_F(SpellCheckerTest, EditControlCheckIgnoresAContextPaneRequest) {
    CSpellChecker checker;
    checker.ORTA_GetSid();
    const HWND edit = CallersEdit("sugarr and butterr");
    checker.info.state = &CSpellChecker::GetSpellState();
    checker.info.editCtrl = edit;
    checker.info.showContext = 1;
    bool paneShown = false;
    std::function<void()> act = [&] {
        if (driver_.ActiveDialog() == kNoWindow) return;
        paneShown = paneShown || driver_.Visible(Ids::kContextId);
        if (!driver_.Text(Ids::kProblemWordId).empty() && Messages().empty()) {
            driver_.Click(Ids::kChangeId);
        } else {
            orta::ui::Headless().Clear();
            driver_.Close();
        }
        driver_.Then(act);
    };
    driver_.Then(act);
    EXPECT_EQ(checker.checkEditCtrl(checker.info, kNoWindow, 0), 0);
    EXPECT_EQ(GetWindowText(edit), "sugar and butter");
    EXPECT_FALSE(paneShown);
    EXPECT_EQ(checker.info.editCtrl, edit);
    EXPECT_EQ(checker.info.showContext, 1);
    while (driver_.PendingActions() > 0)
        RunIdle();
}

TEST_F(SpellCheckerTest, LongEditTextIsCheckedInPiecesEndingBetweenWords) {
    struct Case {
        const char *name;
        std::string text;
        std::vector<size_t> pieces;  // the length of the text of each dialog
    };
    std::string words;
    while (words.size() < 196608)
        words += "the ";  // the 196606th character is inside a word
    const Case cases[] = {
        {"cut after the last space", words, {196604, 4}},
        // A run of digits longer than a piece cannot end between words: cut where the piece ends.
        {"one long run", std::string(200000, '7'), {196605, 200000 - 196605}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CSpellChecker checker;
        checker.ORTA_GetSid();
        const HWND edit = CallersEdit(c.text);
        checker.info.state = &CSpellChecker::GetSpellState();
        checker.info.editCtrl = edit;
        std::vector<size_t> pieces;
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            driver_.Then([&] {
                pieces.push_back(strlen(orta::check::ORTAU_GetText(CSpellChecker::GetSpellState())));
                driver_.Close();
            });
        }
        EXPECT_EQ(checker.checkEditCtrl(checker.info, kNoWindow, 0), 0);
        EXPECT_EQ(pieces, c.pieces);
        EXPECT_EQ(GetWindowText(edit), c.text);
        uint32_t words_checked = 0;
        checker.ORTA_GetStatistics(&words_checked, nullptr, nullptr);
        if (c.text[0] == 't') {
            EXPECT_EQ(words_checked, 49152u);
        }
    }
}

TEST_F(SpellCheckerTest, FileSettersWriteOnlyUntilInitializedThenEndTheSession) {
    unlink(user_.c_str());
    CSpellChecker checker;
    ASSERT_GE(checker.ORTA_GetSid(), 0);
    EXPECT_EQ(checker.ORTA_SetMainLexPath("/before"), 0);
    EXPECT_NE(ReadBytes(ini_).find("MainLexPath=/before"), std::string::npos);
    EXPECT_TRUE(Logged("ORTA_SetMainLexPath: MainLexPath set to /before"));
    EXPECT_GE(TheSpellState().sessionId, 0);  // untouched before Initialize
    EXPECT_FALSE(Exists(user_));

    EXPECT_EQ(checker.Initialize(), 0);
    EXPECT_TRUE(Exists(user_));  // the first user dictionary now exists
    checker.ORTA_SetMainLexPath(orta_test::DictionaryFolder().c_str());
    ASSERT_GE(checker.ORTA_GetSid(), 0);
    TheSpellState().SetIgnoreCappedWords(1);  // an option of the session, saved when it ends
    log_.Clear();
    EXPECT_EQ(checker.ORTA_SetUserLexPath("/after"), 0);
    EXPECT_EQ(TheSpellState().sessionId, -1);
    const auto lines = log_.Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "ORTA_SetUserLexPath: UserLexPath set to /after");
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string &l) {
                               return l.rfind("client ", 0) == 0 &&
                                      l.find(" terminating") != std::string::npos;
                           }),
              lines.end());
    EXPECT_NE(ReadBytes(ini_).find("IgnoreCappedWords=1"), std::string::npos);
}

TEST_F(SpellCheckerTest, SetIniFileAfterInitializeSavesIntoTheOldFile) {
    CSpellChecker checker;
    checker.Initialize();
    ASSERT_GE(checker.ORTA_GetSid(), 0);
    TheSpellState().SetIgnoreAllCapsWords(1);
    const std::string other = log_.path() + ".other.ini";
    WriteIni(other, "IgnoreAllCapsWords=0\n");
    EXPECT_EQ(checker.ORTA_SetIniFile(other.c_str()), 0);
    EXPECT_NE(ReadBytes(ini_).find("IgnoreAllCapsWords=1"), std::string::npos);
    EXPECT_TRUE(Logged("ORTA_SetIniFile: ini file set to " + other));
    // From now on the new file is the one read.
    EXPECT_EQ(checker.ORTA_GetAutoCorrect(), 1);
    EXPECT_EQ(TheSpellState().GetIgnoreAllCapsWords(), 0);
    EXPECT_STREQ(Held().iniFile, other.c_str());
}

// Options the old settings file can no longer take are told by the result; the new file is used all the
// same.
TEST_F(SpellCheckerTest, SetIniFileTellsOptionsTheOldFileCouldNotTake) {
    CSpellChecker checker;
    checker.Initialize();
    ASSERT_GE(checker.ORTA_GetSid(), 0);
    const std::string before = ReadBytes(ini_);
    ASSERT_EQ(chmod(ini_.c_str(), 0444), 0);
    const std::string other = log_.path() + ".other.ini";
    WriteIni(other, "IgnoreAllCapsWords=0\n");
    EXPECT_EQ(checker.ORTA_SetIniFile(other.c_str()), ORTA_ERR_FILE_WRITE);
    chmod(ini_.c_str(), 0644);
    EXPECT_EQ(ReadBytes(ini_), before);
    EXPECT_STREQ(Held().iniFile, other.c_str());
}

TEST_F(SpellCheckerTest, SettingsGettersAndSetters) {
    CSpellChecker checker;
    char buffer[8];
    checker.ORTA_SetUserLexFiles("mine.tlx,other.tlx");
    checker.ORTA_GetUserLexFiles(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "mine.tl");  // cut to size - 1
    char regTree[64];
    checker.ORTA_GetRegTreeName(regTree, sizeof regTree);
    EXPECT_STREQ(regTree, "Software\\Quillmoor\\ORTA");
    checker.ORTA_SetStringTableName("Francais");
    EXPECT_STREQ(Held().textSection, "Francais");
    EXPECT_TRUE(Logged("ORTA_SetStringTableName: string table name set to Francais"));
    // A new object puts the defaults back.
    CSpellChecker second;
    EXPECT_STREQ(Held().textSection, "English");
    checker.ORTA_SetMinSuggestDepth(400);
    EXPECT_EQ(checker.ORTA_GetMinSuggestDepth(), 100);  // held between 1 and 100 once read back
    EXPECT_NE(ReadBytes(ini_).find("MinSuggestDepth=400"), std::string::npos);
    checker.ORTA_SetHelpFile("aide.hlp");
    char help[32];
    checker.ORTA_GetHelpFile(help, sizeof help);
    EXPECT_STREQ(help, "aide.hlp");
    EXPECT_STREQ(Held().helpFile, "aide.hlp");
    checker.ORTA_GetHelpFile(help, 0);  // no room: untouched
    EXPECT_LT(checker.ORTA_GetLexId("/no/such.tlx"), 0);
}

TEST_F(SpellCheckerTest, SettersReportASettingsFileThatCannotTakeTheValue) {
    CSpellChecker checker;
    checker.Initialize();
    const std::string before = ReadBytes(ini_);
    ASSERT_EQ(chmod(ini_.c_str(), 0444), 0);
    const std::pair<const char *, std::function<int16_t()>> setters[] = {
        {"AutoCorrect", [&] { return checker.ORTA_SetAutoCorrect(0); }},
        {"MinSuggestDepth", [&] { return checker.ORTA_SetMinSuggestDepth(7); }},
        {"HelpFile", [&] { return checker.ORTA_SetHelpFile("aide.hlp"); }},
        {"MainLexFiles", [&] { return checker.ORTA_SetMainLexFiles("other.lex"); }},
        {"MainLexPath", [&] { return checker.ORTA_SetMainLexPath("/elsewhere"); }},
        {"UserLexFiles", [&] { return checker.ORTA_SetUserLexFiles("other.tlx"); }},
        {"UserLexPath", [&] { return checker.ORTA_SetUserLexPath("/elsewhere"); }},
        {"StringTableName", [&] { return checker.ORTA_SetStringTableName("Francais"); }},
    };
    for (const auto &[key, set] : setters) {
        SCOPED_TRACE(key);
        ASSERT_GE(checker.ORTA_GetSid(), 0);
        log_.Clear();
        EXPECT_EQ(set(), ORTA_ERR_FILE_WRITE);
        EXPECT_TRUE(Logged(std::string("can't write ") + key + " to " + ini_ + ": can't be written"));
        EXPECT_EQ(ReadBytes(ini_), before);
        // A file or path that was not stored leaves the session as the old settings opened it.
        EXPECT_GE(TheSpellState().sessionId, 0);
    }
    EXPECT_TRUE(Messages().empty());
    ASSERT_EQ(chmod(ini_.c_str(), 0644), 0);
    EXPECT_EQ(checker.ORTA_SetUserLexPath("/elsewhere"), 0);
    EXPECT_EQ(TheSpellState().sessionId, -1);
}

TEST_F(SpellCheckerTest, TwoObjectsShareOneSession) {
    auto first = std::make_unique<CSpellChecker>();
    CSpellChecker second;
    const int16_t sid = first->ORTA_GetSid();
    ASSERT_GE(sid, 0);
    EXPECT_EQ(TheSpellState().sessionId, sid);
    first.reset();  // ends the session of both
    EXPECT_EQ(TheSpellState().sessionId, -1);
    EXPECT_GE(second.ORTA_GetSid(), 0);
    EXPECT_EQ(second.ORTA_ResetLex(), 0);
    EXPECT_TRUE(Logged("ORTA_ResetLex: Temporary lexicons reset"));
}

}  // namespace
