/*
 * Turns the bytes of a TIFF into rows of 16-bit RGB. readTiff loads the file and hands over to
 * readTiffBytes, which collects the directory entries into Tags, refuses what it can't handle and
 * checks sizes before it makes the picture buffer. Each strip or tile then goes through the same
 * steps in a fixed order: decompress, pad or cut to the full block size, undo the float predictor,
 * convert to 16-bit values, undo integer differencing, scale 8-bit data, copy into place. Later
 * steps rely on a block having exactly its expected size, so the padding can't be moved.
 */
#include "grade/tiff_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <new>

#include <stb_image.h>

#include "grade/picture_check.h"

namespace {

// Largest decoded block the reader will hold (a strip or tile); a damaged
// header asking for more is refused instead of allocated.
constexpr uint64_t kMaxBlockBytes = uint64_t(1) << 31;

// Byte-order-aware access to the file. An offset past the end reads as 0 instead of failing, so
// callers that must tell a real 0 from a missing value check the range themselves, as readEntry
// does.
struct Reader {
    std::span<const uint8_t> data;
    bool little = true;

    uint32_t u16(uint64_t at) const {
        if (at + 2 > data.size()) return 0;
        const uint8_t* p = data.data() + at;
        return little ? uint32_t(p[0] | p[1] << 8) : uint32_t(p[0] << 8 | p[1]);
    }
    uint32_t u32(uint64_t at) const {
        if (at + 4 > data.size()) return 0;
        const uint8_t* p = data.data() + at;
        return little ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                      : uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
    }
};

// The initial values stand in for absent tags, since readEntry writes a field only when its entry
// has a readable value.
struct Tags {
    uint64_t width = 0, height = 0;
    uint32_t bits = 1, compression = 1, photometric = 2, samplesPerPixel = 1;
    // The rowsPerStrip default is the largest 32-bit value; the later minimum with the height
    // turns it into one strip holding the whole picture.
    uint32_t rowsPerStrip = 4294967295u, planar = 1, predictor = 1, sampleFormat = 1;
    uint32_t tileWidth = 0, tileLength = 0, fillOrder = 1;
    std::vector<uint32_t> offsets, byteCounts;
};

// Stores one 12-byte directory entry. A value list that runs off the file is cut at the last whole
// value; if that leaves offsets and byteCounts of different lengths, readTiffBytes refuses the
// picture.
void readEntry(const Reader& r, uint64_t entry, Tags& t) {
    const uint32_t tag = r.u16(entry), type = r.u16(entry + 2);
    const uint64_t count = r.u32(entry + 4);
    const uint64_t size = type == 3 ? 2 : type == 4 ? 4 : 1;
    // Values of four bytes or less sit in the entry itself, longer lists at the offset found
    // there. One 2-byte value is inline, but three of them (6 bytes) are elsewhere. Inline values
    // are read at their own size from the start of the field, which is right in both byte orders.
    const uint64_t at = count * size <= 4 ? entry + 8 : r.u32(entry + 8);
    std::vector<uint32_t> values;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t p = at + i * size;
        if (p + size > r.data.size()) break;
        values.push_back(size == 2 ? r.u16(p) : size == 4 ? r.u32(p) : r.data[p]);
    }
    if (values.empty()) return;
    const uint32_t v = values[0];
    switch (tag) {
    case 256: t.width = v; break;
    case 257: t.height = v; break;
    case 258: t.bits = v; break;
    case 259: t.compression = v; break;
    case 262: t.photometric = v; break;
    case 266: t.fillOrder = v; break;
    // Strips and tiles share one pair of lists; the tile sizes decide later how a block's index
    // maps to a position.
    case 273: case 324: t.offsets = std::move(values); break;
    case 277: t.samplesPerPixel = v; break;
    case 278: t.rowsPerStrip = v; break;
    case 279: case 325: t.byteCounts = std::move(values); break;
    case 284: t.planar = v; break;
    case 317: t.predictor = v; break;
    case 322: t.tileWidth = v; break;
    case 323: t.tileLength = v; break;
    case 339: t.sampleFormat = v; break;
    default: break;
    }
}

