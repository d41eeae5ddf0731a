/*
 * Builds the row loops that convert or turn pictures, each returned as a closure over raw pointers
 * and sizes, so both buffers must outlive every run of it. A body writes just the output rows from
 * first up to end, which lets separate ranges run at the same time.
 */
#include "grade/pixel_rows.h"

#include <cstring>

RowRangeBody rgbToRgbaRows(const uint8_t* rgb, uint8_t* rgba, int width) {
    return [=](int first, int end, int) {
        for (int y = first; y < end; ++y) {
            const uint8_t* s = rgb + size_t(y) * size_t(width) * 3;
            uint8_t* d = rgba + size_t(y) * size_t(width) * 4;
            for (int x = 0; x < width; ++x, s += 3, d += 4) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                d[3] = 255;
            }
        }
    };
}

RowRangeBody rgb16ToRgbaRows(const uint16_t* rgb, uint8_t* rgba, int width) {
    return [=](int first, int end, int) {
        for (int y = first; y < end; ++y) {
            const uint16_t* s = rgb + size_t(y) * size_t(width) * 3;
            uint8_t* d = rgba + size_t(y) * size_t(width) * 4;
            for (int x = 0; x < width; ++x, s += 3, d += 4) {
                // 257 is 65535 / 255, and adding 128 rounds to nearest: 128 gives 0, 129 gives 1,
                // 65535 gives 255.
                d[0] = static_cast<uint8_t>((uint32_t(s[0]) + 128) / 257);
                d[1] = static_cast<uint8_t>((uint32_t(s[1]) + 128) / 257);
                d[2] = static_cast<uint8_t>((uint32_t(s[2]) + 128) / 257);
                d[3] = 255;
            }
        }
    };
}

// dst must not overlap src, since a pixel may come from a row already written.
RowRangeBody rotateRowsRgba(const uint8_t* src, int srcWidth, int srcHeight, uint8_t* dst, int flip) {
    const int W = srcWidth, H = srcHeight;
    const int outWidth = (flip == 5 || flip == 6) ? H : W;
    return [=](int first, int end, int) {
        for (int r = first; r < end; ++r) {
            uint8_t* d = dst + size_t(r) * size_t(outWidth) * 4;
            for (int c = 0; c < outWidth; ++c, d += 4) {
                // Maps each output pixel back to its source. For a 4 x 3 source and flip 6, output
                // (0, 0) reads row 2, column 0.
                int sr = r, sc = c;
                if (flip == 3) sr = H - 1 - r, sc = W - 1 - c;
                else if (flip == 6) sr = H - 1 - c, sc = r;
                else if (flip == 5) sr = c, sc = W - 1 - r;
                std::memcpy(d, src + (size_t(sr) * size_t(W) + size_t(sc)) * 4, 4);
            }
        }
    };
}
