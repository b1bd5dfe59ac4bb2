// The terminal front end: the drawing of dialogs and controls from the window tree, and the turning of
// keys and clicks into queued messages. Nothing here keeps a copy of what a control holds: each frame
// reads texts, selections and check states from the windows themselves, so the screen shows exactly
// what the program sees. The front end keeps only what the window layer has no place for: the first
// character an edit shows, the open drop-down list, and the status line.

#include "platform/terminal/terminal_front_end.h"

#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <cwchar>

#include "platform/text/cp1252.h"
#include "platform/window/dialog.h"

// The macro forms of the curses calls would clash with member functions of the standard library.
#define NCURSES_NOMACROS 1
// This must come before curses.h, which declares the wide-character calls such as wget_wch only
// when it is set.
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace orta::term {

using namespace orta::win;

namespace {

// A blocking read that fails this many times in a row means the terminal is gone: the loop gives up
// rather than spin.
constexpr int kMaxInputErrors = 64;
// How long to wait after Escape for the key it may begin (Alt + key), in milliseconds.
constexpr int kAltWaitMs = 40;
// The most entries the open list shows at once. It is also the page step for Page Up and Page Down
// in a combo box, open or closed.
constexpr int kDropDownRows = 8;

// Rounds to the nearest whole unit, halves away from zero, the same way on both sides of zero:
// with a unit of 8, 12 gives (12 + 4) / 8 = 2 and -12 gives -2. Plain integer division would cut
// towards zero instead. The unit must be positive.
int RoundDiv(int value, int unit) {
    return value >= 0 ? (value + unit / 2) / unit : -((-value + unit / 2) / unit);
}

// The button kind is a number held in the BS_TYPEMASK bits and not a flag of its own, so the bits
// are masked out and compared whole.
bool IsCheckBox(HWND hwnd) {
    return GetWindowClass(hwnd) == WindowClass::kButton &&
           (GetWindowStyle(hwnd) & BS_TYPEMASK) == BS_AUTOCHECKBOX;
}

// CBS_DROPDOWNLIST serves as the mask here: its bits include those of CBS_DROPDOWN, so a box that
// is a plain list choice compares unequal and counts as having no edit field.
bool ComboHasEdit(HWND hwnd) {
    return (GetWindowStyle(hwnd) & CBS_DROPDOWNLIST) == CBS_DROPDOWN;
}

// A window counts as its own descendant. The walk stops before it would compare kNoWindow, so the
// answer is false when either window is kNoWindow; Target relies on this when no dialog runs.
bool IsDescendant(HWND hwnd, HWND ancestor) {
    for (HWND w = hwnd; w != kNoWindow; w = GetParent(w)) {
        if (w == ancestor) return true;
    }
    return false;
}

// The UTF-8 form of one code page 1252 character as the screen shows it: control characters are blanks.
std::string ScreenChar(unsigned char c) {
    if (c < 0x20 || c == 0x7F) return " ";
    return text::ByteToUtf8(c);
}

// Brings a code page 1252 letter to lower case, so that mnemonics match whatever the case.
// Capitals from 0xC0 to 0xDE lie 0x20 below their small forms, as É (0xC9) and é (0xE9) do; 0xD7
// is left out because it is the multiplication sign.
unsigned char FoldLetter(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 0x20);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
    return c;
}

// Writes cp1252 text at row, col, at most maxCols characters, clipped to the screen.
void Put(int row, int col, std::string_view text, int maxCols, attr_t attr) {
    if (row < 0 || row >= LINES || maxCols <= 0) return;
    attrset(attr);
    // One byte is one character and one column in this code page, so the index gives the column
    // directly. Text that begins left of the screen loses its first characters but keeps the rest
    // in place.
    for (std::size_t i = 0; i < text.size() && static_cast<int>(i) < maxCols; ++i) {
        const int c = col + static_cast<int>(i);
        if (c < 0) continue;
        if (c >= COLS) break;
        mvaddstr(row, c, ScreenChar(static_cast<unsigned char>(text[i])).c_str());
    }
    attrset(A_NORMAL);
}

// Paints a run of blanks, which shows reverse video or underlining across a whole field and wipes
// what was drawn there before. A negative width counts as zero, since it would otherwise become a
// huge string length.
void Fill(int row, int col, int cols, attr_t attr) {
    Put(row, col, std::string(static_cast<std::size_t>(std::max(cols, 0)), ' '), cols, attr);
}

// Line-drawing symbols come from a table that curses fills when the terminal is set up, so they go
// through mvaddch as a chtype and not through Put, which takes code page 1252 text.
void PutSymbol(int row, int col, chtype symbol, attr_t attr) {
    if (row < 0 || row >= LINES || col < 0 || col >= COLS) return;
    mvaddch(row, col, symbol | attr);
}

void DrawFrame(const Cells &c, attr_t attr) {
    // With fewer than two rows or columns the opposite corners would fall on the same cell, so
    // nothing is drawn.
    if (c.rows < 2 || c.cols < 2) return;
    const int bottom = c.row + c.rows - 1;
    const int right = c.col + c.cols - 1;
    for (int x = c.col + 1; x < right; ++x) {
        PutSymbol(c.row, x, ACS_HLINE, attr);
        PutSymbol(bottom, x, ACS_HLINE, attr);
    }
    for (int y = c.row + 1; y < bottom; ++y) {
        PutSymbol(y, c.col, ACS_VLINE, attr);
        PutSymbol(y, right, ACS_VLINE, attr);
    }
    PutSymbol(c.row, c.col, ACS_ULCORNER, attr);
    PutSymbol(c.row, right, ACS_URCORNER, attr);
    PutSymbol(bottom, c.col, ACS_LLCORNER, attr);
    PutSymbol(bottom, right, ACS_LRCORNER, attr);
}

// Writes a label with its mnemonic underlined.
void PutLabel(int row, int col, const Label &label, std::size_t from, int maxCols, attr_t attr) {
    // The label is written whole, then its mnemonic is written once more over itself with the
    // underline. The from value is the first character shown, so the mnemonic's column is its
    // index less from, and it is skipped when it falls outside the room given.
    Put(row, col, std::string_view(label.text).substr(std::min(from, label.text.size())), maxCols, attr);
    if (label.underline >= 0) {
        const int at = label.underline - static_cast<int>(from);
        if (at >= 0 && at < maxCols) {
            Put(row, col + at,
                std::string_view(label.text).substr(static_cast<std::size_t>(label.underline), 1), 1,
                attr | A_UNDERLINE);
        }
    }
}

// Combo boxes and list boxes answer different messages for the same question, so this helper and
// the two after it choose by window class and let the callers treat both alike.
std::string EntryText(HWND control, int index) {
    const bool combo = GetWindowClass(control) == WindowClass::kComboBox;
    const LRESULT length =
        SendMessage(control, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, static_cast<WPARAM>(index));
    // A negative length is the error answer, for instance for an index that names no entry; it
    // becomes an empty text before it can be used as a size.
    if (length < 0) return {};
    // One byte more than the length leaves room for the terminating zero of the copied text; the
    // resize below takes it off again.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    SendMessage(control, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(index),
                reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

int EntryCount(HWND control) {
    const bool combo = GetWindowClass(control) == WindowClass::kComboBox;
    return static_cast<int>(SendMessage(control, combo ? CB_GETCOUNT : LB_GETCOUNT));
}

int CurrentEntry(HWND control) {
    const bool combo = GetWindowClass(control) == WindowClass::kComboBox;
    return static_cast<int>(SendMessage(control, combo ? CB_GETCURSEL : LB_GETCURSEL));
}

// The edit receives the addresses of both results in the message parameters. They are set to zero
// first, so a window that does not answer the message reads as having an empty selection at the
// start.
void GetSelection(HWND edit, std::size_t *start, std::size_t *end) {
    *start = *end = 0;
    SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(start), reinterpret_cast<LPARAM>(end));
}

// The cells inside a list box's frame (a list box three lines high or more has one).
Cells ListInside(const Cells &cells) {
    // DrawList, HandleMouse and MoveInList all take the inside from here, so that drawing, clicks
    // and page steps agree. DrawList knows that there is a frame by the inside's row differing
    // from the outer one.
    if (cells.rows < 3 || cells.cols < 3) return cells;
    return {cells.row + 1, cells.col + 1, cells.rows - 2, cells.cols - 2};
}

// The one line a control of one line's worth of content sits on: the middle of its cells.
int MiddleRow(const Cells &cells) {
    // With an even number of rows the upper of the two middle ones is taken: 3 rows give the
    // second, 2 rows give the first.
    return cells.row + (cells.rows - 1) / 2;
}

// A character cell is narrower than the average letter of the templates' font, so a label may run on
// past its rectangle: up to the next control on its line or the dialog's edge. The columns it may use.
int RoomOnLine(const Cells &cells, int row, const Cells &frame, const std::vector<Cells> &others) {
    // The limit is the first column that may not be used, at first the dialog's right border. A
    // control further right on the same row brings it in to one column before that control, which
    // leaves a gap. A label at column 3 with a neighbour at column 20 gets 19 - 3 = 16 columns.
    // The result is never less than the control's own width.
    int limit = frame.col + frame.cols - 1;
    for (const Cells &other : others) {
        if (row >= other.row && row < other.row + other.rows && other.col > cells.col) {
            limit = std::min(limit, other.col - 1);
        }
    }
    return std::max(limit - cells.col, cells.cols);
}

}  // namespace

