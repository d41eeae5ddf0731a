// Snap candidates and the two passes of the magnet.
#include "gfx_ui/layout/snapping.h"

#include <cmath>

#include "gfx_ui/layout/align.h"
#include "gfx_ui/layout/clip_placement.h"
#include "gfx_ui/layout/guide_presets.h"

// Collects the lines and boxes a dragged layer can catch, then corrects a drag delta so that the
// layer's box lands on the nearest one. computeSnapCandidates fills a SnapCandidates, and snapMove
// passes it to snapRect, which runs snapAxis for X and then Y. Within an axis, lines are tried
// first and equal gaps second, both against one running best distance, and the winner is described
// in a SnapHit. Candidates are positions taken when they were collected, so they must be gathered
// before snapping and again when layers, settings or playhead change.
void addSnapLine(std::vector<SnapLine>& lines, uint8_t axis, float pos, int32_t kind, const std::string& label,
                 float from, float to) {
    lines.push_back(SnapLine{axis, pos, from, to, kind, label});
}

void addRectSnapLines(std::vector<SnapLine>& lines, const CanvasRect& r, int32_t kind, const std::string& label) {
    addSnapLine(lines, 1, r.x0, kind, label);
    addSnapLine(lines, 1, r.x1, kind, label);
    addSnapLine(lines, 0, r.y0, kind, label);
    addSnapLine(lines, 0, r.y1, kind, label);
}

// The order of the blocks is a ranking: on equal distance snapAxis keeps the earlier line, so a
// frame edge wins over a margin at the same position.
void computeSnapCandidates(const Timeline& timeline, const GuideSettings& g, int64_t playhead, const Clip& moving,
                           SnapCandidates& out) {
    out.lines.clear();
    out.rects.clear();
    std::vector<SnapLine>& lines = out.lines;
    const float W = static_cast<float>(timeline.width), H = static_cast<float>(timeline.height);
    if (g.snapFrame) addRectSnapLines(lines, CanvasRect{0, 0, W, H}, kSnapFrameEdge, "frame edge");
    if (g.snapCentre) {
        addSnapLine(lines, 1, W / 2, kSnapCentre, "centre");
        addSnapLine(lines, 0, H / 2, kSnapCentre, "centre");
    }
    if (g.snapThirds)
        for (int i = 1; i <= 2; ++i) {
            addSnapLine(lines, 1, static_cast<float>(i) * W / 3, kSnapThird, "third");
            addSnapLine(lines, 0, static_cast<float>(i) * H / 3, kSnapThird, "third");
        }
    // Safe areas catch only while they are shown. Ids that match no preset are passed over.
    if (g.snapSafe && g.showSafe) {
        for (const std::string& id : g.safeOn)
            if (const GuidePreset* p = findGuidePreset(id))
                addRectSnapLines(lines, guidePresetRect(*p, W, H), kSnapSafeArea, p->label);
        for (const CustomSafeArea& c : g.custom)
            if (c.on) addRectSnapLines(lines, c.rect(W, H), kSnapSafeArea, c.name);
    }
    if (g.snapMargins) addRectSnapLines(lines, g.marginRect(W, H), kSnapMargin, "margin");
    if (g.snapGuides) {
        for (float x : g.guideX) addSnapLine(lines, 1, x, kSnapGuide, "guide");
        for (float y : g.guideY) addSnapLine(lines, 0, y, kSnapGuide, "guide");
    }
    // Measuring every layer is skipped when neither layer lines nor spacing would use the boxes.
    if (!g.snapLayers && !g.snapSpacing) return;
    forEachLayerAtPlayhead(timeline, playhead, [&](const Clip& c) {
        // Without this the layer would catch on its own edges at the place it was dragged from.
        if (c.id == moving.id) return;
        const CanvasRect r = layerBounds(timeline, c, playhead, g);
        if (r.empty()) return;
        // Boxes are stored before the snapLayers test, so equal spacing works with layer lines
        // switched off.
        if (g.snapSpacing) out.rects.push_back(r);
        if (!g.snapLayers) return;
        // The extent covers just this layer's box. snapAxis copies it into the hit but does not
        // test it, so a layer can catch on another one far off to the side.
        addSnapLine(lines, 1, r.x0, kSnapLayer, c.name, r.y0, r.y1);
        addSnapLine(lines, 1, (r.x0 + r.x1) / 2, kSnapLayer, c.name, r.y0, r.y1);
        addSnapLine(lines, 1, r.x1, kSnapLayer, c.name, r.y0, r.y1);
        addSnapLine(lines, 0, r.y0, kSnapLayer, c.name, r.x0, r.x1);
        addSnapLine(lines, 0, (r.y0 + r.y1) / 2, kSnapLayer, c.name, r.x0, r.x1);
        addSnapLine(lines, 0, r.y1, kSnapLayer, c.name, r.x0, r.x1);
    });
}

namespace {

// A rectangle seen along one axis: its start and end there and on the other.
struct Span {
    float start, end, otherStart, otherEnd;
};

Span spanOf(const CanvasRect& r, uint8_t axis) {
    return axis == 1 ? Span{r.x0, r.x1, r.y0, r.y1} : Span{r.y0, r.y1, r.x0, r.x1};
}

// Strict comparisons: spans 0 to 10 and 10 to 20 merely touch and do not count as overlapping.
bool overlapsOnOtherAxis(const Span& a, const Span& b) { return a.otherStart < b.otherEnd && a.otherEnd > b.otherStart; }

}  // namespace

