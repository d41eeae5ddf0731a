/*
 * Builds photo files in memory for tests: encoded pictures, metadata segments, and JPEGs put
 * together from both. The usual path is to make pixels, encode them with jpeg, build segments and
 * splice them in with withSegments; withMultiPicture does its own splicing and then appends whole
 * extra pictures. Metadata is written big-endian, and offsets inside a segment count from its TIFF
 * header, not from the start of the file.
 */
#include "tests/grade/photo_fixture.h"

#include <algorithm>
#include <cstring>

#include <stb_image_write.h>

namespace photo_fixture {

namespace {

// The stb writers may call this several times for one picture, so it appends and does not replace.
void toBytes(void* context, void* data, int size) {
    auto* out = static_cast<Bytes*>(context);
    const auto* p = static_cast<const uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

void be16(Bytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)}); }
void be32(Bytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}); }
// Overwrites four bytes that are already there, for sizes and offsets known only after the layout
// is finished. The vector must reach at least to at + 3.
void put32(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v >> 24);
    b[at + 1] = uint8_t(v >> 16);
    b[at + 2] = uint8_t(v >> 8);
    b[at + 3] = uint8_t(v);
}

}  // namespace

Bytes png(int w, int h, int channels, const Bytes& pixels) {
    Bytes out;
    stbi_write_png_to_func(toBytes, &out, w, h, channels, pixels.data(), w * channels);
    return out;
}

Bytes jpeg(int w, int h, const Bytes& rgb, int quality) {
    Bytes out;
    stbi_write_jpg_to_func(toBytes, &out, w, h, 3, rgb.data(), quality);
    return out;
}

Bytes flatRgb(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    Bytes out(size_t(w) * h * 3);
    for (size_t i = 0; i < out.size(); i += 3) {
        out[i] = r;
        out[i + 1] = g;
        out[i + 2] = b;
    }
    return out;
}

Bytes greyRamp(int w, int h) {
    Bytes out(size_t(w) * h);
    // Integer steps from black to white: a width of 5 gives 0, 63, 127, 191, 255. A width of 1
    // gives 0 and avoids dividing by zero.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out[size_t(y) * w + x] = uint8_t(w > 1 ? x * 255 / (w - 1) : 0);
    return out;
}