// Turns "&Fermer" into "Fermer" with underline 0, and "A && B" into "A & B" with no mnemonic. The
// underline is an index into the text without its markers. Only the first mnemonic counts, and an
// ampersand at the very end stays as a character.
Label ParseMnemonic(const std::string &text) {
    Label label;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != '&' && label.underline < 0) label.underline = static_cast<int>(label.text.size());
        }
        label.text += text[i];
    }
    return label;
}

// Breaks a text into lines given as offsets and lengths in the original text, so that callers can
// map a selection or a mnemonic onto them. There is always at least one line, even for an empty
// text, and a width below 1 counts as 1.
std::vector<TextLine> WrapText(const std::string &text, int width) {
    const std::size_t w = static_cast<std::size_t>(std::max(width, 1));
    std::vector<TextLine> lines;
    std::size_t start = 0;
    while (true) {
        // One paragraph: up to the next line break.
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        std::size_t at = start;
        do {
            std::size_t length = end - at;
            std::size_t next = end;
            if (length > w) {
                // The search may find a space just past the last column, since that space is not
                // shown: "un deux trois" at width 7 breaks at the space at index 7 and gives the
                // lines {0, 7} and {8, 5}.
                const std::size_t space = text.rfind(' ', at + w);
                // The space must lie after the line's start. One found at the start, or in an
                // earlier line, would give an empty line or move backwards, so the word is cut at
                // the width instead.
                if (space != std::string::npos && space > at) {
                    length = space - at;
                    next = space + 1;
                } else {
                    length = w;
                    next = at + w;
                }
            }
            lines.push_back({at, length});
            at = next;
        } while (at < end);
        if (end >= text.size()) break;
        // A carriage return and line feed together count as one break, and either of them alone
        // counts as one too.
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
        // A text that ends in a line break gets an empty last line, so that a caret after the
        // break has a line to stand on.
        if (start >= text.size()) {
            lines.push_back({text.size(), 0});
            break;
        }
    }
    return lines;
}

TerminalFrontEnd::~TerminalFrontEnd() {
    Stop();
}

// Takes over the terminal and installs this object as idle hook, user interface and file dialogs.
// It returns false, with nothing installed, when input or output is no terminal or curses cannot
// set it up. A second call while started does nothing.
bool TerminalFrontEnd::Start() {
    if (started_) return true;
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) return false;
    // The terminal speaks UTF-8 whatever the environment says.
    std::setlocale(LC_ALL, "");
    // The character set must be settled before newterm, because curses goes by the locale when it
    // reads and writes wide characters. Only LC_CTYPE is replaced, so the other categories stay as
    // the environment has them.
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
        for (const char *name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
            if (std::setlocale(LC_CTYPE, name) != nullptr) break;
        }
    }
    // newterm gives an error back where initscr would end the process.
    SCREEN *screen = newterm(nullptr, stdout, stdin);
    if (screen == nullptr) return false;
    set_term(screen);
    // With keypad on, curses waits this many milliseconds itself after an escape byte to see
    // whether it begins a function key. The wait for Alt in Idle comes on top of that.
    set_escdelay(25);
    cbreak();
    noecho();
    // Enter is then delivered as a carriage return and not turned into a line feed; the key
    // handlers accept both.
    nonl();
    keypad(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    mousemask(ALL_MOUSE_EVENTS, nullptr);
    wtimeout(stdscr, -1);
    started_ = true;
    inputErrors_ = 0;
    previousIdle_ = SetIdleHook([this] { return Idle(); });
    // What was installed before must be read before this object installs itself, or Stop would put
    // back this object. The headless default is remembered as null, and that null is what Stop
    // hands back.
    previousUi_ = &ui::CurrentUserInterface() == &ui::Headless() ? nullptr : &ui::CurrentUserInterface();
    previousFiles_ = &CurrentFileDialogs() == &HeadlessFiles() ? nullptr : &CurrentFileDialogs();
    ui::InstallUserInterface(this);
    InstallFileDialogs(this);
    return true;
}

void TerminalFrontEnd::Stop() {
    if (!started_) return;
    // The flag is cleared first, so that a Draw or Idle reached during the steps below returns at
    // once, and a second Stop, such as the destructor's, does nothing.
    started_ = false;
    SetIdleHook(std::move(previousIdle_));
    previousIdle_ = {};
    // The earlier interface is put back only if this object is still the one installed; one
    // installed later by someone else stays in place.
    if (&ui::CurrentUserInterface() == this) ui::InstallUserInterface(previousUi_);
    if (&CurrentFileDialogs() == this) InstallFileDialogs(previousFiles_);
    endwin();
    // Everything kept per window is dropped, so that a later Start does not apply old scroll
    // positions to a window that happens to have the same handle.
    dialogs_.clear();
    editScroll_.clear();
    listSeen_.clear();
    dropDown_ = kNoWindow;
}

