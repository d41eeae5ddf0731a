/*
 * Turns a styled text into an 8-bit premultiplied RGBA picture, or into one part of it, through
 * float coverage planes that are coloured and stacked back to front. renderCaption lays the text
 * out, sizes the whole bitmap, lets the caller pick a part, and grows that part to the region
 * whose pixels can reach into it. Planes keep whole-bitmap coordinates, so the drawing calls take
 * the same positions whichever part is made. Glyphs, lines and boxes add coverage first; blur,
 * growth and shifts follow, and compositeOver then mixes each plane into one float image of the
 * region's size. Pixel buffers come from allocateZeros, which reports failure as false, and the
 * picture counts as made only once describe has set ok. The allocation limit is the one piece of
 * state shared between calls.
 */
#include "render/text/caption_image.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>

#include "render/text/text_layout.h"
#include "render/vector/raster.h"

namespace tyv {

namespace {

// In bytes, and 0 means no limit. It is compared with each buffer on its own, not with a running
// total.
std::atomic<size_t> gAllocationLimit{0};

// Zeroed memory of `count` values, or false (and nothing held) when it cannot
// be had or passes the test limit.
template <typename T>
bool allocateZeros(std::vector<T>& buffer, size_t count) {
    const size_t limit = gAllocationLimit.load();
    // The division comes first, so that count * sizeof(T) in the second test cannot wrap round to
    // a small number.
    if (count > std::numeric_limits<size_t>::max() / sizeof(T) || (limit && count * sizeof(T) > limit)) {
        // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
        std::vector<T>().swap(buffer);
        return false;
    }
    // Both exceptions that assign can raise for a size it cannot serve fall through to the release
    // below, so callers see a plain false.
    try {
        buffer.assign(count, T{});
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    std::vector<T>().swap(buffer);
    return false;
}

// The blur and growth of the vector renderer work on its alpha planes; the
// values move over and back without a copy.
template <typename Filter>
bool filterAsAlphaPlane(CaptionPlane& plane, Filter filter) {
    // The plane has no values while the filter runs. They are moved back before the result is
    // returned, whether the filter succeeded or not.
    AlphaPlane alpha;
    alpha.width = plane.width;
    alpha.height = plane.height;
    alpha.values = std::move(plane.values);
    alpha.x0 = alpha.y0 = alpha.x1 = alpha.y1 = 0;
    alpha.markAllDirty();
    const bool ok = filter(alpha);
    plane.values = std::move(alpha.values);
    return ok;
}

struct RgbaImage {
    int width = 0, height = 0;
    std::vector<float> pixels;  // premultiplied float RGBA
};

// The plane must have the image's size, as one index serves both. The colour is not premultiplied
// and its own a is not read: callers pass it in alpha, with any further opacity multiplied in.
// White at f = 0.5 over an empty pixel gives 0.5 in all four channels; black at 0.5 over that
// gives 0.25 for the colours and 0.75 for alpha. A plane that is not ok is passed over, so
// renderCaption can hand in planes it never made.
void compositeOver(RgbaImage& image, const CaptionPlane& plane, const Rgba& colour, float alpha) {
    if (!plane.ok()) return;
    const size_t n = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    for (size_t i = 0; i < n; ++i) {
        const float f = plane.values[i] * alpha;
        if (f <= 0.0f) continue;
        float* p = &image.pixels[i * 4];
        p[0] = (1 - f) * p[0] + f * colour.r;
        p[1] = (1 - f) * p[1] + f * colour.g;
        p[2] = (1 - f) * p[2] + f * colour.b;
        p[3] = (1 - f) * p[3] + f;
    }
}

// An empty plane over the same part of the same whole plane.
CaptionPlane blankLike(const CaptionPlane& p) {
    // The rectangle is rebuilt in whole-plane coordinates, because origin plus size is what the
    // constructor expects.
    return CaptionPlane(p.wholeWidth, p.wholeHeight,
                        {p.originX, p.originY, p.originX + p.width, p.originY + p.height});
}

// The plane moved by whole pixels; what leaves the plane is lost.
CaptionPlane shifted(const CaptionPlane& source, int dx, int dy) {
    CaptionPlane out = blankLike(source);
    // A failed copy comes back as a plane that is not ok; callers test that before they use the
    // result.
    if (!out.ok() || !source.ok()) return out;
    for (int y = 0; y < source.height; ++y) {
        const int ty = y + dy;
        if (ty < 0 || ty >= source.height) continue;
        for (int x = 0; x < source.width; ++x) {
            const int tx = x + dx;
            if (tx >= 0 && tx < source.width) out.at(tx, ty) = source.at(x, y);
        }
    }
    return out;
}

// The clamp keeps the value inside int before the cast. Halves go away from zero: 2.5 becomes 3
// and -2.5 becomes -3.
int roundToInt(float v) { return static_cast<int>(std::lround(std::clamp(v, -1e9f, 1e9f))); }

// How far the three box passes of a blur of sigma carry a value: the sum of
// their radii.
int blurReach(float sigma) {
    // The same threshold as in CaptionPlane::blur, written so that NaN also counts as no blur. The
    // two must agree, or the region would be too small for the blur that is run.
    if (!(sigma >= 0.3f)) return 0;
    int32_t sizes[3];
    boxBlurSizes(sigma, sizes);
    int64_t reach = 0;
    for (int32_t size : sizes) reach += std::max<int32_t>((size - 1) / 2, 0);
    // The cap is far above the largest bitmap side of 16384 and leaves room for partReach to add
    // several reaches in int. Box sizes 5, 5 and 7 give radii 2, 2 and 3, so a reach of 7.
    return static_cast<int>(std::min<int64_t>(reach, 1 << 20));
}

// The region grows equally on all four sides, so the larger of the two distances counts: a shift
// of (3, -5) reaches 5.
int shiftReach(float dx, float dy) {
    return static_cast<int>(std::min<int64_t>(
        std::max(std::llabs(static_cast<long long>(roundToInt(dx))), std::llabs(static_cast<long long>(roundToInt(dy)))),
        1 << 20));
}

// How far outside a part the pixels lie that reach into it: through the
// outline's growth, and the shifts and blurs of the two shadows.
int partReach(const TextStyle& s, float scale) {
    // The thresholds and the half-blur sigmas here mirror those in renderCaption. If one changes
    // there it must change here, or a part would differ from the same area of the whole picture.
    const bool stroke = s.strokeWidth > 0.01f;
    const int grow = stroke ? static_cast<int>(std::min(std::ceil(scale * s.strokeWidth), 1e6f)) + 2 : 0;
    int reach = grow;
    // The text shadow is cast by the outlined shape, so the outline's growth is added to it; the
    // box shadow comes from a box that is never grown. At scale 2, a stroke of 3 gives ceil(6) + 2
    // = 8; a text shadow without blur, offset by (0, 2), adds 4 for 12, and the result is 13.
    if (s.textShadow)
        reach = std::max(reach, blurReach(scale * s.textShadowBlur * 0.5f) +
                                    shiftReach(scale * s.textShadowOffsetX, scale * s.textShadowOffsetY) + grow);
    if (s.shadow)
        reach = std::max(reach, blurReach(scale * s.shadowBlur * 0.5f) +
                                    shiftReach(scale * s.shadowOffsetX, scale * s.shadowOffsetY));
    return reach + 1;
}

// Widened to 64 bits, so a rectangle near the int limits cannot overflow. With by = 13 and width =
// 60, x from 10 to 50 becomes 0 to 60. With by = 0 it only clips, and a rectangle wholly outside
// collapses to no width or height.
CaptionRect grownWithin(const CaptionRect& r, int by, int width, int height) {
    const auto clampTo = [](int64_t v, int hi) { return static_cast<int>(std::clamp<int64_t>(v, 0, hi)); };
    return {clampTo(int64_t{r.x0} - by, width), clampTo(int64_t{r.y0} - by, height), clampTo(int64_t{r.x1} + by, width),
            clampTo(int64_t{r.y1} + by, height)};
}

// Ease-out that overshoots: 0 at p = 0, about 1.088 at p = 0.5, and 1 at p = 1.
float backOut(float p) {
    const float q = p - 1.0f;
    return 1.0f + 2.70158f * q * q * q + 1.70158f * q * q;
}

}  // namespace

// Counts for later allocations only, and 0 lifts the limit. With 1000 bytes, a 20 by 20 float
// plane of 1600 bytes is refused while a 20 by 20 glyph bitmap of 400 bytes is not.
void setCaptionAllocationLimit(size_t bytes) { gAllocationLimit.store(bytes); }

CaptionPlane::CaptionPlane(int w, int h) : CaptionPlane(w, h, CaptionRect{0, 0, w, h}) {}

// The part is clipped to the whole plane first. If nothing is left, or the memory cannot be had,
// the fields stay at their defaults, so callers test ok() after construction.
CaptionPlane::CaptionPlane(int ww, int wh, CaptionRect part) {
    part.x0 = std::max(part.x0, 0);
    part.y0 = std::max(part.y0, 0);
    part.x1 = std::min(part.x1, ww);
    part.y1 = std::min(part.y1, wh);
    if (part.empty()) return;
    const int w = part.x1 - part.x0, h = part.y1 - part.y0;
    if (!allocateZeros(values, static_cast<size_t>(w) * static_cast<size_t>(h))) return;
    // Set only once the values exist, so a size never stands without its memory.
    width = w;
    height = h;
    originX = part.x0;
    originY = part.y0;
    wholeWidth = ww;
    wholeHeight = wh;
}

// Takes whole-plane coordinates and gives each pixel the share of its area that is covered. A
// rectangle from x = 2.25 to 4 gives pixel 2 a coverage of 0.75 and pixel 3 a full 1. The negated
// comparisons also turn NaN edges away.
void CaptionPlane::addRect(float x0, float y0, float x1, float y1, float a) {
    if (!ok() || !(x0 < x1) || !(y0 < y1)) return;
    const int right = originX + width, bottom = originY + height;
    // The edge is limited in float before the cast, as converting a huge or infinite float to int
    // is undefined.
    const int j0 = std::max(originX, static_cast<int>(std::floor(std::max(x0, originX - 1.0f))));
    const int j1 = std::min(right, static_cast<int>(std::ceil(std::min(x1, static_cast<float>(right)))));
    const int i0 = std::max(originY, static_cast<int>(std::floor(std::max(y0, originY - 1.0f))));
    const int i1 = std::min(bottom, static_cast<int>(std::ceil(std::min(y1, static_cast<float>(bottom)))));
    for (int i = i0; i < i1; ++i) {
        const float cy = std::min(static_cast<float>(i + 1), y1) - std::max(static_cast<float>(i), y0);
        if (cy <= 0) continue;
        for (int j = j0; j < j1; ++j) {
            const float cx = std::min(static_cast<float>(j + 1), x1) - std::max(static_cast<float>(j), x0);
            if (cx <= 0) continue;
            float& v = at(j - originX, i - originY);
            // Shares are added, so two rectangles that meet inside a pixel, covering 0.4 and 0.6
            // of it, fill it; the cap holds where they overlap.
            v = std::min(1.0f, v + cx * cy * a);
        }
    }
}

// Draws by signed distance to the outline. The inset shrinks the box on all sides and takes the
// same amount off the radius, which keeps the curves concentric: 100 by 40 with radius 12 and
// inset 4 becomes 92 by 32 with radius 8.
void CaptionPlane::addRoundedBox(float x, float y, float w, float h, float radius, float inset) {
    if (!ok()) return;
    x += inset;
    y += inset;
    w -= 2 * inset;
    h -= 2 * inset;
    // An inset that uses up the box draws nothing. For a border this leaves the inner plane empty,
    // so the whole box becomes border.
    if (!(w > 0) || !(h > 0)) return;
    const float hw = w / 2, hh = h / 2;
    // Limited to half the shorter side, so an oversized radius gives a pill shape.
    const float r = std::min({std::max(radius - inset, 0.0f), hw, hh});
    const float cx = x + hw, cy = y + hh;
    // One pixel more on each side leaves room for the soft edge.
    const int j0 = std::max(originX, static_cast<int>(std::floor(x)) - 1);
    const int j1 = std::min(originX + width, static_cast<int>(std::ceil(x + w)) + 1);
    const int i0 = std::max(originY, static_cast<int>(std::floor(y)) - 1);
    const int i1 = std::min(originY + height, static_cast<int>(std::ceil(y + h)) + 1);
    for (int i = i0; i < i1; ++i) {
        // Distance from the pixel centre to the inner rectangle whose corners are the centres of
        // the corner arcs; negative inside it.
        const float dy = std::fabs(static_cast<float>(i) + 0.5f - cy) - (hh - r);
        for (int j = j0; j < j1; ++j) {
            const float dx = std::fabs(static_cast<float>(j) + 0.5f - cx) - (hw - r);
            // Beyond a corner of the inner rectangle the straight-line distance counts, elsewhere
            // the nearer side decides. Taking off r moves the zero line out to the rounded
            // outline.
            const float sd = std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f)) + std::min(std::max(dx, dy), 0.0f) - r;
            float& v = at(j - originX, i - originY);
            // Coverage falls from 1 to 0 across one pixel. For a box starting at x = 10, pixel 10
            // has distance -0.5 and coverage 1, pixel 9 has 0.5 and 0. The larger value is kept,
            // so overlapping line boxes do not build up at their edges.
            v = std::max(v, std::clamp(0.5f - sd, 0.0f, 1.0f));
        }
    }
}

