// The host's widgets as the dialogs use them: buttons built through the widget base with the host's
// list, cache and look; the preferences' fonts reaching each control (and none sent for a missing
// font); a check box whose state is read back from its button object, during and after the dialog;
// controls made at run time; the dialog layers (background, context help); and the service registry.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/hostutils/kr_controls.h"
#include "platform/hostutils/kr_dialog.h"
#include "platform/hostutils/kr_preferences.h"
#include "platform/hostutils/services.h"
#include "platform/window/headless_driver.h"

namespace {

using namespace orta::win;

constexpr int kDone = 10;
constexpr int kBox = 11;
constexpr int kLabel = 12;
constexpr int kField = 13;
constexpr int kListId = 14;
constexpr int kComboId = 15;

DialogTemplate SampleTemplate() {
    DialogTemplate t;
    t.caption = "Essai";
    t.rect = {0, 0, 200, 100};
    t.items = {
        {WindowClass::kButton,
         kDone,
         "Terminer",
         {10, 80, 60, 94},
         WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {WindowClass::kButton, kBox, " Nom", {10, 10, 100, 22}, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
        {WindowClass::kStatic, kLabel, "Mots :", {10, 30, 60, 38}, WS_VISIBLE},
        {WindowClass::kEdit, kField, "", {10, 40, 100, 52}, WS_VISIBLE | WS_TABSTOP | WS_BORDER},
        {WindowClass::kButton,
         IDCANCEL,
         "Fermer",
         {120, 80, 170, 94},
         WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    };
    return t;
}

// A dialog written the way the plug-in's dialogs are: host buttons built through the widget base,
// fonts from the preferences, a list and a combo box made at start.
class SampleDialog : public KRDialog {
  public:
    SampleDialog() : done_(KRButtonList::GetList()), box_(KRButtonList::GetList()) {
        InitModalIndirect(SampleTemplate(), kNoWindow);
        for (KRButton *b : {&done_, &box_}) {
            b->SetCache(KRButtonCache::GetList());
            b->SetButtonLook();
        }
        BindControl(kDone, done_);
        BindControl(kBox, box_);
        BindControl(kLabel, label_);
        BindControl(kField, field_);
        OnCommand(kBox, BN_CLICKED, [this] { statesSeen.push_back(box_.GetCheck()); });
        OnCommand(kDone, BN_CLICKED, [this] { EndDialog(IDOK); });
    }
    KRButton &box() { return box_; }
    KRButton &done() { return done_; }
    std::vector<int> statesSeen;
    bool created = false;

  protected:
    bool OnInitDialog() override {
        KRDialog::OnInitDialog();
        SetWindowContextHelpId(GetSafeHwnd(), 1410);
        Rect r{20, 60, 120, 100};
        MapDialogRect(GetSafeHwnd(), &r);
        created =
            CreateChildControl(list_, WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, r, GetSafeHwnd(),
                               kListId) &&
            CreateChildControl(combo_, WS_VISIBLE | CBS_DROPDOWN | CBS_SORT, r, GetSafeHwnd(), kComboId);
        if (created) {
            combo_.AddString("poivre");
            combo_.AddString("ail");
        }
        const KRPreferences &prefs = KRPreferences::Instance();
        for (Control *c : std::initializer_list<Control *>{&box_, &label_, &field_, &list_, &combo_})
            if (prefs.GetTextFont() != 0) c->SetFont(prefs.GetTextFont());
        if (prefs.GetButtonFont() != 0) done_.SetFont(prefs.GetButtonFont());
        return true;
    }

  private:
    KRButton done_;
    KRButton box_;
    AFXStatic label_;
    KREdit field_;
    KRListBox list_;
    KRComboBox combo_;
};

class HostWidgetsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetWindowSystem();
        KRPreferences::Instance().Reset();
        KRContextHelpForDlg::ClearRequests();
    }
    void TearDown() override {
        KRPreferences::Instance().Reset();
        ResetWindowSystem();
    }
    HeadlessDriver driver_;
};

TEST_F(HostWidgetsTest, ButtonLookAndFontsReachTheControls) {
    SampleDialog dialog;
    const KRPreferences &prefs = KRPreferences::Instance();
    driver_.Then([&] {
        const HWND done = driver_.Control(kDone);
        const HWND box = driver_.Control(kBox);
        EXPECT_EQ(static_cast<HFONT>(SendMessage(done, WM_GETFONT)), prefs.GetButtonFont());
        for (int id : {kBox, kLabel, kField, kListId, kComboId})
            EXPECT_EQ(static_cast<HFONT>(SendMessage(driver_.Control(id), WM_GETFONT)), prefs.GetTextFont())
                << id;
        ASSERT_NE(prefs.FontFromHandle(prefs.GetButtonFont()), nullptr);
        EXPECT_TRUE(prefs.FontFromHandle(prefs.GetButtonFont())->bold);
        // Each button has the look of its kind from the host's cache.
        const AFXButtonCache *cache = KRButtonCache::GetList();
        EXPECT_EQ(GetProp(done, kHostLookProp), 1u);
        EXPECT_EQ(GetProp(done, kButtonFrameProp), cache->Look(AFXButtonCache::kDefault).frame);
        EXPECT_EQ(GetProp(box, kButtonFaceProp), cache->Look(AFXButtonCache::kCheckBox).face);
        EXPECT_EQ(dialog.box().Look(), cache->Look(AFXButtonCache::kCheckBox));
        // The cancel button was not made a host button: no look.
        EXPECT_EQ(GetProp(driver_.Control(IDCANCEL), kHostLookProp), 0u);
        // Both host buttons are in the host's list while they live.
        const auto &buttons = KRButtonList::GetList()->Buttons();
        EXPECT_EQ(std::count(buttons.begin(), buttons.end(), &dialog.box()), 1);
        EXPECT_EQ(driver_.Entries(kComboId), (std::vector<std::string>{"ail", "poivre"}));
        driver_.Close();
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(dialog.created);
}

TEST_F(HostWidgetsTest, MissingFontIsSentAsNone) {
    KRPreferences::Instance().SetButtonFont(std::nullopt);
    SampleDialog dialog;
    driver_.Then([&] {
        EXPECT_EQ(SendMessage(driver_.Control(kDone), WM_GETFONT), 0);
        EXPECT_NE(SendMessage(driver_.Control(kField), WM_GETFONT), 0);
        driver_.Close();
    });
    dialog.DoModal();
}

TEST_F(HostWidgetsTest, CheckStateLivesInTheButtonObject) {
    SampleDialog dialog;
    dialog.box().SetCheck(BST_CHECKED);  // before the window exists: kept in the object
    driver_.Then([&] {
        // The window shows what the object holds.
        EXPECT_EQ(driver_.Checked(kBox), BST_CHECKED);
        driver_.Click(kBox);  // the handler reads the new state from the object
    });
    driver_.Then([&] {
        EXPECT_EQ(dialog.box().GetCheck(), BST_UNCHECKED);
        EXPECT_EQ(driver_.Checked(kBox), BST_UNCHECKED);
        driver_.Click(kBox);
    });
    driver_.Then([&] {
        // A state set on the object reaches the window, and one set on the window reaches the object.
        dialog.box().SetCheck(BST_UNCHECKED);
        EXPECT_EQ(driver_.Checked(kBox), BST_UNCHECKED);
        SendMessage(driver_.Control(kBox), BM_SETCHECK, BST_CHECKED);
        EXPECT_EQ(dialog.box().GetCheck(), BST_CHECKED);
        driver_.Click(kDone);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.statesSeen, (std::vector<int>{BST_UNCHECKED, BST_CHECKED}));
    // The window is gone; the object still holds the last state.
    EXPECT_EQ(dialog.box().GetSafeHwnd(), kNoWindow);
    EXPECT_EQ(dialog.box().GetCheck(), BST_CHECKED);
}

TEST_F(HostWidgetsTest, DisabledCheckBoxIgnoresClicks) {
    SampleDialog dialog;
    driver_.Then([&] {
        EnableWindow(driver_.Control(kBox), false);
        SendMessage(driver_.Control(kBox), BM_CLICK);
        EXPECT_EQ(dialog.box().GetCheck(), BST_UNCHECKED);
        driver_.Close();
    });
    dialog.DoModal();
    EXPECT_TRUE(dialog.statesSeen.empty());
}

TEST_F(HostWidgetsTest, ButtonDestroyedBeforeItsWindowLeavesTheWindowWorking) {
    ResetWindowSystem();
    const HWND frame = CreateWindow(WindowClass::kDialog, WS_VISIBLE, "", {0, 0, 100, 100}, kNoWindow, 0);
    const HWND hwnd = CreateWindow(WindowClass::kButton, WS_VISIBLE | BS_AUTOCHECKBOX, "x", {}, frame, 5);
    {
        KRButton button;
        button.Attach(hwnd);
        button.SetCheck(BST_CHECKED);
    }
    // The window has its own handling back and keeps the state it was last given.
    EXPECT_EQ(SendMessage(hwnd, BM_GETCHECK), BST_CHECKED);
    SendMessage(hwnd, BM_CLICK);
    EXPECT_EQ(SendMessage(hwnd, BM_GETCHECK), BST_UNCHECKED);
    EXPECT_TRUE(DestroyWindow(frame));
}

TEST_F(HostWidgetsTest, BackgroundAndContextHelpLayers) {
    KRPreferences::Instance().SetBackgroundColor(RGB(0xFE, 0xF9, 0xE5));  // near the cream entry
    std::vector<std::uint32_t> shown;
    const auto previous = KRContextHelpForDlg::SetViewer([&](std::uint32_t id) { shown.push_back(id); });
    SampleDialog dialog;
    driver_.Then([&] {
        const HWND hwnd = driver_.ActiveDialog();
        EXPECT_EQ(GetProp(hwnd, kBackgroundColorProp), RGB(0xFF, 0xF8, 0xE7));
        // Help on a control without an identifier of its own is the dialog's.
        EXPECT_EQ(SendMessage(hwnd, WM_HELP, driver_.Control(kField)), 1);
        SetWindowContextHelpId(driver_.Control(kBox), 77);
        EXPECT_EQ(SendMessage(hwnd, WM_HELP, driver_.Control(kBox)), 1);
        driver_.Close();
    });
    dialog.DoModal();
    KRContextHelpForDlg::SetViewer(previous);
    EXPECT_EQ(shown, (std::vector<std::uint32_t>{1410, 77}));
    EXPECT_EQ(KRContextHelpForDlg::Requests(), shown);
}

TEST(ServiceRegistry, RegistersAndRefuses) {
    HostServiceRegistry &registry = HostServiceRegistry::Instance();
    registry.Clear();
    ServiceRegistry &asPlugin = registry;  // plug-ins see only the interface
    EXPECT_NE(asPlugin.RegisterService(kCookbookSel, vSpell, "orta"), 0);
    EXPECT_NE(asPlugin.RegisterService(kNoRefTag, vSpell, "orta"), 0);
    EXPECT_NE(asPlugin.RegisterService(kUserDictionary, vEditDictionary, "orta"), 0);
    EXPECT_EQ(registry.Find(kNoRefTag, vSpell), "orta");
    EXPECT_FALSE(registry.Find(kUserDictionary, vSpell));
    const std::string longName(HostServiceRegistry::kMaxNameLength + 1, 'n');
    struct Refusal {
        std::uint32_t tag;
        const char *name;
        const char *module;
    };
    const Refusal refusals[] = {
        {kCookbookSel, vSpell, "other"},  // the same tag and name again
        {kCookbookSel, "", "orta"},      {kCookbookSel, nullptr, "orta"},
        {kCookbookSel, "Other", ""},     {kCookbookSel, longName.c_str(), "orta"},
    };
    for (const Refusal &r : refusals)
        EXPECT_EQ(asPlugin.RegisterService(r.tag, r.name, r.module), 0) << (r.name ? r.name : "(null)");
    registry.RefuseNext(1);
    EXPECT_EQ(asPlugin.RegisterService(kCookbookSel, "Fresh", "orta"), 0);
    EXPECT_NE(asPlugin.RegisterService(kCookbookSel, "Fresh", "orta"), 0);
    EXPECT_EQ(registry.Entries().size(), 4u);
    EXPECT_EQ(registry.Find(kCookbookSel, vSpell), "orta");  // the refused one changed nothing
    // Tags and names are distinct, so the factory can tell the services apart.
    EXPECT_NE(kCookbookSel, kNoRefTag);
    EXPECT_NE(kNoRefTag, kUserDictionary);
    EXPECT_STRNE(vSpell, vEditDictionary);
    registry.Clear();
}

TEST(AFXPaletteNearest, PicksTheClosestEntry) {
    const AFXPalette palette({RGB(0, 0, 0), RGB(0xFF, 0xFF, 0xFF), RGB(0xFF, 0, 0)});
    EXPECT_EQ(palette.Nearest(RGB(0xF0, 0x10, 0x10)), RGB(0xFF, 0, 0));
    EXPECT_EQ(palette.Nearest(RGB(0x70, 0x70, 0x70)), RGB(0, 0, 0));
    EXPECT_EQ(AFXPalette({}).Nearest(RGB(1, 2, 3)), RGB(1, 2, 3));
    const AFXBrush brush(RGB(0xFE, 0xFE, 0xFE), kNoWindow);
    EXPECT_EQ(brush.GetColor(), RGB(0xFF, 0xFF, 0xFF));
}

}  // namespace
