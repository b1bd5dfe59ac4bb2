// What the headless user interface showed: the texts of its message boxes, in order.
#ifndef ORTA_TESTS_SUPPORT_MESSAGE_BOXES_H
#define ORTA_TESTS_SUPPORT_MESSAGE_BOXES_H

#include <string>
#include <vector>

#include "platform/ui/user_interface.h"

namespace orta_test {

inline std::vector<std::string> MessageTexts() {
    std::vector<std::string> texts;
    for (const auto &box : orta::ui::Headless().message_boxes())
        texts.push_back(box.text);
    return texts;
}

}  // namespace orta_test

#endif
