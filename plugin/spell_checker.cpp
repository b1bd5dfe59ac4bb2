// The exported spell checker: a thin layer over the spell state, the settings store and the dialogs.

#include "plugin/spell_checker.h"

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "check/controller.h"
#include "dialogs/check_selections_dialog.h"
#include "dialogs/check_spelling_dialog.h"
#include "dialogs/dictionary_dialog.h"
#include "dialogs/options_dialog.h"
#include "engine/orta.h"
#include "engine/orta_chars.h"
#include "host/settings.h"

using namespace orta::win;
using orta::host::Held;
using orta::host::SpellState;
using orta::host::TheSpellState;

namespace {

constexpr const char kRegistryTree[] = "Software\\Quillmoor\\ORTA";
constexpr const char kTextSection[] = "English";

// Copies src into a held buffer of N bytes, cut to fit.
template <size_t N>
void Hold(char (&held)[N], const char *src) {
    snprintf(held, N, "%s", src ? src : "");
}

// A getter's buffer: at most size - 1 characters, terminated; a size the store cannot take is
// brought down to what it can.
void Read(const char *key, int16_t user, char *buffer, uint16_t size) {
    if (buffer == nullptr || size == 0) return;
    orta::host::ReadSetting(key, user, "", buffer, static_cast<int16_t>(std::min<uint16_t>(size, 0x7FFF)));
}

// This library's module instance: the base address of the module that holds this code.
const void *LibraryModule() {
    Dl_info info{};
    return dladdr(reinterpret_cast<const void *>(&LibraryModule), &info) != 0 ? info.dli_fbase : nullptr;
}

bool IsLetterOrDigit(char c) {
    return (CharClass[static_cast<unsigned char>(c)] & (CC_LETTER | CC_DIGIT)) != 0;
}

// A setter's result: 0 when the settings file took the value, else the file code (the store has
// logged what could not be written and the reason is in kernel::LastFileError()).
int16_t Written(bool written) {
    return written ? 0 : static_cast<int16_t>(ORTA_ERR_FILE_WRITE);
}

}  // namespace

CSpellChecker::CSpellChecker(HWND parentWnd) : parentWnd_(parentWnd) {
    Hold(Held().regTreeName, kRegistryTree);
    Hold(Held().textSection, kTextSection);
}

CSpellChecker::~CSpellChecker() {
    TheSpellState().EndSession();
}

SpellState &CSpellChecker::GetSpellState() {
    return TheSpellState();
}

int CSpellChecker::Initialize() {
    if (initialized_) return 0;
    const int16_t sid = ORTA_OpenSession();
    if (sid >= 0) {
        const char *path = orta::host::UserDictionaryPath();
        int16_t lex = ORTA_OpenLex(sid, path, 0);
        if (lex < 0) lex = ORTA_CreateLex(sid, path, 0x7878);
        if (lex >= 0) ORTA_CloseLex(sid, lex);
        ORTA_CloseSession(sid);
    }
    initialized_ = 1;
    return 0;
}

// ---- Dialogs ------------------------------------------------------------------------------------

int32_t CSpellChecker::ORTA_CheckBlockDlg(HWND window, char *text, int32_t length, int32_t size,
                                          int16_t showContext) {
    return ORTA_CheckBlockDlgTmplt(window, text, length, size, showContext, LibraryModule(), nullptr, nullptr,
                                   nullptr, nullptr);
}

int32_t CSpellChecker::ORTA_CheckBlockDlgTmplt(HWND, char *text, int32_t length, int32_t size,
                                               int16_t showContext, const void *module, const char *name1,
                                               const char *name2, const char *name3, const char *name4) {
    orta::host::LoadSettings();
    orta::host::SPELL_CHECK_DLG_INFO record{};
    record.state = &TheSpellState();
    record.editCtrl = kNoWindow;
    record.editOffset = 0;
    record.showContext = showContext;
    record.blockSize = size;
    record.templateModule = module;
    record.templateNames[0] = name1;
    record.templateNames[1] = name3;
    record.templateNames[2] = name2;
    record.templateNames[3] = name4;
    wordsChecked_ = 0;
    return checkBlock(record, parentWnd_, text, length, size);
}

