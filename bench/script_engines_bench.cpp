// The JavaScript and Python engines of compositions: one JavaScript frame over
// 10 to 1,000 layers against building and parsing the same frame JSON alone,
// whole Python runs of 1,000 and 10,000 frames against python3 running an
// empty script, and the input build of a Python run with CSS and JavaScript on.
#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "graphics/factories.h"
#include "media/process.h"
#include "scripting/js_engine.h"
#include "scripting/js_frame.h"
#include "scripting/python_runner.h"
#include "scripting/script_runner.h"
#include "tests/support/temp_folder.h"

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Text and shape layers, one per track, all active over the first `frames` frames.
Timeline layeredComp(int layers, int64_t frames) {
    Timeline t;
    t.length = frames;
    for (int i = 0; i < layers; ++i) {
        Clip c;
        c.name = "Layer " + std::to_string(i);
        c.classes = i % 3 == 0 ? "wave" : "shake";
        c.length = frames;
        c.gfx = i % 2 ? makeTextGraphics(1920, 1080, "Title " + std::to_string(i), false)
                      : makeShapeGraphics(1920, 1080, kShapeRectangle);
        const int32_t track = t.addTrack("V", kTrackVideo);
        t.addClip(track, c, 0);
    }
    return t;
}

// A script that touches every layer, as the layer examples do.
const char* const kEveryLayerScript =
    "function animate(l, t, i) { l.x += wiggle(3, 25, l.id); if (l.hasClass('wave')) l.opacity = 0.5; }";

void BM_RunJsFrame(benchmark::State& state) {
    const int layers = static_cast<int>(state.range(0));
    const Timeline t = layeredComp(layers, 100);
    bool loadError = false;
    std::string messages;
    JsState* js = loadJsState(kEveryLayerScript, loadError, messages);

    // The anchor: the same frame input built, written and parsed again.
    double anchor = 0;
    int anchorRuns = 0;
    for (int r = 0; r < 10; ++r) {
        const auto start = std::chrono::steady_clock::now();
        const std::string text = scriptJsonText(jsFrameInput(t, r, nullptr));
        benchmark::DoNotOptimize(nlohmann::json::parse(text).size());
        anchor += secondsSince(start);
        ++anchorRuns;
    }
    double total = 0;
    int64_t runs = 0;
    int64_t frame = 0;
    for (auto _ : state) {
        LayerOverridesMap out;
        std::string error, console;
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(runJsFrame(js, t, frame++ % 100, nullptr, &out, error, console));
        total += secondsSince(start);
        ++runs;
    }
    resetJsState(&js, nullptr);
    const double perFrame = total / static_cast<double>(runs);
    state.counters["frame_ms"] = 1e3 * perFrame;
    state.counters["json_ms"] = 1e3 * anchor / anchorRuns;
    state.counters["ratio"] = perFrame / (anchor / anchorRuns);
    state.counters["us_per_layer"] = 1e6 * perFrame / layers;
}
BENCHMARK(BM_RunJsFrame)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// Runs python3 on a script with the given arguments; the wall time in seconds.
double timedPython(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"python3"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string out;
    const auto start = std::chrono::steady_clock::now();
    runCapture(argv, out);
    return secondsSince(start);
}

// A whole Python run over 10 layers: the runner script on a written input,
// against python3 running an empty script (its start-up).
void BM_PythonRunFrames(benchmark::State& state) {
    const int64_t frames = state.range(0);
    test_support::TempFolder folder;
    const PythonRunFiles files = pythonRunFiles((folder.path() / "py").string());
    ScriptRunner runner;
    Timeline t = layeredComp(10, frames);
    test_support::writeTextFile(files.composition,
                                "def animate(l, t):\n"
                                "    l.x += wiggle(3, 25, l.id)\n"
                                "    if l.has_class('wave'):\n"
                                "        l.opacity = 0.5 + 0.5 * math.sin(2 * t)\n");
    test_support::writeTextFile(files.input, runner.buildPythonInput(t));
    test_support::writeTextFile(files.runner, pythonRunnerText());
    const std::string empty = (folder.path() / "empty.py").string();
    test_support::writeTextFile(empty, "");

    double startup = 0;
    for (int r = 0; r < 3; ++r) startup += timedPython({empty});
    startup /= 3;
    double total = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        total += timedPython({files.runner, files.composition, files.input, files.output});
        ++runs;
    }
    const double run = total / static_cast<double>(runs);
    state.counters["run_s"] = run;
    state.counters["startup_s"] = startup;
    state.counters["us_per_frame"] = 1e6 * (run - startup) / static_cast<double>(frames);
}
BENCHMARK(BM_PythonRunFrames)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The part of a Python run on the main thread: every frame's CSS, JavaScript
// and layer JSON for 10 layers over 1,000 frames.
void BM_PythonInputBuild(benchmark::State& state) {
    const int64_t frames = 1000;
    ScriptRunner runner;
    Timeline t = layeredComp(10, frames);
    t.css = "@keyframes rise { from { opacity: 0; transform: translateY(60px) } to { opacity: 1 } }\n"
            "text { animation: rise 0.8s ease-out both }\n.shake { transform: rotate(5deg) }\n";
    t.js = kEveryLayerScript;
    t.py = "pass\n";
    Timeline out;
    runner.evaluate(t, 0, out);  // parses the sheet and loads the engine
    double total = 0;
    int64_t runs = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bytes = runner.buildPythonInput(t).size();
        total += secondsSince(start);
        ++runs;
    }
    state.counters["us_per_frame"] = 1e6 * total / static_cast<double>(runs) / frames;
    state.counters["MiB"] = static_cast<double>(bytes) / (1 << 20);
}
BENCHMARK(BM_PythonInputBuild)->Unit(benchmark::kMillisecond);

}  // namespace
