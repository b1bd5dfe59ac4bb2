// The host widget bases: palette, brushes, the button list, buttons that keep their own check state,
// and the combo list box's colours.

#include "platform/hostwidgets/widgets.h"

#include <algorithm>

using namespace orta::win;

// The host's sixteen standard colours.
AFXPalette AFXPalette::m_cPalette({
    RGB(0, 0, 0),
    RGB(0x80, 0, 0),
    RGB(0, 0x80, 0),
    RGB(0x80, 0x80, 0),
    RGB(0, 0, 0x80),
    RGB(0x80, 0, 0x80),
    RGB(0, 0x80, 0x80),
    RGB(0xC0, 0xC0, 0xC0),
    RGB(0x80, 0x80, 0x80),
    RGB(0xFF, 0, 0),
    RGB(0, 0xFF, 0),
    RGB(0xFF, 0xFF, 0),
    RGB(0, 0, 0xFF),
    RGB(0xFF, 0, 0xFF),
    RGB(0, 0xFF, 0xFF),
    RGB(0xFF, 0xFF, 0xFF),
    // The host's dialog face and its light cream background.
    RGB(0xD4, 0xD0, 0xC8),
    RGB(0xFF, 0xF8, 0xE7),
    RGB(0x40, 0x40, 0x40),
});

namespace {

int Channel(COLORREF c, int shift) {
    return static_cast<int>((c >> shift) & 0xFFu);
}

// Squared distance over the three channels. Cream (FF, F8, E7) against white gives 0 + 7*7 + 24*24
// = 625; the largest sum, 3 * 255 * 255 = 195075, fits a 32-bit long.
long Distance(COLORREF a, COLORREF b) {
    long sum = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const long d = Channel(a, shift) - Channel(b, shift);
        sum += d * d;
    }
    return sum;
}

}  // namespace

COLORREF AFXPalette::Nearest(COLORREF color) const {
    if (entries_.empty()) return color;
    COLORREF best = entries_.front();
    // The strict comparison keeps the earlier entry on a tie: RGB(0x40, 0, 0) is 4096 away from
    // both black and RGB(0x80, 0, 0), and black, listed first, wins.
    for (const COLORREF entry : entries_)
        if (Distance(entry, color) < Distance(best, color)) best = entry;
    return best;
}

// The colour is matched once, here; the window argument plays no part in the choice.
AFXBrush::AFXBrush(COLORREF color, HWND) : color_(AFXPalette::m_cPalette.Nearest(color)) {}

void AFXBrush::Paint(HWND window) const {
    SetProp(window, kBackgroundColorProp, color_);
}

void AFXButtonList::Add(AFXButton *button) {
    buttons_.push_back(button);
}

void AFXButtonList::Remove(AFXButton *button) {
    buttons_.erase(std::remove(buttons_.begin(), buttons_.end(), button), buttons_.end());
}

// The list stores a bare pointer to this button and is used again in the destructor, so it must
// outlive the button.
AFXButton::AFXButton(AFXButtonList *list) : list_(list) {
    if (list_ != nullptr) list_->Add(this);
}

AFXButton::~AFXButton() {
    // Members of a dialog go before the dialog's window: give the window its own handling back so that
    // nothing reaches this object once it is gone.
    Unhook();
    if (list_ != nullptr) list_->Remove(this);
}

// The mask matters because the style also carries bits outside the button type. Types other than
// the two tested count as push buttons.
AFXButtonCache::Kind AFXButton::Kind() const {
    const std::uint32_t type = GetWindowStyle(GetSafeHwnd()) & BS_TYPEMASK;
    if (type == BS_AUTOCHECKBOX) return AFXButtonCache::kCheckBox;
    if (type == BS_DEFPUSHBUTTON) return AFXButtonCache::kDefault;
    return AFXButtonCache::kPush;
}