HWND TerminalFrontEnd::ActiveDialog() const {
    return Dialog::ActiveModalDialog();
}

// Keys go to the window with the focus, or to the dialog when the focus is elsewhere.
HWND TerminalFrontEnd::Target() const {
    const HWND dialog = ActiveDialog();
    const HWND focus = GetFocus();
    // The focus may lie in an outer dialog or nowhere; its window must not get keys meant for the
    // dialog that runs now. With no dialog at all the result is kNoWindow, which PostKey checks
    // for.
    return IsDescendant(focus, dialog) ? focus : dialog;
}

bool TerminalFrontEnd::TooSmall() const {
    return COLS < kMinColumns || LINES < kMinLines;
}

// The place is worked out anew from the current screen size on each call, so a resized terminal
// centres the dialog again, and drawing and mouse hits use the same numbers. The two extra rows
// and columns are the frame.
Cells TerminalFrontEnd::DialogCells(HWND dialog) const {
    const Rect client = GetClientRect(dialog);
    Cells cells;
    cells.cols = std::max(RoundDiv(client.right, kPixelsPerColumn), 1) + 2;
    cells.rows = std::max(RoundDiv(client.bottom, kPixelsPerLine), 1) + 2;
    // Centred on the screen above the status line.
    cells.col = std::max((COLS - cells.cols) / 2, 0);
    cells.row = std::max((LINES - 1 - cells.rows) / 2, 0);
    return cells;
}

Cells TerminalFrontEnd::ControlCells(HWND control) const {
    const HWND dialog = GetParent(control);
    const Cells frame = DialogCells(dialog);
    const Rect r = GetWindowRect(control);
    const Rect d = GetWindowRect(dialog);
    // The edges are rounded, not the width and height, so controls that touch in pixels also touch
    // in cells. At 8 pixels a column, a control from 12 to 28 covers columns 2 and 3, and its
    // neighbour that begins at 28 starts at column 4.
    const int left = RoundDiv(r.left - d.left, kPixelsPerColumn);
    const int right = RoundDiv(r.right - d.left, kPixelsPerColumn);
    const int top = RoundDiv(r.top - d.top, kPixelsPerLine);
    const int bottom = RoundDiv(r.bottom - d.top, kPixelsPerLine);
    // The added 1 steps over the frame. However small the control is, it keeps at least one cell,
    // so it can still be seen and clicked.
    return {frame.row + 1 + top, frame.col + 1 + left, std::max(bottom - top, 1), std::max(right - left, 1)};
}

void TerminalFrontEnd::Redraw() {
    Draw();
}

void TerminalFrontEnd::Draw() {
    if (!started_) return;
    erase();
    // A row of -1 means that no control has claimed the cursor. The focused control's drawing sets
    // it, and the drop-down, drawn later, moves it to its own highlighted entry.
    cursorRow_ = cursorCol_ = -1;
    // These lines are UTF-8 literals and go straight to curses; Put would take each of their bytes
    // for a code page 1252 character.
    if (TooSmall()) {
        const std::string lines[] = {
            "Le terminal est trop petit pour les dialogues.",
            "Il faut au moins " + std::to_string(kMinColumns) + " colonnes et " + std::to_string(kMinLines) +
                " lignes ; il en a " + std::to_string(COLS) + " × " + std::to_string(LINES) + ".",
            "Agrandissez-le : le dialogue revient de lui-même.",
        };
        for (int i = 0; i < 3; ++i) {
            attrset(i == 0 ? A_BOLD : A_NORMAL);
            mvaddstr(std::max(LINES / 2 - 1 + i, 0), 0, lines[i].c_str());
        }
        attrset(A_NORMAL);
        refresh();
        return;
    }
    // The dialogs seen, outermost first: a nested one is drawn over the one that runs it.
    dialogs_.erase(std::remove_if(dialogs_.begin(), dialogs_.end(), [](HWND d) { return !IsWindow(d); }),
                   dialogs_.end());
    const HWND active = ActiveDialog();
    // A dialog seen for the first time goes to the end of the list and is therefore drawn last, on
    // top. Destroyed ones were removed just above, so no dead handle reaches DrawDialog.
    if (active != kNoWindow && std::find(dialogs_.begin(), dialogs_.end(), active) == dialogs_.end()) {
        dialogs_.push_back(active);
    }
    for (const HWND dialog : dialogs_) {
        if (IsWindowVisible(dialog)) DrawDialog(dialog, dialog == active);
    }
    // The open list belongs to a combo box that exists and has the focus. Once either fails, it is
    // closed here before DrawDropDown asks that window for its entries.
    if (dropDown_ != kNoWindow && (!IsWindow(dropDown_) || GetFocus() != dropDown_)) dropDown_ = kNoWindow;
    DrawDropDown();
    DrawStatus();
    if (cursorRow_ >= 0) {
        curs_set(1);
        move(cursorRow_, std::min(cursorCol_, COLS - 1));
    } else {
        curs_set(0);
        move(LINES - 1, 0);
    }
    refresh();
}

void TerminalFrontEnd::DrawDialog(HWND dialog, bool active) {
    const Cells frame = DialogCells(dialog);
    const bool dim = !IsWindowEnabled(dialog);
    const attr_t base = dim ? A_DIM : A_NORMAL;
    // The whole area is blanked first, so that an outer dialog does not show through the gaps
    // between the controls.
    for (int y = frame.row; y < frame.row + frame.rows; ++y)
        Fill(y, frame.col, frame.cols, A_NORMAL);
    DrawFrame(frame, base);
    // The title bar: the caption, and the help and close boxes the style asks for.
    const attr_t title = active ? (A_REVERSE | A_BOLD) : (A_REVERSE | A_DIM);
    Fill(frame.row, frame.col + 1, frame.cols - 2, title);
    const std::uint32_t style = GetWindowStyle(dialog);
    int boxes = 0;
    if ((style & WS_SYSMENU) != 0) {
        boxes += 4;
        // Each box takes three columns and a gap. In a frame 40 wide, [x] stands at column 35 and
        // [?] at 31, counted from the frame's left side, and the caption gets 40 - 4 - 8 = 28
        // columns from column 2. HandleMouse repeats the place of [x], so the two must change
        // together.
        Put(frame.row, frame.col + frame.cols - 1 - boxes, "[x]", 3, title);
    }
    if ((style & DS_CONTEXTHELP) != 0) {
        boxes += 4;
        Put(frame.row, frame.col + frame.cols - 1 - boxes, "[?]", 3, title);
    }
    Put(frame.row, frame.col + 2, GetWindowText(dialog), frame.cols - 4 - boxes, title);
    const HWND focus = GetFocus();
    // The cells of all visible controls are gathered before any is drawn, because RoomOnLine has
    // to see the neighbours of each label.
    std::vector<HWND> shown;
    std::vector<Cells> cells;
    for (const HWND child : GetChildren(dialog)) {
        if (!IsWindowVisible(child)) continue;
        shown.push_back(child);
        cells.push_back(ControlCells(child));
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const HWND child = shown[i];
        // This must be the row on which DrawControl writes the label, since the room is measured
        // along that row. Static texts begin at the top of their cells, buttons in the middle.
        const int row = GetWindowClass(child) == WindowClass::kStatic ? cells[i].row : MiddleRow(cells[i]);
        const int room = RoomOnLine(cells[i], row, frame, cells);
        DrawControl(child, cells[i], room, active && child == focus, dim || !IsWindowEnabled(child));
    }
}

