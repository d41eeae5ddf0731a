// Python of a composition through the script runner with the real python3:
// the wait before a run, progress, results, failures that keep the previous
// result, stopping, the frame cap, the exchange files, and the failure paths
// with stand-in interpreters on a private search path.
#include "scripting/python_runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <signal.h>

#include <nlohmann/json.hpp>

#include "media/process.h"
#include "scripting/js_engine.h"
#include "scripting/python_path.h"
#include "scripting/script_runner.h"
#include "tests/media/media_fixtures.h"
#include "tests/scripting/script_fixtures.h"
#include "tests/scripting/python_fixtures.h"
#include "tests/support/temp_folder.h"
#include "timeline/clip_properties.h"

namespace {

using namespace script_test;
using nlohmann::json;

// Drives a ScriptRunner by calling evaluate repeatedly and reading pyState in between, while the
// Python run goes on in the background. A new input must stay unchanged for 0.7 seconds before a
// further evaluate starts it, so the tests either sleep that long or move pySeenTime back, as
// runToEnd does. The values of a finished run reach a timeline only through a later evaluate,
// which is why tests evaluate once more before they read a property with valueOf. Run files and
// processes are checked at the end wherever a run is cut short or fails.
void sleepSeconds(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

// Files of Python runs still in the private temporary folder.
int runFilesLeft() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(privateTempFolder())) {
        const std::string name = entry.path().filename().string();
        // The exchange files carry this mark in their names, as in "_py_composition.py", so other
        // files in the same folder are not counted.
        if (name.find("_py_") != std::string::npos) ++count;
    }
    return count;
}

// A composition of 50 frames with a text layer "Title" (class wave) and a shape "Box".
Timeline pythonComp(const std::string& py) {
    Clip title = textLayer("Title");
    title.classes = "wave jitter";
    Timeline t = timelineWith({title, shapeLayer("Box", 1)});
    // Fifty frames give progress lines for frames 0 and 25, which the progress test counts on.
    t.length = 50;
    t.py = py;
    return t;
}

float valueOf(const Timeline& t, const std::string& clip, const std::string& name) {
    // The cast is needed because clipNamed takes a timeline it may change. The clip has to exist,
    // since the result is dereferenced at once.
    return clipPropertyValue(t, *clipNamed(const_cast<Timeline&>(t), clip), name, 0);
}

// Evaluates until the run started and ended (or the wait runs out); the
// quiet wait is skipped by moving the time the input was first seen back.
int32_t runToEnd(ScriptRunner& r, const Timeline& t, double timeout = 20.0) {
    Timeline out;
    // This call only notes the new input and when it was seen. Moving that time back by a full
    // second, more than the 0.7 seconds of quiet, lets the second call start the run at once.
    r.evaluate(t, 0, out);
    r.pySeenTime -= 1.0;
    r.evaluate(t, 0, out);
    const double until = steadySeconds() + timeout;
    while (r.pyState == kPythonRunning && steadySeconds() < until) sleepSeconds(0.02);
    // After a time-out this is still kPythonRunning, so the caller's comparison fails and the test
    // does not hang.
    return r.pyState;
}

// The process id a script wrote to path, once it is there (or the wait runs out: 0).
pid_t waitForPid(const std::filesystem::path& path, double timeout) {
    const double until = steadySeconds() + timeout;
    for (;;) {
        // The file is opened anew on each turn. It may not exist yet, or exist and still be empty,
        // and in both cases the read fails and the loop goes on.
        std::ifstream in(path);
        long pid = 0;
        if (in >> pid && pid > 0) return static_cast<pid_t>(pid);
        // The time is looked at only after a read, so even a timeout of 0 tries the file once.
        if (steadySeconds() >= until) return 0;
        sleepSeconds(0.02);
    }
}

using script_test::StandInInterpreters;

