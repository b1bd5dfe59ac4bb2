// The check-spelling dialog.

#include "dialogs/check_spelling_dialog.h"

#include "resources/resources.h"

using namespace orta::win;
using namespace orta::check;

// Checks the single text the controller already holds. The start message posted by OnInitDialog
// leads to OnStart, which runs the resume procedure; the Change handlers then act on the same
// State(), so SetInfo must come before the dialog runs. With no further text to load, EndOfText
// reports that and returns false.
KRSpellCheckerDlg::KRSpellCheckerDlg() = default;
KRSpellCheckerDlg::~KRSpellCheckerDlg() = default;

bool KRSpellCheckerDlg::Create(HWND parent) {
    DialogTemplate t;
    if (!orta::res::LoadDialogTemplate(orta::res::kCheckDialog, &t)) return false;
    return Dialog::Create(t, parent);
}

bool KRSpellCheckerDlg::OnInitDialog() {
    SetWindowContextHelpId(GetSafeHwnd(), orta::res::kCheckHelpId);
    KRCheckDialogBase::OnInitDialog();
    CreateSuggestionList({15, 94, 166, 144});
    SendTextFont(suggestions_);
    // Fills the pane now, since RefreshButtons here never does.
    ShowContextOrShorten(true);
    PostMessage(GetSafeHwnd(), kStartMessage);
    return true;
}

void KRSpellCheckerDlg::OnStart() {
    RunResumeProcedure(State(), *this);
}

void KRSpellCheckerDlg::RefreshButtons() {
    EnableByFields(orta::host::kReplaceLabel, orta::host::kDeleteLabel);
    // A suggest depth of 99 still allows Suggest; 100 disables it.
    suggest_.Enable(ORTAU_GetSuggestDepth(State()) < 100 && !ProblemWordEmpty());
}

bool KRSpellCheckerDlg::EndOfText() {
    orta::host::ShowMessage(orta::host::kNoErrorText.key, orta::host::kNoErrorText.def,
                            orta::host::kCheckSpellingTitle.key, orta::host::kCheckSpellingTitle.def);
    return false;
}

void KRSpellCheckerDlg::OnChange() {
    SetFocus(GetSafeHwnd());
    ActionChange(State(), *this);
}

void KRSpellCheckerDlg::OnChangeAll() {
    SetFocus(GetSafeHwnd());
    ActionChangeAll(State(), *this);
}

void KRSpellCheckerDlg::OnSuggest() {
    // The first suggestion becomes the replacement; with none found, the field keeps its text.
    if (FillSuggestions() > 0) replacement_.SetText(ORTAU_GetSuggestion(State(), 0));
    RefreshButtons();
}

LRESULT RunCheckSpellingDialog(orta::host::SPELL_CHECK_DLG_INFO &info) {
    DialogTemplate t;
    if (!orta::res::LoadDialogTemplate(orta::res::kCheckDialog, &t)) return kDialogFailed;
    KRSpellCheckerDlg dialog;
    dialog.InitModalIndirect(t, kNoWindow);
    // The dialog keeps only this pointer, and DoModal returns before info can go away.
    dialog.SetInfo(&info);
    return dialog.DoModal();
}
