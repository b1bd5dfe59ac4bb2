// The options dialog on a real settings file and a real session, driven headless: the boxes show the
// session's options, "Terminer" stores all sixteen in the session and the file, Escape stores nothing,
// a file that can't take them is told with its reason and keeps the dialog open, and the dialog has its
// help identifier and the host's fonts.

#include "dialogs/options_dialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "host/settings.h"
#include "host/spell_state.h"
#include "platform/hostutils/kr_preferences.h"
#include "platform/kernel/file.h"
#include "platform/window/headless_driver.h"
#include "resources/resources.h"
#include "support/log_file.h"

namespace {

using namespace orta::win;
using namespace orta::host;
using orta_test::ReadBytes;
using orta_test::TempDir;
using orta_test::WriteBytes;

// The sixteen boxes: control id, key, option bit.
struct Box {
    int id;
    const char *key;
    uint32_t bit;
};
// The bit is the one the tests read to tell whether a box is on. The box of CaseSensitive drives a
// second bit, 0x10, as well, which is left out here and checked in the test of changed boxes.
constexpr Box kBoxes[] = {
    {16027, "IgnoreCappedWords", 0x1},         {16034, "IgnoreAllCapsWords", 0x8},
    {16031, "IgnoreMixedDigits", 0x4},         {16041, "IgnoreMixedCase", 0x2},
    {16040, "CaseSensitive", 0x200},           {16033, "IncludeTitle", 0x20000},
    {16035, "IncludeDescription", 0x40000},    {16032, "IncludeIngredients", 0x80000},
    {16043, "IncludeDirections", 0x100000},    {16028, "IncludeAuthor", 0x200000},
    {16048, "IncludeSource", 0x400000},        {16042, "IncludeCopyright", 0x800000},
    {16029, "IncludeAltSource", 0x1000000},    {16047, "IncludeNotes", 0x2000000},
    {16045, "IncludeServingIdeas", 0x4000000}, {16044, "IncludeSuggestedWine", 0x8000000},
};

// Each test runs the dialog against process-wide state: the window system, the preferences, the
// held settings, the settings file name and the one spell state. SetUp puts all of it in a known
// condition, so tests do not depend on their order.
class OptionsDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetWindowSystem();
        KRPreferences::Instance().Reset();
        KRContextHelpForDlg::ClearRequests();
        Held() = HeldSettings{};
        ini_ = dir_.File("ORTA.INI");
        SetIniFile(ini_.c_str());
        orta::ui::Headless().Clear();
        cookie_ = JoinResourceChain(&orta::res::LoadDialogTemplate);
        // Two options away from the engine's defaults, so that the boxes show the file's values.
        WriteBytes(ini_, "[ORTA User]\nIgnoreCappedWords=1\nIncludeNotes=0\n");
        // The file has to be named and written before this call, since the settings are read from
        // it here. The session is asked for afterwards, and its options are recorded last as the
        // state to compare with.
        LoadSettings();
        sid_ = state_.GetSessionId();
        ASSERT_GE(sid_, 0);
        before_ = Options();
    }
    // File faults are cleared first, so that a test that stopped halfway can't leave a full disk
    // to the next one.
    void TearDown() override {
        orta::kernel::ClearFileFaults();
        // Every input reached its control: a refused click would pass for a handler doing nothing.
        for (const std::string &f : driver_.failures())
            ADD_FAILURE() << f;
        // The cookie must be that of the present membership. A test that leaves the chain itself
        // has to join again and store the new cookie.
        LeaveResourceChain(cookie_);
        state_.ResetSpellState();
        KRPreferences::Instance().Reset();
        ResetWindowSystem();
    }

    // Comparing with 1 makes an error code from the engine count as off, not as on.
    bool On(uint32_t bit) { return ORTA_GetOption(sid_, bit) == 1; }
    // The session's option word, bit by bit (options and recipe fields).
    uint32_t Options() {
        uint32_t word = 0;
        // The last bit tested is 0x8000000, the highest one in the table. The shift after it gives
        // 0x10000000, which still fits in 32 bits and ends the loop.
        for (uint32_t bit = 1; bit <= 0x8000000u; bit <<= 1)
            if (On(bit)) word |= bit;
        return word;
    }
    // The value stored in the file under key, or -7 when it is not there.
    int32_t Stored(const char *key) { return ReadNumberSetting(key, 1, -7); }

    TempDir dir_;
    std::string ini_;
    SpellState &state_ = TheSpellState();
    HeadlessDriver driver_;
    int cookie_ = 0;
    // Stays -1 until SetUp has a session.
    int16_t sid_ = -1;
    // The option word that the session should still have. A test that changes options on purpose
    // has to take it again.
    uint32_t before_ = 0;
};

