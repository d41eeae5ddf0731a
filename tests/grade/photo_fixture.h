// Small photos for the decoder and metadata tests: JPEG and PNG pictures
// made with stb_image_write, and the metadata segments cameras and phones put
// into JPEG files (EXIF, XMP, extended XMP, Multi-Picture Format).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace photo_fixture {

using Bytes = std::vector<uint8_t>;

// w x h RGB picture, pixel (x, y) = rgb(x, y) from a simple pattern or one colour.
Bytes png(int w, int h, int channels, const Bytes& pixels);
Bytes jpeg(int w, int h, const Bytes& rgb, int quality = 95);
Bytes flatRgb(int w, int h, uint8_t r, uint8_t g, uint8_t b);
// A grey ramp, left 0 to right 255.
Bytes greyRamp(int w, int h);

// A JPEG segment: FF, marker, big-endian length, payload.
Bytes segment(uint8_t marker, const Bytes& payload);
// The JPEG with the segments put right after its start-of-image marker.
Bytes withSegments(const Bytes& jpegFile, const std::vector<Bytes>& segments);

// An EXIF TIFF block (big-endian) with IFD0 entries and an Exif IFD.
struct ExifTag {
    uint16_t tag;
    uint16_t type;     // 2 ASCII, 3 SHORT, 5 RATIONAL
    std::string text;  // for ASCII
    uint32_t num = 0, den = 1;
    bool inExifIfd = false;
};
Bytes exifSegment(const std::vector<ExifTag>& tags);
Bytes xmpSegment(const std::string& xmp);
// Extended XMP split in chunks of `chunk` bytes; `reversed` stores them last chunk first.
std::vector<Bytes> extendedXmpSegments(const std::string& xmp, size_t chunk, bool reversed);

// A JPEG whose Multi-Picture index lists the primary picture and then each
// of `extras`, appended after it, with offsets counted from the index header.
Bytes withMultiPicture(const Bytes& primary, const std::vector<Bytes>& extras);

}  // namespace photo_fixture
