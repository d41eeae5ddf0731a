/*
 * Independent clamping and rounding rules for the window's size, its display scale and its font
 * rasters.
 */
#include "app/window_rules.h"

#include <algorithm>
#include <cmath>

WindowSize initialWindowSize(int usableWidth, int usableHeight) {
    return {std::min(1600, std::max(800, usableWidth - 8)), std::min(900, std::max(600, usableHeight - 8))};
}

std::optional<WindowSize> fitWindowToDisplay(WindowSize window, int usableWidth, int usableHeight) {
    const int maxW = usableWidth - 8, maxH = usableHeight - 8;
    if (window.width <= maxW && window.height <= maxH) return std::nullopt;
    // The smaller ratio makes both sides fit: 3200 x 1000 with limits 1600 x 900 gives 0.5, so
    // 1600 x 500, which the minimum raises to 600 high.
    const float f = std::min(static_cast<float>(maxW) / window.width, static_cast<float>(maxH) / window.height);
    return WindowSize{std::max(800, static_cast<int>(window.width * f)), std::max(600, static_cast<int>(window.height * f))};
}

float dpiScaleFor(int windowWidth, int drawableWidth) {
    // The width test also prevents a division by zero.
    const float scale = windowWidth < 1 ? 1.0f : static_cast<float>(drawableWidth) / windowWidth;
    return std::clamp(scale, 1.0f, 4.0f);
}

FontRaster fontRasterFor(float dpiScale) {
    FontRaster r;
    // Rounds to nearest, halves up: scale 1.25 gives 17.5, so 18 pixels.
    r.uiPixels = static_cast<int>(std::lround(14.0f * dpiScale));
    r.monoPixels = static_cast<int>(std::lround(12.0f * dpiScale));
    r.oversampleH = dpiScale >= 2.0f ? 1 : 3;
    r.oversampleV = dpiScale >= 2.0f ? 1 : 2;
    return r;
}
