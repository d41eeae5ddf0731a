// Writing and reading a grade with 8 masks, one of them a 2048 x 1365 painted
// bitmap: the cost of a project save and load (JSON text included), and the
// effect-group test and effect stack frame on that grade, whose anchor is
// GradeWriteUnchanged: --benchmark_filter='GradeWriteUnchanged|EffectGroups|EffectStack'.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "grade/grade_json.h"
#include "imgui.h"
#include "photo_ui/effects/effect_clipboard.h"
#include "photo_ui/effects/effect_groups.h"

namespace {

GradeState gradeWithEightMasks() {
    GradeState g;
    for (int i = 0; i < 8; ++i) {
        Mask& m = g.effects.local.masks.emplace_back();
        m.name = "Mask " + std::to_string(i + 1);
        m.adj.exposure = 0.1f * i;
        MaskPart& p = m.comps.emplace_back();
        p.type = i % 6;  // linear, radial, brush, luminance, colour, depth
        if (i == 2) {
            p.brush = makeBrushData();
            p.brush->w = 2048;
            p.brush->h = 1365;
            p.brush->pixels.assign(static_cast<size_t>(2048) * 1365, 0);
            // Soft round strokes, like painted coverage.
            for (int s = 0; s < 40; ++s) {
                const int cx = (s * 397) % 2048, cy = (s * 211) % 1365, r = 60 + (s * 37) % 90;
                for (int y = std::max(0, cy - r); y < std::min(1365, cy + r); ++y)
                    for (int x = std::max(0, cx - r); x < std::min(2048, cx + r); ++x) {
                        const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                        if (d2 < r * r) {
                            uint8_t& px = p.brush->pixels[static_cast<size_t>(y) * 2048 + x];
                            px = std::max<int>(px, 255 - 255 * d2 / (r * r));
                        }
                    }
            }
            p.brush->serial = 1;
        }
    }
    return g;
}

// Every write compresses the bitmap anew (the state after a stroke).
void GradeWriteAfterPainting(benchmark::State& state) {
    GradeState g = gradeWithEightMasks();
    BrushData& b = *g.effects.local.masks[2].comps[0].brush;
    size_t bytes = 0;
    for (auto _ : state) {
        ++b.serial;
        const std::string text = gradeToJsonValue(g).dump(2);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["text_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(GradeWriteAfterPainting)->Unit(benchmark::kMillisecond);

// An unchanged bitmap reuses its cached text.
void GradeWriteUnchanged(benchmark::State& state) {
    GradeState g = gradeWithEightMasks();
    gradeToJsonValue(g);
    for (auto _ : state) {
        const std::string text = gradeToJsonValue(g).dump(2);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(GradeWriteUnchanged)->Unit(benchmark::kMillisecond);

// Parsing the text and reading it into a default grade (the bitmap inflated).
void GradeRead(benchmark::State& state) {
    const std::string text = gradeToJsonValue(gradeWithEightMasks()).dump(2);
    for (auto _ : state) {
        GradeState g;
        gradeFromJson(nlohmann::json::parse(text), g);
        benchmark::DoNotOptimize(g.effects.local.masks[2].comps[0].brush->pixels.data());
    }
}
BENCHMARK(GradeRead)->Unit(benchmark::kMillisecond);

// The group test after the first call: the bitmap's text comes from its cache
// and the grade is serialised once.
void EffectGroupsActive(benchmark::State& state) {
    GradeState g = gradeWithEightMasks();
    g.grain.amount = 0.3f;
    activeEffectGroups(g);
    uint32_t mask = 0;
    for (auto _ : state) {
        mask = activeEffectGroups(g);
        benchmark::DoNotOptimize(mask);
    }
    state.counters["groups"] = __builtin_popcount(mask);
}
BENCHMARK(EffectGroupsActive)->Unit(benchmark::kMillisecond);

// One interface frame of the effect stack for that grade (no GPU: the frame
// is built and ended, not rendered), with one group parked.
void EffectStackFrame(benchmark::State& state) {
    GradeState g = gradeWithEightMasks();
    g.grain.amount = 0.3f;
    FxStash stash;
    setEffectEnabled(g, stash, 0, false);
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1600, 900);
    io.IniFilename = nullptr;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    activeEffectGroups(g);
    for (auto _ : state) {
        io.DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        ImGui::Begin("Effects###fxpanel");
        benchmark::DoNotOptimize(drawEffectStack(g, stash, "beach"));
        ImGui::End();
        ImGui::EndFrame();
    }
    ImGui::DestroyContext(context);
}
BENCHMARK(EffectStackFrame)->Unit(benchmark::kMillisecond);

}  // namespace