TEST(PythonJob, WaitsForAQuietInputThenRunsToDone) {
    ScriptRunner r;
    Timeline t = pythonComp("def update(t):\n    layer('Title').x = 100 + frame\n");
    Timeline out;
    ASSERT_TRUE(r.evaluate(t, 0, out));
    EXPECT_EQ(r.pyState, kPythonPending);
    r.evaluate(t, 0, out);
    EXPECT_EQ(r.pyState, kPythonPending);  // not yet 0.7 s
    sleepSeconds(0.75);
    r.evaluate(t, 0, out);
    EXPECT_EQ(r.pyState, kPythonRunning);
    const double until = steadySeconds() + 20;
    while (r.pyState == kPythonRunning && steadySeconds() < until) sleepSeconds(0.02);
    ASSERT_EQ(r.pyState, kPythonDone) << r.logText();
    EXPECT_FLOAT_EQ(r.pyProgress, 1.0f);
    EXPECT_TRUE(r.takeResultsChanged());
    EXPECT_EQ(runFilesLeft(), 0);
    // Each frame has its own result: frame 7 gives 100 + 7 = 107.
    ASSERT_TRUE(r.evaluate(t, 7, out));
    EXPECT_FLOAT_EQ(valueOf(out, "Title", "x"), 107.0f);
    // The same input never runs twice.
    sleepSeconds(0.75);
    r.evaluate(t, 8, out);
    EXPECT_EQ(r.pyState, kPythonDone);
    EXPECT_EQ(r.logText(), "");
}

TEST(PythonJob, ProgressComesFromTheErrorOutput) {
    ScriptRunner r;
    // The pause comes in frame 26, just after the progress line for frame 25, so the progress
    // rests at 25 / 50 = 0.5 for 1.5 seconds while the loop below looks every 0.02 seconds.
    Timeline t = pythonComp(
        "import time as clock\n"
        "def update(t):\n"
        "    if frame == 26:\n"
        "        clock.sleep(1.5)\n");
    Timeline out;
    r.evaluate(t, 0, out);
    r.pySeenTime -= 1.0;
    r.evaluate(t, 0, out);
    ASSERT_EQ(r.pyState, kPythonRunning);
    float seen = 0;
    const double until = steadySeconds() + 20;
    while (r.pyState == kPythonRunning && steadySeconds() < until) {
        seen = std::max(seen, r.pyProgress.load());
        // 0 is the value before the first useful line and 1 the value at the end, so only
        // something strictly between them shows progress made during the run.
        if (seen > 0 && seen < 1) break;
        sleepSeconds(0.02);
    }
    EXPECT_FLOAT_EQ(seen, 25.0f / 50.0f);
    while (r.pyState == kPythonRunning && steadySeconds() < until) sleepSeconds(0.02);
    EXPECT_EQ(r.pyState, kPythonDone);
}

TEST(PythonJob, RandomIsTheSameForAFrameOnEveryRun) {
    const std::string py = "def animate(l, t):\n    if l.has_class('jitter'):\n        l.x += random.uniform(-4, 4)\n";
    float first[3], second[3];
    for (float* values : {first, second}) {
        // A new runner on each pass has no result to fall back on, so the second set of values
        // comes from a second run of the interpreter.
        ScriptRunner r;
        Timeline t = pythonComp(py);
        ASSERT_EQ(runToEnd(r, t), kPythonDone) << r.logText();
        for (int frame = 0; frame < 3; ++frame) {
            Timeline out;
            r.evaluate(t, frame, out);
            // Subtracting the untouched clip's x leaves just the random offset.
            values[frame] = valueOf(out, "Title", "x") - valueOf(t, "Title", "x");
        }
    }
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_FLOAT_EQ(first[frame], second[frame]);
        EXPECT_LE(std::abs(first[frame]), 4.0f);
    }
    // Different offsets on neighbouring frames rule out one seed being set again for each frame.
    EXPECT_NE(first[0], first[1]);
}

TEST(PythonJob, ErrorOutputAfterASuccessBecomesPythonLines) {
    ScriptRunner r;
    Timeline t = pythonComp("import sys\nprint('to standard output')\nsys.stderr.write('careful\\nsecond line\\n')\n");
    ASSERT_EQ(runToEnd(r, t), kPythonDone);
    // What the script printed to standard output does not appear, and the prefix stands before the
    // first line only.
    EXPECT_EQ(r.logText(), "Python: careful\nsecond line\n");
}

