# The test programs' shared machinery. skipping_cases is a test program CTest never runs itself: its
# cases skip in each way GoogleTest allows, and the ORTA_REQUIRE_ALL test runs it with and without.
orta_test_program(skipping_cases harness/skipping_cases.cpp)
orta_test(harness_tests harness/require_all_test.cpp)
add_dependencies(harness_tests skipping_cases)
target_compile_definitions(harness_tests PRIVATE ORTA_SKIPPING_CASES_PATH="$<TARGET_FILE:skipping_cases>")
