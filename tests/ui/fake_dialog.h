// A stand-in for the dialog tool in interface tests: a "zenity" script first
// on the search path that answers with the path a test gives it (or cancels),
// and notes each argument list it was started with.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"

namespace ui_test {

class FakeDialogTool {
public:
    FakeDialogTool() {
        const auto script = bin.file("zenity");
        test_support::writeTextFile(script,
                                    "#!/bin/sh\n"
                                    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$0.log\"\n"
                                    "echo -- >> \"$0.log\"\n"
                                    "answer=$(cat \"$0.answer\" 2>/dev/null)\n"
                                    "[ -n \"$answer\" ] || exit 1\n"
                                    "printf '%s\\n' \"$answer\"\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        if (const char* p = std::getenv("PATH")) oldPath = p;
        setenv("PATH", (bin.path().string() + ":" + oldPath).c_str(), 1);
    }
    ~FakeDialogTool() { setenv("PATH", oldPath.c_str(), 1); }
    // The next dialogs choose this path; an empty text cancels them.
    void answer(const std::string& path) { test_support::writeTextFile(bin.file("zenity.answer"), path); }
    std::string log() const {
        const auto bytes = test_support::readFile(bin.file("zenity.log"));
        return std::string(bytes.begin(), bytes.end());
    }

private:
    test_support::TempFolder bin;
    std::string oldPath;
};

}  // namespace ui_test
