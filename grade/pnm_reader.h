// Binary PGM and PPM (P5, P6): the header read with checked numbers, and our
// own decoding of 16-bit files (samples big-endian, scaled by the file's
// maximum value), which the decoding library converts wrongly. 8-bit files
// stay with the library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PnmHeader {
    int channels = 0;       // 1 for P5, 3 for P6
    uint64_t width = 0;
    uint64_t height = 0;
    uint64_t maxValue = 0;  // 1..65535
    size_t dataOffset = 0;  // first sample byte
    int bytesPerSample() const { return maxValue > 255 ? 2 : 1; }
};

enum class PnmHeaderResult {
    kNotPnm,   // not P5 or P6: some other reader's file
    kRead,
    kDamaged,  // a number too long, a maximum of 0 or above 65535, no data
};

// Reads the header as the decoding library does (whitespace and # comments
// between the fields, one whitespace byte after the maximum value).
PnmHeaderResult readPnmHeader(const uint8_t* bytes, size_t size, PnmHeader& header);

// Decodes a 16-bit file to RGB with 3 samples a pixel (grey repeated), each
// scaled to 0..65535. False with "Damaged PNM file" when the data is short.
bool decodePnm16(const uint8_t* bytes, size_t size, const PnmHeader& header, std::vector<uint16_t>& rgb,
                 std::string& error);
