// The CSS engine and the script runner: parsing sheets of 100 to 10,000
// rules against one pass that only splits the text at braces and
// semicolons, evaluating a 20-rule sheet over 10 to 1,000 active layers, and
// the runner's CSS evaluation against a plain copy of the same timeline.
#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "graphics/factories.h"
#include "scripting/css_sheet.h"
#include "scripting/script_runner.h"

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Rules of the kinds a motion-graphics sheet holds, every tenth a keyframe list.
std::string sheetOf(int rules) {
    std::string css = "/* generated */\n";
    for (int i = 0; i < rules; ++i) {
        const std::string n = std::to_string(i);
        if (i % 10 == 9) {
            css += "@keyframes k" + n + " { from { opacity: 0; transform: translateY(20px) } 50% { opacity: .8 } "
                   "to { opacity: 1; transform: none } }\n";
        } else {
            css += "text.title" + n + ", #layer-" + n + " { opacity: 0.9; transform: translateX(10px) rotate(" + n +
                   "deg) scale(1.1); color: rgb(255 128 0 / 50%); animation: k" + std::to_string(i / 10 * 10 + 9) +
                   " 2s ease-in-out " + std::to_string(i % 3) + "s both }\n";
        }
    }
    return css;
}

// The cheapest reading of the same text: one walk cutting it at "{", "}" and ";".
size_t splitAtBracesAndSemicolons(const std::string& text, std::vector<std::string>& pieces) {
    pieces.clear();
    size_t from = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '{' || c == '}' || c == ';') {
            pieces.emplace_back(text, from, i - from);
            from = i + 1;
        }
    }
    pieces.emplace_back(text, from);
    return pieces.size();
}

void BM_CssSheetParse(benchmark::State& state) {
    const std::string text = sheetOf(static_cast<int>(state.range(0)));
    std::vector<std::string> pieces;
    double split = 0;
    int splitRuns = 0;
    for (int r = 0; r < 20; ++r) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(splitAtBracesAndSemicolons(text, pieces));
        split += secondsSince(start);
        ++splitRuns;
    }
    double total = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        CssSheet sheet;
        sheet.parse(text);
        total += secondsSince(start);
        ++runs;
        benchmark::DoNotOptimize(sheet.rules.data());
    }
    state.counters["ratio"] = (total / static_cast<double>(runs)) / (split / splitRuns);
    state.counters["us_per_rule"] = 1e6 * total / static_cast<double>(runs) / static_cast<double>(state.range(0));
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_CssSheetParse)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Text and shape layers over the whole first 100 frames, with the classes the
// sheet below picks them by. They overlap on one track, which the evaluation
// does not mind.
Timeline layeredTimeline(int layers) {
    Timeline t;
    const int track = t.addTrack("V1", kTrackVideo);
    for (int i = 0; i < layers; ++i) {
        Clip c;
        c.id = t.takeId();
        c.name = "Layer " + std::to_string(i);
        c.length = 100;
        c.gfx = i % 2 ? makeShapeGraphics(1920, 1080, kShapeRectangle) : makeTextGraphics(1920, 1080, "Title", false);
        c.classes = i % 3 == 0 ? "title" : (i % 3 == 1 ? "lower" : "card");
        t.tracks[static_cast<size_t>(track)].clips.push_back(std::move(c));
    }
    return t;
}

// 20 rules: type, class and id selectors, static values and two animations.
const char* const kTwentyRules = R"(
@keyframes rise { from { opacity: 0; transform: translateY(40px) } to { opacity: 1; transform: none } }
@keyframes pulse { 0%, 100% { transform: scale(1) } 50% { transform: scale(1.2) } }
text { color: #ffffff; letter-spacing: 0.02em }
shape { fill: hsl(210, 80%, 50%); stroke: white; stroke-width: 2px }
.title { animation: rise 1s ease-out both }
.lower { animation: pulse 2s ease-in-out infinite }
.card { opacity: 0.8; border-radius: 12px }
text.title { font-size: 120% }
shape.card { width: 300px; height: 120px }
#layer-1 { left: 10% }
#layer-2 { top: 20% }
#layer-3 { transform: rotate(5deg) }
#layer-4 { opacity: .5 }
#layer-5 { visibility: hidden }
layer { volume: 0.5 }
* { --anchorX: 0 }
text.lower { animation: rise 1.5s 0.2s linear forwards, pulse 1s steps(4) infinite }
shape.title { transform: translate(5px, 5px) scale(0.9) }
.title.card { display: none }
text.card { content: 'Card' }
)";

void BM_CssSheetEvaluate(benchmark::State& state) {
    const Timeline t = layeredTimeline(static_cast<int>(state.range(0)));
    CssSheet sheet;
    sheet.parse(kTwentyRules);
    int64_t frame = 0;
    double total = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::string log;
        LayerOverridesMap m = sheet.evaluate(t, frame, &log);
        total += secondsSince(start);
        ++runs;
        benchmark::DoNotOptimize(m);
        frame = (frame + 1) % 100;
    }
    state.counters["us_per_layer"] = 1e6 * total / static_cast<double>(runs) / static_cast<double>(state.range(0));
}
BENCHMARK(BM_CssSheetEvaluate)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_ScriptRunnerCssAgainstCopy(benchmark::State& state) {
    Timeline t = layeredTimeline(static_cast<int>(state.range(0)));
    t.css = kTwentyRules;
    double copy = 0;
    int copyRuns = 0;
    for (int r = 0; r < 10; ++r) {
        const auto start = std::chrono::steady_clock::now();
        Timeline plain = t;
        copy += secondsSince(start);
        ++copyRuns;
        benchmark::DoNotOptimize(plain.tracks.data());
    }
    ScriptRunner runner;
    Timeline out;
    runner.evaluate(t, 0, out);  // the parse happens once, outside the timing
    double total = 0;
    int64_t runs = 0;
    int64_t frame = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        runner.evaluate(t, frame, out);
        total += secondsSince(start);
        ++runs;
        frame = (frame + 1) % 100;
    }
    state.counters["copy_ms"] = 1e3 * copy / copyRuns;
    state.counters["ratio"] = (total / static_cast<double>(runs)) / (copy / copyRuns);
}
BENCHMARK(BM_ScriptRunnerCssAgainstCopy)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
