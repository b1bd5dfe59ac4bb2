// Linked into every test program: after each test, closes any session the test left open, so that the
// cases also hold when a whole test program runs in one process (under CTest each case has its own).

#include <gtest/gtest.h>

#include "engine/orta.h"

namespace {

class CloseLeftoverSessions : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo &) override {
        SetDebugFile("");
        SetDebugFileU("");
        for (int16_t sid = 0; sid < ORTA_MAX_SESSIONS; ++sid)
            ORTA_CloseSession(sid);
    }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new CloseLeftoverSessions);
    return true;
}();

}  // namespace
