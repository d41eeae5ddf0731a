// Drawing and composition of graphics layers: groups through the coverage
// rasteriser, the text-box clip, masks, glow behind the content, a drop
// shadow that includes the glow, layer opacity, then the motion-blur average.
#include "render/vector/graphics_renderer.h"
#include "render/vector/layer_values.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>

#include "render/vector/clip_mask_raster.h"
#include "render/vector/plane_memory.h"

namespace {

// Working buffers of a render, kept between frames on the thread that renders.
// Large buffers are mappings of their own (see platform/large_buffers.h), so
// fresh ones would be faulted in page by page on every frame; kept ones are
// only cleared. After a render larger than a 1080p frame they are given back,
// so an outsized layer does not stay in memory.
// A sample's render and its layer's each have their own, and neither calls
// itself, so a buffer is never lent twice at once.
struct RenderScratch {
    CoverageRaster raster;
    AlphaPlane plane;
    RgbaPlane first, second;
};
constexpr size_t kKeptScratchPixels = size_t(1920) * 1088;

// Lends a thread's scratch for one render and gives oversized buffers back
// when the render ends.
class ScratchLease {
public:
    explicit ScratchLease(RenderScratch& kept) : scratch(kept), exceptionsAtStart(std::uncaught_exceptions()) {}
    ~ScratchLease() {
        // A render cut short by an exception may leave coverage unresolved.
        if (std::uncaught_exceptions() > exceptionsAtStart || scratch.plane.values.capacity() > kKeptScratchPixels ||
            scratch.first.pixels.capacity() > 4 * kKeptScratchPixels ||
            scratch.second.pixels.capacity() > 4 * kKeptScratchPixels) {
            scratch = RenderScratch{};
        }
    }
    ScratchLease(const ScratchLease&) = delete;
    ScratchLease& operator=(const ScratchLease&) = delete;
    RenderScratch& scratch;
    int exceptionsAtStart;
};

thread_local RenderScratch sampleScratch, layerScratch;

// Coverage plane whose pixel (x, y) is the alpha of source at (x - dx, y - dy),
// 0 outside, dirty over the whole region.
void shiftedAlpha(const RgbaPlane& source, int32_t dx, int32_t dy, AlphaPlane& plane) {
    for (int32_t y = 0; y < plane.height; ++y) {
        int32_t sy = y - dy;
        for (int32_t x = 0; x < plane.width; ++x) {
            int32_t sx = x - dx;
            bool inside = sx >= 0 && sy >= 0 && sx < source.width && sy < source.height;
            plane.at(x, y) = inside ? source.at(sx, sy)[3] : 0.0f;
        }
    }
    plane.markAllDirty();
}

// An effect of one colour through a blurred coverage, put behind the
// content: the same as painting it onto a clear plane with fillSolid and
// stacking that under the content, without the plane.
void addBehind(RgbaPlane& out, const AlphaPlane& coverage, const Rgba& colour, float opacity) {
    float a = std::clamp(opacity * colour.a, 0.0f, 1.0f);
    if (!(a > 0.0f)) return;
    forEachCovered(out, coverage, a, [&](float* p, float t) {
        float k = 1.0f - p[3];
        if (!(k > 0.0f)) return;
        p[0] += k * (colour.r * t);
        p[1] += k * (colour.g * t);
        p[2] += k * (colour.b * t);
        p[3] += k * t;
    });
}

void multiplyBy(RgbaPlane& out, const float* values) {
    size_t count = static_cast<size_t>(out.width) * static_cast<size_t>(out.height);
    for (size_t i = 0; i < count; ++i) {
        float v = std::clamp(values[i], 0.0f, 1.0f);
        for (int c = 0; c < 4; ++c) out.pixels[i * 4 + c] *= v;
    }
}

// lround(clamp(v, 0, 1) x 255): for values from 0 to 255 adding 0.5 in double
// is exact, so truncating rounds halves up just as lround does.
uint8_t toByte(float v) {
    float x = std::clamp(v, 0.0f, 1.0f) * 255.0f;
    if (!(x >= 0.0f)) return 0;  // NaN
    return static_cast<uint8_t>(static_cast<double>(x) + 0.5);
}

int32_t clampToInt(double v) { return static_cast<int32_t>(std::clamp(v, -2.0e9, 2.0e9)); }

}  // namespace