// The most bytes one input byte can become under each compression: plain
// data 1, PackBits 64 (2 bytes give 128), LZW 4096 bytes per code of at least
// 9 bits, deflate 1032 (a 258-byte match in 2 bits).
uint64_t bestRatio(uint32_t compression) {
    switch (compression) {
    case 1: return 1;
    case 32773: return 64;
    // 32768 / 9 gives 3640 in whole numbers; the added 1 rounds up, so the bound is never below
    // the true ratio.
    case 5: return 4096 * 8 / 9 + 1;
    default: return 1032;
    }
}

// Room for a block's decoded bytes: what the block declares, but never more
// than its bytes in the file can become.
size_t blockRoom(uint64_t count, uint32_t compression, size_t expected) {
    // For example, 100 PackBits bytes get at most 100 * 64 + 4096 = 10496 bytes of room, however
    // large a block the header declares.
    return static_cast<size_t>(std::min<uint64_t>(expected, count * bestRatio(compression) + 4096));
}

// The floating-point predictor: per row, horizontal byte differences, then
// the bytes of each sample gathered from planes, most significant first.
// The row is rebuilt in the file's byte order.
void undoFloatPredictor(uint8_t* row, size_t samples, size_t samplesPerPixel, bool little, std::vector<uint8_t>& scratch) {
    // With 3 samples in a row, sample 0 has its bytes at scratch 0, 3, 6 and 9, and in a
    // little-endian file they go to row 3, 2, 1 and 0. The differences must be summed first,
    // because they were taken over the separated planes, and the copy is needed because the row is
    // overwritten in place.
    const size_t bytes = samples * 4;
    for (size_t i = samplesPerPixel; i < bytes; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - samplesPerPixel]);
    scratch.assign(row, row + bytes);
    for (size_t i = 0; i < samples; ++i) {
        for (size_t k = 0; k < 4; ++k) {
            const uint8_t b = scratch[k * samples + i];  // k = 0 is the most significant byte
            row[i * 4 + (little ? 3 - k : k)] = b;
        }
    }
}

void unpackBits(const uint8_t* in, size_t size, std::vector<uint8_t>& out, size_t expected) {
    out.reserve(std::min<size_t>(expected, size * 64));
    size_t i = 0;
    while (i < size && out.size() < expected) {
        // A control byte of 2 copies the next 3 bytes, -3 repeats the next byte 4 times, and -128
        // does nothing. The last run may pass `expected` by up to 127 bytes; the caller cuts that
        // off.
        const int c = static_cast<int8_t>(in[i++]);
        if (c >= 0) {
            const size_t n = std::min<size_t>(size_t(c) + 1, size - i);
            out.insert(out.end(), in + i, in + i + n);
            i += n;
        } else if (c != -128 && i < size) {
            out.insert(out.end(), size_t(1 - c), in[i++]);
        }
    }
}

bool inflate(const uint8_t* in, size_t size, std::vector<uint8_t>& out, size_t expected) {
    // The output never grows past the block's expected size (plus a little
    // room for writers that pad their strips): a damaged or hostile stream
    // cannot make the reader allocate more than the picture needs.
    if (size > size_t(INT32_MAX)) return false;
    const size_t room = std::min<size_t>(expected + expected / 8 + 4096, size_t(INT32_MAX));
    out.resize(room);
    // The decoder writes into a buffer of fixed size and returns a negative number when the stream
    // is bad or doesn't fit; otherwise it returns the byte count, to which the buffer is then cut.
    const int n = stbi_zlib_decode_buffer(reinterpret_cast<char*>(out.data()), static_cast<int>(room),
                                          reinterpret_cast<const char*>(in), static_cast<int>(size));
    if (n < 0) return false;
    out.resize(static_cast<size_t>(n));
    return true;
}

}  // namespace

