// The grading panels of film emulation, colour, detail and vignettes on the
// real App at 1600 x 900 with a 2400 x 1600 picture: a frame with every one
// of them open (compare HeldSliderFrame), a camera stock pick to its look on
// screen (compare SliderDragToScreen), and a spectral stock pick to its baked
// look on screen (compare SliderChangeToBakedLook). Run them in one run with
// those anchors: --benchmark_filter='HeldSliderFrame|SliderDragToScreen|SliderChangeToBakedLook|GradingPanels'.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include <glad/gl.h>

#include "app/app.h"
#include "bench/gradient_picture.h"
#include "film/film_library.h"
#include "imgui_internal.h"
#include "tests/ui/ui_driver.h"

namespace {

const char* const kNewPanels[] = {"HSL",        "SPLIT TONING",    "VIGNETTE",   "FILTERS",       "NOISE ANALYSIS",
                                  "SHARPENING", "NOISE REDUCTION", "FILM GRAIN", "FILM EMULATION"};

// An App with a 2400 x 1600 picture and the built pack in its film library.
struct PanelBench {
    ui_test::AppSession session;
    App& app = session.app;
    ui_test::UiDriver ui{session.app};

    bool start() {
        if (!session.started) return false;
        app.idleWait = [](int) {};
        FilmLibrary& library = FilmLibrary::instance();
        const std::vector<std::string> folders = library.folders;
        reloadFilmLibrary(library, folders, OXTALINE_BUILT_PACK);
        const int w = 2400, h = 1600;
        const std::vector<uint8_t> px = gradientPicture(w, h);
        app.pipeline.uploadImage(px.data(), w, h);
        app.needsRedraw = true;
        ui.step(5);
        return true;
    }
    // Unfolds headers of the Controls window through its tree state.
    void open(const char* header) {
        ImGuiWindow* window = ImGui::FindWindowByName("Controls");
        if (window) window->StateStorage.SetInt(ImHashStr(header, 0, window->ID), 1);
    }
    // An item of the Controls window by label, or by the id the label gives.
    const ui_log::Item* find(const char* label) {
        ImGuiWindow* window = ImGui::FindWindowByName("Controls");
        const ImGuiID id = window ? ImHashStr(label, 0, window->ID) : 0;
        for (const ui_log::Item& item : ui_log::lastFrameItems())
            if (item.window == "Controls" && (item.label == label || item.id == id)) return &item;
        return nullptr;
    }
    // Scrolls the Controls window to bring the item to its middle, then clicks it.
    bool press(const char* label) {
        ImGuiWindow* window = ImGui::FindWindowByName("Controls");
        const ui_log::Item* item = find(label);
        if (!window || !item) return false;
        ImGui::SetScrollY(window, window->Scroll.y + item->y0 - (window->Pos.y + window->Size.y / 2));
        ui.step(2);
        item = find(label);
        if (!item) return false;
        ui.moveTo(ImVec2((item->x0 + item->x1) / 2, (item->y0 + item->y1) / 2));
        ui.mouseDown();
        ui.mouseUp();
        return true;
    }
    // Hovers an entry of the open combo list, scrolling the list to it.
    bool hoverEntry(const std::string& label) {
        for (int i = 0; i < 30; ++i) {
            const ui_log::Item* list = nullptr;
            const ui_log::Item* entry = nullptr;
            for (const ui_log::Item& item : ui_log::lastFrameItems()) {
                if (item.window.rfind("##Combo", 0) != 0) continue;
                if (item.label == item.window) list = &item;
                if (item.label == label) entry = &item;
            }
            if (!list) return false;
            if (entry && entry->y0 >= list->y0 && entry->y1 <= list->y1) {
                ui.moveTo(ImVec2((entry->x0 + entry->x1) / 2, (entry->y0 + entry->y1) / 2));
                return true;
            }
            ui.moveTo(ImVec2((list->x0 + list->x1) / 2, (list->y0 + list->y1) / 2));
            // An entry out of sight reports no label: from the top of the list, downwards.
            ui.wheel(i == 0 ? 50.0f : entry && entry->y0 < list->y0 ? 2.0f : -2.0f);
            ui.step();
        }
        return false;
    }
};

}  // namespace

