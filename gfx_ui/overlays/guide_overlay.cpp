// The guide and distance overlays of the video viewer.
#include "gfx_ui/overlays/guide_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gfx_ui/layout/guide_presets.h"

namespace {

// The integer part of a product, held to a byte.
int alphaOf(float value) { return std::clamp(static_cast<int>(value), 0, 255); }

ImU32 rgba(int r, int g, int b, int a) { return IM_COL32(r, g, b, a); }

const ImU32 kCaught = IM_COL32(255, 70, 200, 255);
const ImU32 kDistance = IM_COL32(120, 255, 170, 255);

ImVec2 screen(const GuideCanvas& c, float x, float y) { return c.toScreen(x, y); }

void canvasLine(const GuideCanvas& c, float ax, float ay, float bx, float by, ImU32 colour, float thickness) {
    c.dl->AddLine(screen(c, ax, ay), screen(c, bx, by), colour, thickness);
}

void fillCanvasRect(const GuideCanvas& c, float x0, float y0, float x1, float y1, ImU32 colour) {
    // The test is written as a negated "greater than" so that empty, inverted and NaN extents all
    // draw nothing. shadeOutside relies on it for the bands that vanish when its rectangle touches
    // or passes the frame's edge.
    if (!(x1 > x0 && y1 > y0)) return;
    c.dl->AddRectFilled(screen(c, x0, y0), screen(c, x1, y1), colour);
}

void drawCompositionGuides(const GuideCanvas& c, const GuideSettings& g) {
    const ImU32 colour = rgba(255, 255, 255, alphaOf(70 * g.lineAlpha));
    const float W = c.W, H = c.H;
    // compGuides is a set of bits tested independently, so kinds combine: 5 draws the thirds and
    // the centre cross together.
    if (g.compGuides & 1) {
        drawVerticalGuide(c, W / 3, colour);
        drawVerticalGuide(c, 2 * W / 3, colour);
        drawHorizontalGuide(c, H / 3, colour);
        drawHorizontalGuide(c, 2 * H / 3, colour);
    }
    if (g.compGuides & 2) {
        // The golden section from either side: 0.618034 and its complement 0.381966. On a 1920
        // wide canvas the lines fall at about 733.4 and 1186.6.
        drawVerticalGuide(c, 0.381966f * W, colour);
        drawVerticalGuide(c, 0.618034f * W, colour);
        drawHorizontalGuide(c, 0.381966f * H, colour);
        drawHorizontalGuide(c, 0.618034f * H, colour);
    }
    if (g.compGuides & 4) {
        // Only the middle goes through the canvas mapping; the arms are added in screen pixels, so
        // the cross stays 28 px across at any zoom.
        const ImVec2 m = screen(c, W / 2, H / 2);
        c.dl->AddLine(ImVec2(m.x - 14, m.y), ImVec2(m.x + 14, m.y), colour, 1.5f);
        c.dl->AddLine(ImVec2(m.x, m.y - 14), ImVec2(m.x, m.y + 14), colour, 1.5f);
    }
    if (g.compGuides & 8) {
        canvasLine(c, 0, 0, W, H, colour, 1);
        canvasLine(c, W, 0, 0, H, colour, 1);
    }
    // Inner divisions only: gridDiv 4 on a 1920 wide canvas gives 480, 960 and 1440. With gridDiv
    // at 1 or less the loop never runs, so the division cannot meet zero.
    if (g.compGuides & 16)
        for (int i = 1; i < g.gridDiv; ++i) {
            drawVerticalGuide(c, static_cast<float>(i) * W / static_cast<float>(g.gridDiv), colour);
            drawHorizontalGuide(c, static_cast<float>(i) * H / static_cast<float>(g.gridDiv), colour);
        }
}

// A sketch of where the apps' buttons, account name, caption and tabs sit,
// from insets in pixels of a 1080 x 1920 frame.
void drawAppSchematic(const GuideCanvas& c, const GuidePreset& p, const GuideSettings& g) {
    const ImU32 fill = rgba(255, 255, 255, alphaOf(45 * g.lineAlpha));
    const ImU32 outline = rgba(255, 255, 255, alphaOf(150 * g.lineAlpha));
    // Each axis has its own scale, so the sketch stretches with a canvas of another shape; 540 x
    // 960 gives 0.5 for both.
    const float sx = c.W / 1080, sy = c.H / 1920;
    // yb is the upper edge of the bottom inset in canvas pixels, and C the same height in the 1920
    // high units used by the bars below. With p.b = 400, C is 1520 whatever the canvas height, and
    // the first bar spans 1556 to 1590.
    const float yb = c.H - sy * p.b, C = yb / sy;
    const float radius = 34 * std::min(sx, sy);
    for (int i = 0; i < 5; ++i) {
        // The column of circles is centred in the right inset, taken as at least 84 wide, then
        // moved 6 units left: at 1080 wide an inset of 120 gives 1080 - 60 - 6 = 1014. The circles
        // stack upwards from yb, 150 units apart.
        const float x = c.W - std::max(84.0f, p.r) * sx / 2 - 6 * sx;
        const float y = yb - 70 * sy - static_cast<float>(i) * 150 * sy;
        const ImVec2 centre = screen(c, x, y);
        // The mapping takes points, not lengths, so the screen radius comes from mapping a second
        // point one radius to the right and taking the difference.
        const float r = screen(c, x + radius, y).x - centre.x;
        c.dl->AddCircleFilled(centre, r, fill);
        c.dl->AddCircle(centre, r, outline, 0, 1.5f);
    }
    // Centres a bar 44 units high in the top inset, but starts it no higher than 20: p.t = 200
    // gives 78 to 122, p.t = 60 gives 20 to 64.
    const float U = std::max(p.t / 2 - 22, 20.0f);
    const float bars[5][4] = {{40, 340, C + 36, C + 70},
                              {40, 680, C + 92, C + 118},
                              {40, 520, C + 130, C + 156},
                              {40, 420, C + 176, C + 198},
                              {390, 690, U, U + 44}};
    for (const auto& bar : bars) {
        const ImVec2 a = screen(c, bar[0] * sx, bar[2] * sy), b = screen(c, bar[1] * sx, bar[3] * sy);
        c.dl->AddRectFilled(a, b, fill, 4);
        c.dl->AddRect(a, b, outline, 4, 0, 1);
    }
}

void drawSafeAreas(const GuideCanvas& c, const GuideSettings& g) {
    // Counts labels actually drawn, not presets visited, so unknown ids leave no hole in the
    // stagger of the labels.
    int labelsDrawn = 0;
    for (const std::string& id : g.safeOn) {
        const GuidePreset* p = findGuidePreset(id);
        if (!p) continue;
        const CanvasRect r = guidePresetRect(*p, c.W, c.H);
        // The shade is laid once per shown preset, so translucent shades of several presets add up
        // where they overlap.
        if (p->kind == kGuideAspect && g.shade) shadeOutside(c, r, rgba(0, 0, 0, alphaOf(255 * g.shadeAlpha)));
        if (p->kind == kGuidePixelInset) {
            if (g.shade) shadeOutside(c, r, rgba(255, 60, 60, alphaOf(120 * g.shadeAlpha)));
            if (g.socialUi) drawAppSchematic(c, *p, g);
        }
        // This alpha is rounded, while alphaOf truncates: a lineAlpha of 0.5 gives 128 here and
        // would give 127 there.
        const ImU32 colour =
            rgba(p->colour[0], p->colour[1], p->colour[2], std::clamp(static_cast<int>(std::lround(255 * g.lineAlpha)), 0, 255));
        drawRectEdges(c, r, colour, p->kind == kGuideAspect);
        if (g.labels) {
            const ImVec2 at = screen(c, r.x0, r.y0);
            // Each label steps 17 px further down so that presets sharing a corner do not print
            // over one another; the seventh label returns to the first row.
            drawLabel(c.dl, ImVec2(at.x + 4, at.y + 3 + 17.0f * static_cast<float>(labelsDrawn % 6)), colour,
                      p->label);
            ++labelsDrawn;
        }
    }
    const ImU32 customLine = rgba(255, 160, 220, alphaOf(230 * g.lineAlpha));
    // Custom areas get an outline but no shade. Their labels keep full alpha whatever lineAlpha
    // is, and hang from the (x0, y1) corner, apart from the preset labels at (x0, y0).
    for (const CustomSafeArea& area : g.custom) {
        if (!area.on) continue;
        const CanvasRect r = area.rect(c.W, c.H);
        drawRectEdges(c, r, customLine, false);
        if (g.labels) {
            const ImVec2 at = screen(c, r.x0, r.y1);
            drawLabel(c.dl, ImVec2(at.x + 4, at.y - 17), rgba(255, 160, 220, 255), area.name.c_str());
        }
    }
}

// A caught line along its extent, widened over the moving box; its label 4 px
// right of the far end.
void drawCaughtLine(const GuideCanvas& c, const SnapHit& hit, const CanvasRect& box) {
    const bool vertical = hit.axis == 1;
    float from = hit.from, to = hit.to;
    // A `from` below -1e8 marks a hit without an extent of its own, and the line then crosses the
    // whole frame. `to` is replaced as well, so its incoming value does not matter in that case.
    if (from < -1e8f) {
        from = 0;
        to = vertical ? c.H : c.W;
    }
    // A vertical hit from 100 to 300 with a box spanning y 500 to 700 becomes a line from 100 to
    // 700, so it visibly reaches the box being moved. An empty box must not take part, or its
    // coordinates would stretch the line.
    if (!box.empty()) {
        from = std::min(from, vertical ? box.y0 : box.x0);
        to = std::max(to, vertical ? box.y1 : box.x1);
    }
    const ImVec2 a = vertical ? screen(c, hit.pos, from) : screen(c, from, hit.pos);
    const ImVec2 b = vertical ? screen(c, hit.pos, to) : screen(c, to, hit.pos);
    c.dl->AddLine(a, b, kCaught, 1);
    drawLabel(c.dl, ImVec2(b.x + 4, b.y - (vertical ? 16.0f : 8.0f)), kCaught, hit.label.c_str());
}

// The matched gap between two boxes, across the middle of their overlap.
void drawGapMarker(const GuideCanvas& c, const SnapHit& hit, bool alongX) {
    // The line runs from A's far edge to B's near edge, so rectA has to be the left or upper box
    // of the pair.
    const CanvasRect& A = hit.rectA;
    const CanvasRect& B = hit.rectB;
    ImVec2 a, b;
    if (alongX) {
        // The overlap lies between the larger start and the smaller end: y ranges 100 to 300 and
        // 200 to 400 overlap from 200 to 300, which puts the line at 250.
        const float y = (std::max(A.y0, B.y0) + std::min(A.y1, B.y1)) / 2;
        a = screen(c, A.x1, y);
        b = screen(c, B.x0, y);
    } else {
        const float x = (std::max(A.x0, B.x0) + std::min(A.x1, B.x1)) / 2;
        a = screen(c, x, A.y1);
        b = screen(c, x, B.y0);
    }
    c.dl->AddLine(a, b, kCaught, 1.5f);
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", hit.gap);
    drawLabel(c.dl, ImVec2((a.x + b.x) / 2 - 8, (a.y + b.y) / 2 - 16), kCaught, text);
}

}  // namespace

