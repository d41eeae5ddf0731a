// The caption image renderer: one caption text with its TextStyle, a size
// scale and the spoken-word state becomes a premultiplied RGBA8 bitmap with
// boxes, highlight bands, decorations, outline, shadows and the word effects
// already composited. Main thread; fonts come from the font cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "render/style/text_style.h"
#include "render/text/font.h"

namespace tyv {

struct CaptionLineBox {
    float x = 0, width = 0, baseline = 0;
};

// The rectangle [x0, x1) x [y0, y1) of a whole caption bitmap.
struct CaptionRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// A caption bitmap, or the part of it the caller asked for (renderCaption's
// chooser): width x height pixels whose first sits at (partX, partY) of the
// whole wholeWidth x wholeHeight bitmap. Every other position, the text box's
// and the lines', is in the whole bitmap's pixels. A part that misses the
// whole bitmap is ok with no pixels.
struct CaptionImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // RGBA premultiplied, top row first
    int partX = 0, partY = 0;
    int wholeWidth = 0, wholeHeight = 0;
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

// One float coverage plane, 0..1, row by row: the whole plane, or the part of
// it at (originX, originY). Drawing takes positions in the whole plane's
// pixels and gives the part the values the whole plane holds there (the
// glyphs rasterised as in the whole plane, then cut), so a part is a window
// onto the whole. Every operation clips to the part. Sizes come from project
// files: a plane whose memory could not be had is empty and not ok, and its
// operations do nothing.
class CaptionPlane {
public:
    CaptionPlane() = default;
    CaptionPlane(int width, int height);
    // The part `part` of a whole plane of wholeWidth x wholeHeight.
    CaptionPlane(int wholeWidth, int wholeHeight, CaptionRect part);

    int width = 0, height = 0;
    int originX = 0, originY = 0;
    int wholeWidth = 0, wholeHeight = 0;
    std::vector<float> values;
    bool ok() const { return width > 0 && height > 0 && !values.empty(); }
    float& at(int x, int y) { return values[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
    float at(int x, int y) const { return values[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }

    // Positions below are in the whole plane's pixels.
    // Exact area coverage of the rectangle times a, added and clamped to 1.
    void addRect(float x0, float y0, float x1, float y1, float a);
    // An anti-aliased rounded box, shrunk by inset, united by maximum.
    void addRoundedBox(float x, float y, float w, float h, float radius, float inset);
    // Three box passes approximating a Gaussian; false when memory failed.
    bool blur(float sigma);
    // Dilation by r with an anti-aliased edge (exact distance); false when memory failed.
    bool grow(float r);
    // The glyph rasterised at pen (x, baseline), oversampled o times, with a
    // slant in font units and synthetic bold in pixels; added and clamped to 1,
    // and the same coverage into `alsoInto` (a plane over the same part of a
    // whole plane of the same size) when given.
    void addGlyph(int oversample, const Font* font, int32_t glyph, float scale, float x, float baseline,
                  float skew, float bold, CaptionPlane* alsoInto = nullptr);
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

// Picks the part of the whole bitmap to make, once its size and the text
// box's are known (the caption pass: the part its frame shows).
using CaptionPartChooser =
    std::function<CaptionRect(const CaptionBitmapSize& size, float boxWidth, float boxHeight)>;

// Without a chooser, the whole bitmap. With one, only the part it picks
// (held to the whole bitmap) is made, with the pixels the whole bitmap has
// there: memory and time follow the part, plus the reach of the blurs,
// shifts and outline growth that carry outside pixels into it.
CaptionImage renderCaption(const TextStyle& style, const std::string& text, float wrapWidth, float scale,
                           const CaptionWordState* word, const CaptionPartChooser& choosePart = {});

}  // namespace tyv
