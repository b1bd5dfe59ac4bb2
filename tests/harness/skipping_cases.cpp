// A test program whose cases skip, each in one of the ways GoogleTest allows, linked as every test
// program is; require_all_test.cpp runs it with and without ORTA_REQUIRE_ALL. With
// SKIPPING_CASES_IN_ENVIRONMENT=1 its global environment skips too, before any case runs.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

namespace {

TEST(SkipsInTheBody, Case) {
    GTEST_SKIP() << "no widget in the body";
    ADD_FAILURE() << "ran on after its skip";
}

class SkipsInSetUp : public ::testing::Test {
  protected:
    void SetUp() override { GTEST_SKIP() << "no widget for the fixture"; }
};

TEST_F(SkipsInSetUp, Case) {
    ADD_FAILURE() << "ran after its set-up skipped";
}

class SkipsInSuiteSetUp : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { GTEST_SKIP() << "no widget for the suite"; }
};

TEST_F(SkipsInSuiteSetUp, Case) {
    SUCCEED();
}

TEST(Passes, Case) {
    EXPECT_EQ(1 + 1, 2);
}

class SkippingEnvironment : public ::testing::Environment {
    void SetUp() override { GTEST_SKIP() << "no widget for the program"; }
};

const bool environment = [] {
    const char *value = getenv("SKIPPING_CASES_IN_ENVIRONMENT");
    if (value != nullptr && strcmp(value, "1") == 0)
        ::testing::AddGlobalTestEnvironment(new SkippingEnvironment);
    return true;
}();

}  // namespace
