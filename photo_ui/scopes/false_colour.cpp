// False colour: the picture itself, stretched over the image, with each pixel
// shown as the colour of its luma band, from crushed blacks to clipped whites.
#include <algorithm>

#include "photo_ui/scopes/scope_canvas.h"
#include "platform/parallel_for.h"

namespace scope_draw {
namespace {

// A band takes luma from lo up to but not including hi. Each band starts where the one before it
// ends, so no value falls between two. The last hi is 1.01 because white has luma 1 and would
// match nothing if the band ended there.
struct Band {
    float lo, hi;
    Rgb colour;
};
constexpr Band kBands[7] = {
    {0.00f, 0.04f, {0, 0, 160}},   {0.04f, 0.12f, {75, 0, 130}},  {0.12f, 0.38f, {30, 30, 30}},
    {0.38f, 0.55f, {0, 140, 0}},   {0.55f, 0.70f, {180, 180, 0}}, {0.70f, 0.85f, {220, 120, 0}},
    {0.85f, 1.01f, {220, 0, 0}},
};

}  // namespace

void drawFalseColour(const Canvas& out, const Source& src, const float view[4], int threads) {
    // Half the visible share of the picture. At zoom 2 it is 0.25 and the centre may move from
    // 0.25 to 0.75, so the view stays inside the picture; at zoom 1 it is 0.5 and the pan has no
    // effect.
    const float half = 0.5f / std::max(1.0f, view[0]);
    const float cx = std::clamp(view[1] + 0.5f, half, 1 - half);
    const float cy = std::clamp(view[2] + 0.5f, half, 1 - half);
    parallelFor(
        out.height,
        [&](int first, int end, int) {
            for (int r = first; r < end; ++r) {
                const float fy = (cy - half) + 2 * half * (r + 0.5f) / out.height;
                const int sy = std::clamp(static_cast<int>(fy * src.height), 0, src.height - 1);
                // sy counts from the top while the source starts with its bottom row, so it is
                // mirrored here: with 100 rows, sy 0 reads row 99.
                const uint8_t* row = src.px + static_cast<size_t>(src.height - 1 - sy) * src.width * 4;
                for (int c = 0; c < out.width; ++c) {
                    const float fx = (cx - half) + 2 * half * (c + 0.5f) / out.width;
                    const int sx = std::clamp(static_cast<int>(fx * src.width), 0, src.width - 1);
                    const uint8_t* p = row + static_cast<size_t>(sx) * 4;
                    const float y = (0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2]) / 255;
                    for (const Band& band : kBands)
                        if (band.lo <= y && y < band.hi) {
                            out.set(c, r, band.colour);
                            break;
                        }
                }
            }
        },
        8, threads);
}

}  // namespace scope_draw
