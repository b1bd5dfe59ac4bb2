// The headless driver: the idle hook that runs the queued test actions, and the inputs as queued
// messages.

#include "platform/window/headless_driver.h"

#include "platform/ui/user_interface.h"

#include <algorithm>

namespace orta::win {

// Plays the user of a running modal dialog. The constructor makes Idle the idle hook, and each
// idle call runs one queued action; its input methods check their target through Reachable and
// then post messages, which the modal loop handles after the action returns. An input that cannot
// be made adds a line to failures_ and returns false. The query methods send their messages at
// once, so the effect of a posted input shows only in a later action. The hook and the headless
// recordings are process-wide, so drivers must be destroyed in the reverse order of their
// creation.
HeadlessDriver::HeadlessDriver() {
    previous_ = SetIdleHook([this] { return Idle(); });
    InstallFileDialogs(nullptr);
    // Each driver starts with nothing answered or recorded by the one before.
    HeadlessFiles().Clear();
    ui::Headless().Clear();
}

HeadlessDriver::~HeadlessDriver() {
    // The installed hook captures this, so it has to be out of the window system before the driver
    // is gone.
    SetIdleHook(std::move(previous_));
}

// False tells the caller that no action was left to run.
bool HeadlessDriver::Idle() {
    if (actions_.empty()) return false;
    // Taken off the queue before it runs, because the action may call Then() or start a nested
    // modal loop that enters Idle again and must get the next action, not this one.
    const std::function<void()> action = std::move(actions_.front());
    actions_.pop_front();
    action();
    return true;
}

HWND HeadlessDriver::Reachable(int id, const char *what) {
    const HWND control = Control(id);
    const char *problem = nullptr;
    // With no dialog the control lookup finds nothing either, so this test comes first to record
    // the more exact reason.
    if (ActiveDialog() == kNoWindow) {
        problem = "no dialog is running";
    } else if (control == kNoWindow) {
        problem = "no such control";
    } else if (!IsWindowVisible(control)) {
        problem = "hidden";
    } else if (!IsWindowEnabled(control)) {
        problem = "disabled";
    }
    if (problem == nullptr) return control;
    failures_.push_back(std::string(what) + " " + std::to_string(id) + ": " + problem);
    return kNoWindow;
}

void HeadlessDriver::TypeChars(HWND control, const std::string &text) {
    // Goes through unsigned char so that a byte such as 0xE9 arrives as 0xE9; sign-extended, it
    // would be above 0xFF and TypeCharacter would drop it.
    for (const char c : text)
        PostMessage(control, WM_CHAR, static_cast<unsigned char>(c));
}

bool HeadlessDriver::Click(int id) {
    const HWND control = Reachable(id, "click");
    if (control == kNoWindow) return false;
    if (GetWindowStyle(control) & WS_TABSTOP) SetFocus(control);
    return PostMessage(control, BM_CLICK);
}

bool HeadlessDriver::Type(int id, const std::string &text) {
    const HWND control = Reachable(id, "type into");
    if (control == kNoWindow) return false;
    SetFocus(control);
    TypeChars(control, text);
    return true;
}

bool HeadlessDriver::SetText(int id, const std::string &text) {
    const HWND control = Reachable(id, "set text of");
    if (control == kNoWindow) return false;
    SetFocus(control);
    // The range 0 to -1 selects the whole text, so the first character typed replaces it and the
    // rest follow at the caret.
    if (GetWindowClass(control) == WindowClass::kEdit) SendMessage(control, EM_SETSEL, 0, -1);
    if (GetWindowClass(control) == WindowClass::kComboBox) {
        // The edit field of a combo box has no selection message here: empty it, then type.
        SetWindowText(control, "");
        TypeChars(control, text);
        return true;
    }
    // Empty text would post nothing and leave the selection standing, so a single backspace
    // deletes it.
    TypeChars(control, text.empty() ? std::string(1, static_cast<char>(VK_BACK)) : text);
    return true;
}

bool HeadlessDriver::SelectEntry(int id, int index) {
    const HWND control = Reachable(id, "select in");
    if (control == kNoWindow) return false;
    // An index outside the list is still posted and then ignored by the control; true means
    // posted, not selected.
    const auto entry = static_cast<WPARAM>(index);
    if (GetWindowClass(control) == WindowClass::kComboBox) return PostMessage(control, CB_USERCHOOSE, entry);
    return PostMessage(control, WM_LBUTTONDOWN, entry);
}

bool HeadlessDriver::DoubleClickEntry(int id, int index) {
    const HWND control = Reachable(id, "double-click in");
    if (control == kNoWindow) return false;
    const auto entry = static_cast<WPARAM>(index);
    PostMessage(control, WM_LBUTTONDOWN, entry);
    return PostMessage(control, WM_LBUTTONDBLCLK, entry);
}

bool HeadlessDriver::PressKey(unsigned key, LPARAM flags) {
    const HWND dialog = ActiveDialog();
    if (dialog == kNoWindow) {
        failures_.push_back("key " + std::to_string(key) + ": no dialog is running");
        return false;
    }
    HWND target = dialog;
    // Climbs from the focus to see whether it lies inside the active dialog; a focus left in
    // another window must not receive the key.
    for (HWND w = GetFocus(); w != kNoWindow; w = GetParent(w)) {
        if (w == dialog) {
            target = GetFocus();
            break;
        }
    }
    return PostMessage(target, WM_KEYDOWN, key, flags);
}

bool HeadlessDriver::Close() {
    const HWND dialog = ActiveDialog();
    if (dialog == kNoWindow) {
        failures_.push_back("close: no dialog is running");
        return false;
    }
    return PostMessage(dialog, WM_CLOSE);
}

std::vector<std::string> HeadlessDriver::Entries(int id) const {
    const HWND control = Control(id);
    const bool combo = GetWindowClass(control) == WindowClass::kComboBox;
    const LRESULT count = SendMessage(control, combo ? CB_GETCOUNT : LB_GETCOUNT);
    std::vector<std::string> entries;
    for (LRESULT i = 0; i < count; ++i) {
        const auto index = static_cast<WPARAM>(i);
        const LRESULT length = SendMessage(control, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, index);
        // One byte more than the length, for the terminator that LB_GETTEXT and CB_GETLBTEXT
        // write; a length of -1 counts as 0.
        std::string text(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, '\0');
        SendMessage(control, combo ? CB_GETLBTEXT : LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
        text.resize(text.size() - 1);
        entries.push_back(std::move(text));
    }
    return entries;
}

int HeadlessDriver::Selection(int id) const {
    const HWND control = Control(id);
    const bool combo = GetWindowClass(control) == WindowClass::kComboBox;
    return static_cast<int>(SendMessage(control, combo ? CB_GETCURSEL : LB_GETCURSEL));
}

}  // namespace orta::win
