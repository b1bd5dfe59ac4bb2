// Windows and messages: what the dialogs rely on from the controls and the queue — a notification
// after every change of an edit's text, a full edit taking less than it was asked to, sorted lists,
// queue order, and peeking and dispatching from inside a handler.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/window/window.h"

namespace orta::win {
namespace {

struct Notification {
    int id;
    unsigned code;
    bool operator==(const Notification &) const = default;
};

// A frame window that records the WM_COMMAND notifications its children send it.
class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetWindowSystem();
        frame_ = CreateWindow(WindowClass::kFrame, WS_VISIBLE, "frame", {0, 0, 400, 300}, kNoWindow, 0);
        SetWindowProc(frame_, [this](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (message == WM_COMMAND) {
                notes_.push_back({static_cast<int>(LowWord(wParam)), HighWord(wParam)});
                // What the dialogs do on EN_CHANGE: read the text at once.
                if (HighWord(wParam) == EN_CHANGE)
                    textsSeen_.push_back(GetWindowText(static_cast<HWND>(lParam)));
                return 0;
            }
            return DefWindowProc(hwnd, message, wParam, lParam);
        });
    }
    void TearDown() override { ResetWindowSystem(); }

    HWND Edit(std::uint32_t style = 0, std::size_t limit = 0) {
        const HWND edit = CreateWindow(WindowClass::kEdit, WS_CHILD | WS_VISIBLE | style, "", {}, frame_, 7);
        if (limit != 0) SendMessage(edit, EM_LIMITTEXT, limit);
        return edit;
    }
    static void ReplaceSel(HWND edit, const char *text) {
        SendMessage(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text));
    }
    static void Select(HWND edit, std::ptrdiff_t start, std::ptrdiff_t end) {
        SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
    }
    int ChangeCount() const {
        int n = 0;
        for (const auto &note : notes_)
            n += note.code == EN_CHANGE ? 1 : 0;
        return n;
    }

    HWND frame_ = kNoWindow;
    std::vector<Notification> notes_;
    std::vector<std::string> textsSeen_;
};

// Each change of an edit's text, by the program or typed, sends EN_CHANGE once, after the change;
// an operation that leaves the text as it was sends nothing.
TEST_F(WindowTest, EditSendsChangeAfterEveryTextChange) {
    struct Step {
        const char *what;
        std::function<void(HWND)> act;
        const char *text;  // the text after the step
        int changes;       // EN_CHANGE notifications it sends
    };
    const std::vector<Step> steps = {
        {"set text", [](HWND e) { SetWindowText(e, "soupe"); }, "soupe", 1},
        {"set the same text", [](HWND e) { SetWindowText(e, "soupe"); }, "soupe", 1},
        {"replace empty selection by nothing", [](HWND e) { ReplaceSel(e, ""); }, "soupe", 0},
        {"select all, replace", [](HWND e) { Select(e, 0, -1), ReplaceSel(e, "pain"); }, "pain", 1},
        {"type two characters", [](HWND e) { SendMessage(e, WM_CHAR, 's'), SendMessage(e, WM_CHAR, '!'); },
         "pains!", 2},
        {"backspace", [](HWND e) { SendMessage(e, WM_CHAR, VK_BACK); }, "pains", 1},
        {"delete a selection", [](HWND e) { Select(e, 0, 1), ReplaceSel(e, ""); }, "ains", 1},
        {"backspace at the start", [](HWND e) { Select(e, 0, 0), SendMessage(e, WM_CHAR, VK_BACK); }, "ains",
         0},
        {"set empty text", [](HWND e) { SetWindowText(e, ""); }, "", 1},
    };
    const HWND edit = Edit();
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        const int before = ChangeCount();
        textsSeen_.clear();
        step.act(edit);
        EXPECT_EQ(GetWindowText(edit), step.text);
        EXPECT_EQ(ChangeCount() - before, step.changes);
        // The handler already sees the new text.
        if (step.changes > 0) {
            EXPECT_EQ(textsSeen_.back(), step.text);
        }
    }
    for (const auto &note : notes_)
        EXPECT_EQ(note.id, 7);
}

