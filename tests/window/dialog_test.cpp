// The dialog framework under the headless driver: modal loops that nest, Escape and the close box
// ending with cancel, Return reaching PreTranslateMessage before the default button, the resource
// exception, message maps by control and notification, and the file dialogs.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/user_interface.h"
#include "platform/window/dialog.h"
#include "platform/window/file_dialog.h"
#include "platform/window/headless_driver.h"

namespace orta::win {
namespace {

constexpr int kWordField = 100;
constexpr int kIgnore = 101;
constexpr int kList = 102;
constexpr int kCombo = 103;
constexpr int kCheck = 104;
constexpr int kNested = 105;

DialogTemplate SampleTemplate() {
    DialogTemplate t;
    t.caption = "Essai";
    t.rect = {15, 27, 319, 176};
    t.items = {
        {WindowClass::kEdit, kWordField, "", {10, 10, 100, 22}, WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL},
        {WindowClass::kButton,
         kIgnore,
         "Ignorer",
         {110, 10, 160, 24},
         WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {WindowClass::kListBox, kList, "", {10, 30, 100, 80}, WS_VISIBLE | WS_TABSTOP | LBS_NOTIFY},
        {WindowClass::kComboBox, kCombo, "", {10, 90, 100, 140}, WS_VISIBLE | CBS_DROPDOWN | CBS_SORT},
        {WindowClass::kButton, kCheck, "Majuscules", {110, 30, 180, 40}, WS_VISIBLE | BS_AUTOCHECKBOX},
        {WindowClass::kButton, kNested, "Options", {110, 50, 160, 64}, WS_VISIBLE | BS_PUSHBUTTON},
        {WindowClass::kButton, IDCANCEL, "Fermer", {110, 70, 160, 84}, WS_VISIBLE | BS_PUSHBUTTON},
    };
    return t;
}

// A dialog that records what reaches it, in order.
class SampleDialog : public Dialog {
  public:
    explicit SampleDialog(std::vector<std::string> *log, HWND parent = kNoWindow) : log_(log) {
        InitModalIndirect(SampleTemplate(), parent);
        BindControl(kWordField, word_);
        BindControl(kList, list_);
        BindControl(kCombo, combo_);
        BindControl(kCheck, check_);
        OnCommand(kWordField, EN_CHANGE, [this] { Log("EN_CHANGE " + word_.GetText()); });
        OnCommand(kIgnore, BN_CLICKED, [this] { Log("Ignore"); });
        OnCommand(kList, LBN_SELCHANGE,
                  [this] { Log("LBN_SELCHANGE " + std::to_string(list_.GetCurSel())); });
        OnCommand(kList, LBN_DBLCLK, [this] { Log("LBN_DBLCLK"); });
        OnCommand(kCombo, CBN_SELCHANGE, [this] { Log("CBN_SELCHANGE " + combo_.GetText()); });
        OnCommand(kCombo, CBN_SELENDOK, [this] { Log("CBN_SELENDOK"); });
        OnCommand(kCombo, CBN_EDITCHANGE, [this] { Log("CBN_EDITCHANGE " + combo_.GetText()); });
        OnCommand(kCheck, BN_CLICKED, [this] { Log("check " + std::to_string(check_.GetCheck())); });
        OnMessage(WM_USER + 1, [this](WPARAM, LPARAM) -> LRESULT {
            Log(std::string("WM_USER+1 visible=") + (IsWindowVisible(GetSafeHwnd()) ? "1" : "0"));
            return 0;
        });
    }

    bool swallowReturn = false;
    Edit word_;
    ListBox list_;
    ComboBox combo_;
    Button check_;

  protected:
    bool OnInitDialog() override {
        Dialog::OnInitDialog();
        for (const char *w : {"pomme", "abricot", "cerise"}) {
            list_.AddString(w);
            combo_.AddString(w);
        }
        SetWindowContextHelpId(GetSafeHwnd(), 1420);
        PostMessage(GetSafeHwnd(), WM_USER + 1);
        Log("init");
        return true;
    }
    bool PreTranslateMessage(const Msg &msg) override {
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
            Log("PreTranslate Return");
            if (swallowReturn) return true;
        }
        return Dialog::PreTranslateMessage(msg);
    }
    void OnCancel() override {
        Log("OnCancel");
        Dialog::OnCancel();
    }
    void Log(const std::string &line) { log_->push_back(line); }

  private:
    std::vector<std::string> *log_;
};

class WindowDialogTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetWindowSystem(); }
    void TearDown() override { ResetWindowSystem(); }
    HeadlessDriver driver_;
    std::vector<std::string> log_;
};

