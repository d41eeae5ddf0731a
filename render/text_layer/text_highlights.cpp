// Highlight bands: segments per unit, each revealed in its window of the
// band's progress, shaped, leaned and painted behind or in front of the text.
#include "render/text_layer/text_highlights.h"

#include <algorithm>
#include <cmath>

#include "render/text_layer/text_animators.h"
#include "render/text_layer/text_paint.h"
#include "render/vector/outlines.h"
#include "render/vector/stroke.h"

// Segments come out per line, per word or per glyph. A unit other than word or character, the
// whole-text one and unknown values included, takes the whole line's width.
std::vector<HighlightSegment> highlightSegments(const tyv::TextLayout& layout, const TextStyle& style, int32_t unit) {
    std::vector<HighlightSegment> out;
    const float tracking = style.charSpace * layout.em;
    for (size_t j = 0; j < layout.lines.size(); ++j) {
        const tyv::TextLine& line = layout.lines[j];
        // Lines without glyphs give no segment, so they take no turn in the stagger. The stored
        // index stays the layout's own line number, which drawHighlight needs to find the
        // baseline.
        if (line.glyphCount <= 0) continue;
        const int32_t index = static_cast<int32_t>(j);
        if (unit != kHighlightWord && unit != kHighlightCharacter) {
            out.push_back({line.x, line.x + line.width, index});
            continue;
        }
        const int32_t end = line.firstGlyph + line.glyphCount;
        for (int32_t k = line.firstGlyph; k < end; ++k) {
            const tyv::PositionedGlyph& g = layout.glyphs[static_cast<size_t>(k)];
            if (g.space) continue;
            int32_t last = k;
            if (unit == kHighlightWord) {
                // The run grows while the next glyph is no space and has the same word number, and
                // it stops at the line's end, so a word wrapped over two lines gives two segments.
                // For characters the run stays one glyph long.
                while (last + 1 < end) {
                    const tyv::PositionedGlyph& next = layout.glyphs[static_cast<size_t>(last + 1)];
                    if (next.space || next.word != g.word) break;
                    ++last;
                }
            }
            const tyv::PositionedGlyph& tail = layout.glyphs[static_cast<size_t>(last)];
            // The tail's advance has tracking taken off, so the band ends at the last glyph and
            // not after the letter spacing behind it.
            out.push_back({g.x, tail.x + tail.advance - tracking, index});
            k = last;
        }
    }
    return out;
}

// Zero padding and radius give square ends at the line's own width. Fields not set here, such as
// progress, stagger and skew, keep the defaults of TextHighlight.
TextHighlight styleHighlight(const TextStyle& style) {
    TextHighlight band;
    band.color = RgbaTracks(style.highlightColor.r, style.highlightColor.g, style.highlightColor.b,
                            style.highlightColor.a);
    band.opacity = KeyTrack(style.highlightOpacity);
    band.top = style.highlightLevel;
    band.bottom = style.highlightBottomRef;
    band.expandTop = KeyTrack(style.highlightExpandTop);
    band.expandBottom = KeyTrack(style.highlightExpandBottom);
    band.padX = KeyTrack(0.0f);
    band.radius = KeyTrack(0.0f);
    band.unit = kHighlightLine;
    band.front = false;
    return band;
}

