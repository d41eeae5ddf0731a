/*
 * Paints soft dabs into the 8-bit bitmap of a mask part. A stroke begins by making the bitmap
 * private and correctly sized, may take a colour snapshot of the picture, and stamps one dab;
 * later mouse positions add evenly spaced dabs from where the last one landed. The single
 * BrushStroke carries that position and the snapshot between calls, so continuing needs a started
 * stroke. The stroke functions step the bitmap's serial after painting, which lets caches notice
 * the change.
 */
#include "photo_ui/preview/brush_paint.h"

#include <algorithm>
#include <cmath>

BrushStroke& brushStroke() {
    static BrushStroke stroke;
    return stroke;
}

void brushBitmapSize(int imageW, int imageH, int& width, int& height) {
    float longest = static_cast<float>(std::max(imageW, imageH));
    if (longest < 2) longest = 1;
    // 6000 x 4000 gives 2048 x 1365, 800 x 600 stays as it is, and 4000 x 10 gives 2048 x 8
    // through the minimum.
    const float s = std::min(2048.0f / longest, 1.0f);
    width = std::max(static_cast<int>(std::lround(imageW * s)), 8);
    height = std::max(static_cast<int>(std::lround(imageH * s)), 8);
}

void prepareBrushBitmap(MaskPart& part, int imageW, int imageH) {
    // More than one owner means another holder would see the paint too, so this part gets its own
    // copy first.
    if (part.brush && part.brush.use_count() > 1) part.brush = cloneBrushData(*part.brush);
    if (!part.brush) part.brush = makeBrushData();
    BrushData& b = *part.brush;
    int w = 0, h = 0;
    brushBitmapSize(imageW, imageH, w, h);
    if (b.w == w && b.h == h && !b.pixels.empty()) return;
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h, 0);
    if (!b.pixels.empty() && b.w > 0 && b.h > 0 && b.pixels.size() >= static_cast<size_t>(b.w) * b.h)
        for (int i = 0; i < h; ++i)
            for (int j = 0; j < w; ++j)
                pixels[static_cast<size_t>(i) * w + j] =
                    b.pixels[static_cast<size_t>(i * b.h / h) * b.w + static_cast<size_t>(j * b.w / w)];
    b.pixels = std::move(pixels);
    b.w = w;
    b.h = h;
    ++b.serial;
}

void stampDab(BrushData& brush, float x, float y, float r, const CanvasToolState& tools, bool erase) {
    const int W = brush.w, H = brush.h;
    if (W < 1 || H < 1 || brush.pixels.size() < static_cast<size_t>(W) * H) return;
    const float cx = W * x, cy = H * y;
    const int x0 = std::max(0, static_cast<int>(cx - r - 1)), x1 = std::min(static_cast<int>(cx + r + 1), W - 1);
    const int y0 = std::max(0, static_cast<int>(cy - r - 1)), y1 = std::min(static_cast<int>(cy + r + 1), H - 1);
    const float target = std::clamp(tools.brushDensity, 0.0f, 1.0f) * 255;
    const float f = std::clamp(tools.brushFeather, 0.0f, 0.98f);
    const float flow = std::clamp(tools.brushFlow, 0.01f, 1.0f);
    // Full weight up to ri, then a smooth fall to zero at r. With r 20 and feather 0.5, a pixel 15
    // away has e = 0.5 and a weight of 0.5 times the flow.
    const float ri = (1 - f) * r, band = std::max(r - ri, 0.001f);
    const BrushStroke& stroke = brushStroke();
    const bool autoMask = tools.brushAutoMask && !stroke.autoMaskPixels.empty() && stroke.autoMaskW == W &&
                          stroke.autoMaskH == H && stroke.autoMaskPixels.size() >= static_cast<size_t>(W) * H * 4;
    float ref[3] = {0, 0, 0};
    if (autoMask) {
        const size_t at = (static_cast<size_t>(std::clamp(static_cast<int>(cy), 0, H - 1)) * W +
                           static_cast<size_t>(std::clamp(static_cast<int>(cx), 0, W - 1))) * 4;
        for (int c = 0; c < 3; ++c) ref[c] = stroke.autoMaskPixels[at + c] / 255.0f;
    }
    for (int row = y0; row <= y1; ++row)
        for (int col = x0; col <= x1; ++col) {
            const float d = std::hypot(col + 0.5f - cx, row + 0.5f - cy);
            if (d > r) continue;
            const float e = d <= ri ? 1.0f : 1 - (d - ri) / band;
            float w = e * e * (3 - 2 * e) * flow;
            const size_t index = static_cast<size_t>(row) * W + col;
            if (autoMask) {
                float distance = 0;
                for (int c = 0; c < 3; ++c) {
                    const float diff = stroke.autoMaskPixels[index * 4 + c] / 255.0f - ref[c];
                    distance += diff * diff;
                }
                // A difference of 0.1 in one channel keeps about 41 % of the weight; 0.3 leaves so
                // little that the pixel is skipped below.
                w *= std::exp(-distance / 0.01125f);
            }
            if (w <= 0.002f) continue;
            const float p = brush.pixels[index];
            float value = p;
            // Erasing scales the pixel towards 0; painting only raises it, up to the density. With
            // weight 0.5, 100 becomes 50 or, at full density, 178.
            if (erase)
                value = p - p * w;
            else if (target > p)
                value = std::min(p + (target - p) * w, target);
            brush.pixels[index] = static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 255.0f)));
        }
}