bool decodeTiffLzw(const uint8_t* data, size_t size, std::vector<uint8_t>& out, size_t expected) {
    out.reserve(std::min<size_t>(expected, size * 8));
    // The table holds at most 4096 entries, the most 12-bit codes can name;
    // each entry is a (prefix code, last byte) pair with its length and first byte.
    constexpr int kMaxEntries = 4096;
    std::vector<int> prefix(kMaxEntries), length(kMaxEntries);
    std::vector<uint8_t> last(kMaxEntries), first(kMaxEntries);
    for (int i = 0; i < 256; ++i) {
        prefix[i] = -1;
        length[i] = 1;
        last[i] = first[i] = static_cast<uint8_t>(i);
    }
    // Codes 256 (clear) and 257 (end) are reserved, so new entries start at 258. A `previous` of
    // -1 means no code has been read since the last clear.
    int tableSize = 258, width = 9, previous = -1;
    uint64_t bitPos = 0;
    const uint64_t totalBits = uint64_t(size) * 8;
    std::vector<uint8_t> entry;

    // Follows the prefix chain from the last byte back to the first, so the string is written from
    // its end. The start is kept as an index because the resize may move the buffer.
    const auto emit = [&](int code) {
        const size_t start = out.size();
        out.resize(start + static_cast<size_t>(length[code]));
        for (int c = code, k = length[code] - 1; c >= 0; c = prefix[c], --k) out[start + size_t(k)] = last[c];
    };

    // Leftover bits too few for a whole code end the loop without an error, so the output can be
    // shorter than `expected`; readTiffBytes fills the rest with zeros.
    while (out.size() < expected && bitPos + uint64_t(width) <= totalBits) {
        int code = 0;
        for (int b = 0; b < width; ++b, ++bitPos) code = code << 1 | ((data[bitPos >> 3] >> (7 - (bitPos & 7))) & 1);
        if (code == 256) {
            tableSize = 258;
            width = 9;
            previous = -1;
            continue;
        }
        if (code == 257) break;
        uint8_t firstByte;
        if (code < tableSize) {
            emit(code);
            firstByte = first[code];
        } else if (code == tableSize && previous >= 0) {
            emit(previous);
            out.push_back(first[previous]);
            firstByte = first[previous];
        } else {
            return false;
        }
        // The first code after a clear adds nothing, having no predecessor. A full table stays as
        // it is until the next clear code.
        if (previous >= 0 && tableSize < kMaxEntries) {
            prefix[tableSize] = previous;
            last[tableSize] = firstByte;
            first[tableSize] = first[previous];
            length[tableSize] = length[previous] + 1;
            ++tableSize;
        }
        previous = code;
        // The width grows when the table reaches 511, 1023 and 2047 entries, one before the codes
        // need the extra bit: at 511 entries n is 512 and the next code has 10 bits. Switching
        // later would misread all codes that follow.
        const int n = tableSize + 1;
        if (n >= 2048) width = 12;
        else if (n >= 1024) width = 11;
        else if (n >= 512) width = 10;
    }
    if (out.size() > expected) out.resize(expected);
    return true;
}

bool readTiff(const std::string& path, TiffImage& out, std::string& error) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = "cannot open file";
        return false;
    }
    // The file was opened at its end, so the position is its size. A failed query gives an empty
    // buffer, which readTiffBytes refuses as too small.
    const std::streamoff end = in.tellg();
    std::vector<uint8_t> file;
    try {
        file.resize(end > 0 ? static_cast<size_t>(end) : 0);
    } catch (const std::bad_alloc&) {
        error = "cannot open file";
        return false;
    }
    in.seekg(0);
    if (!file.empty() && !in.read(reinterpret_cast<char*>(file.data()), static_cast<std::streamsize>(file.size()))) {
        error = "cannot open file";
        return false;
    }
    return readTiffBytes(file, out, error);
}

