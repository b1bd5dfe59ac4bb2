// What the two check dialogs share, written once: the controls of template 16000 and their binding,
// the field synchronisation (each field's change notification copies its text into the controller),
// the suggestion list, mirroring changes into the caller's edit control or the context pane, picking
// a suggestion, Ignore, Ignore all, Add, Dictionary, Options, Return acting as Ignore, and the
// enabling rules both dialogs start from. Each dialog adds its own start, Change, Change all, Suggest
// and refresh (KRSpellCheckerDlg, KRCheckSelectionsDlg).
#ifndef ORTA_DIALOGS_CHECK_DIALOG_BASE_H
#define ORTA_DIALOGS_CHECK_DIALOG_BASE_H

#include <string>

#include "check/controller.h"
#include "check/resume.h"
#include "host/settings.h"
#include "host/spell_state.h"
#include "platform/hostutils/kr_controls.h"
#include "platform/hostutils/kr_dialog.h"

class KRCheckDialogBase : public KRDialog, public orta::check::CheckDialogHost {
  public:
    // Control ids of template 16000.
    enum : int {
        kReplacementId = 16021,
        kIgnoreId = 16012,
        kIgnoreAllId = 16014,
        kChangeId = 16015,
        kChangeAllId = 16016,
        kAddId = 16017,
        kSuggestId = 16018,
        kOptionsId = 16036,
        kNextRecipeId = 16051,
        kRestartId = 16052,
        kDictionaryId = 16024,
        kCloseId = 2,
        kLabelId = 16022,
        kProblemWordId = 16023,
        kReplaceLabelId = 16037,
        kRecipeLabelId = 16001,
        kRecipeNameId = 16006,
        kFieldLabelId = 16002,
        kFieldNameId = 16038,
        kContextId = 16046,
        kSuggestionListId = 16020,  // made by the dialog at start
    };
    // The message a check dialog posts itself to start checking once it is on screen.
    static constexpr orta::win::UINT kStartMessage = orta::win::WM_USER + 1;
    // The longest word a field hands to the controller.
    static constexpr std::size_t kMaxFieldWord = ORTA_WORD_SIZE - 1;

    ~KRCheckDialogBase() override;

    // The record the dialog works for; set after the template is attached, before the dialog runs.
    // The dialog writes its editCtrl when it shows its context pane.
    void SetInfo(orta::host::SPELL_CHECK_DLG_INFO *info) { info_ = info; }
    orta::host::SPELL_CHECK_DLG_INFO *Info() const { return info_; }
    const std::string &UserDictionaryFile() const { return userDictionary_; }

    // CheckDialogHost: the parts both dialogs do alike.
    void ClearSuggestions() override;
    bool MirrorChange(uint32_t start, uint32_t length, const char *text) override;
    void SelectInMirror(uint32_t start, uint32_t length) override;
    void SetProblemWord(const char *word) override;
    void SetReplacement(const char *text) override;
    void SetLabel(const char *text) override;
    void AddSuggestion(const char *text) override;

  protected:
    // No template: the caller attaches one before running.
    KRCheckDialogBase();
    // The template with templateId from this library's resources, run with parent.
    KRCheckDialogBase(int templateId, orta::win::HWND parent);

    orta::host::SpellState &State() const;

    // Start steps. Both throw the framework's resource exception when the list cannot be made.
    void CreateSuggestionList(const orta::win::Rect &units);
    // With showContext: enables and shows the context pane and makes it the info's editCtrl (with the
    // controller's text when fillText). Without: shortens the dialog to end where the pane begins.
    void ShowContextOrShorten(bool fillText);
    // Sends the preferences' text font, when it has one, to the control.
    static void SendTextFont(const orta::win::Control &control);

    // The enabling both dialogs share: the replacement field, Ignore, Ignore all and Close always;
    // Change and Add with a problem word; Change all with a replacement. Then the Change button's text
    // from replace or remove, by whether the replacement field holds anything.
    void EnableByFields(const orta::host::TextKey &replace, const orta::host::TextKey &remove);
    bool ProblemWordEmpty() const { return problemWord_.GetTextLength() == 0; }
    bool ReplacementEmpty() const { return replacement_.GetTextLength() == 0; }
    // Fills the suggestion list from the controller (busy cursor meanwhile); the number of lines.
    int FillSuggestions();
    // The text of a field, cut to what the controller holds.
    static std::string FieldWord(const orta::win::Control &field);

    // Hooks of the dialogs.
    virtual void OnStart() = 0;
    virtual void OnChange() = 0;
    virtual void OnChangeAll() = 0;
    virtual void OnSuggest() = 0;
    // The replacement field changed (the controller is told already).
    virtual void OnReplacementChanged() { RefreshButtons(); }

    // Return ignores the word once when Ignore is enabled, and is swallowed otherwise.
    bool PreTranslateMessage(const orta::win::Msg &msg) override;

    KREdit problemWord_;
    KREdit replacement_;
    KRButton ignore_;
    KRButton ignoreAll_;
    KRButton change_;
    KRButton changeAll_;
    KRButton add_;
    KRButton dictionary_;
    KRButton nextRecipe_;
    KRButton suggest_;
    KRButton options_;
    KRButton close_;
    KREdit context_;
    AFXStatic label_;
    AFXStatic replaceLabel_;
    AFXStatic recipeName_;
    AFXStatic fieldName_;
    KRListBox suggestions_;

  private:
    void MapControlsAndHandlers();
    void PickSuggestion();
    void RunDictionary();
    void RunOptions();
    // Selects length bytes at start of the checked text in the mirror control.
    void SelectMirror(uint32_t start, uint32_t length) const;

    orta::host::SPELL_CHECK_DLG_INFO *info_ = nullptr;
    std::string userDictionary_;
};

// Builds a host button: the host's list (given at construction), its cache and its look.
void GiveHostLook(KRButton &button);

#endif