void TerminalFrontEnd::DrawControl(HWND control, const Cells &cells, int room, bool focused, bool dim) {
    const attr_t base = dim ? A_DIM : A_NORMAL;
    switch (GetWindowClass(control)) {
        case WindowClass::kEdit:
            DrawEdit(control, cells, focused, dim);
            return;
        case WindowClass::kListBox:
            DrawList(control, cells, focused, dim);
            return;
        case WindowClass::kComboBox:
            DrawCombo(control, cells, focused, dim);
            return;
        case WindowClass::kButton: {
            const Label label = ParseMnemonic(GetWindowText(control));
            const int row = MiddleRow(cells);
            if (IsCheckBox(control)) {
                const bool checked = SendMessage(control, BM_GETCHECK) == BST_CHECKED;
                Put(row, cells.col, checked ? "[x]" : "[ ]", 3, base);
                // A label that begins with a space brings its own gap after the box, so it starts
                // one column earlier; the visible text then begins at the same column in both
                // cases.
                const bool spaced = !label.text.empty() && label.text[0] == ' ';
                const int at = cells.col + (spaced ? 3 : 4);
                PutLabel(row, at, label, 0, room - (at - cells.col), base | (focused ? A_REVERSE : 0));
                if (focused) cursorRow_ = row, cursorCol_ = cells.col + 1;
                return;
            }
            // A push button: "[ label ]", the default one "< label >"; the label is cut when it must be.
            const bool isDefault = (GetWindowStyle(control) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
            const int length = static_cast<int>(label.text.size());
            // The padding gives way before the label does. "Fermer" in 12 columns keeps a padding
            // of 2; in 9 columns 6 + 4 is too wide, so the padding is 1 and all six letters still
            // fit. At 0 the brackets are left out and the label is cut to the width.
            int pad = 2;
            if (length + 2 * pad > cells.cols) pad = 1;
            if (length + 2 * pad > cells.cols) pad = 0;
            const int shown = std::min(length, cells.cols - 2 * pad);
            const attr_t attr = base | (focused ? A_REVERSE : 0) | (isDefault ? A_BOLD : 0);
            const int inner = pad + (cells.cols - 2 * pad - shown) / 2;
            Fill(row, cells.col, cells.cols, attr);
            if (pad > 0) {
                Put(row, cells.col, isDefault ? "<" : "[", 1, attr);
                Put(row, cells.col + cells.cols - 1, isDefault ? ">" : "]", 1, attr);
            }
            PutLabel(row, cells.col + inner, label, 0, shown, attr);
            if (focused) cursorRow_ = row, cursorCol_ = cells.col + inner;
            return;
        }
        case WindowClass::kStatic: {
            const Label label = ParseMnemonic(GetWindowText(control));
            // A label one line high runs on rather than wrap; a taller one wraps in its rectangle.
            const int width = cells.rows == 1 ? room : cells.cols;
            const std::vector<TextLine> lines = WrapText(label.text, width);
            for (int i = 0; i < cells.rows && i < static_cast<int>(lines.size()); ++i) {
                const TextLine &line = lines[static_cast<std::size_t>(i)];
                Label part;
                part.text = label.text.substr(line.start, line.length);
                // The mnemonic is an index into the whole label, so it is moved to the line that
                // holds it. An underline of -1 lies before every line's start and so matches none.
                if (label.underline >= static_cast<int>(line.start) &&
                    label.underline < static_cast<int>(line.start + line.length)) {
                    part.underline = label.underline - static_cast<int>(line.start);
                }
                PutLabel(cells.row + i, cells.col, part, 0, width, base);
            }
            return;
        }
        default:
            return;
    }
}

void TerminalFrontEnd::DrawEdit(HWND edit, const Cells &cells, bool focused, bool dim) {
    const std::uint32_t style = GetWindowStyle(edit);
    const std::string text = GetWindowText(edit);
    std::size_t selStart = 0;
    std::size_t selEnd = 0;
    GetSelection(edit, &selStart, &selEnd);
    const bool showSelection = focused || (style & ES_NOHIDESEL) != 0;
    const bool readOnly = (style & ES_READONLY) != 0;
    const attr_t base = (dim ? A_DIM : A_NORMAL) | (readOnly ? 0 : A_UNDERLINE);
    const auto attrAt = [&](std::size_t i) {
        return (showSelection && i >= selStart && i < selEnd) ? (base | A_REVERSE) : base;
    };
    // A reference into the map, so changes are kept for the next frame. For a multi-line edit it
    // counts wrapped lines, for a single-line one characters; HandleMouse reads it in the second
    // sense. A new edit starts at 0.
    std::size_t &scroll = editScroll_[edit];
    if ((style & ES_MULTILINE) != 0) {
        Cells inside = cells;
        if ((style & WS_BORDER) != 0 && cells.rows >= 3 && cells.cols >= 3) {
            DrawFrame(cells, dim ? A_DIM : A_NORMAL);
            inside = {cells.row + 1, cells.col + 1, cells.rows - 2, cells.cols - 2};
        }
        const bool bar = (style & WS_VSCROLL) != 0 && inside.cols > 1;
        const int width = inside.cols - (bar ? 1 : 0);
        const std::vector<TextLine> lines = WrapText(text, width);
        // Keep the line the selection begins on in view.
        std::size_t selLine = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The last line that starts at or before the position is the right one. This also
            // places positions on a dropped space or line break, which belong to no line's length,
            // at the line they end.
            if (lines[i].start <= selStart) selLine = i;
        }
        const auto rows = static_cast<std::size_t>(inside.rows);
        if (selLine < scroll) scroll = selLine;
        if (selLine >= scroll + rows) scroll = selLine - rows + 1;
        if (scroll >= lines.size()) scroll = 0;
        for (std::size_t r = 0; r < rows && scroll + r < lines.size(); ++r) {
            const TextLine &line = lines[scroll + r];
            for (std::size_t k = 0; k < line.length && static_cast<int>(k) < width; ++k) {
                const std::size_t i = line.start + k;
                Put(inside.row + static_cast<int>(r), inside.col + static_cast<int>(k),
                    std::string_view(text).substr(i, 1), 1, attrAt(i));
            }
        }
        if (bar) {
            const int x = inside.col + inside.cols - 1;
            if (scroll > 0) PutSymbol(inside.row, x, ACS_UARROW, A_NORMAL);
            if (scroll + rows < lines.size())
                PutSymbol(inside.row + inside.rows - 1, x, ACS_DARROW, A_NORMAL);
        }
        if (focused) {
            std::size_t caretLine = 0;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                if (lines[i].start <= selEnd) caretLine = i;
            }
            // The view follows the selection's start but the caret is its end, so a long selection
            // can leave the caret out of view. The cursor is then not set and stays hidden.
            if (caretLine >= scroll && caretLine < scroll + rows) {
                cursorRow_ = inside.row + static_cast<int>(caretLine - scroll);
                // The caret may stand past the line's shown characters, on a break that was
                // dropped, so its column is held to the width.
                cursorCol_ = inside.col + static_cast<int>(std::min(selEnd - lines[caretLine].start,
                                                                    static_cast<std::size_t>(width)));
            }
        }
        return;
    }
    const int row = MiddleRow(cells);
    int col = cells.col;
    int width = cells.cols;
    if ((style & WS_BORDER) != 0 && cells.cols >= 3) {
        Put(row, cells.col, "[", 1, dim ? A_DIM : A_NORMAL);
        Put(row, cells.col + cells.cols - 1, "]", 1, dim ? A_DIM : A_NORMAL);
        col += 1;
        width -= 2;
    }
    // Horizontal scroll: the caret (the selection's end) stays in view, with room to type after it.
    const auto w = static_cast<std::size_t>(std::max(width, 1));
    if (scroll > text.size()) scroll = text.size();
    if (selEnd < scroll) scroll = selEnd;
    // One cell is kept for the caret: with 10 cells and the caret after the 10th character, scroll
    // becomes 10 - 10 + 1 = 1 and the caret stands in the last cell.
    if (selEnd >= scroll + w) scroll = selEnd - w + 1;
    // All cells of the field are written, with blanks past the text's end, so that the underline
    // shows how wide the field is.
    for (std::size_t k = 0; k < w; ++k) {
        const std::size_t i = scroll + k;
        Put(row, col + static_cast<int>(k), i < text.size() ? std::string_view(text).substr(i, 1) : " ", 1,
            attrAt(i));
    }
    if (focused) cursorRow_ = row, cursorCol_ = col + static_cast<int>(selEnd - scroll);
}

