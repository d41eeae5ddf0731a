// The Scripts window's interpreter search on its own thread, with stand-in
// interpreters: a search asked for again while a probe hangs answers for the
// newest configured path, a search finding nothing clears the answer, and a
// lookup destroyed mid-probe ends it.
#include "video_ui/compositions/python_lookup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "scripting/python_path.h"
#include "tests/scripting/python_fixtures.h"

namespace {

PythonLookup::Answer settled(PythonLookup& lookup) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    PythonLookup::Answer answer = lookup.answer();
    while (answer.searching && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        answer = lookup.answer();
    }
    return answer;
}

TEST(PythonLookup, AnswersForTheLatestSearchAskedFor) {
    script_test::StandInInterpreters interpreters;
    const std::string hangs = interpreters.add("hangs", "exec /bin/sleep 60");
    const std::string works = interpreters.add("works", "echo 'Python 3.12.1'");
    PythonLookup lookup;
    EXPECT_FALSE(lookup.answer().started);

    setPythonPath(works);
    lookup.search();
    PythonLookup::Answer answer = settled(lookup);
    EXPECT_TRUE(answer.started);
    EXPECT_FALSE(answer.searching);
    EXPECT_EQ(answer.path, works);
    EXPECT_EQ(answer.version, "Python 3.12.1");

    // Asked again while the hanging probe waits: the answer is the new path's,
    // never the hanging one's, and the old answer stays until then.
    setPythonPath(hangs);
    lookup.search();
    answer = lookup.answer();
    EXPECT_TRUE(answer.searching);
    EXPECT_EQ(answer.path, works);
    setPythonPath("");
    lookup.search();
    answer = settled(lookup);
    EXPECT_FALSE(answer.searching);
    EXPECT_EQ(answer.path, "");
    EXPECT_EQ(answer.version, "");

    setPythonPath(works);
    lookup.search();
    EXPECT_EQ(settled(lookup).path, works);
}

TEST(PythonLookup, DestroyedWhileAProbeHangs) {
    script_test::StandInInterpreters interpreters;
    setPythonPath(interpreters.add("hangs", "exec /bin/sleep 60"));
    {
        PythonLookup lookup;
        lookup.search();
        EXPECT_TRUE(lookup.answer().searching);
    }
    // Its thread was ended and joined: nothing of it outlives the lookup.
}

}  // namespace