// Summed in double, so a part gets the whole plane's values where it lies.
bool CaptionPlane::blur(float sigma) {
    // Nothing to do counts as success, even on a plane that is not ok, so callers test ok()
    // separately.
    if (!ok() || !(sigma >= 0.3f)) return true;
    return filterAsAlphaPlane(*this, [&](AlphaPlane& p) { return boxBlurPlane(p, sigma, BlurSums::kDouble); });
}

// The radius is in this plane's own pixels; for an oversampled plane the caller multiplies it by
// the factor.
bool CaptionPlane::grow(float r) {
    if (!ok() || r <= 0.01f) return true;
    return filterAsAlphaPlane(*this, [&](AlphaPlane& p) { return dilatePlane(p, r, 0, 0, p.width, p.height); });
}

// Position, scale and bold are in ordinary pixels and are multiplied by o here, while the plane
// itself must already be o times as large. alsoInto must cover the same part as this plane, as
// this plane's origin and size place the glyph in both. The vertices belong to this call and have
// to be freed on each way out.
void CaptionPlane::addGlyph(int o, const Font* font, int32_t glyph, float scale, float x, float baseline,
                            float skew, float bold, CaptionPlane* alsoInto) {
    if (!ok() || !font || !font->loaded || glyph == 0 || o < 1) return;
    stbtt_vertex* vertices = nullptr;
    const int count = stbtt_GetGlyphShape(&font->info, glyph, &vertices);
    if (count <= 0 || !vertices) {
        if (vertices) stbtt_FreeShape(&font->info, vertices);
        return;
    }
    // Font units have y upwards, so higher points move further right: (100, 700) with skew 0.2
    // lands at x = 240. The clamp keeps the result within the 16-bit vertex type.
    auto slant = [&](stbtt_vertex_type& vx, stbtt_vertex_type vy) {
        vx = static_cast<stbtt_vertex_type>(std::clamp(std::round(vx + vy * skew), -32000.0f, 32000.0f));
    };
    // Bounds are taken after the slant, or a slanted glyph would be cut off at the side.
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (int v = 0; v < count; ++v) {
        stbtt_vertex& vx = vertices[v];
        if (skew != 0.0f) {
            slant(vx.x, vx.y);
            slant(vx.cx, vx.cy);
            slant(vx.cx1, vx.cy1);
        }
        minX = std::min<float>(minX, vx.x);
        maxX = std::max<float>(maxX, vx.x);
        minY = std::min<float>(minY, vx.y);
        maxY = std::max<float>(maxY, vx.y);
        // A curve stays within the hull of its control points, so counting them gives bounds that
        // are never too small. They are read only for the vertex types that use them.
        if (vx.type == STBTT_vcurve || vx.type == STBTT_vcubic) {
            minX = std::min<float>(minX, vx.cx), maxX = std::max<float>(maxX, vx.cx);
            minY = std::min<float>(minY, vx.cy), maxY = std::max<float>(maxY, vx.cy);
        }
        if (vx.type == STBTT_vcubic) {
            minX = std::min<float>(minX, vx.cx1), maxX = std::max<float>(maxX, vx.cx1);
            minY = std::min<float>(minY, vx.cy1), maxY = std::max<float>(maxY, vx.cy1);
        }
    }
    const float of = static_cast<float>(o);
    x *= of;
    baseline *= of;
    scale *= of;
    bold *= of;
    // The pen is split into a whole pixel and a fraction: x = 12.3 gives penX = 12 and fx = 0.3.
    // The fraction goes to the rasteriser, so glyphs keep their subpixel position.
    const float penX = std::floor(x), penY = std::floor(baseline);
    const float fx = x - penX, fy = baseline - penY;
    // The emboldened copies move up to bold pixels in any direction, so a bold of 1.2 needs 2,
    // plus one spare pixel.
    const float pad = std::ceil(bold) + 1.0f;
    // The bitmap covers the outline plus the emboldening, clipped to the whole
    // plane, so its size never exceeds the whole plane's whatever the glyph
    // claims. The rasteriser's sums run from the bitmap's edges, so a part
    // gets the whole plane's bytes only from the same bitmap: a glyph that
    // reaches into the part is rasterised whole, one that misses it not at all.
    const float left = std::max(penX + std::floor(minX * scale + fx) - pad, 0.0f);
    // Image rows run downwards, so the glyph's highest point gives the top edge and its lowest the
    // bottom.
    const float top = std::max(penY + std::floor(-maxY * scale + fy) - pad, 0.0f);
    const float right = std::min(penX + std::ceil(maxX * scale + fx) + pad, static_cast<float>(wholeWidth));
    const float bottom = std::min(penY + std::ceil(-minY * scale + fy) + pad, static_cast<float>(wholeHeight));
    if (!(left < right) || !(top < bottom) || !std::isfinite(left) || !std::isfinite(top) ||
        !(right > static_cast<float>(originX) && left < static_cast<float>(originX + width) &&
          bottom > static_cast<float>(originY) && top < static_cast<float>(originY + height))) {
        stbtt_FreeShape(&font->info, vertices);
        return;
    }
    const int bw = static_cast<int>(right - left), bh = static_cast<int>(bottom - top);
    std::vector<uint8_t> coverage, pass;
    if (!allocateZeros(coverage, static_cast<size_t>(bw) * static_cast<size_t>(bh))) {
        stbtt_FreeShape(&font->info, vertices);
        return;
    }
    // Where the bitmap's corner lies relative to the pen, which is how the rasteriser expects its
    // offset: left = 10 with penX = 12 gives -2.
    const int xOff = static_cast<int>(left - penX), yOff = static_cast<int>(top - penY);
    // 0.35 is the allowed flattening error of curves in pixels, and the 1 after the offsets flips
    // the font's upward y into image rows.
    auto rasterise = [&](float dx, float dy, std::vector<uint8_t>& into) {
        stbtt__bitmap bitmap{bw, bh, bw, into.data()};
        stbtt_Rasterize(&bitmap, 0.35f, vertices, count, scale, scale, fx + dx, fy + dy, xOff, yOff, 1,
                        nullptr);
    };
    if (bold < 0.02f) {
        rasterise(0, 0, coverage);
    } else {
        rasterise(0, 0, coverage);
        // Emboldening lays copies shifted round a circle of radius bold over the plain glyph. If
        // the second buffer cannot be had, the glyph stays at its plain weight.
        if (allocateZeros(pass, coverage.size())) {
            // At a radius of 2.5, eight copies lie almost 2 pixels apart along the circle; sixteen
            // bring that down to about 1, so the edge stays smooth.
            const int n = bold > 2.5f ? 16 : 8;
            for (int j = 0; j < n; ++j) {
                std::fill(pass.begin(), pass.end(), uint8_t{0});
                const double angle = 2.0 * 3.14159265358979 * j / n;
                rasterise(bold * static_cast<float>(std::cos(angle)), bold * static_cast<float>(std::sin(angle)), pass);
                // The maximum makes the union of the copies; a sum would thicken the soft edge
                // pixels.
                for (size_t k = 0; k < pass.size(); ++k) coverage[k] = std::max(coverage[k], pass[k]);
            }
        }
    }
    stbtt_FreeShape(&font->info, vertices);
    const int ox = static_cast<int>(left), oy = static_cast<int>(top);
    // The bitmap rows that fall inside the part. A bitmap starting at row 5, in a part that starts
    // at row 20 with height 10, gives rows 15 up to at most 25.
    const int r0 = std::max(0, originY - oy), r1 = std::min(bh, originY + height - oy);
    const int c0 = std::max(0, originX - ox), c1 = std::min(bw, originX + width - ox);
    for (CaptionPlane* into : {this, alsoInto}) {
        if (!into || !into->ok()) continue;
        for (int r = r0; r < r1; ++r)
            for (int c = c0; c < c1; ++c) {
                const uint8_t b = coverage[static_cast<size_t>(r) * bw + c];
                if (!b) continue;
                float& v = into->at(ox + c - originX, oy + r - originY);
                // Coverage of neighbouring glyphs adds up to at most 1, so glyphs that touch
                // inside a pixel leave no light seam.
                v = std::min(1.0f, v + b / 255.0f);
            }
    }
}

