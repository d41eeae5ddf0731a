// Row bodies of the picture conversions, run by parallelFor over output rows.
#pragma once

#include <cstdint>

#include "platform/parallel_for.h"

// RGB bytes (width * 3 a row) to RGBA rows (width * 4), alpha 255.
RowRangeBody rgbToRgbaRows(const uint8_t* rgb, uint8_t* rgba, int width);
// 16-bit RGB samples to RGBA8: v becomes (v + 128) / 257, the nearest 8-bit value; alpha 255.
RowRangeBody rgb16ToRgbaRows(const uint16_t* rgb, uint8_t* rgba, int width);
// Rows of an RGBA picture turned by a camera orientation code: 3 turns it by
// 180 degrees, 6 by 90 clockwise, 5 by 90 counter-clockwise (the turned
// picture is height x width for 5 and 6). srcWidth, srcHeight: the source's size.
RowRangeBody rotateRowsRgba(const uint8_t* src, int srcWidth, int srcHeight, uint8_t* dst, int flip);
