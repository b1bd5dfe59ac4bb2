// The headless front end's driver for tests: runs a dialog modally while the test acts between
// messages. Actions are queued with Then() and run one at a time whenever the modal loop finds the
// message queue empty; each input an action makes is a queued message, so it passes through the
// dialog's PreTranslateMessage exactly as a key or click from a person would.
#ifndef ORTA_PLATFORM_WINDOW_HEADLESS_DRIVER_H
#define ORTA_PLATFORM_WINDOW_HEADLESS_DRIVER_H

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/user_interface.h"
#include "platform/window/dialog.h"
#include "platform/window/file_dialog.h"
#include "platform/window/window.h"

namespace orta::win {

class HeadlessDriver {
  public:
    // Installs the driver as the modal loops' idle hook (and the headless file dialogs).
    HeadlessDriver();
    // Puts back the idle hook that was installed before.
    ~HeadlessDriver();
    HeadlessDriver(const HeadlessDriver &) = delete;
    HeadlessDriver &operator=(const HeadlessDriver &) = delete;

    // Queues an action for the next idle moment of whichever modal loop runs then.
    void Then(std::function<void()> action) { actions_.push_back(std::move(action)); }
    std::size_t PendingActions() const { return actions_.size(); }
    // Runs dialog modally; when the actions run out before it ends, the loop gives up and the result
    // is kDialogFailed.
    LRESULT RunModal(Dialog &dialog) { return dialog.DoModal(); }

    // The dialog acted on: the innermost one running modally.
    HWND ActiveDialog() const { return Dialog::ActiveModalDialog(); }
    // The control with id on the active dialog, or 0.
    HWND Control(int id) const { return GetDlgItem(ActiveDialog(), id); }

    // Input. Each returns false, and adds a line to failures(), when the control is missing, hidden
    // or disabled (a person could not reach it).
    bool Click(int id);
    // Puts the focus in the control and types text at its caret, a character at a time.
    bool Type(int id, const std::string &text);
    // Selects the whole text and types text over it (a backspace when text is empty).
    bool SetText(int id, const std::string &text);
    // Clicks entry index of a list box, or picks it from a combo box's list.
    bool SelectEntry(int id, int index);
    bool DoubleClickEntry(int id, int index);
    // Keys go to the window with the focus, or to the dialog when the focus is elsewhere.
    bool PressReturn() { return PressKey(VK_RETURN); }
    bool PressEscape() { return PressKey(VK_ESCAPE); }
    // flags: the WM_KEYDOWN lParam (kKeyShift for Shift held with the key).
    bool PressKey(unsigned key, LPARAM flags = 0);
    // The close box of the caption.
    bool Close();

    // What the controls show.
    std::string Text(int id) const { return GetWindowText(Control(id)); }
    bool Enabled(int id) const { return IsWindowEnabled(Control(id)); }
    bool Visible(int id) const { return IsWindowVisible(Control(id)); }
    int Checked(int id) const { return static_cast<int>(SendMessage(Control(id), BM_GETCHECK)); }
    std::vector<std::string> Entries(int id) const;
    int Selection(int id) const;

    // File dialogs: the answer of the next one (none: cancel), and what each asked.
    void AnswerNextFileDialog(std::optional<std::string> path) {
        HeadlessFiles().QueueAnswer(std::move(path));
    }
    const std::vector<FileDialogRequest> &FileDialogRequests() const { return HeadlessFiles().requests(); }
    // Message boxes have only OK, so the headless one closes at once; this is what each said.
    const std::vector<ui::MessageBoxCall> &MessageBoxes() const { return ui::Headless().message_boxes(); }

    // The inputs that could not be made.
    const std::vector<std::string> &failures() const { return failures_; }

  private:
    bool Idle();
    HWND Reachable(int id, const char *what);
    void TypeChars(HWND control, const std::string &text);

    std::deque<std::function<void()>> actions_;
    std::vector<std::string> failures_;
    IdleHook previous_;
};

}  // namespace orta::win

#endif
