// The raster cache key of a text layer with 10 animators, computed once per
// composed frame.
#include <benchmark/benchmark.h>

#include "graphics/factories.h"
#include "graphics/graphics_json.h"

namespace {

// Each animator gets its own name, two position keys, and one selector whose offset has two keys,
// so the hash has keyed values to walk in all of them.
Graphics textLayerWithAnimators(int count) {
    Graphics g = makeTextGraphics(1920, 1080, "A title with ten animators on it", false);
    for (int i = 0; i < count; ++i) {
        TextAnimator a;
        a.name = "Animator " + std::to_string(i + 1);
        a.props = 0x22;
        a.posY.setKey(0, -40, 3);
        a.posY.setKey(30, 0, 3);
        TextSelector s;
        s.offset.setKey(0, -25, 0);
        s.offset.setKey(45, 100, 0);
        a.selectors = {s};
        g.text.animators.push_back(a);
    }
    return g;
}

void BM_TextLayerContentHash(benchmark::State& state) {
    const Graphics g = textLayerWithAnimators(10);
    // The layer is built before the loop, so only hashing is timed; DoNotOptimize keeps the unused
    // result from being optimised away.
    for (auto _ : state) benchmark::DoNotOptimize(graphicsContentHash(g, {}));
    state.SetLabel("per frame, 10 animators");
}
BENCHMARK(BM_TextLayerContentHash)->Unit(benchmark::kMicrosecond);

}  // namespace
