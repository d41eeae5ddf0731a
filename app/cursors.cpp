/*
 * Paints two 32 x 32 cursor pictures pixel by pixel and turns such a picture into an SDL cursor.
 * Painted pixels are opaque and replace what was there, so the drawing order decides what lies on
 * top, and untouched pixels stay transparent.
 */
#include "app/cursors.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>

namespace {

// Does no range check: x and y must lie in 0 to 31. Pixel (2, 1) starts at byte (1 * 32 + 2) * 4 =
// 136.
void put(CursorImage& img, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t* p = &img.rgba[(y * CursorImage::kSize + x) * 4];
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = 255;
}

// Distance from point p to the segment a-b.
float segmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float len2 = dx * dx + dy * dy;
    // The nearest point is held between the two ends. A segment of zero length uses its start,
    // which avoids dividing by zero.
    const float t = len2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0f, 1.0f) : 0.0f;
    const float cx = ax + t * dx - px, cy = ay + t * dy - py;
    return std::sqrt(cx * cx + cy * cy);
}

}  // namespace

CursorImage crosshairCursorImage() {
    constexpr int n = CursorImage::kSize;
    CursorImage img;
    img.hotX = 15;
    img.hotY = 15;
    // White centre lines two pixels wide, then black edges drawn over them.
    for (int i = 0; i < n; ++i) {
        for (int line : {15, 16}) {
            put(img, line, i, 255, 255, 255);
            put(img, i, line, 255, 255, 255);
        }
    }
    // Coming second, the black lines also cut through the white ones, leaving a white 2 x 2 block
    // around the hot spot.
    for (int i = 0; i < n; ++i) {
        for (int line : {14, 17}) {
            put(img, line, i, 0, 0, 0);
            put(img, i, line, 0, 0, 0);
        }
    }
    // Amber plus sign in the lower right.
    for (int i = 22; i <= 29; ++i) {
        for (int line : {25, 26}) {
            put(img, line, i, 255, 220, 0);
            put(img, i, line, 255, 220, 0);
        }
    }
    return img;
}

CursorImage eyedropperCursorImage() {
    constexpr int n = CursorImage::kSize;
    CursorImage img;
    img.hotX = 2;
    img.hotY = 29;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // Measures from the pixel's centre.
            const float px = x + 0.5f, py = y + 0.5f;
            const float tube = segmentDistance(px, py, 3, 28, 19, 12);
            const float bulb = segmentDistance(px, py, 20, 11, 26, 5);
            const float collar = segmentDistance(px, py, 15, 12, 20, 17);
            // The first match wins, so fills are tested before the wider dark outline, which gets
            // only the remaining rim.
            if (bulb <= 3.6f) put(img, x, y, 230, 230, 230);
            else if (collar <= 1.4f) put(img, x, y, 160, 160, 160);
            else if (tube <= 1.6f) put(img, x, y, 255, 255, 255);
            else if (tube <= 2.8f || bulb <= 4.8f || collar <= 2.6f) put(img, x, y, 20, 20, 20);
        }
    }
    // Painted last so that the tip, which holds the hot spot (2, 29), stays visible.
    for (int y = 28; y <= 29; ++y)
        for (int x = 2; x <= 3; ++x) put(img, x, y, 255, 210, 40);
    return img;
}

SDL_Cursor* createColourCursor(const CursorImage& image) {
    constexpr int n = CursorImage::kSize;
    // The surface borrows the image's pixels instead of copying them, so the image must outlive
    // it; it is freed before returning.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), n, n, 32,
                                                              n * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, image.hotX, image.hotY);
    SDL_FreeSurface(surface);
    return cursor;
}