TEST(PythonJob, FailuresKeepThePreviousResult) {
    // The first two cases fail inside the interpreter. The third one exits normally but writes
    // NaN, which is not valid JSON, so it fails only when the result is parsed and its log begins
    // differently.
    struct Case {
        const char* name;
        const char* py;
        const char* firstLine;
        const char* detail;
    } cases[] = {
        {"syntax error", "def update(t)\n    pass\n", "Python error:", "SyntaxError"},
        {"exception", "def update(t):\n    raise KeyError('no such thing')\n", "Python error:",
         "KeyError: 'no such thing'"},
        {"non-finite value", "def update(t):\n    layer('Title').x = float('nan')\n", "Python result: ",
         "parse_error"},
    };
    for (const Case& c : cases) {
        ScriptRunner r;
        // A good run comes first, so that there is a result of 42 to keep when the same runner
        // then fails.
        Timeline t = pythonComp("def update(t):\n    layer('Title').x = 42\n");
        ASSERT_EQ(runToEnd(r, t), kPythonDone) << c.name;
        t.py = c.py;
        EXPECT_EQ(runToEnd(r, t), kPythonFailed) << c.name;
        const std::string log = r.logText();
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // log begins with the text.
        EXPECT_EQ(log.rfind(c.firstLine, 0), 0u) << c.name << ": " << log;
        EXPECT_NE(log.find(c.detail), std::string::npos) << c.name << ": " << log;
        EXPECT_EQ(log.find("PROGRESS"), std::string::npos) << c.name;
        EXPECT_EQ(runFilesLeft(), 0) << c.name;
        Timeline out;
        r.evaluate(t, 3, out);
        EXPECT_FLOAT_EQ(valueOf(out, "Title", "x"), 42.0f) << c.name;
    }
}

TEST(PythonJob, SwitchingPythonOffKillsTheRunAndDropsTheResult) {
    ScriptRunner r;
    Timeline t = pythonComp("def update(t):\n    layer('Title').x = 9\n");
    t.css = "shape { opacity: 0.5 }";  // keeps the runner's output in use once Python is off
    ASSERT_EQ(runToEnd(r, t), kPythonDone);
    // The interpreter notes its process id, then sleeps far longer than the
    // rest of the test takes: a run that ends before the sleep could have was killed.
    test_support::TempFolder folder;
    // The file lies in a folder of the test's own, apart from the run files that runFilesLeft
    // counts.
    const std::filesystem::path pidFile = folder.file("pid");
    const double sleepFor = 60.0;
    t.py = "import os, time as clock\nopen('" + pidFile.string() + "', 'w').write(str(os.getpid()))\nclock.sleep(" +
           std::to_string(sleepFor) + ")\n";
    Timeline out;
    const double started = steadySeconds();
    r.evaluate(t, 0, out);
    r.pySeenTime -= 1.0;
    r.evaluate(t, 0, out);
    ASSERT_EQ(r.pyState, kPythonRunning);
    // Waiting for the process id makes sure the script itself is running when Python is switched
    // off, and not just the version probe before it.
    const pid_t pid = waitForPid(pidFile, 20.0);
    ASSERT_GT(pid, 0) << "the interpreter never reached its sleep: " << r.logText();
    t.pyOn = false;
    // The checks below follow without any wait, so this one call has to kill the process, collect
    // it and remove the run's files before it returns.
    r.evaluate(t, 0, out);
    EXPECT_LT(steadySeconds() - started, sleepFor) << "switching off waited for the run instead of killing it";
    EXPECT_EQ(r.pyState, kPythonIdle);
    // Signal 0 sends nothing and only asks whether the process exists. A killed child that nobody
    // has waited for still exists, so -1 also means that it was collected.
    EXPECT_EQ(::kill(pid, 0), -1) << "the interpreter still runs";
    EXPECT_EQ(runFilesLeft(), 0);
    EXPECT_EQ(media_test::zombieChildren(), 0);
    EXPECT_FLOAT_EQ(valueOf(out, "Title", "x"), valueOf(t, "Title", "x"));  // no Python overrides any more
}

