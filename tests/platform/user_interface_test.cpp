// The headless user interface records what the settings layer shows, and another implementation can
// be put in its place.

#include "platform/ui/user_interface.h"

#include <gtest/gtest.h>

namespace {

using orta::ui::Cursor;

TEST(HeadlessUserInterface, RecordsBoxesAndCursor) {
    orta::ui::HeadlessUserInterface ui;
    ui.ShowMessageBox("text", "");
    // SetCursor returns the cursor it replaces, and a new object starts with the arrow.
    EXPECT_EQ(ui.SetCursor(Cursor::kWait), Cursor::kArrow);
    // ShowCursor returns the count after the change: from 0, showing gives 1 and hiding gives 0
    // again.
    EXPECT_EQ(ui.ShowCursor(true), 1);
    EXPECT_EQ(ui.ShowCursor(false), 0);
    EXPECT_EQ(ui.SetCursor(Cursor::kArrow), Cursor::kWait);
    ASSERT_EQ(ui.message_boxes().size(), 1u);
    EXPECT_EQ(ui.message_boxes()[0].text, "text");
    EXPECT_EQ(ui.message_boxes()[0].caption, "");
    // Both kinds of cursor call go into one record, two of each here.
    EXPECT_EQ(ui.cursor_calls().size(), 4u);
    ui.Clear();
    EXPECT_TRUE(ui.message_boxes().empty());
    EXPECT_TRUE(ui.cursor_calls().empty());
}

class Silent : public orta::ui::UserInterface {
  public:
    void ShowMessageBox(const std::string &, const std::string &) override { ++boxes; }
    Cursor SetCursor(Cursor) override { return Cursor::kArrow; }
    int ShowCursor(bool) override { return 0; }
    int boxes = 0;
};

TEST(HeadlessUserInterface, AnotherImplementationTakesOver) {
    Silent silent;
    orta::ui::InstallUserInterface(&silent);
    orta::ui::CurrentUserInterface().ShowMessageBox("x", "y");
    // Null brings the headless interface back. It has to happen before silent goes out of scope,
    // because the installed object is used through its address.
    orta::ui::InstallUserInterface(nullptr);
    EXPECT_EQ(silent.boxes, 1);
    EXPECT_EQ(&orta::ui::CurrentUserInterface(), &orta::ui::Headless());
}

}  // namespace