TEST_F(WindowDialogTest, InitRunsFirstAndThePostedUserMessageFindsTheDialogShown) {
    SampleDialog dialog(&log_);
    driver_.Then([&] {
        EXPECT_EQ(GetWindowContextHelpId(driver_.ActiveDialog()), 1420u);
        EXPECT_EQ(driver_.Entries(kList), (std::vector<std::string>{"pomme", "abricot", "cerise"}));
        EXPECT_EQ(driver_.Entries(kCombo), (std::vector<std::string>{"abricot", "cerise", "pomme"}));
        EXPECT_EQ(GetFocus(), driver_.Control(kWordField));  // the first tab stop
        driver_.Close();
    });
    EXPECT_EQ(driver_.RunModal(dialog), IDCANCEL);
    EXPECT_EQ(log_, (std::vector<std::string>{"init", "WM_USER+1 visible=1", "OnCancel"}));
    EXPECT_EQ(dialog.GetSafeHwnd(), kNoWindow);  // the window goes when the loop ends
    EXPECT_EQ(dialog.word_.GetSafeHwnd(), kNoWindow);
}

// Escape and the close box both end the dialog through OnCancel with the cancel code.
TEST_F(WindowDialogTest, EscapeAndCloseEndWithCancel) {
    struct Case {
        const char *what;
        std::function<void(HeadlessDriver &)> act;
    };
    const Case cases[] = {
        {"Escape in a field", [](HeadlessDriver &d) { d.Type(kWordField, "x"), d.PressEscape(); }},
        {"Escape with focus nowhere", [](HeadlessDriver &d) { SetFocus(kNoWindow), d.PressEscape(); }},
        {"close box", [](HeadlessDriver &d) { d.Close(); }},
        {"cancel button", [](HeadlessDriver &d) { d.Click(IDCANCEL); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        log_.clear();
        SampleDialog dialog(&log_);
        driver_.Then([&] { c.act(driver_); });
        EXPECT_EQ(driver_.RunModal(dialog), IDCANCEL);
        ASSERT_FALSE(log_.empty());
        EXPECT_EQ(log_.back(), "OnCancel");
    }
    EXPECT_TRUE(driver_.failures().empty());
}

// Return goes to PreTranslateMessage first; only when the dialog passes it on does the default
// button act, and a swallowed Return does nothing else.
TEST_F(WindowDialogTest, ReturnReachesPreTranslateMessageBeforeTheDefaultButton) {
    for (const bool swallow : {false, true}) {
        SCOPED_TRACE(swallow);
        log_.clear();
        SampleDialog dialog(&log_);
        dialog.swallowReturn = swallow;
        driver_.Then([&] { driver_.Type(kWordField, "a"), driver_.PressReturn(); });
        driver_.Then([&] { driver_.PressEscape(); });
        EXPECT_EQ(driver_.RunModal(dialog), IDCANCEL);
        std::vector<std::string> want = {"init", "WM_USER+1 visible=1", "EN_CHANGE a", "PreTranslate Return"};
        if (!swallow) want.push_back("Ignore");
        want.push_back("OnCancel");
        EXPECT_EQ(log_, want);
    }
}

// Return presses the push button with the focus; with the focus anywhere else it presses the default
// button.
TEST_F(WindowDialogTest, ReturnPressesTheFocusedPushButtonElseTheDefaultOne) {
    struct Case {
        int focus;
        std::vector<std::string> tail;  // the log after "PreTranslate Return"
    };
    const std::vector<Case> cases = {
        {kWordField, {"Ignore", "OnCancel"}},
        {kCheck, {"Ignore", "OnCancel"}},
        {kIgnore, {"Ignore", "OnCancel"}},
        {IDCANCEL, {"OnCancel"}},  // Fermer ends the dialog: the Escape after it finds nothing to do
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.focus);
        log_.clear();
        SampleDialog dialog(&log_);
        driver_.Then([&] { SetFocus(driver_.Control(c.focus)), driver_.PressReturn(); });
        driver_.Then([&] {
            if (driver_.ActiveDialog() != kNoWindow) driver_.PressEscape();
        });
        EXPECT_EQ(driver_.RunModal(dialog), IDCANCEL);
        std::vector<std::string> want = {"init", "WM_USER+1 visible=1", "PreTranslate Return"};
        want.insert(want.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(log_, want);
    }
}

TEST_F(WindowDialogTest, ReturnWithoutADefaultButtonIsOk) {
    DialogTemplate t;
    t.items = {{WindowClass::kEdit, 5, "", {}, WS_VISIBLE | WS_TABSTOP}};
    Dialog dialog(t, kNoWindow);
    driver_.Then([&] { driver_.PressReturn(); });
    EXPECT_EQ(driver_.RunModal(dialog), IDOK);
}

// A handler runs a second dialog modally; the inner loop owns the input until it ends, its owner is
// disabled meanwhile, and the outer dialog goes on afterwards.
TEST_F(WindowDialogTest, NestedModalDialog) {
    std::vector<std::string> innerLog;
    LRESULT innerResult = 0;
    HWND outerWindow = kNoWindow;
    SampleDialog inner(&innerLog, kNoWindow);
    driver_.Then([&] {
        outerWindow = driver_.ActiveDialog();
        driver_.Type(kWordField, "o");
        driver_.Click(kNested);
    });
    driver_.Then([&] {
        EXPECT_NE(driver_.ActiveDialog(), outerWindow);
        EXPECT_FALSE(IsWindowEnabled(outerWindow));
        EXPECT_EQ(GetOwner(driver_.ActiveDialog()), outerWindow);
        driver_.Type(kWordField, "i");  // goes to the inner dialog's field
    });
    driver_.Then([&] { driver_.PressEscape(); });
    driver_.Then([&] {
        EXPECT_EQ(driver_.ActiveDialog(), outerWindow);
        EXPECT_TRUE(IsWindowEnabled(outerWindow));
        EXPECT_EQ(driver_.Text(kWordField), "o");
        driver_.Click(IDCANCEL);
    });
    // The outer dialog runs the inner one from its button's handler.
    struct Runner : SampleDialog {
        Runner(std::vector<std::string> *log, SampleDialog *inner, LRESULT *result) : SampleDialog(log) {
            OnCommand(kNested, BN_CLICKED, [this, inner, result] {
                inner->InitModalIndirect(SampleTemplate(), GetSafeHwnd());
                *result = inner->DoModal();
                Log("inner ended");
            });
        }
    };
    Runner runner(&log_, &inner, &innerResult);
    EXPECT_EQ(driver_.RunModal(runner), IDCANCEL);
    EXPECT_EQ(innerResult, IDCANCEL);
    EXPECT_EQ(innerLog, (std::vector<std::string>{"init", "WM_USER+1 visible=1", "EN_CHANGE i", "OnCancel"}));
    EXPECT_EQ(log_, (std::vector<std::string>{"init", "WM_USER+1 visible=1", "EN_CHANGE o", "inner ended",
                                              "OnCancel"}));
    EXPECT_EQ(Dialog::ActiveModalDialog(), kNoWindow);
    EXPECT_TRUE(driver_.failures().empty());
}

// Tab walks the enabled, visible tab stops in creation order and wraps round.
TEST_F(WindowDialogTest, TabMovesTheFocusToTheNextTabStop) {
    SampleDialog dialog(&log_);
    std::vector<int> focused;
    const auto tab = [&] {
        focused.push_back(GetDlgCtrlID(GetFocus()));
        driver_.PressKey(VK_TAB);
    };
    driver_.Then([&] { EnableWindow(driver_.Control(kIgnore), false), tab(); });
    driver_.Then(tab);
    driver_.Then(tab);
    driver_.Then([&] { driver_.Close(); });
    EXPECT_EQ(driver_.RunModal(dialog), IDCANCEL);
    EXPECT_EQ(focused, (std::vector<int>{kWordField, kList, kWordField}));
}

// Shift-Tab walks the same tab stops the other way round.
TEST_F(WindowDialogTest, ShiftTabMovesTheFocusToThePreviousTabStop) {
    SampleDialog dialog(&log_);
    std::vector<int> focused;
    const auto back = [&] {
        focused.push_back(GetDlgCtrlID(GetFocus()));
        driver_.PressKey(VK_TAB, kKeyShift);
    };
    driver_.Then(back);
    driver_.Then(back);
    driver_.Then(back);
    driver_.Then(back);
    driver_.Then([&] { driver_.Close(); });
    EXPECT_EQ(driver_.RunModal(dialog), IDCANCEL);
    EXPECT_EQ(focused, (std::vector<int>{kWordField, kList, kIgnore, kWordField}));
}

TEST_F(WindowDialogTest, DialogWithoutParentIsOwnedByTheMainWindow) {
    for (const bool withMain : {false, true}) {
        ResetWindowSystem();
        const HWND main =
            withMain ? CreateWindow(WindowClass::kFrame, WS_VISIBLE, "main", {}, kNoWindow, 0) : kNoWindow;
        SetMainWindow(main);
        SampleDialog dialog(&log_);
        driver_.Then([&] {
            EXPECT_EQ(GetOwner(driver_.ActiveDialog()), main);
            EXPECT_EQ(IsWindowEnabled(main), false);
            driver_.PressEscape();
        });
        EXPECT_EQ(driver_.RunModal(dialog), IDCANCEL);
        EXPECT_EQ(IsWindowEnabled(main), withMain);
    }
}

// The driver's inputs arrive as the notifications the dialogs handle, in the order a person's would.
TEST_F(WindowDialogTest, DriverInputsBecomeNotifications) {
    SampleDialog dialog(&log_);
    driver_.Then([&] {
        driver_.SetText(kWordField, "ab");
        driver_.SelectEntry(kList, 2);
        driver_.DoubleClickEntry(kList, 0);
        driver_.SelectEntry(kCombo, 1);
        driver_.Type(kCombo, "s");
        driver_.Click(kCheck);
    });
    driver_.Then([&] {
        EXPECT_EQ(driver_.Text(kWordField), "ab");
        EXPECT_EQ(driver_.Selection(kList), 0);
        EXPECT_EQ(driver_.Text(kCombo), "s");  // typing replaced the chosen entry's selected text
        EXPECT_EQ(driver_.Checked(kCheck), BST_CHECKED);
        driver_.SetText(kWordField, "");
        driver_.Close();
    });
    EXPECT_EQ(driver_.RunModal(dialog), IDCANCEL);
    EXPECT_EQ(log_, (std::vector<std::string>{"init", "WM_USER+1 visible=1", "EN_CHANGE a", "EN_CHANGE ab",
                                              "LBN_SELCHANGE 2", "LBN_SELCHANGE 0", "LBN_DBLCLK",
                                              "CBN_SELCHANGE cerise", "CBN_SELENDOK", "CBN_EDITCHANGE s",
                                              "check 1", "EN_CHANGE ", "OnCancel"}));
}

// A person cannot reach a disabled or hidden control, so the driver refuses and says why.
TEST_F(WindowDialogTest, DriverRefusesControlsOutOfReach) {
    SampleDialog dialog(&log_);
    driver_.Then([&] {
        EnableWindow(driver_.Control(kIgnore), false);
        ShowWindow(driver_.Control(kList), false);
        EXPECT_FALSE(driver_.Enabled(kIgnore));
        EXPECT_FALSE(driver_.Visible(kList));
        EXPECT_FALSE(driver_.Click(kIgnore));
        EXPECT_FALSE(driver_.SelectEntry(kList, 0));
        EXPECT_FALSE(driver_.Type(999, "x"));
        driver_.Close();
    });
    EXPECT_EQ(driver_.RunModal(dialog), IDCANCEL);
    EXPECT_EQ(driver_.failures(), (std::vector<std::string>{"click 101: disabled", "select in 102: hidden",
                                                            "type into 999: no such control"}));
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "Ignore"), 0);
}