void TerminalFrontEnd::DrawList(HWND list, const Cells &cells, bool focused, bool dim) {
    const attr_t base = dim ? A_DIM : A_NORMAL;
    const Cells inside = ListInside(cells);
    if (inside.row != cells.row) DrawFrame(cells, base);
    const int count = EntryCount(list);
    const int current = CurrentEntry(list);
    int top = static_cast<int>(SendMessage(list, LB_GETTOPINDEX));
    // A new selection is scrolled into view; the list keeps its top index otherwise.
    const auto seen = listSeen_.find(list);
    // Scrolling to the selection happens only when the selection has changed since the last frame.
    // Otherwise each redraw would undo a turn of the mouse wheel, which moves the view and leaves
    // the selection alone.
    if (seen == listSeen_.end() || seen->second != current) {
        if (current >= 0 && current < top) top = current;
        if (current >= top + inside.rows) top = current - inside.rows + 1;
        listSeen_[list] = current;
    }
    top = std::clamp(top, 0, std::max(count - inside.rows, 0));
    // The top index is written back to the list because HandleMouse reads it from there to find
    // the entry under a click. It must match what is on the screen.
    if (top != SendMessage(list, LB_GETTOPINDEX)) SendMessage(list, LB_SETTOPINDEX, static_cast<WPARAM>(top));
    for (int r = 0; r < inside.rows && top + r < count; ++r) {
        const int index = top + r;
        const bool selected = index == current;
        const attr_t attr = base | (selected ? (focused ? A_REVERSE : A_REVERSE | A_DIM) : 0);
        Fill(inside.row + r, inside.col, inside.cols, attr);
        Put(inside.row + r, inside.col, selected ? ">" : " ", 1, attr);
        Put(inside.row + r, inside.col + 1, EntryText(list, index), inside.cols - 1, attr);
    }
    if (inside.row != cells.row) {
        const int x = cells.col + cells.cols - 1;
        if (top > 0) PutSymbol(inside.row, x, ACS_UARROW, base);
        if (top + inside.rows < count) PutSymbol(inside.row + inside.rows - 1, x, ACS_DARROW, base);
    }
    if (focused) {
        // With no selection, or one scrolled out of view, the cursor rests on the first row shown.
        const int at = current >= top && current < top + inside.rows ? current - top : 0;
        cursorRow_ = inside.row + at;
        cursorCol_ = inside.col;
    }
}

void TerminalFrontEnd::DrawCombo(HWND combo, const Cells &cells, bool focused, bool dim) {
    const attr_t base = dim ? A_DIM : A_NORMAL;
    const int row = cells.row;  // the field; the list opens below it
    const std::string text = GetWindowText(combo);
    // The opening bracket and the closing "v]" take three columns of the control; the rest is the
    // field.
    const int width = std::max(cells.cols - 3, 1);
    const attr_t field = base | (focused ? A_REVERSE : (ComboHasEdit(combo) ? A_UNDERLINE : 0));
    Put(row, cells.col, "[", 1, base);
    Fill(row, cells.col + 1, width, field);
    // A text too long for a focused edit field is shown from its end, with one cell left for the
    // caret: 12 characters in 10 columns skip 3, show 9 and put the cursor in the last cell. In
    // other cases the text is shown from its beginning.
    const std::size_t skip = text.size() > static_cast<std::size_t>(width) && focused && ComboHasEdit(combo)
                                 ? text.size() - static_cast<std::size_t>(width) + 1
                                 : 0;
    Put(row, cells.col + 1, std::string_view(text).substr(skip), width, field);
    Put(row, cells.col + 1 + width, "v]", 2, base);
    if (focused) {
        cursorRow_ = row;
        cursorCol_ = cells.col + 1 +
                     (ComboHasEdit(combo) ? std::min(static_cast<int>(text.size() - skip), width - 1) : 0);
    }
}

void TerminalFrontEnd::DrawDropDown() {
    if (dropDown_ == kNoWindow) return;
    const Cells field = ControlCells(dropDown_);
    const int count = EntryCount(dropDown_);
    const int shown = std::min(count, kDropDownRows);
    Cells box{field.row + 1, field.col, shown + 2, field.cols};
    // The list opens upwards when it would reach the status line below. On 24 lines, row 23 is the
    // status line, so a box may end at row 22 at the latest. HandleMouse works out the same box
    // and top entry, so any change here must be made there too.
    if (box.row + box.rows > LINES - 1) box.row = std::max(field.row - box.rows, 0);
    for (int y = box.row; y < box.row + box.rows; ++y)
        Fill(y, box.col, box.cols, A_NORMAL);
    DrawFrame(box, A_BOLD);
    // The first entry shown follows from the highlighted one, so no scroll position is kept: of 20
    // entries with 8 shown, entry 10 gives a top of 3 and stands on the last row, while entries 0
    // to 7 give a top of 0.
    const int top = std::clamp(dropIndex_ - shown + 1, 0, std::max(count - shown, 0));
    for (int r = 0; r < shown; ++r) {
        const int index = top + r;
        const attr_t attr = index == dropIndex_ ? A_REVERSE : A_NORMAL;
        Fill(box.row + 1 + r, box.col + 1, box.cols - 2, attr);
        Put(box.row + 1 + r, box.col + 1, EntryText(dropDown_, index), box.cols - 2, attr);
        if (index == dropIndex_) cursorRow_ = box.row + 1 + r, cursorCol_ = box.col + 1;
    }
}