// Then queues a step and returns at once; the step runs inside RunOptionsDialog, when the dialog
// is up. That is why the clicks are written before the call that opens the dialog.
TEST_F(OptionsDialogTest, TerminerWithoutChangesWritesEveryBoxWithItsValue) {
    driver_.Then([&] {
        for (const Box &b : kBoxes)
            EXPECT_EQ(driver_.Checked(b.id), On(b.bit) ? BST_CHECKED : BST_UNCHECKED) << b.key;
        // These two are compared with fixed values from the file written in SetUp. The loop above
        // would also pass if the session and the boxes agreed on wrong values.
        EXPECT_EQ(driver_.Checked(16027), BST_CHECKED);
        EXPECT_EQ(driver_.Checked(16047), BST_UNCHECKED);
        driver_.Click(KROptDlg::kDoneId);
    });
    EXPECT_EQ(RunOptionsDialog(state_), IDOK);
    // The file held two keys before the run, so finding all sixteen shows that unchanged boxes are
    // written too. A missing key reads as -7 and matches neither 1 nor 0.
    for (const Box &b : kBoxes)
        EXPECT_EQ(Stored(b.key), On(b.bit) ? 1 : 0) << b.key;
    EXPECT_EQ(Stored("IgnoreCappedWords"), 1);
    EXPECT_EQ(Stored("IncludeNotes"), 0);
    EXPECT_EQ(Stored("IncludeTitle"), 1);
    // The settings the dialog does not show are neither touched nor written.
    EXPECT_EQ(Options(), before_);
    EXPECT_EQ(ReadBytes(ini_).find("ReportDoubledWords"), std::string::npos);
    EXPECT_EQ(ReadBytes(ini_).find("SplitWords"), std::string::npos);
}