// y is the middle of the line, and a line thinner than half a pixel is drawn at half a pixel. The
// input is in ordinary pixels and is multiplied by o. A style other than 1 or 2 is drawn solid.
void addDecorationLine(CaptionPlane& plane, int o, float x0, float x1, float y, float thickness, int32_t style,
                       float unit) {
    const float of = static_cast<float>(o);
    const float t = std::max(thickness, 0.5f) / 2 * of;
    x0 *= of;
    x1 *= of;
    y *= of;
    if (style != 1 && style != 2) {
        plane.addRect(x0, y - t, x1, y + t, 1.0f);
        return;
    }
    const float u = unit * of;
    // Dashes are 4 units long with gaps of 3, dots 1 unit with gaps of 2. With a unit of 2 pixels
    // that is 8 on and 6 off for dashes.
    const float dash = style == 1 ? 4 * u : u, period = style == 1 ? 7 * u : 3 * u;
    // A period of zero or less would never bring start past x1.
    if (!(period > 0)) return;
    for (float start = x0; start < x1; start += period) plane.addRect(start, y - t, std::min(start + dash, x1), y + t, 1.0f);
}

// Small text gets a finer outline, but the oversampled plane stays within nine million values
// where k can still drop. For em = 20 at 2000 by 600, k = 3 would need 10.8 million, so 2 is
// returned with 4.8 million. The product is taken in double, as it could overflow int.
int captionStrokeOversample(float em, int width, int height) {
    int k = em < 28 ? 3 : em < 90 ? 2 : 1;
    while (k > 1 && static_cast<double>(k) * k * width * height > 9000000.0) --k;
    return k;
}

