// The dictionary editor on a real user dictionary file named by a real settings file, driven headless:
// the word list and the actions, adding and deleting (the file rewritten each time), the buttons'
// enabling, export bytes, import of plain text, of an exported file, of a bad line, of accented words,
// the file dialogs' requests and the failures a user sees, each with the system's reason: files that
// can't be imported or exported, and writes of the dictionary that fail on real read-only files and
// under the file layer's fault switches.

#include "dialogs/dictionary_dialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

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
using orta_test::Names;
using orta_test::ReadBytes;
using orta_test::Show;
using orta_test::TempDir;
using orta_test::WriteBytes;

using Entries = std::vector<std::string>;

// The texts stand in row order, and the tests below select rows by number. Row 0 is stored as the
// letter a, row 1 as A, row 4 as i and row 5 as e, so moving a line here breaks the expected file
// entries as well as the list comparison.
const Entries kActionTexts = {
    "Auto change (use case of other word)",
    "Auto change (use case of checked word)",
    "Conditionally change (use case of other word)",
    "Conditionally change (use case of checked word)",
    "Ignore (skip)",
    "Exclude (treat as misspelled)",
};

// A test writes its files with Start, queues steps with driver_.Then, and calls Run, which returns
// once the editor closes. The queued steps run in order while the editor is up, so a last step has
// to close it. Settings, spell state, file faults and headless windows are shared by the whole
// process, which is why SetUp and TearDown reset them around each test.
class DictionaryDialogTest : public ::testing::Test {
  protected:
    // The order matters in two places: the settings path has to be set before Start calls
    // LoadSettings, and the dialog templates have to be in the resource chain before Run builds
    // the dialog. The dictionary file does not exist yet; user_ is only its path until Start
    // writes it.
    void SetUp() override {
        ResetWindowSystem();
        KRPreferences::Instance().Reset();
        HeadlessFiles().Clear();
        // Settings held from an earlier test are replaced by default values, so a string table one
        // test names does not carry over to the next.
        Held() = HeldSettings{};
        ini_ = dir_.File("ORTA.INI");
        SetIniFile(ini_.c_str());
        orta::ui::Headless().Clear();
        // The cookie identifies this registration; TearDown hands it back so that templates are
        // not registered once more with each test.
        cookie_ = JoinResourceChain(&orta::res::LoadDialogTemplate);
        user_ = dir_.File("user.tlx");
    }
    // Faults go first, so a test that stopped before clearing its own can't make a later test's
    // file writes fail.
    void TearDown() override {
        orta::kernel::ClearFileFaults();
        // Every input reached its control: a refused click would pass for a handler doing nothing.
        for (const std::string &f : driver_.failures())
            ADD_FAILURE() << f;
        LeaveResourceChain(cookie_);
        state_.ResetSpellState();
        HeadlessFiles().Clear();
        ResetWindowSystem();
    }

    // The user dictionary with these entry lines, named by the settings file, and the settings loaded.
    void Start(const std::string &lines, const std::string &extraSettings = "") {
        // Each entry line is the word, a TAB, one action letter and then the other word, so
        // "teh\tathe" is teh, action a, replacement the. The caller supplies the CR LF after every
        // entry; an empty string leaves a dictionary with its header alone.
        WriteBytes(user_, "#LID 30840\r\n" + lines);
        // The folder and the file name are separate keys that together give user_. The extra
        // settings follow directly, still inside [ORTA User], so they can add a key there and then
        // open a section of their own, as the string table tests do.
        WriteBytes(ini_,
                   "[ORTA User]\nUserLexPath=" + dir_.path() + "\nUserLexFiles=user.tlx\n" + extraSettings);
        LoadSettings();
        ASSERT_TRUE(orta::ui::Headless().message_boxes().empty());
        // An id of 0 is valid and a negative one means the lexicon isn't open. The editor finds
        // its dictionary by this path, so a test going on without it would see only failures. A
        // failed ASSERT ends Start alone; the calling test runs on with the failure recorded.
        ASSERT_GE(state_.FindUserLexId(user_.c_str()), 0);
    }

    // The entries of the dictionary file as a fresh session reads it from disk, sorted.
    Entries OnDisk() {
        // A session of its own reads the file again, apart from the lexicon that state_ holds
        // open, so a change made in memory but not written would show up as a difference.
        const int16_t sid = ORTA_OpenSession();
        EXPECT_GE(sid, 0);
        const int16_t lex = ORTA_OpenLex(sid, user_.c_str(), 0);
        EXPECT_GE(lex, 0);
        Entries entries;
        std::vector<char> buffer(1 << 16);
        // The lexicon comes back as zero-terminated strings one after another, closed by an empty
        // string, which is what stops the inner loop. If the read fails the list stays empty.
        if (ORTA_GetLex(sid, lex, buffer.data(), static_cast<uint32_t>(buffer.size())) >= 0) {
            for (const char *p = buffer.data(); *p; p += strlen(p) + 1)
                entries.push_back(p);
        }
        ORTA_CloseSession(sid);
        // The sort is by byte value, so capitals come before small letters: "Le" sorts ahead of
        // "chat". Expected lists have to be written in that order.
        std::sort(entries.begin(), entries.end());
        return entries;
    }

    std::vector<std::string> Messages() {
        std::vector<std::string> texts;
        // Text and caption are joined into one string so that a single comparison checks both, as
        // in "Can't add word | Edit dictionaries".
        for (const auto &box : driver_.MessageBoxes())
            texts.push_back(box.text + " | " + box.caption);
        return texts;
    }