// One frame with every panel of film emulation, colour, detail and vignettes
// open, the black-point slider held.
static void GradingPanelsAllOpenFrame(benchmark::State& state) {
    PanelBench b;
    if (!b.start()) {
        state.SkipWithError("start-up failed");
        return;
    }
    b.app.grade.vignettes.resize(3);
    for (const char* header : kNewPanels) b.open(header);
    b.app.grade.film.enabled = true;
    b.ui.step(3);
    if (!b.ui.hover("Controls", "##blk")) {
        state.SkipWithError("black-point slider not found");
        return;
    }
    b.ui.mouseDown();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        b.ui.step();
        glFinish();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    b.ui.mouseUp();
    b.app.shutdown();
}
BENCHMARK(GradingPanelsAllOpenFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// A camera stock picked in the list to the new parametric look on screen: the
// frame that takes the release and edits the grade, then the frame that shows it.
static void GradingPanelsCameraStockPickToScreen(benchmark::State& state) {
    PanelBench b;
    if (!b.start()) {
        state.SkipWithError("start-up failed");
        return;
    }
    b.open("FILM EMULATION");
    b.ui.step(2);
    int pick = 0;
    for (auto _ : state) {
        state.PauseTiming();
        pick = pick == 1 ? 24 : 1;  // Portra 400 and Tri-X 400 in turn
        const std::string entry = pick == 1 ? "  Portra 400##fs1" : "  Tri-X 400##fs24";
        if (!b.press("##filmstock")) {
            state.SkipWithError("camera stock list not found");
            break;
        }
        b.ui.step();
        if (!b.hoverEntry(entry)) {
            state.SkipWithError("camera stock entry not found");
            break;
        }
        b.ui.mouseDown();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        b.ui.mouseUp();  // the pick
        b.ui.step();     // the render, the frame on screen
        glFinish();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (b.app.grade.film.presetIdx != pick) {
            state.SkipWithError("the pick did not arrive");
            break;
        }
    }
    b.app.shutdown();
}
BENCHMARK(GradingPanelsCameraStockPickToScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// A print stock picked in the spectral section to its baked look on screen.
// Each pick comes with a new exposure, so no look is found in the cache.
static void GradingPanelsSpectralPickToBakedLook(benchmark::State& state) {
    PanelBench b;
    if (!b.start()) {
        state.SkipWithError("start-up failed");
        return;
    }
    FilmSpectral& spectral = b.app.grade.film.spectral;
    b.app.grade.film.enabled = spectral.enabled = true;
    spectral.negative = "demo_colour_negative";
    b.open("FILM EMULATION");
    b.app.needsRedraw = true;
    b.ui.step(3);
    const std::string printEntry = "  Oxtaline Demo Colour Print  (synthetic)##demo_colour_print";
    bool withPrint = false;
    for (auto _ : state) {
        state.PauseTiming();
        while (b.app.filmLookBaker.isBusy() || b.app.filmLookStatus.empty()) b.ui.step();
        withPrint = !withPrint;
        if (!b.press("##specprint")) {
            state.SkipWithError("print list not found");
            break;
        }
        b.ui.step();
        if (!b.hoverEntry(withPrint ? printEntry : "None (scan / invert)")) {
            state.SkipWithError("print entry not found");
            break;
        }
        b.ui.mouseDown();
        spectral.ev += 0.01f;
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        b.ui.mouseUp();  // the pick
        do b.ui.step();  // the request, then frames until the look arrives
        while (b.app.filmLookStatus.empty());
        b.ui.step();     // the render with the new look, on screen
        glFinish();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    b.app.shutdown();
}
BENCHMARK(GradingPanelsSpectralPickToBakedLook)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
