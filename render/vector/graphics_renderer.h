// The graphics layer renderer: text, shape and null layers at one fractional
// frame into a premultiplied RGBA8 picture of the canvas, on the processor.
// Geometry (paint groups per motion-blur sample), drawing (groups, masks,
// glow, drop shadow, opacity) and composition (sample average, 8 bits).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "graphics/graphics_records.h"
#include "render/vector/paint.h"
#include "render/vector/raster.h"

// One filled outline with one paint, in canvas pixels.
struct PaintGroup {
    std::vector<Polyline> polylines;  // open polylines are filled as if closed
    bool evenOdd = false;
    int32_t kind = 0;  // 0 solid, 1 linear gradient, 2 radial gradient
    Rgba colour0;   // not premultiplied; the solid colour or the start colour
    Rgba colour1;
    Vec2 start, end;   // gradient end points in canvas pixels
    float midpoint = 0.5f;
    float opacity = 1.0f;
    float blur = 0.0f;  // coverage sigma in pixels; none at 0.3 or below
};

inline constexpr float kUnboundedWindow = 3.0e38f;

// The geometry of one motion-blur sample.
struct GraphicsSample {
    std::vector<PaintGroup> under;
    std::vector<PaintGroup> textStrokes;
    std::vector<PaintGroup> textFills;
    std::vector<PaintGroup> over;
    bool textShadow = false;
    Rgba shadowColour;
    float shadowBlur = 0.0f;
    float shadowOffsetX = 0.0f, shadowOffsetY = 0.0f;
    bool strokeOverFill = false;
    bool clipToBox = false;
    std::vector<Polyline> clipOutline;
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    // The canvas window outside which no geometry can reach the picture,
    // effects included: renderGraphics sets it before the groups are built,
    // and a text layer widens it by its text shadow's reach and leaves out
    // the glyphs that lie wholly outside it, their place counted in the
    // bounds at the window's edge (`leftOut` says that happened). Unbounded
    // unless set, so every glyph is built.
    float windowX0 = -kUnboundedWindow, windowY0 = -kUnboundedWindow;
    float windowX1 = kUnboundedWindow, windowY1 = kUnboundedWindow;
    bool leftOut = false;
};

// Premultiplied RGBA8, top row first.
struct RgbaImage {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

// The seam of text layers, which need the typesetting engine: empty hooks
// leave a text layer without groups and without a text box.
// Where the text layers add their groups (content, frame, fps, layer matrix,
// sample); until set, a text layer adds none.
using TextGroupBuilder = std::function<void(const Graphics&, double, double, const Mat2D&, GraphicsSample&)>;
// The text step of graphicsBounds: the text box in layer coordinates;
// false when there is no text box.
using TextBoundsHook = std::function<bool(const Graphics&, double, float&, float&, float&, float&)>;

struct GraphicsTextHooks {
    TextGroupBuilder buildTextGroups;
    TextBoundsHook textBounds;
};

// Largest working region, in pixels, a layer may draw in.
inline constexpr double kMaxGraphicsRegionPixels = 6.4e7;

using ParentMatrixAt = std::function<Mat2D(double)>;

// Always leaves out width x height and cleared; transparent when there is
// nothing to draw or it cannot be drawn (region above the limit, memory).
// Glyphs that cannot reach the canvas are not outlined; with `leaveOutUnseen`
// off every glyph is (the same bytes, for tests and benchmarks).
void renderGraphics(const Graphics& g, const std::vector<ClipMask>& masks, double frame, double fps,
                    int32_t width, int32_t height, float scale, RgbaImage& out,
                    const ParentMatrixAt& parentMatrix = {}, const GraphicsTextHooks& text = {},
                    bool leaveOutUnseen = true);
// One sample into out (resized to the region); false when memory failed.
bool renderGraphicsSample(const GraphicsSample& sample, const Graphics& g, const std::vector<ClipMask>& masks,
                          double time, const Mat2D& m, const RasterRegion& region, RgbaPlane& out);
void buildShapeGroups(const Graphics& g, double frame, double fps, const Mat2D& m, GraphicsSample& sample);
void resolvePaint(PaintGroup& group, const GfxPaint& paint, double frame, const Mat2D& m, float opacity);
// False when the working storage failed.
bool drawPaintGroup(const std::vector<PaintGroup>& groups, const RasterRegion& region, RgbaPlane& target,
                    CoverageRaster& raster, AlphaPlane& plane);
// Layer-coordinate box of nulls, text and shape outlines; false when empty.
bool graphicsBounds(const Graphics& g, double frame, float& minX, float& minY, float& maxX, float& maxY,
                    const GraphicsTextHooks& text = {});
