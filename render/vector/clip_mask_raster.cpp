// Mask combination: the first active mask decides whether the running value
// starts empty (Add, Lighten, Difference) or full (Subtract, Intersect, Darken).
#include "render/vector/clip_mask_raster.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "render/vector/layer_values.h"
#include "render/vector/outlines.h"
#include "render/vector/plane_memory.h"
#include "render/vector/stroke.h"

namespace {

// These numbers are compared directly with the mask's stored mode, so reordering them changes what
// existing masks do.
enum MaskMode : int32_t { kAdd = 0, kSubtract, kIntersect, kLighten, kDarken, kDifference, kNone };
// Only the gradients are told apart; a mask of any other type is drawn from its path.
enum MaskType : int32_t { kLinearGradient = 5, kRadialGradient = 6 };

// An enabled mask with mode None is passed over entirely, so it cannot be the first mask that
// decides the starting value.
bool isActive(const ClipMask& mask) { return mask.enabled && mask.mode != kNone; }

// Fills cur with the gradient's opacity at each pixel centre. Both end points are mapped to region
// pixels first, so a radial gradient is a circle on the canvas, its radius the mapped distance
// between them, even when m stretches unevenly.
void gradientValues(const ClipMask& mask, double frame, const Mat2D& m, const RasterRegion& region,
                    std::vector<float>& cur) {
    float gx0 = mask.gx0.sampleAt(frame), gy0 = mask.gy0.sampleAt(frame);
    float gx1 = mask.gx1.sampleAt(frame), gy1 = mask.gy1.sampleAt(frame);
    float ox = static_cast<float>(region.x0), oy = static_cast<float>(region.y0);
    Vec2 s{m.mapX(gx0, gy0) - ox, m.mapY(gx0, gy0) - oy};
    Vec2 q{m.mapX(gx1, gy1) - ox, m.mapY(gx1, gy1) - oy};
    float dx = q.x - s.x, dy = q.y - s.y;
    // The floor keeps the divisions below finite when both end points coincide.
    float lengthSquared = std::max(1e-6f, dx * dx + dy * dy), length = std::sqrt(lengthSquared);
    float a = std::clamp(mask.startOpacity.sampleAt(frame), 0.0f, 1.0f);
    float b = std::clamp(mask.endOpacity.sampleAt(frame), 0.0f, 1.0f);
    // Picks the exponent that puts the halfway opacity at the midpoint: for 0.25 it is 0.5, and
    // 0.25 to the power 0.5 is 0.5. A midpoint of 0.5 gives 1, a straight ramp. The clamp keeps
    // the logarithm away from 0 and from infinity.
    float p = std::log(0.5f) / std::log(std::clamp(mask.midpoint.sampleAt(frame), 0.02f, 0.98f));
    // A NaN midpoint passes through the clamp; the ramp is then straight.
    if (!std::isfinite(p)) p = 1.0f;
    bool radial = mask.type == kRadialGradient;
    for (int32_t y = 0; y < region.height; ++y) {
        float* row = cur.data() + static_cast<size_t>(y) * region.width;
        for (int32_t x = 0; x < region.width; ++x) {
            float px = static_cast<float>(x) + 0.5f - s.x, py = static_cast<float>(y) + 0.5f - s.y;
            // Linear: the pixel's projection onto the line from start to end, 0 at the start and 1
            // at the end. Beyond both ends the clamp below holds the end values.
            float t = radial ? std::sqrt(px * px + py * py) / length : (px * dx + py * dy) / lengthSquared;
            t = std::clamp(t, 0.0f, 1.0f);
            row[x] = a + (b - a) * std::pow(t, p);
        }
    }
}

// Rasters the path into plane, then expands, feathers and copies it to cur. False means working
// storage ran out, not that the path is empty; an empty path gives zeros.
bool shapeValues(const ClipMask& mask, double frame, const Mat2D& m, float scale, const RasterRegion& region,
                 CoverageRaster& raster, AlphaPlane& plane, std::vector<float>& cur) {
    // The plane is shared by all masks of the list, so the previous mask's coverage has to go
    // first.
    plane.clear();
    std::vector<Polyline> lines;
    flattenPath(maskPathAt(mask, frame), m, 0.3f, lines);
    if (!raster.resize(region.width, region.height)) return false;
    float ox = static_cast<float>(region.x0), oy = static_cast<float>(region.y0);
    for (Polyline& line : lines) {
        if (line.points.size() < 3) continue;
        for (Vec2& p : line.points) p = {p.x - ox, p.y - oy};
        raster.addPolygon(line);
    }
    raster.resolve(plane, false);
    // Expansion and feather are given in mask units and scaled to canvas pixels: an expansion of 5
    // at scale 2 moves the edge by 10 pixels.
    float grow = mask.expansion.sampleAt(frame) * scale;
    // Expansion comes before the feather, so the blur softens the edge at its final place.
    if (std::fabs(grow) > 0.05f && !plane.expand(grow)) return false;
    float feather = std::max(0.0f, mask.feather.sampleAt(frame)) * scale;
    if (feather > 0.3f && !boxBlurPlane(plane, 0.4f * feather)) return false;
    std::copy(plane.values.begin(), plane.values.end(), cur.begin());
    return true;
}

float combine(int32_t mode, float o, float v, float e) {
    switch (mode) {
    case kAdd: return o + e * v - e * v * o;
    case kSubtract: return o * (1.0f - e * v);
    case kIntersect: return o * (1.0f - e * (1.0f - v));
    case kLighten: return std::max(o, e * v);
    case kDarken: return std::min(o, 1.0f - e * (1.0f - v));
    case kDifference: return std::fabs(o - e * v);
    default: return o;
    }
}

// The raster itself; allocations it cannot check itself throw to the caller.
MaskRasterResult rasterMasksChecked(const std::vector<ClipMask>& masks, double frame, const Mat2D& m,
                                    const RasterRegion& region, std::vector<float>& out) {
    if (std::none_of(masks.begin(), masks.end(), isActive)) return MaskRasterResult::NoMask;
    float scale = linearScale(m);
    size_t count = static_cast<size_t>(std::max(0, region.width)) * static_cast<size_t>(std::max(0, region.height));
    if (!assignZeros(out, count)) return MaskRasterResult::OutOfMemory;
    std::vector<float> cur;
    CoverageRaster raster;
    AlphaPlane plane;
    if (!assignZeros(cur, count) || !plane.resize(region.width, region.height)) {
        return MaskRasterResult::OutOfMemory;
    }
    bool first = true;
    for (const ClipMask& mask : masks) {
        if (!isActive(mask)) continue;
        if (first) {
            // Modes that only take away need something to take from: a first Subtract on an empty
            // start would hide everything, and a first Add on a full start would change nothing.
            bool full = mask.mode == kSubtract || mask.mode == kIntersect || mask.mode == kDarken;
            if (full) std::fill(out.begin(), out.end(), 1.0f);
            first = false;
        }
        float e = std::clamp(mask.opacity.sampleAt(frame), 0.0f, 1.0f);
        if (mask.type == kLinearGradient || mask.type == kRadialGradient) {
            gradientValues(mask, frame, m, region, cur);
        } else if (!shapeValues(mask, frame, m, scale, region, raster, plane, cur)) {
            // Earlier masks are already combined in out; it is cleared so that a half-finished
            // result does not show.
            std::fill(out.begin(), out.end(), 0.0f);
            return MaskRasterResult::OutOfMemory;
        }
        for (size_t i = 0; i < count; ++i) {
            // Inversion applies to the mask's own value, feather included, before opacity. An
            // inverted Add at opacity 0.5 therefore adds at most 0.5 outside its shape.
            float v = mask.inverted ? 1.0f - cur[i] : cur[i];
            out[i] = combine(mask.mode, out[i], v, e);
        }
    }
    return MaskRasterResult::Drawn;
}

}  // namespace