void drawDashedLine(ImDrawList* dl, ImVec2 a, ImVec2 b, ImU32 colour, float thickness, float dash) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // The length test keeps the division below away from zero. The dash test also rejects NaN, and
    // a dash of zero would leave the loop stepping by nothing for ever.
    if (length < 1 || !(dash > 0)) return;
    const float ux = dx / length, uy = dy / length;
    // With length 15 and dash 6 the dashes run 0 to 6 and 12 to 15, the second one cut by the min.
    for (float s = 0; s < length; s += 2 * dash) {
        const float e = std::min(s + dash, length);
        dl->AddLine(ImVec2(a.x + ux * s, a.y + uy * s), ImVec2(a.x + ux * e, a.y + uy * e), colour, thickness);
    }
}

void drawLabel(ImDrawList* dl, ImVec2 p, ImU32 colour, const char* text) {
    const ImVec2 size = ImGui::CalcTextSize(text);
    // The plate has to be added before the text, since the draw list paints in the order of the
    // calls.
    dl->AddRectFilled(ImVec2(p.x - 2, p.y - 1), ImVec2(p.x + size.x + 2, p.y + size.y + 1), IM_COL32(0, 0, 0, 150), 2);
    dl->AddText(p, colour, text);
}

void drawRectEdges(const GuideCanvas& c, const CanvasRect& r, ImU32 colour, bool dashed) {
    const ImVec2 corners[4] = {screen(c, r.x0, r.y0), screen(c, r.x1, r.y0), screen(c, r.x1, r.y1),
                               screen(c, r.x0, r.y1)};
    // The modulo joins the last corner back to the first. Each dashed edge starts its pattern
    // afresh at its own corner.
    for (int i = 0; i < 4; ++i) {
        const ImVec2 a = corners[i], b = corners[(i + 1) % 4];
        if (dashed)
            drawDashedLine(c.dl, a, b, colour, 1, 6);
        else
            c.dl->AddLine(a, b, colour, 1);
    }
}

