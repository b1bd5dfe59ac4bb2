// The options dialog: the boxes filled from the session and stored back on "Terminer"; a settings file
// that can't take them is told to the person, with the reason, and the dialog stays open.

#include "dialogs/options_dialog.h"

#include "host/settings.h"
#include "platform/hostutils/kr_preferences.h"
#include "platform/kernel/file.h"
#include "resources/resources.h"

using namespace orta::win;
using orta::host::SpellState;

namespace {

// One box: its control, the setting's key and its accessors on the spell state.
struct OptionBox {
    int id;
    const char *key;
    int16_t (*get)(SpellState &);
    void (*set)(SpellState &, int16_t);
};

#define ORTA_BOX(id, name)                                           \
    {                                                                \
        id, #name, [](SpellState &s) { return s.Get##name(); },      \
            [](SpellState &s, int16_t value) { s.Set##name(value); } \
    }
// The order in which the boxes are filled and stored: the rules, then the recipe fields.
constexpr OptionBox kBoxes[KROptDlg::kBoxCount] = {
    ORTA_BOX(16027, IgnoreCappedWords),   ORTA_BOX(16034, IgnoreAllCapsWords),
    ORTA_BOX(16031, IgnoreMixedDigits),   ORTA_BOX(16041, IgnoreMixedCase),
    ORTA_BOX(16040, CaseSensitive),       ORTA_BOX(16033, IncludeTitle),
    ORTA_BOX(16035, IncludeDescription),  ORTA_BOX(16032, IncludeIngredients),
    ORTA_BOX(16043, IncludeDirections),   ORTA_BOX(16028, IncludeAuthor),
    ORTA_BOX(16048, IncludeSource),       ORTA_BOX(16042, IncludeCopyright),
    ORTA_BOX(16029, IncludeAltSource),    ORTA_BOX(16047, IncludeNotes),
    ORTA_BOX(16045, IncludeServingIdeas), ORTA_BOX(16044, IncludeSuggestedWine),
};
#undef ORTA_BOX

}  // namespace

KROptDlg::HostButton::HostButton() : KRButton(KRButtonList::GetList()) {
    SetCache(KRButtonCache::GetList());
    SetButtonLook();
}

KROptDlg::KROptDlg() {
    BindControl(kDoneId, done_);
    for (int i = 0; i < kBoxCount; ++i)
        BindControl(kBoxes[i].id, boxes_[i]);
    BindControl(kFieldsHeadingId, fieldsHeading_);
    BindControl(kRulesHeadingId, rulesHeading_);
    OnCommand(kDoneId, BN_CLICKED, [this] { OnDone(); });
}

KROptDlg::~KROptDlg() = default;

bool KROptDlg::OnInitDialog() {
    KRDialog::OnInitDialog();
    SetWindowContextHelpId(GetSafeHwnd(), orta::res::kOptionsHelpId);
    // The getters open the session when none is open; without a state every box starts clear.
    SpellState *state = State();
    for (int i = 0; i < kBoxCount; ++i) {
        const int16_t value = state ? kBoxes[i].get(*state) : 0;
        boxes_[i].SetCheck(value == 1 ? BST_CHECKED : BST_UNCHECKED);
    }
    const KRPreferences &prefs = KRPreferences::Instance();
    if (prefs.GetButtonFont() != 0) done_.SetFont(prefs.GetButtonFont());
    if (prefs.GetTextFont() != 0) {
        for (HostButton &box : boxes_)
            box.SetFont(prefs.GetTextFont());
        fieldsHeading_.SetFont(prefs.GetTextFont());
        rulesHeading_.SetFont(prefs.GetTextFont());
    }
    return true;
}

void KROptDlg::OnDone() {
    int16_t values[kBoxCount];
    for (int i = 0; i < kBoxCount; ++i)
        values[i] = static_cast<int16_t>(boxes_[i].GetCheck());
    // The file first, all the options in one write: when it can't take them, the file and the session
    // keep the options they had, and the dialog stays open with the person's choices so that
    // "Terminer" can be tried again or the dialog cancelled.
    orta::host::NumberSetting settings[kBoxCount];
    for (int i = 0; i < kBoxCount; ++i)
        settings[i] = {kBoxes[i].key, values[i]};
    if (!orta::host::WriteNumberSettings(1, settings, kBoxCount)) {
        orta::host::ShowFailure(orta::host::kErrorSavingOptionsText, orta::host::kOptionsTitle, {},
                                orta::kernel::LastFileError());
        return;
    }
    if (SpellState *state = State()) {
        for (int i = 0; i < kBoxCount; ++i)
            kBoxes[i].set(*state, values[i]);
    }
    EndDialog(IDOK);
}

LRESULT RunOptionsDialog(SpellState &state) {
    DialogTemplate tmpl;
    if (!orta::res::LoadDialogTemplate(orta::res::kOptionsDialog, &tmpl)) {
        DebugLogU("RunOptionsDialog: no dialog template %d", orta::res::kOptionsDialog);
        return kDialogFailed;
    }
    KROptDlg dialog;
    dialog.InitModalIndirect(tmpl, kNoWindow);
    const OptionsDialogRecord record{&state};
    dialog.SetState(&record);
    return dialog.DoModal();
}