void pictureToBitmap(const MaskPart& part, float x, float y, float& u, float& v) {
    u = x, v = y;
    if (maskWarpIsIdentity(part)) return;
    const auto& w = part.warp;
    // Solves x = (w0 u + w1 v + w2) / (w6 u + w7 v + 1), and the same with w3 to w5 for y, as two
    // linear equations. A determinant near zero leaves the point unwarped.
    const double det = (double(w[0]) - w[6] * x) * (double(w[4]) - w[7] * y) - (double(w[1]) - w[7] * x) * (double(w[3]) - w[6] * y);
    if (std::fabs(det) <= 1e-12) return;
    u = static_cast<float>(((x - w[2]) * (double(w[4]) - w[7] * y) - (double(w[1]) - w[7] * x) * (y - w[5])) / det);
    v = static_cast<float>(((double(w[0]) - w[6] * x) * (y - w[5]) - (x - w[2]) * (double(w[3]) - w[6] * y)) / det);
}

namespace {

float dabRadius(const BrushData& b, const CanvasToolState& tools, int imageW) {
    // brushSize is a diameter in picture pixels: 100 on a 4096 wide picture with a 2048 wide
    // bitmap gives radius 25.
    return tools.brushSize * 0.5f * static_cast<float>(b.w) / static_cast<float>(std::max(imageW, 1));
}

}  // namespace

void startBrushStroke(MaskPart& part, float u, float v, const CanvasToolState& tools, int imageW, int imageH,
                      bool erase) {
    prepareBrushBitmap(part, imageW, imageH);
    BrushData& b = *part.brush;
    BrushStroke& stroke = brushStroke();
    stroke.strokeActive = true;
    stroke.lastX = u, stroke.lastY = v;
    stroke.autoMaskPixels.clear();
    stroke.autoMaskW = stroke.autoMaskH = 0;
    // If the grab fails, the snapshot size stays 0 and stampDab paints without the auto mask.
    if (tools.brushAutoMask && tools.grabPicture && tools.grabPicture(stroke.autoMaskPixels, b.w, b.h) &&
        stroke.autoMaskPixels.size() >= static_cast<size_t>(b.w) * b.h * 4) {
        stroke.autoMaskW = b.w;
        stroke.autoMaskH = b.h;
    }
    stampDab(b, u, v, dabRadius(b, tools, imageW), tools, erase);
    ++b.serial;
}

bool continueBrushStroke(MaskPart& part, float u, float v, const CanvasToolState& tools, int imageW, bool erase) {
    BrushStroke& stroke = brushStroke();
    if (!stroke.strokeActive || !part.brush) return false;
    if (part.brush.use_count() > 1) part.brush = cloneBrushData(*part.brush);
    BrushData& b = *part.brush;
    const float r = dabRadius(b, tools, imageW);
    const float D = std::hypot((u - stroke.lastX) * b.w, (v - stroke.lastY) * b.h);
    const float S = std::max(1.0f, r * 0.25f);
    // Only whole steps are stamped and the rest waits for the next call. With radius 20 the step
    // is 5, so a move of 17 lays dabs at 5, 10 and 15 and carries 2 over.
    const int n = static_cast<int>(std::floor(D / S));
    if (n < 1) return false;
    const float dx = u - stroke.lastX, dy = v - stroke.lastY;
    for (int i = 1; i <= n; ++i) {
        const float t = i * S / D;
        stampDab(b, stroke.lastX + dx * t, stroke.lastY + dy * t, r, tools, erase);
    }
    stroke.lastX += dx * (n * S / D);
    stroke.lastY += dy * (n * S / D);
    ++b.serial;
    return true;
}