// The upper and lower bands take the full width and the side bands only the rows between them, so
// no corner is painted twice with a translucent colour. For x 420 to 1500 over the full height of
// a 1920 x 1080 frame, only the bands 0 to 420 and 1500 to 1920 are drawn.
void shadeOutside(const GuideCanvas& c, const CanvasRect& r, ImU32 colour) {
    fillCanvasRect(c, 0, 0, c.W, r.y0, colour);
    fillCanvasRect(c, 0, r.y1, c.W, c.H, colour);
    fillCanvasRect(c, 0, r.y0, r.x0, r.y1, colour);
    fillCanvasRect(c, r.x1, r.y0, c.W, r.y1, colour);
}

void drawVerticalGuide(const GuideCanvas& c, float x, ImU32 colour) { canvasLine(c, x, 0, x, c.H, colour, 1); }

void drawHorizontalGuide(const GuideCanvas& c, float y, ImU32 colour) { canvasLine(c, 0, y, c.W, y, colour, 1); }

void drawMeasure(const GuideCanvas& c, float ax, float ay, float bx, float by, const char* letter,
                 const char* value) {
    const ImVec2 a = screen(c, ax, ay), b = screen(c, bx, by);
    c.dl->AddLine(a, b, kDistance, 1);
    // The direction is judged after mapping, on the screen. A tie, which includes a zero distance,
    // counts as horizontal, so the ticks still show where the two ends meet.
    const bool horizontal = std::fabs(b.x - a.x) >= std::fabs(b.y - a.y);
    for (const ImVec2& end : {a, b}) {
        if (horizontal)
            c.dl->AddLine(ImVec2(end.x, end.y - 4), ImVec2(end.x, end.y + 4), kDistance, 1);
        else
            c.dl->AddLine(ImVec2(end.x - 4, end.y), ImVec2(end.x + 4, end.y), kDistance, 1);
    }
    char text[64];
    std::snprintf(text, sizeof text, "%s %s", letter, value);
    drawLabel(c.dl, ImVec2((a.x + b.x) / 2 - 14, (a.y + b.y) / 2 - (horizontal ? 17.0f : 7.0f)), kDistance, text);
}