TEST_F(WindowTest, ReadOnlyEditRefusesTypingButNotTheProgram) {
    const HWND edit = Edit(ES_READONLY | ES_MULTILINE);
    SendMessage(edit, WM_CHAR, 'x');
    EXPECT_EQ(GetWindowText(edit), "");
    EXPECT_EQ(ChangeCount(), 0);
    SetWindowText(edit, "mot");
    Select(edit, 3, 3);
    ReplaceSel(edit, "s");
    EXPECT_EQ(GetWindowText(edit), "mots");
    EXPECT_EQ(ChangeCount(), 2);
}

// Line breaks and tabs typed into a multi-line edit are text; a one-line edit drops them.
TEST_F(WindowTest, MultiLineEditTakesTypedLineBreaksAndTabs) {
    struct Case {
        std::uint32_t style;
        const char *want;
    };
    for (const Case &c : {Case{ES_MULTILINE, "a\r\nb\r\nc\td"}, Case{0, "abcd"}}) {
        SCOPED_TRACE(c.style);
        const HWND edit = Edit(c.style);
        for (const char ch : std::string("a\rb\nc\td"))
            SendMessage(edit, WM_CHAR, static_cast<unsigned char>(ch));
        EXPECT_EQ(GetWindowText(edit), c.want);
    }
}

// Replacing the selection of a control near its limit keeps only what fits, so the length changes by
// less than the replacement asked: the way a caller finds out that the control is full.
TEST_F(WindowTest, ReplaceSelectionOnFullEditChangesLengthLessThanAsked) {
    struct Case {
        std::size_t limit;
        const char *text;
        std::ptrdiff_t start, end;
        const char *insert;
        const char *result;
        std::size_t caret;
    };
    const Case cases[] = {
        {10, "abcdefgh", 2, 4, "WXYZUV", "abWXYZefgh", 6},  // room for 4 of 6
        {8, "abcdefgh", 8, 8, "ij", "abcdefgh", 8},         // full: nothing fits
        {8, "abcdefgh", 0, 8, "123456789", "12345678", 8},  // whole text replaced, cut
        {12, "abcdefgh", 2, 4, "WXYZ", "abWXYZefgh", 6},    // fits: the length changes as asked
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.insert);
        const HWND edit = Edit(0, c.limit);
        SetWindowText(edit, c.text);
        Select(edit, c.start, c.end);
        const auto oldLength = SendMessage(edit, WM_GETTEXTLENGTH);
        ReplaceSel(edit, c.insert);
        const auto newLength = SendMessage(edit, WM_GETTEXTLENGTH);
        EXPECT_EQ(GetWindowText(edit), c.result);
        const auto asked = static_cast<LRESULT>(std::string(c.insert).size()) - (c.end - c.start);
        const bool fits =
            std::string(c.result).size() - std::string(c.text).size() == static_cast<std::size_t>(asked);
        EXPECT_EQ(newLength - oldLength == asked, fits);
        std::size_t start = 99, end = 99;
        SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, c.caret);
        EXPECT_EQ(end, c.caret);
        DestroyWindow(edit);
    }
}

TEST_F(WindowTest, TypingIntoFullEditIsRefusedWithoutNotification) {
    const HWND edit = Edit(0, 3);
    for (const char c : std::string("abcd"))
        SendMessage(edit, WM_CHAR, static_cast<unsigned char>(c));
    EXPECT_EQ(GetWindowText(edit), "abc");
    EXPECT_EQ(ChangeCount(), 3);
}

TEST_F(WindowTest, SelectionIsClampedOrderedAndScrolledIntoView) {
    const HWND edit = Edit(ES_MULTILINE);
    SetWindowText(edit, "une ligne");
    struct Case {
        std::ptrdiff_t start, end;
        std::size_t wantStart, wantEnd;
    };
    const Case cases[] = {{4, 9, 4, 9}, {7, 2, 2, 7}, {3, 100, 3, 9}, {0, -1, 0, 9}, {-1, 0, 9, 9}};
    for (const Case &c : cases) {
        Select(edit, c.start, c.end);
        std::size_t start = 0, end = 0;
        SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, c.wantStart) << c.start << "," << c.end;
        EXPECT_EQ(end, c.wantEnd) << c.start << "," << c.end;
    }
    Select(edit, 4, 6);
    SendMessage(edit, EM_SCROLLCARET);
    EXPECT_EQ(GetCaretScrollCount(edit), 1);
    EXPECT_EQ(GetScrolledCaret(edit), 6u);
}