TEST(PythonJob, DestroyingTheRunnerStopsItsRun) {
    test_support::TempFolder folder;
    const std::filesystem::path pidFile = folder.file("pid");
    const double sleepFor = 60.0;
    // Held by pointer so that the runner can be destroyed in the middle of the test, with the
    // checks still to come.
    auto r = std::make_unique<ScriptRunner>();
    Timeline t = pythonComp("import os, time as clock\nopen('" + pidFile.string() +
                            "', 'w').write(str(os.getpid()))\nclock.sleep(" + std::to_string(sleepFor) + ")\n");
    Timeline out;
    const double started = steadySeconds();
    r->evaluate(t, 0, out);
    r->pySeenTime -= 1.0;
    r->evaluate(t, 0, out);
    ASSERT_EQ(r->pyState, kPythonRunning);
    const pid_t pid = waitForPid(pidFile, 20.0);
    ASSERT_GT(pid, 0) << "the interpreter never reached its sleep: " << r->logText();
    // From here on there is no runner to ask, so the outcome is read from the process table and
    // the temporary folder.
    r.reset();
    EXPECT_LT(steadySeconds() - started, sleepFor) << "the runner waited for its run instead of killing it";
    EXPECT_EQ(::kill(pid, 0), -1) << "the interpreter still runs";
    EXPECT_EQ(runFilesLeft(), 0);
}

TEST(PythonJob, AnEditDuringARunStartsTheNextRunAfterTheQuietWait) {
    ScriptRunner r;
    // The sleep of 0.8 seconds outlasts the quiet wait of 0.7, so an edit made right after the
    // start has waited long enough by the time this run ends.
    Timeline t = pythonComp("import time as clock\nclock.sleep(0.8)\ndef update(t):\n    layer('Title').x = 1\n");
    Timeline out;
    r.evaluate(t, 0, out);
    r.pySeenTime -= 1.0;
    r.evaluate(t, 0, out);
    ASSERT_EQ(r.pyState, kPythonRunning);
    // The edit: the state stays Running, also at evaluations during the run.
    clipNamed(t, "Box")->name = "Box 2";
    // Taken before the evaluation that notices the edit. Renaming a layer counts as an edit
    // although the script is the same, because layer names are part of the input Python gets.
    const double edited = steadySeconds();
    r.evaluate(t, 0, out);
    EXPECT_EQ(r.pyState, kPythonRunning);
    sleepSeconds(0.3);
    r.evaluate(t, 0, out);
    EXPECT_EQ(r.pyState, kPythonRunning);
    const double until = edited + 20;
    while (r.pyState == kPythonRunning && steadySeconds() < until) sleepSeconds(0.02);
    EXPECT_EQ(r.pyState, kPythonDone);
    // The run ended past the quiet wait: the next evaluation starts the new run.
    ASSERT_GT(steadySeconds() - edited, 0.7);
    r.evaluate(t, 0, out);
    EXPECT_EQ(r.pyState, kPythonRunning);
    while (r.pyState == kPythonRunning && steadySeconds() < until) sleepSeconds(0.02);
    EXPECT_EQ(r.pyState, kPythonDone);

    // An edit right after a run: nothing starts before 0.7 s have passed.
    clipNamed(t, "Box 2")->name = "Box 3";
    r.evaluate(t, 0, out);
    EXPECT_EQ(r.pyState, kPythonPending);
    // The two sleeps add up to 0.8 seconds, with an evaluation at 0.4 that is still too early.
    // That evaluation sees the same input and so must not begin the wait again.
    sleepSeconds(0.4);
    r.evaluate(t, 0, out);
    EXPECT_EQ(r.pyState, kPythonPending);
    sleepSeconds(0.4);
    r.evaluate(t, 0, out);
    EXPECT_EQ(r.pyState, kPythonRunning);
}

