// The exact-area coverage rasteriser and its working planes: polylines in
// plane pixels (x right, y down, pixel (x, y) covers [x, x+1) x [y, y+1)),
// signed-area cells resolved by the non-zero or even-odd rule into a float
// coverage plane with a dirty rectangle, and a premultiplied float RGBA plane.
// Sizes come from project files, so every allocation reports failure instead
// of ending the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Vec2 {
    float x = 0.0f, y = 0.0f;
};

// A closed polyline does not repeat its first point at the end.
struct Polyline {
    std::vector<Vec2> points;
    bool closed = false;
};

// Working window in canvas pixels: plane pixel (0, 0) sits at canvas (x0, y0).
struct RasterRegion {
    int32_t x0 = 0, y0 = 0;
    int32_t width = 0, height = 0;
};

// Float coverage 0..1 with the rectangle [x0, x1) x [y0, y1) outside which
// every value is 0; cleared state x0 = width, y0 = height, x1 = y1 = 0.
struct AlphaPlane {
    int32_t width = 0, height = 0;
    std::vector<float> values;
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    // All zeros of the new size; false (and an empty plane) when the memory
    // cannot be had.
    bool resize(int32_t w, int32_t h);
    bool dirtyEmpty() const { return x0 >= x1 || y0 >= y1; }
    void clear();
    void addDirty(int32_t ax0, int32_t ay0, int32_t ax1, int32_t ay1);
    void markAllDirty() { addDirty(0, 0, width, height); }
    // Grows coverage by amount pixels (shrinks when negative), by an exact
    // Euclidean distance; false only when the working memory failed.
    bool expand(float amount);
    float& at(int32_t x, int32_t y) { return values[static_cast<size_t>(y) * width + x]; }
    float at(int32_t x, int32_t y) const { return values[static_cast<size_t>(y) * width + x]; }
};

// Premultiplied float RGBA, row-major.
struct RgbaPlane {
    int32_t width = 0, height = 0;
    std::vector<float> pixels;

    // All zeros of the new size; false (and an empty plane) on failure.
    bool resize(int32_t w, int32_t h);
    float* at(int32_t x, int32_t y) { return pixels.data() + (static_cast<size_t>(y) * width + x) * 4; }
    const float* at(int32_t x, int32_t y) const {
        return pixels.data() + (static_cast<size_t>(y) * width + x) * 4;
    }
};

// Accumulates the exact signed area that polygon edges sweep in each cell;
// each row has two spill cells past the right edge. Every cell is zero again
// after resolve, so the raster is reused without clearing.
struct CoverageRaster {
    int32_t width = 0, height = 0;
    std::vector<float> cells;
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    bool valid = false;

    // Re-zeroes only when the size changes; false on failed allocation.
    bool resize(int32_t w, int32_t h);
    // Always closed, whatever the flag; fewer than 2 points add nothing.
    void addPolygon(const Polyline& polyline);
    // Clips against x = 0 and x = width; horizontal and non-finite edges add nothing.
    void addLine(float ax, float ay, float bx, float by);
    void accumulateLine(float ax, float ay, float bx, float by);
    // Unites the bounds with an edge's extent.
    void extendBounds(float xa, float xb, float yt, float yb);
    // Unites the coverage into the plane (same size) and zeroes what it read.
    void resolve(AlphaPlane& plane, bool evenOdd);
};

// How the box passes keep their running sums: in float, or in double, where
// a part of a plane must blur to the very values the whole plane gets there
// (a float sum drifts with the length of the row it ran along).
enum class BlurSums { kFloat, kDouble };
// Three box passes approximating a Gaussian of sigma; nothing below 0.3.
// False only when the line buffer could not be had.
bool boxBlurPlane(AlphaPlane& plane, float sigma, BlurSums sums = BlurSums::kFloat);
// Columns blurred side by side in one pass of the column blur.
inline constexpr int32_t kBlurBand = 16;
// One sliding-sum box of radius r over the rectangle, rows then columns; the
// line buffer holds a row of the rectangle or kBlurBand of its columns.
void boxBlurPass(AlphaPlane& plane, int32_t radius, int32_t rx0, int32_t ry0, int32_t rx1, int32_t ry1,
                 std::vector<float>& line, BlurSums sums = BlurSums::kFloat);
// Box sizes of the three passes for sigma (radius = (size - 1) / 2).
void boxBlurSizes(float sigma, int32_t sizes[3]);
// Distance-transform dilation of the rectangle by radius.
bool dilatePlane(AlphaPlane& plane, float radius, int32_t rx0, int32_t ry0, int32_t rx1, int32_t ry1);