// With no input left the headless loop gives up instead of waiting forever.
TEST_F(WindowDialogTest, LoopWithoutInputGivesUp) {
    SampleDialog dialog(&log_);
    EXPECT_EQ(driver_.RunModal(dialog), kDialogFailed);
    EXPECT_EQ(dialog.GetSafeHwnd(), kNoWindow);
}

// A dialog that makes a list at run time in OnInitDialog, or binds a control its template lacks.
class CreatingDialog : public Dialog {
  public:
    enum Mode { kMake, kFailMaking, kBindMissing };
    explicit CreatingDialog(Mode mode) : mode_(mode) { InitModalIndirect(SampleTemplate(), kNoWindow); }
    HWND made = kNoWindow;
    Rect madeRect;

  protected:
    bool OnInitDialog() override {
        Dialog::OnInitDialog();
        if (mode_ == kBindMissing) {
            Attach(4242, list_);
            return true;
        }
        Rect r{15, 94, 166, 144};
        MapDialogRect(GetSafeHwnd(), &r);
        if (mode_ == kFailMaking) FailNextWindowCreations(1);
        made = CreateControl(WindowClass::kListBox, 0x50A10001, "", r, 16020);
        madeRect = GetWindowRect(made);
        return true;
    }

  private:
    Mode mode_;
    ListBox list_;
};

