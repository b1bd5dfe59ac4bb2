// The check-selections dialog: checks every enabled text field of every recipe of a host selection,
// one field after another, on template 16000. It takes its texts from the recipe traversal it derives
// from, writes each correction back into the recipe at once, shows the recipe's name and the field's
// label, stays responsive while it checks (waiting messages are handled before each word), and offers
// Next recipe and Restart. Closing it commits the last recipe.
#ifndef ORTA_DIALOGS_CHECK_SELECTIONS_DIALOG_H
#define ORTA_DIALOGS_CHECK_SELECTIONS_DIALOG_H

#include "check/recipe_traversal.h"
#include "dialogs/check_dialog_base.h"

class KRCheckSelectionsDlg : public KRCheckDialogBase, public orta::check::KRSpellEngine {
  public:
    // info (its state and selection; showContext) must outlive the dialog. parent is the owner while
    // it runs.
    KRCheckSelectionsDlg(orta::win::HWND parent, orta::host::SPELL_CHECK_DLG_INFO &info);
    ~KRCheckSelectionsDlg() override;

    bool Finished() const { return finished_ != 0; }

    // CheckDialogHost.
    orta::check::CheckDialog dialog() const override { return orta::check::CheckDialog::kCheckSelections; }
    void RefreshButtons() override;
    void DispatchWaitingMessages() override;
    bool EndOfText() override;
    void WriteBack() override;
    bool Closing() const override { return closing_ != 0; }

  protected:
    bool OnInitDialog() override;
    void OnStart() override;
    void OnChange() override;
    void OnChangeAll() override;
    void OnSuggest() override;
    void OnReplacementChanged() override;
    // Close, the close box and Escape: the check stops where it is.
    void OnCancel() override;

  private:
    void NextRecipeClicked();
    void RestartClicked();
    void Finish();

    KRButton restart_;
    AFXStatic recipeLabel_;
    AFXStatic fieldLabel_;
    int32_t finished_ = 0;
    int32_t suggestReady_ = 0;
    int32_t contextDirty_ = 1;
    int32_t closing_ = 0;
};

// What the selection check shows in the recipe name field once everything is checked (code page 1252).
inline constexpr const char kCheckFinishedText[] =
    "V\xE9rification termin\xE9"
    "e";

#endif
