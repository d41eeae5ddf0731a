// The Shapes, Transform and Masks tabs in the real App: a layer or clip of a
// kind made at frame 50 with its tab shown, the items of a tab's rows, and
// the composed preview frame read back from the compositor.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <memory>
#include <vector>

#include <glad/gl.h>

#include "graphics/graphics_records.h"
#include "render/vector/outlines.h"
#include "tests/ui/motion_ui_fixture.h"

namespace layer_tabs {

constexpr const char* kTab = "Motion graphics###gfxed/##t";

class LayerTabs : public motion_ui::MotionWindow {
protected:
    // A graphics layer of the kind (2 rectangle .. 7 null) at frame 50.
    int layer(int kind, int tab) {
        vm.playhead = 50;
        vm.addGraphicsLayer(kind);
        const int id = vm.selection[0];
        show(id, tab);
        return id;
    }
    void show(int id, int tab) {
        vm.selection = {id};
        vm.showGfxEditor = true;
        vm.motionWindow.gfxTabRequest = tab;
        driver.step(3);
    }
    const ui_log::Item* inTab(std::string_view label, size_t n = 0) { return labelled(kTab, label, n); }
    bool pressInTab(std::string_view label, size_t n = 0) { return pressAt(reach(kTab, label, n)); }
    // An item of the tab's windows by its id path (combos log no label).
    const ui_log::Item* byId(const std::vector<std::string>& path) {
        std::vector<std::string> windows;
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.window.rfind(kTab, 0) == 0 && std::find(windows.begin(), windows.end(), it.window) == windows.end())
                windows.push_back(it.window);
        for (const std::string& w : windows)
            if (const ui_log::Item* it = itemAt(w, path)) return it;
        return nullptr;
    }
    // Opens the combo at the id path and picks the entry.
    bool pick(const std::vector<std::string>& combo, std::string_view entry) {
        if (!pressAt(byId(combo))) return false;
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.window.rfind("##Combo", 0) == 0 && it.label == entry) return pressAt(&it);
        return false;
    }
    // The items on the row of the labelled item, left to right.
    std::vector<const ui_log::Item*> row(std::string_view label, size_t n = 0) {
        const ui_log::Item* anchor = reach(kTab, label, n);
        std::vector<const ui_log::Item*> out;
        if (!anchor) return out;
        for (const ui_log::Item& it : ui_log::lastFrameItems())
            if (it.window == anchor->window && std::abs(it.y0 - anchor->y0) <= 1 && it.x1 > it.x0) out.push_back(&it);
        std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->x0 < b->x0; });
        return out;
    }
    // The field right after the key button on a keyed control's row.
    const ui_log::Item* field(std::string_view label, size_t part = 0, size_t n = 0) {
        const auto items = row(label, n);
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i]->label == "##key") return i + 1 + part < items.size() ? items[i + 1 + part] : nullptr;
        return nullptr;
    }
    Graphics& gfx(int id) { return clip(id).gfx.write(); }

    // The composed frame at a timeline frame, w x h, media clips grey.
    std::vector<uint8_t> composed(int64_t frame, int w, int h) {
        auto picture = std::make_shared<DecodedFrame>();
        picture->width = 64;
        picture->height = 36;
        picture->pixels.assign(64 * 36 * 4, 255);
        FrameProvider provider = [picture](const Clip&, int64_t, bool& exact) -> FramePtr {
            exact = true;
            return picture;
        };
        const unsigned fb = vm.previewCompositor.renderFrame(vm.timeline, frame, w, h, provider, app.pipeline,
                                                             vm.gradePreparer, nullptr);
        std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return px;
    }
    // Pixels whose colour is not black.
    static long lit(const std::vector<uint8_t>& px) {
        long n = 0;
        for (size_t i = 0; i < px.size(); i += 4) n += (px[i] + px[i + 1] + px[i + 2]) > 30;
        return n;
    }
    static bool litAt(const std::vector<uint8_t>& px, int w, int h, int x, int y) {
        const size_t i = (static_cast<size_t>(h - 1 - y) * w + x) * 4;  // read back bottom row first
        return px[i] + px[i + 1] + px[i + 2] > 30;
    }

    // The item's outline as the canvas shows it: through the item's own and
    // the layer's transform at the clip frame.
    OutlinePoints canvasOutline(const Graphics& g, const GfxShape& s, double f) {
        std::vector<OutlinePoints> outlines;
        shapeOutlines(s, f, outlines);
        if (outlines.empty()) return {};
        const Mat2D m = graphicsTransformAt(g, f, vm.timeline.fps());
        OutlinePoints out;
        for (const Vec2& p : outlines.front()) out.push_back({m.mapX(p.x, p.y), m.mapY(p.x, p.y)});
        return out;
    }
    // Whether a point lies inside the closed polygon (even-odd), and its
    // distance to the nearest edge.
    static bool inside(const OutlinePoints& poly, float x, float y) {
        bool in = false;
        for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
            if ((poly[i].y > y) != (poly[j].y > y) &&
                x < (poly[j].x - poly[i].x) * (y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
                in = !in;
        return in;
    }
    static float edgeDistance(const OutlinePoints& poly, float x, float y) {
        float best = 1e30f;
        for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
            const float dx = poly[i].x - poly[j].x, dy = poly[i].y - poly[j].y;
            const float len = dx * dx + dy * dy;
            const float t = len > 0 ? std::clamp(((x - poly[j].x) * dx + (y - poly[j].y) * dy) / len, 0.0f, 1.0f) : 0;
            best = std::min(best, std::hypot(x - poly[j].x - t * dx, y - poly[j].y - t * dy));
        }
        return best;
    }
    // Pixels more than `margin` from the polygon's edges whose lit state
    // disagrees with the polygon: lit outside or dark inside.
    static long disagreeing(const std::vector<uint8_t>& px, int w, int h, const OutlinePoints& poly, float margin) {
        long n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float cx = x + 0.5f, cy = y + 0.5f;
                if (edgeDistance(poly, cx, cy) <= margin) continue;
                n += litAt(px, w, h, x, y) != inside(poly, cx, cy);
            }
        return n;
    }
};

}  // namespace layer_tabs
