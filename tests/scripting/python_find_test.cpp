// Interpreter discovery with small stand-in interpreters on a private search
// path: the order of candidates, the version test, and a probe that hangs.
#include "scripting/python_find.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "scripting/python_path.h"
#include "tests/media/media_fixtures.h"
#include "tests/scripting/python_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

using script_test::StandInInterpreters;

TEST(FindPython, VersionTestOnEachCandidate) {
    struct Case {
        const char* name;
        const char* body;  // of the stand-in named "python3"
        bool accepted;
        const char* version;
    } cases[] = {
        {"answer on standard output", "echo 'Python 3.11.2'", true, "Python 3.11.2"},
        {"answer on standard error only", "echo 'Python 3.9.1' >&2", true, "Python 3.9.1"},
        {"surrounding white space trimmed", "printf '  Python 3.12.0 \\n\\n'", true, "Python 3.12.0"},
        {"exactly eight characters", "echo 'Python 3'", true, "Python 3"},
        {"Python 2", "echo 'Python 2.7.18' >&2", false, ""},
        {"too short", "echo 'Py 3'", false, ""},
        {"non-zero exit", "echo 'Python 3.11.2'; exit 1", false, ""},
        {"standard output wins over standard error", "echo 'something else'; echo 'Python 3.11.2' >&2", false, ""},
    };
    for (const Case& c : cases) {
        StandInInterpreters interpreters;
        interpreters.add("python3", c.body);
        // The marker shows that a rejected candidate leaves the caller's string as it was, which
        // an empty start value could not tell apart from a cleared one.
        std::string version = "untouched";
        const std::string found = findPython(&version);
        EXPECT_EQ(found, c.accepted ? "python3" : "") << c.name;
        EXPECT_EQ(version, c.accepted ? c.version : "untouched") << c.name;
    }
}

TEST(FindPython, ConfiguredPathFirstThenPythonPyPython3) {
    StandInInterpreters interpreters;
    EXPECT_EQ(findPython(), "");  // nothing at all on the search path
    interpreters.add("python3", "echo 'Python 3.11.2'");
    interpreters.add("py", "echo 'Python 3.10.0'");
    // python3 was written first, yet py wins: the fixed order of the candidates counts, not the
    // order in which they appeared.
    EXPECT_EQ(findPython(), "py");
    interpreters.add("python", "echo 'Python 3.8.0'");
    EXPECT_EQ(findPython(), "python");
    const std::string configured = interpreters.add("custom-python", "echo 'Python 3.13.0'");
    setPythonPath(configured);
    std::string version;
    EXPECT_EQ(findPython(&version), configured);
    EXPECT_EQ(version, "Python 3.13.0");
    // A configured path that does not answer is passed over.
    setPythonPath(interpreters.folder.file("missing").string());
    EXPECT_EQ(findPython(), "python");
    // The list still begins with the path that does not exist, since passing over happens while
    // probing and not when the list is made.
    const std::vector<std::string> expected = {interpreters.folder.file("missing").string(), "python", "py",
                                               "python3"};
    EXPECT_EQ(pythonCandidates(), expected);
}

TEST(FindPython, HangingInterpreterIsGivenUpAfterTheProbeTime) {
    StandInInterpreters interpreters;
    // With exec the sleep takes over the shell's own process, so ending the probed process ends
    // the sleep too. The full path is needed because PATH holds only the private folder.
    interpreters.add("python", "exec /bin/sleep 60");
    interpreters.add("python3", "echo 'Python 3.11.2'");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(findPython(), "python3");
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The lower bound proves that the hanging candidate was really waited for and did not just
    // fail to start.
    EXPECT_GE(took, kPythonProbeSeconds - 0.1);
    EXPECT_LT(took, kPythonProbeSeconds + 10.0);  // far below the 60 s the stand-in sleeps
    EXPECT_EQ(media_test::zombieChildren(), 0);
}

TEST(FindPython, TheSystemInterpreterIsFound) {
    std::string version;
    const std::string found = findPython(&version);
    ASSERT_FALSE(found.empty());
    EXPECT_NE(version.find("Python 3"), std::string::npos);
}

}  // namespace
