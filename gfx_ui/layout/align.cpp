// The align and distribute moves of the layers at the playhead.
#include "gfx_ui/layout/align.h"

#include <cmath>
#include <unordered_map>

#include "gfx_ui/layout/clip_placement.h"
#include "gfx_ui/layout/guide_presets.h"
#include "timeline/clip_transform.h"

// The order matters later: alignReference takes the front layer as the key object, and
// alignLayersTo leaves it in place with keepFirst. The pointers refer to the timeline's own clips,
// so they must not be kept across changes to its clip lists.
std::vector<Clip*> layersAtPlayhead(Timeline& timeline, int64_t playhead, const std::vector<int>& selection,
                                    bool onlySelected) {
    std::vector<Clip*> out;
    if (!onlySelected) {
        forEachLayerAtPlayhead(timeline, playhead, [&](Clip& c) { out.push_back(&c); });
        return out;
    }
    // Order of the selection: each kept clip paired with its first place there.
    std::unordered_map<int, size_t> place;
    place.reserve(selection.size());
    // emplace ignores an id that is already there, so a selection of 7, 3, 7 ranks clip 7 at 0 and
    // clip 3 at 1.
    for (size_t i = 0; i < selection.size(); ++i) place.emplace(selection[i], i);
    std::vector<std::pair<size_t, Clip*>> ranked;
    forEachLayerAtPlayhead(timeline, playhead, [&](Clip& c) {
        const auto it = place.find(c.id);
        if (it != place.end()) ranked.emplace_back(it->second, &c);
    });
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    out.reserve(ranked.size());
    for (const auto& r : ranked) out.push_back(r.second);
    return out;
}

CanvasRect unionOfBoxes(const Timeline& timeline, const GuideSettings& guides, int64_t playhead,
                        const std::vector<Clip*>& layers) {
    // Starts inside out, so the first box replaces all four edges. If no box is merged, x1 stays
    // below x0 and empty() is true.
    CanvasRect u{1e9f, 1e9f, -1e9f, -1e9f};
    for (const Clip* c : layers) {
        const CanvasRect b = layerBounds(timeline, *c, playhead, guides);
        if (b.empty()) continue;
        u.x0 = std::min(u.x0, b.x0);
        u.y0 = std::min(u.y0, b.y0);
        u.x1 = std::max(u.x1, b.x1);
        u.y1 = std::max(u.y1, b.y1);
    }
    return u;
}

CanvasRect alignReference(const Timeline& timeline, const GuideSettings& guides, int64_t playhead,
                          const std::vector<Clip*>& layers, int alignTo, const std::string& alignSafe) {
    const float W = static_cast<float>(timeline.width), H = static_cast<float>(timeline.height);
    switch (alignTo) {
    case kAlignMargins: return guides.marginRect(W, H);
    case kAlignSafeArea: return referenceRect(guides, W, H, 2, alignSafe);
    case kAlignSelection: return unionOfBoxes(timeline, guides, playhead, layers);
    case kAlignKeyObject:
        // The key object needs a first layer; with an empty list the whole frame is the reference,
        // as it is for an unknown alignTo.
        if (!layers.empty()) return layerBounds(timeline, *layers.front(), playhead, guides);
        return {0, 0, W, H};
    default: return {0, 0, W, H};
    }
}

bool moveLayerBy(const Timeline& timeline, Clip& clip, int64_t playhead, float dx, float dy) {
    if (std::abs(dx) < 1e-6f && std::abs(dy) < 1e-6f) return false;
    const int64_t f = clipFrameAtPlayhead(clip, playhead);
    // The parent matrix is taken at the timeline frame, while the position is read and written at
    // the clip frame f.
    const Mat2D I = clipParentMatrix(timeline, clip, static_cast<double>(playhead)).inverse();
    // A delta is a direction, so the inverse's translation is left out. Under a parent scaled by
    // 2, a canvas move of 100 becomes 50 in the parent's space.
    const float lx = I.a * dx + I.c * dy, ly = I.b * dx + I.d * dy;
    if (clip.gfx->kind != kGraphicsNone) {
        GfxTransform& xf = clip.gfx.write().xf;
        xf.posX.setValueAt(f, xf.posX.valueAt(f) + lx);
        xf.posY.setValueAt(f, xf.posY.valueAt(f) + ly);
        return true;
    }
    // Clips without graphics store their position as a fraction of the frame, unlike the pixel
    // positions above: 96 pixels on a 1920 wide frame add 0.05. A dimension below 2 divides by 1,
    // which also rules out a division by zero.
    const float W = timeline.width < 2 ? 1.0f : static_cast<float>(timeline.width);
    const float H = timeline.height < 2 ? 1.0f : static_cast<float>(timeline.height);
    KeyTrack& px = clip.params[kParamPosX];
    KeyTrack& py = clip.params[kParamPosY];
    px.setValueAt(f, px.valueAt(f) + lx / W);
    py.setValueAt(f, py.valueAt(f) + ly / H);
    return true;
}

