// Clip editing in the track area's lanes, on the press and drag rules and the
// edit commands of a real VideoMode without a window (the mouse as the
// record the interface fills each frame; no drawing, no preview render),
// each beside the model's own work it cannot avoid, in the same run:
// - one drag-update step of a running move with the magnet on, at 500, 5,000
//   and 20,000 clips, against the two Timeline::snapFrame calls that step
//   makes over the same clips (both ends of the moved clip);
// - the first-change step of a move (the press's timeline goes onto the undo
//   list) against VideoMode::pushUndo of the same timeline;
// - pasting 500 clips onto empty layers against Timeline::addClip of the same
//   clips onto the same empty layers.
// Times are the calling thread's processor time (the machine may be shared).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/cpu_clocks.h"
#include "tests/support/temp_folder.h"
#include "video_ui/video_mode.h"

namespace {

constexpr int kVideoLayers = 10;
constexpr int64_t kClipFrames = 25;
constexpr int64_t kGap = 25;  // between clips of a layer, so edges do not touch

Clip benchClip(int i) {
    Clip c;
    c.name = "take " + std::to_string(i);
    c.path = "/media/footage/take_" + std::to_string(i) + ".mov";
    c.length = kClipFrames;
    c.srcDuration = 120.0;
    c.params[kParamOpacity].setKey(0, 0.0f, kEaseInOut);
    c.params[kParamOpacity].setKey(10, 1.0f, kEaseInOut);
    return c;
}

// `clips` clips spread over the video layers, each layer's clips kGap apart.
void fillTimeline(VideoMode& vm, int clips) {
    vm.timeline = Timeline{};
    vm.history = TimelineHistory{};
    for (int t = 0; t < kVideoLayers; ++t) vm.timeline.addTrack("", kTrackVideo);
    for (int i = 0; i < clips; ++i) {
        const int track = i % kVideoLayers;
        const int64_t start = static_cast<int64_t>(i / kVideoLayers) * (kClipFrames + kGap);
        vm.timeline.addClip(track, benchClip(i), start);
    }
}

struct DragRig {
    test_support::ScopedDataHome home;
    VideoMode vm;
    TrackGeometry g;
    int track = 0;
    int64_t endFrame = 0;  // past every clip

