// The terminal's own dialogs, built at run time on the dialog framework so that they are drawn and
// driven like any other: the message box, the yes-or-no question and the open-file and save-file
// dialog. Paths are the file system's bytes; what the dialog shows of them is code page 1252.

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/terminal/terminal_front_end.h"
#include "platform/text/cp1252.h"
#include "platform/window/dialog.h"

namespace orta::term {

using namespace orta::win;

namespace {

namespace fs = std::filesystem;

// One line is 8 dialog units, one character 4.
constexpr int kUnitsPerLine = 8;
constexpr int kUnitsPerColumn = 4;
// Columns at which BoxDialog wraps its text; a long title can still make the box wider.
constexpr int kBoxTextWidth = 60;
// A folder with more entries than this shows the first ones only.
constexpr std::size_t kMaxEntries = 5000;
constexpr const char *kDefaultCaption = "ORTA";

constexpr std::uint32_t kBoxStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

// Places a control by character cells and converts to dialog units. The rectangle holds right and
// bottom edges, not sizes: column 50, row 22, 13 columns by 1 row becomes {200, 176, 252, 184}.
DialogItem Item(WindowClass cls, int id, const std::string &text, int col, int row, int cols, int rows,
                std::uint32_t style) {
    return {cls,
            id,
            text,
            {col * kUnitsPerColumn, row * kUnitsPerLine, (col + cols) * kUnitsPerColumn,
             (row + rows) * kUnitsPerLine},
            WS_CHILD | WS_VISIBLE | style};
}

// A box raised from inside a dialog, such as the file dialog's warnings, belongs to that dialog;
// the main window is the parent when no modal dialog is running.
HWND ParentForNewDialog() {
    const HWND active = Dialog::ActiveModalDialog();
    return active != kNoWindow ? active : GetMainWindow();
}

// The message box and the question: a text and one or two buttons.
class BoxDialog : public Dialog {
  public:
    BoxDialog(const std::string &text, const std::string &caption, bool question) : question_(question) {
        const std::vector<TextLine> lines = WrapText(text, kBoxTextWidth);
        int textCols = 1;
        for (const TextLine &line : lines)
            textCols = std::max(textCols, static_cast<int>(line.length));
        const std::string title = caption.empty() ? kDefaultCaption : caption;
        // The widest of the text, the title with 8 spare columns and the minimum for the buttons,
        // plus 4 for margins. A one-line question of 11 characters titled "ORTA" gives max(11, 12,
        // 24) + 4 = 28 columns, with the buttons starting at columns 3 and 15. The pair spans 22
        // columns around the middle, which the minimum of 24 leaves room for.
        const int cols = std::max({textCols, static_cast<int>(title.size()) + 8, question ? 24 : 12}) + 4;
        const int textRows = std::max(static_cast<int>(lines.size()), 1);
        DialogTemplate t;
        t.caption = title;
        t.style = kBoxStyle;
        t.rect = {0, 0, cols * kUnitsPerColumn, (textRows + 4) * kUnitsPerLine};
        t.items.push_back(Item(WindowClass::kStatic, -1, text, 2, 1, textCols, textRows, 0));
        // The text starts on row 1 and one blank row follows it: a single line puts the buttons on
        // row 3 of a box 5 rows high.
        const int row = textRows + 2;
        if (question) {
            t.items.push_back(Item(WindowClass::kButton, IDYES, "&Oui", cols / 2 - 11, row, 10, 1,
                                   BS_PUSHBUTTON | WS_TABSTOP));
            t.items.push_back(Item(WindowClass::kButton, IDNO, "&Non", cols / 2 + 1, row, 10, 1,
                                   BS_DEFPUSHBUTTON | WS_TABSTOP));
            // IDYES and IDNO are not the ids that OnOK and OnCancel answer to, so each needs a
            // handler that ends the dialog with its own id.
            OnCommand(IDYES, BN_CLICKED, [this] { EndDialog(IDYES); });
            OnCommand(IDNO, BN_CLICKED, [this] { EndDialog(IDNO); });
        } else {
            t.items.push_back(Item(WindowClass::kButton, IDOK, "OK", (cols - 10) / 2, row, 10, 1,
                                   BS_DEFPUSHBUTTON | WS_TABSTOP));
        }
        InitModalIndirect(t, ParentForNewDialog());
    }

