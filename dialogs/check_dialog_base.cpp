// The shared part of the check dialogs.

#include "dialogs/check_dialog_base.h"

#include <cstring>

#include "dialogs/dictionary_dialog.h"
#include "dialogs/library_resources.h"
#include "dialogs/options_dialog.h"
#include "platform/hostutils/kr_preferences.h"

using namespace orta::win;
using namespace orta::check;
using orta::host::SpellState;

// Holds the window side that the check dialogs share and that the resume procedure drives. Clicks
// and field edits arrive as command notifications. They update the controller or run an action,
// and the action calls back into this object to show the problem, list suggestions and mirror a
// change. The spell state and the mirroring edit control are both taken from info_, which may be
// null: the state then falls back to the global one, and mirroring does nothing.
void GiveHostLook(KRButton &button) {
    button.SetCache(KRButtonCache::GetList());
    button.SetButtonLook();
}

KRCheckDialogBase::KRCheckDialogBase() : userDictionary_(orta::host::UserDictionaryPath()) {
    MapControlsAndHandlers();
}

KRCheckDialogBase::KRCheckDialogBase(int templateId, HWND parent)
    : KRDialog(templateId, parent), userDictionary_(orta::host::UserDictionaryPath()) {
    // Found when the dialog runs, once the library's resources are in the chain.
    EnsureLibraryResources();
    MapControlsAndHandlers();
}

// Runs from both constructors. The handlers capture this and call State() when they fire, so they
// use whatever info_ holds at that moment. Next-recipe and close are bound here but get no
// handler.
void KRCheckDialogBase::MapControlsAndHandlers() {
    for (KRButton *b : {&ignore_, &ignoreAll_, &change_, &changeAll_, &add_, &dictionary_, &nextRecipe_,
                        &suggest_, &options_, &close_})
        GiveHostLook(*b);
    const struct {
        int id;
        Control *control;
    } bindings[] = {
        {kProblemWordId, &problemWord_},
        {kReplacementId, &replacement_},
        {kIgnoreId, &ignore_},
        {kIgnoreAllId, &ignoreAll_},
        {kChangeId, &change_},
        {kChangeAllId, &changeAll_},
        {kAddId, &add_},
        {kDictionaryId, &dictionary_},
        {kNextRecipeId, &nextRecipe_},
        {kSuggestId, &suggest_},
        {kOptionsId, &options_},
        {kCloseId, &close_},
        {kContextId, &context_},
        {kLabelId, &label_},
        {kReplaceLabelId, &replaceLabel_},
        {kRecipeNameId, &recipeName_},
        {kFieldNameId, &fieldName_},
    };
    for (const auto &b : bindings)
        BindControl(b.id, *b.control);

    // Field synchronisation: whoever changed a field, its text is what the controller works with.
    OnCommand(kProblemWordId, EN_CHANGE, [this] {
        ORTAU_SetWord(State(), FieldWord(problemWord_).c_str());
        RefreshButtons();
    });
    OnCommand(kReplacementId, EN_CHANGE, [this] {
        ORTAU_SetOtherWord(State(), FieldWord(replacement_).c_str());
        OnReplacementChanged();
    });
    OnCommand(kSuggestionListId, LBN_SELCHANGE, [this] { PickSuggestion(); });
    // The entry is picked again before the change because ActionChange works from the controller's
    // other word, and an empty one would delete the problem word instead of replacing it.
    OnCommand(kSuggestionListId, LBN_DBLCLK, [this] {
        PickSuggestion();
        OnChange();
    });
    OnCommand(kIgnoreId, BN_CLICKED, [this] { ActionIgnore(State(), *this); });
    OnCommand(kIgnoreAllId, BN_CLICKED, [this] { ActionIgnoreAll(State(), *this); });
    OnCommand(kAddId, BN_CLICKED, [this] { ActionAdd(State(), *this); });
    OnCommand(kChangeId, BN_CLICKED, [this] { OnChange(); });
    OnCommand(kChangeAllId, BN_CLICKED, [this] { OnChangeAll(); });
    OnCommand(kSuggestId, BN_CLICKED, [this] { OnSuggest(); });
    OnCommand(kDictionaryId, BN_CLICKED, [this] { RunDictionary(); });
    OnCommand(kOptionsId, BN_CLICKED, [this] { RunOptions(); });
    OnMessage(kStartMessage, [this](WPARAM, LPARAM) -> LRESULT {
        OnStart();
        return 0;
    });
}

