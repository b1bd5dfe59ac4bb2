// orta-dialog-demo: shows one of the library's dialog templates in the terminal, with a few entries in
// the list and combo boxes it makes, and writes on exit (to --out FILE, else to standard output) what
// the controls held and what was clicked, in UTF-8:
//
//   click <id>                       each button clicked, in order (and "select <id> <index>" for lists)
//   open <path> | open cancelled     what the buttons that ask for a file got
//   focus <id>                       the control with the focus when the dialog ended
//   control <id> <class> "<text>" [check=<n>] [sel=<n> top=<n> entries=<a>|<b>...]
//   result <code>                    what the dialog ended with
//
// Usage: orta-dialog-demo <16000|16001|16002> [--out FILE] [--dir FOLDER] [--busy MS]
//
// The dictionary editor's Ajouter mot shows a message box, Importer... and Exporter... the file
// dialogs (starting in FOLDER); the check dialog's Suggérer works for MS milliseconds (800 unless
// told) under the wait cursor.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/file.h"
#include "platform/terminal/terminal_front_end.h"
#include "platform/text/cp1252.h"
#include "platform/window/dialog.h"
#include "resources/resources.h"

namespace {

using namespace orta::win;

// Ids of the boxes that OnInitDialog creates at run time; Act uses kWordList again to find the
// list that receives a new word.
constexpr int kWordList = 16003;
constexpr int kRuleCombo = 16004;
constexpr int kSuggestions = 16005;

// Keeps a control's text on one report line: CR, LF, quotes and backslashes are escaped, so a"b
// followed by a line feed becomes "a\"b\n". Going byte by byte after the conversion cannot split a
// character, since the bytes of a multi-byte UTF-8 character are all 0x80 or above and match none
// of the escaped ones.
std::string Quoted(const std::string &cp1252) {
    std::string out = "\"";
    for (const char c : orta::text::Cp1252ToUtf8(cp1252)) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

const char *ClassName(WindowClass cls) {
    switch (cls) {
        case WindowClass::kEdit:
            return "edit";
        case WindowClass::kListBox:
            return "list";
        case WindowClass::kComboBox:
            return "combo";
        case WindowClass::kButton:
            return "button";
        case WindowClass::kStatic:
            return "static";
        default:
            return "window";
    }
}

// Collects the report while it runs: WindowProc and Act append lines as things happen, and
// Snapshot adds the state of the controls just before the dialog ends. The caller reads report()
// once DoModal has returned.
class DemoDialog : public Dialog {
  public:
    DemoDialog(const DialogTemplate &tmpl, int id, std::string folder, int busyMs)
        : id_(id), folder_(std::move(folder)), busyMs_(busyMs) {
        InitModalIndirect(tmpl, kNoWindow);
    }

    const std::vector<std::string> &report() const { return report_; }

  protected:
    bool OnInitDialog() override {
        Dialog::OnInitDialog();
        if (id_ == orta::res::kDictionaryDialog) {
            // The rectangle holds left, top, right and bottom in dialog units, which Make
            // converts. LBS_SORT asks the list to order its entries, so the report need not give
            // them in the order written below.
            const HWND words = Make(WindowClass::kListBox, kWordList, {12, 24, 144, 80},
                                    WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_SORT);
            for (const char *w : {"beurre", "crème", "farine", "sucre", "œuf", "levure", "sel", "lait",
                                  "miel", "vanille", "cannelle", "amande"}) {
                Add(words, LB_ADDSTRING, w);
            }
            const HWND rules =
                Make(WindowClass::kComboBox, kRuleCombo, {12, 96, 144, 108}, CBS_DROPDOWNLIST | WS_TABSTOP);
            for (const char *r : {"Toujours remplacer", "Demander avant", "Ne jamais remplacer"})
                Add(rules, CB_ADDSTRING, r);
            SendMessage(rules, CB_SETCURSEL, 0);
        } else if (id_ == orta::res::kCheckDialog) {
            // The same misspelling must appear in the context text below, where it is searched for
            // and selected.
            SetText(16023, "farinne");
            const HWND list = Make(WindowClass::kListBox, kSuggestions, {15, 86, 181, 146},
                                   WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY);
            for (const char *s : {"farine", "farines", "fariné", "marine"})
                Add(list, LB_ADDSTRING, s);
            // The context pane, shown with the word selected.
            const HWND pane = GetDlgItem(16046);
            const std::string context =
                Cp("Mélangez la farinne et le sucre,\r\npuis ajoutez les œufs un à un.");
            SetWindowText(pane, context);
            ShowWindow(pane, true);
            EnableWindow(pane, true);
            // The search runs on the code page 1252 text, where a character is one byte, so the
            // result is a position the edit control understands. "é" counts once and the word is
            // found at 12, giving the selection 12 to 19; in UTF-8 it would be at 13.
            const auto at = context.find("farinne");
            SendMessage(pane, EM_SETSEL, at, static_cast<LPARAM>(at + 7));
            SetText(16006, "Tarte aux pommes");
            SetText(16038, "Consignes");
        } else if (id_ == orta::res::kOptionsDialog) {
            for (const int check : {16033, 16032, 16027})
                SendMessage(GetDlgItem(check), BM_SETCHECK, BST_CHECKED);
        }
        // By the Win32 dialog convention, true leaves the choice of the first focus to the
        // framework; nothing above sets one.
        return true;
    }

    // Sees each command ahead of the base class, so a click is recorded even when it ends the
    // dialog. The click line is pushed before Act runs, which keeps it ahead of whatever the
    // button then reports. Clicks that Act does not handle go on to Dialog, which is how OK and
    // Cancel reach OnOK and OnCancel.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND) {
            const int id = static_cast<int>(LowWord(wParam));
            const unsigned code = HighWord(wParam);
            // The class is tested as well as the code because notification codes are numbered per
            // control class: in Win32, LBN_SELCHANGE and CBN_SELCHANGE are both 1. Without the
            // test, a choice in the combo box would be recorded as one in a list.
            if (code == BN_CLICKED && GetWindowClass(GetDlgItem(id)) == WindowClass::kButton) {
                report_.push_back("click " + std::to_string(id));
                if (Act(id)) return 0;
            } else if (code == LBN_SELCHANGE && GetWindowClass(GetDlgItem(id)) == WindowClass::kListBox) {
                report_.push_back("select " + std::to_string(id) + " " +
                                  std::to_string(SendMessage(GetDlgItem(id), LB_GETCURSEL)));
            }
        }
        return Dialog::WindowProc(message, wParam, lParam);
    }