int alignLayersTo(Timeline& timeline, const GuideSettings& guides, int64_t playhead, const std::vector<Clip*>& layers,
                  const CanvasRect& R, int mode, bool keepFirst) {
    int moved = 0;
    for (size_t i = keepFirst ? 1 : 0; i < layers.size(); ++i) {
        Clip& clip = *layers[i];
        // Measured inside the loop because moving an earlier layer also shifts the box of a later
        // one parented to it.
        const CanvasRect B = layerBounds(timeline, clip, playhead, guides);
        if (B.empty()) continue;
        float dx = 0, dy = 0;
        switch (mode) {
        case 0: dx = R.x0 - B.x0; break;
        // With a reference from 0 to 1920 and a box from 100 to 300, dx is 960 - 200 = 760.
        case 1: dx = (R.x0 + R.x1) / 2 - (B.x0 + B.x1) / 2; break;
        case 2: dx = R.x1 - B.x1; break;
        case 3: dy = R.y0 - B.y0; break;
        case 4: dy = (R.y0 + R.y1) / 2 - (B.y0 + B.y1) / 2; break;
        case 5: dy = R.y1 - B.y1; break;
        default: break;
        }
        // A layer already in line has a delta near zero, so moveLayerBy returns false and it is
        // not counted. The same holds for an unknown mode.
        if (moveLayerBy(timeline, clip, playhead, dx, dy)) ++moved;
    }
    return moved;
}

int distributeMinimum(int mode) { return mode >= 4 ? 2 : 3; }

std::vector<LayerMove> distributeMoves(const Timeline& timeline, const GuideSettings& guides, int64_t playhead,
                                       const std::vector<Clip*>& layers, int mode, float spaceGap) {
    // Even modes work on x and odd ones on y; start and end below hold the edges on that axis.
    const bool onX = mode % 2 == 0;
    struct Entry {
        Clip* clip;
        float start, end;
        float centre() const { return (start + end) / 2; }
        float size() const { return end - start; }
    };
    std::vector<Entry> E;
    E.reserve(layers.size());
    for (Clip* c : layers) {
        const CanvasRect b = layerBounds(timeline, *c, playhead, guides);
        if (b.empty()) continue;
        E.push_back(onX ? Entry{c, b.x0, b.x1} : Entry{c, b.y0, b.y1});
    }
    std::vector<LayerMove> moves;
    const size_t n = E.size();
    // Layers without a box have already been dropped here, so they don't count towards the
    // minimum. It also keeps n - 1 above zero in the divisions below.
    if (n < static_cast<size_t>(distributeMinimum(mode))) return moves;
    std::stable_sort(E.begin(), E.end(), [](const Entry& a, const Entry& b) { return a.centre() < b.centre(); });
    auto add = [&](const Entry& e, float d) {
        moves.push_back(onX ? LayerMove{e.clip, d, 0} : LayerMove{e.clip, 0, d});
    };
    // The outer two layers stay and the centres between them are spread evenly. With five layers
    // and outer centres at 100 and 500, the second centre goes to 200.
    if (mode <= 1) {
        const float c0 = E.front().centre(), cn = E.back().centre();
        for (size_t k = 1; k + 1 < n; ++k)
            add(E[k], c0 + static_cast<float>(k) * (cn - c0) / static_cast<float>(n - 1) - E[k].centre());
    } else if (mode <= 3) {
        float S = 0;
        for (const Entry& e : E) S += e.size();
        // The free length is shared among the n - 1 gaps. Four layers spanning 0 to 1000 with
        // sizes adding up to 400 get gaps of 200. The gap is negative when the layers are together
        // longer than the span, and they then overlap evenly.
        const float g = (E.back().end - E.front().start - S) / static_cast<float>(n - 1);
        float p = E.front().end + g;
        for (size_t k = 1; k + 1 < n; ++k) {
            add(E[k], p - E[k].start);
            p += E[k].size() + g;
        }
    } else {
        // Here the last layer moves too, and just the first stays. If it ends at 100 and spaceGap
        // is 20, the second starts at 120; if that one is 50 long, the third starts at 190. The
        // moves are not applied yet, so p advances by sizes rather than by measured positions.
        float p = E.front().end + spaceGap;
        for (size_t k = 1; k < n; ++k) {
            add(E[k], p - E[k].start);
            p += E[k].size() + spaceGap;
        }
    }
    return moves;
}
