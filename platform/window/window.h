// Windows and messages: one process-wide tree of windows named by integer handles, the window classes
// the dialogs use (dialog, edit, list box, combo box, button, static), one message queue, and the calls
// that send, post, peek and dispatch messages. Texts are code page 1252. Everything runs on one thread.
// Front ends (the headless driver, later a terminal one) feed input as ordinary queued messages.
#ifndef ORTA_PLATFORM_WINDOW_WINDOW_H
#define ORTA_PLATFORM_WINDOW_WINDOW_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orta::win {

// A window handle; 0 is no window. Handles are never reused within a process.
using HWND = std::uint32_t;
// A font handle; 0 is none. The layer only stores and returns it.
using HFONT = std::uintptr_t;
using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

constexpr HWND kNoWindow = 0;

inline WPARAM MakeWParam(unsigned low, unsigned high) {
    return static_cast<WPARAM>((low & 0xFFFFu) | ((high & 0xFFFFu) << 16));
}
inline unsigned LowWord(WPARAM w) {
    return static_cast<unsigned>(w & 0xFFFFu);
}
inline unsigned HighWord(WPARAM w) {
    return static_cast<unsigned>((w >> 16) & 0xFFFFu);
}

// Messages. Only WM_USER has a fixed value that callers rely on (WM_USER + 1 is a dialog's own message).
enum : UINT {
    WM_NULL = 0x0000,
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_SETTEXT = 0x000C,  // lParam: const char * (null: empty); returns 1
    WM_GETTEXT = 0x000D,  // wParam: buffer size, lParam: char *; returns the characters copied
    WM_GETTEXTLENGTH = 0x000E,
    WM_CLOSE = 0x0010,
    WM_SETFONT = 0x0030,  // wParam: HFONT, lParam: redraw
    WM_GETFONT = 0x0031,
    // Context help asked for (F1, or the caption's help button and then a click): wParam is the window
    // the help is for. The dialog's context-help layer answers it.
    WM_HELP = 0x0053,
    WM_KEYDOWN = 0x0100,  // wParam: VK_ key, lParam: kKeyShift when Shift was held
    WM_CHAR = 0x0102,     // wParam: character (8 is backspace)
    WM_INITDIALOG = 0x0110,
    WM_COMMAND = 0x0111,        // wParam: MakeWParam(control id, notification), lParam: control handle
    WM_LBUTTONDOWN = 0x0201,    // list boxes: wParam is the entry clicked
    WM_LBUTTONDBLCLK = 0x0203,  // list boxes: wParam is the entry double-clicked
    WM_USER = 0x0400,

    EM_GETSEL = 0x00B0,  // wParam, lParam: std::size_t * for start and end (either may be null)
    EM_SETSEL = 0x00B1,  // wParam: start, lParam: end; -1 as start removes the selection, -1 as end
                         // means the end of the text
    EM_SCROLLCARET = 0x00B7,
    // wParam: the limit in characters (0: the largest) on what typing and EM_REPLACESEL may make;
    // WM_SETTEXT is not held to it, and a text already longer stays as it is.
    EM_LIMITTEXT = 0x00C5,
    EM_REPLACESEL = 0x00C2,  // lParam: const char *; text past the limit is dropped
    EM_GETLIMITTEXT = 0x00D5,

    BM_GETCHECK = 0x00F0,
    BM_SETCHECK = 0x00F1,
    BM_CLICK = 0x00F5,  // what a click on the button does: toggles an auto check box, then BN_CLICKED

    LB_ADDSTRING = 0x0180,     // lParam: const char *; returns the index, sorted when LBS_SORT
    LB_INSERTSTRING = 0x0181,  // wParam: index (-1: at the end)
    LB_DELETESTRING = 0x0182,  // returns the count left, or LB_ERR
    LB_RESETCONTENT = 0x0184,
    LB_SETCURSEL = 0x0186,  // wParam: index (-1: none)
    LB_GETCURSEL = 0x0188,
    LB_GETTEXT = 0x0189,  // wParam: index, lParam: char * of GETTEXTLEN + 1 bytes
    LB_GETTEXTLEN = 0x018A,
    LB_GETCOUNT = 0x018B,
    LB_GETTOPINDEX = 0x018E,      // the entry shown at the top of the list box
    LB_SETTOPINDEX = 0x0197,      // wParam: index; LB_ERR when out of range
    LB_FINDSTRINGEXACT = 0x01A2,  // wParam: index to start after (-1: from the top), lParam: text

