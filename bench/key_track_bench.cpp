// KeyTrack evaluation speed: every animated property of every visible layer is
// evaluated at least once per frame, so this is the inner loop of composing.
#include <cstdint>

#include <benchmark/benchmark.h>

#include "timeline/keys/key_track.h"

namespace {

KeyTrack makeTrack(int keys) {
    KeyTrack t;
    for (int i = 0; i < keys; ++i)
        t.setKey(int64_t{i} * 10, static_cast<float>(i % 7), i % 33 == 5 ? 3 : i % 33);
    for (Keyframe& k : t.keys)
        if (k.frame % 40 == 0) k.ease = 5;  // some custom curves, the costliest kind
    return t;
}

// Evaluations at fractional frames sweeping the whole track, as motion-blur
// sub-frames and scrubbing do.
void BM_KeyTrackSampleAt(benchmark::State& state) {
    const int keys = static_cast<int>(state.range(0));
    const KeyTrack track = makeTrack(keys);
    const double last = static_cast<double>(track.keys.back().frame);
    double f = 0.0;
    const double step = last / 997.0 + 0.013;
    for (auto _ : state) {
        benchmark::DoNotOptimize(track.sampleAt(f));
        f += step;
        if (f > last) f -= last;
    }
    state.counters["evaluations/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                         benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_KeyTrackSampleAt)->Arg(2)->Arg(20)->Arg(2000);