int32_t CSpellChecker::checkBlock(orta::host::SPELL_CHECK_DLG_INFO &record, HWND, char *text, int32_t length,
                                  int32_t size) {
    // The buffer holds size bytes: a length that leaves no room for the terminator is taken as size - 1.
    if (text == nullptr || size <= 0) return 0;
    length = std::clamp(length, 0, size - 1);
    text[length] = '\0';
    SpellState &s = record.state != nullptr ? *record.state : TheSpellState();
    // A text the controller could not take (no memory, no block) is not in it to come back: the
    // caller's buffer keeps what it holds rather than the controller's empty text.
    const bool loaded = orta::check::ORTAU_SetText(s, text) >= 0 && s.textBuf != nullptr;
    RunCheckSpellingDialog(record);
    if (!loaded) return length;
    snprintf(text, static_cast<size_t>(size), "%s", orta::check::ORTAU_GetText(s));
    wordsChecked_ += orta::check::ORTAU_GetWordCount(s);
    return static_cast<int32_t>(strlen(text));
}

int16_t CSpellChecker::checkEditCtrl(orta::host::SPELL_CHECK_DLG_INFO &record, HWND window,
                                     int selectionOnly) {
    const HWND edit = record.editCtrl;
    // The dialog makes each correction in the caller's control through the record. With a context
    // pane it would make them in the pane instead and leave the record naming the pane once it is
    // gone, so the pieces are checked without one; the record is given back as it came.
    struct RecordRestore {
        orta::host::SPELL_CHECK_DLG_INFO &record;
        HWND edit;
        int32_t showContext;
        ~RecordRestore() {
            record.editCtrl = edit;
            record.showContext = showContext;
        }
    } restore{record, edit, record.showContext};
    record.showContext = 0;
    int16_t result = 0;
    uint16_t selStart = 0, selEnd = 0;
    int32_t limit = static_cast<int32_t>(SendMessage(edit, WM_GETTEXTLENGTH));
    int32_t offset = 0;
    if (selectionOnly) {
        size_t start = 0, end = 0;
        SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        const auto start16 = static_cast<uint16_t>(start), end16 = static_cast<uint16_t>(end);
        if (end16 > start16) {
            selStart = start16;
            selEnd = end16;
            offset = start16;
            limit = end16 - start16;
        }
    }
    const bool selected = selEnd > selStart;
    do {
        record.editCtrl = edit;
        record.editOffset = static_cast<uint32_t>(offset);
        int32_t piece = selected ? selEnd - selStart : limit - offset;
        std::string whole;
        try {
            whole = GetWindowText(edit);
        } catch (const std::bad_alloc &) {
            DebugLogU("Out of memory");
            return ORTA_ERR_NO_MEMORY;
        }
        const bool cut = piece > kMaxEditPiece;
        if (cut) piece = kMaxEditPiece;
        // Never read past the text the control holds now.
        piece = std::max(0, std::min<int32_t>(piece, static_cast<int32_t>(whole.size()) - offset));
        const int32_t bufferSize = piece + std::max(piece / 4, 1024);
        std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<size_t>(bufferSize)]);
        if (!buffer) {
            DebugLogU("Out of memory");
            return ORTA_ERR_NO_MEMORY;
        }
        memcpy(buffer.get(), whole.data() + offset, static_cast<size_t>(piece));
        // A cut piece ends between words. A run of letters and digits longer than a piece is given
        // whole-piece rather than shortened to nothing, which would never move the check on.
        const size_t after = static_cast<size_t>(offset + piece);
        if (cut && after < whole.size() && IsLetterOrDigit(whole[after])) {
            int32_t shortened = piece;
            while (shortened > 0 && IsLetterOrDigit(buffer[static_cast<size_t>(shortened) - 1]))
                --shortened;
            if (shortened > 0) piece = shortened;
        }
        whole.clear();
        whole.shrink_to_fit();
        const int32_t r = checkBlock(record, window, buffer.get(), piece, bufferSize);
        if (r < 0) {
            result = static_cast<int16_t>(r);
            break;
        }
        limit = limit - piece + r;
        offset = offset + r;
    } while (offset < limit);
    SendMessage(edit, EM_SETSEL, selStart, selEnd);
    SendMessage(edit, EM_SCROLLCARET);
    return result;
}

