// The window tree, the message queue and the default behaviour of each window class. Handlers may
// create, destroy and send to windows while they run, so no reference into the tree is held across a
// call that can run a handler: each step looks its window up again by handle.

#include "platform/window/window.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>

namespace orta::win {

namespace {

// Simulates a window system in memory. System holds the windows by handle, the queue of posted
// messages, the focus and the idle hook, shared by every function here without locking.
// SendMessage runs a window's own proc, or DefWindowProc when it has none; that tries the class
// procedure first and, on -2, the behaviour common to the classes. Controls change their Window
// and then report to the parent through Notify, a nested WM_COMMAND. Posted messages wait until
// PeekMessage takes them and DispatchMessage sends them on.
struct Window {
    HWND handle = kNoWindow;
    HWND parent = kNoWindow;
    HWND owner = kNoWindow;
    WindowClass cls = WindowClass::kFrame;
    // Also holds live state: EnableWindow and ShowWindow switch WS_DISABLED and WS_VISIBLE here.
    std::uint32_t style = 0;
    int id = 0;
    std::string text;
    Rect rect;
    HFONT font = 0;
    std::uint32_t helpId = 0;
    std::map<std::string, std::uintptr_t> props;
    WindowProc proc;
    // Handles in creation order, which is also the Tab order and the search order of GetDlgItem.
    // The windows themselves are owned by the map in System.
    std::vector<HWND> children;
    // Edits and the edit field of a combo box.
    std::size_t selStart = 0;
    // Selection bounds are byte offsets into text, and equal bounds mean just a caret. They may
    // lie past the end after the text was cleared, so users of them clamp first.
    std::size_t selEnd = 0;
    // Bounds typing and EM_REPLACESEL; WM_SETTEXT can store a longer text.
    std::size_t limit = kDefaultEditLimit;
    int caretScrolls = 0;
    std::size_t scrolledCaret = 0;
    // List boxes and combo boxes.
    std::vector<std::string> items;
    // -1 means no selection. Insertions and deletions shift the index so that it stays on the same
    // entry.
    int curSel = -1;
    int topIndex = 0;  // list boxes: the entry a front end shows at the top
    // Buttons.
    int check = BST_UNCHECKED;
    // Dialogs.
    int baseX = 8;
    // Pixels for 8 vertical dialog units, as baseX is for 4 horizontal ones: with 16, a height of
    // 10 units is 10 * 16 / 8 = 20 pixels.
    int baseY = 16;
};

struct System {
    std::map<HWND, std::unique_ptr<Window>> windows;
    std::deque<Msg> queue;
    // Only ever counts up, so the handle of a destroyed window finds nothing instead of a newer
    // window.
    HWND nextHandle = 1;
    HWND focus = kNoWindow;
    HWND mainWindow = kNoWindow;
    // Creations still to fail; failAfter counts those let through before the failing starts.
    int failCreations = 0;
    int failAfter = 0;
    IdleHook idle;
};

// Built on first use, so it is ready even for calls made while other static objects are being
// constructed.
System &Sys() {
    static System system;
    return system;
}

// The pointer is good only until the window is destroyed, which a handler may do; look the handle
// up again after any send.
Window *Find(HWND hwnd) {
    auto &windows = Sys().windows;
    const auto it = windows.find(hwnd);
    return it == windows.end() ? nullptr : it->second.get();
}

// Follows parents, not owners, so a dialog is not a descendant of the window that owns it.
bool IsSelfOrDescendant(HWND hwnd, HWND ancestor) {
    for (Window *w = Find(hwnd); w != nullptr; w = Find(w->parent)) {
        if (w->handle == ancestor) return true;
    }
    return false;
}

const char *TextArg(LPARAM lParam) {
    const char *text = reinterpret_cast<const char *>(lParam);
    return text ? text : "";
}

// Copies text into a caller's buffer of size bytes, cut to size - 1 and terminated.
LRESULT CopyOut(const std::string &text, WPARAM size, LPARAM lParam) {
    char *buffer = reinterpret_cast<char *>(lParam);
    // The size test also keeps size - 1 below from wrapping round to a huge count.
    if (buffer == nullptr || size == 0) return 0;
    // For example "hello" into 4 bytes gives "hel" and a terminator, and 3 is returned.
    const std::size_t n = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<LRESULT>(n);
}

// Case folding of code page 1252 letters, for sorted lists and exact finds.
unsigned char Fold(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 0x20);
    // Capital accented letters lie 0x20 below their small forms, as 0xC9 to 0xE9; 0xD7 is the
    // multiplication sign and has no small form.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
    // These three capitals have their small forms 0x10 higher, as 0x8A to 0x9A.
    if (c == 0x8A || c == 0x8C || c == 0x8E) return static_cast<unsigned char>(c + 0x10);
    if (c == 0x9F) return 0xFF;
    return c;
}

// Compares folded bytes as unsigned, so accented letters sort after the ASCII ones; when one text
// is the start of the other, the shorter comes first.
int CompareFolded(const std::string &a, const std::string &b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = Fold(static_cast<unsigned char>(a[i]));
        const unsigned char y = Fold(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Sent, not posted: the parent's handler has finished when this returns and may have destroyed the
// control, so callers must not touch their Window reference afterwards.
void Notify(HWND control, unsigned code) {
    const Window *w = Find(control);
    if (w == nullptr || w->parent == kNoWindow) return;
    const HWND parent = w->parent;
    SendMessage(parent, WM_COMMAND, MakeWParam(static_cast<unsigned>(w->id), code),
                static_cast<LPARAM>(control));
}

// Replaces the selection of an edit text with insert, cut to the room the limit leaves. Returns
// whether the text changed.
bool ReplaceSelection(Window &w, const std::string &insert) {
    const std::size_t start = std::min(w.selStart, w.text.size());
    const std::size_t end = std::min(std::max(w.selEnd, start), w.text.size());
    const std::size_t kept = w.text.size() - (end - start);
    // A text already over the limit gives no room at all, instead of an unsigned difference that
    // wraps. Example: limit 5, text "abcd" with "bc" selected keeps 2 and has room for 3, so
    // inserting "wxyz" gives "awxyd".
    const std::size_t room = w.limit > kept ? w.limit - kept : 0;
    const std::string part = insert.substr(0, std::min(room, insert.size()));
    // Judged by what was removed or inserted, not by comparing texts: replacing "a" with "a" still
    // counts as a change.
    const bool changed = end > start || !part.empty();
    w.text.replace(start, end - start, part);
    w.selStart = w.selEnd = start + part.size();
    return changed;
}

// A typed character in an edit text; backspace deletes the selection or the character before the caret.
bool TypeCharacter(Window &w, unsigned ch, bool multiLine) {
    if (ch == VK_BACK) {
        // With a bare caret, the selection is first widened to the character before it. At offset
        // 0 nothing is selected, so nothing changes and no notification follows.
        if (w.selEnd == w.selStart && w.selStart > 0) --w.selStart;
        return ReplaceSelection(w, "");
    }
    // A multi-line edit takes line breaks (Return, or a typed line feed) and tabs as text.
    if (ch == '\r' || ch == '\n') return multiLine && ReplaceSelection(w, "\r\n");
    if (ch == '\t') return multiLine && ReplaceSelection(w, "\t");
    // Drops the remaining control characters and codes that do not fit in one byte.
    if (ch < 0x20 || ch > 0xFF) return false;
    return ReplaceSelection(w, std::string(1, static_cast<char>(ch)));
}

void SetSelection(Window &w, WPARAM wParam, LPARAM lParam) {
    const auto start = static_cast<std::intptr_t>(wParam);
    const auto end = static_cast<std::intptr_t>(lParam);
    const std::size_t size = w.text.size();
    // A negative start removes the selection and leaves the caret where the selection ended.
    if (start < 0) {
        w.selStart = w.selEnd = std::min(w.selEnd, size);
        return;
    }
    std::size_t s = std::min(static_cast<std::size_t>(start), size);
    // A negative end means the end of the text, so 0 and -1 select everything.
    std::size_t e = end < 0 ? size : std::min(static_cast<std::size_t>(end), size);
    // Bounds may come in either order: 5 and 2 select from 2 to 5.
    if (s > e) std::swap(s, e);
    w.selStart = s;
    w.selEnd = e;
}

// The pointers, where given, receive the full offsets. The return value packs start into the low
// 16 bits and end into the next 16, each capped at 0xFFFF so that one cannot spill into the other:
// 3 and 7 give 0x00070003.
LRESULT GetSelection(const Window &w, WPARAM wParam, LPARAM lParam) {
    if (auto *start = reinterpret_cast<std::size_t *>(wParam)) *start = w.selStart;
    if (auto *end = reinterpret_cast<std::size_t *>(lParam)) *end = w.selEnd;
    return static_cast<LRESULT>(std::min<std::size_t>(w.selStart, 0xFFFF) |
                                (std::min<std::size_t>(w.selEnd, 0xFFFF) << 16));
}

// The entry operations shared by list boxes and combo boxes; LRESULT -1 is LB_ERR and CB_ERR alike.
LRESULT AddItem(Window &w, const std::string &text, bool sorted) {
    auto pos = w.items.end();
    if (sorted) {
        // The binary search relies on the entries being in folded order already. An entry equal to
        // existing ones goes after them.
        pos = std::upper_bound(
            w.items.begin(), w.items.end(), text,
            [](const std::string &a, const std::string &b) { return CompareFolded(a, b) < 0; });
    }
    // Taken before the insertion, which invalidates pos.
    const auto index = pos - w.items.begin();
    w.items.insert(pos, text);
    // An entry added at or before the selected one pushes it down: with entry 2 selected, an
    // insertion at 1 makes it 3.
    if (w.curSel >= index) ++w.curSel;
    return static_cast<LRESULT>(index);
}

LRESULT InsertItem(Window &w, WPARAM wParam, const std::string &text) {
    const auto index = static_cast<std::intptr_t>(wParam);
    // Index -1 appends, without sorting even in a sorted list.
    if (index < 0) return AddItem(w, text, false);
    // An index equal to the count is allowed and appends.
    if (static_cast<std::size_t>(index) > w.items.size()) return LB_ERR;
    w.items.insert(w.items.begin() + index, text);
    if (w.curSel >= index) ++w.curSel;
    return static_cast<LRESULT>(index);
}

bool ValidIndex(const Window &w, WPARAM wParam) {
    // Read as signed, so that -1 is refused as negative.
    const auto index = static_cast<std::intptr_t>(wParam);
    return index >= 0 && static_cast<std::size_t>(index) < w.items.size();
}

LRESULT DeleteItem(Window &w, WPARAM wParam) {
    if (!ValidIndex(w, wParam)) return LB_ERR;
    const int index = static_cast<int>(wParam);
    w.items.erase(w.items.begin() + index);
    // Keeps the top entry inside the shortened list. A top index above 0 implies at least two
    // entries before the deletion, so the result is not negative.
    if (w.topIndex > 0 && static_cast<std::size_t>(w.topIndex) >= w.items.size()) {
        w.topIndex = static_cast<int>(w.items.size()) - 1;
    }
    // Deleting the selected entry leaves none selected, and no notification is sent.
    if (w.curSel == index) {
        w.curSel = -1;
    } else if (w.curSel > index) {
        --w.curSel;
    }
    return static_cast<LRESULT>(w.items.size());
}

LRESULT FindExact(const Window &w, WPARAM wParam, const std::string &text) {
    const std::size_t count = w.items.size();
    if (count == 0) return LB_ERR;
    const auto after = static_cast<std::intptr_t>(wParam);
    // The search starts after the given entry and wraps, trying that entry last: with 4 entries
    // and index 2 the order is 3, 0, 1, 2. Index -1 or one past the end starts at 0.
    const std::size_t first =
        (after < 0 || static_cast<std::size_t>(after) >= count) ? 0 : static_cast<std::size_t>(after) + 1;
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t i = (first + k) % count;
        if (CompareFolded(w.items[i], text) == 0) return static_cast<LRESULT>(i);
    }
    return LB_ERR;
}

LRESULT ItemText(const Window &w, WPARAM wParam, LPARAM lParam) {
    if (!ValidIndex(w, wParam)) return LB_ERR;
    const std::string &text = w.items[wParam];
    // No buffer size is passed, so the caller must provide the text length plus one byte; a null
    // buffer just asks for the length.
    if (char *buffer = reinterpret_cast<char *>(lParam)) {
        std::memcpy(buffer, text.data(), text.size());
        buffer[text.size()] = '\0';
    }
    return static_cast<LRESULT>(text.size());
}

LRESULT ItemTextLength(const Window &w, WPARAM wParam) {
    return ValidIndex(w, wParam) ? static_cast<LRESULT>(w.items[wParam].size()) : LB_ERR;
}

// DefWindowProc has checked that the window exists, hence the unchecked lookup. The result -2
// hands the message back to it, and is distinct from the -1 of the list errors.
LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window &w = *Find(hwnd);
    switch (message) {
        case WM_SETTEXT:
            w.text = TextArg(lParam);
            w.selStart = w.selEnd = 0;
            // Setting the text from code notifies as typing does, so an EN_CHANGE handler that
            // sets this edit's text enters here again.
            Notify(hwnd, EN_CHANGE);
            return 1;
        case EM_SETSEL:
            SetSelection(w, wParam, lParam);
            return 0;
        case EM_GETSEL:
            return GetSelection(w, wParam, lParam);
        case EM_REPLACESEL:
            if (ReplaceSelection(w, TextArg(lParam))) Notify(hwnd, EN_CHANGE);
            return 0;
        case EM_LIMITTEXT:
            // 0 asks for the largest limit. Lowering the limit does not shorten the text already
            // there.
            w.limit = wParam == 0 ? kMaxEditLimit : std::min<std::size_t>(wParam, kMaxEditLimit);
            return 0;
        case EM_GETLIMITTEXT:
            return static_cast<LRESULT>(w.limit);
        case EM_SCROLLCARET:
            // Nothing scrolls; the call and the caret position are recorded for
            // GetCaretScrollCount and GetScrolledCaret.
            ++w.caretScrolls;
            w.scrolledCaret = w.selEnd;
            return 1;
        case WM_CHAR:
            // Read-only and disabled stop typing only; WM_SETTEXT and EM_REPLACESEL still change
            // the text.
            if ((w.style & ES_READONLY) != 0 || (w.style & WS_DISABLED) != 0) return 0;
            if (TypeCharacter(w, static_cast<unsigned>(wParam), (w.style & ES_MULTILINE) != 0)) {
                Notify(hwnd, EN_CHANGE);
            }
            return 0;
        default:
            return -2;  // not an edit message
    }
}

LRESULT ListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window &w = *Find(hwnd);
    switch (message) {
        case LB_ADDSTRING:
            return AddItem(w, TextArg(lParam), (w.style & LBS_SORT) != 0);
        case LB_INSERTSTRING:
            return InsertItem(w, wParam, TextArg(lParam));
        case LB_DELETESTRING:
            return DeleteItem(w, wParam);
        case LB_RESETCONTENT:
            w.items.clear();
            w.curSel = -1;
            w.topIndex = 0;
            return 0;
        case LB_GETTOPINDEX:
            return w.topIndex;
        case LB_SETTOPINDEX:
            if (!ValidIndex(w, wParam)) return LB_ERR;
            w.topIndex = static_cast<int>(wParam);
            return 0;
        case LB_GETCOUNT:
            return static_cast<LRESULT>(w.items.size());
        case LB_GETCURSEL:
            return w.curSel;
        case LB_SETCURSEL:
            // Clearing the selection also returns LB_ERR, so that result does not by itself mean
            // failure. An invalid index returns the same but keeps the selection.
            if (static_cast<std::intptr_t>(wParam) == -1) {
                w.curSel = -1;
                return LB_ERR;
            }
            if (!ValidIndex(w, wParam)) return LB_ERR;
            w.curSel = static_cast<int>(wParam);
            return w.curSel;
        case LB_GETTEXT:
            return ItemText(w, wParam, lParam);
        case LB_GETTEXTLEN:
            return ItemTextLength(w, wParam);
        case LB_FINDSTRINGEXACT:
            return FindExact(w, wParam, TextArg(lParam));
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            // wParam carries the entry index here, not mouse key state, and no coordinates are
            // used.
            if ((w.style & WS_DISABLED) != 0 || !ValidIndex(w, wParam)) return 0;
            w.curSel = static_cast<int>(wParam);
            // Only a list with LBS_NOTIFY reports to its parent. LB_SETCURSEL never notifies, so
            // handlers run for user input alone.
            if ((w.style & LBS_NOTIFY) != 0) {
                Notify(hwnd, message == WM_LBUTTONDOWN ? LBN_SELCHANGE : LBN_DBLCLK);
            }
            return 0;
        }
        default:
            return -2;
    }
}