    // Whether the one message shown is first, then on its own line a reason ending with reasonEnd.
    ::testing::AssertionResult OneFailureShown(const std::string &first, const std::string &reasonEnd,
                                               const std::string &caption) {
        // For the import of /dev/zero the message has to begin with "Can't open /dev/zero" and a
        // newline, and end with "cannot read '/dev/zero': it is a device | Edit dictionary". What
        // lies between is not compared, which leaves room for a temporary file's name that can't
        // be known beforehand.
        const std::vector<std::string> shown = Messages();
        const std::string tail = reasonEnd + " | " + caption;
        // The rfind at position 0 tests for the prefix. The size check comes before the tail
        // comparison because the subtraction there would wrap on a shorter string, and because it
        // keeps the prefix and the tail from sharing characters.
        if (shown.size() == 1 && shown[0].rfind(first + "\n", 0) == 0 &&
            shown[0].size() >= first.size() + 1 + tail.size() &&
            shown[0].compare(shown[0].size() - tail.size(), tail.size(), tail) == 0)
            return ::testing::AssertionSuccess();
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        // All messages are listed, so the output tells apart no message, a second message and a
        // wrong text.
        failure << "shown:";
        for (const std::string &m : shown)
            failure << " " << Show(m);
        return failure;
    }

    // Runs the editor as the check dialogs do, with the actions queued.
    LRESULT Run() { return RunDictionaryDialog(state_); }

    // A temporary folder of the test's own holds the settings, the dictionary and whatever the
    // test imports or exports, so listing it reveals stray files.
    TempDir dir_;
    std::string ini_, user_;
    // This refers to the process-wide state, the one LoadSettings fills and Run passes to the
    // editor. It outlives the fixture, hence the reset in TearDown.
    SpellState &state_ = TheSpellState();
    HeadlessDriver driver_;
    int cookie_ = 0;
};

TEST_F(DictionaryDialogTest, ShowsTheDictionaryWithItsActions) {
    // The file has zut before teh, while the box is expected to list teh first: the list is sorted
    // and does not follow the file's order.
    Start("zut\ti\r\nteh\tathe\r\n");
    driver_.Then([&] {
        const HWND dialog = driver_.ActiveDialog();
        EXPECT_EQ(driver_.Entries(KRLexDlg::kWordBoxId), (Entries{"teh", "zut"}));
        EXPECT_EQ(driver_.Selection(KRLexDlg::kWordBoxId), 0);
        EXPECT_EQ(driver_.Text(KRLexDlg::kWordBoxId), "teh");
        EXPECT_EQ(driver_.Text(KRLexDlg::kReplacementId), "the");
        EXPECT_EQ(driver_.Entries(KRLexDlg::kActionBoxId), kActionTexts);
        EXPECT_EQ(driver_.Text(KRLexDlg::kActionBoxId), "Auto change (use case of other word)");
        // The two boxes made at start, with their styles, on their rectangles (2 pixels per unit).
        const HWND words = driver_.Control(KRLexDlg::kWordBoxId);
        const HWND actions = driver_.Control(KRLexDlg::kActionBoxId);
        EXPECT_EQ(GetWindowStyle(words), 0x50210102u);
        EXPECT_EQ(GetWindowStyle(actions), 0x50210003u);
        // Window rectangles are in screen coordinates, so the dialog's corner is subtracted. At 2
        // pixels per unit the word box is 112 by 62 units, from (248 - 24) / 2 and (168 - 44) / 2,
        // and the action box is 264 by 48.
        const Rect d = GetWindowRect(dialog), w = GetWindowRect(words), a = GetWindowRect(actions);
        EXPECT_EQ((Rect{w.left - d.left, w.top - d.top, w.right - d.left, w.bottom - d.top}),
                  (Rect{24, 44, 248, 168}));
        EXPECT_EQ((Rect{a.left - d.left, a.top - d.top, a.right - d.left, a.bottom - d.top}),
                  (Rect{24, 192, 552, 288}));
        // Fonts: text for the boxes, fields and labels, buttons for the buttons.
        const KRPreferences &prefs = KRPreferences::Instance();
        for (int id : {KRLexDlg::kWordBoxId, KRLexDlg::kActionBoxId, KRLexDlg::kReplacementId,
                       KRLexDlg::kWordsLabelId, KRLexDlg::kReplacementLabelId, KRLexDlg::kActionLabelId})
            EXPECT_EQ(SendMessage(driver_.Control(id), WM_GETFONT), static_cast<LRESULT>(prefs.GetTextFont()))
                << id;
        for (int id : {KRLexDlg::kAddId, KRLexDlg::kDeleteId, KRLexDlg::kImportId, KRLexDlg::kExportId,
                       KRLexDlg::kCloseId}) {
            EXPECT_EQ(SendMessage(driver_.Control(id), WM_GETFONT),
                      static_cast<LRESULT>(prefs.GetButtonFont()))
                << id;
            EXPECT_EQ(GetProp(driver_.Control(id), kHostLookProp), 1u) << id;
        }
        // The effect is looked at in the next step, because the selection reaches the dialog only
        // after this step has returned.
        driver_.SelectEntry(KRLexDlg::kWordBoxId, 1);
    });
    // The entry zut has action i and no other word, so selecting it has to empty the replacement
    // field and not leave "the" from the entry before.
    driver_.Then([&] {
        EXPECT_EQ(driver_.Text(KRLexDlg::kReplacementId), "");
        EXPECT_EQ(driver_.Text(KRLexDlg::kActionBoxId), "Ignore (skip)");
        driver_.Click(KRLexDlg::kCloseId);
    });
    EXPECT_EQ(Run(), IDCANCEL);
    EXPECT_TRUE(driver_.failures().empty());
}