    CB_LIMITTEXT = 0x0141,  // the limit of the edit field, as EM_LIMITTEXT
    CB_ADDSTRING = 0x0143,
    CB_DELETESTRING = 0x0144,
    CB_GETCOUNT = 0x0146,
    CB_GETCURSEL = 0x0147,
    CB_GETLBTEXT = 0x0148,
    CB_GETLBTEXTLEN = 0x0149,
    CB_INSERTSTRING = 0x014A,
    CB_RESETCONTENT = 0x014B,
    CB_SETCURSEL = 0x014E,  // also puts the entry's text into the edit field
    CB_FINDSTRINGEXACT = 0x0158,
    // Front-end input to a combo box: the user picks entry wParam from its list.
    CB_USERCHOOSE = 0x04F0,
};

// Notifications, carried in the high word of WM_COMMAND's wParam.
enum : unsigned {
    BN_CLICKED = 0,
    EN_CHANGE = 0x0300,
    LBN_SELCHANGE = 1,
    LBN_DBLCLK = 2,
    CBN_SELCHANGE = 1,
    CBN_EDITCHANGE = 5,
    CBN_SELENDOK = 9,
};

// Keys.
enum : unsigned { VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_ESCAPE = 0x1B };
// The lParam of WM_KEYDOWN when Shift was held with the key (Shift-Tab goes to the previous tab stop).
constexpr LPARAM kKeyShift = 1;

constexpr LRESULT LB_ERR = -1;
constexpr LRESULT CB_ERR = -1;
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;

// Command identifiers of the standard buttons.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// Window styles. The values are those the dialog templates carry, so a template's style word is
// taken as it is written.
enum : std::uint32_t {
    WS_POPUP = 0x80000000,
    WS_CHILD = 0x40000000,
    WS_VISIBLE = 0x10000000,
    WS_DISABLED = 0x08000000,
    WS_CAPTION = 0x00C00000,
    WS_BORDER = 0x00800000,
    WS_VSCROLL = 0x00200000,
    WS_SYSMENU = 0x00080000,
    WS_GROUP = 0x00020000,
    WS_TABSTOP = 0x00010000,
    DS_MODALFRAME = 0x0080,
    DS_SETFONT = 0x0040,
    DS_CONTEXTHELP = 0x2000,
    ES_MULTILINE = 0x0004,
    ES_AUTOHSCROLL = 0x0080,
    ES_NOHIDESEL = 0x0100,
    ES_READONLY = 0x0800,
    LBS_NOTIFY = 0x0001,
    LBS_SORT = 0x0002,
    CBS_DROPDOWN = 0x0002,
    CBS_DROPDOWNLIST = 0x0003,
    CBS_SORT = 0x0100,
    BS_PUSHBUTTON = 0x0000,
    BS_DEFPUSHBUTTON = 0x0001,
    BS_AUTOCHECKBOX = 0x0003,
    BS_TYPEMASK = 0x000F,
};

// The classes of window the layer knows.
enum class WindowClass { kFrame, kDialog, kEdit, kListBox, kComboBox, kButton, kStatic };

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const Rect &) const = default;
};

