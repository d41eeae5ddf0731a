// Saving and reading back a timeline of 5,000 clips with keyframes.
#include <benchmark/benchmark.h>

#include "timeline/timeline_json.h"

namespace {

// Fills the track directly rather than through addClip, so ids are handed out here: the track
// takes 1 and the clips 2 to clips + 1.
Timeline bigTimeline(int clips) {
    Timeline t;
    Track v;
    v.id = 1;
    for (int i = 0; i < clips; ++i) {
        Clip c;
        c.id = 2 + i;
        c.path = "/media/shot_" + std::to_string(i) + ".mov";
        c.name = "Shot " + std::to_string(i);
        // Clips lie end to end: clip 1 starts at 50, where clip 0 ends.
        c.start = static_cast<int64_t>(i) * 50;
        c.length = 50;
        c.params[kParamOpacity].setKey(0, 0, 3);
        c.params[kParamOpacity].setKey(12, 1, 3);
        c.params[kParamScale].setKey(0, 1, 0);
        c.params[kParamScale].setKey(49, 1.1f, 0);
        c.params[kParamPosX].setKey(10, 0.1f, 5);
        v.clips.push_back(std::move(c));
    }
    t.tracks = {v};
    // One past the last id used: 5,000 clips end at id 5001, so this is 5002.
    t.nextId = clips + 2;
    return t;
}

void BM_TimelineWrite5000(benchmark::State& state) {
    const Timeline t = bigTimeline(5000);
    size_t bytes = 0;
    for (auto _ : state) {
        // Times both building the JSON tree and printing it.
        std::string text = timelineToJson(t).dump();
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_TimelineWrite5000)->Unit(benchmark::kMillisecond);

void BM_TimelineRead5000(benchmark::State& state) {
    const std::string text = timelineToJson(bigTimeline(5000)).dump();
    for (auto _ : state) {
        // A fresh target each pass, so nothing read earlier carries over; its construction and
        // destruction are timed too.
        Timeline t;
        timelineFromJson(nlohmann::json::parse(text), t);
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_TimelineRead5000)->Unit(benchmark::kMillisecond);

}  // namespace
