/*
 * Pulls camera make, model, lens and shooting numbers out of EXIF data. The bytes are either a
 * JPEG, whose segments are stepped through until the Exif one is found, or a TIFF structure from
 * the first byte. Either way parseTiffBlock settles the byte order and walkIfd follows the
 * directories, writing straight into the image. Reads go through a bounds-checked view, so damaged
 * offsets give zeros or empty text rather than reads past the buffer.
 */
#include "grade/exif_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

constexpr size_t kMaxExifRead = 4u << 20;

// A view that doesn't own its bytes; they must outlive it. Offsets count from the TIFF header, as
// the offsets stored in the directories do.
struct Block {
    const uint8_t* data;
    size_t size;
    bool little;

    // Offsets are 64-bit so that sums built from 32-bit file values can't wrap round and pass the
    // check. Bytes 2A 00 read as 42 in little-endian order and as 10752 in big-endian.
    uint32_t u16(uint64_t at) const {
        if (at + 2 > size) return 0;
        return little ? uint32_t(data[at] | data[at + 1] << 8) : uint32_t(data[at] << 8 | data[at + 1]);
    }
    uint32_t u32(uint64_t at) const {
        if (at + 4 > size) return 0;
        const uint8_t* p = data + at;
        return little ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                      : uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
    }
};

uint64_t typeSize(uint32_t type) {
    switch (type) {
    case 0: return 0;
    case 3: case 8: return 2;
    case 4: case 9: case 11: return 4;
    case 5: case 10: case 12: return 8;
    default: return 1;
    }
}

std::string textAt(const Block& b, uint64_t at, uint64_t count) {
    std::string s;
    // The count comes from the file and may be huge; the end of the block or a zero byte ends the
    // text earlier.
    for (uint64_t i = 0; i < count && at + i < b.size; ++i) {
        const char c = static_cast<char>(b.data[at + i]);
        if (c == 0) break;
        s += c;
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

float numberAt(const Block& b, uint64_t at, uint32_t type) {
    switch (type) {
    case 3: return static_cast<float>(b.u16(at));
    case 4: return static_cast<float>(b.u32(at));
    case 5: {
        // Rationals are two 32-bit numbers, numerator first: 28 and 10 give 2.8. A zero
        // denominator reads as 0, the same as a missing value.
        const uint32_t num = b.u32(at), den = b.u32(at + 4);
        return den == 0 ? 0.0f : static_cast<float>(double(num) / double(den));
    }
    case 10: {
        const int32_t num = static_cast<int32_t>(b.u32(at)), den = static_cast<int32_t>(b.u32(at + 4));
        return den == 0 ? 0.0f : static_cast<float>(double(num) / double(den));
    }
    default: return 0.0f;
    }
}

void walkIfd(const Block& b, uint64_t ifd, int depth, ImageData& image) {
    // The depth limit ends the recursion when a directory pointer leads back to itself or to a
    // parent.
    if (depth > 3 || ifd + 2 > b.size) return;
    const uint32_t count = b.u16(ifd);
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t entry = ifd + 2 + uint64_t(i) * 12;
        if (entry + 12 > b.size) break;
        const uint32_t tag = b.u16(entry), type = b.u16(entry + 2);
        const uint64_t n = b.u32(entry + 4);
        // Values of up to 4 bytes sit in the entry itself, longer ones at the stored offset. Text
        // of 3 characters and its zero byte is inline; one more character moves it out. The 64-bit
        // product keeps a large count from wrapping to a small size.
        const uint64_t at = typeSize(type) * n > 4 ? b.u32(entry + 8) : entry + 8;
        switch (tag) {
        // The first non-empty make and model win; for the other fields a later entry overwrites an
        // earlier one.
        case 271: if (image.cameraMake.empty()) image.cameraMake = textAt(b, at, n); break;
        case 272: if (image.cameraModel.empty()) image.cameraModel = textAt(b, at, n); break;
        case 42036: image.lensModel = textAt(b, at, n); break;
        case 33437: image.aperture = numberAt(b, at, type); break;
        case 37382: image.subjectDistance = numberAt(b, at, type); break;
        case 37386: image.focalLength = numberAt(b, at, type); break;
        case 41989: image.focalLength35 = numberAt(b, at, type); break;
        // This tag points to the Exif sub-directory, where the lens and exposure entries normally
        // are.
        case 34665: walkIfd(b, b.u32(entry + 8), depth + 1, image); break;
        default: break;
        }
    }
}

bool parseTiffBlock(const uint8_t* data, size_t size, ImageData& image) {
    if (size < 8) return false;
    Block b{data, size, true};
    if (data[0] == 'I' && data[1] == 'I') b.little = true;
    else if (data[0] == 'M' && data[1] == 'M') b.little = false;
    else return false;
    if (b.u16(2) != 42) return false;
    walkIfd(b, b.u32(4), 0, image);
    return true;
}

void clearCameraFields(ImageData& image) {
    image.cameraMake.clear();
    image.cameraModel.clear();
    image.lensModel.clear();
    image.focalLength = image.focalLength35 = image.aperture = image.subjectDistance = 0;
}

}  // namespace

bool readExifStrings(const std::string& path, ImageData& image) {
    clearCameraFields(image);

    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<uint8_t> data(kMaxExifRead);
    in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // Shrinks to what was really read, since most of the buffer may be untouched for a short file.
    data.resize(static_cast<size_t>(in.gcount()));
    return readExifBytes(data.data(), data.size(), image);
}

bool readExifBytes(const uint8_t* data, size_t dataSize, ImageData& image) {
    clearCameraFields(image);
    if (!data || dataSize < 12) return false;

    bool parsed = false;
    if (data[0] == 0xFF && data[1] == 0xD8) {
        size_t p = 2;
        while (p + 4 <= dataSize) {
            // Metadata segments come before the scan data, so end of image (D9) or start of scan
            // (DA) ends the search.
            if (data[p] != 0xFF || data[p + 1] == 0xD9 || data[p + 1] == 0xDA) return false;
            const size_t length = size_t(data[p + 2]) << 8 | data[p + 3];
            if (data[p + 1] == 0xE1 && length > 8 && p + 10 <= dataSize &&
                std::memcmp(data + p + 4, "Exif\0\0", 6) == 0) {
                const size_t start = p + 10;
                // The segment length counts its own 2 bytes and the 6-byte identifier, so a length
                // of 100 leaves 92 for the TIFF block, or fewer when the data was cut off.
                const size_t size = std::min(dataSize - start, length - 8);
                parsed = parseTiffBlock(data + start, size, image);
                break;
            }
            p += 2 + length;
        }
    } else {
        parsed = parseTiffBlock(data, dataSize, image);
    }
    return parsed && (!image.cameraMake.empty() || !image.cameraModel.empty() || !image.lensModel.empty() ||
                      image.focalLength > 0);
}
