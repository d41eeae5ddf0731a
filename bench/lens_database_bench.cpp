// The lens database: loading Debian's lensfun folder against python3's
// ElementTree parsing the same files, matching every camera of that data with
// a typical lens string against a plain scan for an equal normalised name, and
// a frame of the App with the lens list open and searched against a frame with
// a slider held. Each runs with its anchor in the same run; counters give both
// and the ratio.
#include <benchmark/benchmark.h>

#include <glad/gl.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "lens/lens_database.h"
#include "lens/lens_matching.h"
#include "media/process.h"
#include "bench/held_slider_anchor.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Seconds python3 takes to parse every .xml file of the folder (best of `runs`).
double pythonParseSeconds(int runs) {
    const std::string script =
        "import glob, time, xml.etree.ElementTree as E\n"
        "files = sorted(glob.glob('" + std::string(kSystemLensfunFolder) + "/*.xml'))\n"
        "best = 1e9\n"
        "for _ in range(" + std::to_string(runs) + "):\n"
        "    t = time.perf_counter()\n"
        "    for f in files: E.parse(f)\n"
        "    best = min(best, time.perf_counter() - t)\n"
        "print(best)\n";
    std::string out;
    if (runCapture({"python3", "-c", script}, out) != 0) return -1;
    return std::atof(out.c_str());
}

}  // namespace

static void LoadLensfunFolder(benchmark::State& state) {
    double best = 1e9;
    size_t lenses = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        LensDatabase db;
        loadLensDatabaseFrom(db, {kSystemLensfunFolder});
        const double ms = millisecondsSince(t0);
        state.SetIterationTime(ms / 1000);
        best = std::min(best, ms);
        lenses = db.lenses.size();
    }
    const double python = pythonParseSeconds(5) * 1000;
    if (python <= 0) return state.SkipWithError("python3 failed");
    state.counters["ours_ms"] = best;
    state.counters["python_etree_ms"] = python;
    state.counters["ratio"] = best / python;
    state.counters["lenses"] = static_cast<double>(lenses);
}
BENCHMARK(LoadLensfunFolder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

static void MatchEveryCamera(benchmark::State& state) {
    LensDatabase db;
    loadLensDatabaseFrom(db, {kSystemLensfunFolder});
    if (db.cameras.empty()) return state.SkipWithError("no lensfun data");
    std::vector<LensCameraData> pictures;
    for (const CameraRecord& camera : db.cameras) {
        LensCameraData data;
        data.make = camera.maker;
        data.model = camera.model;
        data.lens = "18-55mm f/3.5-5.6";
        data.focal = 35;
        pictures.push_back(data);
    }
    double ours = 0, scan = 0;
    long matched = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (const LensCameraData& p : pictures) {
            const CameraRecord* body = db.findCamera(p.make, p.model);
            matched += matchCameraLens(db, p, body ? body->mount : std::string()) >= 0;
        }
        const double ms = millisecondsSince(t0);
        ours += ms;
        // The anchor: one pass over the lens list comparing normalised names.
        t0 = Clock::now();
        for (const LensCameraData& p : pictures) {
            const std::string wanted = normalizeLensName(p.lens);
            int found = -1;
            for (size_t i = 0; i < db.lenses.size() && found < 0; ++i)
                if (normalizeLensName(db.lenses[i].model) == wanted) found = static_cast<int>(i);
            benchmark::DoNotOptimize(found);
        }
        scan += millisecondsSince(t0);
        state.SetIterationTime(ms / 1000);
    }
    const double calls = static_cast<double>(pictures.size()) * static_cast<double>(state.iterations());
    state.counters["match_us_per_call"] = ours * 1000 / calls;
    state.counters["scan_us_per_call"] = scan * 1000 / calls;
    state.counters["ratio"] = ours / scan;
    state.counters["matched"] = static_cast<double>(matched) / static_cast<double>(state.iterations());
}
BENCHMARK(MatchEveryCamera)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

static void LensListFrame(benchmark::State& state) {
    ui_test::AppSession session;
    if (!session.started) return state.SkipWithError("start-up failed");
    App& app = session.app;
    ui_test::UiDriver ui(app);
    bench_support::showGreyPicture(app, ui);
    const auto frame = [&] { return bench_support::timedFrame(ui); };
    const double held = bench_support::heldSliderMs(ui);
    if (held < 0) return state.SkipWithError("black-point slider not found");

    // The lens correction panel open at the top, its lens list open with a search.
    const auto clickItem = [&](const char* label) {
        const ui_log::Item* it = bench_support::revealControlsItem(app, ui, label);
        if (!it) return false;
        ui.moveTo(ImVec2((it->x0 + it->x1) / 2, (it->y0 + it->y1) / 2));
        ui.mouseDown();
        ui.mouseUp();
        ui.step(2);
        return true;
    };
    if (!clickItem("LENS CORRECTION") || !clickItem("##lplens"))
        return state.SkipWithError("lens list not found");
    ui.type("canon 50");
    // A blinking text cursor changes the picture twice a second and makes those
    // frames present; the held slider presents none, so the blink stays off.
    ImGui::GetIO().ConfigInputTextCursorBlink = false;
    ui.step(3);
    double listed = 0;
    const auto presentedBefore = app.presentedFrames;
    for (auto _ : state) {
        const double ms = frame();
        listed += ms;
        state.SetIterationTime(ms / 1000);
    }
    listed /= static_cast<double>(state.iterations());
    state.counters["lens_list_ms"] = listed;
    state.counters["held_slider_ms"] = held;
    state.counters["ratio"] = listed / held;
    state.counters["presented"] = static_cast<double>(app.presentedFrames - presentedBefore);
    app.shutdown();
}
BENCHMARK(LensListFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
