// Two gestures of the track area on the real App at 1600 x 900 in the video
// mode, each against the same frame without it, all in one run:
// - `LinkDragFrame`: a frame of a running link drag (the rope stepped and
//   drawn, the drop tooltip, the pulsing sockets) with the mouse swinging
//   over empty lanes, against the same mouse motion with the button up; the
//   rope's own step and drawing are timed alone beside them.
// - `TransitionPayloadFrame`: a frame carrying a transition from the
//   library over a seam of a 5,000-clip timeline (the seam looked up and the
//   drop preview drawn every frame), against the same frame with nothing
//   carried plus `findSeam` for the same point alone.
// Wall time per frame includes the wait for the presented frame (about
// 17 ms on the virtual display), so the main thread's processor time stands
// beside it; the targets are read on the processor times.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include <glad/gl.h>

#include "app/app.h"
#include "app/ui_item_log.h"
#include "bench/cpu_clocks.h"
#include "imgui_internal.h"
#include "tests/ui/ui_driver.h"
#include "video_ui/inspector/inspector_tabs.h"

namespace {

struct FrameCost {
    double wallMs = 0, cpuMs = 0;
};

struct TrackAreaBench {
    ui_test::AppSession session;
    App& app = session.app;
    VideoMode& vm = session.app.videoMode;
    ui_test::UiDriver ui{session.app};
    int tick = 0;
    int dirtyFrames = 0;  // measured frames that began with a preview render pending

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
        // A frame whose picture is the same as the last one is not presented
        // again: a dot in the corner changing every frame makes every
        // measured frame, with and without the gesture, a presented one.
        std::function<void()> timeline = app.extraInterface;
        app.extraInterface = [this, timeline] {
            if (timeline) timeline();
            ++tick;
            ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(1, 1),
                                                          tick % 2 == 0 ? 0xFF000000 : 0xFF010101);
        };
        ui.step(2);
        return true;
    }
    void finish() {
        app.extraInterface = nullptr;
        app.shutdown();
    }
    const TrackGeometry& g() const { return vm.timelineWindow.trackView; }

    // n frames, the mouse moved to one of two points in turn each frame.
    FrameCost swing(int n, ImVec2 a, ImVec2 b) {
        FrameCost cost;
        for (int i = 0; i < n; ++i) {
            dirtyFrames += vm.playback.previewDirty ? 1 : 0;
            const double c0 = threadCpuSeconds();
            const double w0 = wallSeconds();
            ui.moveTo(i % 2 == 0 ? a : b);
            glFinish();
            cost.wallMs += (wallSeconds() - w0) * 1e3;
            cost.cpuMs += (threadCpuSeconds() - c0) * 1e3;
        }
        cost.wallMs /= n;
        cost.cpuMs /= n;
        return cost;
    }
    // Settles the preview so that the measured frames render none.
    void settle() {
        for (int i = 0; i < 200 && vm.playback.previewDirty; ++i) ui.step();
        ui.step(5);
    }
};