TEST(PythonJob, FramesPastTheResultGetNothingAndTheFrameCapHolds) {
    ScriptRunner r;
    Timeline t = pythonComp("def update(t):\n    layer('Title').x = 5\n");
    t.length = 10;
    ASSERT_EQ(runToEnd(r, t), kPythonDone);
    {
        // The thread of the run stores its results under this mutex, so a test that looks at them
        // directly has to take it too.
        std::lock_guard<std::mutex> lock(r.resultsMutex);
        EXPECT_EQ(r.pyResults.size(), 10u);
    }
    Timeline out;
    r.evaluate(t, 9, out);
    EXPECT_FLOAT_EQ(valueOf(out, "Title", "x"), 5.0f);
    // The length is part of the input, so this is a new input whose run has not started. The ten
    // old results still apply, and frame 15 lies past them, so x keeps the clip's own value.
    Timeline longer = t;
    longer.length = 20;
    r.evaluate(longer, 15, out);
    EXPECT_FLOAT_EQ(valueOf(out, "Title", "x"), valueOf(t, "Title", "x"));

    Timeline empty;
    empty.length = 0;
    // A composition of length 0 still gives one frame.
    EXPECT_EQ(json::parse(r.buildPythonInput(empty))["frames"].size(), 1u);
    Timeline huge;
    huge.length = 100000;
    const json input = json::parse(r.buildPythonInput(huge));
    EXPECT_EQ(input["frames"].size(), static_cast<size_t>(kPythonMaxFrames));
    // The duration follows from the capped number of frames and not from the 100000 asked for,
    // which would be 4000 seconds.
    EXPECT_DOUBLE_EQ(input["duration"].get<double>(), kPythonMaxFrames / 25.0);
    EXPECT_EQ(input["frames"][59999]["frame"], 59999);
}

TEST(PythonJob, TheInputCarriesEachFramesCssAndJavaScript) {
    ScriptRunner r;
    Timeline t = pythonComp("pass\n");
    t.length = 3;
    t.css = "text { opacity: 0.5 }";
    t.js = "function update() { layer('Title').x = 10 * frame; layer('Title').text = 'js ' + frame; }";
    Timeline out;
    r.evaluate(t, 0, out);  // parses the sheet and loads the engine
    // Calling the builder directly shows what Python would be given without starting an
    // interpreter.
    const json input = json::parse(r.buildPythonInput(t));
    EXPECT_EQ(input["fps"], 25.0);
    EXPECT_EQ(input["width"], 1920);
    EXPECT_EQ(input["comp"], t.name);
    ASSERT_EQ(input["frames"].size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const json& frame = input["frames"][i];
        EXPECT_DOUBLE_EQ(frame["time"].get<double>(), i / 25.0);
        // The order of the layers is left open: there are two, so if the first is not Title the
        // second is.
        const json& title = frame["layers"][0]["name"] == "Title" ? frame["layers"][0] : frame["layers"][1];
        // The style sheet and JavaScript are already applied to the values Python sees. On frame
        // 2, for example, x is 10 * 2 = 20 and the text is "js 2".
        EXPECT_EQ(title["v"]["opacity"], 0.5f);
        EXPECT_EQ(title["v"]["x"], 10.0f * i);
        EXPECT_EQ(title["v"]["text"], "js " + std::to_string(i));
    }
}

TEST(PythonJob, AnEndlessJavaScriptLoopCostsOneFrameOfTheInputBuild) {
    ScriptRunner r;
    Timeline t = pythonComp("pass\n");
    t.length = 200;
    // Two kinds of failure are mixed: frame 2 throws, which ends at once, and the frames from 5 on
    // never return by themselves.
    t.js = "function update() { if (frame == 2) throw new Error('one frame'); if (frame >= 5) for (;;) {} "
           "layer('Title').x = 1; }";
    Timeline out;
    r.evaluate(t, 0, out);
    const double start = steadySeconds();
    const json input = json::parse(r.buildPythonInput(t));
    // If each of the 195 frames from 5 to 199 ran into the time limit, the build would take 195
    // times kJsFrameSeconds. The bound of 3 holds only if JavaScript is given up after the first
    // time-out.
    EXPECT_LT(steadySeconds() - start, 3 * kJsFrameSeconds);
    auto titleX = [&](int i) {
        for (const json& l : input["frames"][i]["layers"])
            if (l["name"] == "Title") return l["v"]["x"].get<float>();
        return -1.0f;
    };
    EXPECT_EQ(titleX(1), 1.0f);
    EXPECT_EQ(titleX(3), 1.0f);  // an ordinary error on frame 2 leaves the others alone
    EXPECT_NE(titleX(6), 1.0f);  // after the time-out JavaScript is skipped
}