TEST_F(OptionsDialogTest, AChangedBoxReachesTheSessionAndTheFile) {
    struct Case {
        const char *name;
        int id;
        const char *key;
        uint32_t bits;  // every bit the box drives
        // The value expected in the file after the click, and also the state expected of the bits.
        // The box has to start in the opposite state.
        int32_t stored;
    };
    const Case cases[] = {
        {"clearing Nom", 16033, "IncludeTitle", 0x20000, 0},
        {"clearing case sensitivity clears two bits", 16040, "CaseSensitive", 0x200 | 0x10, 0},
        {"setting mixed case", 16041, "IgnoreMixedCase", 0x2, 1},
        {"setting notes", 16047, "IncludeNotes", 0x2000000, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A click toggles, so the case means something only if the box starts the other way: on
        // when 0 is to be stored, off when 1 is.
        ASSERT_EQ(On(c.bits), c.stored == 0);
        driver_.Then([&] {
            driver_.Click(c.id);
            driver_.Click(KROptDlg::kDoneId);
        });
        EXPECT_EQ(RunOptionsDialog(state_), IDOK);
        // Bits are read one at a time so that a box driving two of them, such as 0x210, fails if
        // just one moved.
        for (uint32_t bit = 1; bit <= 0x8000000u; bit <<= 1)
            if (c.bits & bit) {
                EXPECT_EQ(On(bit), c.stored == 1) << std::hex << bit;
            }
        EXPECT_EQ(Stored(c.key), c.stored);
        // Nothing else moved.
        EXPECT_EQ(Options() & ~c.bits, before_ & ~c.bits);
        // The cases build on each other without restoring the session, so the result of this one
        // is the starting point of the next.
        before_ = Options();
    }
}

TEST_F(OptionsDialogTest, EscapeAndTheCloseBoxStoreNothing) {
    // Comparing the whole file also catches a rewrite that keeps the values but changes the layout
    // or adds keys.
    const std::string file = ReadBytes(ini_);
    for (bool escape : {true, false}) {
        driver_.Then([&] {
            driver_.Click(16033);
            driver_.Click(16040);
            driver_.Click(16027);
            if (escape) {
                driver_.PressEscape();
            } else {
                driver_.Close();
            }
        });
        EXPECT_EQ(RunOptionsDialog(state_), IDCANCEL);
        EXPECT_EQ(Options(), before_);
        EXPECT_EQ(ReadBytes(ini_), file);
    }
}

TEST_F(OptionsDialogTest, FailedSaveShowsTheReasonAndStaysOpenUntilASaveSucceeds) {
    struct Case {
        const char *name;
        // fail sets up the fault before the dialog opens; mend lifts it while the dialog is still
        // open, between the two attempts to save.
        std::function<void()> fail, mend;
        std::function<std::string()> reason;  // the end of the reason shown
    };
    // The last case has an empty mend: its second save is expected to succeed without any
    // clearing, so that fault covers a single attempt.
    const Case cases[] = {
        {"a full disk", [] { orta::kernel::LimitWriteSpace(10); }, [] { orta::kernel::ClearFileFaults(); },
         [] { return std::string(": No space left on device"); }},
        {"a read-only file", [&] { ASSERT_EQ(chmod(ini_.c_str(), 0444), 0); },
         [&] { ASSERT_EQ(chmod(ini_.c_str(), 0644), 0); },
         [&] { return "cannot write '" + ini_ + "': it is read-only"; }},
        {"a temporary file that can't be made",
         [] { orta::kernel::FailFileStep(orta::kernel::FileStep::kCreate); }, [] {},
         [&] { return "cannot create a temporary file beside '" + ini_ + "': Permission denied"; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, because the counts of message boxes below are meant for one case
        // alone.
        orta::ui::Headless().Clear();
        const std::string file = ReadBytes(ini_);
        // Set only by the second step. If the dialog closed after the failed save, that step would
        // not find it open and the check after the run would fail.
        bool open = false;
        c.fail();
        driver_.Then([&] {
            driver_.Click(16033);  // clears Nom
            driver_.Click(KROptDlg::kDoneId);
        });
        driver_.Then([&] {
            open = driver_.ActiveDialog() != kNoWindow;
            ASSERT_EQ(driver_.MessageBoxes().size(), 1u);
            const orta::ui::MessageBoxCall &box = driver_.MessageBoxes()[0];
            EXPECT_EQ(box.caption, "Options");
            const std::string shown = box.text;
            // With position 0, rfind can match only at the very start, so this is a test for a
            // prefix.
            EXPECT_EQ(shown.rfind("Can't save the options\n", 0), 0u) << shown;
            const std::string end = c.reason();
            // The sizes are compared first, because the subtraction is unsigned and would wrap if
            // the shown text were the shorter one.
            EXPECT_TRUE(shown.size() >= end.size() &&
                        shown.compare(shown.size() - end.size(), end.size(), end) == 0)
                << shown;
            // Neither the session nor the file took anything; the box keeps the person's choice.
            EXPECT_EQ(Options(), before_);
            EXPECT_EQ(ReadBytes(ini_), file);
            EXPECT_EQ(driver_.Checked(16033), BST_UNCHECKED);
            // The same dialog, with the box still cleared, now gets a save that can succeed. The
            // click on 16033 is not repeated, as it would set the box again.
            c.mend();
            driver_.Click(KROptDlg::kDoneId);
        });
        EXPECT_EQ(RunOptionsDialog(state_), IDOK);
        EXPECT_TRUE(open);
        EXPECT_EQ(driver_.MessageBoxes().size(), 1u);
        EXPECT_FALSE(On(0x20000));
        EXPECT_EQ(Stored("IncludeTitle"), 0);
        // Only the bit of the cleared box differs. The failed attempt left no trace in the others.
        EXPECT_EQ(Options(), before_ & ~0x20000u);
        for (const Box &b : kBoxes)
            EXPECT_EQ(Stored(b.key), On(b.bit) ? 1 : 0) << b.key;
        // Back as it was for the next case.
        state_.SetIncludeTitle(1);
        // The session is restored by the line above and the file by this one. The next case clicks
        // the same box and expects that to clear it.
        ASSERT_TRUE(WriteNumberSetting("IncludeTitle", 1, 1));
    }
}

TEST_F(OptionsDialogTest, CancelAfterAFailedSaveStoresNothing) {
    const std::string file = ReadBytes(ini_);
    orta::kernel::LimitWriteSpace(0);
    driver_.Then([&] {
        driver_.Click(16040);
        driver_.Click(KROptDlg::kDoneId);
    });
    driver_.Then([&] { driver_.PressEscape(); });
    EXPECT_EQ(RunOptionsDialog(state_), IDCANCEL);
    orta::kernel::ClearFileFaults();
    // A single box also shows that Escape did not try to save again, since with no space left a
    // second failure would have been told too.
    EXPECT_EQ(driver_.MessageBoxes().size(), 1u);
    EXPECT_EQ(Options(), before_);
    EXPECT_EQ(ReadBytes(ini_), file);
}

TEST_F(OptionsDialogTest, ReturnIsTerminer) {
    driver_.Then([&] {
        driver_.Click(16033);
        driver_.PressReturn();
    });
    EXPECT_EQ(RunOptionsDialog(state_), IDOK);
    EXPECT_FALSE(On(0x20000));
    EXPECT_EQ(Stored("IncludeTitle"), 0);
}

TEST_F(OptionsDialogTest, HelpIdentifierAndFonts) {
    const KRPreferences &prefs = KRPreferences::Instance();
    driver_.Then([&] {
        const HWND dialog = driver_.ActiveDialog();
        EXPECT_EQ(GetWindowContextHelpId(dialog), 1410u);
        SendMessage(dialog, WM_HELP, 0);
        EXPECT_EQ(SendMessage(driver_.Control(KROptDlg::kDoneId), WM_GETFONT),
                  static_cast<LRESULT>(prefs.GetButtonFont()));
        for (const Box &b : kBoxes)
            EXPECT_EQ(SendMessage(driver_.Control(b.id), WM_GETFONT),
                      static_cast<LRESULT>(prefs.GetTextFont()))
                << b.key;
        // Two controls of the dialog that are not among the sixteen boxes also get the text font.
        for (int id : {16009, 16010})
            EXPECT_EQ(SendMessage(driver_.Control(id), WM_GETFONT),
                      static_cast<LRESULT>(prefs.GetTextFont()));
        EXPECT_EQ(GetProp(driver_.Control(KROptDlg::kDoneId), kHostLookProp), 1u);
        EXPECT_EQ(GetProp(driver_.Control(16040), kHostLookProp), 1u);
        driver_.PressEscape();
    });
    RunOptionsDialog(state_);
    // The list was emptied in SetUp, so exactly one entry means that the one WM_HELP sent led to
    // one request.
    EXPECT_EQ(KRContextHelpForDlg::Requests(), std::vector<std::uint32_t>{1410u});

    // Missing fonts are not sent.
    KRPreferences::Instance().SetTextFont(std::nullopt);
    // Both fonts are now absent, so a control that was sent none answers 0 to WM_GETFONT. TearDown
    // resets the preferences for the following tests.
    KRPreferences::Instance().SetButtonFont(std::nullopt);
    driver_.Then([&] {
        EXPECT_EQ(SendMessage(driver_.Control(KROptDlg::kDoneId), WM_GETFONT), 0);
        EXPECT_EQ(SendMessage(driver_.Control(16033), WM_GETFONT), 0);
        driver_.PressEscape();
    });
    RunOptionsDialog(state_);
}

TEST_F(OptionsDialogTest, WithoutASessionBoxesStartClearAndAreStillWritten) {
    state_.ResetSpellState();
    std::vector<int16_t> taken;
    // Takes every session the engine can give, so that the dialog can't get one for the state that
    // was just reset.
    for (int i = 0; i < ORTA_MAX_SESSIONS; ++i)
        taken.push_back(ORTA_OpenSession());
    driver_.Then([&] {
        for (const Box &b : kBoxes)
            EXPECT_EQ(driver_.Checked(b.id), BST_UNCHECKED) << b.key;
        driver_.Click(16033);
        driver_.Click(KROptDlg::kDoneId);
    });
    EXPECT_EQ(RunOptionsDialog(state_), IDOK);
    // Without a session the values can come only from the boxes: 1 for the one clicked and 0 for
    // the other fifteen.
    for (const Box &b : kBoxes)
        EXPECT_EQ(Stored(b.key), b.id == 16033 ? 1 : 0) << b.key;
    EXPECT_EQ(state_.sessionId, -1);
    // The engine's sessions are shared by the tests, and the next SetUp needs a free one.
    for (int16_t sid : taken)
        ORTA_CloseSession(sid);
}

TEST_F(OptionsDialogTest, AttachedByTheCallerWithoutTemplateFails) {
    // A dialog given no template cannot run; the helper without the resource chain still can, since it
    // loads the template from the library itself.
    KROptDlg bare;
    const OptionsDialogRecord record{&state_};
    bare.SetState(&record);
    EXPECT_EQ(bare.DoModal(), kDialogFailed);
    // Off the chain, the helper has to find the template by itself. The Escape queued next proves
    // that a dialog really came up, since a failed one would not return IDCANCEL.
    LeaveResourceChain(cookie_);
    driver_.Then([&] { driver_.PressEscape(); });
    EXPECT_EQ(RunOptionsDialog(state_), IDCANCEL);
    // Joined again so that TearDown leaves the chain with a cookie that is in force.
    cookie_ = JoinResourceChain(&orta::res::LoadDialogTemplate);
}

}  // namespace
