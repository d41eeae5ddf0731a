// One interface frame of the real App at 1600 x 900 in the video mode with
// the timeline window, its track area holding 500, 5,000 and 20,000 clips
// on 50 layers (half sound layers with waveforms of one real file, every
// clip with two opacity keys and fades), at a zoom showing about 100 clips,
// against the same frame with an empty timeline, all in one run; then the
// same after fitting the whole timeline (every clip of the rows in view on
// screen). Wall time per frame includes the wait for the presented frame
// (about 17 ms on the virtual display), so the main thread's processor time
// stands beside it. No preview is rendered in the measured frames (nothing
// changes in them).
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <string>

#include <glad/gl.h>

#include "bench/cpu_clocks.h"
#include "app/app.h"
#include "imgui_internal.h"
#include "media/process.h"
#include "media/tool_discovery.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_driver.h"

namespace {

constexpr int kLayers = 50;
constexpr int64_t kClipFrames = 25;

struct FrameCost {
    double wallMs = 0, cpuMs = 0;
};

struct TimelineBench {
    ui_test::AppSession session;
    App& app = session.app;
    VideoMode& vm = session.app.videoMode;
    ui_test::UiDriver ui{session.app};
    test_support::TempFolder folder;
    std::string sound;

    bool start() {
        if (!session.started) return false;
        app.idleWait = [](int) {};
        ui.step(3);
        vm.newDefaultTimeline();
        vm.setActive(true);
        ui.step(3);
        const ImGuiWindow* window = ImGui::FindWindowByName("##timeline");
        if (!window || !window->Active) {
            // The App's own layout rectangle for the window.
            app.extraInterface = [this] {
                if (ImGuiWindow* w = ImGui::FindWindowByName("##timeline")) ImGui::BringWindowToDisplayFront(w);
                vm.drawTimelineWindow(ImVec2(0, 601), ImVec2(1600, 299));
            };
            ui.step(2);
        }
        const std::string ffmpeg = findTool("ffmpeg");
        if (ffmpeg.empty()) return false;
        sound = (folder.path() / "sound.wav").string();
        std::string out;
        return runCapture({ffmpeg, "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=220:duration=2,volume=4",
                           sound},
                          out) == 0;
    }

    // n clips spread over the layers, the first half of the layers sound.
    void fill(int clips) {
        vm.newDefaultTimeline();
        vm.timeline.tracks.clear();
        for (int i = 0; i < kLayers; ++i)
            vm.timeline.addTrack((i < kLayers / 2 ? "A" : "V") + std::to_string(i + 1),
                                 i < kLayers / 2 ? kTrackAudio : kTrackVideo);
        const int perLayer = clips / kLayers;
        for (int t = 0; t < kLayers; ++t) {
            Track& track = vm.timeline.tracks[static_cast<size_t>(t)];
            track.clips.reserve(static_cast<size_t>(perLayer));
            for (int k = 0; k < perLayer; ++k) {
                Clip c;
                c.id = vm.timeline.takeId();
                c.name = "Clip " + std::to_string(c.id);
                c.start = k * kClipFrames;
                c.length = kClipFrames;
                c.fadeIn = 4;
                c.fadeOut = 6;
                c.params[kParamOpacity].keys = {{3, 0.0f}, {20, 1.0f}};
                if (track.kind == kTrackAudio) {
                    c.audio = true;
                    c.hasAudio = true;
                    c.path = sound;
                    c.srcDuration = 2;
                    c.srcIn = static_cast<double>(k % 3) * 0.2;
                }
                track.clips.push_back(std::move(c));
            }
        }
        vm.selection.clear();
        vm.playback.previewDirty = true;
    }

