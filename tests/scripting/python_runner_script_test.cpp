// The built-in runner script run by the real python3 on hand-made input: the
// layer API, the result rules, progress lines, seeding, helpers and failures.
#include "scripting/python_runner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "media/process.h"
#include "tests/support/temp_folder.h"

namespace {

using nlohmann::json;

// Tests the runner script without a ScriptRunner: runRunner writes a composition script and a JSON
// input to a temporary folder, runs python3 on them and returns the exit code, the result file and
// standard error. The input comes from threeLayerInput, whose ids, track numbers and start values
// the expected results refer to. The result is a list with one entry per frame, from which frameOf
// takes one, and values a script cannot return that way are read from standard error. The last
// test needs no interpreter and checks only how progress and error lines are read.
struct RunnerRun {
    int code = -1;
    std::string output;  // the output file's text
    std::string errors;  // standard error
};

RunnerRun runRunner(const std::string& script, const json& input) {
    test_support::TempFolder folder;
    const PythonRunFiles files = pythonRunFiles((folder.path() / "py").string());
    test_support::writeTextFile(files.composition, script);
    test_support::writeTextFile(files.input, input.dump());
    test_support::writeTextFile(files.runner, pythonRunnerText());
    RunnerRun run;
    std::string out;
    // The script takes its paths in this order: composition, input, output. What it prints to
    // standard output lands in out and is not looked at.
    run.code = runCapture({"python3", files.runner, files.composition, files.input, files.output}, out, &run.errors);
    // Must be read here, because the folder and the files in it go away when the function returns.
    run.output = readPrivateFile(files.output);
    return run;
}

json layerJson(int id, const std::string& name, const std::string& type, int index, const std::string& classes,
               json v) {
    std::string cssId;
    // Turns "Bar One" into "bar-one", the form the selector tests look for. The inner cast keeps
    // tolower away from negative values, for which it is undefined.
    for (char c : name) cssId += c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return {{"id", id},      {"name", name},       {"type", type}, {"classes", classes}, {"cssId", cssId},
            {"index", index}, {"start", 0.0},      {"end", 4.0},   {"local", 0.0},       {"v", std::move(v)}};
}

// Frames with the same three layers: a text layer "Counter" on track 3, a
// shape "Bar One" with classes on track 2, a null on track 1.
json threeLayerInput(int frames) {
    json list = json::array();
    list.push_back(layerJson(7, "Counter", "text", 3, "", {{"x", 100.0}, {"y", 50.0}, {"opacity", 1.0}, {"text", "0"}}));
    list.push_back(layerJson(8, "Bar One", "shape", 2, "Wave tall", {{"x", 10.0}, {"y", 20.0}, {"rotation", 0.0}}));
    list.push_back(layerJson(9, "Anchor", "null", 1, "", {{"x", 0.0}, {"y", 0.0}}));
    json input = {{"fps", 25.0}, {"width", 640}, {"height", 360}, {"duration", frames / 25.0}, {"comp", "Comp"}};
    input["frames"] = json::array();
    // Each frame starts from the same layer values, so a difference between frames in the output
    // comes from the script.
    for (int i = 0; i < frames; ++i) input["frames"].push_back({{"time", i / 25.0}, {"frame", i}, {"layers", list}});
    return input;
}

json frameOf(const RunnerRun& run, size_t frame) { return json::parse(run.output).at(frame); }

TEST(PythonRunnerScript, NoEntryFunctionsGiveEmptyFrames) {
    const RunnerRun run = runRunner("x = 1\n", threeLayerInput(3));
    ASSERT_EQ(run.code, 0) << run.errors;
    // A frame in which nothing changed still has its empty list, so positions in the output match
    // frame numbers.
    EXPECT_EQ(json::parse(run.output), json::parse("[[],[],[]]"));
}

TEST(PythonRunnerScript, AssignmentsSetAndAddFollowTheResultRules) {
    // The last write to a value wins, so x is 175 and not 150. The number 2 picks the layer by its
    // index, which is Bar One with id 8, and the two additions sum to 10 + 5 = 15. Anchor is set
    // to the 0 it already has and so is missing from the result altogether.
    const RunnerRun run = runRunner(
        "def update(t):\n"
        "    c = layer('Counter')\n"
        "    c.text = str(frame)\n"
        "    c.x = 150\n"
        "    c.y = True\n"          // a bool is no number
        "    c.opacity = 1.0\n"     // unchanged
        "    c.set('text.fill.r', 0.25).set('x', 175)\n"
        "    b = layer(2)\n"
        "    b.add('shape0.width', 10).add('shape0.width', 5)\n"
        "    b.text = 'ignored'\n"  // not one of its values
        "    layer('Anchor').x = 0\n",
        threeLayerInput(2));
    ASSERT_EQ(run.code, 0) << run.errors;
    // Frame 0 writes the text the layer already has: no "text".
    EXPECT_EQ(frameOf(run, 0), json::parse(R"([{"id":7,"set":{"x":175.0,"text.fill.r":0.25}},
                                               {"id":8,"add":{"shape0.width":15.0}}])"));
    // On frame 1 the text "1" differs from the layer's "0" and is written. It stands beside "set",
    // not inside it.
    EXPECT_EQ(frameOf(run, 1).at(0).at("text"), "1");
}

TEST(PythonRunnerScript, LayerAndLayersMatchByIndexNameSelectorAndId) {
    // Selectors ignore case, so '.wave' finds the class "Wave". A type and a class together must
    // both match: 'text.tall' finds nothing because the layer with the class tall is a shape.
    const RunnerRun run = runRunner(
        "def update(t):\n"
        "    found = [layer(3), layer('Counter'), layer('#bar-one'), layer('bar-one'), layer('.wave'),\n"
        "             layer('shape.tall'), layer('null'), layer('layer.WAVE'), layer(5), layer('text.tall'),\n"
        "             layer('#missing')]\n"
        "    names = [l.name if l else None for l in found]\n"
        "    picked = [len(layers()), len(layers('')), len(layers('*')), len(layers('layer')),\n"
        "              len(layers('shape')), len(layers('.wave.tall')), len(layers('video'))]\n"
        "    layer('Anchor').set('names', 0).text = ''\n"
        "    raise SystemExit(repr((names, picked)))\n",
        threeLayerInput(1));
    // SystemExit with a string makes Python print it to standard error and exit with a failure
    // code. That carries the lists out, so the non-zero code is expected here.
    EXPECT_NE(run.code, 0);
    EXPECT_NE(run.errors.find("(['Counter', 'Counter', 'Bar One', 'Bar One', 'Bar One', 'Bar One', 'Anchor', "
                              "'Bar One', None, None, None], [3, 3, 3, 3, 1, 1, 0])"),
              std::string::npos)
        << run.errors;
}

TEST(PythonRunnerScript, GlobalsTopLevelCodeAndAnimate) {
    const RunnerRun run = runRunner(
        "loads = globals().get('loads', 0) + 1\n"
        "seen = []\n"
        "def update(t):\n"
        "    seen.append(frame)\n"
        "def animate(l, t):\n"
        "    if l.type == 'null':\n"
        "        l.set('info', loads * 1000 + len(seen) * 100 + fps + width / 640 + height / 360)\n"
        "        l.set('clock', t + duration + (1 if comp == 'Comp' else 0))\n"
        "        l.set('times', l.in_point + l.out_point * 10 + l.local_time)\n",
        threeLayerInput(2));
    ASSERT_EQ(run.code, 0) << run.errors;
    // The 1000 shows that the top-level code ran once for both frames. The 200 shows that update
    // had already run for frame 1 when animate was called, as seen then held two entries. The rest
    // is fps 25, 640 / 640 and 360 / 360.
    EXPECT_EQ(frameOf(run, 1).at(0).at("set").at("info"), 1000 + 200 + 25 + 1 + 1);
    // Frame 1 is at 1 / 25 = 0.04 seconds, and two frames last 2 / 25 = 0.08.
    EXPECT_DOUBLE_EQ(frameOf(run, 1).at(0).at("set").at("clock").get<double>(), 0.04 + 0.08 + 1);
    // From layerJson: start 0, plus end 4 times 10, plus local time 0.
    EXPECT_DOUBLE_EQ(frameOf(run, 1).at(0).at("set").at("times").get<double>(), 40.0);
}

TEST(PythonRunnerScript, RandomIsSeededByTheFrame) {
    const std::string script =
        "def animate(l, t):\n"
        "    if l.type == 'null':\n"
        "        l.x += random.uniform(-4, 4)\n";
    // Two separate processes, so equal output cannot come from a generator that carried on.
    const RunnerRun first = runRunner(script, threeLayerInput(3));
    const RunnerRun second = runRunner(script, threeLayerInput(3));
    ASSERT_EQ(first.code, 0) << first.errors;
    EXPECT_EQ(first.output, second.output);
    // Anchor is the only layer changed, hence index 0, and its x starts at 0, so the value is the
    // random offset itself.
    const double x0 = frameOf(first, 0).at(0).at("set").at("x").get<double>();
    const double x1 = frameOf(first, 1).at(0).at("set").at("x").get<double>();
    EXPECT_NE(x0, x1);
    EXPECT_GE(x0, -4.0);
    EXPECT_LE(x0, 4.0);
}

TEST(PythonRunnerScript, ProgressLinesEveryTwentyFifthFrame) {
    const RunnerRun run = runRunner("def update(t):\n    pass\n", threeLayerInput(60));
    ASSERT_EQ(run.code, 0) << run.errors;
    // There is no closing line for frame 60, so the last progress read is 50 / 60 and never 1.
    EXPECT_EQ(run.errors, "PROGRESS 0 60\nPROGRESS 25 60\nPROGRESS 50 60\n");
    float progress = 0;
    ASSERT_TRUE(pythonProgressOf(run.errors, progress));
    EXPECT_FLOAT_EQ(progress, 50.0f / 60.0f);
    EXPECT_EQ(pythonErrorText(run.errors), "");
}

TEST(PythonRunnerScript, HelpersFollowTheirFormulas) {
    const RunnerRun run = runRunner(
        "def update(t):\n"
        "    l = layer('Anchor')\n"
        "    l.set('clamp', clamp(5, 0, 3)).set('lerp', lerp(2, 6, 0.25))\n"
        "    l.set('linear', linear(0.5, 0, 2, 10, 20)).set('linearEqual', linear(0.5, 1, 1, 10, 20))\n"
        "    l.set('ease', ease(0.5, 0, 2, 0, 1)).set('easeEqual', ease(0, 1, 1, 0, 8))\n"
        "    l.set('noise', noise(2.9)).set('wiggle', wiggle(3, 25, 7, 1.5)).set('wiggleNow', wiggle(2, 10))\n"
        "    l.set('missing', 1 if 'easeIn' in globals() or 'seededRandom' in globals() else 0)\n",
        threeLayerInput(3));
    ASSERT_EQ(run.code, 0) << run.errors;
    // Frame 2 is used for its time of 2 / 25 = 0.08, which the wiggle without a time argument
    // depends on.
    const json set = frameOf(run, 2).at(0).at("set");
    // The same formula worked out independently in C++: h gives a fixed value from 0 up to 1 for
    // each whole number, u blends smoothly between two neighbours, and the last step stretches the
    // range to -1 up to 1.
    auto noise = [](double x) {
        auto h = [](double n) {
            const double s = std::sin(127.1 * n + 311.7) * 43758.5453;
            return s - std::floor(s);
        };
        const double i = std::floor(x), f = x - i, u = f * f * (3 - 2 * f);
        return (h(i) + (h(i + 1) - h(i)) * u) * 2 - 1;
    };
    EXPECT_EQ(set.at("clamp"), 3.0);
    EXPECT_EQ(set.at("lerp"), 3.0);
    // 0.5 is a quarter of the way from 0 to 2, so the result is 10 + 0.25 * 10 = 12.5.
    EXPECT_EQ(set.at("linear"), 12.5);
    // With both input bounds at 1 there is no range to divide by. Here linear gives its first
    // output value, 10, while ease below gives its second, 8, although both inputs lie under the
    // bound.
    EXPECT_EQ(set.at("linearEqual"), 10.0);
    EXPECT_DOUBLE_EQ(set.at("ease").get<double>(), 0.25 * 0.25 * 2.5);
    EXPECT_EQ(set.at("easeEqual"), 8.0);
    EXPECT_NEAR(set.at("noise").get<double>(), noise(2.9), 1e-12);
    // The noise is taken at time * frequency + seed * 17.13, here 4.5 + 119.91 = 124.41, and
    // scaled by the amplitude 25.
    EXPECT_NEAR(set.at("wiggle").get<double>(), noise(1.5 * 3 + 7 * 17.13) * 25, 1e-12);
    // Left out, the seed counts as 0 and the time is that of the current frame.
    EXPECT_NEAR(set.at("wiggleNow").get<double>(), noise(0.08 * 2) * 10, 1e-12);
    EXPECT_EQ(set.at("missing"), 0.0);
}

TEST(PythonRunnerScript, FailuresEndWithATracebackAndNanReachesTheFile) {
    const RunnerRun syntax = runRunner("def update(t)\n    pass\n", threeLayerInput(1));
    EXPECT_NE(syntax.code, 0);
    // The name of the composition file has to appear, so that the message points into the user's
    // script and not into the runner.
    EXPECT_NE(syntax.errors.find("composition.py"), std::string::npos) << syntax.errors;
    EXPECT_NE(syntax.errors.find("SyntaxError"), std::string::npos) << syntax.errors;

    const RunnerRun raised = runRunner("def update(t):\n    if frame == 1:\n        raise ValueError('bad frame')\n",
                                       threeLayerInput(3));
    EXPECT_NE(raised.code, 0);
    EXPECT_NE(raised.errors.find("Traceback"), std::string::npos) << raised.errors;
    EXPECT_NE(raised.errors.find("ValueError: bad frame"), std::string::npos) << raised.errors;
    // The failure comes on frame 1, after the progress line of frame 0 was written, so there is a
    // line to filter out.
    EXPECT_EQ(pythonErrorText(raised.errors).find("PROGRESS"), std::string::npos);

    const RunnerRun nan = runRunner("def update(t):\n    layer('Anchor').x = float('nan')\n", threeLayerInput(1));
    // Python writes NaN without an error and exits with 0. It is the JSON parser on the C++ side
    // that refuses the file.
    ASSERT_EQ(nan.code, 0) << nan.errors;
    EXPECT_NE(nan.output.find("NaN"), std::string::npos) << nan.output;
    EXPECT_THROW(json::parse(nan.output), json::parse_error);
}

TEST(PythonRunnerText, ProgressAndErrorLines) {
    float progress = -1;
    EXPECT_FALSE(pythonProgressOf("", progress));
    // A total of 0 is refused, as it would mean a division by zero.
    EXPECT_FALSE(pythonProgressOf("PROGRESS 3 0\n", progress));
    EXPECT_FALSE(pythonProgressOf("PROGRESS x y\n", progress));
    // The last complete line counts: the warning and the cut-off "PROGRESS" at the end are passed
    // over, which leaves 25 / 100.
    EXPECT_TRUE(pythonProgressOf("PROGRESS 0 100\nwarning\nPROGRESS 25 100\nPROGRESS", progress));
    EXPECT_FLOAT_EQ(progress, 0.25f);
    // The last line gets a line break although the input ended without one.
    EXPECT_EQ(pythonErrorText("PROGRESS 0 4\nwarning: a\nPROGRESS 1 4\nlast"), "warning: a\nlast\n");
    EXPECT_EQ(pythonErrorText("PROGRESS\n"), "PROGRESS\n");  // eight characters: not a progress line
}

}  // namespace
