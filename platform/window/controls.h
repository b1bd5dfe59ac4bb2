// Control wrappers for dialogs: small objects that hold the handle of a control and turn its
// messages into calls. A wrapper is bound to a template control by id (Dialog::BindControl) or to a
// control made at run time; it never owns the window, which goes with its dialog.
#ifndef ORTA_PLATFORM_WINDOW_CONTROLS_H
#define ORTA_PLATFORM_WINDOW_CONTROLS_H

#include <string>

#include "platform/window/window.h"

namespace orta::win {

class Control {
  public:
    virtual ~Control() = default;
    HWND GetSafeHwnd() const { return hwnd_; }
    // Wrappers that take over part of their control's behaviour (the host's buttons keep the check
    // state) hook in here.
    virtual void Attach(HWND hwnd) { hwnd_ = hwnd; }
    virtual void Detach() { hwnd_ = kNoWindow; }
    // The window class a bound control must have.
    virtual WindowClass ExpectedClass() const = 0;

    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return SendMessage(hwnd_, message, wParam, lParam);
    }
    void SetText(const std::string &text) const { SetWindowText(hwnd_, text); }
    std::string GetText() const { return GetWindowText(hwnd_); }
    int GetTextLength() const { return static_cast<int>(Send(WM_GETTEXTLENGTH)); }
    void Enable(bool enable) const { EnableWindow(hwnd_, enable); }
    bool IsEnabled() const { return IsWindowEnabled(hwnd_); }
    void Show(bool show) const { ShowWindow(hwnd_, show); }
    bool IsVisible() const { return IsWindowVisible(hwnd_); }
    void SetFont(HFONT font, bool redraw = true) const { Send(WM_SETFONT, font, redraw ? 1 : 0); }

  private:
    HWND hwnd_ = kNoWindow;
};

class Edit : public Control {
  public:
    WindowClass ExpectedClass() const override { return WindowClass::kEdit; }
    void SetSel(std::ptrdiff_t start, std::ptrdiff_t end) const {
        Send(EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
    }
    void GetSel(std::size_t *start, std::size_t *end) const {
        Send(EM_GETSEL, reinterpret_cast<WPARAM>(start), reinterpret_cast<LPARAM>(end));
    }
    void ReplaceSel(const std::string &text) const {
        Send(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    void ScrollCaret() const { Send(EM_SCROLLCARET); }
    void LimitText(std::size_t limit) const { Send(EM_LIMITTEXT, limit); }
};

// The entry operations of list boxes and combo boxes, which differ only in their message names.
class EntryList : public Control {
  public:
    int AddString(const std::string &text) const { return Call(kAdd, 0, text); }
    int InsertString(int index, const std::string &text) const { return Call(kInsert, index, text); }
    int DeleteString(int index) const { return Call(kDelete, index); }
    void ResetContent() const { Call(kReset, 0); }
    int GetCount() const { return Call(kCount, 0); }
    int GetCurSel() const { return Call(kGetSel, 0); }
    int SetCurSel(int index) const { return Call(kSetSel, index); }
    // The text of entry index; empty for an index out of range.
    std::string GetEntryText(int index) const;
    int FindStringExact(int after, const std::string &text) const { return Call(kFind, after, text); }

  protected:
    enum Op { kAdd, kInsert, kDelete, kReset, kCount, kGetSel, kSetSel, kText, kTextLen, kFind };
    virtual UINT MessageFor(Op op) const = 0;

  private:
    int Call(Op op, int index, const std::string &text = {}) const {
        return static_cast<int>(Send(MessageFor(op), static_cast<WPARAM>(static_cast<std::ptrdiff_t>(index)),
                                     reinterpret_cast<LPARAM>(text.c_str())));
    }
};

class ListBox : public EntryList {
  public:
    WindowClass ExpectedClass() const override { return WindowClass::kListBox; }

  protected:
    UINT MessageFor(Op op) const override;
};

class ComboBox : public EntryList {
  public:
    WindowClass ExpectedClass() const override { return WindowClass::kComboBox; }
    void LimitText(std::size_t limit) const { Send(CB_LIMITTEXT, limit); }

  protected:
    UINT MessageFor(Op op) const override;
};

// Push buttons and check boxes.
class Button : public Control {
  public:
    WindowClass ExpectedClass() const override { return WindowClass::kButton; }
    int GetCheck() const { return static_cast<int>(Send(BM_GETCHECK)); }
    void SetCheck(int state) const { Send(BM_SETCHECK, static_cast<WPARAM>(state)); }
};

class Static : public Control {
  public:
    WindowClass ExpectedClass() const override { return WindowClass::kStatic; }
};

}  // namespace orta::win

#endif