// The margin is the largest of what the text, its shadow and the box shadow need, and it is the
// same on all sides. With em = 20, scale 1 and a text shadow of blur 4 and offset (0, 2), it is 7
// + 6.4 + 2 + 3 = 18.4, rounded up to 19; a 100 by 30 box then needs 138 by 68.
CaptionBitmapSize captionBitmapSize(const TextStyle& s, float scale, float em, float boxWidth, float boxHeight) {
    float e = 0;
    // Room for the spoken word to rise, carry its box and grow; only growth above a scale of 1
    // counts.
    if (s.wordFx)
        e = (std::fabs(s.wordRise) + (s.wordBox ? std::max(s.wordBoxPadX, s.wordBoxPadY) : 0.0f)) * scale +
            std::max(s.wordScale - 1.0f, 0.0f) * em * 3.0f;
    float margin = std::max(s.strokeWidth, 0.0f) * scale + 0.35f * em + 3.0f + e;
    if (s.textShadow)
        margin = std::max(margin, 0.35f * em + e +
                                      (s.textShadowBlur * 1.6f + s.strokeWidth +
                                       std::max(std::fabs(s.textShadowOffsetX), std::fabs(s.textShadowOffsetY))) *
                                          scale +
                                      3.0f);
    if (s.shadow)
        margin = std::max(margin, (s.shadowBlur * 1.6f + std::max(std::fabs(s.shadowOffsetX), std::fabs(s.shadowOffsetY))) *
                                          scale +
                                      3.0f);
    CaptionBitmapSize size;
    const double m = std::ceil(static_cast<double>(margin));
    const double w = 2 * m + std::ceil(static_cast<double>(boxWidth));
    const double h = 2 * m + std::ceil(std::max(static_cast<double>(boxHeight), 1.0));
    // Checked in double before the casts, so huge sizes cannot overflow int. The negated form also
    // refuses NaN, and the early return leaves fits unset.
    if (!(w >= 1 && w <= 16384 && h >= 1 && h <= 16384) || !(m >= 0)) return size;
    size.margin = static_cast<int>(m);
    size.width = static_cast<int>(w);
    size.height = static_cast<int>(h);
    size.fits = true;
    return size;
}