// Turns a bad_alloc from the path and polygon containers into the same result as a failed size
// check. Other exceptions pass through.
MaskRasterResult rasterMasks(const std::vector<ClipMask>& masks, double frame, const Mat2D& m,
                             const RasterRegion& region, std::vector<float>& out) {
    try {
        return rasterMasksChecked(masks, frame, m, region, out);
    } catch (const std::bad_alloc&) {
        // An outline too large for memory: hide rather than show what it would hide.
        std::fill(out.begin(), out.end(), 0.0f);
        return MaskRasterResult::OutOfMemory;
    }
}

void renderClipMasks(const std::vector<ClipMask>& masks, double frame, int32_t width, int32_t height,
                     const Mat2D& m, std::vector<uint8_t>& out) {
    width = std::max(0, width);
    height = std::max(0, height);
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (!assignZeros(out, count)) return;
    std::vector<float> values;
    // The region starts at the canvas origin, so values has one entry for each output pixel, in
    // the same order.
    MaskRasterResult result = rasterMasks(masks, frame, m, RasterRegion{0, 0, width, height}, values);
    if (result == MaskRasterResult::NoMask) {
        std::fill(out.begin(), out.end(), uint8_t{255});
        return;
    }
    // Out still holds the zeros assigned above, so returning here hides the clip.
    if (result == MaskRasterResult::OutOfMemory) return;
    for (size_t i = 0; i < count; ++i) {
        // Rounds to nearest: 0.5 becomes 127.5 and is stored as 128. The clamp keeps the result
        // within a byte.
        out[i] = static_cast<uint8_t>(std::lround(std::clamp(values[i], 0.0f, 1.0f) * 255.0f));
    }
}
