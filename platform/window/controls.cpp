// The control wrappers' entry operations: one table of message names each for list boxes and combo
// boxes, so that the two classes share every operation.

#include "platform/window/controls.h"

namespace orta::win {

std::string EntryList::GetEntryText(int index) const {
    const auto wIndex = static_cast<WPARAM>(static_cast<std::ptrdiff_t>(index));
    const LRESULT length = Send(MessageFor(kTextLen), wIndex);
    if (length < 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    Send(MessageFor(kText), wIndex, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

UINT ListBox::MessageFor(Op op) const {
    static constexpr UINT kMessages[] = {LB_ADDSTRING,  LB_INSERTSTRING,   LB_DELETESTRING, LB_RESETCONTENT,
                                         LB_GETCOUNT,   LB_GETCURSEL,      LB_SETCURSEL,    LB_GETTEXT,
                                         LB_GETTEXTLEN, LB_FINDSTRINGEXACT};
    return kMessages[op];
}

UINT ComboBox::MessageFor(Op op) const {
    static constexpr UINT kMessages[] = {CB_ADDSTRING,    CB_INSERTSTRING,   CB_DELETESTRING, CB_RESETCONTENT,
                                         CB_GETCOUNT,     CB_GETCURSEL,      CB_SETCURSEL,    CB_GETLBTEXT,
                                         CB_GETLBTEXTLEN, CB_FINDSTRINGEXACT};
    return kMessages[op];
}

}  // namespace orta::win