void TerminalFrontEnd::DrawStatus() {
    const int row = LINES - 1;
    const std::string hint =
        status_.empty() ? "Tab : champ suivant   Entrée : valider   Échap : annuler   Alt+lettre : bouton"
                        : status_;
    attrset(status_.empty() ? A_DIM : A_BOLD);
    mvaddnstr(row, 0, hint.c_str(), -1);
    attrset(A_NORMAL);
    if (cursor_ == ui::Cursor::kWait && displayCount_ >= 0) {
        const std::string busy = " Patientez… ";
        attrset(A_REVERSE | A_BOLD);
        // The mark is 12 columns wide, so starting at COLS - 13 it leaves the last column free.
        mvaddstr(row, std::max(COLS - 13, 0), busy.c_str());
        attrset(A_NORMAL);
    }
}

// One turn of the loop: draw a frame, wait for one key or click, and turn it into queued messages.
// Drawing comes first because the read blocks, and the screen must show the windows' present state
// while it waits. False tells the caller to give up.
bool TerminalFrontEnd::Idle() {
    if (!started_) return false;
    Draw();
    wint_t key = 0;
    int kind = wget_wch(stdscr, &key);
    if (kind == ERR) {
        // Signals interrupt a read now and then; a read that fails every time has lost the terminal.
        return ++inputErrors_ < kMaxInputErrors;
    }
    inputErrors_ = 0;
    if (kind == OK && key == 27) {
        // Escape alone, or Alt with the key that follows at once.
        wint_t next = 0;
        wtimeout(stdscr, kAltWaitMs);
        const int nextKind = wget_wch(stdscr, &next);
        // The read must be made blocking again at once, or later calls would time out and be
        // counted as input errors.
        wtimeout(stdscr, -1);
        if (nextKind == OK && next >= 0x20 && next != 0x7F) {
            status_.clear();
            std::string ch;
            // Labels hold code page 1252 text, so a character outside it cannot be a mnemonic and
            // is dropped without a sound.
            if (text::Utf8ToCp1252Exact(text::CodePointToUtf8(static_cast<char32_t>(next)), &ch) &&
                ch.size() == 1) {
                PressMnemonic(FoldLetter(static_cast<unsigned char>(ch[0])));
            }
            return true;
        }
        if (nextKind == KEY_CODE_YES && next == KEY_DOWN) {
            if (GetWindowClass(Target()) == WindowClass::kComboBox) OpenDropDown(Target());
            return true;
        }
        if (nextKind != ERR) {
            // The Escape was a key press of its own, so it is delivered first; the key read after
            // it then takes its place and is handled below. With no second key, the Escape itself
            // goes there.
            HandleKey(kind, key);
            kind = nextKind;
            key = next;
        }
    }
    HandleKey(kind, static_cast<unsigned>(key));
    return true;
}

void TerminalFrontEnd::PostKey(unsigned vk, bool shift) {
    const HWND target = Target();
    // Keys are posted and not sent, so the window handles them from the program's message loop
    // after Idle has returned, and not in the middle of reading input.
    if (target != kNoWindow) PostMessage(target, WM_KEYDOWN, vk, shift ? kKeyShift : 0);
}

bool TerminalFrontEnd::HandleKey(int kind, unsigned key) {
    const bool special = kind == KEY_CODE_YES;
    if (special && key == KEY_RESIZE) return true;  // the next frame is drawn at the new size
    // A message on the status line lasts until the next key or click, which clears it before it is
    // handled and may set a new one.
    status_.clear();
    if (TooSmall()) {
        // Nothing can be seen: only Escape, which leaves the dialog, is taken.
        if (!special && key == 27) PostKey(VK_ESCAPE, false);
        return true;
    }
    if (special && key == KEY_MOUSE) {
        HandleMouse();
        return true;
    }
    if (ActiveDialog() == kNoWindow) return true;
    // The open list sees the key first. When it answers false it has closed itself, and the key
    // goes on to the control below: Tab, for example, closes the list and moves the focus.
    if (dropDown_ != kNoWindow && HandleDropDownKey(kind, key)) return true;
    const HWND focus = Target();
    const WindowClass cls = GetWindowClass(focus);
    // False when the dialog itself is the target, that is when none of its controls has the focus.
    // Arrow keys and the space bar then have nothing to act on.
    const bool inDialog = focus != ActiveDialog();
    if (special) {
        switch (key) {
            case KEY_BTAB:
                PostKey(VK_TAB, true);
                return true;
            case KEY_ENTER:
                PostKey(VK_RETURN, false);
                return true;
            case KEY_BACKSPACE:
                HandleChar(VK_BACK);
                return true;
            case KEY_F(1):
                PostMessage(ActiveDialog(), WM_HELP, static_cast<WPARAM>(focus));
                return true;
            case KEY_F(4):
                if (cls == WindowClass::kComboBox) OpenDropDown(focus);
                return true;
            default:
                break;
        }
        if (!inDialog) return true;
        if (cls == WindowClass::kEdit) {
            MoveInEdit(focus, static_cast<int>(key));
        } else if (cls == WindowClass::kListBox || cls == WindowClass::kComboBox) {
            MoveInList(focus, static_cast<int>(key));
        } else if (cls == WindowClass::kButton) {
            // Arrows walk the buttons as Tab and Shift-Tab do.
            if (key == KEY_DOWN || key == KEY_RIGHT) PostKey(VK_TAB, false);
            if (key == KEY_UP || key == KEY_LEFT) PostKey(VK_TAB, true);
        }
        return true;
    }
    switch (key) {
        case '\t':
            PostKey(VK_TAB, false);
            return true;
        case '\r':
        case '\n':
            PostKey(VK_RETURN, false);
            return true;
        case 27:
            PostKey(VK_ESCAPE, false);
            return true;
        case 0x7F:
        case 0x08:
            HandleChar(VK_BACK);
            return true;
        case ' ':
            // The space bar presses a button or toggles a check box. For other controls it goes on
            // to HandleChar as an ordinary character.
            if (inDialog && cls == WindowClass::kButton) {
                if (IsWindowEnabled(focus)) PostMessage(focus, BM_CLICK);
                return true;
            }
            break;
        default:
            break;
    }
    // Control characters not handled above are dropped here, so HandleChar receives printable
    // characters or VK_BACK.
    if (key < 0x20) return true;
    HandleChar(key);
    return true;
}

