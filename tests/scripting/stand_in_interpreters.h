// Small stand-in interpreters for the Python tests: the search path is one
// private folder of shell scripts while the object lives, and the configured
// interpreter is cleared.
#pragma once

#include <cstdlib>
#include <string>

#include "scripting/python_path.h"
#include "tests/media/media_fixtures.h"
#include "tests/support/temp_folder.h"

namespace script_test {

struct StandInInterpreters {
    test_support::TempFolder folder;
    std::string previous = std::getenv("PATH") ? std::getenv("PATH") : "";
    StandInInterpreters() {
        setenv("PATH", folder.path().c_str(), 1);
        setPythonPath("");
    }
    ~StandInInterpreters() {
        setenv("PATH", previous.c_str(), 1);
        setPythonPath("");
    }
    // Writes an executable shell script of that name; returns its path.
    std::string add(const std::string& name, const std::string& body) {
        media_test::writeScript(folder.file(name), body);
        return folder.file(name).string();
    }
};

}  // namespace script_test