TEST_F(WindowDialogTest, ControlMadeAtRunTimeSitsOnTheMappedRectangle) {
    CreatingDialog dialog(CreatingDialog::kMake);
    driver_.Then([&] {
        driver_.SelectEntry(16020, 0);  // empty list: nothing to select, but the control is there
        driver_.Close();
    });
    EXPECT_EQ(driver_.RunModal(dialog), IDCANCEL);
    EXPECT_NE(dialog.made, kNoWindow);
    // An 8-point dialog has 2 pixels per unit; the dialog sits at 15, 27 units.
    EXPECT_EQ(dialog.madeRect, (Rect{30 + 30, 54 + 188, 30 + 332, 54 + 288}));
}

// A control that cannot be created, or bound, raises the resource exception out of DoModal, and the
// dialog leaves nothing behind: its window is gone, its owner enabled, no modal loop running.
TEST_F(WindowDialogTest, ControlThatCannotBeMadeRaisesTheResourceException) {
    const HWND main = CreateWindow(WindowClass::kFrame, WS_VISIBLE, "main", {}, kNoWindow, 0);
    SetMainWindow(main);
    for (const auto mode : {CreatingDialog::kFailMaking, CreatingDialog::kBindMissing}) {
        SCOPED_TRACE(mode);
        CreatingDialog dialog(mode);
        EXPECT_THROW(dialog.DoModal(), ResourceException);
        EXPECT_EQ(dialog.GetSafeHwnd(), kNoWindow);
        EXPECT_TRUE(IsWindowEnabled(main));
        EXPECT_EQ(Dialog::ActiveModalDialog(), kNoWindow);
        EXPECT_EQ(GetChildren(main).size(), 0u);
    }
}

