// The interpreters of the Python tests: the system's own python3 as the
// configured interpreter, and small stand-ins on a private search path.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "scripting/python_path.h"
#include "tests/media/media_fixtures.h"
#include "tests/support/temp_folder.h"

namespace script_test {

// Runs with the system's python3 configured when it is installed, so a slow
// wrapper first on the search path (a version manager's shim) never meets the
// version probe's time limit on a loaded machine.
struct SystemPythonEnvironment : ::testing::Environment {
    void SetUp() override {
        if (std::filesystem::exists("/usr/bin/python3")) setPythonPath("/usr/bin/python3");
    }
};
inline ::testing::Environment* const kSystemPython =
    ::testing::AddGlobalTestEnvironment(new SystemPythonEnvironment);

// The search path is one private folder of shell scripts while the object
// lives, with no interpreter configured; both come back afterwards.
struct StandInInterpreters {
    test_support::TempFolder folder;
    std::string previous = std::getenv("PATH") ? std::getenv("PATH") : "";
    std::string previousConfigured = pythonPath();
    StandInInterpreters() {
        setenv("PATH", folder.path().c_str(), 1);
        setPythonPath("");
    }
    ~StandInInterpreters() {
        setenv("PATH", previous.c_str(), 1);
        setPythonPath(previousConfigured);
    }
    // Writes an executable shell script of that name; returns its path.
    std::string add(const std::string& name, const std::string& body) {
        media_test::writeScript(folder.file(name), body);
        return folder.file(name).string();
    }
};

}  // namespace script_test