TEST_F(WindowTest, GetTextCutsToTheBuffer) {
    const HWND edit = Edit();
    SetWindowText(edit, "bouillabaisse");
    char buffer[6] = "xxxxx";
    EXPECT_EQ(SendMessage(edit, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer)), 5);
    EXPECT_STREQ(buffer, "bouil");
}

std::vector<std::string> Entries(HWND control, UINT count, UINT length, UINT text) {
    std::vector<std::string> entries;
    for (LRESULT i = 0; i < SendMessage(control, count); ++i) {
        std::string s(static_cast<std::size_t>(SendMessage(control, length, static_cast<WPARAM>(i))) + 1,
                      '\0');
        SendMessage(control, text, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
        s.pop_back();
        entries.push_back(s);
    }
    return entries;
}

LRESULT Add(HWND control, UINT message, const char *text) {
    return SendMessage(control, message, 0, reinterpret_cast<LPARAM>(text));
}

// A sorted list keeps its entries in order without regard to case, for list boxes and combo boxes
// alike; adding returns where the entry went, and the selection stays on its entry.
TEST_F(WindowTest, SortedListsKeepTheirOrder) {
    struct Kind {
        WindowClass cls;
        std::uint32_t sorted;
        UINT add, insert, count, length, text, setSel, getSel, find;
    };
    const Kind kinds[] = {
        {WindowClass::kComboBox, CBS_SORT | CBS_DROPDOWN, CB_ADDSTRING, CB_INSERTSTRING, CB_GETCOUNT,
         CB_GETLBTEXTLEN, CB_GETLBTEXT, CB_SETCURSEL, CB_GETCURSEL, CB_FINDSTRINGEXACT},
        {WindowClass::kListBox, LBS_SORT, LB_ADDSTRING, LB_INSERTSTRING, LB_GETCOUNT, LB_GETTEXTLEN,
         LB_GETTEXT, LB_SETCURSEL, LB_GETCURSEL, LB_FINDSTRINGEXACT},
    };
    for (const Kind &k : kinds) {
        const HWND list = CreateWindow(k.cls, WS_CHILD | k.sorted, "", {}, frame_, 20);
        EXPECT_EQ(Add(list, k.add, "pomme"), 0);
        EXPECT_EQ(Add(list, k.add, "Cerise"), 0);
        SendMessage(list, k.setSel, 1);  // "pomme"
        EXPECT_EQ(Add(list, k.add, "abricot"), 0);
        EXPECT_EQ(Add(list, k.add, "\xC9rable"), 3);  // E acute folds to e acute, after the ASCII letters
        EXPECT_EQ(Add(list, k.add, "cerise"), 2);     // equal entries keep the order they came in
        EXPECT_EQ(Add(list, k.add, "Zeste"), 4);
        EXPECT_EQ(Entries(list, k.count, k.length, k.text),
                  (std::vector<std::string>{"abricot", "Cerise", "cerise", "pomme", "Zeste", "\xC9rable"}));
        EXPECT_EQ(SendMessage(list, k.getSel), 3);
        EXPECT_EQ(Add(list, k.find, "POMME"), 3);
        EXPECT_EQ(SendMessage(list, k.find, 1, reinterpret_cast<LPARAM>("cerise")), 2);
        EXPECT_EQ(SendMessage(list, k.find, 2, reinterpret_cast<LPARAM>("cerise")), 1);  // wraps round
        EXPECT_EQ(Add(list, k.find, "poire"), LB_ERR);
        // Inserting at a place is the caller's order, sorted or not.
        EXPECT_EQ(SendMessage(list, k.insert, 0, reinterpret_cast<LPARAM>("zzz")), 0);
        EXPECT_EQ(Entries(list, k.count, k.length, k.text).front(), "zzz");
    }
}

TEST_F(WindowTest, UnsortedListsKeepTheOrderOfAdding) {
    const HWND combo = CreateWindow(WindowClass::kComboBox, WS_CHILD | CBS_DROPDOWNLIST, "", {}, frame_, 20);
    for (const char *text : {"Ignorer", "Auto", "Exclure"})
        Add(combo, CB_ADDSTRING, text);
    EXPECT_EQ(Entries(combo, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT),
              (std::vector<std::string>{"Ignorer", "Auto", "Exclure"}));
    // Choosing an entry by program puts its text in the field and notifies nobody.
    EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 2), 2);
    EXPECT_EQ(GetWindowText(combo), "Exclure");
    EXPECT_TRUE(notes_.empty());
    // A drop-down list has no edit field to type into.
    SendMessage(combo, WM_CHAR, 'x');
    EXPECT_EQ(GetWindowText(combo), "Exclure");
}