LRESULT ComboProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window &w = *Find(hwnd);
    // CBS_DROPDOWNLIST includes the CBS_DROPDOWN bit, so both bits are masked out and compared to
    // tell a combo with an edit field from a pure list.
    const bool hasEdit = (w.style & CBS_DROPDOWNLIST) == CBS_DROPDOWN;
    switch (message) {
        case WM_SETTEXT:
            // Unlike an edit, a combo box sends no notification here, and the selected entry stays
            // as it was.
            w.text = TextArg(lParam);
            w.selStart = w.selEnd = 0;
            return 1;
        case CB_LIMITTEXT:
            w.limit = wParam == 0 ? kMaxEditLimit : std::min<std::size_t>(wParam, kMaxEditLimit);
            return 1;
        case CB_ADDSTRING:
            return AddItem(w, TextArg(lParam), (w.style & CBS_SORT) != 0);
        case CB_INSERTSTRING:
            return InsertItem(w, wParam, TextArg(lParam));
        case CB_DELETESTRING:
            return DeleteItem(w, wParam);
        case CB_RESETCONTENT:
            w.items.clear();
            w.curSel = -1;
            w.text.clear();
            return 0;
        case CB_GETCOUNT:
            return static_cast<LRESULT>(w.items.size());
        case CB_GETCURSEL:
            return w.curSel;
        case CB_SETCURSEL:
            // Any invalid index, -1 included, clears both selection and text; a list box keeps its
            // selection when given an index out of range.
            if (!ValidIndex(w, wParam)) {
                w.curSel = -1;
                w.text.clear();
                return CB_ERR;
            }
            w.curSel = static_cast<int>(wParam);
            w.text = w.items[wParam];
            // The whole text is selected, so the next typed character replaces it.
            w.selStart = 0;
            w.selEnd = w.text.size();
            return w.curSel;
        case CB_GETLBTEXT:
            return ItemText(w, wParam, lParam);
        case CB_GETLBTEXTLEN:
            return ItemTextLength(w, wParam);
        case CB_FINDSTRINGEXACT:
            return FindExact(w, wParam, TextArg(lParam));
        // The user's pick from the list: it leaves the same state as CB_SETCURSEL but is refused
        // when disabled and notifies the parent.
        case CB_USERCHOOSE:
            if ((w.style & WS_DISABLED) != 0 || !ValidIndex(w, wParam)) return 0;
            w.curSel = static_cast<int>(wParam);
            w.text = w.items[wParam];
            w.selStart = 0;
            w.selEnd = w.text.size();
            // The new selection is stored before the first notification, so handlers read it. The
            // second one looks the handle up again and does nothing if the first handler destroyed
            // the combo.
            Notify(hwnd, CBN_SELCHANGE);
            Notify(hwnd, CBN_SELENDOK);
            return 0;
        case WM_CHAR:
            if (!hasEdit || (w.style & WS_DISABLED) != 0) return 0;
            // Typing changes the text only; curSel keeps its entry even when the text no longer
            // matches it.
            if (TypeCharacter(w, static_cast<unsigned>(wParam), false)) Notify(hwnd, CBN_EDITCHANGE);
            return 0;
        default:
            return -2;
    }
}

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
    Window &w = *Find(hwnd);
    switch (message) {
        case BM_GETCHECK:
            return w.check;
        case BM_SETCHECK:
            w.check = static_cast<int>(wParam);
            return 0;
        case BM_CLICK:
            if ((w.style & WS_DISABLED) != 0) return 0;
            // Only automatic check boxes toggle themselves. It happens before the notification, so
            // a BN_CLICKED handler reads the new state.
            if ((w.style & BS_TYPEMASK) == BS_AUTOCHECKBOX) {
                w.check = w.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
            }
            Notify(hwnd, BN_CLICKED);
            return 0;
        default:
            return -2;
    }
}