void CSpellChecker::ORTA_CheckSelectionsDlg(HWND window, orta::host::KRSelection &selection) {
    orta::host::LoadSettings();
    orta::host::SPELL_CHECK_DLG_INFO record{};
    record.state = &TheSpellState();
    record.editCtrl = kNoWindow;
    record.showContext = 1;
    record.templateModule = LibraryModule();
    record.selection = &selection;
    wordsChecked_ = 0;
    {
        KRCheckSelectionsDlg dialog(window, record);
        dialog.DoModal();
    }
    wordsChecked_ += orta::check::ORTAU_GetWordCount(TheSpellState());
}

int16_t CSpellChecker::ORTA_EditLexDlg(HWND window) {
    return ORTA_EditLexDlgTmplt(window, LibraryModule(), nullptr, nullptr);
}

int16_t CSpellChecker::ORTA_EditLexDlgTmplt(HWND, const void *module, const char *, const char *name2) {
    orta::host::LoadSettings();
    const DictionaryDialogRecord record{&TheSpellState(), module, name2};
    KRLexDlg dialog(parentWnd_, record);
    return static_cast<int16_t>(dialog.DoModal());
}

int16_t CSpellChecker::ORTA_OptionsDlg(HWND window) {
    return ORTA_OptionsDlgTmplt(window, LibraryModule(), "OptionsDlg");
}

int16_t CSpellChecker::ORTA_OptionsDlgTmplt(HWND, const void *, const char *) {
    orta::host::LoadSettings();
    RunOptionsDialog(TheSpellState());
    return 0;
}

// ---- Settings and the session -------------------------------------------------------------------

int16_t CSpellChecker::ORTA_GetAutoCorrect() {
    orta::host::LoadSettings();
    return static_cast<int16_t>(TheSpellState().GetAutoCorrect());
}

int16_t CSpellChecker::ORTA_SetAutoCorrect(int16_t value) {
    orta::host::LoadSettings();
    TheSpellState().SetAutoCorrect(static_cast<uint16_t>(value));
    return Written(orta::host::WriteNumberSetting("AutoCorrect", 1, value));
}

int16_t CSpellChecker::ORTA_GetMinSuggestDepth() {
    orta::host::LoadSettings();
    return TheSpellState().GetMinSuggestDepth();
}

int16_t CSpellChecker::ORTA_SetMinSuggestDepth(int16_t value) {
    orta::host::LoadSettings();
    TheSpellState().SetMinSuggestDepth(value);
    return Written(orta::host::WriteNumberSetting("MinSuggestDepth", 1, value));
}

void CSpellChecker::ORTA_GetHelpFile(char *buffer, uint16_t size) {
    Read("HelpFile", 0, buffer, size);
}

int16_t CSpellChecker::ORTA_SetHelpFile(const char *path) {
    const bool written = orta::host::WriteSetting("HelpFile", 0, path ? path : "");
    Hold(Held().helpFile, path);
    return Written(written);
}

int16_t CSpellChecker::SetFileSetting(const char *method, const char *key, int16_t user, const char *value) {
    value = value ? value : "";
    // A value the file did not take changes nothing: the session opened from the old one stays.
    if (!orta::host::WriteSetting(key, user, value)) return Written(false);
    DebugLogU("%s: %s set to %s", method, key, value);
    // The value is stored; options of the session that could not be are told all the same.
    if (initialized_) return Written(orta::host::SaveAndEndSession());
    return 0;
}

