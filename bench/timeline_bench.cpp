// Editing a large timeline: 5,000 clips on 20 tracks, each clip with a few keys
// and a graded look, and a transition at every tenth cut. Every edit of the
// video editor first pushes a whole copy onto the history, so the copy (the
// undo snapshot) matters as much as the edit itself.
#include <malloc.h>

#include <chrono>

#include <benchmark/benchmark.h>

#include "timeline/timeline.h"
#include "timeline/timeline_history.h"

namespace {

constexpr int kTracks = 20;
constexpr int kClipsPerTrack = 250;
constexpr int64_t kClipLength = 50;

Clip takeClip(int track, int i) {
    Clip c;
    c.path = "/media/footage/take_" + std::to_string(track) + "_" + std::to_string(i) + ".mov";
    c.name = "take " + std::to_string(i);
    c.length = kClipLength;
    c.srcDuration = 120.0;
    c.srcW = 1920;
    c.srcH = 1080;
    c.graded = i % 4 == 0;
    if (c.graded) c.grade.write().temp = static_cast<float>(i % 9) * 5.0f; // a grade of its own
    c.params[kParamOpacity].setKey(0, 0.0f, kEaseInOut);
    c.params[kParamOpacity].setKey(10, 1.0f, kEaseInOut);
    c.params[kParamScale].setKey(20, 1.2f, kEaseLinear);
    return c;
}

Timeline buildTimeline(int tracks, int clipsPerTrack) {
    Timeline tl;
    for (int t = 0; t < tracks; ++t) tl.addTrack("", kTrackVideo);
    for (int t = 0; t < tracks; ++t) {
        int32_t previous = 0;
        for (int i = 0; i < clipsPerTrack; ++i) {
            const int32_t id = tl.addClip(t, takeClip(t, i), i * kClipLength);
            if (previous && i % 10 == 0) tl.addTransition(previous, id, kTransitionDissolve, 12);
            previous = id;
        }
    }
    return tl;
}

const Timeline& bigTimeline() {
    static const Timeline timeline = buildTimeline(kTracks, kClipsPerTrack);
    return timeline;
}

// Building a timeline clip by clip, as an import or a script does: the clips
// made beforehand, so only addClip is timed. Arguments: clips, tracks. The
// anchor in the same iteration (untimed by the runner, counter
// plain_vector_ms): the same clips moved onto plain vectors, one a track, in
// order, which is the least any container of these clips in order costs; its
// growth from 5,000 to 20,000 clips is the limit of the memory they fill.
void BM_TimelineAddClips(benchmark::State& state) {
    const int clips = static_cast<int>(state.range(0));
    const int trackCount = static_cast<int>(state.range(1));
    const int perTrack = clips / trackCount;
    const auto makeClips = [&] {
        std::vector<Clip> made;
        made.reserve(static_cast<size_t>(clips));
        for (int i = 0; i < clips; ++i) made.push_back(takeClip(i % trackCount, i / trackCount));
        return made;
    };
    double oursSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Timeline tl;
        for (int t = 0; t < trackCount; ++t) tl.addTrack("", kTrackVideo);
        std::vector<Clip> made = makeClips();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < clips; ++i)
            benchmark::DoNotOptimize(
                tl.addClip(i % trackCount, std::move(made[static_cast<size_t>(i)]), (i / trackCount) * kClipLength));
        oursSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        tl = Timeline();
        made = makeClips();
        {
            std::vector<std::vector<Clip>> plain(static_cast<size_t>(trackCount));
            const auto plainStart = std::chrono::steady_clock::now();
            for (int i = 0; i < clips; ++i) plain[static_cast<size_t>(i % trackCount)].push_back(std::move(made[static_cast<size_t>(i)]));
            plainSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - plainStart).count();
            benchmark::DoNotOptimize(plain.data());
        }
        made.clear();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["clips"] = clips;
    state.counters["perTrack"] = perTrack;
    state.counters["ours_ms"] = 1000.0 * oursSeconds / n;
    state.counters["plain_vector_ms"] = 1000.0 * plainSeconds / n;
    state.counters["ratio"] = oursSeconds / plainSeconds;
}

