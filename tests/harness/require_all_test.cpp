// ORTA_REQUIRE_ALL seen as CTest sees it: the exit status of a real test program (skipping_cases.cpp)
// and whether its output carries GoogleTest's skip mark, which CTest takes for "skipped" whatever the
// status. Without the variable (or with "0") a skip passes; with it the skip fails and says why.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "support/log_file.h"
#include "support/test_files.h"

namespace {

using orta_test::Contains;

constexpr const char *kSkipMark = "[  SKIPPED ]";

struct Outcome {
    int status;  // -1 when the program did not exit normally
    std::string output;
};

// Runs skipping_cases on the cases filter selects, with these variables set (a null value unsets one):
// the variable is unset unless given, since CI runs this test with it set.
Outcome RunCases(const std::string &filter, const char *requireAll,
                 const std::vector<std::pair<const char *, const char *>> &more = {}) {
    orta_test::TempDir dir;
    const std::string out = dir.File("output.txt");
    const std::string filterArgument = "--gtest_filter=" + filter;
    const pid_t child = fork();
    if (child == 0) {
        if (requireAll != nullptr) {
            setenv("ORTA_REQUIRE_ALL", requireAll, 1);
        } else {
            unsetenv("ORTA_REQUIRE_ALL");
        }
        for (const auto &[name, value] : more)
            setenv(name, value, 1);
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0) _exit(126);
        execl(ORTA_SKIPPING_CASES_PATH, ORTA_SKIPPING_CASES_PATH, filterArgument.c_str(),
              static_cast<char *>(nullptr));
        _exit(127);
    }
    int raw = 0;
    if (child < 0 || waitpid(child, &raw, 0) != child) return {-1, "could not run " ORTA_SKIPPING_CASES_PATH};
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, orta_test::ReadBytes(out)};
}

// The program's output for a failure message. The skip mark is defused: in this test's own output CTest
// would take it for a skip of this test, and a failure would go unseen.
std::string Shown(std::string output) {
    const std::string mark = kSkipMark;
    for (size_t at = 0; (at = output.find(mark, at)) != std::string::npos;)
        output.replace(at, mark.size(), "[ skip mark ]");
    return output;
}

TEST(RequireAll, ASkipPassesWithoutItAndFailsWithItsReasonWithIt) {
    const struct {
        const char *filter, *reason;
        bool marked;  // whether GoogleTest reports the case as skipped (a skip in the suite's set-up
                      // leaves its cases to run, in the GoogleTest of this machine)
    } cases[] = {
        {"SkipsInTheBody.*", "no widget in the body", true},
        {"SkipsInSetUp.*", "no widget for the fixture", true},
        {"SkipsInSuiteSetUp.*", "no widget for the suite", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.filter);
        for (const char *off : {static_cast<const char *>(nullptr), "0", ""}) {
            SCOPED_TRACE(off == nullptr ? "unset" : std::string("ORTA_REQUIRE_ALL='") + off + "'");
            const Outcome run = RunCases(c.filter, off);
            EXPECT_EQ(run.status, 0) << Shown(run.output);
            if (c.marked) {
                EXPECT_TRUE(Contains(run.output, kSkipMark)) << Shown(run.output);
            }
            EXPECT_FALSE(Contains(run.output, "ran after")) << Shown(run.output);
        }
        const Outcome run = RunCases(c.filter, "1");
        EXPECT_EQ(run.status, 1) << Shown(run.output);
        EXPECT_TRUE(Contains(run.output, "ORTA_REQUIRE_ALL makes every skip a failure")) << Shown(run.output);
        EXPECT_TRUE(Contains(run.output, std::string("skipping_cases.cpp:"))) << Shown(run.output);
        EXPECT_TRUE(Contains(run.output, c.reason)) << Shown(run.output);
        EXPECT_FALSE(Contains(run.output, kSkipMark)) << Shown(run.output);
        EXPECT_FALSE(Contains(run.output, "ran after")) << Shown(run.output);
    }
}

// The switch fails skips only: a case that runs to its end passes with it, and a whole run fails once
// for each case that skipped.
TEST(RequireAll, OnlySkipsFail) {
    const Outcome passes = RunCases("Passes.*", "1");
    EXPECT_EQ(passes.status, 0) << Shown(passes.output);
    EXPECT_TRUE(Contains(passes.output, "[  PASSED  ] 1 test.")) << Shown(passes.output);

    const Outcome all = RunCases("*", "1");
    EXPECT_EQ(all.status, 1) << Shown(all.output);
    EXPECT_TRUE(Contains(all.output, "[       OK ] Passes.Case")) << Shown(all.output);
    for (const char *failed : {"[  FAILED  ] SkipsInTheBody.Case", "[  FAILED  ] SkipsInSetUp.Case"})
        EXPECT_TRUE(Contains(all.output, failed)) << failed << "\n" << Shown(all.output);
    EXPECT_TRUE(Contains(all.output, "no widget for the suite")) << Shown(all.output);
}

// A skip in the program's global environment keeps every case from running, and yet the program passes
// (and says it passed its cases); with the switch it fails and says why.
TEST(RequireAll, ASkipInTheGlobalEnvironmentFailsTheProgram) {
    const std::vector<std::pair<const char *, const char *>> environment = {
        {"SKIPPING_CASES_IN_ENVIRONMENT", "1"}};
    const Outcome off = RunCases("Passes.*", nullptr, environment);
    EXPECT_EQ(off.status, 0) << Shown(off.output);
    EXPECT_TRUE(Contains(off.output, "no widget for the program")) << Shown(off.output);

    const Outcome on = RunCases("Passes.*", "1", environment);
    EXPECT_EQ(on.status, 1) << Shown(on.output);
    EXPECT_TRUE(Contains(on.output, "no widget for the program")) << Shown(on.output);
    EXPECT_FALSE(Contains(on.output, kSkipMark)) << Shown(on.output);
}

}  // namespace
