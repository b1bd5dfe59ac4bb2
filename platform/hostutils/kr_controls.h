// The host's control wrappers for dialogs: buttons in the host's look, edits, combo boxes and list
// boxes. Buttons are made either directly or through the widget base with the host's button list,
// then given the host's button cache and look:
//
//     KRButton button;                          // or: KRButton button(KRButtonList::GetList());
//     button.SetCache(KRButtonCache::GetList());
//     button.SetButtonLook();                   // once attached: the look reaches the window
#ifndef ORTA_PLATFORM_HOSTUTILS_KR_CONTROLS_H
#define ORTA_PLATFORM_HOSTUTILS_KR_CONTROLS_H

#include "platform/hostwidgets/widgets.h"

// The process's list of host buttons.
class KRButtonList : public AFXButtonList {
  public:
    static AFXButtonList *GetList();
};

// The process's cache of button looks.
class KRButtonCache : public AFXButtonCache {
  public:
    static AFXButtonCache *GetList();
};

class KRButton : public AFXBitmapButton {
  public:
    // A button in the host's list.
    KRButton() : AFXBitmapButton(KRButtonList::GetList()) {}
    explicit KRButton(AFXButtonList *list) : AFXBitmapButton(list) {}
    // Gives the button the look of its kind from its cache (the host's cache when none was set); it is
    // kept for the window attached now or later.
    void SetButtonLook();
    bool HasLook() const { return lookSet_; }
    const ButtonLook &Look() const { return look_; }
    void Attach(orta::win::HWND hwnd) override;

  private:
    void ApplyLook() const;
    bool lookSet_ = false;
    ButtonLook look_;
};

class KREdit : public orta::win::Edit {};
class KRComboBox : public AFXComboBox {};
class KRListBox : public orta::win::ListBox {};

#endif
