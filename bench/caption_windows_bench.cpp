// The Caption style window on the real App at 1600 x 900 in the video mode:
// one interface frame with an unchanged preview against the same frame with a
// new preview rendering (counters `unchanged_ms`, `new_render_ms`, and
// `unchanged_renders`, which must stay 0); and a frame with the Typeface list
// open over 4,000 installed fonts and a filter typed against the same frame
// with the list closed (counters `list_open_ms`, `list_closed_ms`, `ratio`).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <glad/gl.h>

#include "app/app.h"
#include "imgui_internal.h"
#include "render/text/font_cache.h"
#include "render/text/system_fonts.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_driver.h"

namespace {

struct CaptionWindowBench {
    ui_test::AppSession session;
    App& app = session.app;
    VideoMode& vm = session.app.videoMode;
    ui_test::UiDriver ui{session.app};

    bool start() {
        if (!session.started) return false;
        app.idleWait = [](int) {};
        ui.step(3);
        vm.newDefaultTimeline();
        vm.setActive(true);
        vm.addCaptionAt(0, -1, "A caption of two lines,\nset for the bench");
        vm.selection.clear();
        vm.captionWindows.captionStyleOpen = true;
        ui.step(5);
        return true;
    }
    // Mean milliseconds of one App iteration over n frames.
    double frames(int n, const std::function<void()>& before = {}) {
        double total = 0;
        for (int i = 0; i < n; ++i) {
            if (before) before();
            const auto t0 = std::chrono::steady_clock::now();
            ui.step();
            glFinish();
            total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        }
        return total / n;
    }
    const ui_log::Item* item(const std::string& prefix, const char* label) const {
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.window.rfind(prefix, 0) == 0 && it.id == ImHashStr(label, 0, ImHashStr(it.window.c_str())))
                return &it;
        return nullptr;
    }
    bool click(const ui_log::Item* it) {
        if (!it) return false;
        ui.moveTo(ImVec2((it->x0 + it->x1) * 0.5f, (it->y0 + it->y1) * 0.5f));
        ui.step(2);
        ui.mouseDown();
        ui.mouseUp();
        ui.step(2);
        return true;
    }
};

void CaptionStyleWindowFrame(benchmark::State& state) {
    CaptionWindowBench b;
    if (!b.start()) {
        state.SkipWithError("start-up failed");
        return;
    }
    double unchanged = 0, fresh = 0;
    int64_t unchangedRenders = 0;
    bool toggle = false;
    for (auto _ : state) {
        const int64_t before = b.vm.captionWindows.previewRenders;
        unchanged = b.frames(20);
        unchangedRenders = b.vm.captionWindows.previewRenders - before;
        // A new zoom gives a new key: every frame renders the preview again.
        fresh = b.frames(20, [&] {
            toggle = !toggle;
            b.vm.captionWindows.previewZoom = toggle ? 1.02f : 1.0f;
        });
        state.SetIterationTime((unchanged + fresh) / 1000.0);
    }
    state.counters["unchanged_ms"] = unchanged;
    state.counters["new_render_ms"] = fresh;
    state.counters["unchanged_renders"] = static_cast<double>(unchangedRenders);
    b.app.shutdown();
}
BENCHMARK(CaptionStyleWindowFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void TypefaceListFrame(benchmark::State& state) {
    // 4,000 installed fonts: hard links of one face in a registered folder.
    test_support::TempFolder fonts;
    const std::string face = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(face)) {
        state.SkipWithError("no DejaVu Sans to link");
        return;
    }
    for (int i = 0; i < 4000; ++i)
        std::filesystem::create_hard_link(face, fonts.file("face-" + std::to_string(i) + ".ttf"));
    CaptionWindowBench b;
    if (!b.start()) {
        state.SkipWithError("start-up failed");
        return;
    }
    tyv::addFontFolder(fonts.path().string());
    const size_t installed = tyv::scanSystemFonts(true).size();
    double open = 0, closed = 0;
    for (auto _ : state) {
        closed = b.frames(20);
        if (!b.click(b.item("Caption style/##right", "Typeface"))) {
            state.SkipWithError("Typeface combo not found");
            return;
        }
        if (!b.ui.click("", "##ff")) {
            state.SkipWithError("filter field not found");
            return;
        }
        b.ui.type("sans");
        open = b.frames(20);
        b.ui.pressKey(ImGuiKey_Escape);
        b.ui.step(2);
        state.SetIterationTime((open + closed) / 1000.0);
    }
    state.counters["installed_fonts"] = static_cast<double>(installed);
    state.counters["list_open_ms"] = open;
    state.counters["list_closed_ms"] = closed;
    state.counters["ratio"] = closed > 0 ? open / closed : 0;
    b.app.shutdown();
}
BENCHMARK(TypefaceListFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