void CSpellChecker::ORTA_GetMainLexFiles(char *buffer, uint16_t size) {
    Read("MainLexFiles", 0, buffer, size);
}

int16_t CSpellChecker::ORTA_SetMainLexFiles(const char *list) {
    return SetFileSetting("ORTA_SetMainLexFiles", "MainLexFiles", 0, list);
}

void CSpellChecker::ORTA_GetMainLexPath(char *buffer, uint16_t size) {
    Read("MainLexPath", 0, buffer, size);
}

int16_t CSpellChecker::ORTA_SetMainLexPath(const char *path) {
    return SetFileSetting("ORTA_SetMainLexPath", "MainLexPath", 0, path);
}

void CSpellChecker::ORTA_GetUserLexFiles(char *buffer, uint16_t size) {
    Read("UserLexFiles", 1, buffer, size);
}

int16_t CSpellChecker::ORTA_SetUserLexFiles(const char *list) {
    return SetFileSetting("ORTA_SetUserLexFiles", "UserLexFiles", 1, list);
}

void CSpellChecker::ORTA_GetUserLexPath(char *buffer, uint16_t size) {
    Read("UserLexPath", 1, buffer, size);
}

int16_t CSpellChecker::ORTA_SetUserLexPath(const char *path) {
    return SetFileSetting("ORTA_SetUserLexPath", "UserLexPath", 1, path);
}

void CSpellChecker::ORTA_GetStringTableName(char *buffer, uint16_t size) {
    Read("StringTableName", 1, buffer, size);
}

int16_t CSpellChecker::ORTA_SetStringTableName(const char *name) {
    name = name ? name : "";
    Hold(Held().textSection, name);
    const bool written = orta::host::WriteSetting("StringTableName", 1, name);
    DebugLogU("ORTA_SetStringTableName: string table name set to %s", name);
    return Written(written);
}

void CSpellChecker::ORTA_GetRegTreeName(char *buffer, uint16_t size) {
    if (buffer == nullptr || size == 0) return;
    snprintf(buffer, size, "%s", Held().regTreeName);
}

int16_t CSpellChecker::ORTA_SetRegTreeName(const char *name) {
    const bool saved = !initialized_ || orta::host::SaveAndEndSession();
    Hold(Held().regTreeName, name);
    DebugLogU("ORTA_SetRegTreeName: registry tree set to %s", Held().regTreeName);
    return Written(saved);
}

int16_t CSpellChecker::ORTA_SetIniFile(const char *path) {
    // The options of the session go into the file used so far; the new file is used whether they
    // could be or not, and the result says which.
    const bool saved = !initialized_ || orta::host::SaveAndEndSession();
    orta::host::SetIniFile(path ? path : "");
    DebugLogU("ORTA_SetIniFile: ini file set to %s", Held().iniFile);
    return Written(saved);
}

int16_t CSpellChecker::ORTA_GetLexId(const char *path) {
    orta::host::LoadSettings();
    return TheSpellState().FindUserLexId(path ? path : "");
}

int16_t CSpellChecker::ORTA_GetSid() {
    orta::host::LoadSettings();
    return TheSpellState().GetSessionId();
}

void CSpellChecker::ORTA_GetStatistics(uint32_t *words, uint32_t *changed, uint32_t *problems) const {
    // The counters are read as the last dialog left them: loading the settings would clear them.
    if (words) *words = wordsChecked_;
    if (changed) *changed = TheSpellState().changeCount;
    if (problems) *problems = TheSpellState().problemCount;
}

int16_t CSpellChecker::ORTA_ResetLex() {
    orta::host::LoadSettings();
    TheSpellState().ClearTempLex();
    DebugLogU("ORTA_ResetLex: Temporary lexicons reset");
    return 0;
}

void CSpellChecker::ORTA_SetDialogOrigin(int16_t x, int16_t y) {
    dialogOrigin_[0] = x;
    dialogOrigin_[1] = y;
}