    explicit DragRig(int clips) {
        fillTimeline(vm, clips);
        vm.timelineWindow.magnet = true;
        vm.timelineWindow.zoomPxPerFrame = 4;
        vm.playhead = 0;
        endFrame = vm.timeline.duration() + 200;
        // The lanes show the free frames past the last clip; every row fits.
        const float scroll = static_cast<float>(endFrame) * vm.timelineWindow.zoomPxPerFrame;
        g = trackGeometry(0, 0, 1600, 800, kVideoLayers, vm.timelineWindow.zoomPxPerFrame, scroll, 0);
        Clip moved = benchClip(clips);
        const int32_t id = vm.timeline.addClip(track, moved, endFrame + 40);
        (void)id;
    }
    LaneInput at(int64_t frame, bool pressed, bool down) const {
        LaneInput in;
        in.x = g.headerRight + static_cast<float>(frame) * g.zoom - g.scroll + g.zoom * 0.5f;
        in.y = g.rowTop(track) + g.rowH * 0.5f;
        in.pressed = pressed;
        in.down = down;
        in.travelSq = pressed ? 0 : 1000;
        return in;
    }
    // Presses on the middle of the clip past the others.
    void press() {
        vm.lanePress(g, at(endFrame + 50, true, true));
        vm.updateClipDrag(g, at(endFrame + 50, false, true));
    }
    void release(int64_t frame) { vm.updateClipDrag(g, at(frame, false, false)); }
};

void ClipDragStep(benchmark::State& state) {
    const int clips = static_cast<int>(state.range(0));
    DragRig rig(clips);
    rig.press();
    // Alternate between two places 30 frames apart: every step moves the clip.
    int64_t frames[2] = {rig.endFrame + 80, rig.endFrame + 110};
    rig.vm.updateClipDrag(rig.g, rig.at(frames[0], false, true));
    int k = 1;
    double stepSeconds = 0;
    int64_t steps = 0;
    for (auto _ : state) {
        const LaneInput in = rig.at(frames[k & 1], false, true);
        const double t0 = threadCpuSeconds();
        rig.vm.updateClipDrag(rig.g, in);
        const double t1 = threadCpuSeconds();
        state.SetIterationTime(t1 - t0);
        stepSeconds += t1 - t0;
        ++steps;
        ++k;
    }
    if (rig.vm.timelineWindow.dragMode != 2 ||
        rig.vm.timeline.findClip(rig.vm.timelineWindow.dragClip)->start < rig.endFrame)
        state.SkipWithError("the drag did not run as a move");
    rig.release(frames[k & 1]);

    // The two snaps a step makes (Timeline::snapFrame at the reach of the
    // zoom, through the same call the step uses), over the same clips.
    int64_t sink = 0;
    const int reps = static_cast<int>(std::clamp<int64_t>(steps, 50, 100000));
    const int dragged = rig.vm.timelineWindow.dragClip;
    const double s0 = threadCpuSeconds();
    for (int i = 0; i < reps; ++i) {
        const int64_t want = frames[i & 1];
        bool h = false;
        sink += rig.vm.snapTimelineFrame(want, dragged, &h);
        sink += rig.vm.snapTimelineFrame(want + kClipFrames, dragged, &h);
    }
    const double snapSeconds = (threadCpuSeconds() - s0) / reps;
    benchmark::DoNotOptimize(sink);
    const double step = steps > 0 ? stepSeconds / static_cast<double>(steps) : 0;
    state.counters["step_us"] = step * 1e6;
    state.counters["two_snaps_us"] = snapSeconds * 1e6;
    state.counters["ratio"] = snapSeconds > 0 ? step / snapSeconds : 0;
    state.counters["step_ns_per_clip"] = step * 1e9 / clips;
}
BENCHMARK(ClipDragStep)->Arg(500)->Arg(5000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void ClipDragFirstChange(benchmark::State& state) {
    const int clips = static_cast<int>(state.range(0));
    DragRig rig(clips);
    double firstSeconds = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        rig.vm.history = TimelineHistory{};
        rig.press();
        const LaneInput in = rig.at(rig.endFrame + 80, false, true);
        const double t0 = threadCpuSeconds();
        rig.vm.updateClipDrag(rig.g, in);
        const double t1 = threadCpuSeconds();
        state.SetIterationTime(t1 - t0);
        firstSeconds += t1 - t0;
        ++runs;
        if (rig.vm.history.undoStates.size() != 1) state.SkipWithError("the first change recorded no step");
        // Back to the press's layout for the next round.
        rig.release(rig.endFrame + 80);
        rig.vm.undo();
    }
    // pushUndo of the same timeline in the same round (press, the measured
    // call, release, undo), so both copies meet the heap in the same state.
    const int reps = static_cast<int>(std::clamp<int64_t>(runs, 10, 1000));
    double pushSeconds = 0;
    for (int i = 0; i < reps; ++i) {
        rig.vm.history = TimelineHistory{};
        rig.press();
        const double p0 = threadCpuSeconds();
        rig.vm.pushUndo();
        pushSeconds += threadCpuSeconds() - p0;
        rig.release(rig.endFrame + 50);
        rig.vm.undo();
    }
    pushSeconds /= reps;
    const double first = runs > 0 ? firstSeconds / static_cast<double>(runs) : 0;
    state.counters["first_change_us"] = first * 1e6;
    state.counters["push_undo_us"] = pushSeconds * 1e6;
    state.counters["ratio"] = pushSeconds > 0 ? first / pushSeconds : 0;
}
BENCHMARK(ClipDragFirstChange)->Arg(500)->Arg(5000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void PasteClips500(benchmark::State& state) {
    constexpr int kClips = 500;
    test_support::ScopedDataHome home;
    VideoMode vm;
    fillTimeline(vm, kClips);
    vm.selection.clear();
    for (const Track& t : vm.timeline.tracks)
        for (const Clip& c : t.clips) vm.selection.push_back(c.id);
    vm.copyClips(true);  // the clips go to the clipboard and their layers are left empty
    const Timeline emptyLayers = vm.timeline;
    const int64_t at = vm.timelineWindow.clipboardStart;
    double pasteSeconds = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        vm.timeline = emptyLayers;
        vm.history = TimelineHistory{};
        const double t0 = threadCpuSeconds();
        vm.pasteClips(at, -1);
        const double t1 = threadCpuSeconds();
        state.SetIterationTime(t1 - t0);
        pasteSeconds += t1 - t0;
        ++runs;
        if (vm.selection.size() != static_cast<size_t>(kClips)) state.SkipWithError("not every clip was pasted");
    }
    // Timeline::addClip of the same clips onto the same empty layers.
    const int reps = static_cast<int>(std::clamp<int64_t>(runs, 5, 200));
    double addSeconds = 0;
    for (int r = 0; r < reps; ++r) {
        Timeline tl = emptyLayers;
        const double t0 = threadCpuSeconds();
        for (const ClipboardClip& e : vm.timelineWindow.clipClipboard)
            tl.addClip(tl.trackIndex(e.sourceTrack), e.clip, at + (e.clip.start - vm.timelineWindow.clipboardStart));
        addSeconds += threadCpuSeconds() - t0;
        benchmark::DoNotOptimize(tl);
    }
    addSeconds /= reps;
    const double paste = runs > 0 ? pasteSeconds / static_cast<double>(runs) : 0;
    state.counters["paste_us"] = paste * 1e6;
    state.counters["add_clip_us"] = addSeconds * 1e6;
    state.counters["ratio"] = addSeconds > 0 ? paste / addSeconds : 0;
}
BENCHMARK(PasteClips500)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
