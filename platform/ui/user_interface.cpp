// The headless user interface, and the one pointer that says which implementation is in use.

#include "platform/ui/user_interface.h"

namespace orta::ui {

namespace {

// Null means nothing is installed; CurrentUserInterface tests it on each call, so a change shows
// at the next call.
UserInterface *g_installed = nullptr;

}  // namespace

void HeadlessUserInterface::ShowMessageBox(const std::string &text, const std::string &caption) {
    boxes_.push_back({text, caption});
}

Cursor HeadlessUserInterface::SetCursor(Cursor cursor) {
    cursorCalls_.push_back({CursorCallKind::kSet, cursor});
    const Cursor previous = cursor_;
    cursor_ = cursor;
    return previous;
}

int HeadlessUserInterface::ShowCursor(bool show) {
    // Showing or hiding leaves the cursor itself alone, so the record carries the one set at that
    // moment.
    cursorCalls_.push_back({show ? CursorCallKind::kShow : CursorCallKind::kHide, cursor_});
    // The count has no floor: from 0, two hides give -2, and one show then gives -1.
    displayCount_ += show ? 1 : -1;
    return displayCount_;
}

void HeadlessUserInterface::Clear() {
    boxes_.clear();
    cursorCalls_.clear();
    cursor_ = Cursor::kArrow;
    displayCount_ = 0;
}

HeadlessUserInterface &Headless() {
    // Built on the first call, so it is ready even during another file's static initialization.
    static HeadlessUserInterface headless;
    return headless;
}

UserInterface &CurrentUserInterface() {
    return g_installed ? *g_installed : Headless();
}

void InstallUserInterface(UserInterface *ui) {
    g_installed = ui;
}

}  // namespace orta::ui