TEST_F(WindowTest, DeletingEntriesMovesOrDropsTheSelection) {
    const HWND list = CreateWindow(WindowClass::kListBox, WS_CHILD, "", {}, frame_, 20);
    for (const char *text : {"a", "b", "c", "d"})
        Add(list, LB_ADDSTRING, text);
    SendMessage(list, LB_SETCURSEL, 2);
    EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 0), 3);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL), 1);  // still "c"
    EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 1), 2);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 5), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_GETTEXTLEN, 2), LB_ERR);
    SendMessage(list, LB_RESETCONTENT);
    EXPECT_EQ(SendMessage(list, LB_GETCOUNT), 0);
}

// The top index a front end keeps for a list box: only an entry can be at the top, and it stays an
// entry when entries go.
TEST_F(WindowTest, ListTopIndexStaysOnAnEntry) {
    const HWND list = CreateWindow(WindowClass::kListBox, WS_CHILD, "", {}, frame_, 21);
    EXPECT_EQ(SendMessage(list, LB_SETTOPINDEX, 0), LB_ERR);
    for (const char *text : {"a", "b", "c", "d", "e"})
        Add(list, LB_ADDSTRING, text);
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX), 0);
    EXPECT_EQ(SendMessage(list, LB_SETTOPINDEX, 3), 0);
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX), 3);
    EXPECT_EQ(SendMessage(list, LB_SETTOPINDEX, 5), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX), 3);
    SendMessage(list, LB_SETTOPINDEX, 4);
    SendMessage(list, LB_DELETESTRING, 4);  // the top entry goes: the last one left is at the top
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX), 3);
    SendMessage(list, LB_RESETCONTENT);
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX), 0);
}

// A click on an entry notifies only a list box with the notify style; a double click is a click and
// then LBN_DBLCLK. The program's own selection never notifies.
TEST_F(WindowTest, ListBoxNotifiesUserSelectionOnlyWithNotifyStyle) {
    const HWND quiet = CreateWindow(WindowClass::kListBox, WS_CHILD, "", {}, frame_, 30);
    const HWND notify = CreateWindow(WindowClass::kListBox, WS_CHILD | LBS_NOTIFY, "", {}, frame_, 31);
    for (const HWND list : {quiet, notify}) {
        Add(list, LB_ADDSTRING, "un");
        Add(list, LB_ADDSTRING, "deux");
        SendMessage(list, LB_SETCURSEL, 0);
        SendMessage(list, WM_LBUTTONDOWN, 1);
        SendMessage(list, WM_LBUTTONDBLCLK, 1);
        EXPECT_EQ(SendMessage(list, LB_GETCURSEL), 1);
    }
    EXPECT_EQ(notes_, (std::vector<Notification>{{31, LBN_SELCHANGE}, {31, LBN_DBLCLK}}));
}

TEST_F(WindowTest, ComboEditFieldNotifiesTypingAndChoosing) {
    const HWND combo =
        CreateWindow(WindowClass::kComboBox, WS_CHILD | CBS_DROPDOWN | CBS_SORT, "", {}, frame_, 40);
    Add(combo, CB_ADDSTRING, "sel");
    Add(combo, CB_ADDSTRING, "poivre");
    SendMessage(combo, WM_CHAR, 'p');
    EXPECT_EQ(GetWindowText(combo), "p");
    SendMessage(combo, CB_USERCHOOSE, 1);
    EXPECT_EQ(GetWindowText(combo), "sel");
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL), 1);
    EXPECT_EQ(notes_,
              (std::vector<Notification>{{40, CBN_EDITCHANGE}, {40, CBN_SELCHANGE}, {40, CBN_SELENDOK}}));
}

