/*
 * Turns mouse movement, already converted to picture pixels, into new crop fractions without
 * touching the screen or any stored state. A resize first moves the edges, then applies the ratio,
 * then shrinks the result to the room its fixed point leaves, and finally converts back to
 * fractions. Sizes are settled before positions throughout, since a position may reach no further
 * than 1 minus the size.
 */
#include "photo_ui/preview/crop_frame_math.h"

#include <algorithm>
#include <cmath>

// Both aspect values at -1 select the picture's own shape, two positive ones a fixed ratio. A free
// crop gives 0 unless keepShape is set: half the width and half the height of 6000 x 4000 give
// 3000 / 2000 = 1.5.
float cropWorkingRatio(const CropSettings& crop, int imageW, int imageH, bool keepShape) {
    float ratio = 0;
    if (crop.aspW == -1 && crop.aspH == -1)
        ratio = static_cast<float>(imageW) / static_cast<float>(std::max(1, imageH));
    else if (crop.aspW > 0 && crop.aspH > 0)
        ratio = crop.aspW / crop.aspH;
    if (ratio <= 0 && keepShape && crop.h > 0 && imageH > 0)
        ratio = (static_cast<float>(imageW) * crop.w) / (static_cast<float>(imageH) * crop.h);
    return ratio;
}

namespace {

// Names the part of the frame that stays put while its size changes.
enum class Anchor { Low, High, Centre };  // Low: left or top edge, High: right or bottom

struct Span {
    float size, start;
};

// One direction of the resize after the sizes are known.
float roomFor(Anchor anchor, float at, float extent) {
    // The largest size that fits between the anchor and the picture border. A centred frame grows
    // both ways, so the nearer border counts twice: at 1000 of 4000 the room is 2000.
    float room = 0;
    switch (anchor) {
        case Anchor::Low: room = extent - at; break;
        case Anchor::High: room = at; break;
        case Anchor::Centre: room = 2 * std::min(at, extent - at); break;
    }
    // An anchor on the border would leave no room and shrink the frame to nothing.
    return std::max(room, 8.0f);
}

// Turns the anchor and the final size back into the left or top coordinate.
float startFor(Anchor anchor, float at, float size) {
    switch (anchor) {
        case Anchor::Low: return at;
        case Anchor::High: return at - size;
        case Anchor::Centre: break;
    }
    return at - size / 2;
}

}  // namespace

CropSettings cropResized(const CropSettings& start, int handle, float dx, float dy, float ratio, bool centred,
                         int imageW, int imageH) {
    const float W = static_cast<float>(imageW), H = static_cast<float>(imageH);
    const float L0 = start.x * W, R0 = (start.x + start.w) * W, T0 = start.y * H, B0 = (start.y + start.h) * H;
    const float cx = (L0 + R0) / 2, cy = (T0 + B0) / 2;
    const bool movesLeft = handle == CropTopLeft || handle == CropBottomLeft || handle == CropLeft;
    const bool movesRight = handle == CropTopRight || handle == CropBottomRight || handle == CropRight;
    const bool movesTop = handle == CropTopLeft || handle == CropTopRight || handle == CropTop;
    const bool movesBottom = handle == CropBottomLeft || handle == CropBottomRight || handle == CropBottom;
    const bool movesH = movesLeft || movesRight, movesV = movesTop || movesBottom;
    float left = L0, right = R0, top = T0, bottom = B0;
    if (movesLeft) left += dx;
    if (movesRight) right += dx;
    if (movesTop) top += dy;
    if (movesBottom) bottom += dy;
    // Mirrors the moved edge about the old centre, so the frame changes by twice the mouse travel.
    if (centred) {
        if (movesLeft) right = 2 * cx - left;
        if (movesRight) left = 2 * cx - right;
        if (movesTop) bottom = 2 * cy - top;
        if (movesBottom) top = 2 * cy - bottom;
    }
    // The absolute value keeps the size positive when an edge is dragged past the opposite one;
    // the frame then grows again on its own side of the anchor instead of flipping over. 8 pixels
    // is the floor.
    float wd = std::max(std::fabs(right - left), 8.0f), hd = std::max(std::fabs(bottom - top), 8.0f);
    if (ratio > 0) {
        // Side handles let the width lead, top and bottom the height. A corner follows the larger
        // movement measured in widths: at ratio 1.5, dx = 30 and dy = 25 compare as 30 < 37.5, so
        // the height leads.
        if (movesH && (!movesV || std::fabs(dx) >= std::fabs(dy) * ratio))
            hd = wd / ratio;
        else
            wd = ratio * hd;
    }
    // A direction the handle does not move keeps the centre as its anchor, so with a ratio it
    // grows evenly to both sides.
    Anchor ax = Anchor::Centre, ay = Anchor::Centre;
    float atX = cx, atY = cy;
    if (!centred) {
        if (movesLeft) ax = Anchor::High, atX = R0;
        if (movesRight) ax = Anchor::Low, atX = L0;
        if (movesTop) ay = Anchor::High, atY = B0;
        if (movesBottom) ay = Anchor::Low, atY = T0;
    }
    const float roomX = roomFor(ax, atX, W), roomY = roomFor(ay, atY, H);
    if (ratio > 0) {
        // One factor for both sizes preserves the ratio: 3000 x 2000 with room for 2400 across
        // gives k = 0.8 and 2400 x 1600.
        const float k = std::min({1.0f, roomX / wd, roomY / hd});
        wd *= k;
        hd *= k;
    } else {
        // Without a ratio, a direction the handle does not move keeps its old size.
        wd = movesH ? std::min(wd, roomX) : R0 - L0;
        hd = movesV ? std::min(hd, roomY) : B0 - T0;
    }
    // Copying the start carries over the fields a resize does not set.
    CropSettings crop = start;
    crop.w = std::clamp(wd / W, 0.005f, 1.0f);
    crop.h = std::clamp(hd / H, 0.005f, 1.0f);
    crop.x = std::clamp(startFor(ax, atX, wd) / W, 0.0f, 1.0f - crop.w);
    crop.y = std::clamp(startFor(ay, atY, hd) / H, 0.0f, 1.0f - crop.h);
    return crop;
}