// A template control that cannot be made fails the run before OnInitDialog, leaving no window.
TEST_F(WindowDialogTest, TemplateThatCannotBeMadeFailsTheRun) {
    for (const int after : {0, 3}) {  // the dialog window itself, or its third control
        SCOPED_TRACE(after);
        SampleDialog dialog(&log_);
        FailNextWindowCreations(1, after);
        EXPECT_EQ(dialog.DoModal(), kDialogFailed);
        EXPECT_EQ(dialog.GetSafeHwnd(), kNoWindow);
        EXPECT_TRUE(log_.empty());
    }
}

TEST_F(WindowDialogTest, ModelessDialogStaysUntilDestroyed) {
    SampleDialog dialog(&log_);
    ASSERT_TRUE(dialog.Create(SampleTemplate(), kNoWindow));
    EXPECT_TRUE(IsWindowVisible(dialog.GetSafeHwnd()));
    EXPECT_EQ(log_, (std::vector<std::string>{"init"}));
    Msg msg;
    while (PeekMessage(&msg, kNoWindow, true))
        Dialog::PumpMessage(msg);
    EXPECT_EQ(log_.back(), "WM_USER+1 visible=1");
    dialog.EndDialog(IDOK);
    EXPECT_FALSE(IsWindowVisible(dialog.GetSafeHwnd()));
    dialog.DestroyWindow();
    EXPECT_EQ(dialog.GetSafeHwnd(), kNoWindow);
}