// A character typed: to an edit (or a combo box's edit field) when it can be held, else a mnemonic.
void TerminalFrontEnd::HandleChar(unsigned ch) {
    const HWND focus = Target();
    const WindowClass cls = GetWindowClass(focus);
    const bool editable = focus != ActiveDialog() && (cls == WindowClass::kEdit ||
                                                      (cls == WindowClass::kComboBox && ComboHasEdit(focus)));
    if (ch == VK_BACK) {
        if (editable) PostMessage(focus, WM_CHAR, VK_BACK);
        return;
    }
    const std::string utf8 = text::CodePointToUtf8(static_cast<char32_t>(ch));
    std::string cp1252;
    if (!text::Utf8ToCp1252Exact(utf8, &cp1252) || cp1252.size() != 1) {
        // Refused, and said so: the text inside cannot hold the character.
        beep();
        status_ = "Caractère refusé : « " + (utf8.empty() ? std::string(text::kReplacementUtf8) : utf8) +
                  " » ne peut pas être saisi ici.";
        return;
    }
    const auto byte = static_cast<unsigned char>(cp1252[0]);
    // With the focus on a button or a list, a bare letter works as Alt and that letter would.
    if (!editable) {
        PressMnemonic(FoldLetter(byte));
        return;
    }
    if (cls == WindowClass::kEdit && (GetWindowStyle(focus) & ES_READONLY) == 0) {
        std::size_t start = 0;
        std::size_t end = 0;
        GetSelection(focus, &start, &end);
        const auto limit = static_cast<std::size_t>(SendMessage(focus, EM_GETLIMITTEXT));
        // A full field still takes a character when something is selected, since the typed
        // character replaces the selection.
        if (start == end && GetWindowText(focus).size() >= limit) {
            beep();
            status_ = "Le champ est plein.";
            return;
        }
    }
    // The byte goes through unsigned char, so that é is posted as 0xE9 and not as a negative
    // number.
    PostMessage(focus, WM_CHAR, byte);
}

// Finds the first visible control, in child order, whose label has this mnemonic. The letter must
// already be folded by FoldLetter, as only the label's side is folded here. A beep means that no
// label matched.
void TerminalFrontEnd::PressMnemonic(unsigned char letter) {
    const HWND dialog = ActiveDialog();
    const std::vector<HWND> children = GetChildren(dialog);
    for (std::size_t i = 0; i < children.size(); ++i) {
        const HWND child = children[i];
        if (!IsWindowVisible(child)) continue;
        const Label label = ParseMnemonic(GetWindowText(child));
        if (label.underline < 0 || FoldLetter(static_cast<unsigned char>(
                                       label.text[static_cast<std::size_t>(label.underline)])) != letter) {
            continue;
        }
        // A disabled match ends the search without a beep and without trying later controls that
        // have the same letter.
        if (!IsWindowEnabled(child)) return;
        if (GetWindowClass(child) == WindowClass::kButton) {
            // A button outside the tab order is pressed without taking the focus.
            if ((GetWindowStyle(child) & WS_TABSTOP) != 0) SetFocus(child);
            PostMessage(child, BM_CLICK);
            return;
        }
        // A label: the focus goes to the next control that takes it.
        for (std::size_t k = i + 1; k < children.size(); ++k) {
            const HWND next = children[k];
            if ((GetWindowStyle(next) & WS_TABSTOP) != 0 && IsWindowVisible(next) && IsWindowEnabled(next)) {
                SetFocus(next);
                // The range 0 to -1 selects the whole text, so that typing replaces it.
                if (GetWindowClass(next) == WindowClass::kEdit) PostMessage(next, EM_SETSEL, 0, -1);
                return;
            }
        }
        return;
    }
    beep();
}

void TerminalFrontEnd::MoveInEdit(HWND edit, int key) {
    std::size_t start = 0;
    std::size_t end = 0;
    GetSelection(edit, &start, &end);
    const std::size_t length = GetWindowText(edit).size();
    std::size_t s = start;
    std::size_t e = end;
    switch (key) {
        case KEY_LEFT:
            // A plain arrow first collapses a selection to the side it points to: with 2 to 5
            // selected, Left gives 2 and Right gives 5. With nothing selected it moves one
            // character and stops at the text's ends.
            s = e = start != end ? start : (start > 0 ? start - 1 : 0);
            break;
        case KEY_RIGHT:
            s = e = start != end ? end : std::min(end + 1, length);
            break;
        case KEY_HOME:
            s = e = 0;
            break;
        case KEY_END:
            s = e = length;
            break;
        case KEY_SLEFT:
            // The shifted keys widen the selection on the side they point to: Left and Home move
            // its start, Right and End its end.
            s = start > 0 ? start - 1 : 0;
            break;
        case KEY_SRIGHT:
            e = std::min(end + 1, length);
            break;
        case KEY_SHOME:
            s = 0;
            break;
        case KEY_SEND:
            e = length;
            break;
        case KEY_DC:
            if ((GetWindowStyle(edit) & ES_READONLY) != 0) return;
            if (start == end) {
                if (end >= length) return;
                // Delete is made of two queued messages: select the next character, then erase the
                // selection as Backspace does. Their order matters, since Backspace alone would
                // take the character before the caret.
                PostMessage(edit, EM_SETSEL, start, static_cast<LPARAM>(start + 1));
            }
            PostMessage(edit, WM_CHAR, VK_BACK);
            return;
        default:
            return;
    }
    if (s != start || e != end) PostMessage(edit, EM_SETSEL, s, static_cast<LPARAM>(e));
}

void TerminalFrontEnd::MoveInList(HWND control, int key) {
    const int count = EntryCount(control);
    if (count <= 0) return;
    const int current = CurrentEntry(control);
    const bool combo = GetWindowClass(control) == WindowClass::kComboBox;
    // A list box pages by one row less than it shows, so one entry stays in view as a guide: 6
    // rows give a step of 5.
    const int page = combo ? kDropDownRows : std::max(ListInside(ControlCells(control)).rows - 1, 1);
    int next = current;
    switch (key) {
        case KEY_UP:
            next = current < 0 ? 0 : current - 1;
            break;
        case KEY_DOWN:
            next = current + 1;
            break;
        case KEY_PPAGE:
            next = current - page;
            break;
        case KEY_NPAGE:
            next = current + page;
            break;
        case KEY_HOME:
            next = 0;
            break;
        case KEY_END:
            next = count - 1;
            break;
        default:
            return;
    }
    // Steps past either end stop there. A list with no selection has -1 as its current entry, so
    // Down goes to entry 0.
    next = std::clamp(next, 0, count - 1);
    if (next == current) return;
    // The message carries the entry's index in its first parameter, not a mouse position, and is
    // the same one HandleMouse posts for a click on that entry.
    PostMessage(control, combo ? CB_USERCHOOSE : WM_LBUTTONDOWN, static_cast<WPARAM>(next));
}

void TerminalFrontEnd::OpenDropDown(HWND combo) {
    // An empty list is not opened, so the highlighted entry always has a valid index to begin
    // with. With nothing selected it begins at entry 0.
    if (!IsWindowEnabled(combo) || EntryCount(combo) <= 0) return;
    dropDown_ = combo;
    dropIndex_ = std::max(CurrentEntry(combo), 0);
}

