// The host's preferences object.

#include "platform/hostutils/kr_preferences.h"

// Holds the one preferences object and matches font handles by address: a handle is the stored
// font's pointer, compared but not dereferenced, so a replaced font's handle normally finds
// nothing.
KRPreferences &KRPreferences::Instance() {
    static KRPreferences preferences;
    return preferences;
}

const KRFont *KRPreferences::FontFromHandle(orta::win::HFONT handle) const {
    if (handle == 0) return nullptr;
    if (handle == GetTextFont()) return textFont_.get();
    if (handle == GetButtonFont()) return buttonFont_.get();
    return nullptr;
}

void KRPreferences::Reset() {
    SetTextFont(KRFont{"Arial", 8, false});
    SetButtonFont(KRFont{"Arial", 8, true});
    background_ = RGB(0xFF, 0xF8, 0xE7);
}
