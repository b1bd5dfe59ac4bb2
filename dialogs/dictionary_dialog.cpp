// The dictionary editor: the word list rebuilt from the engine after every change, the action table,
// Add and Delete, and Export and Import through the platform's file dialogs and the file layer. Every
// failed write or read is shown with the system's reason under the message that says what failed.
//
// Import and export files are UTF-8 at this edge: Export writes UTF-8, and Import reads a file that is
// well-formed UTF-8 as UTF-8 and any other file as code page 1252 (what older word lists are).

#include "dialogs/dictionary_dialog.h"

#include <new>
#include <vector>

#include "dialogs/import_reader.h"
#include "engine/orta_chars.h"
#include "host/settings.h"
#include "platform/hostutils/kr_preferences.h"
#include "platform/kernel/file.h"
#include "platform/text/cp1252.h"
#include "resources/resources.h"

using namespace orta::win;
using orta::host::BusyCursor;
using orta::host::LookupText;
using orta::host::ShowFailure;
using orta::host::ShowMessage;
using orta::host::SpellState;
using orta::host::TextKey;

namespace {

// ---- The action table: one for all editors, its indexes filled each time an editor starts ----------

struct ActionRow {
    uint16_t code;
    TextKey text;
    int index;  // the row's entry in ActionBox; -1 until an editor has filled its box
};

ActionRow g_actionTable[] = {
    {AutoChange, orta::host::kAutoChangeActionText, -1},
    {AutoChangePreserveCase, orta::host::kAutoChangePreserveCaseActionText, -1},
    {ConditionalChange, orta::host::kConditionalChangeActionText, -1},
    {ConditionalChangePreserveCase, orta::host::kConditionalChangePreserveCaseActionText, -1},
    {IgnoreAction, orta::host::kIgnoreActionText, -1},
    {ExcludeAction, orta::host::kExcludeActionText, -1},
};

// The ActionBox entry of the first row with code; -1 when no row has it.
int IndexOfAction(int code) {
    for (const ActionRow &row : g_actionTable)
        if (row.code == code) return row.index;
    return -1;
}

// The code of the first row whose entry is index; IgnoreAction when none is.
uint16_t ActionAtIndex(int index) {
    if (index < 0) return IgnoreAction;
    for (const ActionRow &row : g_actionTable)
        if (row.index == index) return row.code;
    return IgnoreAction;
}

// The largest file Import takes. The word lists people keep are far smaller (the largest Debian
// ships is under 5 MB); anything this size is not a word list, and is refused before it is read.
constexpr size_t kMaxImportBytes = 16u << 20;

// A control's text cut to a working word.
std::string FieldWord(const std::string &text) {
    return text.substr(0, ORTA_WORD_SIZE - 1);
}

// A path as the file system gives it (UTF-8), shown in a message (code page 1252).
std::string Shown(const std::string &path) {
    return orta::text::FromUtf8(path).bytes;
}

// The lexicon's listing (word TAB action other-word NUL ..., NUL), or an empty one when the lexicon
// cannot be listed or memory cannot be had.
std::vector<char> FetchList(int16_t sid, int16_t lex) {
    std::vector<char> list;
    uint32_t size = 0;
    if (lex < 0 || ORTA_GetLexInfo(sid, lex, &size, nullptr, nullptr) < 0 || size < 1) return list;
    try {
        list.resize(size);
    } catch (const std::bad_alloc &) {
        DebugLogU("KRLexDlg: out of memory listing %lu bytes", static_cast<unsigned long>(size));
        return {};
    }
    if (ORTA_GetLex(sid, lex, list.data(), size) < 0) return {};
    list.back() = '\0';  // the walk below stops inside the buffer whatever it holds
    return list;
}

// Calls visit with each entry of a listing, in order, up to the empty entry that ends it.
template <typename Visit>
void ForEachEntry(const std::vector<char> &list, Visit visit) {
    size_t pos = 0;
    while (pos < list.size() && list[pos] != '\0') {
        const std::string entry(&list[pos]);
        visit(entry);
        pos += entry.size() + 1;
    }
}

// The whole of a regular file of at most kMaxImportBytes, or false with a log line and the reason in
// LastFileError().
bool ReadImportFile(const std::string &path, std::string *bytes) {
    bool read = false;
    try {
        read = orta::kernel::ReadWholeFile(path, kMaxImportBytes, bytes) == orta::kernel::ReadResult::kOk;
    } catch (const std::bad_alloc &) {
        bytes->clear();
        orta::kernel::SetFileError("cannot read '" + path + "': out of memory");
    }
    if (!read) DebugLogU("KRLexDlg: can't import %s", orta::kernel::LastFileError().c_str());
    return read;
}

char g_moduleAnchor;  // stands for this library's module in the records it hands out

}  // namespace