// Moves the highlight in the open list; the combo box itself hears nothing until Enter posts the
// choice. True means the key is used up, false that the list has closed and the key still has to
// be handled.
bool TerminalFrontEnd::HandleDropDownKey(int kind, unsigned key) {
    const int count = EntryCount(dropDown_);
    if (kind == KEY_CODE_YES) {
        switch (key) {
            case KEY_UP:
                dropIndex_ = std::max(dropIndex_ - 1, 0);
                return true;
            case KEY_DOWN:
                dropIndex_ = std::min(dropIndex_ + 1, count - 1);
                return true;
            case KEY_PPAGE:
                dropIndex_ = std::max(dropIndex_ - kDropDownRows, 0);
                return true;
            case KEY_NPAGE:
                dropIndex_ = std::min(dropIndex_ + kDropDownRows, count - 1);
                return true;
            case KEY_HOME:
                dropIndex_ = 0;
                return true;
            case KEY_END:
                dropIndex_ = count - 1;
                return true;
            case KEY_ENTER:
                break;
            default:
                dropDown_ = kNoWindow;
                return false;
        }
    }
    if (key == '\r' || key == '\n' || (kind == KEY_CODE_YES && key == KEY_ENTER)) {
        if (dropIndex_ >= 0 && dropIndex_ < count) {
            PostMessage(dropDown_, CB_USERCHOOSE, static_cast<WPARAM>(dropIndex_));
        }
        dropDown_ = kNoWindow;
        return true;
    }
    dropDown_ = kNoWindow;
    return key == 27;  // Escape closes the list and nothing else
}

void TerminalFrontEnd::HandleMouse() {
    MEVENT event;
    // The key code only says that a mouse event is waiting; getmouse takes it off curses' queue
    // and gives its cell and buttons.
    if (getmouse(&event) != OK) return;
    const HWND dialog = ActiveDialog();
    if (dialog == kNoWindow) return;
    const mmask_t press = BUTTON1_CLICKED | BUTTON1_PRESSED | BUTTON1_DOUBLE_CLICKED;
    const bool doubleClick = (event.bstate & BUTTON1_DOUBLE_CLICKED) != 0;
    // The terminal reports the wheel as buttons 4 and 5; one notch moves a list by three entries.
    const int wheel = (event.bstate & BUTTON4_PRESSED) ? -3 : ((event.bstate & BUTTON5_PRESSED) ? 3 : 0);
    if (dropDown_ != kNoWindow) {
        const Cells field = ControlCells(dropDown_);
        const int count = EntryCount(dropDown_);
        const int shown = std::min(count, kDropDownRows);
        Cells box{field.row + 1, field.col, shown + 2, field.cols};
        if (box.row + box.rows > LINES - 1) box.row = std::max(field.row - box.rows, 0);
        const int top = std::clamp(dropIndex_ - shown + 1, 0, std::max(count - shown, 0));
        // The first entry lies one row below the box's upper border: with the box at row 10 and
        // top 3, a click on row 12 gives 3 + 12 - 10 - 1 = 4. The bounds tested next rule out
        // clicks on the borders.
        const int index = top + event.y - box.row - 1;
        if ((event.bstate & press) != 0 && box.Contains(event.y, event.x) && index >= top &&
            index < top + shown) {
            PostMessage(dropDown_, CB_USERCHOOSE, static_cast<WPARAM>(index));
        }
        // A mouse event closes the open list wherever it falls, and is not passed on to the
        // control beneath.
        dropDown_ = kNoWindow;
        return;
    }
    const Cells frame = DialogCells(dialog);
    if ((event.bstate & press) == 0 && wheel == 0) return;
    if (event.y == frame.row && (GetWindowStyle(dialog) & WS_SYSMENU) != 0 &&
        event.x >= frame.col + frame.cols - 5 && event.x < frame.col + frame.cols - 1) {
        PostMessage(dialog, WM_CLOSE);
        return;
    }
    std::vector<HWND> children = GetChildren(dialog);
    // Later children are drawn over earlier ones, so the search runs backwards to find the one on
    // top.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const HWND child = *it;
        const Cells cells = ControlCells(child);
        if (!IsWindowVisible(child) || !cells.Contains(event.y, event.x)) continue;
        // A disabled control still uses up the click, so it does not reach a control that lies
        // under it.
        if (!IsWindowEnabled(child)) return;
        const bool tabStop = (GetWindowStyle(child) & WS_TABSTOP) != 0;
        switch (GetWindowClass(child)) {
            case WindowClass::kButton:
                if (wheel != 0) return;
                if (tabStop) SetFocus(child);
                PostMessage(child, BM_CLICK);
                return;
            case WindowClass::kEdit: {
                if (wheel != 0) return;
                SetFocus(child);
                const std::string text = GetWindowText(child);
                const std::size_t scroll = editScroll_[child];
                std::size_t at = text.size();
                if ((GetWindowStyle(child) & ES_MULTILINE) == 0) {
                    const int first = cells.col + ((GetWindowStyle(child) & WS_BORDER) != 0 ? 1 : 0);
                    // The column is counted from the first character shown: with scroll 4, a field
                    // starting at column 11 and a click at column 14, the caret goes to 4 + 3 = 7.
                    // A click past the text goes to its end, as does a click in a multi-line edit.
                    at = std::min(scroll + static_cast<std::size_t>(std::max(event.x - first, 0)),
                                  text.size());
                }
                PostMessage(child, EM_SETSEL, at, static_cast<LPARAM>(at));
                return;
            }
            case WindowClass::kListBox: {
                const Cells inside = ListInside(cells);
                const int top = static_cast<int>(SendMessage(child, LB_GETTOPINDEX));
                if (wheel != 0) {
                    const int count = EntryCount(child);
                    const int moved = std::clamp(top + wheel, 0, std::max(count - inside.rows, 0));
                    // Only the view moves. The selection stays as it was, so DrawList does not
                    // scroll back to it.
                    SendMessage(child, LB_SETTOPINDEX, static_cast<WPARAM>(moved));
                    return;
                }
                SetFocus(child);
                if (!inside.Contains(event.y, event.x)) return;
                const int index = top + event.y - inside.row;
                if (index < 0 || index >= EntryCount(child)) return;
                PostMessage(child, WM_LBUTTONDOWN, static_cast<WPARAM>(index));
                // The double click follows the press in the queue, so the entry is already
                // selected when it arrives.
                if (doubleClick) PostMessage(child, WM_LBUTTONDBLCLK, static_cast<WPARAM>(index));
                return;
            }
            case WindowClass::kComboBox:
                if (wheel != 0) return;
                SetFocus(child);
                OpenDropDown(child);
                return;
            default:
                return;  // a click on a label does nothing
        }
    }
}

ui::Cursor TerminalFrontEnd::SetCursor(ui::Cursor cursor) {
    // The earlier shape is returned so that the caller can put it back when its work is done.
    const ui::Cursor previous = cursor_;
    cursor_ = cursor;
    // The program is busy and will not come back to the loop soon: show the mark now.
    if (started_ && !TooSmall()) Draw();
    return previous;
}

int TerminalFrontEnd::ShowCursor(bool show) {
    // A counter and not a flag, so nested hides and shows must balance; DrawStatus shows the busy
    // mark only while the count is 0 or more.
    displayCount_ += show ? 1 : -1;
    if (started_ && !TooSmall()) Draw();
    return displayCount_;
}

}  // namespace orta::term
