// The dialog framework: a dialog built from a template description, run modally (a loop that runs
// until EndDialog and nests) or created modeless, with control binding by id, message maps by control
// id and notification, OnOK/OnCancel and PreTranslateMessage. Dialogs derive from Dialog.
#ifndef ORTA_PLATFORM_WINDOW_DIALOG_H
#define ORTA_PLATFORM_WINDOW_DIALOG_H

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/window/controls.h"
#include "platform/window/window.h"

namespace orta::win {

// One control of a template; its rectangle is in dialog units (left, top, right, bottom).
struct DialogItem {
    WindowClass cls = WindowClass::kStatic;
    int id = 0;
    std::string text;
    Rect rect;
    std::uint32_t style = WS_CHILD | WS_VISIBLE;
};

// A dialog template: caption, position and size in dialog units, style, font and controls.
struct DialogTemplate {
    std::string caption;
    Rect rect;
    std::uint32_t style = 0;
    std::string fontName;
    int pointSize = 8;
    std::vector<DialogItem> items;
};

// The framework's resource exception: a control or a dialog window could not be created.
class ResourceException : public std::runtime_error {
  public:
    explicit ResourceException(const std::string &what) : std::runtime_error(what) {}
};

// What DoModal returns when the dialog could not be created or a headless loop ran out of input.
constexpr LRESULT kDialogFailed = -1;

class Dialog {
  public:
    Dialog() = default;
    Dialog(const DialogTemplate &tmpl, HWND parent) { InitModalIndirect(tmpl, parent); }
    virtual ~Dialog();
    Dialog(const Dialog &) = delete;
    Dialog &operator=(const Dialog &) = delete;

    // Attaches the template (copied) and the parent the dialog is run with.
    void InitModalIndirect(const DialogTemplate &tmpl, HWND parent);
    // Runs the dialog modally and returns its end code. A dialog without a parent is owned by the
    // application's main window; the owner is disabled while the dialog runs. An exception from a
    // handler during creation ends the dialog and passes on.
    virtual LRESULT DoModal();
    // Creates the dialog modeless, visible, with parent as owner; false when it cannot be created.
    bool Create(const DialogTemplate &tmpl, HWND parent);
    // Ends a modal dialog with result once the current handler returns; hides a modeless one.
    void EndDialog(int result);
    // Destroys the dialog's window (and its controls).
    void DestroyWindow();

    HWND GetSafeHwnd() const { return hwnd_; }
    HWND GetDlgItem(int id) const { return orta::win::GetDlgItem(hwnd_, id); }
    bool IsModalRunning() const { return running_; }

    // Gives msg to the PreTranslateMessage of the framework dialog that holds its window, then (not
    // taken) translates and dispatches it. Modal loops run every message through here.
    static void PumpMessage(const Msg &msg);
    // The innermost dialog whose modal loop is running, or 0.
    static HWND ActiveModalDialog();

  protected:
    // The default binds the controls of the control table and returns true (focus to the first
    // tab stop).
    virtual bool OnInitDialog();
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    // True when msg was handled and is not to be dispatched. The default is the dialog's keyboard
    // handling: Return clicks the default button, Escape cancels.
    virtual bool PreTranslateMessage(const Msg &msg) { return IsDialogMessage(hwnd_, msg); }
    // The message map, then DefWindowProc.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The plain window default.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
        return orta::win::DefWindowProc(hwnd_, message, wParam, lParam);
    }

    // Message map entries: a handler for a notification from one control, or for a message.
    void OnCommand(int id, unsigned code, std::function<void()> handler) {
        commands_[{id, code}] = std::move(handler);
    }
    void OnMessage(UINT message, std::function<LRESULT(WPARAM, LPARAM)> handler) {
        messages_[message] = std::move(handler);
    }
    // Adds a control to the control table: OnInitDialog attaches it to the control with id.
    void BindControl(int id, Control &control) { bindings_.emplace_back(id, &control); }
    // Attaches control to the dialog's control id now; throws ResourceException when the dialog has
    // no such control or it is of another class.
    void Attach(int id, Control &control);
    // Creates a control on the dialog (rectangle in pixels); throws ResourceException on failure.
    HWND CreateControl(WindowClass cls, std::uint32_t style, const std::string &text, const Rect &rect,
                       int id);

  private:
    bool CreateFromTemplate(HWND owner, bool modal);
    LRESULT Route(UINT message, WPARAM wParam, LPARAM lParam);

    DialogTemplate template_;
    bool hasTemplate_ = false;
    HWND parent_ = kNoWindow;
    HWND hwnd_ = kNoWindow;
    bool modal_ = false;
    bool running_ = false;
    bool ended_ = false;
    LRESULT result_ = kDialogFailed;
    std::map<std::pair<int, unsigned>, std::function<void()>> commands_;
    std::map<UINT, std::function<LRESULT(WPARAM, LPARAM)>> messages_;
    std::vector<std::pair<int, Control *>> bindings_;
};

}  // namespace orta::win

#endif
