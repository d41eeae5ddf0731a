/*
 * Runs the current test again in a new process of the same program, and tells the two apart by an
 * environment variable holding the test's full name.
 */
#include "tests/media/child_case.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace export_test {

namespace {

std::string currentTest() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

constexpr const char* kChildVariable = "OXTALINE_CHILD_TEST";

}  // namespace

bool inChild() {
    const char* name = std::getenv(kChildVariable);
    return name && currentTest() == name;
}

void runInChild(test_support::ChildOptions options) {
    options.setEnv.push_back({kChildVariable, currentTest()});
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const auto result = test_support::runChild({self, "--gtest_filter=" + currentTest()}, options);
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    // A filter that matches nothing also exits with 0, so the summary must show that one test
    // passed.
    EXPECT_NE(result.out.find("[  PASSED  ] 1 test"), std::string::npos) << result.out;
}

}  // namespace export_test
