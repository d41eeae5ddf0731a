// Film look figures: bake time by table size and thread count, the main
// thread's cost of a request with a large measured-look stock, and the time
// from a changed slider value to the baked look being ready to show.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "app/film_looks.h"
#include "film/film_library.h"
#include "film/film_look.h"
#include "film/film_look_baker.h"

namespace {

FilmStock demo(const char* id) {
    FilmStock s;
    std::string error;
    loadFilmStockFile(std::string(OXTALINE_DEMO_STOCKS_DIR) + "/" + id + ".json", s, error);
    return s;
}

FilmStock identityLut(int f) {
    FilmStock s;
    s.id = "big";
    s.sourcePath = "/stocks/big.json";
    s.type = FilmStockType::Lut;
    s.lutSize = f;
    s.lutData.reserve(static_cast<size_t>(f) * f * f * 3);
    for (int b = 0; b < f; ++b)
        for (int g = 0; g < f; ++g)
            for (int r = 0; r < f; ++r)
                for (int v : {r, g, b}) s.lutData.push_back(static_cast<float>(v) / static_cast<float>(f - 1));
    return s;
}

// Negative and print, the full spectral path.
void BakeNegativeAndPrint(benchmark::State& state) {
    static const FilmStock negative = demo("demo_colour_negative");
    static const FilmStock print = demo("demo_colour_print");
    FilmBakeParams params;
    params.tableSize = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    std::vector<float> table;
    for (auto _ : state) {
        bakeFilmLook(negative, &print, params, table, nullptr, threads);
        benchmark::DoNotOptimize(table.data());
    }
    state.counters["cells"] = static_cast<double>(params.tableSize) * params.tableSize * params.tableSize;
}
BENCHMARK(BakeNegativeAndPrint)
    ->ArgsProduct({{17, 33, 65}, {1, 8}})
    ->ArgNames({"size", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What a slider frame costs the main thread: one request copying a stock whose
// table is 65 cubed (3.3 MB) under the baker's lock.
void RequestWithLargeLutStock(benchmark::State& state) {
    const FilmStock big = identityLut(65);
    FilmLookBaker baker;
    FilmBakeParams params;
    params.tableSize = 17;
    uint64_t key = 1;
    for (auto _ : state) {
        baker.request(-1, big, nullptr, params, key += 2);
    }
    BakeResult r;
    while (baker.poll(r)) {
    }
}
BENCHMARK(RequestWithLargeLutStock)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A changed printing value to a baked 33-cubed look arriving through poll, the
// way the main loop sees it (the texture upload follows on the main thread).
void SliderChangeToBakedLook(benchmark::State& state) {
    FilmLibrary library;
    library.stocks = {demo("demo_colour_negative"), demo("demo_colour_print")};
    FilmSettings film;
    film.enabled = true;
    film.spectral.enabled = true;
    film.spectral.negative = "demo_colour_negative";
    film.spectral.print = "demo_colour_print";
    FilmLookBaker baker;
    FilmLookCache cache;
    unsigned next = 1;
    const auto make = [&](const std::vector<float>&, int) { return next++; };
    const auto drop = [](unsigned) {};
    float value = 0;
    for (auto _ : state) {
        film.spectral.printerR = (value += 0.5f);
        FilmBakeParams params;
        const FilmStock* n = nullptr;
        const FilmStock* p = nullptr;
        const uint64_t key = filmLookKey(film, library, params, n, p);
        useFilmLook(cache, baker, -1, key, n, p, params);
        while (!takeBakedLooks(cache, baker, make, drop)) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}
BENCHMARK(SliderChangeToBakedLook)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