// A ripple move of a track's head clip to its end, at a given count of clips
// a track (20 tracks).
void BM_TimelineRippleMoveOf(benchmark::State& state) {
    const Timeline built = buildTimeline(kTracks, static_cast<int>(state.range(0)));
    Timeline tl = built;
    for (auto _ : state) {
        state.PauseTiming();
        tl = built;
        const int32_t id = tl.tracks[kTracks / 2].clips[0].id;
        state.ResumeTiming();
        benchmark::DoNotOptimize(tl.rippleMoveClip(id, kTracks / 2, state.range(0) * kClipLength));
    }
}

// A clip in the middle of the middle track.
int32_t middleClip(const Timeline& tl) { return tl.tracks[kTracks / 2].clips[kClipsPerTrack / 2].id; }

void BM_TimelineSplit(benchmark::State& state) {
    Timeline tl = bigTimeline();
    for (auto _ : state) {
        state.PauseTiming();
        tl = bigTimeline();
        const int32_t id = middleClip(tl);
        const int64_t at = tl.findClip(id)->start + kClipLength / 2;
        state.ResumeTiming();
        benchmark::DoNotOptimize(tl.splitClip(id, at));
    }
}

void BM_TimelineRippleMove(benchmark::State& state) {
    Timeline tl = bigTimeline();
    for (auto _ : state) {
        state.PauseTiming();
        tl = bigTimeline();
        const int32_t id = tl.tracks[kTracks / 2].clips[0].id;
        state.ResumeTiming();
        // From the head of the track to its end: every other clip of the track moves.
        benchmark::DoNotOptimize(tl.rippleMoveClip(id, kTracks / 2, kClipsPerTrack * kClipLength));
    }
}

// A snapshot while the history is filling: a copy into fresh memory.
void BM_TimelineUndoSnapshot(benchmark::State& state) {
    const Timeline& tl = bigTimeline();
    TimelineHistory history;
    for (auto _ : state) {
        history.push(tl);
        if (history.undoStates.size() >= 10) {
            state.PauseTiming();
            history.undoStates.clear();
            state.ResumeTiming();
        }
    }
}

// A snapshot into a full history, which reuses the dropped oldest state.
void BM_TimelineUndoSnapshotFullHistory(benchmark::State& state) {
    const Timeline& tl = bigTimeline();
    TimelineHistory history;
    for (size_t i = 0; i < TimelineHistory::kMaxUndo; ++i) history.push(tl);
    for (auto _ : state) history.push(tl);
}

void BM_TimelineUndo(benchmark::State& state) {
    Timeline current = bigTimeline();
    TimelineHistory history;
    history.push(current);
    for (auto _ : state) {
        // Undo and redo in turn: each copies the whole current timeline once.
        if (!history.undoStates.empty()) history.undo(current);
        else history.redo(current);
    }
}

// Bytes the allocator has handed out, from its arenas and as mapped blocks
// (large vectors such as a track's clips may be mapped on their own).
size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Memory of a full history: 100 snapshots of the timeline, measured as the
// heap in use before and after.
void BM_TimelineHistoryOf100(benchmark::State& state) {
    const Timeline& tl = bigTimeline();
    for (auto _ : state) {
        const size_t before = heapInUse();
        TimelineHistory history;
        for (int i = 0; i < 100; ++i) history.push(tl);
        const size_t after = heapInUse();
        state.counters["MB"] = static_cast<double>(after - before) / (1024.0 * 1024.0);
        state.counters["MB/state"] = static_cast<double>(after - before) / (100.0 * 1024.0 * 1024.0);
    }
    state.counters["sizeof(Clip)"] = static_cast<double>(sizeof(Clip));
}

} // namespace

BENCHMARK(BM_TimelineAddClips)
    ->Args({5000, 1})
    ->Args({20000, 1})
    ->Args({5000, 20})
    ->Args({20000, 20})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_TimelineRippleMoveOf)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_TimelineSplit)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_TimelineRippleMove)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_TimelineUndoSnapshot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimelineUndoSnapshotFullHistory)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_TimelineUndo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimelineHistoryOf100)->Unit(benchmark::kMillisecond)->Iterations(1);