KRCheckDialogBase::~KRCheckDialogBase() = default;

SpellState &KRCheckDialogBase::State() const {
    return info_ != nullptr && info_->state != nullptr ? *info_->state : orta::host::TheSpellState();
}

// The cut counts bytes, not words or characters.
std::string KRCheckDialogBase::FieldWord(const Control &field) {
    std::string text = field.GetText();
    if (text.size() > kMaxFieldWord) text.resize(kMaxFieldWord);
    return text;
}

// units is in dialog units, which MapDialogRect converts to pixels using the dialog's own font, so
// the dialog window must exist before this is called.
void KRCheckDialogBase::CreateSuggestionList(const Rect &units) {
    Rect r = units;
    MapDialogRect(GetSafeHwnd(), &r);
    // Child, visible, bordered, vertical scroll bar, tab stop, selection notification.
    constexpr std::uint32_t kListStyle = 0x50A10001;
    if (!CreateChildControl(suggestions_, kListStyle, r, GetSafeHwnd(), kSuggestionListId))
        throw ResourceException("cannot create the suggestion list");
}

// With context shown, the pane becomes info_->editCtrl, the control that later selections and
// changes go to. Otherwise editCtrl is left as it was and the window is cut off where the pane
// begins: with the dialog's top at 100 and the pane's at 400, the new bottom is 400. Controls
// below the pane's top would be cut off too.
void KRCheckDialogBase::ShowContextOrShorten(bool fillText) {
    if (info_ != nullptr && info_->showContext != 0) {
        context_.Enable(true);
        context_.Show(true);
        // The pane mirrors the whole text: no limit of its own may make a correction fail.
        context_.LimitText(0);
        // The pane gets the controller's own text, so offsets reported by the controller fit it.
        if (fillText) context_.SetText(ORTAU_GetText(State()));
        info_->editCtrl = context_.GetSafeHwnd();
        return;
    }
    const Rect dialog = GetWindowRect(GetSafeHwnd());
    const Rect pane = GetWindowRect(context_.GetSafeHwnd());
    MoveWindow(GetSafeHwnd(), {dialog.left, dialog.top, dialog.right, dialog.top + (pane.top - dialog.top)});
}

void KRCheckDialogBase::SendTextFont(const Control &control) {
    const HFONT font = KRPreferences::Instance().GetTextFont();
    if (font != 0) control.SetFont(font, true);
}

// The change button's label follows what ActionChange will do: an empty replacement deletes the
// word, so the remove label is shown. With a problem word and no replacement, Change and Add are
// enabled while Change All is not.
void KRCheckDialogBase::EnableByFields(const orta::host::TextKey &replace,
                                       const orta::host::TextKey &remove) {
    const bool word = !ProblemWordEmpty();
    const bool replacement = !ReplacementEmpty();
    for (const Control *always :
         std::initializer_list<const Control *>{&replacement_, &ignore_, &ignoreAll_, &close_})
        always->Enable(true);
    change_.Enable(word);
    changeAll_.Enable(replacement);
    add_.Enable(word);
    char text[orta::host::kTextSize];
    const orta::host::TextKey &label = replacement ? replace : remove;
    orta::host::LookupText(label.key, label.def, text, sizeof text);
    change_.SetText(text);
}

