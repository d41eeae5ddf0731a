// The guide references of a text layer, with the process-wide cache of glyph
// ink boxes (measuring the outlines of every glyph is the costly part).
#include "render/text_layer/text_reference.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "graphics/content_hash.h"
#include "render/text/font_cache.h"
#include "render/text_layer/text_layer.h"
#include "render/text_layer/text_layout_cache.h"

namespace {

// The corners start inverted, so the first point added by min and max sets all four, and a box
// that received no point stays invalid. A box with no width or no height counts as invalid too.
struct InkBox {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    bool valid() const { return x0 < x1 && y0 < y1; }
};

// The ink key starts from the standard FNV-1a basis (the content keys start
// elsewhere); it never leaves memory, so only its spread matters.
constexpr uint64_t kFnvBasis = 0xcbf29ce484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001b3ull;
// The size is tested before an insertion, so the map can reach 513 boxes; the next miss then
// empties it and stores one.
constexpr size_t kInkCacheLimit = 512;

std::unordered_map<uint64_t, InkBox>& inkCache() {
    static std::unordered_map<uint64_t, InkBox> cache;
    return cache;
}
// Counts cache misses over the life of the process. Emptying the cache does not reset it, so
// compare two readings rather than expecting zero.
uint64_t inkMeasurements = 0;

// Mixes in the exact bit pattern, so values that differ only slightly, even 0 and -0, give
// different keys. The multiplication makes the order of calls matter.
uint64_t mixFloat(uint64_t key, float value) {
    uint32_t pattern = 0;
    std::memcpy(&pattern, &value, sizeof pattern);
    return (key ^ pattern) * kFnvPrime;
}

// Everything the layout reads, as the layouts' own cache keys them: a fitted
// text's smallest size, the vertical alignment, the anchor and the font an
// empty typeface falls back on all move the ink.
uint64_t inkKey(const GfxText& text, const tyv::TextLayout& layout, double frame) {
    uint64_t key = contentHashBytes(text.text, kFnvBasis);
    key ^= textStyleHash(text.style) * kFnvPrime;
    key ^= contentHashBytes(tyv::defaultFontPath(), kFnvBasis) * kFnvPrime;
    // Animated values are sampled at the frame, so text whose values stand still keeps one key on
    // all frames, while an animated size gets a new key with each new value. Anything new that
    // moves glyphs within the layout must be added here, or a stale box is returned.
    for (float v : {text.sizeScale.sampleAt(frame), text.tracking.sampleAt(frame), layout.lineSpacingAdd,
                    text.boxW.sampleAt(frame), text.boxH.sampleAt(frame), static_cast<float>(text.boxMode),
                    text.minFit, static_cast<float>(text.vAlign), static_cast<float>(text.boxAnchor)}) {
        key = mixFloat(key, v);
    }
    return key;
}

// Gives the box relative to the layout's origin; the caller adds originX and originY. Outlines are
// measured rather than advance widths, so overhangs and side bearings count.
InkBox measureInk(const tyv::TextLayout& layout) {
    InkBox box;
    tyv::GlyphContours contours;
    for (const tyv::PositionedGlyph& g : layout.glyphs) {
        // Skipped glyphs add nothing, so text made only of spaces returns an invalid box and the
        // callers' fallbacks apply.
        if (g.space || g.font == nullptr || g.glyph == 0) continue;
        contours.clear();
        // Slants italics by a fifth of the height above the baseline: a point 30 pixels up moves 6
        // to the right. The negative vertical scale below turns the font's upward y into the
        // layout's downward y.
        float slant = g.italic ? 0.2f * g.scale : 0.0f;
        tyv::glyphOutlines(g.font, g.glyph, {g.scale, 0.0f, slant, -g.scale, g.x, g.baseline}, 0.5f, contours);
        for (const std::vector<float>& contour : contours) {
            // A contour is a flat list of x, y pairs; the bound on k + 1 keeps an odd trailing
            // value from being read as a point.
            for (size_t k = 0; k + 1 < contour.size(); k += 2) {
                // Bold thickens the outline by g.bold on every side, so the box grows by the same
                // amount.
                box.x0 = std::min(box.x0, contour[k] - g.bold);
                box.x1 = std::max(box.x1, contour[k] + g.bold);
                box.y0 = std::min(box.y0, contour[k + 1] - g.bold);
                box.y1 = std::max(box.y1, contour[k + 1] + g.bold);
            }
        }
    }
    return box;
}

// Looks the box up by key and measures only on a miss. Invalid boxes are stored as well, so text
// without ink is not measured again while its entry lasts.
InkBox glyphInk(const GfxText& text, const tyv::TextLayout& layout, double frame) {
    uint64_t key = inkKey(text, layout, frame);
    auto& cache = inkCache();
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    ++inkMeasurements;
    InkBox box = measureInk(layout);
    if (cache.size() > kInkCacheLimit) cache.clear();
    cache.emplace(key, box);
    return box;
}

const char* nameIn(const char* const* names, int32_t count, int32_t value) {
    return value >= 0 && value < count ? names[value] : "";
}

}  // namespace

const char* textHName(int32_t value) {
    // Indexed by the TextEdgeH values: the order must follow the enum, and the count passed below
    // must match the list.
    static const char* const names[] = {"Text box", "Line extents (advance widths)", "Glyph ink (outline edges)"};
    return nameIn(names, 3, value);
}

