// The fixture of the grading column's interface tests: an App with a small
// test picture open, the graded preview read back, and the Controls window
// scrolled until an item shows.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>

#include "stb_image_write.h"
#include "tests/support/gl_context.h"
#include "tests/support/temp_folder.h"
#include "imgui_internal.h"
#include "tests/ui/controls_column.h"
#include "tests/ui/ui_driver.h"

namespace ui_test {

namespace fs = std::filesystem;

// Screenshots for review go beside the build, kept after the test.
inline fs::path reviewFile(const std::string& name) {
    const fs::path folder = fs::path(OXTALINE_REVIEW_DIR);
    fs::create_directories(folder);
    return folder / name;
}

// A 320 x 200 picture: a grey ramp with a tinted patch in its middle.
inline std::vector<uint8_t> testPicture(int w, int h, const uint8_t patch[3]) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            const bool inPatch = std::abs(x - w / 2) < w / 5 && std::abs(y - h / 2) < h / 5;
            const uint8_t v = static_cast<uint8_t>(30 + x * 200 / w);
            p[0] = inPatch ? patch[0] : v;
            p[1] = inPatch ? patch[1] : v;
            p[2] = inPatch ? patch[2] : v;
            p[3] = 255;
        }
    return px;
}

struct OpenedPicture {
    AppSession session;
    UiDriver ui{session.app};
    test_support::TempFolder folder;
    int w = 320, h = 200;

    explicit OpenedPicture(const uint8_t patch[3] = nullptr) {
        static const uint8_t neutral[3] = {128, 128, 128};
        open(testPicture(w, h, patch ? patch : neutral));
    }
    // A picture of the test's own, RGBA8 at width x height.
    OpenedPicture(const std::vector<uint8_t>& px, int width, int height) : w(width), h(height) { open(px); }
    void open(const std::vector<uint8_t>& px) {
        // Frames follow each other without the program's idle wait.
        session.app.idleWait = [](int) { SDL_Delay(1); };
        const fs::path file = folder.file("ramp.png");
        stbi_write_png(file.c_str(), w, h, 4, px.data(), w * 4);
        ui.step(2);
        session.app.openFile(file.string());
        for (int i = 0; i < 400 && (session.app.loader.busy || session.app.pipeline.sourceWidth == 0); ++i) ui.step();
        ui.step(3);
    }
    App& app() { return session.app; }

    // The graded preview target, rows top first.
    std::vector<uint8_t> graded() {
        App& a = app();
        auto px = test_support::readFramebufferRGBA8(a.gradedFbo, a.targetWidth, a.targetHeight);
        std::vector<uint8_t> out(px.size());
        const size_t row = static_cast<size_t>(a.targetWidth) * 4;
        for (int y = 0; y < a.targetHeight; ++y)
            std::copy_n(&px[y * row], row, &out[(a.targetHeight - 1 - y) * row]);
        return out;
    }
    const uint8_t* gradedAt(const std::vector<uint8_t>& px, int x, int y) {
        return &px[(static_cast<size_t>(y) * app().targetWidth + x) * 4];
    }

    // An item of the Controls window by label, or by the id the label gives
    // for items that report no label (combo boxes).
    const ui_log::Item* item(const char* label) { return controlsItem(ui, label); }
    bool clickItem(const char* label) {
        const ui_log::Item* found = item(label);
        if (!found) return false;
        ui.moveTo(ImVec2((found->x0 + found->x1) * 0.5f, (found->y0 + found->y1) * 0.5f));
        ui.mouseDown();
        ui.mouseUp();
        return true;
    }

    // Scrolls the Controls window until the item is fully inside it.
    const ui_log::Item* reveal(const char* label) { return revealControl(ui, app(), label); }
    bool openPanel(const char* header) {
        if (!reveal(header)) return false;
        return ui.click("Controls", header);
    }
    // Opens a combo of the Controls window and clicks one of its entries,
    // scrolling the list until the entry shows.
    bool pick(const char* combo, const char* entry) {
        if (!reveal(combo) || !clickItem(combo)) return false;
        ui.step(2);
        for (int i = 0; i < 40; ++i) {
            const ui_log::Item* list = nullptr;  // the open list's window
            for (const ui_log::Item& logged : ui_log::lastFrameItems())
                if (logged.window.rfind("##Combo", 0) == 0 && logged.label == logged.window) list = &logged;
            if (!list) return false;
            const ui_log::Item* item = ui.find(list->window, entry);
            if (item && item->y0 >= list->y0 && item->y1 <= list->y1) {
                const bool clicked = ui.click(list->window, entry);
                ui.step(2);
                return clicked;
            }
            ui.moveTo(ImVec2((list->x0 + list->x1) * 0.5f, (list->y0 + list->y1) * 0.5f));
            // An entry out of sight reports no label: from the top of the list, downwards.
            ui.wheel(i == 0 ? 50.0f : item && item->y0 < list->y0 ? 2.0f : -2.0f);
            ui.step();
        }
        return false;
    }
    // Drags a bare slider from its centre by dx pixels.
    bool dragSlider(const char* label, float dx) {
        if (!reveal(label)) return false;
        return ui.drag("Controls", label, ImVec2(dx, 0), 6);
    }
};

}  // namespace ui_test
