// The members of the host's combo list box that this library exports (the host's widget library
// declares the class; its colour setters and destructors live here). Nothing in the library calls them.

#include "platform/hostwidgets/widgets.h"

using namespace orta::win;

AFXComboListBox::AFXComboListBox()
    : background_(RGB(0xFF, 0xFF, 0xFF)),
      text_(RGB(0, 0, 0)),
      selection_(RGB(0, 0, 0x80)),
      selectedText_(RGB(0xFF, 0xFF, 0xFF)) {}

AFXComboListBox::~AFXComboListBox() = default;

void AFXComboListBox::SetBackgroundColor(COLORREF color) {
    background_ = color;
    Apply();
}

void AFXComboListBox::SetTextColor(COLORREF color) {
    text_ = color;
    Apply();
}

void AFXComboListBox::SetSelectionColor(COLORREF color) {
    selection_ = color;
    Apply();
}

void AFXComboListBox::SetSelectedTextColor(COLORREF color) {
    selectedText_ = color;
    Apply();
}

void AFXComboListBox::Attach(HWND hwnd) {
    ListBox::Attach(hwnd);
    Apply();
}

void AFXComboListBox::Apply() const {
    const HWND hwnd = GetSafeHwnd();
    if (!IsWindow(hwnd)) return;
    SetProp(hwnd, kBackgroundColorProp, background_);
    SetProp(hwnd, kTextColorProp, text_);
    SetProp(hwnd, kSelectionColorProp, selection_);
    SetProp(hwnd, kSelectedTextColorProp, selectedText_);
}