TEST_F(DictionaryDialogTest, BoxesThatCannotBeMadeRaiseTheResourceException) {
    Start("teh\tathe\r\n");
    // The dialog window and its nine template controls come first, then the word box, then the
    // action box.
    for (int after : {10, 11}) {
        SCOPED_TRACE(after);
        // The second argument is how many creations succeed before the one that fails. With 10 the
        // window and its nine controls are made and the word box fails; with 11 the word box is
        // made too and the action box fails. A control added to the template shifts both numbers.
        FailNextWindowCreations(1, after);
        EXPECT_THROW(Run(), ResourceException);
        // The exception must not leave a half-built dialog behind as the active one.
        EXPECT_EQ(driver_.ActiveDialog(), kNoWindow);
        // The count is set back to 0 so that no leftover failure reaches the next round.
        FailNextWindowCreations(0);
    }
    // Nothing was changed by the failed starts.
    EXPECT_EQ(OnDisk(), (Entries{"teh\tathe"}));
}

TEST_F(DictionaryDialogTest, ActionTextsAreLookedUpByKey) {
    // StringTableName names the section in which texts are looked up. Only row 0 has a translation
    // there, so row 4 has to keep its English text: a missing key falls back on its own without
    // affecting the others.
    Start("teh\tathe\r\n",
          "StringTableName=Fr\n[Fr]\nAutoChangeActionStr=Remplacer (casse du mot de substitution)\n");
    LoadSettings();
    driver_.Then([&] {
        EXPECT_EQ(driver_.Entries(KRLexDlg::kActionBoxId)[0], "Remplacer (casse du mot de substitution)");
        EXPECT_EQ(driver_.Text(KRLexDlg::kActionBoxId), "Remplacer (casse du mot de substitution)");
        EXPECT_EQ(driver_.Entries(KRLexDlg::kActionBoxId)[4], "Ignore (skip)");
        driver_.Close();
    });
    EXPECT_EQ(Run(), IDCANCEL);
}

TEST_F(DictionaryDialogTest, AddWithAnActionRewritesTheFileAndTheList) {
    // The editor opens with teh selected, so Add is enabled before anything is typed, and the
    // typing and the click can share one step. With an empty dictionary they need separate steps.
    Start("teh\tathe\r\nzut\ti\r\n");
    driver_.Then([&] {
        driver_.SetText(KRLexDlg::kWordBoxId, "colour");
        driver_.SelectEntry(KRLexDlg::kActionBoxId, 1);
        driver_.SetText(KRLexDlg::kReplacementId, "color");
        driver_.Click(KRLexDlg::kAddId);
    });
    driver_.Then([&] {
        // Row 1 is written as the letter A directly before the replacement, giving
        // "colour\tAcolor".
        EXPECT_EQ(OnDisk(), (Entries{"colour\tAcolor", "teh\tathe", "zut\ti"}));
        // The new word sorts first and pushes teh to index 1, so index 0 now belongs to colour and
        // the fields have to show its values.
        EXPECT_EQ(driver_.Entries(KRLexDlg::kWordBoxId), (Entries{"colour", "teh", "zut"}));
        // The selection stays at its index; the entry there is shown.
        EXPECT_EQ(driver_.Selection(KRLexDlg::kWordBoxId), 0);
        EXPECT_EQ(driver_.Text(KRLexDlg::kReplacementId), "color");
        EXPECT_EQ(driver_.Text(KRLexDlg::kActionBoxId), "Auto change (use case of checked word)");
        driver_.Close();
    });
    EXPECT_EQ(Run(), IDCANCEL);
    EXPECT_TRUE(driver_.MessageBoxes().empty());
}

TEST_F(DictionaryDialogTest, AddWithoutAnActionIgnoresAndKeepsTheReplacement) {
    // The empty dictionary leaves the action box on its Ignore row, so the selection must be
    // removed by hand to reach the case with no row.
    Start("");
    driver_.Then([&] {
        EXPECT_EQ(driver_.Text(KRLexDlg::kActionBoxId), "Ignore (skip)");
        // No row selected: what a lookup that matches no row leaves.
        SendMessage(driver_.Control(KRLexDlg::kActionBoxId), CB_SETCURSEL, static_cast<WPARAM>(-1));
        driver_.SetText(KRLexDlg::kWordBoxId, "nutmeg");
        driver_.SetText(KRLexDlg::kReplacementId, "muscade");
    });
    // Inputs are queued: Add is pressed once the typed word has enabled it.
    driver_.Then([&] { driver_.Click(KRLexDlg::kAddId); });
    driver_.Then([&] {
        // With no row chosen the action falls back to i. The typed replacement still follows the
        // letter, which is why the line reads "imuscade".
        EXPECT_EQ(OnDisk(), (Entries{"nutmeg\timuscade"}));
        // Excluding a word keeps its replacement too.
        driver_.SetText(KRLexDlg::kWordBoxId, "thier");
        // Row 5 is the Exclude row, stored as e, so the entry becomes the letter e followed by
        // "their".
        driver_.SelectEntry(KRLexDlg::kActionBoxId, 5);
        driver_.SetText(KRLexDlg::kReplacementId, "their");
    });
    driver_.Then([&] { driver_.Click(KRLexDlg::kAddId); });
    driver_.Then([&] {
        EXPECT_EQ(OnDisk(), (Entries{"nutmeg\timuscade", "thier\tetheir"}));
        driver_.Close();
    });
    EXPECT_EQ(Run(), IDCANCEL);
}