struct Msg {
    HWND hwnd = kNoWindow;
    UINT message = WM_NULL;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// A window's procedure. A window without one runs its class's default (DefWindowProc).
using WindowProc = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// The largest text an edit holds when no smaller limit is set.
constexpr std::size_t kMaxEditLimit = 0x7FFFFFFE;
// The limit a new edit control starts with.
constexpr std::size_t kDefaultEditLimit = 30000;

// Creates a window; returns 0 when parent is neither 0 nor a window, or when a test switch says the
// creation fails. A child's rectangle is in its parent's pixels. Sends WM_CREATE.
HWND CreateWindow(WindowClass cls, std::uint32_t style, const std::string &text, const Rect &rect,
                  HWND parent, int id);
// Destroys the window and its children (children first, each sent WM_DESTROY). Its queued messages
// are dropped. Returns false for a handle that is no window.
bool DestroyWindow(HWND hwnd);
bool IsWindow(HWND hwnd);

HWND GetParent(HWND hwnd);
// The owner of a top-level window (a dialog's owner window); 0 for children and unowned windows.
HWND GetOwner(HWND hwnd);
void SetOwner(HWND hwnd, HWND owner);
std::vector<HWND> GetChildren(HWND hwnd);
// The child of parent with the control id, or 0; searches direct children only.
HWND GetDlgItem(HWND parent, int id);
int GetDlgCtrlID(HWND hwnd);
WindowClass GetWindowClass(HWND hwnd);
std::uint32_t GetWindowStyle(HWND hwnd);

// Replaces the window's procedure and returns the old one (empty: the class default).
WindowProc SetWindowProc(HWND hwnd, WindowProc proc);
// The class default behaviour of every message.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Runs the window's procedure at once and returns its result; 0 for a handle that is no window.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Queues a message behind those already queued; false for a handle that is no window.
bool PostMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Takes (remove) or looks at the first queued message for hwnd or its descendants (0: any window).
// Returns false when there is none. Safe inside a handler.
bool PeekMessage(Msg *msg, HWND hwnd, bool remove);
// Keys already arrive as characters, so there is nothing to translate; returns false.
bool TranslateMessage(const Msg &msg);
// Runs the message's window procedure; dropped (0) when the window is gone.
LRESULT DispatchMessage(const Msg &msg);
std::size_t QueuedMessageCount();

bool EnableWindow(HWND hwnd, bool enable);  // returns whether it was disabled before
bool IsWindowEnabled(HWND hwnd);
bool ShowWindow(HWND hwnd, bool show);  // returns whether it was visible before
// Visible: the window and every parent have the visible style.
bool IsWindowVisible(HWND hwnd);
bool MoveWindow(HWND hwnd, const Rect &rect);
Rect GetWindowRect(HWND hwnd);  // in screen pixels: the rectangles of all parents added
Rect GetClientRect(HWND hwnd);  // 0, 0, width, height

// Dialog base units of a dialog (pixels per 4 units across and per 8 units down).
void SetDialogBaseUnits(HWND dialog, int cx, int cy);
// Converts rect from the dialog's units to pixels. False when dialog is no dialog.
bool MapDialogRect(HWND dialog, Rect *rect);

HWND SetFocus(HWND hwnd);  // returns the window that had it
HWND GetFocus();

bool SetWindowContextHelpId(HWND hwnd, std::uint32_t id);
std::uint32_t GetWindowContextHelpId(HWND hwnd);

// Named values a window carries for whoever draws it or wraps it (a button's look, a dialog's
// background colour). SetProp returns false for a handle that is no window; GetProp gives 0 for a
// name never set. They go with the window.
bool SetProp(HWND hwnd, const std::string &name, std::uintptr_t value);
std::uintptr_t GetProp(HWND hwnd, const std::string &name);
bool RemoveProp(HWND hwnd, const std::string &name);

// The application's main window: none until the host sets one.
void SetMainWindow(HWND hwnd);
HWND GetMainWindow();

// Convenience over WM_SETTEXT / WM_GETTEXT.
void SetWindowText(HWND hwnd, const std::string &text);
std::string GetWindowText(HWND hwnd);

// How many times EM_SCROLLCARET scrolled an edit's caret into view, and the caret it showed last.
int GetCaretScrollCount(HWND edit);
std::size_t GetScrolledCaret(HWND edit);
// Whether a dialog's keyboard handling takes the message: Return clicks the push button with the focus,
// else the default button (or sends IDOK), Escape sends IDCANCEL, Tab moves the focus to the next tab
// stop and Shift-Tab to the previous one. For dialogs and their descendants only.
bool IsDialogMessage(HWND dialog, const Msg &msg);

// Test switch: after the next `after` window creations succeed, the count that follow fail.
void FailNextWindowCreations(int count, int after = 0);

// What a modal loop does when the queue is empty: the idle hook runs, and returns false when it has
// nothing to do (a headless loop then gives up rather than wait forever). None is installed at first.
using IdleHook = std::function<bool()>;
IdleHook SetIdleHook(IdleHook hook);
// Runs the idle hook; false when there is none or it has nothing to do.
bool RunIdle();

// Forgets every window without running its handlers, empties the queue and forgets the main window,
// the focus and the test switch (for tests).
void ResetWindowSystem();

}  // namespace orta::win

#endif
