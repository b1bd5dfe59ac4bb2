// Linked into every test program: with ORTA_REQUIRE_ALL set (to anything but "0"), a test that skips
// fails instead, with the reason it gave, so that a run that lacked a dictionary, a tool or a privilege
// cannot pass for a whole one. CI sets it; without it a skip stays a skip.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

// The reasons the skips in a result gave, each on a line of its own after the place that gave it.
std::string SkipReasons(const ::testing::TestResult &result) {
    std::string reasons;
    for (int i = 0; i < result.total_part_count(); ++i) {
        const ::testing::TestPartResult &part = result.GetTestPartResult(i);
        if (!part.skipped()) continue;
        // GoogleTest puts "Skipped" and a line break before the reason the test streamed.
        std::string reason = part.message();
        for (const char *lead : {"Skipped", "\n"}) {
            if (reason.rfind(lead, 0) == 0) reason.erase(0, strlen(lead));
        }
        // GoogleTest gives none when it skips the cases of a set-up that failed or skipped.
        if (reason.empty()) reason = "(no reason given)";
        reasons += "\n  ";
        if (part.file_name() != nullptr)
            reasons += std::string(part.file_name()) + ":" + std::to_string(part.line_number()) + ": ";
        reasons += reason;
    }
    return reasons;
}

bool HasSkip(const ::testing::TestResult &result) {
    for (int i = 0; i < result.total_part_count(); ++i) {
        if (result.GetTestPartResult(i).skipped()) return true;
    }
    return false;
}

constexpr const char *kWhy = "skipped, and ORTA_REQUIRE_ALL makes every skip a failure:";

// The failures are added at the end of each stage, while GoogleTest still counts them against the test,
// the suite or the program that skipped. GoogleTest hands end events to the last listener added first,
// so the result printer then reports the test as failed, not skipped: CTest takes the printer's skip
// mark for a skip whatever the exit status.
class SkipsFail : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo &test) override {
        if (test.result()->Skipped()) ADD_FAILURE() << kWhy << SkipReasons(*test.result());
    }
    // A skip in SetUpTestSuite() is the suite's own.
    void OnTestSuiteEnd(const ::testing::TestSuite &suite) override {
        if (HasSkip(suite.ad_hoc_test_result()))
            ADD_FAILURE() << kWhy << SkipReasons(suite.ad_hoc_test_result());
    }
    // A skip in a global environment's SetUp() keeps every test from running; a fatal failure keeps it so.
    void OnEnvironmentsSetUpEnd(const ::testing::UnitTest &program) override {
        if (HasSkip(program.ad_hoc_test_result()))
            FAIL() << kWhy << SkipReasons(program.ad_hoc_test_result());
    }
};

bool Required() {
    const char *value = getenv("ORTA_REQUIRE_ALL");
    return value != nullptr && *value != '\0' && strcmp(value, "0") != 0;
}

const bool registered = [] {
    if (Required()) ::testing::UnitTest::GetInstance()->listeners().Append(new SkipsFail);
    return true;
}();

}  // namespace