// Called when a window is destroyed, so that the queue holds no messages for a handle that finds
// nothing.
void DropQueued(HWND hwnd) {
    auto &queue = Sys().queue;
    queue.erase(std::remove_if(queue.begin(), queue.end(), [hwnd](const Msg &m) { return m.hwnd == hwnd; }),
                queue.end());
}

// The next child after current (in creation order, wrapping) that takes the focus by Tab.
HWND NextTabStop(HWND dialog, HWND current) {
    const std::vector<HWND> children = GetChildren(dialog);
    if (children.empty()) return kNoWindow;
    std::size_t start = 0;
    const auto it = std::find(children.begin(), children.end(), current);
    // A current window that is not a child leaves start at 0, the first child.
    if (it != children.end()) start = static_cast<std::size_t>(it - children.begin()) + 1;
    for (std::size_t k = 0; k < children.size(); ++k) {
        // With three children and the focus on the last, start is 3 and the first try is 3 % 3 =
        // 0. The current child comes last, so it keeps the focus when it is the only candidate.
        const HWND c = children[(start + k) % children.size()];
        if ((GetWindowStyle(c) & WS_TABSTOP) != 0 && IsWindowEnabled(c) && IsWindowVisible(c)) return c;
    }
    return kNoWindow;
}

// The child before current (wrapping) that takes the focus by Shift-Tab.
HWND PreviousTabStop(HWND dialog, HWND current) {
    std::vector<HWND> children = GetChildren(dialog);
    // Reversing the order turns the previous child into the next one; with no current child the
    // search begins at the last.
    std::reverse(children.begin(), children.end());
    if (children.empty()) return kNoWindow;
    std::size_t start = 0;
    const auto it = std::find(children.begin(), children.end(), current);
    if (it != children.end()) start = static_cast<std::size_t>(it - children.begin()) + 1;
    for (std::size_t k = 0; k < children.size(); ++k) {
        const HWND c = children[(start + k) % children.size()];
        if ((GetWindowStyle(c) & WS_TABSTOP) != 0 && IsWindowEnabled(c) && IsWindowVisible(c)) return c;
    }
    return kNoWindow;
}

