// Film Profile Builder figures: the colour chart fit by patch count against
// its anchor, one dense solve of the same n x n system, and the datasheet
// profile writer on a full draft.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "film/builder/chart_fit.h"
#include "film/builder/datasheet_profile.h"

namespace {

// The fixed seed makes the pairs repeat from run to run, so the fit and the solve get identical
// patches for the same n, and a smaller chart is the start of a larger one.
std::vector<PatchPair> chartPatches(int n) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> within(0.05f, 0.95f);
    std::vector<PatchPair> pairs(n);
    for (PatchPair& p : pairs)
        for (int c = 0; c < 3; ++c) {
            p.reference[c] = within(random);
            // A smooth curve on each channel alone: a reference of 0.5 becomes about 0.443.
            p.film[c] = std::pow(p.reference[c], 1.1f) * 0.95f;
        }
    return pairs;
}

void FitColourChart(benchmark::State& state) {
    const std::vector<PatchPair> pairs = chartPatches(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ChartFit fit;
        std::string error;
        benchmark::DoNotOptimize(fitColourChart(pairs, 0.02f, fit, error));
    }
}
BENCHMARK(FitColourChart)->Arg(24)->Arg(288)->Arg(1600)->Unit(benchmark::kMillisecond);

// The anchor: one solve of the fit's kernel system of the same size.
void ChartKernelSolve(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    const std::vector<PatchPair> pairs = chartPatches(static_cast<int>(n));
    std::vector<double> kernel(n * n);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j) {
            double d = 0;
            for (int c = 0; c < 3; ++c) d += std::pow(pairs[i].reference[c] - pairs[j].reference[c], 2);
            // Nearness falls with squared distance: 0.08 apart gives exp(-1), about 0.37. The
            // diagonal comes to 1.02, and that extra 0.02 keeps the system solvable even when two
            // patches nearly coincide.
            kernel[i * n + j] = std::exp(-d / 0.08) + (i == j ? 0.02 : 0.0);
        }
    for (auto _ : state) {
        // Each solve starts from a new copy of the kernel, and the copying is timed too: 1600
        // patches mean 2,560,000 doubles, about 20 MB.
        std::vector<double> m = kernel, rhs(n, 0.1);
        benchmark::DoNotOptimize(solveLinearSystem(m, rhs, static_cast<int>(n)));
    }
}
BENCHMARK(ChartKernelSolve)->Arg(24)->Arg(288)->Arg(1600)->Unit(benchmark::kMillisecond);

void WriteDatasheetProfileFullDraft(benchmark::State& state) {
    DatasheetDraft draft;
    draft.name = "Bench 200";
    for (int slot : {CurveR, CurveG, CurveB}) {
        Trace& t = draft.traces[slot];
        for (int i = 0; i <= 200; ++i) {
            t.xs.push_back(-3.5f + 0.02f * static_cast<float>(i));
            // An S-curve between 0.2 and 2.7 that passes 1.45 at x = -1.5; it reads the x just
            // pushed, so the order of the two pushes matters.
            t.ys.push_back(0.2f + 2.5f / (1.0f + std::exp(-2.0f * (t.xs.back() + 1.5f))));
        }
    }
    draft.traces[DyeMinimum] = Trace{{380, 780}, {0.2f, 0.05f}};
    // Runs once before the loop, so the timing covers the writer alone.
    draft.fillGenericData();
    for (auto _ : state) {
        nlohmann::json doc;
        std::string error;
        benchmark::DoNotOptimize(writeDatasheetProfile(draft, doc, error));
    }
}
BENCHMARK(WriteDatasheetProfileFullDraft)->Unit(benchmark::kMicrosecond);

} // namespace