bool drawPaintGroup(const std::vector<PaintGroup>& groups, const RasterRegion& region, RgbaPlane& target,
                    CoverageRaster& raster, AlphaPlane& plane) {
    float ox = static_cast<float>(region.x0), oy = static_cast<float>(region.y0);
    Polyline local;
    for (const PaintGroup& group : groups) {
        plane.clear();
        if (!raster.resize(region.width, region.height)) return false;
        for (const Polyline& line : group.polylines) {
            if (line.points.size() < 2) continue;
            local.points.resize(line.points.size());
            for (size_t i = 0; i < line.points.size(); ++i) {
                local.points[i] = {line.points[i].x - ox, line.points[i].y - oy};
            }
            raster.addPolygon(local);
        }
        raster.resolve(plane, group.evenOdd);
        if (group.blur > 0.3f && !boxBlurPlane(plane, group.blur)) return false;
        if (group.kind == 0) {
            fillSolid(target, plane, group.colour0, group.opacity);
        } else {
            fillGradient(target, plane, group.kind == 2, {group.start.x - ox, group.start.y - oy},
                         {group.end.x - ox, group.end.y - oy}, group.colour0, group.colour1, group.midpoint,
                         group.opacity);
        }
    }
    plane.clear();
    return true;
}

bool renderGraphicsSample(const GraphicsSample& sample, const Graphics& g, const std::vector<ClipMask>& masks,
                          double time, const Mat2D& m, const RasterRegion& region, RgbaPlane& out) {
    ScratchLease lease(sampleScratch);
    CoverageRaster& raster = lease.scratch.raster;
    AlphaPlane& plane = lease.scratch.plane;
    if (!out.resize(region.width, region.height) || !raster.resize(region.width, region.height) ||
        !plane.resize(region.width, region.height)) {
        return false;
    }
    if (!drawPaintGroup(sample.under, region, out, raster, plane)) return false;
    if (!sample.textStrokes.empty() || !sample.textFills.empty()) {
        RgbaPlane& text = lease.scratch.first;
        if (!text.resize(region.width, region.height)) return false;
        const std::vector<PaintGroup>& first = sample.strokeOverFill ? sample.textFills : sample.textStrokes;
        const std::vector<PaintGroup>& second = sample.strokeOverFill ? sample.textStrokes : sample.textFills;
        if (!drawPaintGroup(first, region, text, raster, plane) || !drawPaintGroup(second, region, text, raster, plane)) {
            return false;
        }
        if (sample.textShadow) {
            shiftedAlpha(text, clampToInt(std::round(sample.shadowOffsetX)), clampToInt(std::round(sample.shadowOffsetY)),
                         plane);
            if (!boxBlurPlane(plane, sample.shadowBlur)) return false;
            fillSolid(out, plane, sample.shadowColour, 1.0f);
            plane.clear();
        }
        compositeOver(out, text, 1.0f);
    }
    if (!drawPaintGroup(sample.over, region, out, raster, plane)) return false;
    float ox = static_cast<float>(region.x0), oy = static_cast<float>(region.y0);
    if (sample.clipToBox) {
        if (!raster.resize(region.width, region.height)) return false;
        Polyline local;
        for (const Polyline& line : sample.clipOutline) {
            if (line.points.size() < 3) continue;
            local.points.clear();
            for (const Vec2& p : line.points) local.points.push_back({p.x - ox, p.y - oy});
            raster.addPolygon(local);
        }
        raster.resolve(plane, false);
        multiplyBy(out, plane.values.data());
        plane.clear();
    }
    std::vector<float> maskValues;
    MaskRasterResult masked = rasterMasks(masks, time, m, region, maskValues);
    if (masked == MaskRasterResult::OutOfMemory) return false;
    if (masked == MaskRasterResult::Drawn) multiplyBy(out, maskValues.data());
    std::vector<float>().swap(maskValues);
    float u = linearScale(m);
    const GfxEffects& fx = g.fx;
    if (fx.glow) {
        shiftedAlpha(out, 0, 0, plane);
        if (!boxBlurPlane(plane, std::max(0.5f, fx.glowRadius.sampleAt(time) * u * 0.5f))) return false;
        float intensity = std::max(0.0f, fx.glowIntensity.sampleAt(time));
        for (float& v : plane.values) v = std::min(1.0f, v * intensity);
        addBehind(out, plane, fx.glowColor.sampleAt(time), 1.0f);
        plane.clear();
    }
    if (fx.shadow) {
        double angle = static_cast<double>(fx.shadowAngle.sampleAt(time)) * 3.14159265358979 / 180.0;
        double d = static_cast<double>(fx.shadowDistance.sampleAt(time)) * u;
        shiftedAlpha(out, clampToInt(std::round(-std::cos(angle) * d)), clampToInt(std::round(std::sin(angle) * d)),
                     plane);
        if (!boxBlurPlane(plane, fx.shadowSoftness.sampleAt(time) * u * 0.4f)) return false;
        float opacity = std::clamp(fx.shadowOpacity.sampleAt(time), 0.0f, 1.0f);
        addBehind(out, plane, fx.shadowColor.sampleAt(time), opacity);
        plane.clear();
    }
    float o = std::clamp(g.xf.opacity.sampleAt(time), 0.0f, 1.0f);
    if (o < 0.999f) {
        for (float& v : out.pixels) v *= o;
    }
    return true;
}