void drawHighlight(const TextHighlight& band, bool front, const HighlightTarget& target) {
    const tyv::TextLayout& layout = *target.layout;
    const std::vector<HighlightSegment> segments = highlightSegments(layout, *target.style, band.unit);
    const size_t n = segments.size();
    if (n == 0) return;
    const double frame = target.frame;
    const float p = std::clamp(band.progress.sampleAt(frame), 0.0f, 1.0f);
    const float s = std::clamp(band.stagger.sampleAt(frame), 0.0f, 1.0f);
    const bool whole = band.unit == kHighlightWhole;
    // f is the share of the progress each segment's reveal lasts, chosen so that the last one ends
    // exactly at 1. With n = 3 and s = 0.5, f is 0.5 and the starts are 0, 0.25 and 0.5; at p =
    // 0.5 the segments stand at 1, 0.5 and 0. With s = 0 all run together, with s = 1 one after
    // another.
    const float f = whole ? 1.0f : 1.0f / (static_cast<float>(n - 1) * s + 1.0f);
    const float top = layout.metrics.referenceLineOffset(band.top, layout.em, false);
    const float bottom = layout.metrics.referenceLineOffset(band.bottom, layout.em, true);
    const float a = std::clamp(band.opacity.sampleAt(frame), 0.0f, 1.0f) * target.opacity;
    const float padX = band.padX.sampleAt(frame);
    const float expandTop = band.expandTop.sampleAt(frame), expandBottom = band.expandBottom.sampleAt(frame);
    const float offsetY = band.offsetY.sampleAt(frame);
    const float radius = band.radius.sampleAt(frame);
    const float skew = band.skew.sampleAt(frame);
    const Rgba colour = band.color.sampleAt(frame);
    std::vector<int32_t> shuffled;
    // Both arguments stay the same from frame to frame while the segment count does, since an
    // order that changed during the reveal would make bands jump.
    if (band.order == kOrderRandom) shuffled = shuffledOrder(static_cast<int32_t>(n), 4242);

    for (size_t i = 0; i < n; ++i) {
        const HighlightSegment& segment = segments[i];
        float r = static_cast<float>(i);
        if (band.order == kOrderReverse) r = static_cast<float>(n - 1 - i);
        if (band.order == kOrderRandom) r = static_cast<float>(shuffled[i]);
        float t = whole ? p : std::clamp((p - r * s * f) / f, 0.0f, 1.0f);
        // Written as a negated test so that a NaN is skipped too, like a segment whose turn has
        // not come.
        if (!(t > 0.0f)) continue;
        const float B = layout.lines[static_cast<size_t>(segment.line)].baseline;
        float left = segment.x0 - padX, right = segment.x1 + padX;
        float upper = B - top - expandTop + offsetY, lower = B - bottom + expandBottom + offsetY;
        // The revealed extents are taken from the full box before the switch moves any edge.
        // Directions that spend t on geometry then set it to 1, because what is left of t
        // multiplies the opacity below; only the fade keeps it.
        const float W = (right - left) * t, H = (lower - upper) * t;
        switch (band.dir) {
        case kRevealLeftToRight: right = left + W; t = 1.0f; break;
        case kRevealRightToLeft: left = right - W; t = 1.0f; break;
        case kRevealFromCentre: {
            const float mid = (left + right) * 0.5f, half = (right - left) * 0.5f * t;
            left = mid - half;
            right = mid + half;
            t = 1.0f;
            break;
        }
        case kRevealBottomUp: upper = lower - H; t = 1.0f; break;
        case kRevealTopDown: lower = upper + H; t = 1.0f; break;
        case kRevealFade: break;
        default: t = 1.0f; break;
        }
        if (!(right - left >= 0.01f) || !(lower - upper >= 0.01f)) continue;
        BezierPath path = makeRoundedRectPath(left, upper, right, lower, radius);
        if (std::fabs(skew) > 0.001f) {
            const float k = std::tan(std::clamp(skew, -80.0f, 80.0f) * 3.14159265358979f / 180.0f);
            const float middle = (upper + lower) * 0.5f;
            // The shear turns about the band's middle height, so that height stays in place. The
            // in and out handles are sheared by their own y alone, without the middle, as offsets
            // from their vertex.
            for (PathVertex& v : path.v) {
                v.x -= (v.y - middle) * k;
                v.inX -= k * v.inY;
                v.outX -= k * v.outY;
            }
        }
        PaintGroup group;
        flattenPath(path, target.toCanvas, 0.3f, group.polylines);
        group.colour0 = colour;
        group.opacity = t * a;
        GraphicsSample& sample = *target.sample;
        addTextGroup(front ? sample.over : sample.under, std::move(group), 2.0f, sample);
    }
}
