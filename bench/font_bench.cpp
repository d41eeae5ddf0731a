// The first load of a font (file read, face information, the table check and
// the metrics pass) against reading the same file's bytes, and the installed-
// font scan against a plain recursive listing of the same folders, in the same
// run (counter "ratio"). Fixture folders hold hard links to one real font, so
// 4,000 files cost no disk space.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "render/text/font_cache.h"
#include "render/text/font_guard.h"
#include "render/text/system_fonts.h"

namespace fs = std::filesystem;

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A private folder removed at exit; HOME and XDG_DATA_HOME point into it so
// the scan sees only Debian's fonts and the fixture folder.
struct BenchFolder {
    fs::path root;
    BenchFolder() {
        char pattern[] = "/tmp/oxtaline-font-bench-XXXXXX";
        root = mkdtemp(pattern);
        setenv("HOME", (root / "home").c_str(), 1);
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    }
    ~BenchFolder() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};
BenchFolder& benchFolder() {
    static BenchFolder folder;
    return folder;
}

const char* fontFor(int which) {
    return which == 0 ? "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
                      : OXTALINE_FONTS_DIR "/IBMPlexSans-Regular.ttf";
}

// Every iteration loads the font under a name of its own, so each is a first load.
void FirstLoadFont(benchmark::State& state) {
    const fs::path source = fontFor(static_cast<int>(state.range(0)));
    if (!fs::exists(source)) {
        state.SkipWithError("font missing");
        return;
    }
    const fs::path folder = benchFolder().root / ("load" + std::to_string(state.range(0)));
    fs::create_directories(folder);
    double loadTotal = 0, readTotal = 0;
    int n = 0;
    for (auto _ : state) {
        const fs::path path = folder / ("copy" + std::to_string(n++) + ".ttf");
        fs::create_hard_link(source, path);
        std::vector<uint8_t> bytes;
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(tyv::readFontFileBytes(path.string(), bytes));
        const double read = secondsSince(start);
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(tyv::loadFont(path.string()));
        const double load = secondsSince(start);
        state.SetIterationTime(load);
        loadTotal += load;
        readTotal += read;
    }
    state.SetLabel(source.filename().string());
    state.counters["load_ms"] = 1000 * loadTotal / n;
    state.counters["read_ms"] = 1000 * readTotal / n;
    state.counters["ratio"] = loadTotal / readTotal;
}
BENCHMARK(FirstLoadFont)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

size_t listRecursively(const std::vector<std::string>& folders) {
    size_t files = 0;
    for (const auto& folder : folders) {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec))
            if (it->is_regular_file()) ++files;
    }
    return files;
}

void ScanSystemFonts(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const fs::path folder = benchFolder().root / ("scan" + std::to_string(count));
    fs::create_directories(folder);
    for (int i = 0; i < count; ++i) {
        const fs::path sub = folder / ("sub" + std::to_string(i % 10));
        fs::create_directories(sub);
        fs::create_hard_link(fontFor(0), sub / ("f" + std::to_string(i) + ".ttf"));
    }
    tyv::addFontFolder(folder.string());
    const std::vector<std::string> folders = tyv::fontScanFolders();
    double scanTotal = 0, listTotal = 0;
    size_t listed = 0;
    int n = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        listed = tyv::scanSystemFonts(true).size();
        const double scan = secondsSince(start);
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(listRecursively(folders));
        listTotal += secondsSince(start);
        scanTotal += scan;
        state.SetIterationTime(scan);
        ++n;
    }
    fs::remove_all(folder);
    state.counters["listed"] = double(listed);
    state.counters["scan_ms"] = 1000 * scanTotal / n;
    state.counters["list_ms"] = 1000 * listTotal / n;
    state.counters["us_per_file"] = 1e6 * scanTotal / n / double(listed);
    state.counters["ratio"] = scanTotal / listTotal;
}
BENCHMARK(ScanSystemFonts)->Arg(100)->Arg(1000)->Arg(4000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
