// The text layer tabs of the Motion graphics window on the real App, each
// interface frame given as wall time (*_ms), the process's processor time
// (*_cpu_ms; the software rasteriser's threads count) and the main thread's
// (*_main_ms):
// - GfxTypefaceListFrame: a frame of the Text tab with the Typeface list open
//   over 4,000 installed fonts (symbolic links to the setup's IBM Plex Sans in a
//   registered folder) and a filter typed, against the same frame with the
//   list closed; counter `ratio` (wall) and `cpu_ratio`.
// - GfxTextKeystroke: the interface frame of one keystroke in a text of
//   100,000 bytes (lines of 80) against one in a text of 100 bytes, the
//   frame that takes the key, without the preview render the keystroke asks
//   for (target `ratio` at most 2), and the frame after it (after_key_*);
//   that following render measured on its own for each text (render_*_ms);
//   frames with the field active and no key (active_*), and the viewer's box
//   of each whole text laid out afresh (layout_*, once per change) and asked
//   again of the unchanged text (bounds_*, every other frame).
// - GfxAnimateTabFrame: a frame of the Animate tab with 20 open animators of
//   all 20 property groups each, against one such animator; `ratio` against
//   the 20 of a linear cost; the tab's content height for each (content_px_*)
//   shows the animators open.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <string>

#include <glad/gl.h>

#include "bench/cpu_clocks.h"
#include "imgui_internal.h"
#include "render/text/font_cache.h"
#include "render/text/system_fonts.h"
#include "render/text_layer/text_layer.h"
#include "render/text_layer/text_layout_cache.h"
#include "render/vector/graphics_renderer.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_driver.h"
#include "video_ui/video_mode.h"

namespace {

constexpr const char* kEditor = "Motion graphics###gfxed";

struct Mean {
    double wall = 0, cpu = 0, main = 0;
    void add(double w, double c, double m) {
        wall += w;
        cpu += c;
        main += m;
    }
    Mean per(int n) const { return {wall * 1e3 / n, cpu * 1e3 / n, main * 1e3 / n}; }
};

struct Clocks {
    double w = wallSeconds(), c = processCpuSeconds(), t = threadCpuSeconds();
    void into(Mean& m) const { m.add(wallSeconds() - w, processCpuSeconds() - c, threadCpuSeconds() - t); }
};

void report(benchmark::State& state, const std::string& name, const Mean& m) {
    state.counters[name + "_ms"] = m.wall;
    state.counters[name + "_cpu_ms"] = m.cpu;
    state.counters[name + "_main_ms"] = m.main;
}

// The real App in the video mode with the Motion graphics window open on a
// text layer.
struct TextTabsBench {
    ui_test::AppSession session;
    App& app = session.app;
    VideoMode& vm = session.app.videoMode;
    ui_test::UiDriver ui{session.app};

    bool start() {
        if (!session.started) return false;
        app.idleWait = [](int) {};
        ui.step(3);
        if (!ui.chooseMenuEntry("Video", "New video timeline") || !vm.active) return false;
        vm.showGfxEditor = true;
        // The window at the top left, where no other window covers it.
        app.extraInterface = [] {
            if (ImGuiWindow* editor = ImGui::FindWindowByName(kEditor)) {
                ImGui::SetWindowPos(editor, ImVec2(0, 24));
                ImGui::SetWindowSize(editor, ImVec2(620, 860));
            }
        };
        ui.step(3);
        return true;
    }
    int addText(const std::string& text) {
        vm.addGraphicsLayer(0);
        const int id = vm.selection.at(0);
        vm.timeline.findClip(id)->gfx.write().text.text = text;
        ui.step(3);
        return id;
    }
    void openTab(int tab) {
        vm.motionWindow.gfxTabRequest = tab;
        ui.step(3);
    }
    // Mean of n frames after two that settle a change.
    Mean frames(int n) {
        ui.step(2);
        Mean m;
        for (int i = 0; i < n; ++i) {
            const Clocks t;
            ui.step();
            glFinish();
            t.into(m);
        }
        return m.per(n);
    }
    const ui_log::Item* after(const char* label) const {
        bool next = false;
        for (const ui_log::Item& it : ui_log::lastFrameItems()) {
            if (next) return &it;
            next = it.window.rfind(kEditor, 0) == 0 && it.label == label;
        }
        return nullptr;
    }
    bool click(const ui_log::Item* it) {
        if (!it) return false;
        ui.moveTo(ImVec2((it->x0 + it->x1) * 0.5f, (it->y0 + it->y1) * 0.5f));
        ui.step();
        ui.mouseDown();
        ui.mouseUp();
        ui.step(2);
        return true;
    }
    // The height of what the tab body holds, shown or scrolled away.
    float tabContentHeight() const {
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.window.rfind(std::string(kEditor) + "/##t", 0) == 0)
                if (ImGuiWindow* w = ImGui::FindWindowByName(it.window.c_str())) return w->ContentSize.y;
        return 0;
    }
};

}  // namespace