void LinkDragFrame(benchmark::State& state) {
    TrackAreaBench b;
    if (!b.start()) {
        state.SkipWithError("start-up failed");
        return;
    }
    b.vm.addAdjustmentLayer();
    b.vm.selection.clear();
    b.settle();
    int dragged = -1;
    for (size_t i = 0; i < b.vm.timeline.tracks.size(); ++i) {
        const Track& t = b.vm.timeline.tracks[i];
        if (t.kind == kTrackVideo && !b.vm.timeline.hasAdjustmentClip(t)) dragged = static_cast<int>(i);
    }
    if (dragged < 0) {
        state.SkipWithError("no plain video layer");
        return;
    }
    const ImVec2 handle(b.g().headerRight - 14, b.g().rowTop(dragged) + 11);
    // Over empty lanes of the dragged layer's row, away from the handle.
    const float y = b.g().rowTop(dragged) + b.g().rowH * 0.5f;
    const ImVec2 left(b.g().headerRight + 300, y), right(b.g().headerRight + 420, y);

    FrameCost plain, dragging;
    double ropeStepUs = 0, ropeDrawUs = 0;
    int64_t dragFrames = 0;
    int scrolled = 0;
    for (auto _ : state) {
        b.ui.moveTo(left);
        b.settle();
        plain = b.swing(300, left, right);

        b.ui.moveTo(handle);
        b.ui.step();
        b.ui.mouseDown();
        for (int i = 1; i <= 6; ++i) b.ui.moveTo(ImVec2(handle.x + 50.0f * i, handle.y + 1.0f * i));
        b.ui.step(2);
        if (b.vm.timelineWindow.linkDragTrack == 0) {
            state.SkipWithError("the link drag did not start");
            return;
        }
        const float scrollBefore = b.vm.timelineWindow.scroll, scrollYBefore = b.vm.timelineWindow.scrollY;
        dragging = b.swing(300, left, right);
        scrolled += b.vm.timelineWindow.scroll != scrollBefore || b.vm.timelineWindow.scrollY != scrollYBefore ? 1 : 0;
        dragFrames += b.vm.timelineWindow.linkDragTrack != 0 ? 300 : 0;
        b.ui.moveTo(ImVec2(b.g().headerRight + 300, b.g().top - 8));
        b.ui.mouseUp();
        b.ui.step(60);

        // The rope alone: a step of a held rope, and its drawing.
        constexpr int kRuns = 2000;
        const ImVec2 anchor = handle;
        double c0 = threadCpuSeconds();
        for (int i = 0; i < kRuns; ++i) b.vm.stepRope(anchor, i % 2 == 0 ? left : right, false, 1.0f / 60);
        ropeStepUs = (threadCpuSeconds() - c0) * 1e6 / kRuns;
        ImDrawList list(ImGui::GetDrawListSharedData());
        c0 = threadCpuSeconds();
        for (int i = 0; i < kRuns; ++i) {
            list._ResetForNewFrame();
            list.PushClipRectFullScreen();
            b.vm.drawRope(&list, 1.0f);
        }
        ropeDrawUs = (threadCpuSeconds() - c0) * 1e6 / kRuns;
        list._ClearFreeMemory();
        b.vm.timelineWindow.ropePoints.clear();
        b.vm.timelineWindow.ropePrev.clear();
        state.SetIterationTime((plain.wallMs + dragging.wallMs) * 300 / 1000.0);
    }
    state.counters["plain_ms"] = plain.wallMs;
    state.counters["plain_cpu_ms"] = plain.cpuMs;
    state.counters["drag_ms"] = dragging.wallMs;
    state.counters["drag_cpu_ms"] = dragging.cpuMs;
    state.counters["cpu_ratio"] = plain.cpuMs > 0 ? dragging.cpuMs / plain.cpuMs : 0;  // target at most 1.1
    state.counters["rope_step_us"] = ropeStepUs;
    state.counters["rope_draw_us"] = ropeDrawUs;
    // The least the drag can cost: the plain frame plus the rope alone.
    state.counters["limit_cpu_ratio"] =
        plain.cpuMs > 0 ? (plain.cpuMs + (ropeStepUs + ropeDrawUs) / 1000.0) / plain.cpuMs : 0;
    state.counters["drag_frames"] = static_cast<double>(dragFrames);
    state.counters["scrolled"] = scrolled;               // 0: the lanes stayed put during the drag
    state.counters["preview_pending"] = b.dirtyFrames;  // 0: no preview render in the measured frames
    b.finish();
}
BENCHMARK(LinkDragFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr int kLayers = 50;
constexpr int64_t kClipFrames = 25;

// 5,000 picture clips end to end on 50 video layers: a seam every 25 frames.
void fillClips(VideoMode& vm) {
    vm.newDefaultTimeline();
    vm.timeline.tracks.clear();
    for (int i = 0; i < kLayers; ++i) vm.timeline.addTrack("V" + std::to_string(i + 1), kTrackVideo);
    for (Track& track : vm.timeline.tracks)
        for (int k = 0; k < 5000 / kLayers; ++k) {
            Clip c;
            c.id = vm.timeline.takeId();
            c.name = "Clip " + std::to_string(c.id);
            c.start = k * kClipFrames;
            c.length = kClipFrames;
            track.clips.push_back(std::move(c));
        }
    vm.selection.clear();
    vm.playback.previewDirty = true;
}

void TransitionPayloadFrame(benchmark::State& state) {
    TrackAreaBench b;
    if (!b.start()) {
        state.SkipWithError("start-up failed");
        return;
    }
    fillClips(b.vm);
    b.vm.inspectorState.inspectorTabRequest = kTabTransitions;
    b.ui.step(3);
    // About 100 clips in view, the rows in the middle of the list.
    const TrackGeometry& g = b.g();
    int rows = 0;
    for (int i = 0; i < g.rows; ++i) rows += g.rowInView(i) ? 1 : 0;
    b.vm.timelineWindow.scroll = 0;
    b.vm.timelineWindow.scrollY = (g.totalH - g.avail) * 0.5f;
    b.vm.timelineWindow.zoomPxPerFrame = g.laneW / (100.0f / static_cast<float>(std::max(rows, 1)) * kClipFrames);
    b.settle();
    int row = -1;
    for (int i = 0; i < g.rows && row < 0; ++i)
        if (g.rowTop(i) >= g.top && g.rowTop(i) + g.rowH <= g.bottom) row = i;
    if (row < 0) {
        state.SkipWithError("no row in view");
        return;
    }
    // Two points either side of the cut nearest the middle of the lanes,
    // both finding it.
    const float y = g.rowTop(row) + g.rowH * 0.5f;
    const int64_t seamFrame =
        (g.frameAt((g.headerRight + g.lanesRight) * 0.5f) + kClipFrames / 2) / kClipFrames * kClipFrames;
    const auto at = [&](int64_t frame) { return ImVec2(g.x(frame), y); };
    const ImVec2 a = at(seamFrame - 1), c = at(seamFrame + 1);

    const ui_log::Item* source = nullptr;
    for (const ui_log::Item& it : ui_log::lastFrameItems())
        if (it.window.rfind("##timeline/##inspector", 0) == 0 && it.label == "Wipe") source = &it;
    if (!source) {
        state.SkipWithError("the library row was not found");
        return;
    }
    const ImVec2 from((source->x0 + source->x1) * 0.5f, (source->y0 + source->y1) * 0.5f);

    FrameCost plain, carrying;
    double seamUs = 0;
    int carried = 0, previewVertices = 0, seamsFound = 0, scrolled = 0;
    for (auto _ : state) {
        b.ui.moveTo(a);
        b.settle();
        plain = b.swing(300, a, c);

        constexpr int kRuns = 2000;
        int found = 0;
        const double c0 = threadCpuSeconds();
        for (int i = 0; i < kRuns; ++i) {
            int clipA = 0, clipB = 0;
            int64_t f0 = 0, f1 = 0;
            found += b.vm.findSeam(row, i % 2 == 0 ? seamFrame - 1 : seamFrame + 1, clipA, clipB, f0, f1) ? 1 : 0;
        }
        seamUs = (threadCpuSeconds() - c0) * 1e6 / kRuns;
        seamsFound = found;

        b.ui.moveTo(from);
        b.ui.step();
        b.ui.mouseDown();
        for (int i = 1; i <= 8; ++i)
            b.ui.moveTo(ImVec2(from.x + (a.x - from.x) * i / 8, from.y + (a.y - from.y) * i / 8));
        b.ui.step(2);
        const ImGuiPayload* payload = ImGui::GetDragDropPayload();
        carried = payload && payload->IsDataType("OX_TRANS") ? 1 : 0;
        const float scrollBefore = b.vm.timelineWindow.scroll;
        carrying = b.swing(300, a, c);
        scrolled = b.vm.timelineWindow.scroll != scrollBefore ? 1 : 0;
        // The drop preview's bar at the cut in the last frame.
        previewVertices = 0;
        for (ImGuiWindow* w : GImGui->Windows)
            if (w->Active && std::string_view(w->Name).rfind("##timeline/##tracks_", 0) == 0)
                for (const ImDrawVert& v : w->DrawList->VtxBuffer) previewVertices += v.col == 0xC83CD2FF ? 1 : 0;
        // Let go outside the lanes: nothing is dropped.
        b.ui.moveTo(ImVec2(1590, 10));
        b.ui.mouseUp();
        b.ui.step(5);
        state.SetIterationTime((plain.wallMs + carrying.wallMs) * 300 / 1000.0);
    }
    const double sum = plain.cpuMs + seamUs / 1000.0;
    state.counters["plain_ms"] = plain.wallMs;
    state.counters["plain_cpu_ms"] = plain.cpuMs;
    state.counters["carry_ms"] = carrying.wallMs;
    state.counters["carry_cpu_ms"] = carrying.cpuMs;
    state.counters["find_seam_us"] = seamUs;
    state.counters["cpu_ratio"] = sum > 0 ? carrying.cpuMs / sum : 0;  // target at most 1.5
    state.counters["carried"] = carried;
    state.counters["preview_vertices"] = previewVertices;  // the bar drawn while carrying
    state.counters["seams_found"] = seamsFound;            // of 2000 look-ups
    state.counters["scrolled"] = scrolled;                 // 0: the lanes stayed put while carrying
    state.counters["preview_pending"] = b.dirtyFrames;
    state.counters["transitions_after"] = static_cast<double>(b.vm.timeline.transitions.size());
    b.finish();
}
BENCHMARK(TransitionPayloadFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