bool IsPushButton(HWND hwnd) {
    // Button type bits have other meanings in other classes, so the class is tested along with
    // them.
    const std::uint32_t type = GetWindowStyle(hwnd) & BS_TYPEMASK;
    return GetWindowClass(hwnd) == WindowClass::kButton &&
           (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

}  // namespace

HWND CreateWindow(WindowClass cls, std::uint32_t style, const std::string &text, const Rect &rect,
                  HWND parent, int id) {
    System &sys = Sys();
    // An unknown parent is refused before the failure counters below are used up.
    if (parent != kNoWindow && Find(parent) == nullptr) return kNoWindow;
    if (sys.failCreations > 0) {
        // With 1 failure after 2, the next two creations pass and lower failAfter to 0, the third
        // fails, and later ones pass again.
        if (sys.failAfter > 0) {
            --sys.failAfter;
        } else {
            --sys.failCreations;
            return kNoWindow;
        }
    }
    auto window = std::make_unique<Window>();
    const HWND handle = sys.nextHandle++;
    window->handle = handle;
    window->parent = parent;
    window->cls = cls;
    window->style = style;
    window->id = id;
    window->text = text;
    window->rect = rect;
    sys.windows.emplace(handle, std::move(window));
    if (parent != kNoWindow) Find(parent)->children.push_back(handle);
    // Sent once the window is in the map and in its parent's list. No proc is installed yet, so
    // only the default handling sees it.
    SendMessage(handle, WM_CREATE);
    return handle;
}

bool DestroyWindow(HWND hwnd) {
    if (Find(hwnd) == nullptr) return false;
    // Walks a copy, since each destroyed child removes itself from the real list. Children go
    // first, so a parent's WM_DESTROY handler finds its controls already gone.
    for (const HWND child : GetChildren(hwnd))
        DestroyWindow(child);
    SendMessage(hwnd, WM_DESTROY);
    Window *w = Find(hwnd);
    if (w == nullptr) return true;  // a handler destroyed it already
    System &sys = Sys();
    if (Window *parent = Find(w->parent)) {
        auto &siblings = parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), hwnd), siblings.end());
    }
    if (sys.focus == hwnd) sys.focus = kNoWindow;
    if (sys.mainWindow == hwnd) sys.mainWindow = kNoWindow;
    // Owned windows are not destroyed along with their owner; they just lose it, so no owner field
    // names a dead window.
    for (auto &[handle, other] : sys.windows) {
        if (other->owner == hwnd) other->owner = kNoWindow;
    }
    DropQueued(hwnd);
    sys.windows.erase(hwnd);
    return true;
}