// Subtracts because the picture moves, not the frame: pulling a 6000-pixel picture 600 to the
// right takes x from 0.3 to 0.2. The size stays as it was.
CropSettings cropMoved(const CropSettings& start, float dx, float dy, int imageW, int imageH) {
    CropSettings crop = start;
    crop.x = std::clamp(start.x - dx / static_cast<float>(imageW), 0.0f, 1.0f - start.w);
    crop.y = std::clamp(start.y - dy / static_cast<float>(imageH), 0.0f, 1.0f - start.h);
    return crop;
}

void cropWheelZoom(CropSettings& crop, float wheel, int imageW, int imageH) {
    const float W = static_cast<float>(imageW), H = static_cast<float>(imageH);
    // Step down is the inverse of step up: a wheel of -1 gives 1 / 0.92, about 1.087.
    const float f = std::pow(0.92f, wheel);
    float nw = W * crop.w * f, nh = H * crop.h * f;
    // Growth stops when the first side reaches the picture, and the other side is held back with
    // it to keep the shape.
    const float k = std::min({1.0f, W / nw, H / nh});
    nw *= k;
    nh *= k;
    const float cx = crop.x + crop.w / 2, cy = crop.y + crop.h / 2;
    crop.w = nw / W;
    crop.h = nh / H;
    // Near a border the frame slides inwards instead of staying on its centre.
    crop.x = std::clamp(cx - crop.w / 2, 0.0f, 1.0f - crop.w);
    crop.y = std::clamp(cy - crop.h / 2, 0.0f, 1.0f - crop.h);
}

void cropResetFrame(CropSettings& crop, float ratio, int imageW, int imageH) {
    crop.x = crop.y = 0;
    crop.w = crop.h = 1;
    if (ratio <= 0) return;
    const float W = static_cast<float>(imageW), H = static_cast<float>(imageH);
    // Full width is tried first. For 6000 x 4000, ratio 2 needs 3000 rows and gives h = 0.75, y =
    // 0.125; ratio 1 would need 6000, so the height is kept and w becomes 0.667.
    if (W / ratio <= H)
        crop.h = W / ratio / H;
    else
        crop.w = ratio * H / W;
    crop.x = (1 - crop.w) / 2;
    crop.y = (1 - crop.h) / 2;
}

int cropHitTest(float fx, float fy, float fw, float fh, float mx, float my) {
    const float x1 = fx + fw, y1 = fy + fh, mxc = fx + fw / 2, myc = fy + fh / 2;
    const struct {
        float x, y;
        int handle;
    } points[] = {{fx, fy, CropTopLeft},  {x1, fy, CropTopRight}, {x1, y1, CropBottomRight}, {fx, y1, CropBottomLeft},
                  {mxc, fy, CropTop},     {x1, myc, CropRight},   {mxc, y1, CropBottom},     {fx, myc, CropLeft}};
    // Each handle answers within 9 pixels either way. The corners come first in the table and so
    // win over the edges when a small frame makes them overlap.
    for (const auto& p : points)
        if (std::fabs(mx - p.x) <= 9 && std::fabs(my - p.y) <= 9) return p.handle;
    if (mx > fx && mx < x1 && my > fy && my < y1) return CropMove;
    return CropNone;
}
