// The caption image renderer: one caption text with its TextStyle, a size
// scale and the spoken-word state becomes a premultiplied RGBA8 bitmap with
// boxes, highlight bands, decorations, outline, shadows and the word effects
// already composited. Main thread; fonts come from the font cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/style/text_style.h"
#include "render/text/font.h"

namespace tyv {

struct CaptionLineBox {
    float x = 0, width = 0, baseline = 0;
};

struct CaptionImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // RGBA premultiplied, top row first
    float boxX = 0, boxY = 0;     // the text box's corner: both the margin
    float boxWidth = 0, boxHeight = 0;
    float em = 0, lineHeight = 0;
    float capHeight = 0, xHeight = 0, ascender = 0, descender = 0;
    std::vector<CaptionLineBox> lines;
    bool ok = false;
};

// The word being spoken (-1 none) and its progress 0..1.
struct CaptionWordState {
    int index = -1;
    float progress = 0;
};

// One float coverage plane, 0..1, row by row. Every operation clips to the
// plane. Sizes come from project files: a plane whose memory could not be had
// is empty and not ok, and its operations do nothing.
class CaptionPlane {
public:
    CaptionPlane() = default;
    CaptionPlane(int width, int height);

    int width = 0, height = 0;
    std::vector<float> values;
    bool ok() const { return width > 0 && height > 0 && !values.empty(); }
    float& at(int x, int y) { return values[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
    float at(int x, int y) const { return values[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }

    // Exact area coverage of the rectangle times a, added and clamped to 1.
    void addRect(float x0, float y0, float x1, float y1, float a);
    // An anti-aliased rounded box, shrunk by inset, united by maximum.
    void addRoundedBox(float x, float y, float w, float h, float radius, float inset);
    // Three box passes approximating a Gaussian; false when memory failed.
    bool blur(float sigma);
    // Dilation by r with an anti-aliased edge (exact distance); false when memory failed.
    bool grow(float r);
    // The glyph rasterised at pen (x, baseline), oversampled o times, with a
    // slant in font units and synthetic bold in pixels; added and clamped to 1.
    void addGlyph(int oversample, const Font* font, int32_t glyph, float scale, float x, float baseline,
                  float skew, float bold);
};

// Caps every caption plane allocation at this many bytes (for tests); 0 lifts it.
void setCaptionAllocationLimit(size_t bytes);

// A horizontal decoration line; style 0 solid, 1 dashed, 2 dotted, the dash
// pattern measured in `unit` pixels.
void addDecorationLine(CaptionPlane& plane, int oversample, float x0, float x1, float y, float thickness,
                       int32_t style, float unit);

// The bitmap size rule: margin m around a text box, W and H, and whether it
// may be made (1 to 16,384 pixels a side).
struct CaptionBitmapSize {
    int margin = 0, width = 0, height = 0;
    bool fits = false;
};
CaptionBitmapSize captionBitmapSize(const TextStyle& style, float scale, float em, float boxWidth,
                                    float boxHeight);
// Oversampling of the outline plane for this em and bitmap size.
int captionStrokeOversample(float em, int width, int height);

CaptionImage renderCaption(const TextStyle& style, const std::string& text, float wrapWidth, float scale,
                           const CaptionWordState* word);

}  // namespace tyv
