// The layout core of the typesetting engine: subtitle markup and a TextStyle
// become positioned glyphs grouped in lines. Coordinates are pixels at the
// layout's scale, x right and y down, (0, 0) the top-left corner of the box
// with its padding. Pure computation on the calling thread; nothing cached.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/markup/markup.h"
#include "render/style/text_style.h"
#include "render/text/font.h"
#include "render/text/font_metrics.h"

namespace tyv {

// One line of breakLines; x, baseline and offsets are filled by the layout.
struct WrappedLine {
    std::vector<StyledChar> chars;
    bool paragraphEnd = false;
    float width = 0, hangLeft = 0, hangRight = 0, x = 0, baseline = 0;
    std::vector<float> offsets;  // pen offset before each character, then the total
};

// What measuring a line needs. `fallback` may be null or the same font.
struct LayoutContext {
    const TextStyle* style = nullptr;
    std::shared_ptr<Font> font;
    std::shared_ptr<Font> fallback;
    float em = 1.0f;
};

struct PositionedGlyph {
    int32_t codePoint = 0;
    int32_t glyph = 0;              // 0: neither font maps the character
    const Font* font = nullptr;     // kept alive by the font cache
    float x = 0, baseline = 0, advance = 0;
    float scale = 0;                // pixels per font unit
    float bold = 0;                 // synthetic emboldening in pixels
    bool italic = false, underline = false, space = false;
    int32_t line = 0, word = -1, charIndex = 0;
};

struct TextLine {
    float x = 0, width = 0, baseline = 0, hangLeft = 0, hangRight = 0;
    int32_t firstGlyph = 0, glyphCount = 0;
    bool paragraphEnd = false;
};

struct TextLayout {
    bool ok = false;
    FontFileMetrics metrics;
    float em = 0, lineHeight = 0;
    float capHeightPx = 0, xHeightPx = 0, ascenderPx = 0, descenderPx = 0;
    float topExtent = 0, bottomExtent = 0;
    float padX = 0, padY = 0;
    float width = 0, height = 0, contentWidth = 0;
    std::vector<PositionedGlyph> glyphs;
    std::vector<TextLine> lines;
    int32_t wordCount = 0;
    // Placement by the text-layer renderer; a layout moved in keeps these.
    float originX = 0, originY = 0;
    float boxLeft = 0, boxTop = 0, boxRight = 0, boxBottom = 0;
    float lineSpacingAdd = 0;

    TextLayout() = default;
    TextLayout(const TextLayout&) = default;
    TextLayout(TextLayout&&) = default;
    TextLayout& operator=(const TextLayout&) = default;
    TextLayout& operator=(TextLayout&& other) noexcept;
};

// A flat x, y list per contour.
using GlyphContours = std::vector<std::vector<float>>;
// x' = a x + c y + tx, y' = b x + d y + ty.
struct OutlineMatrix {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

uint32_t toUpperCodePoint(uint32_t codePoint);
float hangFraction(uint32_t codePoint);
// 0 none, 1 uppercase, 2 lowercase, 3 capitalize.
void applyTextTransform(std::vector<StyledChar>& chars, int32_t transform);

int32_t glyphIndexOf(const Font* font, uint32_t codePoint);
// The glyph of a character by the fallback rule: the style's font, else the
// fallback when it maps it, else the style's font's missing glyph.
struct GlyphChoice {
    const Font* font = nullptr;
    int32_t glyph = 0;
};
GlyphChoice chooseGlyph(const LayoutContext& context, uint32_t lookup);
// Advance in pixels (a no-break space measures as a space; spaces follow the
// word spacing).
float glyphAdvance(const LayoutContext& context, uint32_t codePoint);
// Synthetic emboldening in pixels for a character with these markup flags.
float syntheticBold(const LayoutContext& context, uint8_t flags);
// Tracking + advance + 1.2 x bold, without kerning.
float glyphPenStep(const LayoutContext& context, const StyledChar& ch);
float kerningAdvance(const LayoutContext& context, const StyledChar& a, const StyledChar& b);

std::vector<WrappedLine> breakLines(const LayoutContext& context, const std::vector<StyledChar>& chars,
                                    float width, bool noWrap, float firstIndent);

// The style's font, the default font as fallback and the em size at this
// scale; false when no font resolves at all.
bool makeLayoutContext(const TextStyle& style, float scale, LayoutContext& context);

// The lines of a text as both layout and caption images use them: broken,
// balanced, measured (offsets, width, optical margins) and placed.
struct LineBlock {
    std::vector<StyledChar> chars;
    int32_t wordCount = 0;
    std::vector<WrappedLine> lines;
    float indent = 0, wrap = 1, contentWidth = 0;
};
// Markup, transform, quotes, words, breaking, balancing and measuring.
LineBlock buildLineBlock(const LayoutContext& context, const std::string& text, float maxWidth, float padX,
                         float scale);
// Alignment, justification, x and baselines; `left` is the left edge of the
// text block and `firstBaseline` the baseline of line 0.
void placeLines(const LayoutContext& context, LineBlock& block, float left, float firstBaseline,
                float lineHeight);

TextLayout layoutText(const TextStyle& style, const std::string& text, float maxWidth, float scale);

// Appends the flattened contours of a glyph, transformed by the matrix.
void glyphOutlines(const Font* font, int32_t glyph, const OutlineMatrix& matrix, float tolerance,
                   GlyphContours& out);

// The box, in font units, of every point and control point of a glyph's
// shape: whatever the matrix, the transformed box holds every point that
// glyphOutlines gives. False when the glyph has no shape, or a shape whose
// first segment starts nowhere (no box can be promised for it).
struct GlyphBox {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
bool glyphControlBox(const Font* font, int32_t glyph, GlyphBox& box);

}  // namespace tyv
