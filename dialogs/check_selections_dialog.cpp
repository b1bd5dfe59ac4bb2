// The check-selections dialog.

#include "dialogs/check_selections_dialog.h"

#include "dialogs/library_resources.h"
#include "resources/resources.h"

using namespace orta::win;
using namespace orta::check;

// Works through the recipe texts one at a time: each is loaded into the spell state with
// ORTAU_SetText and checked by RunResumeProcedure. When a text is used up, EndOfText either loads
// the next one or calls Finish, and from there Restart rewinds the traversal and posts
// kStartMessage again. Code that loads a text must also set contextDirty_, because RefreshButtons
// refills the context pane only when that flag is set.
KRCheckSelectionsDlg::KRCheckSelectionsDlg(HWND parent, orta::host::SPELL_CHECK_DLG_INFO &info)
    : KRCheckDialogBase(orta::res::kCheckDialog, parent), KRSpellEngine(info) {
    SetInfo(&info);
    GiveHostLook(restart_);
    BindControl(kRestartId, restart_);
    BindControl(kRecipeLabelId, recipeLabel_);
    BindControl(kFieldLabelId, fieldLabel_);
    OnCommand(kNextRecipeId, BN_CLICKED, [this] { NextRecipeClicked(); });
    OnCommand(kRestartId, BN_CLICKED, [this] { RestartClicked(); });
}

KRCheckSelectionsDlg::~KRCheckSelectionsDlg() = default;

bool KRCheckSelectionsDlg::OnInitDialog() {
    KRCheckDialogBase::OnInitDialog();
    SetWindowContextHelpId(GetSafeHwnd(), orta::res::kCheckHelpId);
    CreateSuggestionList({15, 84, 165, 144});
    SendTextFont(suggestions_);
    // No text is loaded yet, so the pane is not filled here; RefreshButtons fills it once OnStart
    // has loaded one.
    ShowContextOrShorten(false);
    for (const Control *c : std::initializer_list<const Control *>{
             &problemWord_, &replacement_,  &ignore_,     &ignoreAll_, &change_,      &changeAll_, &add_,
             &dictionary_,  &nextRecipe_,   &restart_,    &suggest_,   &options_,     &close_,     &context_,
             &label_,       &replaceLabel_, &recipeName_, &fieldName_, &recipeLabel_, &fieldLabel_})
        SendTextFont(*c);
    PostMessage(GetSafeHwnd(), kStartMessage);
    SetFocus(suggestions_.GetSafeHwnd());
    // False keeps the focus just given to the suggestion list; true would let the dialog manager
    // choose the first control.
    return false;
}

void KRCheckSelectionsDlg::OnStart() {
    orta::host::RTCString text;
    NextText(text);
    ORTAU_SetText(State(), text.c_str());  // also when nothing was found: the check then ends at once
    contextDirty_ = 1;
    RunResumeProcedure(State(), *this);
}

void KRCheckSelectionsDlg::DispatchWaitingMessages() {
    const HWND dialog = GetSafeHwnd();
    Msg msg;
    // Each message goes through the dialog's own keyboard handling, as in its modal loop.
    while (dialog != kNoWindow && PeekMessage(&msg, dialog, true))
        Dialog::PumpMessage(msg);
}

// True tells the running check that another text is loaded and it can go on; false ends it.
bool KRCheckSelectionsDlg::EndOfText() {
    orta::host::RTCString text;
    if (NextText(text)) {
        ORTAU_SetText(State(), text.c_str());
        contextDirty_ = 1;
        return true;
    }
    Finish();
    return false;
}

void KRCheckSelectionsDlg::Finish() {
    nextRecipe_.Enable(false);
    restart_.Enable(true);
    for (const Control *c :
         std::initializer_list<const Control *>{&ignore_, &ignoreAll_, &change_, &changeAll_, &suggest_,
                                                &add_, &replacement_, &suggestions_, &context_})
        c->Enable(false);
    recipeName_.SetText(kCheckFinishedText);
    // From here RefreshButtons returns at once, so a late refresh cannot enable the buttons again
    // or overwrite the finished text.
    finished_ = 1;
}

// Hands over the whole checked text, not just the changed word.
void KRCheckSelectionsDlg::WriteBack() {
    ReplaceText(ORTAU_GetText(State()));
}

void KRCheckSelectionsDlg::RefreshButtons() {
    if (finished_) return;
    orta::host::RTCString name;
    GetRecipeName(name);
    recipeName_.SetText(name);
    GetFieldName(name);
    fieldName_.SetText(name);
    if (contextDirty_) {
        context_.SetText(ORTAU_GetText(State()));
        contextDirty_ = 0;
    }
    EnableByFields(orta::host::kReplaceSelectionsLabel, orta::host::kDeleteSelectionsLabel);
    // Suggest looks up what is in the replacement field, so it waits for that field to change.
    if (suggestReady_ && !ProblemWordEmpty()) {
        if (ORTAU_GetSuggestDepth(State()) < 100) suggest_.Enable(true);
    } else {
        suggest_.Enable(false);
    }
    restart_.Enable(false);
}

void KRCheckSelectionsDlg::OnCancel() {
    // Set before the base closes the dialog: the click may arrive through DispatchWaitingMessages
    // while a check is still running, and that check learns of it from Closing().
    closing_ = 1;
    KRCheckDialogBase::OnCancel();
}

void KRCheckSelectionsDlg::OnReplacementChanged() {
    suggestReady_ = 1;
    RefreshButtons();
}

void KRCheckSelectionsDlg::OnChange() {
    if (CheckReadOnly(true)) return;
    SetFocus(GetSafeHwnd());
    ActionChange(State(), *this);
}

void KRCheckSelectionsDlg::OnChangeAll() {
    if (CheckReadOnly(true)) return;
    SetFocus(GetSafeHwnd());
    ActionChangeAll(State(), *this);
}

// Looks up the replacement field's text by lending it to the controller as its current word. With
// problem word "teh" and "thr" in the field, the list is filled for "thr", then "teh" is put back
// so that later actions still concern the problem word. Suggest then stays disabled until the
// field changes again.
void KRCheckSelectionsDlg::OnSuggest() {
    if (!suggestReady_) return;
    orta::host::SpellState &s = State();
    const std::string word = ORTAU_GetWord(s);
    ORTAU_SetWord(s, FieldWord(replacement_).c_str());
    FillSuggestions();
    suggestReady_ = 0;
    RefreshButtons();
    ORTAU_SetWord(s, word.c_str());
}

// Starts the check itself, whereas EndOfText only loads a text for a check already under way.
void KRCheckSelectionsDlg::NextRecipeClicked() {
    orta::host::RTCString text;
    NextRecipe(text);
    ORTAU_SetText(State(), text.c_str());
    contextDirty_ = 1;
    RunResumeProcedure(State(), *this);
}

void KRCheckSelectionsDlg::RestartClicked() {
    Reset();
    for (const Control *c :
         std::initializer_list<const Control *>{&ignore_, &ignoreAll_, &change_, &changeAll_, &add_,
                                                &nextRecipe_, &replacement_, &suggestions_, &context_})
        c->Enable(true);
    suggest_.Enable(false);
    suggestReady_ = 0;
    // Must be cleared before the posted start message is handled, or RefreshButtons would skip the
    // new run.
    finished_ = 0;
    PostMessage(GetSafeHwnd(), kStartMessage);
}
