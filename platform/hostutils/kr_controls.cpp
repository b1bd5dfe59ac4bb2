// The host's buttons: the list and cache of the process, and the look a button takes from its cache.

#include "platform/hostutils/kr_controls.h"

using namespace orta::win;

AFXButtonList *KRButtonList::GetList() {
    static KRButtonList list;
    return &list;
}

AFXButtonCache *KRButtonCache::GetList() {
    static KRButtonCache cache = [] {
        KRButtonCache c;
        c.SetLook(kPush, ButtonLook{RGB(0xD4, 0xD0, 0xC8), RGB(0, 0, 0), RGB(0x40, 0x40, 0x40)});
        c.SetLook(kDefault, ButtonLook{RGB(0xD4, 0xD0, 0xC8), RGB(0, 0, 0), RGB(0, 0, 0)});
        c.SetLook(kCheckBox, ButtonLook{RGB(0xFF, 0xF8, 0xE7), RGB(0, 0, 0), RGB(0x40, 0x40, 0x40)});
        return c;
    }();
    return &cache;
}

void KRButton::SetButtonLook() {
    AFXButtonCache *cache = GetCache() != nullptr ? GetCache() : KRButtonCache::GetList();
    look_ = cache->Look(IsWindow(GetSafeHwnd()) ? Kind() : AFXButtonCache::kPush);
    lookSet_ = true;
    ApplyLook();
}

void KRButton::Attach(HWND hwnd) {
    AFXBitmapButton::Attach(hwnd);
    if (!lookSet_) return;
    // The look was chosen before the window was known: choose it again for the window's kind.
    AFXButtonCache *cache = GetCache() != nullptr ? GetCache() : KRButtonCache::GetList();
    look_ = cache->Look(Kind());
    ApplyLook();
}

void KRButton::ApplyLook() const {
    const HWND hwnd = GetSafeHwnd();
    if (!IsWindow(hwnd)) return;
    SetProp(hwnd, kHostLookProp, 1);
    SetProp(hwnd, kButtonFaceProp, look_.face);
    SetProp(hwnd, kButtonTextProp, look_.text);
    SetProp(hwnd, kButtonFrameProp, look_.frame);
}