// Returns an image whose ok is not set when the layout fails, the bitmap would be too large, or a
// buffer this function tests for cannot be had. Without a word state, or without wordFx, no word
// is treated as spoken and all text is drawn alike.
CaptionImage renderCaption(const TextStyle& style, const std::string& text, float wrapWidth, float scale,
                           const CaptionWordState* wordState, const CaptionPartChooser& choosePart) {
    CaptionImage image;
    LayoutContext context;
    if (!makeLayoutContext(style, scale, context)) return image;
    const FontFileMetrics& metrics = context.font->metrics;
    const float em = context.em;
    // A fixed leading wins over the relative line spacing.
    const float lineHeight = style.leading > 0 ? scale * style.leading : em * style.lineSpacing;
    const float padX = scale * style.paddingX, padY = scale * style.paddingY;

    LineBlock block = buildLineBlock(context, text, wrapWidth, padX, scale);
    // -1 stands for no spoken word, and the tests for w >= 0 below then put all glyphs in plane 0.
    const int w = wordState && style.wordFx ? wordState->index : -1;
    const float p = wordState ? std::clamp(wordState->progress, 0.0f, 1.0f) : 1.0f;

    const float topExtent = metrics.referenceLineOffset(style.boxTopRef, em, false);
    const float bottomExtent = -metrics.referenceLineOffset(style.boxBottomRef, em, true);
    const float boxWidth = 2 * padX + block.contentWidth;
    // One line height between neighbouring baselines, so the block must hold at least one line.
    // Three lines of height 30 with a top extent of 16, a bottom extent of 4 and padding of 5 make
    // 16 + 5 + 60 + 4 + 5 = 90.
    const float boxHeight = topExtent + padY + static_cast<float>(block.lines.size() - 1) * lineHeight +
                            bottomExtent + padY;
    const CaptionBitmapSize size = captionBitmapSize(style, scale, em, boxWidth, boxHeight);
    if (!size.fits) return image;
    const int W = size.width, H = size.height;
    const float m = static_cast<float>(size.margin);
    // baselineOffset moves the text but not the box, so drawBoxes takes it off again.
    placeLines(context, block, m + padX, m + padY + topExtent + scale * style.baselineOffset, lineHeight);
    const float tracking = em * style.charSpace;

    // The part to make, and the region drawn for it: the part with the
    // pixels around it that reach into it. Every plane covers the region.
    CaptionRect part{0, 0, W, H};
    // Growing by 0 clips the chooser's answer to the bitmap, so it may return a rectangle that
    // sticks out.
    if (choosePart) part = grownWithin(choosePart(size, boxWidth, boxHeight), 0, W, H);
    // Has to be the last step on a successful path, since it sets ok. It refers to part, so it
    // reports the rectangle as it stands at the time of the call.
    auto describe = [&](CaptionImage& into) {
        into.partX = part.x0;
        into.partY = part.y0;
        into.wholeWidth = W;
        into.wholeHeight = H;
        into.boxX = into.boxY = m;
        into.boxWidth = boxWidth;
        into.boxHeight = boxHeight;
        into.em = em;
        into.lineHeight = lineHeight;
        into.capHeight = em * metrics.capHeight;
        into.xHeight = em * metrics.xHeight;
        into.ascender = em * metrics.ascender;
        into.descender = em * metrics.descender;
        for (const WrappedLine& line : block.lines) into.lines.push_back({line.x, line.width, line.baseline});
        into.ok = true;
    };
    // An empty part is a success without pixels: the caller still gets the sizes and line
    // positions.
    if (part.empty()) {
        part = {};
        describe(image);
        return image;
    }
    const CaptionRect region = grownWithin(part, partReach(style, scale), W, H);
    const int RW = region.x1 - region.x0, RH = region.y1 - region.y0;
    auto regionPlane = [&] { return CaptionPlane(W, H, region); };

    // The spoken word: its extent on the first line that holds it.
    bool spoken = false;
    int spokenLine = -1;
    float left = 0, right = 0, spokenBaseline = 0;
    if (w >= 0) {
        for (size_t j = 0; j < block.lines.size() && !spoken; ++j) {
            const WrappedLine& line = block.lines[j];
            for (size_t k = 0; k < line.chars.size(); ++k) {
                if (line.chars[k].word != w) continue;
                size_t last = k;
                while (last + 1 < line.chars.size() && line.chars[last + 1].word == w) ++last;
                // offsets holds one entry more than chars, the last being the end of the line, so
                // last + 1 is a valid index.
                left = line.x + line.offsets[k];
                // The letter spacing after the last character is not part of the word's visible
                // width.
                right = line.x + line.offsets[last + 1] - tracking;
                spokenBaseline = line.baseline;
                spokenLine = static_cast<int>(j);
                spoken = true;
                break;
            }
        }
    }
    const float c = (left + right) / 2;
    // Goes from 1 at the start to wordScale at the end, passing it on the way: with wordScale 1.2,
    // p = 0.5 gives about 1.218.
    const float pop = spoken ? (std::max(style.wordScale, 0.2f) - 1.0f) * backOut(p) + 1.0f : 1.0f;
    // Zero at both ends and largest halfway, negative because y grows downwards: a wordRise of 10
    // at scale 2 lifts the word by 20 pixels at p = 0.5.
    const float rise = spoken ? std::sin(p * 3.1415927f) * (-style.wordRise * scale) : 0.0f;

    // Glyph planes: ordinary, spoken, spoken before, still to come.
    CaptionPlane planes[4];
    planes[0] = regionPlane();
    if (!planes[0].ok()) return image;
    // Without a past colour or a reduced future opacity these words look like ordinary text, so
    // they share plane 0 and save a plane.
    const bool pastPlane = style.wordPastColorSet;
    const bool futurePlane = style.wordFutureOpacity < 0.999f;
    // Planes 1 to 3 are made when a glyph first needs them. One that stays unused is not ok, and
    // compositeOver and the shadow code skip it.
    auto plane = [&](int cls) -> CaptionPlane* {
        if (!planes[cls].ok()) planes[cls] = regionPlane();
        return planes[cls].ok() ? &planes[cls] : nullptr;
    };
    const bool stroke = style.strokeWidth > 0.01f;
    const int k = stroke ? captionStrokeOversample(em, W, H) : 1;
    CaptionPlane strokePlane;
    if (stroke) {
        // The region is multiplied along with the size, so region pixel x matches columns x * k to
        // x * k + k - 1 of this plane when it is averaged down.
        strokePlane = CaptionPlane(k * W, k * H, {k * region.x0, k * region.y0, k * region.x1, k * region.y1});
        if (!strokePlane.ok()) return image;
    }

    const int32_t fontWeight = metrics.weight;
    for (const WrappedLine& line : block.lines) {
        const bool onSpokenLine = spoken && &line == &block.lines[static_cast<size_t>(spokenLine)];
        for (size_t i = 0; i < line.chars.size(); ++i) {
            const StyledChar& ch = line.chars[i];
            // Blanks leave no ink; their widths are already in the offsets.
            if (ch.codePoint == '\t' || ch.codePoint == ' ' || ch.codePoint == 0xA0) continue;
            const GlyphChoice choice = chooseGlyph(context, ch.codePoint);
            int cls = 0;
            if (w >= 0 && ch.word >= 0) {
                if (ch.word == w) cls = 1;
                else if (ch.word < w) cls = pastPlane ? 2 : 0;
                else cls = futurePlane ? 3 : 0;
            }
            const int32_t wanted = (ch.flags & kCharBold) ? std::max(style.weight, 700) : style.weight;
            // Only the weight the font lacks is imitated, at most 500 of it. A font of weight 400
            // asked for 700 at em = 50 gives 300 * 50 / 100 * 0.008 = 1.2 pixels.
            float bold = wanted > fontWeight ? static_cast<float>(std::min(wanted - fontWeight, 500)) * em / 100.0f * 0.008f : 0.0f;
            // A font that is italic already must not be slanted a second time.
            const float skew = ((style.italic || (ch.flags & kCharItalic)) && !metrics.italic) ? 0.2f : 0.0f;
            float x = line.x + line.offsets[i] + 0.6f * bold;
            float baseline = line.baseline;
            // Taken from the chosen glyph's own font, whose units per em may differ from those of
            // the style's font.
            float glyphScale = em / static_cast<float>(std::max(choice.font->unitsPerEm, 1));
            if (spoken && cls == 1) {
                // Scales the position about the word's centre, so the letters spread in step with
                // their size.
                x = (x - c) * pop + c;
                baseline += rise;
                glyphScale *= pop;
                bold *= pop;
            } else if (onSpokenLine) {
                // The rest of the line makes room: an 80-pixel word at pop = 1.25 gains 20, so
                // text to the left moves 10 to the left and text to the right 10 to the right.
                x += (right - left) * (pop - 1.0f) * (x < c ? -0.5f : 0.5f);
            }
            // Words still to come at less than half opacity get no outline, which would otherwise
            // stand at full strength around faint letters.
            const bool stroked = stroke && !(cls == 3 && style.wordFutureOpacity < 0.5f);
            CaptionPlane* target = cls == 0 ? &planes[0] : plane(cls);
            // Without oversampling the outline plane takes the very same
            // rasterised glyph: it is made once for both.
            const bool shared = stroked && k == 1 && target;
            if (target)
                target->addGlyph(1, choice.font, choice.glyph, glyphScale, x, baseline, skew, bold,
                                 shared ? &strokePlane : nullptr);
            if (stroked && !shared)
                strokePlane.addGlyph(k, choice.font, choice.glyph, glyphScale, x, baseline, skew, bold);
        }
    }

    // Underline, markup underline runs and strikethrough.
    CaptionPlane underlinePlane, strikePlane;
    if (style.underline && style.underlineColorSet) underlinePlane = regionPlane();
    if (style.strikethrough && style.strikethroughColorSet) strikePlane = regionPlane();
    const float dashUnit = std::max(style.underlineWidth, 1.0f) * scale;
    // A line in the text's colour joins plane 0 and the outline plane, so it is outlined and
    // shadowed with the letters. A line with its own colour goes to its own plane and gets
    // neither.
    auto decorate = [&](CaptionPlane& own, bool ownColour, float x0, float x1, float y, float thickness, int32_t dash) {
        if (ownColour) {
            addDecorationLine(own, 1, x0, x1, y, thickness, dash, dashUnit);
            return;
        }
        addDecorationLine(planes[0], 1, x0, x1, y, thickness, dash, dashUnit);
        if (stroke) addDecorationLine(strokePlane, k, x0, x1, y, thickness, dash, dashUnit);
    };
    for (const WrappedLine& line : block.lines) {
        if (line.chars.empty()) continue;
        if (style.underline) {
            const bool fromFont = style.underlineFromFont && metrics.hasUnderline;
            const float y = fromFont ? line.baseline - em * metrics.underlinePosition : line.baseline + scale * style.underlineOffset;
            const float t = fromFont ? em * metrics.underlineThickness : scale * style.underlineWidth;
            decorate(underlinePlane, style.underlineColorSet, line.x, line.x + line.width, y, t, style.underlineStyle);
        }
        // Markup runs are independent of the style's underline. A run ends at the first character
        // without the flag, and i jumps to that point, so each run is drawn once.
        for (size_t i = 0; i < line.chars.size();) {
            if (!(line.chars[i].flags & kCharUnderline)) {
                ++i;
                continue;
            }
            size_t end = i;
            while (end < line.chars.size() && (line.chars[end].flags & kCharUnderline)) ++end;
            const float t = metrics.hasUnderline ? em * metrics.underlineThickness : std::max(0.06f * em, 1.0f);
            const float y = metrics.hasUnderline ? line.baseline - em * metrics.underlinePosition : line.baseline + 0.1f * em;
            decorate(planes[0], false, line.x + line.offsets[i], line.x + line.offsets[end] - tracking, y, t, 0);
            i = end;
        }
        if (style.strikethrough) {
            const float y = style.strikethroughAuto ? line.baseline - em * metrics.xHeight / 2
                                                    : line.baseline - scale * style.strikethroughOffset;
            decorate(strikePlane, style.strikethroughColorSet, line.x, line.x + line.width, y,
                     scale * style.strikethroughWidth, 0);
        }
    }

    RgbaImage out;
    out.width = RW;
    out.height = RH;
    if (!allocateZeros(out.pixels, static_cast<size_t>(RW) * static_cast<size_t>(RH) * 4)) return image;

    // Boxes: one for the whole text, or one per line with characters.
    const bool boxes = style.background || style.borderWidth > 0 || style.shadow;
    // Called with inset 0 for the outer shape and with the border width for the inner one; both go
    // through the same geometry, so the border follows the box.
    auto drawBoxes = [&](CaptionPlane& target, float inset) {
        const float radius = scale * style.borderRadius;
        if (!style.boxPerLine) {
            target.addRoundedBox(m, m, boxWidth, boxHeight, radius, inset);
            return;
        }
        for (const WrappedLine& line : block.lines) {
            if (line.chars.empty()) continue;
            // The box stays where it would be without the baseline offset.
            const float base = line.baseline - scale * style.baselineOffset;
            const float top = base - topExtent - padY, bottom = base + bottomExtent + padY;
            // Hanging characters at either end of the line are left outside the box.
            target.addRoundedBox(line.x + line.hangLeft - padX, top, line.width - line.hangLeft - line.hangRight + 2 * padX,
                                 bottom - top, radius, inset);
        }
    };
    if (boxes) {
        CaptionPlane box = regionPlane();
        if (!box.ok()) return image;
        drawBoxes(box, 0);
        if (style.shadow) {
            // Moved before it is blurred, on a plane of the region's size; partReach has to
            // include both distances for the edges of a part to come out right.
            CaptionPlane shadow = shifted(box, roundToInt(scale * style.shadowOffsetX), roundToInt(scale * style.shadowOffsetY));
            if (!shadow.ok() || !shadow.blur(scale * style.shadowBlur * 0.5f)) return image;
            compositeOver(out, shadow, style.shadowColor, style.shadowColor.a);
        }
        if (style.background) compositeOver(out, box, style.backgroundColor, style.backgroundColor.a);
        if (style.borderWidth > 0) {
            CaptionPlane inner = regionPlane();
            if (!inner.ok()) return image;
            drawBoxes(inner, scale * style.borderWidth);
            // The border is the outer shape minus the inner one: an edge pixel with 1 outside and
            // 0.25 inside keeps 0.75.
            for (size_t i = 0; i < box.values.size(); ++i) inner.values[i] = std::max(box.values[i] - inner.values[i], 0.0f);
            compositeOver(out, inner, style.borderColor, style.borderColor.a);
        }
    }
    if (style.highlight) {
        // All lines share one band plane that is mixed in once, so where the bands of close lines
        // overlap the colour is not laid on twice.
        CaptionPlane band = regionPlane();
        if (!band.ok()) return image;
        for (const WrappedLine& line : block.lines) {
            if (line.chars.empty()) continue;
            band.addRect(line.x,
                         line.baseline - metrics.referenceLineOffset(style.highlightLevel, em, false) -
                             scale * style.highlightExpandTop,
                         line.x + line.width,
                         line.baseline - metrics.referenceLineOffset(style.highlightBottomRef, em, true) +
                             scale * style.highlightExpandBottom,
                         1.0f);
        }
        compositeOver(out, band, style.highlightColor, style.highlightColor.a * style.highlightOpacity);
    }
    if (style.wordBox && spoken) {
        CaptionPlane wordBox = regionPlane();
        if (!wordBox.ok()) return image;
        // Half the word's width at its current scale, plus padding that does not scale with the
        // word.
        const float half = (right - left) / 2 * pop + scale * style.wordBoxPadX;
        const float top = spokenBaseline + rise - pop * em * metrics.capHeight - scale * style.wordBoxPadY;
        const float bottom = spokenBaseline + rise + 0.45f * em * metrics.descender * pop + scale * style.wordBoxPadY;
        wordBox.addRoundedBox(c - half, top, 2 * half, bottom - top, scale * style.wordBoxRadius, 0);
        // The box fades in over the first third of the progress: p = 0.1 gives 0.3 of its alpha,
        // and from p = 1/3 it is full.
        compositeOver(out, wordBox, style.wordBoxColor, std::min(3 * p, 1.0f) * style.wordBoxColor.a);
    }
    CaptionPlane strokeCoverage;
    if (stroke) {
        // Growth happens at the oversampled size, so its radius is multiplied by k; averaging down
        // afterwards gives the smooth edge.
        if (!strokePlane.grow(scale * style.strokeWidth * static_cast<float>(k))) return image;
        if (k == 1) {
            strokeCoverage = std::move(strokePlane);
        } else {
            strokeCoverage = regionPlane();
            if (!strokeCoverage.ok()) return image;
            // Each output pixel is the mean of its k by k block: at k = 3, six full values out of
            // nine give about 0.67.
            const float norm = 1.0f / static_cast<float>(k * k);
            for (int y = 0; y < RH; ++y)
                for (int x = 0; x < RW; ++x) {
                    float sum = 0;
                    for (int dy = 0; dy < k; ++dy)
                        for (int dx = 0; dx < k; ++dx) sum += strokePlane.at(x * k + dx, y * k + dy);
                    strokeCoverage.at(x, y) = sum * norm;
                }
        }
    }
    if (style.textShadow) {
        CaptionPlane shape;
        if (stroke) {
            // A shift by nothing is a copy that reports lack of memory through ok() instead of
            // throwing. The outline coverage itself is still needed for drawing below.
            shape = shifted(strokeCoverage, 0, 0);
        } else {
            // Without an outline the shape is the union of the glyph planes. Words still to come
            // count with their opacity, so their shadow is as faint as they are.
            shape = regionPlane();
            if (shape.ok())
                for (size_t i = 0; i < shape.values.size(); ++i) {
                    float v = planes[0].values[i];
                    if (planes[1].ok()) v = std::max(v, planes[1].values[i]);
                    if (planes[2].ok()) v = std::max(v, planes[2].values[i]);
                    if (planes[3].ok()) v = std::max(v, style.wordFutureOpacity * planes[3].values[i]);
                    shape.values[i] = v;
                }
        }
        if (!shape.ok()) return image;
        CaptionPlane shadow = shifted(shape, roundToInt(scale * style.textShadowOffsetX), roundToInt(scale * style.textShadowOffsetY));
        if (!shadow.ok() || !shadow.blur(scale * style.textShadowBlur * 0.5f)) return image;
        compositeOver(out, shadow, style.textShadowColor, style.textShadowColor.a);
    }
    // The order is part of the look: the outline goes first, so the letters cover its inner half,
    // and the spoken word comes after the other words and so lies above them where they touch.
    if (stroke) compositeOver(out, strokeCoverage, style.strokeColor, style.strokeColor.a);
    compositeOver(out, planes[0], style.color, style.color.a);
    compositeOver(out, planes[3], style.color, style.color.a * style.wordFutureOpacity);
    compositeOver(out, planes[2], style.wordPastColor, style.wordPastColor.a);
    const Rgba& spokenColour = style.wordColorSet ? style.wordColor : style.color;
    compositeOver(out, planes[1], spokenColour, spokenColour.a);
    compositeOver(out, underlinePlane, style.underlineColor, style.underlineColor.a);
    compositeOver(out, strikePlane, style.strikethroughColor, style.strikethroughColor.a);

    // The part out of the region.
    const int PW = part.x1 - part.x0, PH = part.y1 - part.y0;
    if (!allocateZeros(image.pixels, static_cast<size_t>(PW) * static_cast<size_t>(PH) * 4)) return CaptionImage{};
    // The pixels are premultiplied, so the overall opacity scales all four channels alike.
    const float opacity = std::clamp(style.opacity, 0.0f, 1.0f);
    for (int y = 0; y < PH; ++y) {
        // Skips the extra pixels round the part: with part.x0 = 40 and region.x0 = 27, each row
        // starts 13 pixels in.
        const float* from = &out.pixels[(static_cast<size_t>(part.y0 - region.y0 + y) * static_cast<size_t>(RW) +
                                         static_cast<size_t>(part.x0 - region.x0)) * 4];
        uint8_t* to = &image.pixels[static_cast<size_t>(y) * static_cast<size_t>(PW) * 4];
        for (size_t i = 0; i < static_cast<size_t>(PW) * 4; ++i)
            to[i] = static_cast<uint8_t>(std::lround(std::clamp(opacity * from[i], 0.0f, 1.0f) * 255.0f));
    }
    // Set only after the pixels exist; describe comes last and marks the image as ok.
    image.width = PW;
    image.height = PH;
    describe(image);
    return image;
}

}  // namespace tyv