  protected:
    bool OnInitDialog() override {
        Dialog::OnInitDialog();
        // The question starts on No, the answer that changes nothing.
        if (question_) SetFocus(GetDlgItem(IDNO));
        return false;
    }

  private:
    bool question_;
};

// Whether name matches one of the patterns ("*.txt;*.lst"); "*.*" matches every name, dotted or not.
bool Matches(const std::string &name, const std::vector<std::string> &patterns) {
    for (const std::string &pattern : patterns) {
        // Tested apart because fnmatch takes the dot of "*.*" literally and would refuse a name
        // without one, such as "Makefile".
        if (pattern == "*.*" || pattern == "*") return true;
        // FNM_CASEFOLD lets "*.txt" match "NOTES.TXT" as well.
        if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
    }
    return false;
}

// Cuts the list at semicolons, trims spaces and drops empty pieces: "*.txt; *.lst;" gives two
// patterns. The result is never empty, since a list without a pattern becomes "*", which matches
// every name.
std::vector<std::string> SplitPatterns(const std::string &list) {
    std::vector<std::string> patterns;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        std::string p = list.substr(start, end - start);
        // A piece made of spaces finds no other character, and erasing up to npos empties it. The
        // next line then gets npos again, and npos + 1 wraps to 0, which is a valid position in an
        // empty string.
        p.erase(0, p.find_first_not_of(' '));
        p.erase(p.find_last_not_of(' ') + 1);
        if (!p.empty()) patterns.push_back(p);
        start = end + 1;
    }
    if (patterns.empty()) patterns.push_back("*");
    return patterns;
}

// The code page 1252 form of a file system name, or of one of this file's own texts.
std::string Shown(const std::string &bytes) {
    return text::FromUtf8(bytes).bytes;
}

// Resolves "." and ".." from the text alone, without looking at links, and removes the slash
// lexically_normal can leave at the end: "/home/u/.." becomes "/home/", then "/home". The root
// keeps its slash, which FillEntries relies on when it compares with "/".
std::string Normal(const fs::path &path) {
    std::string s = path.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s.empty() ? "/" : s;
}

bool IsDirectory(const std::string &path) {
    // With an error code the test does not throw on a file system error; a path that cannot be
    // examined counts as no directory.
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// folder_ and patterns_ decide what the list shows, and FillEntries rebuilds it from them. A new
// folder or type goes through Refresh, which takes the patterns from the type; a pattern typed by
// the user goes straight to FillEntries. OnOK ends the dialog with a result only after its checks
// pass; until then it returns and the dialog stays open.
class FileDialog : public Dialog {
  public:
    FileDialog(TerminalFrontEnd &front, const FileDialogRequest &request) : front_(front), request_(request) {
        const bool save = request.kind == FileDialogKind::kSave;
        title_ = !request.title.empty() ? request.title : (save ? "Enregistrer sous" : "Ouvrir");
        const std::vector<std::string> filter = SplitFilterList(request.filter);
        // The list alternates description and pattern; a last description without a pattern is
        // left out.
        for (std::size_t i = 0; i + 1 < filter.size(); i += 2)
            filters_.emplace_back(filter[i], filter[i + 1]);
        if (filters_.empty()) filters_.emplace_back("Tous les fichiers (*)", "*");
        // The request counts filters from 1, filterIndex_ from 0: with two filters, 0 becomes 0
        // and 5 becomes 1. The fallback above has to come first, since clamp needs at least one
        // filter for a valid range.
        filterIndex_ = std::clamp(request.filterIndex, 1, static_cast<int>(filters_.size())) - 1;

        DialogTemplate t;
        t.caption = title_;
        t.style = kBoxStyle;
        t.rect = {0, 0, 80 * kUnitsPerColumn, 24 * kUnitsPerLine};
        t.items = {
            Item(WindowClass::kStatic, kFolderLabel, "Dossier :", 2, 1, 16, 1, 0),
            Item(WindowClass::kStatic, kFolder, "", 19, 1, 59, 1, 0),
            Item(WindowClass::kStatic, kNameLabel, "&Nom du fichier :", 2, 3, 16, 1, 0),
            Item(WindowClass::kEdit, kName, "", 19, 3, 59, 1, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP),
            Item(WindowClass::kStatic, kEntriesLabel, "&Contenu :", 2, 5, 16, 1, 0),
            Item(WindowClass::kListBox, kEntries, "", 2, 6, 76, 13,
                 WS_BORDER | WS_VSCROLL | LBS_NOTIFY | WS_TABSTOP),
            Item(WindowClass::kStatic, kTypeLabel, "&Type :", 2, 20, 16, 1, 0),
            Item(WindowClass::kComboBox, kType, "", 19, 20, 59, 1, CBS_DROPDOWNLIST | WS_TABSTOP),
            Item(WindowClass::kButton, IDOK, save ? "&Enregistrer" : "&Ouvrir", 50, 22, 13, 1,
                 BS_DEFPUSHBUTTON | WS_TABSTOP),
            Item(WindowClass::kButton, IDCANCEL, "Annuler", 65, 22, 13, 1, BS_PUSHBUTTON | WS_TABSTOP),
        };
        InitModalIndirect(t, request.owner != kNoWindow ? request.owner : ParentForNewDialog());
        OnCommand(kEntries, LBN_SELCHANGE, [this] { EntryChosen(); });
        OnCommand(kEntries, LBN_DBLCLK, [this] { EntryOpened(); });
        // Refresh takes the patterns from the chosen type again, so a pattern typed in the name
        // field is dropped here.
        OnCommand(kType, CBN_SELCHANGE, [this] {
            const int index = static_cast<int>(SendMessage(GetDlgItem(kType), CB_GETCURSEL));
            if (index >= 0 && index < static_cast<int>(filters_.size())) filterIndex_ = index;
            Refresh();
        });
    }

    const std::optional<std::string> &result() const { return result_; }

  protected:
    bool OnInitDialog() override {
        Dialog::OnInitDialog();
        const HWND type = GetDlgItem(kType);
        // Added in the order of filters_ to a box without a sort style, so the box's index is also
        // the index in filters_; the handler of kType depends on that.
        for (const auto &[description, pattern] : filters_)
            SendMessage(type, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(description.c_str()));
        SendMessage(type, CB_SETCURSEL, static_cast<WPARAM>(filterIndex_));
        // The folder to start in: the one asked for, else the initial name's, else the current one.
        const fs::path name(request_.fileName);
        std::error_code ec;
        std::string folder = request_.initialDirectory;
        if (folder.empty() && name.has_parent_path()) folder = name.parent_path().string();
        // A folder that does not exist is replaced by the current one, and by the root if that
        // cannot be found either.
        if (folder.empty() || !IsDirectory(folder)) folder = fs::current_path(ec).string();
        if (folder.empty()) folder = "/";
        // folder_ has to be absolute, because typed names are joined to it and ".." is resolved by
        // text: "." with /home/u as the current directory becomes "/home/u/.", then "/home/u".
        folder_ = Normal(fs::absolute(folder, ec));
        if (!request_.fileName.empty()) SetName(name.filename().string());
        Refresh();
        SetFocus(GetDlgItem(kName));
        // 0 and -1 select the whole text in the Win32 convention, so typing replaces the suggested
        // name.
        SendMessage(GetDlgItem(kName), EM_SETSEL, 0, -1);
        // By the same convention, false keeps the focus just set on the name field.
        return false;
    }

    bool PreTranslateMessage(const Msg &msg) override {
        // Return on a folder in the list opens it.
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN && GetFocus() == GetDlgItem(kEntries)) {
            const int index = static_cast<int>(SendMessage(GetDlgItem(kEntries), LB_GETCURSEL));
            if (index >= 0 && index < static_cast<int>(entries_.size()) && entries_[index].folder) {
                EntryOpened();
                return true;
            }
        }
        return Dialog::PreTranslateMessage(msg);
    }

    void OnOK() override {
        const std::string typed = GetWindowText(GetDlgItem(kName));
        if (typed.empty()) return;
        // The name as the file system spells it: the entry picked, or the typed text in UTF-8.
        const std::string raw = typed == Shown(pickedRaw_) ? pickedRaw_ : text::Cp1252ToUtf8(typed);
        if (raw.find_first_of("*?") != std::string::npos) {
            // A pattern typed in the name field filters the list.
            patterns_ = SplitPatterns(raw);
            // Clears pickedRaw_ along with the field. FillEntries follows instead of Refresh,
            // which would overwrite the typed pattern with the type's.
            SetName("");
            FillEntries();
            return;
        }
        fs::path path = raw.front() == '/' ? fs::path(raw) : fs::path(folder_) / raw;
        std::string full = Normal(path);
        // A folder is entered, not returned: ".." typed in /home/u leads to /home. This comes
        // before the extension is added, so a folder named "mots" is not taken for "mots.txt".
        if (IsDirectory(full)) {
            folder_ = full;
            SetName("");
            Refresh();
            return;
        }
        // A name with a dot anywhere keeps its spelling: with "txt" as the default, "mots" becomes
        // "mots.txt" and "mots.lst" stays.
        if (!request_.defaultExtension.empty() &&
            fs::path(full).filename().string().find('.') == std::string::npos) {
            full += "." + request_.defaultExtension;
        }
        std::error_code ec;
        const std::string parent = fs::path(full).parent_path().string();
        const bool save = request_.kind == FileDialogKind::kSave;
        // Requiring the file implies requiring its folder, so a missing folder gets its own
        // message before the file is looked for.
        if ((request_.flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) != 0 && !IsDirectory(parent)) {
            // Shown converts the whole message at once, as both the literal and the path are file
            // system bytes; title_ is already in the dialog's code page.
            front_.ShowMessageBox(Shown("Le dossier « " + parent + " » n'existe pas.\nVérifiez le chemin."),
                                  title_);
            return;
        }
        if (!save && (request_.flags & OFN_FILEMUSTEXIST) != 0 && !fs::is_regular_file(full, ec)) {
            front_.ShowMessageBox(Shown("Le fichier « " + full + " » est introuvable.\nVérifiez le nom."),
                                  title_);
            return;
        }
        // The question comes last, when saving with the prompt flag over something that exists. No
        // leaves the dialog open with the name still in the field.
        if (save && (request_.flags & OFN_OVERWRITEPROMPT) != 0 && fs::exists(full, ec) &&
            !front_.AskYesNo(Shown("« " + full + " » existe déjà.\nVoulez-vous le remplacer ?"), title_)) {
            return;
        }
        result_ = full;
        EndDialog(IDOK);
    }

  private:
    // Numbered from 100 to stay clear of the small standard ids, IDOK and IDCANCEL, used in the
    // same dialog.
    enum : int {
        kFolderLabel = 100,
        kFolder,
        kNameLabel,
        kName,
        kEntriesLabel,
        kEntries,
        kTypeLabel,
        kType,
    };
    struct Entry {
        std::string raw;
        bool folder = false;
    };

    // Remembers the file system's spelling beside the converted text in the field; OnOK compares
    // the two to tell a picked name from a typed one.
    void SetName(const std::string &raw) {
        pickedRaw_ = raw;
        SetWindowText(GetDlgItem(kName), Shown(raw));
        SendMessage(GetDlgItem(kName), EM_SETSEL, 0, -1);
    }

    void Refresh() {
        patterns_ = SplitPatterns(filters_[static_cast<std::size_t>(filterIndex_)].second);
        FillEntries();
    }

    void FillEntries() {
        std::vector<Entry> folders;
        std::vector<Entry> files;
        std::error_code ec;
        fs::directory_iterator it(folder_, fs::directory_options::skip_permission_denied, ec);
        // A folder that cannot be opened, or an error on the way, ends the loop without throwing;
        // the list then shows what was read so far.
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            // The limit applies before sorting and counts the entries kept, so in a larger folder
            // the ones shown are the first the system returns, not the first by name.
            if (folders.size() + files.size() >= kMaxEntries) break;
            const std::string name = it->path().filename().string();
            if (name.empty() || name[0] == '.') continue;
            // Separate from ec, which would end the loop: an entry that cannot be examined, such
            // as a broken link, is treated as a file and the listing goes on.
            std::error_code statError;
            if (it->is_directory(statError)) {
                folders.push_back({name, true});
            } else if (Matches(name, patterns_)) {
                files.push_back({name, false});
            }
        }
        // Compares bytes, so capitals come before small letters: "Zoo" before "ami".
        const auto byName = [](const Entry &a, const Entry &b) { return a.raw < b.raw; };
        std::sort(folders.begin(), folders.end(), byName);
        std::sort(files.begin(), files.end(), byName);
        entries_.clear();
        if (folder_ != "/") entries_.push_back({"..", true});
        entries_.insert(entries_.end(), folders.begin(), folders.end());
        entries_.insert(entries_.end(), files.begin(), files.end());
        const HWND list = GetDlgItem(kEntries);
        SendMessage(list, LB_RESETCONTENT);
        // The list box has no sort style and is filled in the order of entries_, so a list index
        // is also an index in entries_. The selection handlers depend on it.
        for (const Entry &e : entries_) {
            const std::string shown = Shown(e.raw) + (e.folder ? "/" : "");
            SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
        }
        std::string folder = Shown(folder_);
        // Keeps the end of a long path, within 58 columns: from 70 characters the first 15 go, and
        // "..." precedes the last 55. The cut is made after the conversion, where a character is
        // one byte.
        if (folder.size() > 58) folder = "..." + folder.substr(folder.size() - 55);
        SetWindowText(GetDlgItem(kFolder), folder);
    }