// Unhooks first, so that attaching to the same window again does not save this object's own
// handler as previous_, which would make CallPrevious call itself without end. The handler
// captures this, so it has to be off the window before the object goes. With no live window
// nothing is hooked.
void AFXButton::Attach(HWND hwnd) {
    Unhook();
    Button::Attach(hwnd);
    if (!IsWindow(hwnd)) return;
    previous_ = SetWindowProc(hwnd, [this](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        LRESULT result = 0;
        if (Intercept(message, wParam, lParam, &result)) return result;
        if (message == WM_DESTROY) {
            // The window goes first (destroyed by handle): forget it.
            const WindowProc previous = previous_;
            // The fields are cleared before the old handler runs, hence the local copy; from here
            // on Unhook has nothing to do.
            hooked_ = false;
            previous_ = {};
            Button::Detach();
            return previous ? previous(window, message, wParam, lParam)
                            : orta::win::DefWindowProc(window, message, wParam, lParam);
        }
        return CallPrevious(message, wParam, lParam);
    });
    hooked_ = true;
}

void AFXButton::Detach() {
    // Comes before the base's Detach because Unhook needs the handle to find the window.
    Unhook();
    Button::Detach();
}

void AFXButton::Unhook() {
    if (!hooked_) return;
    hooked_ = false;
    if (IsWindow(GetSafeHwnd())) SetWindowProc(GetSafeHwnd(), previous_);
    previous_ = {};
}

bool AFXButton::Intercept(UINT, WPARAM, LPARAM, LRESULT *) {
    return false;
}

// Goes straight to the saved handler, so a message sent this way does not pass through Intercept
// again.
LRESULT AFXButton::CallPrevious(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND hwnd = GetSafeHwnd();
    if (previous_) {
        const WindowProc previous = previous_;  // a copy: the call may unhook
        return previous(hwnd, message, wParam, lParam);
    }
    return orta::win::DefWindowProc(hwnd, message, wParam, lParam);
}

void AFXBitmapButton::SetCheck(int state) {
    // Stored first, so that the state is kept even when there is no window to send it to.
    check_ = state;
    if (IsWindow(GetSafeHwnd())) Send(BM_SETCHECK, static_cast<WPARAM>(state));
}

bool AFXBitmapButton::Intercept(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) {
    switch (message) {
        case BM_GETCHECK:
            *result = check_;
            return true;
        case BM_SETCHECK:
            // Keeps the object in step when the check is set through the window, then passes the
            // message on so that the window's own state follows.
            check_ = static_cast<int>(wParam);
            *result = CallPrevious(message, wParam, lParam);
            return true;
        case BM_CLICK: {
            const HWND hwnd = GetSafeHwnd();
            // Push buttons and disabled check boxes fall through to the window's previous
            // handling. A click taken here is not passed on, so the box toggles once; a state
            // other than BST_CHECKED turns into BST_CHECKED.
            if (Kind() != AFXButtonCache::kCheckBox || !IsWindowEnabled(hwnd)) return false;
            // The object's state changes before the click is reported, so that the handler reads the
            // new state from the object.
            check_ = check_ == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
            CallPrevious(BM_SETCHECK, static_cast<WPARAM>(check_));
            const HWND parent = GetParent(hwnd);
            if (parent != kNoWindow) {
                // Sent last, with the handle read beforehand: the parent's handler runs inside
                // this call, and no member is used after it.
                SendMessage(parent, WM_COMMAND,
                            MakeWParam(static_cast<unsigned>(GetDlgCtrlID(hwnd)), BN_CLICKED),
                            static_cast<LPARAM>(hwnd));
            }
            *result = 0;
            return true;
        }
        default:
            return false;
    }
}

// Each failure returns before Attach, so wrapper keeps what it held. WS_CHILD is added here, so
// callers may leave it out of style.
bool CreateChildControl(Control &wrapper, std::uint32_t style, const Rect &rect, HWND parent, int id) {
    if (!IsWindow(parent)) return false;
    const HWND control = CreateWindow(wrapper.ExpectedClass(), style | WS_CHILD, "", rect, parent, id);
    if (control == kNoWindow) return false;
    wrapper.Attach(control);
    return true;
}