TEST(PythonJob, PythonOfAnOpenedProjectWaitsForPermission) {
    ScriptRunner r;
    Timeline t = pythonComp("def update(t):\n    layer('Title').x = 77\n");
    r.holdPython(t.py);
    Timeline out;
    // Moving the time back on each turn takes the quiet wait out of play, so only the hold can
    // keep the state at kPythonIdle.
    for (int i = 0; i < 3; ++i) {
        r.evaluate(t, 0, out);
        r.pySeenTime -= 1.0;
    }
    EXPECT_EQ(r.pyState, kPythonIdle);
    // Three evaluations leave the message in the log once, not three times.
    EXPECT_EQ(r.logText(), std::string(pythonHeldMessage()) + "\n");
    EXPECT_EQ(r.logText(),
              "Python: scripts of an opened project run only after you allow them in the Scripts window\n");
    r.allowPython();
    ASSERT_EQ(runToEnd(r, t), kPythonDone) << r.logText();
    r.evaluate(t, 0, out);
    EXPECT_FLOAT_EQ(valueOf(out, "Title", "x"), 77.0f);

    // An edit of the held script keeps it held; allowing then runs the edit.
    ScriptRunner edited;
    edited.holdPython(t.py);
    t.py = "def update(t):\n    layer('Title').x = 78\n";
    // The run never starts, so runToEnd finds no running state to wait for and returns straight
    // away.
    EXPECT_EQ(runToEnd(edited, t), kPythonIdle);
    EXPECT_NE(edited.pyHeldHash, 0u);
    edited.allowPython();
    ASSERT_EQ(runToEnd(edited, t), kPythonDone) << edited.logText();
    edited.evaluate(t, 0, out);
    EXPECT_FLOAT_EQ(valueOf(out, "Title", "x"), 78.0f);

    // A runner that held nothing runs what is typed at once.
    ScriptRunner typed;
    ASSERT_EQ(runToEnd(typed, t), kPythonDone);
}

TEST(PythonJob, MissingInterpreterGivesNoPythonAndRetriesAfterAnEdit) {
    ScriptRunner r;
    Timeline t = pythonComp("pass\n");
    {
        // The folder stays empty, so there is nothing to find. The block matters: at its end the
        // real search path and the configured interpreter come back, and the retry below needs
        // them.
        StandInInterpreters none;
        EXPECT_EQ(runToEnd(r, t), kPythonNoPython);
        EXPECT_EQ(r.logText(),
                  "Python: no Python 3 found. Install it from your system's package manager (sudo apt install "
                  "python3), or set its path in the Python tab.\n");
        Timeline out;
        sleepSeconds(0.75);
        r.evaluate(t, 0, out);
        EXPECT_EQ(r.pyState, kPythonNoPython);  // the same input is not tried again
    }
    // The extra spaces mean nothing to Python but change the text, which is enough to make it a
    // new input.
    t.py = "pass  \n";
    EXPECT_EQ(runToEnd(r, t), kPythonDone);
}