static void GfxTypefaceListFrame(benchmark::State& state) {
    const std::filesystem::path face = std::filesystem::path(OXTALINE_FONTS_DIR) / "IBMPlexSans-Regular.ttf";
    if (!std::filesystem::exists(face)) {
        state.SkipWithError("the setup's IBM Plex Sans is missing");
        return;
    }
    test_support::TempFolder fonts;
    for (int i = 0; i < 4000; ++i)
        std::filesystem::create_symlink(face, fonts.file("face-" + std::to_string(i) + ".ttf"));
    TextTabsBench b;
    if (!b.start()) {
        state.SkipWithError("start-up failed");
        return;
    }
    tyv::addFontFolder(fonts.path().string());
    const size_t installed = tyv::scanSystemFonts(true).size();
    b.addText("Typeface list");
    b.openTab(0);
    Mean open, closed;
    int rows = 0;
    for (auto _ : state) {
        closed = b.frames(20);
        // The combo is logged without its label: the first item under "Character".
        if (!b.click(b.after("Character")) || !b.ui.click("", "##ff")) {
            state.SkipWithError("Typeface list not found");
            return;
        }
        b.ui.pressKey(ImGuiKey_A, ImGuiMod_Ctrl);  // the filter stays from the last time
        b.ui.type("plex");
        open = b.frames(20);
        rows = 0;
        for (const ui_log::Item& it : ui_log::lastFrameItems()) rows += it.window.rfind("##Combo", 0) == 0;
        // A click on the combo again closes the list.
        b.click(b.after("Character"));
        if (GImGui->OpenPopupStack.Size != 0) {
            state.SkipWithError("the list stayed open");
            return;
        }
        state.SetIterationTime(open.wall / 1e3);
    }
    state.counters["installed_fonts"] = static_cast<double>(installed);
    state.counters["rows_built"] = rows;
    report(state, "list_open", open);
    report(state, "list_closed", closed);
    state.counters["ratio"] = open.wall / std::max(closed.wall, 1e-9);
    state.counters["cpu_ratio"] = open.cpu / std::max(closed.cpu, 1e-9);
    b.app.extraInterface = nullptr;
    b.app.shutdown();
}
BENCHMARK(GfxTypefaceListFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

static void GfxTextKeystroke(benchmark::State& state) {
    TextTabsBench b;
    if (!b.start()) {
        state.SkipWithError("start-up failed");
        return;
    }
    std::string big;
    while (big.size() < 100000) big += std::string(79, 'a' + static_cast<char>(big.size() / 80 % 26)) + "\n";
    big.resize(100000);
    const int bigClip = b.addText(big);
    const int smallClip = b.addText(std::string(99, 's') + ".");
    Mean keyBig, keySmall, nextBig, nextSmall, renderBig, renderSmall, idleBig, idleSmall;
    constexpr int kKeys = 20;
    // Keystrokes at the end of the clip's text: each interface frame runs
    // with the preview render held back, which then runs on its own; then
    // frames with the field active and no key, the field's own floor.
    const auto keystrokes = [&](int id, Mean& key, Mean& next, Mean& render, Mean& idle, size_t& added) {
        b.vm.selection = {id};
        b.openTab(0);
        const size_t before = b.vm.timeline.findClip(id)->gfx->text.text.size();
        if (!b.ui.click("", "##gtext")) return false;
        b.ui.pressKey(ImGuiKey_End, ImGuiMod_Ctrl);
        b.ui.step(2);
        Mean k, a, r, i0;
        VideoMode::GradeRenderer renderer = std::move(b.vm.gradeRenderer);
        for (int i = 0; i < kKeys; ++i) {
            b.vm.gradeRenderer = nullptr;
            // The frame that takes the key (the driver steps it with the
            // key), then the frame after it.
            const Clocks t;
            b.ui.type("k");
            glFinish();
            t.into(k);
            const Clocks n;
            b.ui.step();
            glFinish();
            n.into(a);
            b.vm.gradeRenderer = renderer;
            if (!b.vm.playback.previewDirty) return false;  // the keystroke must ask for a render
            const Clocks p;
            b.vm.renderPreview(b.app.pipeline, false);
            glFinish();
            p.into(r);
        }
        b.vm.gradeRenderer = nullptr;
        for (int i = 0; i < kKeys; ++i) {
            const Clocks t;
            b.ui.step();
            glFinish();
            t.into(i0);
        }
        b.vm.gradeRenderer = std::move(renderer);
        key = k.per(kKeys);
        next = a.per(kKeys);
        render = r.per(kKeys);
        idle = i0.per(kKeys);
        added = b.vm.timeline.findClip(id)->gfx->text.text.size() - before;
        // A click beside the windows ends the edit.
        b.ui.moveTo(ImVec2(1590, 890));
        b.ui.step();
        b.ui.mouseDown();
        b.ui.mouseUp();
        b.ui.step(2);
        return true;
    };
    size_t grown = 0, grownSmall = 0;
    for (auto _ : state) {
        if (!keystrokes(bigClip, keyBig, nextBig, renderBig, idleBig, grown) ||
            !keystrokes(smallClip, keySmall, nextSmall, renderSmall, idleSmall, grownSmall)) {
            state.SkipWithError("the text field did not take the keystrokes");
            return;
        }
        state.SetIterationTime(keyBig.wall / 1e3);
    }
    // The viewer's box around the selected layer (graphicsBounds): laid out
    // afresh, what a keystroke pays once (layout_*), and asked again of the
    // unchanged text, what every other frame pays (bounds_*).
    const auto bounds = [&](int id, bool fresh) {
        const Clip& c = *b.vm.timeline.findClip(id);
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        graphicsBounds(*c.gfx, static_cast<double>(b.vm.playhead - c.start), x0, y0, x1, y1, textLayerHooks());
        Mean m;
        for (int i = 0; i < 5; ++i) {
            if (fresh) clearMeasuredTextLayouts();
            const Clocks t;
            graphicsBounds(*c.gfx, static_cast<double>(b.vm.playhead - c.start), x0, y0, x1, y1, textLayerHooks());
            t.into(m);
        }
        return m.per(5);
    };
    report(state, "layout_100k", bounds(bigClip, true));
    report(state, "layout_100", bounds(smallClip, true));
    report(state, "bounds_100k", bounds(bigClip, false));
    report(state, "bounds_100", bounds(smallClip, false));
    state.counters["small_bytes_added"] = static_cast<double>(grownSmall);
    report(state, "active_100k", idleBig);
    report(state, "active_100", idleSmall);
    state.counters["big_bytes_added"] = static_cast<double>(grown);
    report(state, "key_100k", keyBig);
    report(state, "key_100", keySmall);
    report(state, "after_key_100k", nextBig);
    report(state, "after_key_100", nextSmall);
    report(state, "render_100k", renderBig);
    report(state, "render_100", renderSmall);
    state.counters["ratio"] = keyBig.wall / std::max(keySmall.wall, 1e-9);
    state.counters["cpu_ratio"] = keyBig.cpu / std::max(keySmall.cpu, 1e-9);
    state.counters["main_ratio"] = keyBig.main / std::max(keySmall.main, 1e-9);
    b.app.extraInterface = nullptr;
    b.app.shutdown();
}
BENCHMARK(GfxTextKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

static void GfxAnimateTabFrame(benchmark::State& state) {
    TextTabsBench b;
    if (!b.start()) {
        state.SkipWithError("start-up failed");
        return;
    }
    const auto layer = [&](int animators) {
        const int id = b.addText("Animated text");
        b.openTab(2);
        // Each animator is added in a frame of its own as the picked one, so
        // its header opens on first sight.
        for (int i = 0; i < animators; ++i) {
            TextAnimator a;
            a.name = "Animator " + std::to_string(i + 1);
            a.props = (1u << 20) - 1;
            a.selectors.resize(1);
            b.vm.timeline.findClip(id)->gfx.write().text.animators.push_back(std::move(a));
            b.vm.motionWindow.gfxSelAnimator = i;
            b.ui.step(2);
        }
        return id;
    };
    const int one = layer(1), twenty = layer(20);
    Mean m1, m20;
    float height1 = 0, height20 = 0;
    for (auto _ : state) {
        b.vm.selection = {one};
        b.openTab(2);
        m1 = b.frames(20);
        height1 = b.tabContentHeight();
        b.vm.selection = {twenty};
        b.openTab(2);
        m20 = b.frames(20);
        height20 = b.tabContentHeight();
        state.SetIterationTime(m20.wall / 1e3);
    }
    // Twenty open animators make the tab about twenty times as tall.
    state.counters["content_px_one"] = height1;
    state.counters["content_px_twenty"] = height20;
    report(state, "one", m1);
    report(state, "twenty", m20);
    state.counters["ratio"] = m20.wall / std::max(m1.wall, 1e-9);
    state.counters["main_ratio"] = m20.main / std::max(m1.main, 1e-9);
    b.app.extraInterface = nullptr;
    b.app.shutdown();
}
BENCHMARK(GfxAnimateTabFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