void snapAxis(const CanvasRect& box, float& delta, const SnapCandidates& candidates, float reach, bool spacing,
              uint8_t axis, SnapHit& out) {
    const Span boxSpan = spanOf(box, axis);
    const float s = boxSpan.start + delta, e = boxSpan.end + delta, c = (s + e) / 2;
    // The small addition lets a line at exactly the reach pass the strict comparison below.
    float best = reach + 0.001f;
    out = SnapHit();
    const float edges[3] = {s, c, e};
    for (const SnapLine& line : candidates.lines) {
        if (line.axis != axis) continue;
        const float penalty = line.kind == kSnapLayer ? 0.25f : 0.0f;
        for (int k = 0; k < 3; ++k) {
            const float distance = std::fabs(line.pos - edges[k]) + penalty;
            // Strict, so ties keep the earlier line and, within a line, the start before the
            // centre before the end.
            if (distance < best) {
                out.hit = true;
                out.offset = line.pos - edges[k];
                out.axis = line.axis;
                out.pos = line.pos;
                out.from = line.from;
                out.to = line.to;
                out.kind = line.kind;
                out.label = line.label;
                out.edge = k;
                out.spacing = false;
                best = distance;
            }
        }
    }

    if (spacing && !candidates.rects.empty()) {
        const Span m{s, e, boxSpan.otherStart, boxSpan.otherEnd};
        const CanvasRect* before = nullptr;
        const CanvasRect* after = nullptr;
        for (const CanvasRect& r : candidates.rects) {
            const Span q = spanOf(r, axis);
            if (!overlapsOnOtherAxis(q, m)) continue;
            // A neighbour may reach into the box by up to the reach and still count as lying
            // before it, so a slight overlap can be pulled apart. Of several, the one ending last
            // is nearest; the test for after mirrors this.
            if (q.end <= m.start + reach && (!before || q.end > spanOf(*before, axis).end)) before = &r;
            if (q.start >= m.end - reach && (!after || q.start < spanOf(*after, axis).start)) after = &r;
        }
        const auto catchGap = [&](float t, float gap, const CanvasRect& a, const CanvasRect& b) {
            // A gap must win by more than half a pixel. With no line caught and a reach of 8, best
            // is 8.001, so the correction has to be under 7.501.
            if (!(std::fabs(t) < best - 0.5f)) return;
            out.hit = true;
            out.offset = t;
            // Fields set by an earlier line catch are left as they were, so readers should look at
            // spacing first to know whether gap and the two boxes describe the hit.
            out.spacing = true;
            out.gap = gap;
            out.rectA = a;
            out.rectB = b;
            best = std::fabs(t);
        };
        for (const CanvasRect& a : candidates.rects) {
            const Span sa = spanOf(a, axis);
            const CanvasRect* partner = nullptr;
            for (const CanvasRect& b : candidates.rects) {
                if (&b == &a) continue;
                const Span sb = spanOf(b, axis);
                // The partner is the nearest box starting at or after the end of a and overlapping
                // it on the other axis, so each a contributes one gap at most.
                if (sa.end <= sb.start && overlapsOnOtherAxis(sa, sb) &&
                    (!partner || sb.start < spanOf(*partner, axis).start))
                    partner = &b;
            }
            if (!partner) continue;
            const float g = spanOf(*partner, axis).start - sa.end;
            if (g < 0) continue;
            // Repeats the pair's gap beside the neighbour. With boxes at 0 to 100 and 140 to 200
            // the gap is 40; if the second is the neighbour, the moving start belongs at 240, and
            // a start of 237 gives a correction of 3.
            if (before) catchGap(spanOf(*before, axis).end + g - m.start, g, a, *partner);
            if (after) catchGap(spanOf(*after, axis).start - g - m.end, g, a, *partner);
        }
        if (before && after) {
            const float pEnd = spanOf(*before, axis).end, nStart = spanOf(*after, axis).start;
            // Centres the box between its neighbours. With 100 and 300 as the facing edges and a
            // width of 80, the gap is 60 and the start goes to 160. A negative result means the
            // box does not fit.
            const float g = (nStart - pEnd - (m.end - m.start)) / 2;
            if (g >= 0) catchGap(pEnd + g - m.start, g, *before, *after);
        }
    }
    // The delta changes once, at the end, so all candidates were measured from the same
    // uncorrected position.
    if (out.hit) delta += out.offset;
}

void snapRect(const CanvasRect& box, float& dx, float& dy, const SnapCandidates& candidates, float reach,
              bool spacing, SnapHit& hitX, SnapHit& hitY) {
    snapAxis(box, dx, candidates, reach, spacing, 1, hitX);
    snapAxis(box, dy, candidates, reach, spacing, 0, hitY);
}

void snapMove(const CanvasRect& box, float& dx, float& dy, const SnapCandidates& candidates, float reach,
              const GuideSettings& guides, bool shift, bool ctrl, SnapHit& hitX, SnapHit& hitY) {
    // Decided before anything is zeroed or snapped. Equal movements keep Y, because the comparison
    // is strict.
    const bool keepX = std::fabs(dx) > std::fabs(dy);
    if (shift) (keepX ? dy : dx) = 0;
    // Cleared here as well because snapRect may be skipped, which would leave the hits of an
    // earlier call in place.
    hitX = SnapHit();
    hitY = SnapHit();
    if (guides.snap && !ctrl && !box.empty())
        snapRect(box, dx, dy, candidates, reach, guides.snapSpacing, hitX, hitY);
    if (!shift) return;
    // The magnet also ran on the dropped axis and may have pulled it to a nearby line, so its
    // delta is zeroed a second time and its hit removed.
    if (keepX) {
        dy = 0;
        hitY = SnapHit();
    } else {
        dx = 0;
        hitX = SnapHit();
    }
}