TEST(PythonJob, InterpreterFailuresWithStandIns) {
    // The first argument tells the two calls apart: the version probe passes --version, while the
    // real run passes the path of the runner script.
    StandInInterpreters interpreters;
    // Answers the version test, then fails when it runs the script.
    interpreters.add("python3", "if [ \"$1\" = --version ]; then echo 'Python 3.11.2'; exit 0; fi\n"
                                "echo 'PROGRESS 0 1' >&2; echo 'cannot run here' >&2; exit 3");
    ScriptRunner failing;
    Timeline t = pythonComp("pass\n");
    EXPECT_EQ(runToEnd(failing, t), kPythonFailed);
    EXPECT_EQ(failing.logText(), "Python error:\ncannot run here\n");
    EXPECT_EQ(runFilesLeft(), 0);

    // Answers the version test and removes itself: it cannot be started.
    interpreters.add("python3", "if [ \"$1\" = --version ]; then echo 'Python 3.11.2'; /bin/rm -f \"$0\"; exit 0; fi");
    // A new runner is needed because the failing one has already tried this same input and would
    // not start it again.
    ScriptRunner vanished;
    EXPECT_EQ(runToEnd(vanished, t), kPythonFailed);
    EXPECT_EQ(vanished.logText().rfind("Python: cannot start python3", 0), 0u) << vanished.logText();
    EXPECT_EQ(runFilesLeft(), 0);
}

TEST(PythonJob, AHangingInterpreterNeverHoldsUpTheEditor) {
    StandInInterpreters interpreters;
    interpreters.add("python3", "exec /bin/sleep 60");
    ScriptRunner r;
    Timeline t = pythonComp("pass\n");
    t.css = "shape { opacity: 0.5 }";
    Timeline out;
    r.evaluate(t, 0, out);
    r.pySeenTime -= 1.0;
    double start = steadySeconds();
    r.evaluate(t, 0, out);  // starts the run; the version probe goes on in the background
    EXPECT_LT(steadySeconds() - start, 1.0);
    EXPECT_EQ(r.pyState, kPythonRunning);
    // Gives the background work time to get into the version probe, so that switching off meets a
    // probe under way.
    sleepSeconds(0.2);
    t.pyOn = false;
    start = steadySeconds();
    r.evaluate(t, 0, out);
    EXPECT_LT(steadySeconds() - start, 0.3);
    EXPECT_EQ(r.pyState, kPythonIdle);
    EXPECT_EQ(runFilesLeft(), 0);

    // Run again and left alone: the probe gives up after its time and the run
    // ends as NoPython.
    t.pyOn = true;
    // Forgets that this input was already started. Without it the unchanged input would count as
    // done and no second run would begin.
    r.pyStartedHash = 0;
    EXPECT_EQ(runToEnd(r, t), kPythonNoPython);
    EXPECT_EQ(r.logText(), std::string(pythonMissingMessage()) + "\n");
    EXPECT_EQ(runFilesLeft(), 0);
}

TEST(PythonJob, AnInputFileThatCannotBeWrittenStartsNoRun) {
    // The next names tempFilePath hands out are taken by folders, so writing
    // the composition script fails.
    const std::string probe = tempFilePath("probe");
    // The number is cut out of the probe's own name. In a name ending in "_41_probe", counterAt is
    // the place of "_probe", counterStart that of "41", next becomes 42 and prefix ends just
    // before the number.
    const size_t counterAt = probe.rfind("_probe");
    const size_t counterStart = probe.rfind('_', counterAt - 1) + 1;
    const int next = std::stoi(probe.substr(counterStart, counterAt - counterStart)) + 1;
    const std::string prefix = probe.substr(0, counterStart);
    // Twelve numbers in a row are taken, so the write still fails if a few other names are handed
    // out first.
    for (int i = next; i < next + 12; ++i)
        std::filesystem::create_directory(prefix + std::to_string(i) + "_py_composition.py");
    ScriptRunner r;
    Timeline t = pythonComp("pass\n");
    EXPECT_EQ(runToEnd(r, t), kPythonFailed);
    EXPECT_EQ(r.logText().rfind("Python: cannot write ", 0), 0u) << r.logText();
    // These folders have "_py_" in their names as well and would be counted by runFilesLeft, so
    // they go before the last check.
    for (int i = next; i < next + 12; ++i) std::filesystem::remove(prefix + std::to_string(i) + "_py_composition.py");
    EXPECT_EQ(runFilesLeft(), 0);
}

}  // namespace
