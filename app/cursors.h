// The two picking cursors of the program, drawn in code: a crosshair for the
// grading panels' pickers and an eyedropper for the preview's white-balance pick.
#pragma once

#include <array>
#include <cstdint>

struct SDL_Cursor;

struct CursorImage {
    static constexpr int kSize = 32;
    std::array<uint8_t, kSize * kSize * 4> rgba{};  // rows top first, transparent where nothing is drawn
    int hotX = 0, hotY = 0;

    const uint8_t* pixel(int x, int y) const { return &rgba[(y * kSize + x) * 4]; }
};

CursorImage crosshairCursorImage();
CursorImage eyedropperCursorImage();

// An SDL colour cursor from an image; null when SDL refuses it.
SDL_Cursor* createColourCursor(const CursorImage& image);
