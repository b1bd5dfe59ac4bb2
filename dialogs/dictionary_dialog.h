// The dictionary editor (template 16001): lists the words of the user dictionary, shows the action and
// other word of the selected one, adds and deletes words, and exports and imports word lists. Every
// change goes through the engine to the dictionary's file at once, so there is no OK step: the dialog
// only closes, with the cancel result.
#ifndef ORTA_DIALOGS_DICTIONARY_DIALOG_H
#define ORTA_DIALOGS_DICTIONARY_DIALOG_H

#include <stdint.h>

#include <optional>
#include <string>

#include "host/spell_state.h"
#include "platform/hostutils/kr_controls.h"
#include "platform/hostutils/kr_dialog.h"
#include "platform/window/file_dialog.h"

// What the dialog is given: only the state is read.
struct DictionaryDialogRecord {
    orta::host::SpellState *state;
    const void *module;
    const char *templateName;
};

class KRLexDlg : public KRDialog {
  public:
    // Control ids of template 16001, and of the two boxes the dialog makes at start.
    enum : int {
        kReplacementId = 16049,
        kAddId = 16025,
        kDeleteId = 16026,
        kImportId = 16029,
        kExportId = 16030,
        kCloseId = 2,
        kWordsLabelId = 16039,
        kReplacementLabelId = 16007,
        kActionLabelId = 16008,
        kWordBoxId = 16013,
        kActionBoxId = 16050,
    };
    // The styles of the two boxes: a sorted drop-down combo box with an edit field, and a drop-down
    // list in the order of the action table.
    static constexpr uint32_t kWordBoxStyle = 0x50210102;
    static constexpr uint32_t kActionBoxStyle = 0x50210003;
    // The file dialogs' flags: hide read-only, keep the current directory, the path must exist; the
    // save dialog asks before overwriting, the open dialog wants an existing file.
    static constexpr uint32_t kExportFlags = 0x80E;
    static constexpr uint32_t kImportFlags = 0x180C;

    // Template 16001 from the resource chain, run with parent.
    KRLexDlg(orta::win::HWND parent, const DictionaryDialogRecord &info);
    // No template and no info: the caller attaches template 16001 and sets the info before running.
    KRLexDlg();
    ~KRLexDlg() override;

    void SetInfo(const DictionaryDialogRecord *info) { info_ = info; }
    // The user dictionary file the dialog edits.
    const char *DictionaryPath() const { return path_; }

  protected:
    bool OnInitDialog() override;
    // The OK command has no meaning here: the dialog stays open.
    void OnOK() override {}

  private:
    // A host button: the host's list, cache and look.
    class HostButton : public KRButton {
      public:
        HostButton();
    };

    void MapMessages();
    orta::host::SpellState *State() const { return info_ ? info_->state : nullptr; }
    // The session and the dictionary's identifier in it (negative codes when there are none).
    int16_t Session() const;
    int16_t Dictionary() const;

    void RefreshList();
    void ShowSelectedWord();
    void RefreshButtons();
    void OnAddWord();
    void OnDeleteWord();
    void OnExport();
    void OnImport();
    std::optional<std::string> AskForFile(orta::win::FileDialogKind kind);
    // Reselects entry index of WordBox after a change and shows it.
    void Reselect(int index);

    KREdit replacement_;
    HostButton add_;
    HostButton delete_;
    HostButton import_;
    HostButton export_;
    HostButton close_;
    AFXStatic wordsLabel_;
    AFXStatic replacementLabel_;
    AFXStatic actionLabel_;
    orta::win::HWND parent_ = orta::win::kNoWindow;
    const DictionaryDialogRecord *info_ = nullptr;
    char path_[orta::host::kPathSize];
    KRComboBox wordBox_;
    KRComboBox actionBox_;
};

// What the check dialogs' dictionary button does: the editor on state from this library's template
// 16001, with no parent. The dialog's end code, or kDialogFailed when the template cannot be had.
orta::win::LRESULT RunDictionaryDialog(orta::host::SpellState &state);

#endif