TEST_F(WindowTest, AutoCheckBoxTogglesAndPushButtonDoesNot) {
    const HWND check = CreateWindow(WindowClass::kButton, WS_CHILD | BS_AUTOCHECKBOX, "", {}, frame_, 50);
    const HWND push = CreateWindow(WindowClass::kButton, WS_CHILD | BS_PUSHBUTTON, "", {}, frame_, 51);
    SendMessage(check, BM_CLICK);
    SendMessage(push, BM_CLICK);
    EXPECT_EQ(SendMessage(check, BM_GETCHECK), BST_CHECKED);
    EXPECT_EQ(SendMessage(push, BM_GETCHECK), BST_UNCHECKED);
    SendMessage(check, BM_CLICK);
    EXPECT_EQ(SendMessage(check, BM_GETCHECK), BST_UNCHECKED);
    EnableWindow(push, false);
    SendMessage(push, BM_CLICK);  // a disabled button does nothing
    EXPECT_EQ(notes_, (std::vector<Notification>{{50, BN_CLICKED}, {51, BN_CLICKED}, {50, BN_CLICKED}}));
}

// Posted messages are handled in the order they were posted, those posted by a handler behind the
// ones already waiting; a destroyed window's messages are dropped.
TEST_F(WindowTest, PostedMessagesRunInOrder) {
    std::vector<std::pair<HWND, UINT>> seen;
    const auto record = [&seen](HWND hwnd, UINT message, WPARAM, LPARAM) -> LRESULT {
        if (message < WM_USER) return 0;
        seen.emplace_back(hwnd, message);
        if (message == WM_USER + 1) PostMessage(hwnd, WM_USER + 9);
        return 0;
    };
    const HWND a = CreateWindow(WindowClass::kFrame, 0, "a", {}, kNoWindow, 0);
    const HWND b = CreateWindow(WindowClass::kFrame, 0, "b", {}, kNoWindow, 0);
    const HWND gone = CreateWindow(WindowClass::kFrame, 0, "gone", {}, kNoWindow, 0);
    for (const HWND w : {a, b, gone})
        SetWindowProc(w, record);
    PostMessage(a, WM_USER + 1);
    PostMessage(gone, WM_USER + 5);
    PostMessage(b, WM_USER + 2);
    PostMessage(a, WM_USER + 3);
    EXPECT_EQ(SendMessage(b, WM_USER + 4), 0);  // sent: runs at once, ahead of the queue
    DestroyWindow(gone);
    EXPECT_FALSE(PostMessage(gone, WM_USER + 6));
    Msg msg;
    while (PeekMessage(&msg, kNoWindow, true))
        DispatchMessage(msg);
    EXPECT_EQ(seen,
              (std::vector<std::pair<HWND, UINT>>{
                  {b, WM_USER + 4}, {a, WM_USER + 1}, {b, WM_USER + 2}, {a, WM_USER + 3}, {a, WM_USER + 9}}));
}

// A handler that peeks and dispatches (as a long check keeps its dialog live) runs the queued
// messages inside itself; peeking for one window leaves the others queued, and looking without
// removing leaves the message in place.
TEST_F(WindowTest, PeekAndDispatchFromInsideAHandler) {
    std::vector<std::string> events;
    const HWND worker = CreateWindow(WindowClass::kFrame, 0, "worker", {}, kNoWindow, 0);
    const HWND child = CreateWindow(WindowClass::kButton, WS_CHILD, "", {}, worker, 3);
    const HWND other = CreateWindow(WindowClass::kFrame, 0, "other", {}, kNoWindow, 0);
    SetWindowProc(child, [&events](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
        events.push_back("child " + std::to_string(message - WM_USER));
        return 0;
    });
    SetWindowProc(other, [&events](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
        events.push_back("other " + std::to_string(message - WM_USER));
        return 0;
    });
    SetWindowProc(worker, [&events, worker](HWND hwnd, UINT message, WPARAM w, LPARAM l) -> LRESULT {
        if (message != WM_USER + 1) return DefWindowProc(hwnd, message, w, l);
        events.push_back("work starts");
        Msg msg;
        EXPECT_TRUE(PeekMessage(&msg, worker, false));
        EXPECT_EQ(QueuedMessageCount(), 3u);
        while (PeekMessage(&msg, worker, true)) {
            TranslateMessage(msg);
            DispatchMessage(msg);
        }
        events.push_back("work ends");
        return 0;
    });
    PostMessage(worker, WM_USER + 1);
    PostMessage(other, WM_USER + 2);
    PostMessage(child, WM_USER + 3);
    PostMessage(child, WM_USER + 4);
    Msg msg;
    while (PeekMessage(&msg, kNoWindow, true))
        DispatchMessage(msg);
    EXPECT_EQ(events,
              (std::vector<std::string>{"work starts", "child 3", "child 4", "work ends", "other 2"}));
}

