// Sizing rules of the program window and its fonts, as pure functions of what
// the display reports.
#pragma once

#include <optional>

struct WindowSize {
    int width = 0;
    int height = 0;
    bool operator==(const WindowSize&) const = default;
};

// First size in logical pixels: 1600 x 900, or the usable area less 8 pixels when
// that is smaller, never below 800 x 600.
WindowSize initialWindowSize(int usableWidth, int usableHeight);

// When the window is larger than the usable area less 8 pixels, the size that
// fits (both sides scaled by one factor, truncated, at least 800 x 600);
// nothing when the window already fits.
std::optional<WindowSize> fitWindowToDisplay(WindowSize window, int usableWidth, int usableHeight);

// Drawable pixels per logical pixel, clamped to 1..4 (1 for a window narrower than 1).
float dpiScaleFor(int windowWidth, int drawableWidth);

// How the interface fonts are rasterised at a display scale.
struct FontRaster {
    int uiPixels = 14;    // interface font size in pixels
    int monoPixels = 12;  // monospaced font size in pixels
    int oversampleH = 3;
    int oversampleV = 2;
};
FontRaster fontRasterFor(float dpiScale);