TEST_F(WindowDialogTest, FileDialogsRecordTheRequestAndGiveTheQueuedAnswer) {
    std::string filter = "Text files (*.txt)|*.txt|All files (*.*)|*.*|";
    for (char &c : filter)
        c = c == filter.back() ? '\0' : c;
    EXPECT_EQ(SplitFilterList(filter),
              (std::vector<std::string>{"Text files (*.txt)", "*.txt", "All files (*.*)", "*.*"}));

    FileDialogRequest request;
    request.kind = FileDialogKind::kSave;
    request.title = "Exporter Dictionnaire";
    request.filter = filter;
    request.initialDirectory = "/tmp/lex";
    request.flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
    request.defaultExtension = "txt";
    driver_.AnswerNextFileDialog("/tmp/lex/words.txt");
    driver_.AnswerNextFileDialog(std::nullopt);
    EXPECT_EQ(CurrentFileDialogs().Run(request), std::optional<std::string>("/tmp/lex/words.txt"));
    EXPECT_EQ(CurrentFileDialogs().Run(request), std::nullopt);
    EXPECT_EQ(CurrentFileDialogs().Run(request), std::nullopt);  // nothing queued: cancelled
    ASSERT_EQ(driver_.FileDialogRequests().size(), 3u);
    EXPECT_EQ(driver_.FileDialogRequests()[0].flags, 0x80Eu);
    EXPECT_EQ(driver_.FileDialogRequests()[0].title, "Exporter Dictionnaire");
}

// A handler that runs the open-file dialog and then shows a message box gets the queued answers
// while its dialog's modal loop runs, and the test reads what was asked and said.
TEST_F(WindowDialogTest, HandlersGetQueuedFileAnswersAndTheirMessageBoxesAreRead) {
    ui::Headless().Clear();
    HeadlessFiles().Clear();
    struct Importer : SampleDialog {
        explicit Importer(std::vector<std::string> *log) : SampleDialog(log) {
            OnCommand(kNested, BN_CLICKED, [this] {
                FileDialogRequest request;
                request.owner = GetSafeHwnd();
                request.title = "Importer Dictionnaire";
                const auto path = CurrentFileDialogs().Run(request);
                ui::CurrentUserInterface().ShowMessageBox(path ? "Can't open " + *path : "cancelled", "");
            });
        }
    };
    Importer dialog(&log_);
    driver_.AnswerNextFileDialog("/nowhere/words.txt");
    HWND window = kNoWindow;
    driver_.Then([&] {
        window = driver_.ActiveDialog();
        driver_.Click(kNested);
    });
    driver_.Then([&] { driver_.Click(kNested); });
    driver_.Then([&] { driver_.PressEscape(); });
    EXPECT_EQ(driver_.RunModal(dialog), IDCANCEL);
    ASSERT_EQ(driver_.FileDialogRequests().size(), 2u);
    EXPECT_EQ(driver_.FileDialogRequests()[0].owner, window);
    ASSERT_EQ(driver_.MessageBoxes().size(), 2u);
    EXPECT_EQ(driver_.MessageBoxes()[0].text, "Can't open /nowhere/words.txt");
    EXPECT_EQ(driver_.MessageBoxes()[1].text, "cancelled");
}