const char* textTopName(int32_t value) {
    static const char* const names[] = {"Text box", "Line box (ascent)", "Ascender", "Cap height", "x-height",
                                        "Glyph ink"};
    return nameIn(names, 6, value);
}

const char* textBottomName(int32_t value) {
    static const char* const names[] = {"Text box", "Line box (descent)", "Descender", "Baseline", "Glyph ink"};
    return nameIn(names, 5, value);
}

size_t glyphInkCacheSize() { return inkCache().size(); }
void clearGlyphInkCache() { inkCache().clear(); }
uint64_t glyphInkMeasurements() { return inkMeasurements; }

// Takes each edge from the measured layout on its own, then repairs pairs that meet or cross.
// Horizontal edges come from the ink or from all lines, the top from the first line and the bottom
// from the last.
bool textReferenceBounds(const Graphics& graphics, double frame, const TextReferences& references, float& left,
                         float& top, float& right, float& bottom) {
    const bool plain = references.h == kTextEdgeHBox && references.top == kTextEdgeTopBox &&
                       references.bottom == kTextEdgeBottomBox;
    if (graphics.kind != kGraphicsText || plain) {
        return graphicsBounds(graphics, frame, left, top, right, bottom, textLayerHooks());
    }
    const GfxText& text = graphics.text;
    const auto measured = measuredTextLayout(text, frame);
    const tyv::TextLayout& layout = measured->layout;
    if (!measured->ok || layout.lines.empty()) {
        return graphicsBounds(graphics, frame, left, top, right, bottom, textLayerHooks());
    }

    // Stays invalid unless an edge asks for ink, which spares the measuring for the other
    // references.
    InkBox ink;
    if (references.h == kTextEdgeHGlyphInk || references.top == kTextEdgeTopGlyphInk ||
        references.bottom == kTextEdgeBottomGlyphInk) {
        // Kept with the layout, so the ink cache's key (a hash of the whole
        // text) is computed once per layout, not once per question.
        if (!measured->inkMeasured) {
            const InkBox found = glyphInk(text, layout, frame);
            measured->inkX0 = found.x0;
            measured->inkY0 = found.y0;
            measured->inkX1 = found.x1;
            measured->inkY1 = found.y1;
            measured->inkMeasured = true;
        }
        ink = {measured->inkX0, measured->inkY0, measured->inkX1, measured->inkY1};
    }

    left = layout.boxLeft;
    right = layout.boxRight;
    // Ink falls back in two steps: without valid ink the line extents are used, and without a line
    // of positive width the text box set above remains.
    if (references.h == kTextEdgeHGlyphInk && ink.valid()) {
        left = layout.originX + ink.x0;
        right = layout.originX + ink.x1;
    } else if (references.h == kTextEdgeHLineExtents || references.h == kTextEdgeHGlyphInk) {
        float x0 = 1e9f, x1 = -1e9f;
        for (const tyv::TextLine& line : layout.lines) {
            // Written as a negation so that a NaN width is skipped along with empty lines, which
            // would otherwise pull the extents to their own x.
            if (!(line.width > 0.0f)) continue;
            x0 = std::min(x0, line.x);
            x1 = std::max(x1, line.x + line.width);
        }
        // Lines at x 10 with width 100 and at x 30 with width 120 give 10 to 150, before the
        // origin is added.
        if (x0 <= x1) {
            left = layout.originX + x0;
            right = layout.originX + x1;
        }
    }

    const float firstBaseline = layout.originY + layout.lines.front().baseline;
    const float lastBaseline = layout.originY + layout.lines.back().baseline;
    // Shares the line height left over by ascender and descender between top and bottom. With a
    // line height of 60, ascender 40 and descender 12 it is 4, so a single line's box runs from 44
    // above the baseline to 16 below. It is negative when lines are set tighter than the font.
    const float halfLeading = (layout.lineHeight - layout.ascenderPx - layout.descenderPx) * 0.5f;
    switch (references.top) {
    case kTextEdgeTopLineBox: top = firstBaseline - layout.ascenderPx - halfLeading; break;
    // Uses the font's own metric times the em, without the leading that the line box includes.
    case kTextEdgeTopAscender: top = firstBaseline - layout.em * layout.metrics.ascender; break;
    case kTextEdgeTopCapHeight: top = firstBaseline - layout.capHeightPx; break;
    case kTextEdgeTopXHeight: top = firstBaseline - layout.xHeightPx; break;
    case kTextEdgeTopGlyphInk:
        // Without ink the top falls back to the cap height and, below, the bottom to the baseline,
        // so text made of spaces still has a usable height.
        top = ink.valid() ? layout.originY + ink.y0 : firstBaseline - layout.capHeightPx;
        break;
    default: top = layout.boxTop; break;
    }
    switch (references.bottom) {
    case kTextEdgeBottomLineBox: bottom = lastBaseline + layout.descenderPx + halfLeading; break;
    case kTextEdgeBottomDescender: bottom = lastBaseline + layout.em * layout.metrics.descender; break;
    case kTextEdgeBottomBaseline: bottom = lastBaseline; break;
    case kTextEdgeBottomGlyphInk: bottom = ink.valid() ? layout.originY + ink.y1 : lastBaseline; break;
    default: bottom = layout.boxBottom; break;
    }
    // The references are chosen independently, so the edges can cross, for example an x-height top
    // at 80 with a box bottom at 60. The bottom then becomes 81, and the caller gets a box with
    // positive height.
    if (bottom <= top) bottom = top + 1.0f;
    if (left >= right) right = left + 1.0f;
    return true;
}
