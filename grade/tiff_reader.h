// Our own baseline TIFF reader: the first image of a file, strips or tiles,
// chunky or planar, grey or RGB, 8/16-bit integers or 32-bit floats, no
// compression, LZW, Deflate or PackBits, with horizontal differencing or the
// floating-point predictor (FillOrder 2 is refused). The declared pixels must
// fit what the file's strips can hold before anything is allocated. The
// result is 16-bit RGB whatever the source, so 16-bit and float data keep
// their precision until the caller reduces them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct TiffImage {
    int width = 0;
    int height = 0;
    std::vector<uint16_t> samples;  // RGB, 3 a pixel, rows top first
    int bits = 0;                   // the file's first BitsPerSample value (8, 16 or 32)
    bool isFloat = false;           // SampleFormat was IEEE float
};

// The largest picture the reader accepts, in pixels; sizes beyond it are
// refused before anything is allocated.
inline constexpr uint64_t kTiffMaxPixels = uint64_t(1) << 28;

// False with one short message in `error` ("not a TIFF", "LZW error", ...).
bool readTiff(const std::string& path, TiffImage& out, std::string& error);
// The same on bytes already in memory.
bool readTiffBytes(std::span<const uint8_t> file, TiffImage& out, std::string& error);

// TIFF's LZW variant (codes most significant bit first, the width growing one
// code early). Stops at End of information, at the end of the input or once
// `expected` bytes are out. False on a code that cannot occur.
bool decodeTiffLzw(const uint8_t* data, size_t size, std::vector<uint8_t>& out, size_t expected);
