// The paint of a text layer for one sample of the graphics layer renderer.
// Everything is built in layout coordinates and taken to the canvas through
// F = layer matrix x translate(layout origin).
#include "render/text_layer/text_layer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "render/text_layer/text_animators.h"
#include "render/text_layer/text_highlights.h"
#include "render/text_layer/text_layout_cache.h"
#include "render/text_layer/text_paint.h"
#include "render/vector/layer_values.h"
#include "render/vector/outlines.h"
#include "render/vector/stroke.h"

namespace {

// Builds the paint of one text layer for a sample. buildTextGroups lays out the text, forms the
// matrix F, adds boxes, highlights, glyphs and decorations in turn, and hands over the shadow and
// clip settings. The helpers flatten shapes into canvas pixels and pass them to addTextGroup, with
// a margin that allows for blur. The window in the sample has to be grown for the text shadow
// before the glyphs are added, because leaveOut drops glyphs by that window.
struct Rect {
    float x0, y0, x1, y1;
};

// The rectangles are in layout coordinates, since addBoxes takes them through F. With a box per
// line, a text of empty lines yields none and addBoxes then paints nothing.
std::vector<Rect> boxRectangles(const GfxText& text, const tyv::TextLayout& layout, float depth) {
    std::vector<Rect> rects;
    const TextStyle& style = text.style;
    if (style.boxPerLine) {
        for (const tyv::TextLine& line : layout.lines) {
            if (line.glyphCount <= 0) continue;
            float b = line.baseline - style.baselineOffset;
            rects.push_back({line.x + line.hangLeft - layout.padX, b - layout.topExtent - layout.padY,
                             line.x + line.width - line.hangRight + layout.padX,
                             b + layout.bottomExtent + layout.padY});
        }
    } else if ((text.boxMode == kBoxFixed || text.boxMode == kBoxFit) && !style.boxFitText) {
        // The box edges already include the layout origin; it is taken off here because F adds it
        // again.
        rects.push_back({layout.boxLeft - layout.originX, layout.boxTop - layout.originY,
                         layout.boxRight - layout.originX, layout.boxBottom - layout.originY});
    } else {
        rects.push_back({0.0f, 0.0f, layout.width, depth});
    }
    return rects;
}

void addBoxes(const GfxText& text, const tyv::TextLayout& layout, const Mat2D& m, const Mat2D& F, float s, float o,
              GraphicsSample& sample) {
    const TextStyle& style = text.style;
    // Counting at least one line keeps the unsigned subtraction from wrapping for an empty layout.
    // Three lines have two gaps, so an added line spacing of 4 deepens the box by 8.
    float gaps = static_cast<float>(std::max<size_t>(layout.lines.size(), 1) - 1);
    std::vector<Rect> rects = boxRectangles(text, layout, gaps * layout.lineSpacingAdd + layout.height);
    if (rects.empty()) return;
    const float radius = std::max(style.borderRadius, 0.0f);
    std::vector<Polyline> outlines;
    for (const Rect& r : rects) flattenPath(makeRoundedRectPath(r.x0, r.y0, r.x1, r.y1, radius), F, 0.3f, outlines);
    if (style.shadow) {
        PaintGroup group;
        group.polylines = outlines;
        // The outlines are already in canvas pixels, so the offset goes through the matrix as
        // well, without its translation. That way the shadow turns and scales with the layer.
        float dx = style.shadowOffsetX * m.a + style.shadowOffsetY * m.c;
        float dy = style.shadowOffsetX * m.b + style.shadowOffsetY * m.d;
        for (Polyline& line : group.polylines) {
            for (Vec2& p : line.points) p = {p.x + dx, p.y + dy};
        }
        group.colour0 = style.shadowColor;
        group.blur = style.shadowBlur * 0.5f * s;
        group.opacity = o;
        const float margin = 3.0f * group.blur + 2.0f;
        addTextGroup(sample.under, std::move(group), margin, sample);
    }
    if (style.background) {
        PaintGroup group;
        group.polylines = outlines;
        group.colour0 = style.backgroundColor;
        group.opacity = o;
        addTextGroup(sample.under, std::move(group), 2.0f, sample);
    }
    if (style.borderWidth > 0.0f) {
        PaintGroup group;
        // Under the even-odd rule the inner rectangle cuts a hole into the outer one whichever way
        // the contours run, which leaves a ring.
        group.evenOdd = true;
        const float bw = style.borderWidth;
        // Taking the border off the radius keeps the ring equally thick round the corners: a
        // radius of 10 with a border of 3 gives 7.
        const float inner = std::max(style.borderRadius - bw, 0.0f);
        for (const Rect& r : rects) {
            flattenPath(makeRoundedRectPath(r.x0, r.y0, r.x1, r.y1, radius), F, 0.3f, group.polylines);
            flattenPath(makeRoundedRectPath(r.x0 + bw, r.y0 + bw, r.x1 - bw, r.y1 - bw, inner), F, 0.3f,
                        group.polylines);
        }
        group.colour0 = style.borderColor;
        group.opacity = o;
        addTextGroup(sample.under, std::move(group), 2.0f, sample);
    }
}

// A shoelace sum that joins the last point of each line to its first. It gives twice the area, and
// its sign tells which way the outer contours run, as holes running the other way merely subtract.
double signedArea(const std::vector<Polyline>& lines) {
    double sum = 0.0;
    for (const Polyline& line : lines) {
        const size_t n = line.points.size();
        for (size_t k = 0; k < n; ++k) {
            const Vec2& p = line.points[k];
            const Vec2& q = line.points[(k + 1) % n];
            sum += static_cast<double>(p.x) * q.y - static_cast<double>(p.y) * q.x;
        }
    }
    return sum;
}

// The control boxes of the glyphs of one build, looked up once per glyph of
// a font; empty for a glyph that promises no box.
class GlyphBoxes {
public:
    const tyv::GlyphBox* find(const tyv::Font* font, int32_t glyph) {
        // A glyph without a usable box is remembered too, so its shape is examined once.
        // Insertions do not move the entries of a std::map, so a returned pointer stays valid as
        // long as this object lives.
        auto [it, added] = boxes_.try_emplace({font, glyph});
        if (added) it->second.usable = tyv::glyphControlBox(font, glyph, it->second.box);
        return it->second.usable ? &it->second.box : nullptr;
    }

private:
    struct Known {
        tyv::GlyphBox box;
        bool usable = false;
    };
    std::map<std::pair<const tyv::Font*, int32_t>, Known> boxes_;
};

// Whether a glyph lies wholly outside the sample's window, judged by its
// control box through G grown by how far its strokes reach; a glyph left out
// still extends the bounds, by its box held to the window's edges, so the
// region the renderer works in stays as it would have been.
bool leaveOut(const tyv::GlyphBox& b, const Mat2D& G, float reach, GraphicsSample& sample) {
    // The bounds start inverted so that the first corner sets them. All four corners are needed,
    // because rotation or skew can make any of them the outermost.
    float x0 = kUnboundedWindow, y0 = kUnboundedWindow, x1 = -kUnboundedWindow, y1 = -kUnboundedWindow;
    for (const Vec2 corner : {Vec2{b.x0, b.y0}, Vec2{b.x1, b.y0}, Vec2{b.x1, b.y1}, Vec2{b.x0, b.y1}}) {
        const float x = G.a * corner.x + G.c * corner.y + G.tx, y = G.b * corner.x + G.d * corner.y + G.ty;
        // Bounds that are infinite or NaN prove nothing about the position, so the glyph is kept.
        if (!std::isfinite(x - reach) || !std::isfinite(y - reach) || !std::isfinite(x + reach) ||
            !std::isfinite(y + reach)) {
            return false;
        }
        x0 = std::min(x0, x - reach);
        x1 = std::max(x1, x + reach);
        y0 = std::min(y0, y - reach);
        y1 = std::max(y1, y + reach);
    }
    // A box that just touches the window is kept. With a window from 0 to 100 and a box from 120
    // to 150, both x bounds are held to 100 below.
    if (!(x1 < sample.windowX0 || x0 > sample.windowX1 || y1 < sample.windowY0 || y0 > sample.windowY1)) return false;
    sample.minX = std::min(sample.minX, std::clamp(x0, sample.windowX0, sample.windowX1));
    sample.maxX = std::max(sample.maxX, std::clamp(x1, sample.windowX0, sample.windowX1));
    sample.minY = std::min(sample.minY, std::clamp(y0, sample.windowY0, sample.windowY1));
    sample.maxY = std::max(sample.maxY, std::clamp(y1, sample.windowY0, sample.windowY1));
    sample.leftOut = true;
    return true;
}

void addGlyphs(const tyv::TextLayout& layout, const std::vector<AnimatedGlyph>& animated, const Mat2D& F, float o,
               GraphicsSample& sample) {
    tyv::GlyphContours contours;
    std::vector<Polyline> lines;
    GlyphBoxes boxes;
    for (size_t i = 0; i < layout.glyphs.size(); ++i) {
        const tyv::PositionedGlyph& g = layout.glyphs[i];
        if (g.space) continue;
        const AnimatedGlyph& anim = animated[i];
        const GlyphAnimState& st = anim.state;
        const float alpha = std::clamp(st.opacity, 0.0f, 1.0f) * o;
        // Written as a negation so that a NaN opacity is skipped as well.
        if (!(alpha > 0.002f)) continue;
        const int32_t glyph = anim.replacement >= 0 ? anim.replacement : g.glyph;
        const Mat2D FA = F * anim.transform;
        const float slant = g.italic ? 0.2f * g.scale : 0.0f;
        // Font units run upwards and layout pixels downwards, hence the negative y scale. The
        // slant shears by height: in italics a point 1000 font units up moves 200 units to the
        // right.
        const Mat2D G = FA * Mat2D{g.scale, 0.0f, slant, -g.scale, g.x, g.baseline};
        // Taken from FA and not from G, because bold, stroke width and blur are in layout pixels
        // and must not be scaled by the font size again.
        const float u = linearScale(FA);
        const bool stroked = st.strokeWidth > 0.01f && st.strokeOpacity * st.stroke.a > 0.002f;
        // Round joins and caps reach half a stroke's width: the bold's, then
        // the outline's around it; a pixel more for the flattening.
        const float reach = ((g.bold > 0.01f ? g.bold : 0.0f) + (stroked ? st.strokeWidth : 0.0f)) * u + 1.0f;
        if (const tyv::GlyphBox* box = boxes.find(g.font, glyph); box && leaveOut(*box, G, reach, sample)) continue;
        contours.clear();
        tyv::glyphOutlines(g.font, glyph, {G.a, G.b, G.c, G.d, G.tx, G.ty}, 0.25f, contours);
        lines.clear();
        outlinesToPolylines(contours, lines);
        if (lines.empty()) continue;
        // A mirroring transform can turn the contours round. Reversing all of them together makes
        // the sum positive and keeps holes opposite to their outer contours.
        if (signedArea(lines) < 0.0) {
            for (Polyline& line : lines) std::reverse(line.points.begin(), line.points.end());
        }
        if (g.bold > 0.01f) {
            // A separate list, since strokePath reads lines while it writes its result. Once
            // appended, the bold outline belongs to the shape that the stroke below goes around.
            std::vector<Polyline> bold;
            strokePath(lines, 2.0f * g.bold * u, kCapRound, kJoinRound, 4.0f, bold);
            lines.insert(lines.end(), bold.begin(), bold.end());
        }
        const float blur = std::max(st.blur, 0.0f) * 0.5f * u;
        const float margin = 3.0f * blur + 2.0f;
        if (stroked) {
            PaintGroup group;
            group.polylines = lines;
            // The pen is centred on the edge, so twice the width leaves strokeWidth showing
            // outside the glyph.
            strokePath(lines, 2.0f * st.strokeWidth * u, kCapRound, kJoinRound, 4.0f, group.polylines);
            group.colour0 = st.stroke;
            group.opacity = alpha * std::clamp(st.strokeOpacity, 0.0f, 1.0f);
            group.blur = blur;
            addTextGroup(sample.textStrokes, std::move(group), margin, sample);
        }
        PaintGroup fill;
        fill.polylines = lines;
        fill.colour0 = st.fill;
        fill.opacity = alpha * std::clamp(st.fillOpacity, 0.0f, 1.0f);
        fill.blur = blur;
        addTextGroup(sample.textFills, std::move(fill), margin, sample);
    }
}

// Underline position and thickness from the font, in layout pixels.
bool fontUnderline(const tyv::TextLayout& layout, float baseline, float& y, float& thickness) {
    // On failure y and thickness stay untouched; addDecorations relies on this to keep the style's
    // own values when the font has none.
    if (!layout.metrics.hasUnderline) return false;
    y = baseline - layout.metrics.underlinePosition * layout.em;
    thickness = layout.metrics.underlineThickness * layout.em;
    return true;
}

void addDecorations(const GfxText& text, const tyv::TextLayout& layout, double frame, const Mat2D& F, float o,
                    GraphicsSample& sample) {
    const TextStyle& style = text.style;
    // The bars take this colour and the layout's positions, so animators neither recolour nor move
    // them.
    const Rgba c = text.fill.sampleAt(frame);
    for (const tyv::TextLine& line : layout.lines) {
        if (line.glyphCount <= 0) continue;
        if (style.underline) {
            float y = line.baseline + style.underlineOffset, t = style.underlineWidth;
            if (style.underlineFromFont) fontUnderline(layout, line.baseline, y, t);
            drawDecorationBar(line.x, line.x + line.width, y, t, style.underlineColorSet ? style.underlineColor : c,
                              F, o, sample);
        } else {
            // Without a style underline the markup flags decide. Each unbroken run of flagged
            // glyphs in a line gets one bar, from the first glyph's x to the end of the last one's
            // advance; flags on glyphs 2 to 4 give one bar, and the scan goes on at 5.
            const int32_t end = line.firstGlyph + line.glyphCount;
            for (int32_t k = line.firstGlyph; k < end;) {
                const tyv::PositionedGlyph& first = layout.glyphs[static_cast<size_t>(k)];
                if (!first.underline) {
                    ++k;
                    continue;
                }
                int32_t last = k;
                while (last + 1 < end && layout.glyphs[static_cast<size_t>(last + 1)].underline) ++last;
                const tyv::PositionedGlyph& tail = layout.glyphs[static_cast<size_t>(last)];
                float y = 0, t = 0;
                if (!fontUnderline(layout, line.baseline, y, t)) {
                    // Fallback sizes follow the em: at 40 pixels the bar lies 4 below the baseline
                    // and is 2.4 thick, while at 10 pixels the minimum of 1 applies.
                    y = line.baseline + 0.1f * layout.em;
                    t = std::max(0.06f * layout.em, 1.0f);
                }
                drawDecorationBar(first.x, tail.x + tail.advance, y, t, c, F, o, sample);
                k = last + 1;
            }
        }
        if (style.strikethrough) {
            float y = style.strikethroughAuto ? line.baseline - layout.xHeightPx * 0.5f
                                              : line.baseline - style.strikethroughOffset;
            drawDecorationBar(line.x, line.x + line.width, y, style.strikethroughWidth,
                              style.strikethroughColorSet ? style.strikethroughColor : c, F, o, sample);
        }
    }
}

}  // namespace

