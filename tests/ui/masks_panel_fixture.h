// The fixture of the masks panel's interface tests: an App with a picture
// open and MASKS & LOCAL ADJUSTMENTS open in the Controls column, with
// helpers for the repeated row items (the n-th "##row", "##eye", ...) and the
// popups of the panel.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "photo_ui/preview/canvas_tool_state.h"
#include "tests/ui/frame_text.h"
#include "tests/ui/opened_picture.h"

namespace ui_test {

constexpr int kSkyW = 320, kSkyH = 200;

// A smooth sky over the top 45 % and a noisy dark ground below it; or, with
// `withSky` false, noise everywhere.
inline std::vector<uint8_t> skyPicture(bool withSky) {
    std::vector<uint8_t> px(static_cast<size_t>(kSkyW) * kSkyH * 4);
    uint32_t seed = 99;
    const auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 24) % 61) - 30;
    };
    for (int y = 0; y < kSkyH; ++y)
        for (int x = 0; x < kSkyW; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * kSkyW + x) * 4];
            p[3] = 255;
            if (withSky && y < kSkyH * 45 / 100) {
                const float t = static_cast<float>(y) / kSkyH;
                p[0] = static_cast<uint8_t>(90 + 120 * t);
                p[1] = static_cast<uint8_t>(140 + 90 * t);
                p[2] = static_cast<uint8_t>(225 + 20 * t);
                continue;
            }
            p[0] = static_cast<uint8_t>(std::clamp(70 + noise(), 0, 255));
            p[1] = static_cast<uint8_t>(std::clamp(90 + noise(), 0, 255));
            p[2] = static_cast<uint8_t>(std::clamp(40 + noise(), 0, 255));
        }
    return px;
}

inline Mask testMask(const std::string& name, int kind, float cx = 0.5f) {
    Mask m;
    m.name = name;
    MaskPart p;
    p.type = kind;
    p.cx = cx;
    p.rx = 0.2f;
    p.ry = 0.3f;
    p.feather = 0.1f;
    m.comps.push_back(p);
    return m;
}

struct MasksFixture {
    OpenedPicture pic;
    FrameText text;
    App& app = pic.app();
    GradeState& grade = pic.app().grade;
    LocalAdjustments& local = pic.app().grade.effects.local;
    CanvasToolState& tools = canvasToolState();

    MasksFixture() { openPanel(); }
    MasksFixture(const std::vector<uint8_t>& px, int w, int h) : pic(px, w, h) { openPanel(); }
    void openPanel() {
        pic.openPanel("MASKS & LOCAL ADJUSTMENTS");
        pic.ui.step(2);
    }

    // The n-th item of the Controls window with this full label.
    const ui_log::Item* nth(const std::string& label, int n) const {
        int seen = 0;
        for (const ui_log::Item& item : ui_log::lastFrameItems())
            if (item.window == "Controls" && item.label == label && seen++ == n) return &item;
        return nullptr;
    }
    // Scrolls the column until the n-th such item is inside it.
    const ui_log::Item* revealNth(const std::string& label, int n) {
        pic.ui.step(2);  // rows below a change settle first
        for (int i = 0; i < 40; ++i) {
            const ui_log::Item* item = nth(label, n);
            const float bottom = app.workTop + app.workHeight;
            if (item && item->y0 >= app.workTop + 10 && item->y1 <= bottom - 4) return item;
            pic.ui.moveTo(ImVec2(150, 400));
            pic.ui.wheel(item && item->y0 < app.workTop + 10 ? 1.0f : -1.0f);
            pic.ui.step();
        }
        return nth(label, n);
    }
    static ImVec2 centre(const ui_log::Item& item) { return ImVec2((item.x0 + item.x1) * 0.5f, (item.y0 + item.y1) * 0.5f); }
    bool clickNth(const std::string& label, int n, int button = 0) {
        const ui_log::Item* item = revealNth(label, n);
        if (!item) return false;
        pic.ui.moveTo(centre(*item));
        pic.ui.mouseDown(button);
        pic.ui.mouseUp(button);
        pic.ui.step(2);
        return true;
    }
    bool doubleClickNth(const std::string& label, int n) {
        const ui_log::Item* item = revealNth(label, n);
        if (!item) return false;
        pic.ui.moveTo(centre(*item));
        for (int k = 0; k < 2; ++k) {
            pic.ui.mouseDown();
            pic.ui.mouseUp();
        }
        pic.ui.step(2);
        return true;
    }
    // An item of any window (popups and menus).
    bool clickAnywhere(const char* label) {
        if (!pic.ui.click("", label)) return false;
        pic.ui.step(2);
        return true;
    }
    bool click(const char* label) {
        pic.ui.step(2);
        if (!pic.reveal(label) || !pic.ui.click("Controls", label)) return false;
        pic.ui.step(2);
        return true;
    }
    // A menu item of mask i's "##maskmenu".
    bool maskMenu(int i, const char* item) { return clickNth("...##mm", i) && clickAnywhere(item); }
    void redraw() {
        app.needsRedraw = true;
        pic.ui.step(3);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const Mask& m : local.masks) out.push_back(m.name);
        return out;
    }
};

}  // namespace ui_test