TEST_F(DictionaryDialogTest, DeleteRewritesTheFileAndKeepsTheIndex) {
    // With teh at index 1 deleted, zut moves from 2 to 1 and becomes the selected entry. Deleting
    // again leaves one entry, so index 1 no longer exists and the selection becomes -1.
    Start("ail\ti\r\nteh\tathe\r\nzut\ti\r\n");
    driver_.Then([&] { driver_.SelectEntry(KRLexDlg::kWordBoxId, 1); });
    driver_.Then([&] {
        EXPECT_EQ(driver_.Text(KRLexDlg::kReplacementId), "the");
        driver_.Click(KRLexDlg::kDeleteId);
    });
    driver_.Then([&] {
        EXPECT_EQ(OnDisk(), (Entries{"ail\ti", "zut\ti"}));
        EXPECT_EQ(driver_.Entries(KRLexDlg::kWordBoxId), (Entries{"ail", "zut"}));
        EXPECT_EQ(driver_.Selection(KRLexDlg::kWordBoxId), 1);
        EXPECT_EQ(driver_.Text(KRLexDlg::kWordBoxId), "zut");
        EXPECT_EQ(driver_.Text(KRLexDlg::kActionBoxId), "Ignore (skip)");
        // Deleting the last entry leaves nothing selected.
        driver_.Click(KRLexDlg::kDeleteId);
    });
    driver_.Then([&] {
        EXPECT_EQ(OnDisk(), (Entries{"ail\ti"}));
        EXPECT_EQ(driver_.Selection(KRLexDlg::kWordBoxId), -1);
        // With nothing selected there is nothing to delete, so the button has to go grey; a
        // further click would otherwise have no entry to act on.
        EXPECT_FALSE(driver_.Enabled(KRLexDlg::kDeleteId));
        driver_.Close();
    });
    EXPECT_EQ(Run(), IDCANCEL);
    EXPECT_TRUE(driver_.MessageBoxes().empty());
}

TEST_F(DictionaryDialogTest, ButtonsFollowTheWordBox) {
    // Add depends on the word field having text, Delete on a row being selected in the list, and
    // Import and Export on neither. The steps change one condition at a time and check the buttons
    // in the step after.
    Start("");
    driver_.Then([&] {
        // Empty dictionary: nothing selected, nothing typed.
        EXPECT_FALSE(driver_.Enabled(KRLexDlg::kAddId));
        EXPECT_FALSE(driver_.Enabled(KRLexDlg::kDeleteId));
        EXPECT_TRUE(driver_.Enabled(KRLexDlg::kImportId));
        EXPECT_TRUE(driver_.Enabled(KRLexDlg::kExportId));
        driver_.Type(KRLexDlg::kWordBoxId, "p");
    });
    driver_.Then([&] {
        EXPECT_TRUE(driver_.Enabled(KRLexDlg::kAddId));
        // Typed text that matches no entry selects nothing, so Delete stays disabled while Add is
        // enabled.
        EXPECT_FALSE(driver_.Enabled(KRLexDlg::kDeleteId));
        // The backspace removes the single letter, which shows that Add is disabled again when the
        // field becomes empty and not merely enabled on the first key.
        driver_.Type(KRLexDlg::kWordBoxId, "\b");
    });
    driver_.Then([&] {
        EXPECT_FALSE(driver_.Enabled(KRLexDlg::kAddId));
        driver_.SetText(KRLexDlg::kWordBoxId, "poivre");
    });
    driver_.Then([&] { driver_.Click(KRLexDlg::kAddId); });
    driver_.Then([&] {
        // Nothing was selected before the change, so nothing is after it: the field is empty again.
        EXPECT_EQ(driver_.Entries(KRLexDlg::kWordBoxId), (Entries{"poivre"}));
        EXPECT_EQ(driver_.Selection(KRLexDlg::kWordBoxId), -1);
        EXPECT_FALSE(driver_.Enabled(KRLexDlg::kAddId));
        EXPECT_FALSE(driver_.Enabled(KRLexDlg::kDeleteId));
        // Selecting a row also puts its word into the field, so this one input has to enable both
        // Add and Delete.
        driver_.SelectEntry(KRLexDlg::kWordBoxId, 0);
    });
    driver_.Then([&] {
        EXPECT_TRUE(driver_.Enabled(KRLexDlg::kAddId));
        EXPECT_TRUE(driver_.Enabled(KRLexDlg::kDeleteId));
        EXPECT_TRUE(driver_.Enabled(KRLexDlg::kImportId));
        EXPECT_TRUE(driver_.Enabled(KRLexDlg::kExportId));
        driver_.Close();
    });
    EXPECT_EQ(Run(), IDCANCEL);
}

TEST_F(DictionaryDialogTest, OkLeavesTheEditorOpenAndCloseCancels) {
    Start("teh\tathe\r\n");
    // It starts false so that the test also fails if the dialog closed on IDOK and the second step
    // was not reached.
    bool stillOpen = false;
    driver_.Then([&] {
        const HWND dialog = driver_.ActiveDialog();
        // The command arrives once by a direct call and once through the message queue, since a
        // dialog can be ended by either route. The result checked after Run is IDCANCEL, which an
        // accepted IDOK would change.
        SendMessage(dialog, WM_COMMAND, MakeWParam(IDOK, BN_CLICKED));
        PostMessage(dialog, WM_COMMAND, MakeWParam(IDOK, BN_CLICKED));
    });
    driver_.Then([&] {
        stillOpen = driver_.ActiveDialog() != kNoWindow;
        driver_.PressReturn();  // the default button is Close
    });
    EXPECT_EQ(Run(), IDCANCEL);
    EXPECT_TRUE(stillOpen);
}

