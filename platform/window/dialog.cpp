// The dialog base: creation from a template, the modal loop and the routing of messages through the
// message map. The framework keeps its own table from dialog window to dialog object, so that a
// loop can give a message to the PreTranslateMessage of the dialog it belongs to.

#include "platform/window/dialog.h"

#include <algorithm>

namespace orta::win {

namespace {

std::map<HWND, Dialog *> &Dialogs() {
    static std::map<HWND, Dialog *> dialogs;
    return dialogs;
}

std::vector<HWND> &ModalStack() {
    static std::vector<HWND> stack;
    return stack;
}

// A dialog's base units follow its font: an 8-point font gives 2 pixels per unit both ways.
constexpr int kBaseUnitsPerPoint = 1;

}  // namespace

Dialog::~Dialog() {
    // The bound controls are members of the derived dialog, gone by now: they are not detached.
    bindings_.clear();
    DestroyWindow();
}

void Dialog::InitModalIndirect(const DialogTemplate &tmpl, HWND parent) {
    template_ = tmpl;
    hasTemplate_ = true;
    parent_ = parent;
}

bool Dialog::CreateFromTemplate(HWND owner, bool modal) {
    if (!hasTemplate_ || hwnd_ != kNoWindow) return false;
    const HWND dialog = CreateWindow(WindowClass::kDialog, template_.style & ~WS_VISIBLE, template_.caption,
                                     {}, kNoWindow, 0);
    if (dialog == kNoWindow) return false;
    const int units = std::max(template_.pointSize, 1) * kBaseUnitsPerPoint;
    SetDialogBaseUnits(dialog, units, 2 * units);
    Rect frame = template_.rect;
    MapDialogRect(dialog, &frame);
    MoveWindow(dialog, frame);
    SetOwner(dialog, owner);
    for (const DialogItem &item : template_.items) {
        Rect r = item.rect;
        MapDialogRect(dialog, &r);
        if (CreateWindow(item.cls, item.style | WS_CHILD, item.text, r, dialog, item.id) == kNoWindow) {
            orta::win::DestroyWindow(dialog);
            return false;
        }
    }
    hwnd_ = dialog;
    modal_ = modal;
    ended_ = false;
    result_ = kDialogFailed;
    Dialogs()[dialog] = this;
    SetWindowProc(dialog, [this](HWND, UINT message, WPARAM wParam, LPARAM lParam) {
        return WindowProc(message, wParam, lParam);
    });
    return true;
}

LRESULT Dialog::DoModal() {
    const HWND owner = parent_ != kNoWindow ? parent_ : GetMainWindow();
    if (!CreateFromTemplate(owner, true)) return kDialogFailed;
    const bool ownerWasEnabled = IsWindowEnabled(owner);
    // Disabling the owner takes the focus from it: the control that had it gets it back at the end.
    const HWND ownerFocus = GetFocus();
    if (ownerWasEnabled) EnableWindow(owner, false);
    running_ = true;
    const HWND dialog = hwnd_;  // hwnd_ is cleared when a handler destroys the window
    ModalStack().push_back(dialog);
    const auto finish = [this, dialog, owner, ownerWasEnabled, ownerFocus] {
        auto &stack = ModalStack();
        stack.erase(std::remove(stack.begin(), stack.end(), dialog), stack.end());
        running_ = false;
        if (ownerWasEnabled) EnableWindow(owner, true);
        DestroyWindow();
        if (ownerFocus != kNoWindow && IsWindow(ownerFocus)) SetFocus(ownerFocus);
    };
    try {
        SendMessage(hwnd_, WM_INITDIALOG);
        if (!ended_) ShowWindow(hwnd_, true);
        while (!ended_) {
            Msg msg;
            if (PeekMessage(&msg, kNoWindow, true)) {
                PumpMessage(msg);
            } else if (!RunIdle()) {
                result_ = kDialogFailed;  // no input will ever come
                break;
            }
        }
    } catch (...) {
        finish();
        throw;
    }
    const LRESULT result = result_;
    finish();
    return result;
}

bool Dialog::Create(const DialogTemplate &tmpl, HWND parent) {
    InitModalIndirect(tmpl, parent);
    if (!CreateFromTemplate(parent, false)) return false;
    SendMessage(hwnd_, WM_INITDIALOG);
    if (hwnd_ != kNoWindow && !ended_) ShowWindow(hwnd_, true);
    return hwnd_ != kNoWindow;
}

void Dialog::EndDialog(int result) {
    result_ = result;
    ended_ = true;
    if (!modal_ && hwnd_ != kNoWindow) ShowWindow(hwnd_, false);
}

void Dialog::DestroyWindow() {
    if (hwnd_ == kNoWindow) return;
    // A modal loop whose window goes ends with it.
    if (running_) ended_ = true;
    const HWND dialog = hwnd_;
    Dialogs().erase(dialog);
    for (auto &[id, control] : bindings_)
        control->Detach();
    SetWindowProc(dialog, {});
    hwnd_ = kNoWindow;
    orta::win::DestroyWindow(dialog);
}

void Dialog::PumpMessage(const Msg &msg) {
    for (HWND w = msg.hwnd; w != kNoWindow; w = GetParent(w)) {
        const auto it = Dialogs().find(w);
        if (it != Dialogs().end()) {
            if (it->second->PreTranslateMessage(msg)) return;
            break;
        }
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
}

HWND Dialog::ActiveModalDialog() {
    const auto &stack = ModalStack();
    return stack.empty() ? kNoWindow : stack.back();
}

bool Dialog::OnInitDialog() {
    for (auto &[id, control] : bindings_)
        Attach(id, *control);
    for (const HWND child : GetChildren(hwnd_)) {
        if ((GetWindowStyle(child) & WS_TABSTOP) != 0 && IsWindowEnabled(child)) {
            SetFocus(child);
            break;
        }
    }
    return true;
}

void Dialog::Attach(int id, Control &control) {
    const HWND child = GetDlgItem(id);
    if (child == kNoWindow || GetWindowClass(child) != control.ExpectedClass()) {
        throw ResourceException("dialog has no control " + std::to_string(id) + " of the bound class");
    }
    control.Attach(child);
}

HWND Dialog::CreateControl(WindowClass cls, std::uint32_t style, const std::string &text, const Rect &rect,
                           int id) {
    const HWND control = CreateWindow(cls, style | WS_CHILD, text, rect, hwnd_, id);
    if (hwnd_ == kNoWindow || control == kNoWindow) {
        throw ResourceException("cannot create control " + std::to_string(id));
    }
    return control;
}

LRESULT Dialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = Route(message, wParam, lParam);
    // Destroyed from outside the dialog object (the window itself, by handle): forget the window
    // and end a running modal loop.
    if (message == WM_DESTROY && hwnd_ != kNoWindow) {
        const HWND dialog = hwnd_;
        Dialogs().erase(dialog);
        for (auto &[id, control] : bindings_)
            control->Detach();
        hwnd_ = kNoWindow;
        if (running_) ended_ = true;
    }
    return result;
}

LRESULT Dialog::Route(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) return OnInitDialog() ? 1 : 0;
    if (message == WM_COMMAND) {
        const int id = static_cast<int>(LowWord(wParam));
        const unsigned code = HighWord(wParam);
        const auto it = commands_.find({id, code});
        if (it != commands_.end()) {
            const auto handler = it->second;  // a copy: the handler may change the map
            handler();
            return 0;
        }
        if (code == BN_CLICKED && id == IDOK) {
            OnOK();
            return 0;
        }
        if (code == BN_CLICKED && id == IDCANCEL) {
            OnCancel();
            return 0;
        }
        return 0;
    }
    const auto it = messages_.find(message);
    if (it != messages_.end()) {
        const auto handler = it->second;
        return handler(wParam, lParam);
    }
    return DefWindowProc(message, wParam, lParam);
}

}  // namespace orta::win
