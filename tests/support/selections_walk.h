// A walk through a check-selections dialog run under the headless driver: every problem it stops at
// is noted with the label of its field and ignored, and the dialog is closed once the check is
// finished. It shows which fields of a selection the dialog checked, in order.
#ifndef ORTA_TESTS_SUPPORT_SELECTIONS_WALK_H
#define ORTA_TESTS_SUPPORT_SELECTIONS_WALK_H

#include <stddef.h>

#include <vector>

#include "dialogs/check_selections_dialog.h"
#include "platform/window/headless_driver.h"
#include "support/recipe_fields.h"

namespace orta_test {

// Queues the walk on driver for the next dialog it runs; seen gets one entry per problem. A check
// that goes on past limit stops (a loop) is closed there, so the test fails on what it saw instead
// of hanging.
inline void IgnoreEveryProblem(orta::win::HeadlessDriver &driver, std::vector<FieldText> &seen,
                               size_t limit = 64) {
    driver.Then([&driver, &seen, limit] {
        using Ids = KRCheckDialogBase;
        if (driver.Text(Ids::kRecipeNameId) == kCheckFinishedText || seen.size() >= limit) {
            driver.Close();
            return;
        }
        seen.push_back({driver.Text(Ids::kFieldNameId), driver.Text(Ids::kProblemWordId)});
        driver.Click(Ids::kIgnoreId);
        IgnoreEveryProblem(driver, seen, limit);
    });
}

}  // namespace orta_test

#endif