TEST_F(DictionaryDialogTest, ConstructedWithParentAndRecord) {
    Start("teh\tathe\r\n");
    // The other tests go through RunDictionaryDialog; here the dialog object is built by the test,
    // with a real window as parent, so that ownership can be checked.
    const HWND frame = CreateWindow(WindowClass::kFrame, WS_VISIBLE, "hôte", {0, 0, 640, 480}, kNoWindow, 0);
    const DictionaryDialogRecord record{&state_, nullptr, nullptr};
    KRLexDlg dialog(frame, record);
    // The path is known from construction on, before any window exists.
    EXPECT_STREQ(dialog.DictionaryPath(), user_.c_str());
    driver_.Then([&] {
        EXPECT_EQ(GetOwner(driver_.ActiveDialog()), frame);
        // A modal dialog disables its owner while it is up. The check after RunModal makes sure
        // the owner is enabled again, without which the parent would stay dead to input.
        EXPECT_FALSE(IsWindowEnabled(frame));
        EXPECT_EQ(driver_.Entries(KRLexDlg::kWordBoxId), (Entries{"teh"}));
        driver_.Click(KRLexDlg::kCloseId);
    });
    EXPECT_EQ(driver_.RunModal(dialog), IDCANCEL);
    EXPECT_TRUE(IsWindowEnabled(frame));
}

TEST_F(DictionaryDialogTest, ExportWritesEveryEntryWithCrLf) {
    // The dictionary holds d\xE9j\xE0 in code page 1252, one byte for each letter. The exported
    // file has to hold the same word with two bytes for each accented letter.
    Start("teh\tathe\r\nzut\ti\r\nd\xE9j\xE0\tcd\xE9j\xE0\r\n");
    const std::string out = dir_.File("export.txt");
    // The answer is queued before the editor starts, because the file dialog takes it the moment
    // Export opens it. Without a queued answer the dialog counts as cancelled.
    driver_.AnswerNextFileDialog(out);
    driver_.Then([&] {
        driver_.Click(KRLexDlg::kExportId);
        driver_.Close();
    });
    EXPECT_EQ(Run(), IDCANCEL);
    // Each entry as the lexicon lists it, in UTF-8.
    EXPECT_EQ(OnDisk().size(), 3u);
    const std::string bytes = ReadBytes(out);
    // The lines may come in any order, so each is searched for and the total size is compared
    // afterwards. The size is 10 + 7 + 16 = 33 bytes, which rules out extra lines or a header.
    for (const std::string line :
         {"teh\tathe\r\n", "zut\ti\r\n", "d\xC3\xA9j\xC3\xA0\tcd\xC3\xA9j\xC3\xA0\r\n"})
        EXPECT_NE(bytes.find(line), std::string::npos) << Show(bytes);
    EXPECT_EQ(bytes.size(),
              std::string("teh\tathe\r\nzut\ti\r\nd\xC3\xA9j\xC3\xA0\tcd\xC3\xA9j\xC3\xA0\r\n").size());

    ASSERT_EQ(driver_.FileDialogRequests().size(), 1u);
    const FileDialogRequest &r = driver_.FileDialogRequests()[0];
    EXPECT_EQ(r.kind, FileDialogKind::kSave);
    EXPECT_EQ(r.title, "Exporter Dictionnaire");
    // The length is given because the filter contains zero bytes, at which a plain string literal
    // would be cut. It counts 18 + 1, 5 + 1, 15 + 1 and 3 + 1, which makes 45 with the last zero
    // included.
    EXPECT_EQ(r.filter, std::string("Text files (*.txt)\0*.txt\0All files (*.*)\0*.*\0", 45));
    EXPECT_EQ(r.filterIndex, 1);
    EXPECT_EQ(r.fileName, "");
    EXPECT_EQ(r.initialDirectory, dir_.path());
    EXPECT_EQ(r.flags, 0x80Eu);
    EXPECT_EQ(r.defaultExtension, "txt");
    EXPECT_NE(r.owner, kNoWindow);
}

TEST_F(DictionaryDialogTest, ExportOfTwoEntriesIsExact) {
    // Plain ASCII entries allow a comparison of the whole file, order included. The header line of
    // the dictionary must not appear in it.
    Start("teh\tathe\r\nzut\ti\r\n");
    const std::string out = dir_.File("export.txt");
    driver_.AnswerNextFileDialog(out);
    driver_.Then([&] {
        driver_.Click(KRLexDlg::kExportId);
        driver_.Close();
    });
    Run();
    EXPECT_EQ(ReadBytes(out), "teh\tathe\r\nzut\ti\r\n");
    // Read back into an empty dictionary, it gives the same entries.
    Start("");
    driver_.AnswerNextFileDialog(out);
    driver_.Then([&] {
        driver_.Click(KRLexDlg::kImportId);
        driver_.Close();
    });
    Run();
    EXPECT_EQ(OnDisk(), (Entries{"teh\tathe", "zut\ti"}));
}

