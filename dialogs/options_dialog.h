// The options dialog (template 16002): one check box per recipe field to check and per checking rule,
// filled from the session's options. "Terminer" stores every box in the session, so that a check in
// progress uses it at once, and in the user section of the settings file; Escape stores nothing. When
// the file can't take them, the reason is shown and the dialog stays open, the session unchanged.
#ifndef ORTA_DIALOGS_OPTIONS_DIALOG_H
#define ORTA_DIALOGS_OPTIONS_DIALOG_H

#include "host/spell_state.h"
#include "platform/hostutils/kr_controls.h"
#include "platform/hostutils/kr_dialog.h"

// What the dialog is given before it runs: only the state is read.
struct OptionsDialogRecord {
    orta::host::SpellState *state;
};

class KROptDlg : public KRDialog {
  public:
    // Control ids of template 16002.
    enum : int {
        kDoneId = 16000,
        kFieldsHeadingId = 16009,
        kRulesHeadingId = 16010,
    };
    static constexpr int kBoxCount = 16;

    // No template: the caller attaches template 16002 (InitModalIndirect, no parent) and sets the state.
    KROptDlg();
    ~KROptDlg() override;

    void SetState(const OptionsDialogRecord *record) { record_ = record; }

  protected:
    bool OnInitDialog() override;

  private:
    // A host button: the host's list, cache and look.
    class HostButton : public KRButton {
      public:
        HostButton();
    };

    void OnDone();
    orta::host::SpellState *State() const { return record_ ? record_->state : nullptr; }

    HostButton done_;
    // The five rules, then the eleven recipe fields, in the order of kBoxes in the source.
    HostButton boxes_[kBoxCount];
    AFXStatic fieldsHeading_;
    AFXStatic rulesHeading_;
    const OptionsDialogRecord *record_ = nullptr;
};

// Runs the options dialog on state from this library's template 16002, with no parent. The dialog's
// end code, or kDialogFailed when the template cannot be had.
orta::win::LRESULT RunOptionsDialog(orta::host::SpellState &state);

#endif