    // The snapshot comes before EndDialog, while the controls can still be asked for their
    // contents. OnCancel keeps the same order, so a cancelled dialog gives a full report too.
    void OnOK() override {
        Snapshot();
        EndDialog(IDOK);
    }
    void OnCancel() override {
        Snapshot();
        EndDialog(IDCANCEL);
    }

  private:
    static std::string Cp(const char *utf8) { return orta::text::FromUtf8(utf8).bytes; }

    // Takes the rectangle by value because MapDialogRect overwrites it with the converted one. It
    // needs the dialog's window, so it can be called from OnInitDialog on, not from the
    // constructor.
    HWND Make(WindowClass cls, int id, Rect units, std::uint32_t style) {
        MapDialogRect(GetSafeHwnd(), &units);
        return CreateControl(cls, style | WS_VISIBLE, "", units, id);
    }
    // The converted text lives until this function returns, so the pointer in the message is good
    // for the length of the SendMessage call and no longer.
    static void Add(HWND control, UINT message, const char *utf8) {
        const std::string text = Cp(utf8);
        SendMessage(control, message, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    void SetText(int id, const char *utf8) { SetWindowText(GetDlgItem(id), Cp(utf8)); }

    // What the demo's buttons do beyond being recorded; true when the click is fully handled.
    bool Act(int id) {
        // Each case below tests the dialog as well as the button id, so a number that turns up in
        // another template has no effect there.
        const bool dictionary = id_ == orta::res::kDictionaryDialog;
        if (dictionary && id == 16025) {
            // The word comes from an edit control and is already in code page 1252; the literal
            // put before it needs Cp, the word does not. An empty word still shows the box but is
            // not added to the list.
            const std::string word = GetWindowText(GetDlgItem(16049));
            orta::ui::CurrentUserInterface().ShowMessageBox(Cp("Mot ajouté : ") + word, "Dictionnaire");
            if (!word.empty())
                SendMessage(GetDlgItem(kWordList), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(word.c_str()));
            report_.push_back("message box closed");
            return true;
        }
        if (dictionary && (id == 16029 || id == 16030)) {
            FileDialogRequest request;
            request.kind = id == 16029 ? FileDialogKind::kOpen : FileDialogKind::kSave;
            request.owner = GetSafeHwnd();
            request.title = id == 16029 ? "Importer" : "Exporter";
            static const char kFilter[] = "Listes de mots (*.txt)\0*.txt\0Tous les fichiers (*.*)\0*.*\0";
            // The size is passed because a string built from the pointer alone would stop at the
            // first NUL, after the first description. sizeof also counts the terminator the
            // compiler adds, which is the second of the two NULs at the end.
            request.filter = std::string(kFilter, sizeof kFilter);  // the list ends with an empty text
            request.initialDirectory = folder_;
            request.defaultExtension = "txt";
            // Opening insists on a file that exists, saving asks before replacing one; both insist
            // on an existing folder.
            request.flags = id == 16029 ? (OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY)
                                        : (OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY);
            const std::optional<std::string> path = CurrentFileDialogs().Run(request);
            // The path is reported as the file system's bytes, without the conversion that control
            // texts get in Quoted. No value means the dialog was cancelled.
            report_.push_back((id == 16029 ? "open " : "save ") + (path ? *path : std::string("cancelled")));
            return true;
        }
        if (id_ == orta::res::kCheckDialog && id == 16018) {
            // A moment of work under the wait cursor.
            orta::ui::UserInterface &ui = orta::ui::CurrentUserInterface();
            // SetCursor hands back the shape it replaces, and that one is put back after the
            // sleep, so a cursor set by someone else is kept. The sleep blocks this thread, so the
            // dialog handles no input meanwhile.
            const orta::ui::Cursor previous = ui.SetCursor(orta::ui::Cursor::kWait);
            std::this_thread::sleep_for(std::chrono::milliseconds(busyMs_));
            ui.SetCursor(previous);
            return true;
        }
        // This button ends the dialog through OnOK, so the snapshot is taken and the result is
        // IDOK, as for the OK button.
        if (id_ == orta::res::kOptionsDialog && id == 16000) {
            OnOK();
            return true;
        }
        return false;
    }

    // Appends the focus line, then one line per child in the order GetChildren gives them. Both
    // ways of ending call it once, so these lines follow all the recorded clicks.
    void Snapshot() {
        report_.push_back("focus " + std::to_string(GetDlgCtrlID(GetFocus())));
        for (const HWND child : GetChildren(GetSafeHwnd())) {
            const WindowClass cls = GetWindowClass(child);
            std::string line = "control " + std::to_string(GetDlgCtrlID(child)) + " " + ClassName(cls) + " " +
                               Quoted(GetWindowText(child));
            // The button type is a number in the low bits of the style, not a flag of its own, so
            // it is masked out and compared whole; other kinds of button get no check field.
            if (cls == WindowClass::kButton && (GetWindowStyle(child) & BS_TYPEMASK) == BS_AUTOCHECKBOX) {
                line += " check=" + std::to_string(SendMessage(child, BM_GETCHECK));
            }
            if (cls == WindowClass::kListBox || cls == WindowClass::kComboBox) {
                const bool combo = cls == WindowClass::kComboBox;
                // By the Win32 convention the answer is -1 when nothing is selected, which the
                // report shows as sel=-1.
                line += " sel=" + std::to_string(SendMessage(child, combo ? CB_GETCURSEL : LB_GETCURSEL));
                if (!combo) line += " top=" + std::to_string(SendMessage(child, LB_GETTOPINDEX));
                line += " entries=";
                const LRESULT count = SendMessage(child, combo ? CB_GETCOUNT : LB_GETCOUNT);
                for (LRESULT i = 0; i < count; ++i) {
                    const auto index = static_cast<WPARAM>(i);
                    // The length leaves out the terminating NUL that the text message writes, so
                    // the buffer has one byte more and pop_back removes it: "sel" has length 3, is
                    // read into 4 bytes and ends as 3.
                    std::string entry(static_cast<std::size_t>(SendMessage(
                                          child, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, index)) +
                                          1,
                                      '\0');
                    SendMessage(child, combo ? CB_GETLBTEXT : LB_GETTEXT, index,
                                reinterpret_cast<LPARAM>(entry.data()));
                    entry.pop_back();
                    line += (i > 0 ? "|" : "") + orta::text::Cp1252ToUtf8(entry);
                }
            }
            report_.push_back(line);
        }
    }

    int id_;
    std::string folder_;
    int busyMs_;
    // UTF-8 lines without their line ends, in the order things happened; main adds the line ends.
    std::vector<std::string> report_;
};

int Usage() {
    std::cerr << "usage: orta-dialog-demo <16000|16001|16002> [--out FILE] [--dir FOLDER] [--busy MS]\n";
    return 2;
}

}  // namespace

// Exit status: 0 when the report was written, whichever way the dialog ended, 1 when the output
// file could not be written, 2 when the dialog never ran (bad arguments, unknown template, no
// terminal).
int main(int argc, char **argv) {
    if (argc < 2) return Usage();
    char *end = nullptr;
    const long id = std::strtol(argv[1], &end, 10);
    // Refuses an argument without digits and one with anything after them, such as "16000x".
    // Whether the number names a dialog is left to LoadDialogTemplate.
    if (end == argv[1] || *end != '\0') return Usage();
    std::string out;
    std::string folder = ".";
    int busyMs = 800;
    for (int i = 2; i < argc; ++i) {
        // An option given last, without its value, fails the i + 1 test and falls through to
        // Usage; otherwise ++i steps over the value.
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            out = argv[++i];
        } else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) {
            folder = argv[++i];
        } else if (std::strcmp(argv[i], "--busy") == 0 && i + 1 < argc) {
            busyMs = std::atoi(argv[++i]);
            if (busyMs < 0 || busyMs > 60000) return Usage();
        } else {
            return Usage();
        }
    }
    DialogTemplate tmpl;
    // Done before the terminal is taken over, so the error message appears on the ordinary screen.
    if (!orta::res::LoadDialogTemplate(static_cast<int>(id), &tmpl)) {
        std::cerr << "orta-dialog-demo: no dialog template " << argv[1] << "\n";
        return 2;
    }
    orta::term::TerminalFrontEnd front;
    if (!front.Start()) {
        std::cerr << "orta-dialog-demo: cannot start the terminal: standard input and output must be a "
                     "terminal of a known TERM type\n";
        return 2;
    }
    DemoDialog dialog(tmpl, static_cast<int>(id), folder, busyMs);
    const LRESULT result = dialog.DoModal();
    // The terminal is given back before anything is printed; the report may go to that same
    // terminal.
    front.Stop();

    std::ostringstream report;
    for (const std::string &line : dialog.report())
        report << line << "\n";
    report << "result " << result << "\n";
    if (out.empty()) {
        std::cout << report.str();
        return 0;
    }
    // Through the file layer, as every writer: a reader never sees half a report.
    orta::kernel::ReplacementFile file;
    // The steps must run in this order, and the first that fails stops the chain, so
    // LastFileError() gives the reason of that step.
    if (!file.Begin(out) || !file.Write(report.str()) || !file.Finish() || !file.Commit()) {
        std::cerr << "orta-dialog-demo: " << orta::kernel::LastFileError() << "\n";
        return 1;
    }
    return 0;
}