    // The view over the middle rows (sound and picture layers) at a zoom
    // showing about `visibleClips` clips, or fitted to the whole timeline.
    void view(int visibleClips, bool fit) {
        ui.step(2);
        const TrackGeometry& g = vm.timelineWindow.trackView;
        int rows = 0;
        for (int i = 0; i < g.rows; ++i) rows += g.rowInView(i) ? 1 : 0;
        vm.timelineWindow.scroll = 0;
        vm.timelineWindow.scrollY = (g.totalH - g.avail) * 0.5f;
        if (fit) {
            const ImGuiWindow* window = ImGui::FindWindowByName("##timeline");
            const float w = window ? window->ContentRegionRect.GetWidth() : 1588;
            vm.timelineWindow.zoomPxPerFrame =
                std::max(0.03f, w * 0.8f / static_cast<float>(std::max<int64_t>(1, vm.timeline.duration())));
        } else {
            const float perRow = static_cast<float>(visibleClips) / static_cast<float>(std::max(rows, 1));
            vm.timelineWindow.zoomPxPerFrame = g.laneW / (perRow * static_cast<float>(kClipFrames));
        }
        // Let the sound load and the preview settle.
        for (int i = 0; i < 400; ++i) {
            ui.step();
            const std::shared_ptr<AudioSource> s = vm.audio.findSource(sound);
            if ((!s || s->ready) && i > 10) break;
        }
        ui.step(5);
    }

    int clipsDrawn() const {
        const TrackGeometry& g = vm.timelineWindow.trackView;
        int n = 0;
        for (int i = 0; i < static_cast<int>(vm.timeline.tracks.size()); ++i) {
            if (!g.rowInView(i)) continue;
            for (const Clip& c : vm.timeline.tracks[static_cast<size_t>(i)].clips)
                if (g.x(c.start + c.length) >= g.headerRight && g.x(c.start) <= g.lanesRight) ++n;
        }
        return n;
    }

    FrameCost frames(int n) {
        FrameCost cost;
        for (int i = 0; i < n; ++i) {
            const double c0 = (threadCpuSeconds() * 1e3);
            const auto t0 = std::chrono::steady_clock::now();
            ui.step();
            glFinish();
            cost.wallMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            cost.cpuMs += (threadCpuSeconds() * 1e3) - c0;
        }
        cost.wallMs /= n;
        cost.cpuMs /= n;
        return cost;
    }
};

void TimelineWindowFrame(benchmark::State& state) {
    TimelineBench b;
    if (!b.start()) {
        state.SkipWithError("start-up or the sound file failed");
        return;
    }
    const int sizes[] = {500, 5000, 20000};
    FrameCost empty, zoomed[3], fitted[3];
    int drawn[3] = {}, fitDrawn[3] = {};
    int64_t dirtyBefore = 0;
    for (auto _ : state) {
        b.vm.newDefaultTimeline();
        b.view(100, false);
        dirtyBefore += b.vm.playback.previewDirty ? 1 : 0;
        empty = b.frames(60);
        double total = empty.wallMs;
        for (int s = 0; s < 3; ++s) {
            b.fill(sizes[s]);
            b.view(100, false);
            drawn[s] = b.clipsDrawn();
            dirtyBefore += b.vm.playback.previewDirty ? 1 : 0;
            zoomed[s] = b.frames(60);
            b.view(0, true);
            fitDrawn[s] = b.clipsDrawn();
            dirtyBefore += b.vm.playback.previewDirty ? 1 : 0;
            fitted[s] = b.frames(60);
            total += zoomed[s].wallMs + fitted[s].wallMs;
        }
        state.SetIterationTime(total / 1000.0);
    }
    state.counters["empty_ms"] = empty.wallMs;
    state.counters["empty_cpu_ms"] = empty.cpuMs;
    const char* names[] = {"500", "5000", "20000"};
    for (int s = 0; s < 3; ++s) {
        const std::string n = names[s];
        state.counters["c" + n + "_ms"] = zoomed[s].wallMs;
        state.counters["c" + n + "_cpu_ms"] = zoomed[s].cpuMs;
        state.counters["c" + n + "_drawn"] = drawn[s];
        state.counters["fit" + n + "_ms"] = fitted[s].wallMs;
        state.counters["fit" + n + "_cpu_ms"] = fitted[s].cpuMs;
        state.counters["fit" + n + "_drawn"] = fitDrawn[s];
    }
    state.counters["cpu_ratio_20000_500"] = zoomed[0].cpuMs > 0 ? zoomed[2].cpuMs / zoomed[0].cpuMs : 0;
    // Sets of frames that started with a preview render pending (should be 0).
    state.counters["preview_pending"] = static_cast<double>(dirtyBefore);
    b.app.extraInterface = nullptr;
    b.app.shutdown();
}
BENCHMARK(TimelineWindowFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