// Setting the text of a combo box's edit field replaces what it held.
TEST_F(WindowDialogTest, DriverSetTextReplacesAComboFieldsText) {
    SampleDialog dialog(&log_);
    driver_.Then([&] {
        SetWindowText(GetDlgItem(driver_.ActiveDialog(), kCombo), "old");
        driver_.SetText(kCombo, "new");
    });
    driver_.Then([&] {
        EXPECT_EQ(driver_.Text(kCombo), "new");
        driver_.Click(IDCANCEL);
    });
    EXPECT_EQ(driver_.RunModal(dialog), IDCANCEL);
}

// A modeless dialog destroyed while still open: its bound controls, members of the dialog, are gone
// by the time the base destructor runs, and must not be touched (the sanitizer build sees it).
TEST_F(WindowDialogTest, DestroyingAnOpenModelessDialogLeavesItsControlsAlone) {
    struct HeapControls : Dialog {
        HeapControls() {
            BindControl(kWordField, *word);
            BindControl(kList, *list);
        }
        std::unique_ptr<Edit> word = std::make_unique<Edit>();
        std::unique_ptr<ListBox> list = std::make_unique<ListBox>();
    };
    auto dialog = std::make_unique<HeapControls>();
    ASSERT_TRUE(dialog->Create(SampleTemplate(), kNoWindow));
    const HWND window = dialog->GetSafeHwnd();
    dialog.reset();
    EXPECT_FALSE(IsWindow(window));
}

// A handler that destroys its own modal dialog's window ends the loop; nothing of it stays behind.
TEST_F(WindowDialogTest, AModalDialogDestroyedByItsHandlerEnds) {
    struct SelfDestroying : SampleDialog {
        explicit SelfDestroying(std::vector<std::string> *log) : SampleDialog(log) {
            OnCommand(kIgnore, BN_CLICKED, [this] { orta::win::DestroyWindow(GetSafeHwnd()); });
        }
    };
    SelfDestroying dialog(&log_);
    int actionsRun = 0;
    driver_.Then([&] {
        ++actionsRun;
        driver_.Click(kIgnore);
    });
    driver_.Then([&] { ++actionsRun; });  // never reached: the loop has ended
    driver_.RunModal(dialog);
    EXPECT_EQ(actionsRun, 1);
    EXPECT_EQ(dialog.GetSafeHwnd(), kNoWindow);
    EXPECT_EQ(Dialog::ActiveModalDialog(), kNoWindow);
}

// After a nested modal dialog the outer one's focused control has the focus again, so Return and the
// keys of a terminal go where they went before.
TEST_F(WindowDialogTest, TheFocusComesBackAfterANestedDialog) {
    std::vector<std::string> innerLog;
    SampleDialog inner(&innerLog);
    HWND field = kNoWindow;
    struct Runner : SampleDialog {
        Runner(std::vector<std::string> *log, SampleDialog *inner) : SampleDialog(log) {
            OnCommand(kNested, BN_CLICKED, [this, inner] {
                inner->InitModalIndirect(SampleTemplate(), GetSafeHwnd());
                inner->DoModal();
            });
        }
    };
    Runner runner(&log_, &inner);
    driver_.Then([&] {
        field = GetDlgItem(driver_.ActiveDialog(), kWordField);
        SetFocus(field);
        SendMessage(GetDlgItem(driver_.ActiveDialog(), kNested), BM_CLICK);
    });
    driver_.Then([&] { driver_.PressEscape(); });  // ends the inner dialog
    driver_.Then([&] {
        EXPECT_EQ(GetFocus(), field);
        driver_.Click(IDCANCEL);
    });
    EXPECT_EQ(driver_.RunModal(runner), IDCANCEL);
}

}  // namespace
}  // namespace orta::win