// ORTAU_Suggest deepens the search for its next call, so repeated calls for the same word look
// further. The list is emptied and refilled each time rather than added to.
int KRCheckDialogBase::FillSuggestions() {
    SpellState &s = State();
    orta::host::BusyCursor(1);
    ORTAU_Suggest(s);
    suggestions_.ResetContent();
    const int16_t count = ORTAU_GetSuggestionCount(s);
    for (int16_t i = 0; i < count; ++i)
        suggestions_.AddString(ORTAU_GetSuggestion(s, i));
    orta::host::BusyCursor(0);
    return count;
}

void KRCheckDialogBase::PickSuggestion() {
    const int index = suggestions_.GetCurSel();
    if (index < 0) return;
    std::string text = suggestions_.GetEntryText(index);
    if (text.size() > kMaxFieldWord) text.resize(kMaxFieldWord);
    replacement_.SetText(text);
    // Set directly as well, so the controller has the picked text without depending on the field's
    // change notification.
    ORTAU_SetOtherWord(State(), text.c_str());
}

void KRCheckDialogBase::RunDictionary() {
    RunDictionaryDialog(State());
    RefreshButtons();
}

void KRCheckDialogBase::RunOptions() {
    RunOptionsDialog(State());
    RefreshButtons();
}

// Return means Ignore whichever control has the focus. It is swallowed even while Ignore is
// disabled, so the base class never sees it.
bool KRCheckDialogBase::PreTranslateMessage(const Msg &msg) {
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
        if (ignore_.IsEnabled()) ActionIgnore(State(), *this);
        return true;
    }
    return KRDialog::PreTranslateMessage(msg);
}

void KRCheckDialogBase::ClearSuggestions() {
    suggestions_.ResetContent();
}

// Controller offsets count from the start of the block, while editOffset is where the block begins
// in the control. With editOffset 200, start 15 and length 4, the selection runs from 215 up to
// 219.
void KRCheckDialogBase::SelectMirror(uint32_t start, uint32_t length) const {
    const HWND edit = info_ != nullptr ? info_->editCtrl : kNoWindow;
    const std::size_t from = static_cast<std::size_t>(info_ != nullptr ? info_->editOffset : 0) + start;
    SendMessage(edit, EM_SETSEL, from, static_cast<LPARAM>(from + length));
    SendMessage(edit, EM_SCROLLCARET);
}

void KRCheckDialogBase::SelectInMirror(uint32_t start, uint32_t length) {
    if (info_ == nullptr || info_->editCtrl == kNoWindow) return;
    SelectMirror(start, length);
}

// Having no control to mirror into counts as success, since false would make the caller show the
// replacing error.
bool KRCheckDialogBase::MirrorChange(uint32_t start, uint32_t length, const char *text) {
    if (info_ == nullptr || info_->editCtrl == kNoWindow) return true;
    const HWND edit = info_->editCtrl;
    // EM_REPLACESEL acts on the selection, so the old word must be selected first. Replacing 4
    // bytes by 5 in a text of 100 gives 101, and 100 + 5 - 101 = 4 matches length. If only 3 of
    // the 5 went in, the result would be 6 and the answer false.
    SelectMirror(start, length);
    const auto before = static_cast<std::size_t>(SendMessage(edit, WM_GETTEXTLENGTH));
    SendMessage(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text));
    const auto after = static_cast<std::size_t>(SendMessage(edit, WM_GETTEXTLENGTH));
    // What the control took out must be what was asked: less means it refused part of the text.
    return before + std::strlen(text) - after == length;
}

// The field's change notification passes the word to the controller, which restarts the suggestion
// depth, so this has to come before ORTAU_Suggest.
void KRCheckDialogBase::SetProblemWord(const char *word) {
    problemWord_.SetText(word);
}

void KRCheckDialogBase::SetReplacement(const char *text) {
    replacement_.SetText(text);
}

void KRCheckDialogBase::SetLabel(const char *text) {
    label_.SetText(text);
}

void KRCheckDialogBase::AddSuggestion(const char *text) {
    suggestions_.AddString(text);
}