bool IsWindow(HWND hwnd) {
    return Find(hwnd) != nullptr;
}

HWND GetParent(HWND hwnd) {
    const Window *w = Find(hwnd);
    return w ? w->parent : kNoWindow;
}

HWND GetOwner(HWND hwnd) {
    const Window *w = Find(hwnd);
    return w ? w->owner : kNoWindow;
}

void SetOwner(HWND hwnd, HWND owner) {
    // An owner that does not exist is stored as none.
    if (Window *w = Find(hwnd)) w->owner = IsWindow(owner) ? owner : kNoWindow;
}

// Returns a copy, so callers can loop over it while handlers create or destroy windows.
std::vector<HWND> GetChildren(HWND hwnd) {
    const Window *w = Find(hwnd);
    return w ? w->children : std::vector<HWND>{};
}

// Looks at direct children only; when ids repeat, the one created first wins.
HWND GetDlgItem(HWND parent, int id) {
    for (const HWND child : GetChildren(parent)) {
        if (Find(child)->id == id) return child;
    }
    return kNoWindow;
}

int GetDlgCtrlID(HWND hwnd) {
    const Window *w = Find(hwnd);
    return w ? w->id : 0;
}

WindowClass GetWindowClass(HWND hwnd) {
    const Window *w = Find(hwnd);
    return w ? w->cls : WindowClass::kFrame;
}

