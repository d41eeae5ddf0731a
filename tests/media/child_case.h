// Tests of process-wide first-use state run their body in a fresh child copy
// of the test program, so each case starts clean however the tests are run.
#pragma once

#include "tests/support/child_process.h"

namespace export_test {

// True inside the child that runInChild started for the running test.
bool inChild();
// Runs the running test again in a fresh child process (with inChild() true
// there) and fails when the child's test fails.
void runInChild(test_support::ChildOptions options = {});

}  // namespace export_test