namespace {

// Everything after the output is sized and cleared; returns early, leaving
// it transparent, whenever there is nothing to draw or no memory to draw it.
// The geometry of one sample, built within the canvas window given.
void buildSample(const Graphics& g, double t, double fps, const Mat2D& m, const GraphicsTextHooks& text,
                 const RasterRegion* window, GraphicsSample& sample) {
    sample = GraphicsSample{};
    if (window) {
        sample.windowX0 = static_cast<float>(window->x0);
        sample.windowY0 = static_cast<float>(window->y0);
        sample.windowX1 = static_cast<float>(window->x0 + window->width);
        sample.windowY1 = static_cast<float>(window->y0 + window->height);
    }
    if (g.kind == kGraphicsText && text.buildTextGroups) text.buildTextGroups(g, t, fps, m, sample);
    buildShapeGroups(g, t, fps, m, sample);
}

// The canvas grown by a margin on every side, as whole pixels.
RasterRegion grownCanvas(int32_t width, int32_t height, double margin) {
    const int32_t a = static_cast<int32_t>(std::clamp(std::ceil(margin), 0.0, 1e9));
    return {-a, -a, width + 2 * a, height + 2 * a};
}

bool holdsWindow(const GraphicsSample& sample, const RasterRegion& w) {
    return sample.windowX0 <= static_cast<float>(w.x0) && sample.windowY0 <= static_cast<float>(w.y0) &&
           sample.windowX1 >= static_cast<float>(w.x0 + w.width) && sample.windowY1 >= static_cast<float>(w.y0 + w.height);
}

void drawLayer(const Graphics& g, const std::vector<ClipMask>& masks, double frame, double fps, int32_t width,
               int32_t height, float scale, RgbaImage& out, const ParentMatrixAt& parentMatrix,
               const GraphicsTextHooks& text, bool leaveOutUnseen) {
    if (g.kind == kGraphicsNone || g.kind == kGraphicsNull || width < 2 || height < 2) return;
    const GfxEffects& fx = g.fx;
    int32_t n = fx.motionBlur ? std::clamp(fx.samples, 2, 64) : 1;
    std::vector<double> times(static_cast<size_t>(n), frame);
    if (n > 1) {
        for (int32_t i = 0; i < n; ++i) {
            times[static_cast<size_t>(i)] =
                frame + ((i + 0.5) * static_cast<double>(fx.shutterAngle) / n + static_cast<double>(fx.shutterPhase)) / 360.0;
        }
    }
    std::vector<GraphicsSample> samples(static_cast<size_t>(n));
    std::vector<Mat2D> matrices(static_cast<size_t>(n));
    for (size_t i = 0; i < samples.size(); ++i) {
        Mat2D parent = parentMatrix ? parentMatrix(times[i]) : Mat2D{};
        matrices[i] = Mat2D::scale(scale, scale) * parent * graphicsTransformAt(g, times[i], fps);
    }
    float u = linearScale(matrices[0]);
    float effects = 0.0f;  // the reach of the layer's glow and drop shadow
    if (fx.glow) effects = std::max(effects, fx.glowRadius.sampleAt(frame) * u * 1.6f);
    if (fx.shadow) {
        effects = std::max(effects, fx.shadowSoftness.sampleAt(frame) * u * 1.3f + fx.shadowDistance.sampleAt(frame) * u);
    }
    // What lies wholly outside the canvas grown by the effects' reach (and,
    // inside the text builder, by its shadow's) cannot reach the picture.
    const RasterRegion window = grownCanvas(width, height, static_cast<double>(effects) + 3.0);
    const bool windowed = leaveOutUnseen && std::isfinite(effects);
    for (size_t i = 0; i < samples.size(); ++i) {
        buildSample(g, times[i], fps, matrices[i], text, windowed ? &window : nullptr, samples[i]);
    }
    float margin = effects;
    for (const GraphicsSample& sample : samples) {
        if (sample.textShadow) {
            margin = std::max(margin, 3.0f * sample.shadowBlur +
                                          std::max(std::fabs(sample.shadowOffsetX), std::fabs(sample.shadowOffsetY)));
        }
    }
    if (!std::isfinite(margin)) return;
    double a = std::trunc(std::min(static_cast<double>(margin), 1e9));
    // A sample that left glyphs out of a window smaller than the region may
    // take (another sample's text shadow reaching further) is built again
    // within the region's own bounds.
    const RasterRegion reach = grownCanvas(width, height, a + 2.0);
    for (size_t i = 0; i < samples.size(); ++i) {
        if (samples[i].leftOut && !holdsWindow(samples[i], reach)) {
            buildSample(g, times[i], fps, matrices[i], text, &reach, samples[i]);
        }
    }
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const GraphicsSample& sample : samples) {
        minX = std::min(minX, sample.minX);
        minY = std::min(minY, sample.minY);
        maxX = std::max(maxX, sample.maxX);
        maxY = std::max(maxY, sample.maxY);
    }
    if (!(minX < maxX) || !(minY < maxY)) return;
    double rx0 = std::max(std::floor(static_cast<double>(minX) - margin), -a - 2.0);
    double ry0 = std::max(std::floor(static_cast<double>(minY) - margin), -a - 2.0);
    double rx1 = std::min(width + a + 2.0, std::ceil(static_cast<double>(maxX) + margin));
    double ry1 = std::min(height + a + 2.0, std::ceil(static_cast<double>(maxY) + margin));
    double w = rx1 - rx0, h = ry1 - ry0;
    if (!(w >= 1.0) || !(h >= 1.0) || w * h > kMaxGraphicsRegionPixels) return;
    RasterRegion region{static_cast<int32_t>(rx0), static_cast<int32_t>(ry0), static_cast<int32_t>(w),
                        static_cast<int32_t>(h)};
    ScratchLease lease(layerScratch);
    RgbaPlane& result = lease.scratch.first;
    if (n == 1) {
        if (!renderGraphicsSample(samples[0], g, masks, times[0], matrices[0], region, result)) return;
    } else {
        RgbaPlane& plane = lease.scratch.second;
        if (!result.resize(region.width, region.height)) return;
        float share = 1.0f / static_cast<float>(n);
        for (size_t i = 0; i < samples.size(); ++i) {
            if (!renderGraphicsSample(samples[i], g, masks, times[i], matrices[i], region, plane)) return;
            for (size_t k = 0; k < result.pixels.size(); ++k) result.pixels[k] += plane.pixels[k] * share;
        }
    }
    for (int32_t row = 0; row < region.height; ++row) {
        int32_t cy = region.y0 + row;
        if (cy < 0 || cy >= height) continue;
        int32_t c0 = std::max(0, -region.x0), c1 = std::min(region.width, width - region.x0);
        for (int32_t col = c0; col < c1; ++col) {
            const float* p = result.at(col, row);
            uint8_t* q = out.pixels.data() + (static_cast<size_t>(cy) * width + (region.x0 + col)) * 4;
            for (int c = 0; c < 4; ++c) q[c] = toByte(p[c]);
        }
    }
}

}  // namespace

void renderGraphics(const Graphics& g, const std::vector<ClipMask>& masks, double frame, double fps,
                    int32_t width, int32_t height, float scale, RgbaImage& out, const ParentMatrixAt& parentMatrix,
                    const GraphicsTextHooks& text, bool leaveOutUnseen) {
    width = std::max(0, width);
    height = std::max(0, height);
    out.width = width;
    out.height = height;
    if (!assignZeros(out.pixels, static_cast<size_t>(width) * static_cast<size_t>(height) * 4)) {
        out.width = out.height = 0;
        return;
    }
    try {
        drawLayer(g, masks, frame, fps, width, height, scale, out, parentMatrix, text, leaveOutUnseen);
    } catch (const std::bad_alloc&) {
        // Geometry too large for memory: a layer that cannot be drawn is transparent.
        std::fill(out.pixels.begin(), out.pixels.end(), uint8_t{0});
    }
}