Bytes segment(uint8_t marker, const Bytes& payload) {
    Bytes out = {0xFF, marker};
    // The length counts its own two bytes but not the marker, so a 29-byte payload stores 31.
    // Being 16 bits wide, it limits a payload to 65533 bytes.
    be16(out, uint32_t(payload.size() + 2));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// Puts the segments, in the order given, straight after the two-byte start marker, which the input
// must begin with.
Bytes withSegments(const Bytes& jpegFile, const std::vector<Bytes>& segments) {
    Bytes out(jpegFile.begin(), jpegFile.begin() + 2);
    for (const auto& s : segments) out.insert(out.end(), s.begin(), s.end());
    out.insert(out.end(), jpegFile.begin() + 2, jpegFile.end());
    return out;
}

// Lays out header, main directory, Exif directory and value data in that order. Sizes are worked
// out first because entries hold offsets to parts not yet written.
Bytes exifSegment(const std::vector<ExifTag>& tags) {
    std::vector<const ExifTag*> ifd0, exif;
    for (const auto& t : tags) (t.inExifIfd ? exif : ifd0).push_back(&t);
    const bool hasExif = !exif.empty();
    const uint32_t n0 = uint32_t(ifd0.size() + (hasExif ? 1 : 0));
    // A directory takes 2 bytes for its count, 12 per entry and 4 for the link to the next one.
    // With two main tags and one Exif tag, n0 is 3, the main directory takes 42 bytes, the Exif
    // one starts at 50 and the data at 68.
    const uint32_t ifd0At = 8, ifd0Size = 2 + n0 * 12 + 4;
    const uint32_t exifAt = ifd0At + ifd0Size, exifSize = hasExif ? 2 + uint32_t(exif.size()) * 12 + 4 : 0;
    uint32_t dataAt = exifAt + exifSize;

    Bytes tiff = {'M', 'M', 0, 42};
    be32(tiff, ifd0At);
    Bytes data;
    const auto writeIfd = [&](const std::vector<const ExifTag*>& list, bool withPointer) {
        be16(tiff, uint32_t(list.size() + (withPointer ? 1 : 0)));
        std::vector<const ExifTag*> sorted = list;
        for (const ExifTag* t : sorted) {
            be16(tiff, t->tag);
            be16(tiff, t->type);
            if (t->type == 2) {
                // Text counts its closing zero. Up to 4 bytes sit in the entry itself, so "abc"
                // fits, while "abcd" counts 5 and goes to the data area.
                const uint32_t count = uint32_t(t->text.size() + 1);
                be32(tiff, count);
                Bytes value(t->text.begin(), t->text.end());
                value.push_back(0);
                if (count <= 4) {
                    value.resize(4, 0);
                    tiff.insert(tiff.end(), value.begin(), value.end());
                } else {
                    be32(tiff, dataAt + uint32_t(data.size()));
                    data.insert(data.end(), value.begin(), value.end());
                    // Pads to an even length so that the next value starts at an even offset, as
                    // TIFF asks; dataAt is even already.
                    if (data.size() % 2) data.push_back(0);
                }
            } else if (t->type == 3) {
                be32(tiff, 1);
                // A 16-bit value fills the first half of the 4-byte field in big-endian TIFF, so
                // the zeros come after it.
                be16(tiff, t->num);
                be16(tiff, 0);
            } else {
                // Types other than 2 and 3 are written as a fraction: two 32-bit numbers in the
                // data area, with their offset in the entry.
                be32(tiff, 1);
                be32(tiff, dataAt + uint32_t(data.size()));
                be32(data, t->num);
                be32(data, t->den);
            }
        }
        if (withPointer) {
            // This entry links the main directory to the Exif one. It is the extra one counted in
            // n0; without that count, the later offsets would be 12 bytes short.
            be16(tiff, 34665);
            be16(tiff, 4);
            be32(tiff, 1);
            be32(tiff, exifAt);
        }
        be32(tiff, 0);
    };
    // The writing order must match the offsets computed above: main directory, Exif directory,
    // then data.
    writeIfd(ifd0, hasExif);
    if (hasExif) writeIfd(exif, false);
    tiff.insert(tiff.end(), data.begin(), data.end());
    Bytes payload = {'E', 'x', 'i', 'f', 0, 0};
    payload.insert(payload.end(), tiff.begin(), tiff.end());
    return segment(0xE1, payload);
}

Bytes xmpSegment(const std::string& xmp) {
    const char id[] = "http://ns.adobe.com/xap/1.0/";
    Bytes payload(id, id + sizeof id);  // with its zero byte: 29 bytes
    payload.insert(payload.end(), xmp.begin(), xmp.end());
    return segment(0xE1, payload);
}

std::vector<Bytes> extendedXmpSegments(const std::string& xmp, size_t chunk, bool reversed) {
    std::vector<Bytes> out;
    const char id[] = "http://ns.adobe.com/xmp/extension/";
    // Each piece carries the total length and its own offset, so a reader can join them in any
    // order. With 250 bytes and a chunk of 100 the offsets are 0, 100 and 200, and the last piece
    // holds 50. The chunk must be above zero for the loop to advance.
    for (size_t at = 0; at < xmp.size(); at += chunk) {
        Bytes payload(id, id + sizeof id);  // 35 bytes
        // The same 32 characters go into each piece, marking them as parts of one text.
        const std::string guid(32, 'A');
        payload.insert(payload.end(), guid.begin(), guid.end());
        be32(payload, uint32_t(xmp.size()));
        be32(payload, uint32_t(at));
        const size_t n = std::min(chunk, xmp.size() - at);
        payload.insert(payload.end(), xmp.begin() + long(at), xmp.begin() + long(at + n));
        out.push_back(segment(0xE1, payload));
    }
    if (reversed) std::reverse(out.begin(), out.end());
    return out;
}

Bytes withMultiPicture(const Bytes& primary, const std::vector<Bytes>& extras) {
    const uint32_t count = uint32_t(extras.size() + 1);
    // MPF payload: "MPF\0", then a big-endian TIFF header, an IFD with
    // NumberOfImages and MPEntry, then the 16-byte entries.
    Bytes payload = {'M', 'P', 'F', 0, 'M', 'M', 0, 42};
    be32(payload, 8);  // IFD right after the header
    be16(payload, 2);
    be16(payload, 0xB001);
    be16(payload, 4);
    be32(payload, 1);
    be32(payload, count);
    be16(payload, 0xB002);
    be16(payload, 7);
    be32(payload, count * 16);
    // Header 8, entry count 2, two entries of 12 and the closing link 4 put the picture list at
    // 38.
    const uint32_t listAt = 8 + 2 + 2 * 12 + 4;
    be32(payload, listAt);
    be32(payload, 0);
    for (uint32_t i = 0; i < count; ++i) {
        be32(payload, 0);  // attributes
        be32(payload, 0);  // size, patched
        be32(payload, 0);  // offset, patched
        be32(payload, 0);
    }
    // The segment goes in before its sizes are known, because the first picture's size includes
    // the segment itself. Patching keeps the length the same, so the positions stay valid.
    Bytes file = withSegments(primary, {segment(0xE2, payload)});
    // This fixed sum holds because withSegments places the segment directly after the start
    // marker.
    const size_t base = 2 + 4 + 4;  // SOI, segment header, "MPF\0"
    const size_t entries = base + listAt;
    put32(file, entries + 4, uint32_t(file.size()));
    for (size_t i = 0; i < extras.size(); ++i) {
        const size_t at = file.size();
        put32(file, entries + (i + 1) * 16 + 4, uint32_t(extras[i].size()));
        // Offsets count from the TIFF header at byte 10: an extra picture appended at byte 1000 is
        // listed at 990. The first picture keeps offset 0.
        put32(file, entries + (i + 1) * 16 + 8, uint32_t(at - base));
        file.insert(file.end(), extras[i].begin(), extras[i].end());
    }
    return file;
}

}  // namespace photo_fixture