KRLexDlg::HostButton::HostButton() : KRButton(KRButtonList::GetList()) {
    SetCache(KRButtonCache::GetList());
    SetButtonLook();
}

KRLexDlg::KRLexDlg(HWND parent, const DictionaryDialogRecord &info)
    : KRDialog(orta::res::kDictionaryDialog, parent), parent_(parent), info_(&info) {
    StrCopy(path_, orta::host::UserDictionaryPath(), sizeof path_);
    MapMessages();
}

KRLexDlg::KRLexDlg() {
    StrCopy(path_, orta::host::UserDictionaryPath(), sizeof path_);
    MapMessages();
}

KRLexDlg::~KRLexDlg() = default;

void KRLexDlg::MapMessages() {
    BindControl(kReplacementId, replacement_);
    BindControl(kAddId, add_);
    BindControl(kDeleteId, delete_);
    BindControl(kImportId, import_);
    BindControl(kExportId, export_);
    BindControl(kCloseId, close_);
    BindControl(kWordsLabelId, wordsLabel_);
    BindControl(kReplacementLabelId, replacementLabel_);
    BindControl(kActionLabelId, actionLabel_);
    OnCommand(kAddId, BN_CLICKED, [this] { OnAddWord(); });
    OnCommand(kDeleteId, BN_CLICKED, [this] { OnDeleteWord(); });
    OnCommand(kImportId, BN_CLICKED, [this] { OnImport(); });
    OnCommand(kExportId, BN_CLICKED, [this] { OnExport(); });
    OnCommand(kWordBoxId, CBN_SELCHANGE, [this] { ShowSelectedWord(); });
    OnCommand(kWordBoxId, CBN_EDITCHANGE, [this] { RefreshButtons(); });
    OnCommand(kWordBoxId, CBN_SELENDOK, [this] { RefreshButtons(); });
}

int16_t KRLexDlg::Session() const {
    SpellState *state = State();
    return state ? state->GetSessionId() : static_cast<int16_t>(ORTA_ERR_BAD_SESSION);
}

int16_t KRLexDlg::Dictionary() const {
    SpellState *state = State();
    return state ? state->FindUserLexId(path_) : static_cast<int16_t>(ORTA_ERR_FILE_OPEN);
}

bool KRLexDlg::OnInitDialog() {
    KRDialog::OnInitDialog();
    const HWND dialog = GetSafeHwnd();
    Rect wordRect{12, 22, 124, 84};
    Rect actionRect{12, 96, 276, 144};
    MapDialogRect(dialog, &wordRect);
    MapDialogRect(dialog, &actionRect);
    if (!CreateChildControl(wordBox_, kWordBoxStyle, wordRect, dialog, kWordBoxId))
        throw ResourceException("cannot create the word box");
    if (!CreateChildControl(actionBox_, kActionBoxStyle, actionRect, dialog, kActionBoxId))
        throw ResourceException("cannot create the action box");

    const KRPreferences &prefs = KRPreferences::Instance();
    if (prefs.GetTextFont() != 0) {
        for (Control *c : std::initializer_list<Control *>{&wordBox_, &actionBox_, &replacement_,
                                                           &wordsLabel_, &replacementLabel_, &actionLabel_})
            c->SetFont(prefs.GetTextFont());
    }
    if (prefs.GetButtonFont() != 0) {
        for (HostButton *b : {&add_, &delete_, &import_, &export_, &close_})
            b->SetFont(prefs.GetButtonFont());
    }

    for (ActionRow &row : g_actionTable) {
        char text[orta::host::kTextSize];
        LookupText(row.text.key, row.text.def, text, sizeof text);
        row.index = actionBox_.AddString(text);
    }
    actionBox_.SetCurSel(IndexOfAction(IgnoreAction));

    RefreshList();
    RefreshButtons();
    return true;
}