// `out` is untouched while the header is checked, but a block that fails later leaves it partly
// filled, so its contents count only when the result is true.
bool readTiffBytes(std::span<const uint8_t> file, TiffImage& out, std::string& error) {
    const auto fail = [&](const char* text) {
        error = text;
        return false;
    };
    if (file.size() < 8) return fail("file too small");
    Reader r{file};
    if (file[0] == 'I' && file[1] == 'I') r.little = true;
    else if (file[0] == 'M' && file[1] == 'M') r.little = false;
    else return fail("not a TIFF");
    const uint32_t version = r.u16(2);
    if (version == 43) return fail("BigTIFF is not supported");
    if (version != 42) return fail("not a TIFF");
    const uint64_t ifd = r.u32(4);
    if (ifd + 2 > file.size()) return fail("bad IFD");

    Tags t;
    const uint32_t entries = r.u16(ifd);
    if (entries == 0) return fail("incomplete TIFF");
    for (uint32_t i = 0; i < entries; ++i) {
        const uint64_t entry = ifd + 2 + uint64_t(i) * 12;
        if (entry + 12 > file.size()) break;
        readEntry(r, entry, t);
    }

    // A damaged header must not make the reader allocate without bound: the
    // picture and every block are sized in 64 bits and held to fixed caps.
    if (t.width == 0 || t.height == 0 || t.offsets.empty() || t.offsets.size() != t.byteCounts.size() ||
        t.samplesPerPixel == 0 || t.width * t.height > kTiffMaxPixels)
        return fail("incomplete TIFF");
    if (!((t.sampleFormat == 1 && (t.bits == 8 || t.bits == 16)) || (t.sampleFormat == 3 && t.bits == 32))) {
        error = "unsupported sample format (" + std::to_string(t.bits) + "-bit)";
        return false;
    }
    const uint32_t comp = t.compression;
    if (comp != 1 && comp != 5 && comp != 8 && comp != 32773 && comp != 32946) {
        error = "unsupported compression " + std::to_string(comp) + " (use none/LZW/ZIP)";
        return false;
    }
    if (t.photometric > 2) return fail("unsupported photometric (only grey/RGB)");
    if (t.fillOrder == 2) return fail("unsupported fill order");
    // undoFloatPredictor assumes four bytes a sample, which only the 32-bit float format accepted
    // above has.
    if (t.predictor == 3 && t.sampleFormat != 3) return fail("unsupported predictor");
    // The pixel cap alone would still admit a picture one row high and 2^28 pixels wide.
    if (t.width > kMaxPictureSide || t.height > kMaxPictureSide) {
        error = "Picture too large";
        return false;
    }

    const bool tiled = t.tileWidth != 0 && t.tileLength != 0;
    const uint64_t blockWidth = tiled ? t.tileWidth : t.width;
    const uint64_t blockRows = tiled ? t.tileLength : std::min<uint64_t>(t.height, t.rowsPerStrip);
    // Rounds up to count a partly used last tile: a width of 1000 with tiles of 256 gives 4.
    const uint64_t across = tiled ? (t.width + blockWidth - 1) / blockWidth : 1;
    const bool planar = t.planar == 2;
    // In planar files each block holds one sample per pixel, and the offset list names all blocks
    // of the first plane, then all of the second, and so on.
    const uint64_t planes = planar ? t.samplesPerPixel : 1;
    const uint64_t samplesPerBlockPixel = planar ? 1 : t.samplesPerPixel;
    const uint64_t bytesPerSample = t.bits / 8;
    // A block may overhang the picture (tiles at the right and bottom edge)
    // but never be much larger than it; products in 128 bits cannot wrap.
    using u128 = unsigned __int128;
    const u128 blockPixels = u128(blockWidth) * blockRows;
    const u128 expected128 = blockPixels * samplesPerBlockPixel * bytesPerSample;
    if (blockPixels > u128(t.width) * t.height + (u128(1) << 24) || expected128 > kMaxBlockBytes)
        return fail("incomplete TIFF");
    const size_t expected = static_cast<size_t>(expected128);
    const size_t blocksPerPlane = t.offsets.size() / planes;
    // The file must be able to hold the declared pixels: plain data exactly,
    // compressed data at its compression's best ratio. Checked before any
    // buffer is made, so a tiny file cannot ask for gigabytes.
    u128 held = 0;
    // A 100 x 100 8-bit RGB picture needs 30000 bytes, so plain data must hold all of them while
    // PackBits may do with 469. Blocks that start past the end count as nothing, which also keeps
    // the subtraction from wrapping.
    for (size_t i = 0; i < t.byteCounts.size(); ++i)
        if (t.offsets[i] < file.size())
            held += u128(std::min<uint64_t>(t.byteCounts[i], file.size() - t.offsets[i])) * bestRatio(comp);
    if (held < u128(t.width) * t.height * t.samplesPerPixel * bytesPerSample) return fail("truncated data");

    const int width = static_cast<int>(t.width), height = static_cast<int>(t.height);
    out.width = width;
    out.height = height;
    out.bits = static_cast<int>(t.bits);
    out.isFloat = t.sampleFormat == 3;
    // Pixels that no block covers keep this zero.
    out.samples.assign(size_t(t.width) * size_t(t.height) * 3, 0);

    const bool grey = t.samplesPerPixel < 3;
    const bool invert = t.photometric == 0;
    const bool predict = t.predictor == 2 && t.sampleFormat == 1;
    const bool floatPredict = t.predictor == 3;
    std::vector<uint8_t> decoded, scratch;
    std::vector<uint16_t> values(expected / bytesPerSample);

    for (uint64_t plane = 0; plane < planes; ++plane) {
        for (size_t b = 0; b < blocksPerPlane; ++b) {
            const size_t index = size_t(plane) * blocksPerPlane + b;
            const uint64_t offset = t.offsets[index], count = t.byteCounts[index];
            // Both numbers come from 32-bit values, so the 64-bit sum can't wrap.
            if (offset + count > file.size()) return fail("truncated data");
            const uint8_t* src = file.data() + offset;
            const uint8_t* d = src;  // plain data that fills the block is read in place
            // The file's bytes are read-only and may be short, so a block that needs padding or
            // the in-place float predictor is copied first.
            if (comp != 1 || count < expected || floatPredict) {
                decoded.clear();
                decoded.reserve(blockRoom(count, comp, expected));
                switch (comp) {
                case 1: decoded.assign(src, src + std::min<uint64_t>(count, expected)); break;
                case 5:
                    if (!decodeTiffLzw(src, count, decoded, expected)) return fail("LZW error");
                    break;
                case 8: case 32946:
                    if (!inflate(src, count, decoded, blockRoom(count, comp, expected))) return fail("Deflate error");
                    break;
                default: unpackBits(src, count, decoded, expected); break;
                }
                // Fills a short block with zeros and cuts an overlong one, so the loops below can
                // read `expected` bytes without further checks.
                decoded.resize(expected, 0);
                d = decoded.data();
            }
            if (floatPredict) {
                // The differences start afresh on each row of the block, so rows are undone one at
                // a time, over the full block width even where a tile overhangs the picture.
                const size_t rowSamples = size_t(blockWidth) * size_t(samplesPerBlockPixel);
                for (size_t row = 0; row < blockRows; ++row)
                    undoFloatPredictor(decoded.data() + row * rowSamples * 4, rowSamples, size_t(samplesPerBlockPixel),
                                       r.little, scratch);
            }

            // Samples to 16 bits: 8-bit v is v * 257 and 16-bit data is kept
            // as it is (both exactly round(v / max * 65535)); floats are
            // clipped to 0..1.
            const size_t n = values.size();
            if (t.bits == 8) {
                // 8-bit values stay unscaled here, because the differencing below has to wrap at
                // 256.
                for (size_t i = 0; i < n; ++i) values[i] = d[i];
            } else if (t.bits == 16) {
                for (size_t i = 0; i < n; ++i)
                    values[i] = r.little ? uint16_t(d[2 * i] | d[2 * i + 1] << 8) : uint16_t(d[2 * i] << 8 | d[2 * i + 1]);
            } else {
                for (size_t i = 0; i < n; ++i) {
                    const uint8_t* p = d + 4 * i;
                    const uint32_t bitsValue = r.little ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                                                        : uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
                    float f;
                    std::memcpy(&f, &bitsValue, 4);
                    if (!(f > 0)) f = 0;  // also NaN
                    if (f > 1) f = 1;
                    // Rounds to nearest: 0.5 gives 32767.5 and becomes 32768.
                    values[i] = static_cast<uint16_t>(std::lround(f * 65535.0f));
                }
            }
            if (predict) {
                const size_t rowSamples = size_t(blockWidth) * size_t(samplesPerBlockPixel);
                // Sums wrap at the sample's own size: an 8-bit 250 followed by a difference of 10
                // gives 260, masked to 4. The stride of samplesPerBlockPixel adds each channel to
                // the same channel of the pixel before.
                const uint32_t mask = t.bits == 8 ? 0xff : 0xffff;
                for (size_t row = 0; row < blockRows; ++row) {
                    uint16_t* v = values.data() + row * rowSamples;
                    for (size_t i = size_t(samplesPerBlockPixel); i < rowSamples; ++i)
                        v[i] = static_cast<uint16_t>((v[i] + v[i - samplesPerBlockPixel]) & mask);
                }
            }
            // Must follow the differencing; 255 * 257 is exactly 65535.
            if (t.bits == 8)
                for (size_t i = 0; i < n; ++i) values[i] = static_cast<uint16_t>(values[i] * 257);

            // With 4 tiles across of 256 x 256, tile 5 starts at column 256, row 256.
            const uint64_t col0 = tiled ? (b % across) * blockWidth : 0;
            const uint64_t row0 = tiled ? (b / across) * blockRows : uint64_t(b) * blockRows;
            // Cuts the overhang: in a picture 1000 wide, the tile at column 768 gives 232 columns.
            // The source rows below still step by the full blockWidth.
            const uint64_t columns = col0 < t.width ? std::min<uint64_t>(blockWidth, t.width - col0) : 0;
            for (uint64_t k = 0; k < blockRows && row0 + k < t.height; ++k) {
                const uint16_t* v = values.data() + size_t(k * blockWidth * samplesPerBlockPixel);
                uint16_t* dst = out.samples.data() + size_t((row0 + k) * t.width) * 3;
                if (!planar && samplesPerBlockPixel == 3) {  // the common case: RGB rows as they are
                    std::memcpy(dst + col0 * 3, v, size_t(columns) * 3 * sizeof(uint16_t));
                    continue;
                }
                for (uint64_t l = 0; l < columns; ++l) {
                    uint16_t* px = dst + size_t(col0 + l) * 3;
                    const uint16_t* s = v + size_t(l * samplesPerBlockPixel);
                    for (uint64_t m = 0; m < samplesPerBlockPixel; ++m) {
                        // In planar data the plane number is the channel; otherwise it is the
                        // sample's place in the pixel.
                        const uint64_t c = planar ? plane : m;
                        // Grey copies its first sample to all three channels and drops a second
                        // one. Photometric 0 stores white as 0, so it is inverted, after scaling
                        // to 16 bits. In colour data, samples beyond the third are dropped.
                        if (grey) {
                            if (c == 0) px[0] = px[1] = px[2] = invert ? uint16_t(65535 - s[m]) : s[m];
                        } else if (c < 3) {
                            px[c] = s[m];
                        }
                    }
                }
            }
        }
    }
    return true;
}
