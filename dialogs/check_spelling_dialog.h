// The check-spelling dialog: checks one text (the controller's) interactively on template 16000,
// from problem to problem, mirroring each change into the caller's edit control or, with showContext,
// into its own context pane. It ends only through Close; the caller reads the corrected text back from
// the controller afterwards.
//
//     KRSpellCheckerDlg dialog;
//     dialog.InitModalIndirect(tmpl16000, kNoWindow);  // or RunCheckSpellingDialog(info)
//     dialog.SetInfo(&info);
//     dialog.DoModal();
#ifndef ORTA_DIALOGS_CHECK_SPELLING_DIALOG_H
#define ORTA_DIALOGS_CHECK_SPELLING_DIALOG_H

#include "dialogs/check_dialog_base.h"

class KRSpellCheckerDlg : public KRCheckDialogBase {
  public:
    KRSpellCheckerDlg();
    ~KRSpellCheckerDlg() override;

    // Creates the dialog modeless from this library's template 16000 with parent; false when it
    // cannot be created.
    bool Create(orta::win::HWND parent);

    // CheckDialogHost.
    orta::check::CheckDialog dialog() const override { return orta::check::CheckDialog::kCheckSpelling; }
    void RefreshButtons() override;
    bool EndOfText() override;

  protected:
    bool OnInitDialog() override;
    void OnStart() override;
    void OnChange() override;
    void OnChangeAll() override;
    void OnSuggest() override;
};

// Builds the dialog from this library's template 16000 with no parent (the main window owns it), hands
// it info and runs it; the dialog's result.
orta::win::LRESULT RunCheckSpellingDialog(orta::host::SPELL_CHECK_DLG_INFO &info);

#endif
