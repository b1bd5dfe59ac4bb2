// The few user-interface services that the settings layer needs before any window exists: a modal
// message box with an OK button, and the mouse cursor (which one is shown, and the display count).
// Until the window layer arrives, a headless implementation records every call so that tests can read
// them; a real one is installed behind the same interface later. Texts are code page 1252.
#ifndef ORTA_PLATFORM_UI_USER_INTERFACE_H
#define ORTA_PLATFORM_UI_USER_INTERFACE_H

#include <string>
#include <vector>

namespace orta::ui {

enum class Cursor { kArrow, kWait };

class UserInterface {
  public:
    virtual ~UserInterface() = default;
    // Shows text in a modal box with an OK button and returns when it is closed. An empty caption
    // gives the application's default caption.
    virtual void ShowMessageBox(const std::string &text, const std::string &caption) = 0;
    // Shows cursor and returns the one it replaced.
    virtual Cursor SetCursor(Cursor cursor) = 0;
    // Raises (show) or lowers the cursor display count by one; returns the new count.
    virtual int ShowCursor(bool show) = 0;
};

// What the headless implementation saw.
struct MessageBoxCall {
    std::string text;
    std::string caption;
};

enum class CursorCallKind { kSet, kShow, kHide };

struct CursorCall {
    CursorCallKind kind;
    Cursor cursor;  // kSet: the cursor set
};

class HeadlessUserInterface : public UserInterface {
  public:
    void ShowMessageBox(const std::string &text, const std::string &caption) override;
    Cursor SetCursor(Cursor cursor) override;
    int ShowCursor(bool show) override;

    const std::vector<MessageBoxCall> &message_boxes() const { return boxes_; }
    const std::vector<CursorCall> &cursor_calls() const { return cursorCalls_; }
    Cursor cursor() const { return cursor_; }
    int display_count() const { return displayCount_; }
    // Forgets the calls and goes back to the arrow cursor with a display count of 0.
    void Clear();

  private:
    std::vector<MessageBoxCall> boxes_;
    std::vector<CursorCall> cursorCalls_;
    Cursor cursor_ = Cursor::kArrow;
    int displayCount_ = 0;
};

// The interface in use: the one installed, or the process's headless one.
UserInterface &CurrentUserInterface();
// Installs ui (not owned; it must outlive its use), or the headless one again for null.
void InstallUserInterface(UserInterface *ui);
// The process's headless implementation, used while nothing else is installed.
HeadlessUserInterface &Headless();

}  // namespace orta::ui

#endif