    void EntryChosen() {
        const int index = static_cast<int>(SendMessage(GetDlgItem(kEntries), LB_GETCURSEL));
        if (index < 0 || index >= static_cast<int>(entries_.size())) return;
        // Selecting a folder leaves the name field alone, so a name typed for saving survives
        // browsing.
        if (!entries_[static_cast<std::size_t>(index)].folder)
            SetName(entries_[static_cast<std::size_t>(index)].raw);
    }

    void EntryOpened() {
        const int index = static_cast<int>(SendMessage(GetDlgItem(kEntries), LB_GETCURSEL));
        if (index < 0 || index >= static_cast<int>(entries_.size())) return;
        // A copy, because Refresh and OnOK can rebuild entries_, which would leave a reference
        // dangling.
        const Entry entry = entries_[static_cast<std::size_t>(index)];
        if (entry.folder) {
            folder_ = Normal(fs::path(folder_) / entry.raw);
            Refresh();
            return;
        }
        SetName(entry.raw);
        // A double click on a file goes through the same checks and questions as the button.
        OnOK();
    }

    TerminalFrontEnd &front_;
    FileDialogRequest request_;
    std::string title_;
    std::vector<std::pair<std::string, std::string>> filters_;
    int filterIndex_ = 0;
    std::vector<std::string> patterns_;
    std::string folder_;
    std::vector<Entry> entries_;
    // The bytes last given to SetName; typing in the field does not change them, so they count
    // only while the field still shows their converted form.
    std::string pickedRaw_;
    std::optional<std::string> result_;
};

}  // namespace

void TerminalFrontEnd::ShowMessageBox(const std::string &text, const std::string &caption) {
    if (!started_) {
        ui::Headless().ShowMessageBox(text, caption);
        return;
    }
    BoxDialog box(text, caption, false);
    box.DoModal();
}

bool TerminalFrontEnd::AskYesNo(const std::string &text, const std::string &caption) {
    // With no terminal to ask on, the answer is No, the one that changes nothing.
    if (!started_) return false;
    BoxDialog box(text, caption, true);
    // Any other end, closing the box included, counts as No.
    return box.DoModal() == IDYES;
}

std::optional<std::string> TerminalFrontEnd::Run(const FileDialogRequest &request) {
    if (!started_) return HeadlessFiles().Run(request);
    FileDialog dialog(*this, request);
    if (dialog.DoModal() != IDOK) return std::nullopt;
    return dialog.result();
}

}  // namespace orta::term