std::uint32_t GetWindowStyle(HWND hwnd) {
    const Window *w = Find(hwnd);
    return w ? w->style : 0;
}

// Returns the proc that was replaced, so a new one can pass messages on to it. An empty result
// means the class default was in use, and installing an empty proc brings that back.
WindowProc SetWindowProc(HWND hwnd, WindowProc proc) {
    Window *w = Find(hwnd);
    if (w == nullptr) return {};
    std::swap(w->proc, proc);
    return proc;
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window *w = Find(hwnd);
    if (w == nullptr) return 0;
    LRESULT result = -2;
    switch (w->cls) {
        case WindowClass::kEdit:
            result = EditProc(hwnd, message, wParam, lParam);
            break;
        case WindowClass::kListBox:
            result = ListProc(hwnd, message, wParam, lParam);
            break;
        case WindowClass::kComboBox:
            result = ComboProc(hwnd, message, wParam, lParam);
            break;
        case WindowClass::kButton:
            result = ButtonProc(hwnd, message, wParam, lParam);
            break;
        default:
            break;
    }
    // A class procedure that handled the message has the last word; the code below serves messages
    // it returned with -2 and classes without a procedure.
    if (result != -2) return result;
    w = Find(hwnd);
    if (w == nullptr) return 0;
    switch (message) {
        case WM_SETTEXT:
            w->text = TextArg(lParam);
            return 1;
        case WM_GETTEXT:
            return CopyOut(w->text, wParam, lParam);
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(w->text.size());
        case WM_SETFONT:
            w->font = static_cast<HFONT>(wParam);
            return 0;
        case WM_GETFONT:
            return static_cast<LRESULT>(w->font);
        case WM_CLOSE:
            // Closing a dialog becomes a Cancel command, leaving the dialog's own handling to
            // decide what happens; other classes are destroyed directly.
            if (w->cls == WindowClass::kDialog) {
                SendMessage(hwnd, WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED), 0);
            } else {
                DestroyWindow(hwnd);
            }
            return 0;
        default:
            return 0;
    }
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const Window *w = Find(hwnd);
    if (w == nullptr) return 0;
    // A window without its own proc gets the class behaviour. A custom proc replaces it completely
    // and must call DefWindowProc for messages it does not handle.
    if (!w->proc) return DefWindowProc(hwnd, message, wParam, lParam);
    const WindowProc proc = w->proc;  // a copy: the handler may replace it or destroy the window
    return proc(hwnd, message, wParam, lParam);
}

bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (Find(hwnd) == nullptr) return false;
    Sys().queue.push_back({hwnd, message, wParam, lParam});
    return true;
}

bool PeekMessage(Msg *msg, HWND hwnd, bool remove) {
    auto &queue = Sys().queue;
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        // With a window given, only messages for it or its descendants match; those passed over
        // keep their place in the queue. kNoWindow takes the oldest message of any window.
        if (hwnd != kNoWindow && !IsSelfOrDescendant(it->hwnd, hwnd)) continue;
        *msg = *it;
        if (remove) queue.erase(it);
        return true;
    }
    return false;
}

// Key presses are not turned into WM_CHAR here, so typed text has to be posted as WM_CHAR
// messages.
bool TranslateMessage(const Msg &) {
    return false;
}

// A window that no longer exists makes this return 0.
LRESULT DispatchMessage(const Msg &msg) {
    return SendMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

std::size_t QueuedMessageCount() {
    return Sys().queue.size();
}

bool EnableWindow(HWND hwnd, bool enable) {
    Window *w = Find(hwnd);
    if (w == nullptr) return false;
    // The return value is the state before the call, true when the window was disabled, so a
    // caller can restore it.
    const bool wasDisabled = (w->style & WS_DISABLED) != 0;
    w->style = enable ? (w->style & ~WS_DISABLED) : (w->style | WS_DISABLED);
    // Disabling a window takes the focus from it and its descendants; enabling it later does not
    // give the focus back.
    if (!enable && IsSelfOrDescendant(Sys().focus, hwnd)) Sys().focus = kNoWindow;
    return wasDisabled;
}

bool IsWindowEnabled(HWND hwnd) {
    const Window *w = Find(hwnd);
    // Tests the window's own flag only: a control on a disabled dialog still counts as enabled.
    return w != nullptr && (w->style & WS_DISABLED) == 0;
}

bool ShowWindow(HWND hwnd, bool show) {
    Window *w = Find(hwnd);
    if (w == nullptr) return false;
    const bool wasVisible = (w->style & WS_VISIBLE) != 0;
    w->style = show ? (w->style | WS_VISIBLE) : (w->style & ~WS_VISIBLE);
    return wasVisible;
}

bool IsWindowVisible(HWND hwnd) {
    const Window *w = Find(hwnd);
    if (w == nullptr) return false;
    // Every ancestor has to be visible too, so the controls of a hidden dialog count as hidden
    // whatever their own style says.
    for (; w != nullptr; w = Find(w->parent)) {
        if ((w->style & WS_VISIBLE) == 0) return false;
    }
    return true;
}

bool MoveWindow(HWND hwnd, const Rect &rect) {
    Window *w = Find(hwnd);
    if (w == nullptr) return false;
    w->rect = rect;
    return true;
}

Rect GetWindowRect(HWND hwnd) {
    const Window *w = Find(hwnd);
    if (w == nullptr) return {};
    Rect r = w->rect;
    // Rectangles are stored relative to the parent, so the origins of the ancestors are added up:
    // left 10 in a dialog at 100 gives 110. Both edges move alike and the size stays.
    for (const Window *p = Find(w->parent); p != nullptr; p = Find(p->parent)) {
        r.left += p->rect.left;
        r.right += p->rect.left;
        r.top += p->rect.top;
        r.bottom += p->rect.top;
    }
    return r;
}

Rect GetClientRect(HWND hwnd) {
    const Window *w = Find(hwnd);
    if (w == nullptr) return {};
    return {0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
}

void SetDialogBaseUnits(HWND dialog, int cx, int cy) {
    Window *w = Find(dialog);
    // Units of zero or less are ignored and the previous ones kept.
    if (w == nullptr || cx <= 0 || cy <= 0) return;
    w->baseX = cx;
    w->baseY = cy;
}

bool MapDialogRect(HWND dialog, Rect *rect) {
    const Window *w = Find(dialog);
    if (w == nullptr || w->cls != WindowClass::kDialog || rect == nullptr) return false;
    // Multiplies before dividing to lose less in the integer division: 7 units at a base of 6 give
    // 42 / 4 = 10, where dividing first would give 6.
    rect->left = rect->left * w->baseX / 4;
    rect->right = rect->right * w->baseX / 4;
    rect->top = rect->top * w->baseY / 8;
    rect->bottom = rect->bottom * w->baseY / 8;
    return true;
}

HWND SetFocus(HWND hwnd) {
    System &sys = Sys();
    const HWND previous = sys.focus;
    // A disabled or unknown window leaves the focus where it is; kNoWindow clears it. No focus
    // messages are sent.
    if (hwnd == kNoWindow || IsWindowEnabled(hwnd)) sys.focus = hwnd;
    return previous;
}

HWND GetFocus() {
    return Sys().focus;
}

bool SetWindowContextHelpId(HWND hwnd, std::uint32_t id) {
    Window *w = Find(hwnd);
    if (w == nullptr) return false;
    w->helpId = id;
    return true;
}

std::uint32_t GetWindowContextHelpId(HWND hwnd) {
    const Window *w = Find(hwnd);
    return w ? w->helpId : 0;
}

bool SetProp(HWND hwnd, const std::string &name, std::uintptr_t value) {
    Window *w = Find(hwnd);
    if (w == nullptr) return false;
    w->props[name] = value;
    return true;
}

std::uintptr_t GetProp(HWND hwnd, const std::string &name) {
    const Window *w = Find(hwnd);
    if (w == nullptr) return 0;
    const auto it = w->props.find(name);
    // A missing property reads as 0, the same as one stored with the value 0.
    return it == w->props.end() ? 0 : it->second;
}

bool RemoveProp(HWND hwnd, const std::string &name) {
    Window *w = Find(hwnd);
    return w != nullptr && w->props.erase(name) > 0;
}

void SetMainWindow(HWND hwnd) {
    Sys().mainWindow = IsWindow(hwnd) ? hwnd : kNoWindow;
}

HWND GetMainWindow() {
    return Sys().mainWindow;
}

void SetWindowText(HWND hwnd, const std::string &text) {
    // Goes through the window's proc, so an edit resets its caret and sends EN_CHANGE. The text
    // ends at its first 0 byte.
    SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::string GetWindowText(HWND hwnd) {
    const auto length = SendMessage(hwnd, WM_GETTEXTLENGTH);
    if (length <= 0) return {};
    // One byte extra for the terminator that WM_GETTEXT writes; the resize below trims to the
    // count actually copied.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const auto copied = SendMessage(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(std::max<LRESULT>(copied, 0)));
    return text;
}

int GetCaretScrollCount(HWND edit) {
    const Window *w = Find(edit);
    return w ? w->caretScrolls : 0;
}

std::size_t GetScrolledCaret(HWND edit) {
    const Window *w = Find(edit);
    return w ? w->scrolledCaret : 0;
}

bool IsDialogMessage(HWND dialog, const Msg &msg) {
    // Other messages, and keys for windows outside the dialog, return false so that the caller
    // dispatches them.
    if (msg.message != WM_KEYDOWN || !IsSelfOrDescendant(msg.hwnd, dialog)) return false;
    switch (msg.wParam) {
        case VK_RETURN: {
            // A push button with the focus is the one Return presses.
            const HWND focus = GetFocus();
            if (GetParent(focus) == dialog && IsPushButton(focus) && IsWindowEnabled(focus) &&
                IsWindowVisible(focus)) {
                SendMessage(focus, BM_CLICK);
                return true;
            }
            // Otherwise the first default push button in creation order gets the click. When it is
            // disabled, Return is swallowed and does not fall through to IDOK.
            for (const HWND child : GetChildren(dialog)) {
                if (GetWindowClass(child) == WindowClass::kButton &&
                    (GetWindowStyle(child) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
                    if (IsWindowEnabled(child)) SendMessage(child, BM_CLICK);
                    return true;
                }
            }
            // Without a default button the dialog gets the IDOK command as if one had been
            // clicked; lParam is 0 when there is no control with that id.
            SendMessage(dialog, WM_COMMAND, MakeWParam(IDOK, BN_CLICKED),
                        static_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
            return true;
        }
        case VK_ESCAPE:
            // Sent even when the dialog has no Cancel button, so Escape works on every dialog that
            // handles IDCANCEL.
            SendMessage(dialog, WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED),
                        static_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
            return true;
        case VK_TAB: {
            const HWND next = (msg.lParam & kKeyShift) != 0 ? PreviousTabStop(dialog, GetFocus())
                                                            : NextTabStop(dialog, GetFocus());
            // Tab counts as handled even when no control can take the focus.
            if (next != kNoWindow) SetFocus(next);
            return true;
        }
        default:
            return false;
    }
}

void FailNextWindowCreations(int count, int after) {
    // Replaces counts from an earlier call instead of adding to them, so a count of 0 cancels
    // pending failures.
    Sys().failCreations = count;
    Sys().failAfter = after;
}

IdleHook SetIdleHook(IdleHook hook) {
    // Hands back the previous hook so that the caller can restore it, as HeadlessDriver does.
    std::swap(Sys().idle, hook);
    return hook;
}

bool RunIdle() {
    // Runs a copy, because the hook may call SetIdleHook and replace the stored one while it is
    // still executing.
    const IdleHook hook = Sys().idle;
    return hook ? hook() : false;
}

void ResetWindowSystem() {
    // No handler runs: what a test's handlers refer to may be gone by now.
    System &sys = Sys();
    sys.windows.clear();
    sys.queue.clear();
    sys.focus = kNoWindow;
    sys.mainWindow = kNoWindow;
    sys.failCreations = 0;
    // The idle hook and the handle counter are left alone, so handles from before the reset do not
    // match windows created later.
    sys.failAfter = 0;
}

}  // namespace orta::win
