// The terminal front end: draws the window tree's modal dialogs in a terminal (ncursesw, UTF-8) and
// turns keys and mouse clicks into the same queued messages the headless driver makes, so that every
// dialog runs unchanged in front of a person. A program starts it once and stops it at exit; while it
// is started it is the modal loops' idle hook (wait for input, redraw, post), the installed user
// interface (message boxes, the busy cursor) and the installed open-file and save-file dialogs.
//
// Layout: a dialog unit is a quarter of a character across and an eighth of a line down. With the
// framework's 2 pixels per unit, a character is 8 pixels wide and a line 16 pixels high.
#ifndef ORTA_PLATFORM_TERMINAL_TERMINAL_FRONT_END_H
#define ORTA_PLATFORM_TERMINAL_TERMINAL_FRONT_END_H

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/user_interface.h"
#include "platform/window/file_dialog.h"
#include "platform/window/window.h"

namespace orta::term {

// The smallest terminal the dialogs are drawn in; a smaller one shows a message until it grows.
constexpr int kMinColumns = 100;
constexpr int kMinLines = 32;

// Pixels per character cell.
constexpr int kPixelsPerColumn = 8;
constexpr int kPixelsPerLine = 16;

// Command identifiers of the question buttons.
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// A rectangle of character cells on the screen.
struct Cells {
    int row = 0;
    int col = 0;
    int rows = 1;
    int cols = 1;
    bool Contains(int r, int c) const { return r >= row && r < row + rows && c >= col && c < col + cols; }
};

// A control's text with its "&" mnemonic taken out: "&&" is one "&", "&x" underlines x.
struct Label {
    std::string text;
    int underline = -1;  // the index in text of the mnemonic, or -1
};
Label ParseMnemonic(const std::string &text);

// Cuts code page 1252 text into lines of at most width characters, at spaces where it can, and at
// line breaks ("\r\n", "\n"). Each line is the offset and length of its part of text.
struct TextLine {
    std::size_t start = 0;
    std::size_t length = 0;
};
std::vector<TextLine> WrapText(const std::string &text, int width);

class TerminalFrontEnd : public ui::UserInterface, public win::FileDialogs {
  public:
    TerminalFrontEnd() = default;
    ~TerminalFrontEnd() override;
    TerminalFrontEnd(const TerminalFrontEnd &) = delete;
    TerminalFrontEnd &operator=(const TerminalFrontEnd &) = delete;

    // Takes over the terminal (UTF-8 locale, keypad, mouse) and installs itself. False, with nothing
    // changed, when standard input or output is no terminal or the terminal cannot be set up.
    bool Start();
    // Gives the terminal back and puts back the idle hook, user interface and file dialogs it replaced.
    void Stop();
    bool IsStarted() const { return started_; }

    // A box with the text and an OK button, run modally over the active dialog.
    void ShowMessageBox(const std::string &text, const std::string &caption) override;
    // The wait cursor shows a busy mark on the screen at once, while the display count is not negative.
    ui::Cursor SetCursor(ui::Cursor cursor) override;
    int ShowCursor(bool show) override;
    // The open-file or save-file dialog: a name field, the folder's entries and the filter.
    std::optional<std::string> Run(const win::FileDialogRequest &request) override;
    // A question with Yes and No, No being the default; true for Yes.
    bool AskYesNo(const std::string &text, const std::string &caption);

    // Draws the screen now (a program about to be busy calls it so that what it shows is current).
    void Redraw();

  private:
    bool Idle();
    void Draw();
    void DrawDialog(win::HWND dialog, bool active);
    void DrawControl(win::HWND control, const Cells &cells, int room, bool focused, bool dim);
    void DrawEdit(win::HWND edit, const Cells &cells, bool focused, bool dim);
    void DrawList(win::HWND list, const Cells &cells, bool focused, bool dim);
    void DrawCombo(win::HWND combo, const Cells &cells, bool focused, bool dim);
    void DrawDropDown();
    void DrawStatus();
    bool HandleKey(int kind, unsigned key);
    void HandleChar(unsigned ch);
    void HandleMouse();
    bool HandleDropDownKey(int kind, unsigned key);
    void PostKey(unsigned vk, bool shift);
    void PressMnemonic(unsigned char letter);
    void MoveInEdit(win::HWND edit, int key);
    void MoveInList(win::HWND control, int key);
    void OpenDropDown(win::HWND combo);
    int AskButtons(const std::string &text, const std::string &caption, bool question);

    win::HWND ActiveDialog() const;
    win::HWND Target() const;
    Cells DialogCells(win::HWND dialog) const;
    Cells ControlCells(win::HWND control) const;
    bool TooSmall() const;

    bool started_ = false;
    win::IdleHook previousIdle_;
    ui::UserInterface *previousUi_ = nullptr;  // null: the headless one
    win::FileDialogs *previousFiles_ = nullptr;
    std::vector<win::HWND> dialogs_;               // the modal dialogs seen, outermost first
    std::map<win::HWND, std::size_t> editScroll_;  // first character shown (line for multi-line edits)
    std::map<win::HWND, int> listSeen_;            // the selection each list box showed last
    win::HWND dropDown_ = win::kNoWindow;          // the combo box whose list is open
    int dropIndex_ = 0;
    std::string status_;  // a message for the status line, until the next key
    int cursorRow_ = -1;
    int cursorCol_ = -1;
    int inputErrors_ = 0;
    ui::Cursor cursor_ = ui::Cursor::kArrow;
    int displayCount_ = 0;
};

}  // namespace orta::term

#endif