TEST_F(DictionaryDialogTest, ImportedFiles) {
    struct Case {
        const char *name;
        std::string file;
        // The expected entries are in the byte order OnDisk sorts by, not in the order of the
        // file.
        Entries expected;
    };
    // A word without a TAB and an action letter gets action i. Some literals are split before a
    // final e because a \x escape takes in every hex digit after it: "\xE9e" would be read as one
    // number. In the last case Poivre and poivre are different words, and poivre goes from i to e.
    const Case cases[] = {
        {"a plain sentence", "Le chat, le chien.", {"Le\ti", "chat\ti", "chien\ti", "le\ti"}},
        {"an exported file", "teh\tathe\r\nzut\ti\r\n", {"teh\tathe", "zut\ti"}},
        {"apostrophes and hyphens split",
         "aujourd'hui porte-monnaie",
         {"aujourd\ti", "hui\ti", "monnaie\ti", "porte\ti"}},
        {"comments", "# pain\tathe\n; vin\nmot ; sel\n", {"mot\ti"}},
        {"an accented word in UTF-8",
         "cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
         "e",
         {"br\xFBl\xE9"
          "e\ti",
          "cr\xE8me\ti"}},
        {"an accented word in code page 1252",
         "cr\xE8me br\xFBl\xE9"
         "e",
         {"br\xFBl\xE9"
          "e\ti",
          "cr\xE8me\ti"}},
        {"characters the code page lacks separate words",
         "caf\xC3\xA9\xE2\x80\x8B"
         "cr\xC3\xA8me",
         {"caf\xE9\ti", "cr\xE8me\ti"}},
        {"a word met twice takes its last action",
         "poivre\nPoivre\tapoivre\npoivre\te\n",
         {"Poivre\tapoivre", "poivre\te"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case begins with an empty dictionary, so the entries found afterwards come from
        // the import alone.
        Start("");
        const std::string file = dir_.File("import.txt");
        WriteBytes(file, c.file);
        driver_.AnswerNextFileDialog(file);
        driver_.Then([&] { driver_.Click(KRLexDlg::kImportId); });
        Entries shown;
        // The list has to be read while the editor is open, and in a step after the click so that
        // the import has finished.
        driver_.Then([&] {
            shown = driver_.Entries(KRLexDlg::kWordBoxId);
            driver_.Close();
        });
        EXPECT_EQ(Run(), IDCANCEL);
        EXPECT_EQ(OnDisk(), c.expected);
        // The list was refreshed with the new words.
        EXPECT_EQ(shown.size(), c.expected.size());
        EXPECT_TRUE(Messages().empty());
        // The next Start asserts that no message box is on record and opens the dictionary again,
        // so both the lexicon state and the headless record are emptied between cases.
        state_.ResetSpellState();
        orta::ui::Headless().Clear();
    }
}

TEST_F(DictionaryDialogTest, ImportStopsAtABadActionKeepingEarlierWords) {
    Start("zut\ti\r\n");
    const std::string file = dir_.File("bad.txt");
    // pain and sel are read first and added. The x after the TAB is no action letter, so reading
    // stops there and vin is not reached.
    WriteBytes(file, "pain sel\nteh\txthe\nvin\n");
    driver_.AnswerNextFileDialog(file);
    driver_.Then([&] { driver_.Click(KRLexDlg::kImportId); });
    driver_.Then([&] {
        EXPECT_EQ(Messages(),
                  (std::vector<std::string>{"Format Error in user dictionary | Edit dictionary"}));
        // The list is not refreshed.
        EXPECT_EQ(driver_.Entries(KRLexDlg::kWordBoxId), (Entries{"zut"}));
        driver_.Close();
    });
    EXPECT_EQ(Run(), IDCANCEL);
    EXPECT_EQ(OnDisk(), (Entries{"pain\ti", "sel\ti", "zut\ti"}));
    EXPECT_EQ(orta::ui::Headless().display_count(), 0);
    // Using at() makes a missing request fail the test with an exception, where [] on an empty
    // list would be undefined.
    const FileDialogRequest &r = driver_.FileDialogRequests().at(0);
    EXPECT_EQ(r.kind, FileDialogKind::kOpen);
    EXPECT_EQ(r.title, "Importer Dictionnaire");
    EXPECT_EQ(r.flags, 0x180Cu);
    EXPECT_EQ(r.defaultExtension, "txt");
    EXPECT_EQ(r.initialDirectory, dir_.path());
}

TEST_F(DictionaryDialogTest, TranslatedFilterChoosesItsSeparator) {
    // The translated filter has # where the file dialog needs zero bytes. Each # becomes a zero,
    // so the result is 14 + 1 + 5 + 1 = 21 bytes long.
    Start("", "StringTableName=Fr\n[Fr]\nImportFileFilterStr=Textes (*.txt)#*.txt#\n");
    LoadSettings();
    driver_.Then([&] {
        driver_.Click(KRLexDlg::kImportId);  // cancelled: no answer queued
        driver_.Close();
    });
    EXPECT_EQ(Run(), IDCANCEL);
    ASSERT_EQ(driver_.FileDialogRequests().size(), 1u);
    EXPECT_EQ(driver_.FileDialogRequests()[0].filter, std::string("Textes (*.txt)\0*.txt\0", 21));
    EXPECT_EQ(SplitFilterList(driver_.FileDialogRequests()[0].filter), (Entries{"Textes (*.txt)", "*.txt"}));
    // Cancelling the file dialog is not a failure, so nothing may be reported.
    EXPECT_TRUE(Messages().empty());
}

TEST_F(DictionaryDialogTest, FilesThatCannotBeUsedAreToldWithTheReason) {
    struct Case {
        const char *name;
        bool exporting;
        std::string path;
        std::string first;      // the message's first line
        // The full-disk case gives only the end of the reason, because the text before it names a
        // temporary file.
        std::string reasonEnd;  // how its reason ends (all of it, unless it names a temporary file)
        bool fullDisk = false;
    };
    const std::string missing = dir_.File("no/such/dir/x.txt");
    const std::string fifo = dir_.File("fifo.txt");
    const std::string huge = dir_.File("huge.txt");
    const std::string readOnly = dir_.File("read-only.txt");
    const std::string existing = dir_.File("existing.txt");
    // Nobody writes to this pipe, so an import that opened it and waited would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    WriteBytes(huge, "");
    // 16 << 20 is 16777216, the limit quoted in the expected message, and the extra byte is the
    // smallest size refused.
    ASSERT_EQ(truncate(huge.c_str(), (16 << 20) + 1), 0);  // one byte past what Import takes; sparse
    WriteBytes(readOnly, "kept\r\n");
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    WriteBytes(existing, "old\tiwords\r\n");
    // Export failures come in two kinds. A target refused before anything is written gives "Can't
    // open", and a write that breaks off gives "Can't write", which only the full-disk case
    // reaches.
    const Case cases[] = {
        {"import of a missing file", false, missing, "Can't open " + missing,
         "cannot open '" + missing + "': No such file or directory"},
        {"import of a directory", false, dir_.path(), "Can't open " + dir_.path(),
         "cannot read '" + dir_.path() + "': it is a directory"},
        {"import of a pipe, which is not waited on", false, fifo, "Can't open " + fifo,
         "cannot read '" + fifo + "': it is a pipe"},
        {"import of a device that never ends", false, "/dev/zero", "Can't open /dev/zero",
         "cannot read '/dev/zero': it is a device"},
        {"import of a file too large for a word list", false, huge, "Can't open " + huge,
         "cannot read '" + huge + "': it is larger than 16777216 bytes"},
        {"export into a missing folder", true, missing, "Can't open " + missing,
         "cannot create a temporary file beside '" + missing + "': No such file or directory"},
        {"export to a device", true, "/dev/full", "Can't open /dev/full",
         "cannot write '/dev/full': it is a device"},
        {"export to a pipe", true, fifo, "Can't open " + fifo, "cannot write '" + fifo + "': it is a pipe"},
        {"export to a read-only file", true, readOnly, "Can't open " + readOnly,
         "cannot write '" + readOnly + "': it is read-only"},
        {"export to a full disk", true, existing, "Can't write " + existing, ": No space left on device",
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Start("teh\tathe\r\n");
        // The listing is taken after Start has written its files, so any name added later comes
        // from the import or export itself.
        const std::vector<std::string> names = Names(dir_.path());
        driver_.AnswerNextFileDialog(c.path);
        driver_.Then([&] {
            // The limit is set right before the click so that it does not touch the files Start
            // writes. Four bytes are too few for the 10 bytes of "teh\tathe\r\n", so the export
            // breaks off partway.
            if (c.fullDisk) orta::kernel::LimitWriteSpace(4);
            driver_.Click(c.exporting ? KRLexDlg::kExportId : KRLexDlg::kImportId);
        });
        driver_.Then([&] {
            // The fault has to be gone before the next case's Start writes its files.
            orta::kernel::ClearFileFaults();
            driver_.Close();
        });
        EXPECT_EQ(Run(), IDCANCEL);
        EXPECT_TRUE(OneFailureShown(c.first, c.reasonEnd, "Edit dictionary"));
        // Nothing written anywhere: no temporary file left, the files that were there whole.
        EXPECT_EQ(OnDisk(), (Entries{"teh\tathe"}));
        EXPECT_EQ(Names(dir_.path()), names);
        EXPECT_EQ(ReadBytes(readOnly), "kept\r\n");
        EXPECT_EQ(ReadBytes(existing), "old\tiwords\r\n");
        EXPECT_EQ(orta::ui::Headless().display_count(), 0);
        state_.ResetSpellState();
        orta::ui::Headless().Clear();
    }
}

TEST_F(DictionaryDialogTest, ExportReplacesTheFileALinkNamesAndKeepsTheLink) {
    Start("teh\tathe\r\nzut\ti\r\n");
    ASSERT_EQ(mkdir(dir_.File("real").c_str(), 0755), 0);
    const std::string real = dir_.File("real/words.txt");
    const std::string link = dir_.File("words.txt");
    // These 35 bytes are longer than the 17 the export writes, so a file overwritten without being
    // shortened would show leftover text.
    WriteBytes(real, "an older and longer list of words\r\n");
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    // The link's target is relative, so it must be resolved from the folder of the link and not
    // from the working directory.
    ASSERT_EQ(symlink("real/words.txt", link.c_str()), 0);
    driver_.AnswerNextFileDialog(link);
    driver_.Then([&] {
        driver_.Click(KRLexDlg::kExportId);
        driver_.Close();
    });
    EXPECT_EQ(Run(), IDCANCEL);
    EXPECT_TRUE(Messages().empty());
    struct stat st;
    // lstat describes the link itself, where stat would follow it and report the file behind it.
    // An export that replaced the link with a plain file would fail here.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadBytes(real), "teh\tathe\r\nzut\ti\r\n");
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    // The mask drops the file type and keeps the permission bits. The new file has to take over
    // 0640 from the one it replaces.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // The listing of the real folder shows that no temporary file stayed beside the target.
    EXPECT_EQ(Names(dir_.File("real")), std::vector<std::string>{"words.txt"});
}

TEST_F(DictionaryDialogTest, FailedWritesOfTheDictionaryShowTheReason) {
    // The read-only case is a real file mode set before the editor runs; the other two are
    // switches of the file layer, set inside the step that clicks.
    enum class Fault { kReadOnly, kFullDisk, kRenameFails };
    struct Case {
        const char *name;
        int button;
        Fault fault;
        std::string first;
        std::string reasonEnd;
        std::string caption;
    };
    const std::string readOnly = "cannot write '" + user_ + "': it is read-only";
    // Add and delete use the caption "Edit dictionaries" and import uses "Edit dictionary", even
    // where the first line is the same, so the caption is a column of its own.
    const Case cases[] = {
        {"add to a read-only dictionary", KRLexDlg::kAddId, Fault::kReadOnly, "Can't add word", readOnly,
         "Edit dictionaries"},
        {"add on a full disk", KRLexDlg::kAddId, Fault::kFullDisk, "Can't add word",
         ": No space left on device", "Edit dictionaries"},
        {"delete from a read-only dictionary", KRLexDlg::kDeleteId, Fault::kReadOnly, "Can't delete word",
         readOnly, "Edit dictionaries"},
        {"delete whose new file can't take the old one's place", KRLexDlg::kDeleteId, Fault::kRenameFails,
         "Can't delete word", "cannot put the new file in the place of '" + user_ + "': Input/output error",
         "Edit dictionaries"},
        {"import into a read-only dictionary", KRLexDlg::kImportId, Fault::kReadOnly, "Can't add word",
         readOnly, "Edit dictionary"},
    };
    const std::string words = dir_.File("words.txt");
    // The file offers two words but exactly one message is expected, so the import has to stop at
    // the first word that can't be written.
    WriteBytes(words, "poivre sel");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Start("teh\tathe\r\nzut\ti\r\n");
        // The mode is changed after Start, which still has to write the dictionary.
        if (c.fault == Fault::kReadOnly) {
            ASSERT_EQ(chmod(user_.c_str(), 0444), 0);
        }
        if (c.button == KRLexDlg::kImportId) driver_.AnswerNextFileDialog(words);
        Entries shown;
        driver_.Then([&] {
            if (c.button == KRLexDlg::kAddId) driver_.SetText(KRLexDlg::kWordBoxId, "poivre");
        });
        driver_.Then([&] {
            if (c.fault == Fault::kFullDisk) orta::kernel::LimitWriteSpace(0);
            // The rename is the last step, with the new file already written, so this checks that
            // the old dictionary stays whole and the new file is cleaned up.
            if (c.fault == Fault::kRenameFails) orta::kernel::FailFileStep(orta::kernel::FileStep::kRename);
            driver_.Click(c.button);
        });
        driver_.Then([&] {
            orta::kernel::ClearFileFaults();
            // The list is read before closing to show that a failed write leaves the word list as
            // it was: neither poivre added nor teh removed.
            shown = driver_.Entries(KRLexDlg::kWordBoxId);
            driver_.Close();
        });
        EXPECT_EQ(Run(), IDCANCEL);
        EXPECT_TRUE(OneFailureShown(c.first, c.reasonEnd, c.caption));
        EXPECT_EQ(OnDisk(), (Entries{"teh\tathe", "zut\ti"}));
        EXPECT_EQ(shown, (Entries{"teh", "zut"}));
        // Nothing beside the dictionary but the lock every writer of it shares.
        EXPECT_EQ(Names(dir_.path()),
                  (std::vector<std::string>{"ORTA.INI", "user.tlx", "user.tlx.lock", "words.txt"}));
        // The file is made writable again because the next case's Start rewrites it.
        ASSERT_EQ(chmod(user_.c_str(), 0644), 0);
        state_.ResetSpellState();
        orta::ui::Headless().Clear();
    }
}

TEST_F(DictionaryDialogTest, WithoutTheDictionaryOpenAddAndImportReportTheFailure) {
    // The settings name a dictionary file that is not there: no lexicon of that path is open.
    WriteBytes(ini_, "[ORTA User]\nUserLexPath=" + dir_.path() + "\nUserLexFiles=gone.tlx\n");
    LoadSettings();
    // Messages raised while loading the settings are dropped, so that those counted at the end
    // come from the editor.
    orta::ui::Headless().Clear();
    const std::string file = dir_.File("words.txt");
    WriteBytes(file, "poivre sel");
    driver_.AnswerNextFileDialog(file);
    driver_.Then([&] {
        EXPECT_TRUE(driver_.Entries(KRLexDlg::kWordBoxId).empty());
        driver_.SetText(KRLexDlg::kWordBoxId, "poivre");
    });
    driver_.Then([&] {
        // The inputs are handled in the order given, so the message from Add comes before the one
        // from Import. Both are a single line, with no reason after it.
        driver_.Click(KRLexDlg::kAddId);
        driver_.Click(KRLexDlg::kImportId);
        driver_.Close();
    });
    EXPECT_EQ(Run(), IDCANCEL);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Can't add word | Edit dictionaries",
                                                    "Can't add word | Edit dictionary"}));
    // Neither attempt may create the missing dictionary.
    EXPECT_FALSE(orta_test::Exists(dir_.File("gone.tlx")));
}

}  // namespace
