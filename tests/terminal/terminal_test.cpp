// The terminal front end in a real terminal: the demo program runs in a tmux pane of fixed size, the
// test sends keys as a person would type them and reads the pane back. What the program saw is read
// from the report the demo writes when its dialog ends. Every wait polls the pane with a generous
// limit; each test has its own tmux server, so parallel runs never meet.

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/text/cp1252.h"
#include "resources/resources.h"
#include "support/log_file.h"
#include "support/test_files.h"
#include "support/tmux_pane.h"

namespace {

using orta_test::kPatience;
using orta_test::Pane;
using orta_test::Quote;
using orta_test::ReadBytes;
using orta_test::Screen;
using orta_test::TempDir;

// Starts the demo with the template id; its report goes to report.
void LaunchDemo(const Pane &pane, int id, const std::string &report, const std::string &folder,
                int cols = 100, int rows = 32, const std::string &options = "") {
    pane.Start(Quote(ORTA_DEMO_PATH) + " " + std::to_string(id) + " --out " + Quote(report) + " --dir " +
                   Quote(folder) + options,
               cols, rows);
}

// Lines of a report, once the demo has written it (whole: it is renamed into place).
std::vector<std::string> WaitForReport(const std::string &path) {
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < end) {
        if (orta_test::Exists(path)) {
            std::vector<std::string> lines;
            std::istringstream in(ReadBytes(path));
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
            return lines;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
}

bool HasLine(const std::vector<std::string> &lines, const std::string &line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The report line of one control, or empty.
std::string ControlLine(const std::vector<std::string> &lines, int id) {
    const std::string prefix = "control " + std::to_string(id) + " ";
    for (const std::string &line : lines) {
        if (line.rfind(prefix, 0) == 0) return line;
    }
    return {};
}

std::string Dump(const std::vector<std::string> &lines) {
    std::string out;
    for (const std::string &line : lines)
        out += line + "\n";
    return out;
}

int Round(int value, int unit) {
    return (value + unit / 2) / unit;
}

class TerminalTest : public ::testing::Test {
  protected:
    void StartDemo(int id, const std::string &waitFor) {
        LaunchDemo(pane_, id, report_, dir_.path());
        ASSERT_TRUE(pane_.WaitForText(waitFor)) << pane_.Capture().text;
    }
    std::vector<std::string> EndWithEscape() {
        pane_.Keys("Escape");
        return WaitForReport(report_);
    }
    // The screen cell of a template point given in dialog units, for the dialog whose frame's top left
    // corner is at frame: a unit is a quarter of a column across and an eighth of a line down.
    static std::pair<int, int> CellOf(std::pair<int, int> frame, int x, int y) {
        return {frame.first + 1 + Round(2 * y, 16), frame.second + 1 + Round(2 * x, 8)};
    }

    TempDir dir_;
    std::string report_ = dir_.File("report.txt");
    Pane pane_;
};

// Every static and button of the dictionary editor sits where its template puts it, inside a frame of
// the template's size with the caption in the title bar.
TEST_F(TerminalTest, DictionaryEditorKeepsTheLayoutOfItsTemplate) {
    orta::win::DialogTemplate tmpl;
    ASSERT_TRUE(orta::res::LoadDialogTemplate(orta::res::kDictionaryDialog, &tmpl));
    StartDemo(orta::res::kDictionaryDialog, "Dictionnaire");
    const Screen screen = pane_.Capture();
    const auto frame = screen.Find("┌ Dictionnaire");
    ASSERT_GE(frame.first, 0) << screen.text;
    const int width = Round(2 * tmpl.rect.right - 2 * tmpl.rect.left, 8);
    const int height = Round(2 * tmpl.rect.bottom - 2 * tmpl.rect.top, 16);
    EXPECT_EQ(screen.At(frame.first, frame.second + width + 1), "┐") << screen.text;
    EXPECT_EQ(screen.At(frame.first + height + 1, frame.second), "└") << screen.text;
    EXPECT_EQ(screen.At(frame.first + height + 1, frame.second + width + 1), "┘") << screen.text;
    int checked = 0;
    for (const orta::win::DialogItem &item : tmpl.items) {
        SCOPED_TRACE(item.id);
        const auto at = CellOf(frame, item.rect.left, item.rect.top);
        const std::string text = orta::text::Cp1252ToUtf8(item.text);
        if (item.cls == orta::win::WindowClass::kStatic) {
            // The label begins at the template's point (one line high: it is not wrapped).
            EXPECT_EQ(screen.At(at.first, at.second, 6), text.substr(0, 6)) << screen.text;
            ++checked;
        } else if (item.cls == orta::win::WindowClass::kButton) {
            // The button fills its width from the template's point, its label inside.
            const int cols = Round(2 * item.rect.right, 8) - Round(2 * item.rect.left, 8);
            const int row =
                at.first + (Round(2 * item.rect.bottom, 16) - Round(2 * item.rect.top, 16) - 1) / 2;
            const std::string drawn = screen.At(row, at.second, cols);
            EXPECT_NE(drawn.find(text), std::string::npos) << drawn << "\n" << screen.text;
            EXPECT_TRUE(drawn.front() == '[' || drawn.front() == '<') << drawn;
            EXPECT_EQ(screen.At(row, at.second - 1), " ") << "the button starts where the template says";
            ++checked;
        } else if (item.cls == orta::win::WindowClass::kEdit) {
            EXPECT_EQ(
                screen.At(at.first + (Round(2 * item.rect.bottom, 16) - Round(2 * item.rect.top, 16) - 1) / 2,
                          at.second),
                "[");
            ++checked;
        }
    }
    EXPECT_EQ(checked, static_cast<int>(tmpl.items.size()));
    // The default button is marked, the others are plain.
    EXPECT_TRUE(screen.Has("<   Fermer    >")) << screen.text;
    EXPECT_TRUE(screen.Has("[ Ajouter mot ]")) << screen.text;
    const auto report = EndWithEscape();
    EXPECT_TRUE(HasLine(report, "result 2")) << Dump(report);
}

// Tab and Shift-Tab walk the tab stops in template order; the terminal cursor shows the focus.
TEST_F(TerminalTest, TabMovesTheFocusThroughTheTabStopsInOrder) {
    StartDemo(orta::res::kDictionaryDialog, "Ajouter mot");
    const Screen screen = pane_.Capture();
    const auto field = screen.Find("Mot de substitution");
    const auto add = screen.Find("Ajouter mot");
    const auto import = screen.Find("Importer...");
    const auto remove = screen.Find("Supprimer mot");
    ASSERT_GE(add.first, 0) << screen.text;
    // The caret of the empty word field, just inside its bracket, one line under the label.
    EXPECT_TRUE(pane_.WaitForCursor({field.first + 1, field.second + 1})) << pane_.Capture().text;
    pane_.Keys("Tab");
    EXPECT_TRUE(pane_.WaitForCursor(add));
    pane_.Keys("Tab");
    EXPECT_TRUE(pane_.WaitForCursor(import));
    pane_.Keys("Tab");
    EXPECT_TRUE(pane_.WaitForCursor(remove));
    pane_.Keys("BTab");
    EXPECT_TRUE(pane_.WaitForCursor(import));
    const auto report = EndWithEscape();
    EXPECT_TRUE(HasLine(report, "focus 16029")) << Dump(report);
    EXPECT_TRUE(HasLine(report, "result 2")) << Dump(report);
}

// Space toggles the check box with the focus and nothing else.
TEST_F(TerminalTest, SpaceTogglesTheFocusedCheckBox) {
    StartDemo(orta::res::kOptionsDialog, "[ ] Description");
    EXPECT_TRUE(pane_.Capture().Has("[x] Nom"));
    pane_.Keys("Tab Space");
    ASSERT_TRUE(pane_.WaitForText("[x] Description")) << pane_.Capture().text;
    pane_.Keys("Space");
    ASSERT_TRUE(pane_.WaitForText("[ ] Description")) << pane_.Capture().text;
    pane_.Keys("Space");
    ASSERT_TRUE(pane_.WaitForText("[x] Description")) << pane_.Capture().text;
    const Screen screen = pane_.Capture();
    EXPECT_TRUE(screen.Has("[x] Nom")) << screen.text;
    EXPECT_TRUE(screen.Has("[ ] Auteur")) << screen.text;
    const auto report = EndWithEscape();
    EXPECT_EQ(ControlLine(report, 16035), "control 16035 button \" Description\" check=1") << Dump(report);
    EXPECT_EQ(ControlLine(report, 16033), "control 16033 button \" Nom\" check=1") << Dump(report);
    EXPECT_EQ(ControlLine(report, 16028), "control 16028 button \" Auteur\" check=0") << Dump(report);
}

// Typed text, with the editing keys, reaches the program in code page 1252; a character the code page
// cannot hold is refused where the user sees it, and a long text scrolls inside its field.
TEST_F(TerminalTest, TypedTextReachesTheProgramAndWhatCannotBeHeldIsRefused) {
    StartDemo(orta::res::kDictionaryDialog, "Ajouter mot");
    pane_.Type("farinne");
    ASSERT_TRUE(pane_.WaitForText("[farinne ")) << pane_.Capture().text;
    pane_.Keys("Left Left BSpace Home");
    pane_.Type("la pâte € ");
    ASSERT_TRUE(pane_.WaitForText("[la pâte € farine ")) << pane_.Capture().text;
    pane_.Type("日");
    ASSERT_TRUE(pane_.WaitForText("Caractère refusé : « 日 »")) << pane_.Capture().text;
    EXPECT_TRUE(pane_.Capture().Has("[la pâte € farine ")) << pane_.Capture().text;
    pane_.Keys("End");
    pane_.Type(" et le beurre doux bien froid");
    // The field is 31 columns wide: its start scrolls out of view and the caret stays in it.
    ASSERT_TRUE(pane_.WaitForText("le beurre doux bien froid ]")) << pane_.Capture().text;
    EXPECT_FALSE(pane_.Capture().Has("la pâte")) << pane_.Capture().text;
    const auto report = EndWithEscape();
    EXPECT_EQ(ControlLine(report, 16049),
              "control 16049 edit \"la pâte € farine et le beurre doux bien froid\"")
        << Dump(report);
}

// Arrows and the Page keys move the selection of a list box, which scrolls to keep it in view; the
// program gets the same notifications a click gives.
TEST_F(TerminalTest, ArrowsMoveTheListSelectionAndTheListScrolls) {
    StartDemo(orta::res::kDictionaryDialog, "amande");
    // The word list is the seventh tab stop (it is made after the template's controls).
    pane_.Keys("Tab Tab Tab Tab Tab Tab Down Down Down");
    ASSERT_TRUE(pane_.WaitForText(">cannelle")) << pane_.Capture().text;
    EXPECT_TRUE(pane_.Capture().Has(" amande")) << pane_.Capture().text;
    pane_.Keys("End");
    ASSERT_TRUE(pane_.WaitForText(">œuf")) << pane_.Capture().text;
    EXPECT_FALSE(pane_.Capture().Has("amande")) << "scrolled: " << pane_.Capture().text;
    pane_.Keys("Up");
    ASSERT_TRUE(pane_.WaitForText(">vanille")) << pane_.Capture().text;
    const auto report = EndWithEscape();
    EXPECT_TRUE(HasLine(report, "select 16003 0")) << Dump(report);
    EXPECT_TRUE(HasLine(report, "select 16003 11")) << Dump(report);
    const std::string list = ControlLine(report, 16003);
    EXPECT_NE(list.find(" sel=10 top=7 "), std::string::npos) << list;
}

// A drop-down combo box: arrows choose the next entry at once; F4 opens its list, where arrows move
// and Return chooses, and Escape closes the list without leaving the dialog.
TEST_F(TerminalTest, ComboBoxChoosesFromItsDropDownList) {
    StartDemo(orta::res::kDictionaryDialog, "[Toujours remplacer");
    pane_.Keys("Tab Tab Tab Tab Tab Tab Tab Down");
    ASSERT_TRUE(pane_.WaitForText("[Demander avant")) << pane_.Capture().text;
    pane_.Keys("F4");
    ASSERT_TRUE(pane_.WaitForText("Ne jamais remplacer")) << pane_.Capture().text;
    EXPECT_TRUE(pane_.Capture().Has("Toujours remplacer")) << pane_.Capture().text;
    pane_.Keys("Down Enter");
    ASSERT_TRUE(pane_.WaitFor([](const Screen &s) { return s.Has("[Ne jamais") && !s.Has("Toujours"); }))
        << pane_.Capture().text;
    pane_.Keys("F4");
    ASSERT_TRUE(pane_.WaitForText("Toujours remplacer")) << pane_.Capture().text;
    pane_.Keys("Up Escape");
    ASSERT_TRUE(pane_.WaitFor([](const Screen &s) { return !s.Has("Toujours") && s.Has("Ajouter mot"); }))
        << pane_.Capture().text;
    const auto report = EndWithEscape();
    EXPECT_NE(ControlLine(report, 16004).find(" sel=2 "), std::string::npos) << Dump(report);
    EXPECT_TRUE(HasLine(report, "result 2")) << Dump(report);
}

// Return presses the focused push button; the message box it opens is drawn over the dialog and
// answered with Return, and the dialog goes on.
TEST_F(TerminalTest, MessageBoxIsAnsweredWithReturn) {
    StartDemo(orta::res::kDictionaryDialog, "Ajouter mot");
    pane_.Type("miel");
    pane_.Keys("Tab Enter");
    ASSERT_TRUE(pane_.WaitForText("Mot ajouté : miel")) << pane_.Capture().text;
    EXPECT_TRUE(pane_.Capture().Has("<   OK   >")) << pane_.Capture().text;
    pane_.Keys("Enter");
    ASSERT_TRUE(pane_.WaitFor([](const Screen &s) { return !s.Has("Mot ajouté") && s.Has("Ajouter mot"); }))
        << pane_.Capture().text;
    const auto report = EndWithEscape();
    EXPECT_TRUE(HasLine(report, "click 16025")) << Dump(report);
    EXPECT_TRUE(HasLine(report, "message box closed")) << Dump(report);
    EXPECT_NE(ControlLine(report, 16003).find("miel|miel"), std::string::npos) << Dump(report);
    EXPECT_TRUE(HasLine(report, "result 2")) << Dump(report);
}

// Escape cancels, Return with the focus on a field clicks the default button.
TEST_F(TerminalTest, EscapeCancelsAndReturnClicksTheDefaultButton) {
    struct Case {
        std::string keys;
        std::vector<std::string> want;
    };
    const std::vector<Case> cases = {
        {"Escape", {"focus 16033", "result 2"}},
        {"Enter", {"click 16000", "result 1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        TempDir dir;
        Pane pane;
        LaunchDemo(pane, orta::res::kOptionsDialog, dir.File("report.txt"), dir.path());
        ASSERT_TRUE(pane.WaitForText("Terminer")) << pane.Capture().text;
        pane.Keys(c.keys);
        const auto report = WaitForReport(dir.File("report.txt"));
        for (const std::string &line : c.want)
            EXPECT_TRUE(HasLine(report, line)) << line << "\n" << Dump(report);
    }
}

// A terminal smaller than the dialogs need says so, and the dialog appears once it is large enough.
TEST_F(TerminalTest, SmallTerminalShowsAMessageUntilItGrows) {
    LaunchDemo(pane_, orta::res::kOptionsDialog, report_, dir_.path(), 80, 24);
    ASSERT_TRUE(pane_.WaitForText("trop petit")) << pane_.Capture().text;
    EXPECT_TRUE(pane_.Capture().Has("100 colonnes et 32 lignes")) << pane_.Capture().text;
    EXPECT_FALSE(pane_.Capture().Has("Options")) << pane_.Capture().text;
    pane_.Resize(100, 32);
    ASSERT_TRUE(pane_.WaitForText("┌ Options")) << pane_.Capture().text;
    EXPECT_FALSE(pane_.Capture().Has("trop petit")) << pane_.Capture().text;
    const auto report = EndWithEscape();
    EXPECT_TRUE(HasLine(report, "result 2")) << Dump(report);
}

// The open-file dialog starts in the folder it is given, lists its folders and the files the filter
// takes, refuses a name that does not exist, and gives the path of the file picked.
TEST_F(TerminalTest, OpenFileDialogHonoursFolderFilterAndMustExist) {
    orta_test::WriteBytes(dir_.File("mots.txt"), "miel\n");
    orta_test::WriteBytes(dir_.File("notes.csv"), "a;b\n");
    ASSERT_EQ(mkdir(dir_.File("recettes").c_str(), 0755), 0);
    StartDemo(orta::res::kDictionaryDialog, "Importer...");
    pane_.Keys("Tab Tab Enter");
    ASSERT_TRUE(pane_.WaitForText("┌ Importer")) << pane_.Capture().text;
    Screen screen = pane_.Capture();
    EXPECT_TRUE(screen.Has(dir_.path())) << screen.text;
    EXPECT_TRUE(screen.Has(" recettes/")) << screen.text;
    EXPECT_TRUE(screen.Has(" mots.txt")) << screen.text;
    EXPECT_FALSE(screen.Has("notes.csv")) << "the filter is *.txt: " << screen.text;
    pane_.Type("absent");
    pane_.Keys("Enter");
    ASSERT_TRUE(pane_.WaitForText("introuvable")) << pane_.Capture().text;
    EXPECT_TRUE(pane_.Capture().Has("absent.txt"))
        << "the default extension is added: " << pane_.Capture().text;
    pane_.Keys("Enter");
    ASSERT_TRUE(pane_.WaitFor([](const Screen &s) { return !s.Has("introuvable"); })) << pane_.Capture().text;
    // Alt and the mnemonic of the list's label put the focus in the list; down to the file (after ".."
    // and the folder), then Return.
    pane_.Keys("M-c");
    const auto first = pane_.Capture().Find(" ../");
    ASSERT_TRUE(pane_.WaitForCursor(first)) << pane_.Capture().text;
    pane_.Keys("Down Down Down");
    ASSERT_TRUE(pane_.WaitForText(">mots.txt")) << pane_.Capture().text;
    pane_.Keys("Enter");
    ASSERT_TRUE(pane_.WaitFor([](const Screen &s) { return !s.Has("┌ Importer"); })) << pane_.Capture().text;
    const auto report = EndWithEscape();
    EXPECT_TRUE(HasLine(report, "open " + dir_.File("mots.txt"))) << Dump(report);
}

// The save-file dialog adds the default extension and asks before replacing a file; No (the default)
// keeps the dialog open, and a new name is given back.
TEST_F(TerminalTest, SaveFileDialogAsksBeforeReplacing) {
    orta_test::WriteBytes(dir_.File("mots.txt"), "miel\n");
    StartDemo(orta::res::kDictionaryDialog, "Exporter...");
    pane_.Keys("Tab Tab Tab Tab Enter");
    ASSERT_TRUE(pane_.WaitForText("┌ Exporter")) << pane_.Capture().text;
    pane_.Type("mots");
    pane_.Keys("Enter");
    ASSERT_TRUE(pane_.WaitForText("existe déjà")) << pane_.Capture().text;
    pane_.Keys("Enter");
    ASSERT_TRUE(pane_.WaitFor([](const Screen &s) { return !s.Has("existe déjà") && s.Has("┌ Exporter"); }))
        << pane_.Capture().text;
    pane_.Keys("BSpace BSpace BSpace BSpace");
    pane_.Type("neuf");
    pane_.Keys("Enter");
    ASSERT_TRUE(pane_.WaitFor([](const Screen &s) { return !s.Has("┌ Exporter"); })) << pane_.Capture().text;
    const auto report = EndWithEscape();
    EXPECT_TRUE(HasLine(report, "save " + dir_.File("neuf.txt"))) << Dump(report);
    EXPECT_EQ(ReadBytes(dir_.File("mots.txt")), "miel\n");
}

// The mouse: a click on a check box toggles it and takes the focus, a click on an entry selects it,
// a click on the close box ends the dialog as Escape does.
TEST_F(TerminalTest, MouseClicksReachTheControls) {
    StartDemo(orta::res::kDictionaryDialog, "amande");
    pane_.Click(pane_.Capture().Find("crème"));
    ASSERT_TRUE(pane_.WaitForText(">crème")) << pane_.Capture().text;
    pane_.Click(pane_.Capture().Find("[x]"));
    const auto report = WaitForReport(report_);
    EXPECT_TRUE(HasLine(report, "select 16003 3")) << Dump(report);
    EXPECT_TRUE(HasLine(report, "focus 16003")) << Dump(report);
    EXPECT_TRUE(HasLine(report, "result 2")) << Dump(report);

    TempDir dir;
    Pane options;
    LaunchDemo(options, orta::res::kOptionsDialog, dir.File("report.txt"), dir.path());
    ASSERT_TRUE(options.WaitForText("[ ] Source")) << options.Capture().text;
    options.Click(options.Capture().Find("Source"));
    ASSERT_TRUE(options.WaitForText("[x] Source")) << options.Capture().text;
    options.Keys("Escape");
    const auto optionsReport = WaitForReport(dir.File("report.txt"));
    EXPECT_EQ(ControlLine(optionsReport, 16048), "control 16048 button \" Source\" check=1")
        << Dump(optionsReport);
    EXPECT_TRUE(HasLine(optionsReport, "focus 16048")) << Dump(optionsReport);
}

// While the program is busy under the wait cursor, the screen says so; the mark goes when it is done.
TEST_F(TerminalTest, BusyCursorIsShownWhileItIsOn) {
    LaunchDemo(pane_, orta::res::kCheckDialog, report_, dir_.path(), 100, 32, " --busy 3000");
    ASSERT_TRUE(pane_.WaitForText("Suggérer")) << pane_.Capture().text;
    EXPECT_FALSE(pane_.Capture().Has("Patientez"));
    pane_.Click(pane_.Capture().Find("Suggérer"));
    ASSERT_TRUE(pane_.WaitForText("Patientez")) << pane_.Capture().text;
    ASSERT_TRUE(pane_.WaitFor([](const Screen &s) { return !s.Has("Patientez"); })) << pane_.Capture().text;
    const auto report = EndWithEscape();
    EXPECT_TRUE(HasLine(report, "click 16018")) << Dump(report);
}

}  // namespace
