// The text of a text layer laid out and placed in its box: the box modes, the
// fit-to-box scale search, the animated extra line spacing, the box anchor
// and the vertical alignment.
#include "render/text_layer/text_layer.h"

#include <algorithm>
#include <cmath>

namespace {

uint64_t layoutCount = 0;

tyv::TextLayout runLayout(const TextStyle& style, const std::string& text, float maxWidth, float scale) {
    ++layoutCount;
    return tyv::layoutText(style, text, maxWidth, scale);
}

// The extra spacing counts once per gap between lines, so three lines add it twice. Raising the
// count to at least 1 keeps the unsigned subtraction from wrapping on an empty layout.
float blockHeight(const tyv::TextLayout& layout, float lineSpacingAdd) {
    float gaps = static_cast<float>(std::max<size_t>(layout.lines.size(), 1) - 1);
    return gaps * lineSpacingAdd + layout.height;
}

// The width test counts the padding on both sides and allows half a unit of excess.
bool fitsBox(const tyv::TextLayout& layout, float w, float h, float lineSpacingAdd) {
    if (!(h >= blockHeight(layout, lineSpacingAdd))) return false;
    float widest = 0.0f;
    for (const tyv::TextLine& line : layout.lines) widest = std::max(widest, line.width);
    return 2.0f * layout.padX + widest <= w + 0.5f;
}

}  // namespace

uint64_t textLayoutsRun() { return layoutCount; }

bool layoutTextClip(const GfxText& text, double frame, tyv::TextLayout& layout) {
    TextStyle style = text.style;
    style.size *= std::max(text.sizeScale.sampleAt(frame), 0.01f);
    style.charSpace += text.tracking.sampleAt(frame);
    const float w = std::max(text.boxW.sampleAt(frame), 8.0f);
    const float h = std::max(text.boxH.sampleAt(frame), 8.0f);
    // Point text gets a width so large that in practice it doesn't wrap.
    const float wrap = text.boxMode == kBoxPoint ? 1e7f : w;
    const float add = text.lineSpacingAdd.sampleAt(frame);
    layout.lineSpacingAdd = add;
    layout = runLayout(style, text.text, wrap, 1.0f);
    if (!layout.ok) return false;

    if (text.boxMode == kBoxFit && !fitsBox(layout, w, h, add)) {
        // Bisection with lo above hi: lo is a scale known not to fit, hi the one to use. Twelve
        // halvings shrink the range 4096 times, so from 1 to 0.2 it ends about 0.0002 wide. The
        // smallest scale is never tried itself, so text too long even for it is laid out at that
        // scale and overflows.
        float lo = 1.0f;                                // too big
        float hi = std::clamp(text.minFit, 0.02f, 1.0f);  // taken to fit
        for (int i = 0; i < 12; ++i) {
            float mid = (lo + hi) * 0.5f;
            tyv::TextLayout trial = runLayout(style, text.text, wrap, mid);
            if (trial.ok && fitsBox(trial, w, h, add)) {
                hi = mid;
            } else {
                lo = mid;
            }
        }
        layout = runLayout(style, text.text, wrap, hi);
        if (!layout.ok) return false;
    }

    // Line j moves down by j times the extra spacing. Glyphs carry their own baseline and must
    // move with their line. This comes after the fit search, whose tests add the spacing through
    // blockHeight.
    for (size_t j = 0; j < layout.lines.size(); ++j) {
        tyv::TextLine& line = layout.lines[j];
        float shift = static_cast<float>(j) * add;
        line.baseline += shift;
        for (int32_t g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g) {
            layout.glyphs[static_cast<size_t>(g)].baseline += shift;
        }
    }

    const float depth = blockHeight(layout, add);
    const float boxWidth = text.boxMode == kBoxPoint ? layout.width : w;
    const float boxHeight = text.boxMode == kBoxFixed || text.boxMode == kBoxFit ? h : depth;
    const int32_t anchor = std::clamp(text.boxAnchor, 0, 8);
    // The anchor counts row by row through a 3 by 3 grid. Anchor 5 has column 2 and row 1, so the
    // box starts a full width left of the anchor point and half its height above it.
    layout.boxLeft = -static_cast<float>(anchor % 3) * 0.5f * boxWidth;
    layout.boxTop = -static_cast<float>(anchor / 3) * 0.5f * boxHeight;
    // This replaces the anchor's vertical placement and puts the first baseline at y = 0.
    if (text.vAlign == 3 && !layout.lines.empty()) layout.boxTop = -layout.lines[0].baseline;
    layout.boxRight = layout.boxLeft + boxWidth;
    layout.boxBottom = layout.boxTop + boxHeight;

    layout.originX = layout.boxLeft;
    if (text.boxMode != kBoxPoint) {
        if (text.style.alignment == 1) layout.originX += (boxWidth - layout.width) * 0.5f;
        if (text.style.alignment == 2) layout.originX += boxWidth - layout.width;
    }
    layout.originY = layout.boxTop;
    // Outside the fixed and fit modes boxHeight equals depth and both shifts are zero. Text taller
    // than a fixed box gets a negative shift and rises above its top.
    if (text.vAlign == 1) layout.originY += (boxHeight - depth) * 0.5f;
    if (text.vAlign == 2) layout.originY += boxHeight - depth;
    return true;
}