void KRLexDlg::RefreshList() {
    wordBox_.ResetContent();
    BusyCursor(1);
    const int16_t sid = Session();
    const std::vector<char> list = FetchList(sid, Dictionary());
    ForEachEntry(list, [this](const std::string &entry) {
        const size_t tab = entry.find('\t');
        wordBox_.AddString(tab == std::string::npos ? entry : entry.substr(0, tab));
    });
    wordBox_.SetCurSel(0);
    ShowSelectedWord();
    RefreshButtons();
    BusyCursor(0);
}

void KRLexDlg::ShowSelectedWord() {
    const int selected = wordBox_.GetCurSel();
    if (selected < 0) {
        replacement_.SetText("");
        actionBox_.SetCurSel(IndexOfAction(IgnoreAction));
        return;
    }
    const std::string word = FieldWord(wordBox_.GetEntryText(selected));
    char other[ORTA_WORD_SIZE] = "";
    const int16_t code = ORTA_FindLexWord(Session(), Dictionary(), word.c_str(), other, sizeof other);
    const int index = IndexOfAction(code);
    if (index < 0) {
        actionBox_.SetCurSel(-1);
        replacement_.SetText("");
    } else {
        replacement_.SetText(other);
        actionBox_.SetCurSel(index);
    }
}

void KRLexDlg::RefreshButtons() {
    add_.Enable(!wordBox_.GetText().empty());
    delete_.Enable(wordBox_.GetCurSel() >= 0);
    import_.Enable(true);
    export_.Enable(true);
}

void KRLexDlg::Reselect(int index) {
    RefreshList();
    wordBox_.SetCurSel(index);
    ShowSelectedWord();
    RefreshButtons();
}

void KRLexDlg::OnAddWord() {
    const std::string word = FieldWord(wordBox_.GetText());
    const std::string other = FieldWord(replacement_.GetText());
    const uint16_t action = ActionAtIndex(actionBox_.GetCurSel());
    const int16_t sid = Session();
    const int16_t lex = Dictionary();
    // Cleared after the lookups, so that the reason shown is the add's own (none when, say, there is no
    // dictionary to add to).
    orta::kernel::ClearFileError();
    const int16_t result = ORTA_AddToLex(sid, lex, word.c_str(), action, other.c_str());
    const TextKey &title = orta::host::kEditLexiconTitle;
    if (result == ORTA_ERR_NO_MEMORY) {
        ShowMessage(orta::host::kLexFullErrorText.key, orta::host::kLexFullErrorText.def, title.key,
                    title.def);
        return;
    }
    if (result < 0) {
        ShowFailure(orta::host::kErrorAddingWordText, title, {}, orta::kernel::LastFileError());
        return;
    }
    Reselect(wordBox_.GetCurSel());
}

void KRLexDlg::OnDeleteWord() {
    const std::string word = FieldWord(wordBox_.GetText());
    SpellState *state = State();
    orta::kernel::ClearFileError();
    const int16_t result =
        state ? state->ORTAU_DelFromUserLex(path_, word.c_str()) : static_cast<int16_t>(ORTA_ERR_BAD_SESSION);
    // A word that is not there is nothing to tell; anything else left the file as it was.
    if (result < 0 && result != ORTA_ERR_NOT_FOUND)
        ShowFailure(orta::host::kErrorDeletingWordText, orta::host::kEditLexiconTitle, {},
                    orta::kernel::LastFileError());
    Reselect(wordBox_.GetCurSel());
}

std::optional<std::string> KRLexDlg::AskForFile(FileDialogKind kind) {
    const bool save = kind == FileDialogKind::kSave;
    const TextKey &titleText = save ? orta::host::kExportFileTitle : orta::host::kImportFileTitle;
    char title[orta::host::kTextSize];
    LookupText(titleText.key, titleText.def, title, sizeof title);
    char filter[256];
    LookupText(orta::host::kImportFileFilterText.key, orta::host::kImportFileFilterText.def, filter,
               sizeof filter);
    // The filter's last character is its separator, so a translation may choose another one.
    std::string list(filter);
    if (!list.empty()) {
        const char separator = list.back();
        for (char &c : list)
            if (c == separator) c = '\0';
    }
    FileDialogRequest request;
    request.kind = kind;
    request.owner = GetSafeHwnd();
    request.title = title;
    request.filter = list;
    request.filterIndex = 1;
    request.fileName = "";
    request.initialDirectory = orta::host::Held().userLexDir;
    request.flags = save ? kExportFlags : kImportFlags;
    request.defaultExtension = "txt";
    return CurrentFileDialogs().Run(request);
}