void buildTextGroups(const Graphics& graphics, double frame, double fps, const Mat2D& m, GraphicsSample& sample) {
    const GfxText& text = graphics.text;
    tyv::TextLayout layout;
    if (!layoutTextClip(text, frame, layout)) return;
    const TextStyle& style = text.style;
    const float s = linearScale(m);
    const float o = std::clamp(style.opacity, 0.0f, 1.0f);
    const Mat2D F = m * Mat2D::translation(layout.originX, layout.originY);

    // The text shadow reaches further than the glyphs: the window grows by it.
    const float shadowBlur = style.textShadowBlur * 0.5f * s;
    const float shadowX = style.textShadowOffsetX * m.a + style.textShadowOffsetY * m.c;
    const float shadowY = style.textShadowOffsetX * m.b + style.textShadowOffsetY * m.d;
    if (style.textShadow) {
        // A glyph outside the window can still cast its shadow into it, so it has to be kept. A
        // shadowBlur of 4 with offsets of 5 and 3 grows each side by 12 + 5 + 1 = 18.
        const float grow = 3.0f * shadowBlur + std::max(std::fabs(shadowX), std::fabs(shadowY)) + 1.0f;
        sample.windowX0 -= grow;
        sample.windowY0 -= grow;
        sample.windowX1 += grow;
        sample.windowY1 += grow;
        // Adding an infinite or NaN growth could leave NaN edges, which compare false with
        // everything, so the window is opened fully instead.
        if (!std::isfinite(grow)) {
            sample.windowX0 = sample.windowY0 = -kUnboundedWindow;
            sample.windowX1 = sample.windowY1 = kUnboundedWindow;
        }
    }

    addBoxes(text, layout, m, F, s, o, sample);

    HighlightTarget target{&layout, &style, frame, o, F, &sample};
    // The style's own highlight goes first, then the bands in list order, all before the glyphs.
    // The target points at locals of this method, so it must not outlive the call.
    if (style.highlight) drawHighlight(styleHighlight(style), false, target);
    for (const TextHighlight& band : text.highlights) {
        if (band.on) drawHighlight(band, band.front, target);
    }

    addGlyphs(layout, animateGlyphs(text, layout, frame, fps), F, o, sample);
    addDecorations(text, layout, frame, F, o, sample);

    if (style.textShadow) {
        sample.textShadow = true;
        sample.shadowColour = style.textShadowColor;
        sample.shadowBlur = shadowBlur;
        sample.shadowOffsetX = shadowX;
        sample.shadowOffsetY = shadowY;
    }
    sample.strokeOverFill = text.strokeOverFill;
    if (text.clip && text.boxMode != kBoxPoint) {
        sample.clipToBox = true;
        sample.clipOutline.clear();
        // These edges already contain the layout origin, so they go through m alone; F would add
        // it twice.
        flattenPath(makeRoundedRectPath(layout.boxLeft, layout.boxTop, layout.boxRight, layout.boxBottom, 0.0f), m,
                    0.3f, sample.clipOutline);
    }
}

const GraphicsTextHooks& textLayerHooks() {
    static const GraphicsTextHooks hooks{
        buildTextGroups,
        [](const Graphics& graphics, double frame, float& left, float& top, float& right, float& bottom) {
            // Gives the box without building any paint. The result is held in a local while its
            // layout is read, and the four outputs stay untouched when the layout fails.
            const auto measured = measuredTextLayout(graphics.text, frame);
            if (!measured->ok) return false;
            const tyv::TextLayout& layout = measured->layout;
            left = layout.boxLeft;
            top = layout.boxTop;
            right = layout.boxRight;
            bottom = layout.boxBottom;
            return true;
        }};
    return hooks;
}