TEST_F(WindowTest, DestroyingAWindowDestroysItsChildrenFirst) {
    std::vector<HWND> destroyed;
    const auto record = [&destroyed](HWND hwnd, UINT message, WPARAM w, LPARAM l) -> LRESULT {
        if (message == WM_DESTROY) destroyed.push_back(hwnd);
        return DefWindowProc(hwnd, message, w, l);
    };
    const HWND child = CreateWindow(WindowClass::kEdit, WS_CHILD, "", {}, frame_, 1);
    SetWindowProc(child, record);
    SetWindowProc(frame_, record);
    SetFocus(child);
    SetMainWindow(frame_);
    EXPECT_TRUE(DestroyWindow(frame_));
    EXPECT_EQ(destroyed, (std::vector<HWND>{child, frame_}));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(GetFocus(), kNoWindow);
    EXPECT_EQ(GetMainWindow(), kNoWindow);
    EXPECT_EQ(SendMessage(child, WM_GETTEXTLENGTH), 0);
    // Handles are not reused.
    EXPECT_GT(CreateWindow(WindowClass::kFrame, 0, "", {}, kNoWindow, 0), child);
}

TEST_F(WindowTest, GeometryVisibilityFocusHelpAndMainWindow) {
    EXPECT_EQ(GetMainWindow(), kNoWindow);
    SetMainWindow(frame_);
    EXPECT_EQ(GetMainWindow(), frame_);

    const HWND dialog = CreateWindow(WindowClass::kDialog, 0, "d", {10, 20, 110, 220}, kNoWindow, 0);
    SetDialogBaseUnits(dialog, 6, 13);
    Rect r{15, 94, 166, 144};
    ASSERT_TRUE(MapDialogRect(dialog, &r));
    EXPECT_EQ(r, (Rect{22, 152, 249, 234}));  // across: units * 6 / 4; down: units * 13 / 8
    EXPECT_FALSE(MapDialogRect(frame_, &r));  // not a dialog

    const HWND edit = CreateWindow(WindowClass::kEdit, WS_CHILD | WS_VISIBLE, "", {5, 6, 25, 16}, dialog, 9);
    EXPECT_EQ(GetWindowRect(edit), (Rect{15, 26, 35, 36}));
    EXPECT_EQ(GetClientRect(edit), (Rect{0, 0, 20, 10}));
    EXPECT_FALSE(IsWindowVisible(edit));  // its dialog is not shown yet
    ShowWindow(dialog, true);
    EXPECT_TRUE(IsWindowVisible(edit));
    EXPECT_TRUE(ShowWindow(edit, false));
    EXPECT_FALSE(IsWindowVisible(edit));

    EXPECT_EQ(SetFocus(edit), kNoWindow);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_FALSE(EnableWindow(edit, false));
    EXPECT_EQ(GetFocus(), kNoWindow);  // a disabled window loses the focus and cannot take it
    SetFocus(edit);
    EXPECT_EQ(GetFocus(), kNoWindow);
    EXPECT_TRUE(EnableWindow(edit, true));

    SetWindowContextHelpId(dialog, 1420);
    EXPECT_EQ(GetWindowContextHelpId(dialog), 1420u);
    SendMessage(edit, WM_SETFONT, 77, 1);
    EXPECT_EQ(SendMessage(edit, WM_GETFONT), 77);
    EXPECT_EQ(GetDlgItem(dialog, 9), edit);
    EXPECT_EQ(GetDlgItem(dialog, 10), kNoWindow);
}

TEST_F(WindowTest, CreationFailsForAMissingParentOrWhenSwitchedOff) {
    EXPECT_EQ(CreateWindow(WindowClass::kEdit, WS_CHILD, "", {}, 9999, 1), kNoWindow);
    FailNextWindowCreations(1);
    EXPECT_EQ(CreateWindow(WindowClass::kEdit, WS_CHILD, "", {}, frame_, 1), kNoWindow);
    EXPECT_NE(CreateWindow(WindowClass::kEdit, WS_CHILD, "", {}, frame_, 1), kNoWindow);
}

}  // namespace
}  // namespace orta::win