void KRLexDlg::OnExport() {
    const std::optional<std::string> path = AskForFile(FileDialogKind::kSave);
    if (!path) return;
    const TextKey &title = orta::host::kEditLexiconFileTitle;
    // By replacement: a failed export leaves the file that was there whole, a link is written through,
    // and what is not a writable regular file is refused before anything is written.
    orta::kernel::ReplacementFile file;
    if (!file.Begin(*path)) {
        DebugLogU("KRLexDlg: can't export: %s", orta::kernel::LastFileError().c_str());
        ShowFailure(orta::host::kErrorOpeningFileText, title, Shown(*path).c_str(),
                    orta::kernel::LastFileError());
        return;
    }
    BusyCursor(1);
    bool written = true;
    ForEachEntry(FetchList(Session(), Dictionary()), [&](const std::string &entry) {
        written = written && file.Write(orta::text::Cp1252ToUtf8(entry) + "\r\n");
    });
    written = written && file.Finish() && file.Commit();
    BusyCursor(0);
    if (!written) {
        DebugLogU("KRLexDlg: can't export: %s", orta::kernel::LastFileError().c_str());
        ShowFailure(orta::host::kErrorWritingFileText, title, Shown(*path).c_str(),
                    orta::kernel::LastFileError());
    }
}

void KRLexDlg::OnImport() {
    const std::optional<std::string> path = AskForFile(FileDialogKind::kOpen);
    if (!path) {
        RefreshButtons();
        return;
    }
    const TextKey &title = orta::host::kEditLexiconFileTitle;
    std::string raw;
    if (!ReadImportFile(*path, &raw)) {
        ShowFailure(orta::host::kErrorOpeningFileText, title, Shown(*path).c_str(),
                    orta::kernel::LastFileError());
        return;
    }
    BusyCursor(1);
    const std::string text = orta::dialogs::DecodeImportText(raw);
    orta::dialogs::ImportReader reader(text.data(), text.size());
    const int16_t sid = Session();
    const int16_t lex = Dictionary();
    for (;;) {
        char word[orta::dialogs::kImportWordSize];
        char other[orta::dialogs::kImportWordSize];
        uint16_t action = IgnoreAction;
        const orta::dialogs::ImportResult read = reader.Next(word, sizeof word, other, sizeof other, &action);
        if (read == orta::dialogs::ImportResult::kEnd) break;
        if (read == orta::dialogs::ImportResult::kFormatError) {
            ShowMessage(orta::host::kLexFormatErrorText.key, orta::host::kLexFormatErrorText.def, title.key,
                        title.def);
            BusyCursor(0);
            return;
        }
        orta::kernel::ClearFileError();
        const int16_t result = ORTA_AddToLex(sid, lex, word, action, other);
        if (result < 0) {
            if (result == ORTA_ERR_NO_MEMORY) {
                ShowMessage(orta::host::kLexFullErrorText.key, orta::host::kLexFullErrorText.def, title.key,
                            title.def);
            } else {
                ShowFailure(orta::host::kErrorAddingWordText, title, {}, orta::kernel::LastFileError());
            }
            BusyCursor(0);
            return;
        }
    }
    BusyCursor(0);
    RefreshList();
    RefreshButtons();
}

LRESULT RunDictionaryDialog(SpellState &state) {
    DialogTemplate tmpl;
    if (!orta::res::LoadDialogTemplate(orta::res::kDictionaryDialog, &tmpl)) {
        DebugLogU("RunDictionaryDialog: no dialog template %d", orta::res::kDictionaryDialog);
        return kDialogFailed;
    }
    KRLexDlg dialog;
    dialog.InitModalIndirect(tmpl, kNoWindow);
    const DictionaryDialogRecord record{&state, &g_moduleAnchor, nullptr};
    dialog.SetInfo(&record);
    return dialog.DoModal();
}