// Later calls paint over earlier ones: the shades of the safe areas dim the composition guides,
// while margins and guide lines stay on top of them.
void drawGuideOverlay(const GuideCanvas& c, const GuideSettings& g) {
    if (g.compGuides != 0) drawCompositionGuides(c, g);
    if (g.showSafe) drawSafeAreas(c, g);
    if (g.showMargins) drawRectEdges(c, g.marginRect(c.W, c.H), rgba(80, 220, 255, alphaOf(220 * g.lineAlpha)), true);
    if (g.showGuides) {
        const ImU32 colour = rgba(0, 200, 255, alphaOf(200 * g.lineAlpha));
        for (float x : g.guideX) drawVerticalGuide(c, x, colour);
        for (float y : g.guideY) drawHorizontalGuide(c, y, colour);
    }
}

void drawDistanceOverlay(const GuideCanvas& c, const GuideSettings& g, const CanvasRect* layerBox,
                         const SnapHit& hitX, const SnapHit& hitY, bool dragging) {
    // The copy lets the caught lines be handled without a selected layer; the distances further
    // down still need layerBox itself.
    const CanvasRect box = layerBox ? *layerBox : CanvasRect{};
    if (dragging) {
        const SnapHit* hits[2] = {&hitX, &hitY};
        for (int i = 0; i < 2; ++i) {
            if (!hits[i]->hit) continue;
            // A spacing hit is drawn from its two rectangles, any other from its position and
            // extent. Index 0 is hitX, so its gap is measured along x.
            if (hits[i]->spacing)
                drawGapMarker(c, *hits[i], i == 0);
            else
                drawCaughtLine(c, *hits[i], box);
        }
    }
    if (!layerBox || box.empty()) return;
    // distShow 2 shows the distances at all times, 1 only during a drag, and any other value
    // never.
    if (!(g.distShow == 2 || (g.distShow == 1 && dragging))) return;
    const CanvasRect R = referenceRect(g, c.W, c.H, g.distRef, g.distSafe);
    if (g.distRef != 0) drawRectEdges(c, R, IM_COL32(120, 255, 170, 110), true);
    drawRectEdges(c, box, IM_COL32(120, 255, 170, 90), false);
    const auto value = [&](float v, bool ofWidth, char* text, size_t size) {
        // Percentages are of the whole canvas side, not of the reference rectangle: 96 px across a
        // 1920 wide canvas reads 5.0%. The floor of 1 avoids dividing by zero on an empty canvas.
        if (g.distPct)
            std::snprintf(text, size, "%.1f%%", v / std::max(ofWidth ? c.W : c.H, 1.0f) * 100);
        else
            std::snprintf(text, size, "%.0f", v);
    };
    char text[32];
    // Distances are positive while the box lies inside the reference and negative where it sticks
    // out: a left edge at -20 against 0 reads -20. The one buffer is reused, so each value must be
    // drawn before the next is formatted. L and T start from the box's upper left corner, R and B
    // from the opposite one, which keeps the four lines apart.
    value(box.x0 - R.x0, true, text, sizeof text);
    drawMeasure(c, R.x0, box.y0, box.x0, box.y0, "L", text);
    value(box.y0 - R.y0, false, text, sizeof text);
    drawMeasure(c, box.x0, R.y0, box.x0, box.y0, "T", text);
    value(R.x1 - box.x1, true, text, sizeof text);
    drawMeasure(c, box.x1, box.y1, R.x1, box.y1, "R", text);
    value(R.y1 - box.y1, false, text, sizeof text);
    drawMeasure(c, box.x1, box.y1, box.x1, R.y1, "B", text);
}
