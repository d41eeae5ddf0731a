// A small TIFF writer for the reader's tests: any byte order, 8/16-bit
// integer or 32-bit float samples, strips or tiles, chunky or planar, with
// no compression, LZW, Deflate or PackBits and optional horizontal
// differencing. Extra tags can be added or left out to make damaged files.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace tiff_fixture {

// A tag written as given: its type, value count and value bytes already in
// the file's byte order.
struct ExtraTag {
    int tag = 0, type = 0;
    uint32_t count = 0;
    std::vector<uint8_t> data;
};

struct Layout {
    bool bigEndian = false;
    int width = 0, height = 0;
    int samplesPerPixel = 3;
    int bits = 8;            // 8, 16 or 32 (float)
    bool isFloat = false;
    int photometric = 2;
    int compression = 1;     // 1, 5, 8, 32773, 32946
    int predictor = 1;
    bool planar = false;
    int rowsPerStrip = 0;    // 0: no RowsPerStrip tag (one strip)
    int tileWidth = 0, tileLength = 0;  // both non-zero: tiled
    bool writeBitsPerSample = true;
    std::vector<uint8_t> blockData;      // non-empty: stored as every block's bytes instead
    std::map<int, uint32_t> overrides;   // tag -> first value, replaces what the writer puts
    std::vector<ExtraTag> extraTags;     // further tags (camera data, DNG tags)
};

// Samples: width * height * samplesPerPixel values, chunky, rows top first;
// integers in their own range, floats as their value.
std::vector<uint8_t> write(const Layout& layout, const std::vector<double>& samples);

// TIFF LZW with the early width change, Clear at the start and when the table
// is full, End of information at the end.
// zlib stream of the bytes (stb's coder, quality 6).
std::vector<uint8_t> deflate(std::vector<uint8_t> data);

std::vector<uint8_t> lzwEncode(const std::vector<uint8_t>& data);

}  // namespace tiff_fixture
