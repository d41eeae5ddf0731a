#include "grade/picture_check.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

#include <stb_image.h>

#include "grade/pnm_reader.h"

namespace {

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t le32(const uint8_t* p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }
uint32_t le16(const uint8_t* p) { return uint32_t(p[1]) << 8 | p[0]; }
uint32_t be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }

bool startsWith(const uint8_t* bytes, size_t size, std::string_view magic) {
    return size >= magic.size() && std::memcmp(bytes, magic.data(), magic.size()) == 0;
}

bool fail(std::string& error, const char* text) {
    error = text;
    return false;
}

// Reads one header line as the decoding library does: up to a newline or the
// end of the data, at most 1023 characters kept.
std::string_view hdrLine(const uint8_t* bytes, size_t size, size_t& at) {
    const size_t start = at;
    while (at < size && bytes[at] != '\n') ++at;
    std::string_view line(reinterpret_cast<const char*>(bytes) + start, std::min<size_t>(at - start, 1023));
    if (at < size) ++at;
    return line;
}

// "-Y <height> +X <width>": false for any other layout, or a number too long.
bool hdrResolution(std::string_view line, uint64_t& width, uint64_t& height) {
    size_t at = 0;
    const auto number = [&](uint64_t& v) {
        v = 0;
        int digits = 0;
        while (at < line.size() && line[at] >= '0' && line[at] <= '9') {
            if (++digits > 9) return false;
            v = v * 10 + uint64_t(line[at++] - '0');
        }
        return digits > 0;
    };
    if (line.substr(0, 3) != "-Y ") return false;
    at = 3;
    if (!number(height)) return false;
    while (at < line.size() && line[at] == ' ') ++at;
    if (line.substr(at, 3) != "+X ") return false;
    at += 3;
    return number(width);
}

// PNG: every chunk lies inside the file, and the compressed data can hold
// the declared rows at deflate's best ratio (1032 to 1).
bool checkPng(const uint8_t* bytes, size_t size, uint64_t& width, uint64_t& height, std::string& error) {
    uint64_t idat = 0, rawBytes = 0;
    bool header = false;
    for (size_t at = 8;;) {
        if (size - at < 12) return fail(error, "Damaged PNG file");
        const uint64_t length = be32(bytes + at);
        if (length > size - at - 12) return fail(error, "Damaged PNG file");
        const uint8_t* type = bytes + at + 4;
        const uint8_t* data = bytes + at + 8;
        if (std::memcmp(type, "IHDR", 4) == 0 && !header) {
            if (length < 13) return fail(error, "Damaged PNG file");
            header = true;
            width = be32(data);
            height = be32(data + 4);
            const uint64_t depth = data[8];
            const uint8_t colour = data[9];
            const uint64_t channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
            rawBytes = height * (1 + (width * channels * depth + 7) / 8);
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            idat += length;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        at += 12 + size_t(length);
    }
    if (!header || idat == 0) return fail(error, "Damaged PNG file");
    if (width > kMaxPictureSide || height > kMaxPictureSide) return fail(error, "Picture too large");
    if (rawBytes > idat * 1032 + 1032) return fail(error, "Damaged PNG file");
    return true;
}

// Where the decoding library finds a JPEG's start marker: a first byte 0xff,
// any fill bytes 0xff, then 0xd8. The offset just after the marker, or 0 when
// the library does not take the data for a JPEG.
size_t jpegDataStart(const uint8_t* bytes, size_t size) {
    if (size < 2 || bytes[0] != 0xff) return 0;
    size_t at = 1;
    while (at < size && bytes[at] == 0xff) ++at;
    return at < size && bytes[at] == 0xd8 ? at + 1 : 0;
}

// A JPEG's tables as its marker walk has met them: which Huffman tables
// (DC and AC, four of each) and quantization tables a DHT or DQT segment has
// defined so far, the frame's components with their quantization tables, and
// which components a scan has written so far.
struct JpegTables {
    bool dc[4] = {}, ac[4] = {}, quant[4] = {};
    bool frame = false, progressive = false;
    int components = 0;
    uint8_t componentId[4] = {}, componentQuant[4] = {};
    bool componentWritten[4] = {};
};

// DHT: tables of one class/id byte, 16 code counts and their symbols. False
// when a table counts more codes than a table holds (256) or is cut short by
// the end of the data.
bool readJpegHuffmanTables(const uint8_t* bytes, size_t size, size_t at, size_t length, JpegTables& tables) {
    for (size_t table = at + 2; table < at + length;) {
        if (table > size || size - table < 17) return false;
        size_t codes = 0;
        for (size_t i = 1; i <= 16; ++i) codes += bytes[table + i];
        if (codes > 256 || codes > size - table - 17) return false;
        const uint8_t kind = bytes[table] >> 4, id = bytes[table] & 15;
        if (id < 4 && kind == 0) tables.dc[id] = true;
        if (id < 4 && kind == 1) tables.ac[id] = true;
        table += 17 + codes;
    }
    return true;
}

// DQT: tables of one precision/id byte and 64 values of 8 or 16 bits; only a
// table wholly inside its segment counts as defined.
void readJpegQuantTables(const uint8_t* bytes, size_t end, size_t at, JpegTables& tables) {
    for (size_t table = at + 2; table < end;) {
        const uint8_t precision = bytes[table] >> 4, id = bytes[table] & 15;
        const size_t tableSize = precision == 0 ? 65 : 129;
        if (precision > 1 || end - table < tableSize) return;
        if (id < 4) tables.quant[id] = true;
        table += tableSize;
    }
}

// The first frame header (the only one the library takes): its components'
// ids and quantization tables. False when the header is cut short.
bool readJpegFrame(const uint8_t* bytes, size_t end, size_t at, uint8_t marker, JpegTables& tables) {
    if (end - at < 8) return false;
    const int count = bytes[at + 7];
    if (count > 4 || end - at - 8 < size_t(count) * 3) return false;
    tables.frame = true;
    tables.progressive = marker == 0xc2;
    tables.components = count;
    for (int i = 0; i < count; ++i) {
        tables.componentId[i] = bytes[at + 8 + 3 * i];
        tables.componentQuant[i] = bytes[at + 8 + 3 * i + 2];
    }
    return true;
}

bool defined(const bool (&table)[4], uint8_t id) { return id < 4 && table[id]; }

// A scan header: every table the library will use for it must have been
// defined before it, else the library decodes with tables made of whatever
// its memory held. A sequential scan uses the DC and AC tables of each of its
// components; a progressive DC scan only its DC tables, and only on its first
// pass (a refinement pass reads plain bits); a progressive AC scan only its AC
// table. Every component's quantization table is needed by the scans that
// hold it. A header cut short is damaged. A scan before any frame the library
// takes (an arithmetic-coded or lossless file) passes: the library refuses
// such a file before it decodes anything.
//
// The scan also marks the components it writes whole: every sequential scan,
// and a progressive component's first DC pass, which clears each block before
// it sets the DC value. A progressive refinement pass (DC or AC) adds to the
// values already there, so it must follow its component's first DC pass; an
// AC pass before it writes values that pass then clears.
bool jpegScanReadsOnlyWhatIsDefined(const uint8_t* bytes, size_t end, size_t at, JpegTables& tables) {
    if (!tables.frame) return true;
    if (end - at < 3) return false;
    const size_t count = bytes[at + 2];
    if (count == 0 || count > 4 || end - at - 3 < count * 2 + 3) return false;
    const size_t spectral = at + 3 + count * 2;
    const bool dcScan = !tables.progressive || bytes[spectral] == 0;
    const bool acScan = !tables.progressive || bytes[spectral] != 0;
    const bool firstPass = !tables.progressive || (bytes[spectral + 2] >> 4) == 0;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t id = bytes[at + 3 + 2 * i], huffman = bytes[at + 4 + 2 * i];
        int component = 0;
        while (component < tables.components && tables.componentId[component] != id) ++component;
        if (component == tables.components) return false;
        if (!defined(tables.quant, tables.componentQuant[component])) return false;
        if (dcScan && firstPass && !defined(tables.dc, huffman >> 4)) return false;
        if (acScan && !defined(tables.ac, huffman & 15)) return false;
        if (!firstPass && !tables.componentWritten[component]) return false;
        if (dcScan && firstPass) tables.componentWritten[component] = true;
    }
    return true;
}

// At the end of the picture every component of the frame must have been
// written by a scan: the library hands over its component buffers as they
// are, so a component no scan wrote is whatever its memory held.
bool everyJpegComponentWritten(const JpegTables& tables) {
    if (!tables.frame) return true;
    for (int component = 0; component < tables.components; ++component)
        if (!tables.componentWritten[component]) return false;
    return true;
}

// JPEG: every marker segment is walked, the entropy-coded data after each
// scan header skipped, up to the end of the picture or of the data. No
// Huffman table may count more codes than a table holds (256): the decoding
// library stores the code lengths before it looks at their sum, so a larger
// count writes past its arrays. Every scan may use only tables and values
// defined before it, and a picture that ends must have every component of
// its frame written (above); data that stops before the end of the picture
// the library refuses itself. A table, frame or scan header cut short by the
// end of the data is damaged; any other segment cut short stops the walk.
// Every length is weighed against the bytes left before it is used: a
// segment may declare more than the data holds.
bool jpegTablesFit(const uint8_t* bytes, size_t size, size_t start) {
    JpegTables tables;
    size_t at = start;
    while (at < size) {
        if (bytes[at] != 0xff) {
            // Entropy-coded data after a scan header (or stray bytes): on to
            // the next 0xff.
            const void* next = std::memchr(bytes + at, 0xff, size - at);
            if (!next) return true;
            at = static_cast<size_t>(static_cast<const uint8_t*>(next) - bytes);
        }
        while (at < size && bytes[at] == 0xff) ++at;  // fill bytes
        if (at >= size) return true;
        const uint8_t marker = bytes[at++];
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) continue;  // no segment
        if (marker == 0xd9) return everyJpegComponentWritten(tables);  // end of the picture
        if (size - at < 2) return marker != 0xda;
        const size_t length = be16(bytes + at);
        if (length < 2) return marker != 0xda;
        const size_t end = std::min(size, at + length);
        if (marker == 0xc4 && !readJpegHuffmanTables(bytes, size, at, length, tables)) return false;
        if (marker == 0xdb) readJpegQuantTables(bytes, end, at, tables);
        if ((marker == 0xc0 || marker == 0xc1 || marker == 0xc2) && !tables.frame &&
            !readJpegFrame(bytes, end, at, marker, tables))
            return false;
        if (marker == 0xda && !jpegScanReadsOnlyWhatIsDefined(bytes, end, at, tables)) return false;
        at = end;
    }
    return true;
}

// The fewest bytes a file of the kind can spend on its pixels, or 0 where no
// bound is known.
uint64_t leastPixelBytes(const uint8_t* bytes, size_t size, uint64_t width, uint64_t height, uint64_t& overhead,
                         const char*& damaged) {
    const uint64_t pixels = width * height;
    overhead = 0;
    if (jpegDataStart(bytes, size) != 0) {
        damaged = "Damaged JPEG file";
        // Every 8x8 block of the first component costs at least one bit.
        return ((width + 7) / 8) * ((height + 7) / 8) / 8;
    }
    if (startsWith(bytes, size, "GIF8")) {
        damaged = "Damaged GIF file";
        // Codes of at least 3 bits, each standing for at most 4096 pixels.
        return pixels / 4096 * 3 / 8;
    }
    if (startsWith(bytes, size, "BM") && size >= 30) {
        damaged = "Damaged BMP file";
        const uint32_t headerSize = le32(bytes + 14);
        const uint64_t bits = headerSize == 12 ? le16(bytes + 24) : le16(bytes + 28);
        overhead = 14;
        return ((width * bits + 31) / 32) * 4 * height;
    }
    if (startsWith(bytes, size, "8BPS") && size >= 26) {
        damaged = "Damaged PSD file";
        // Run-length channels: a 2-byte count per row and 2 bytes per 128 pixels.
        const uint64_t channels = be16(bytes + 12);
        return channels * height * (2 + 2 * ((width + 127) / 128));
    }
    if (!startsWith(bytes, size, "\x53\x80\xf6\x34") && !startsWith(bytes, size, "#?")) {
        // TGA, which has no signature: the library's info call accepted it
        // (reading zeros past the end of a header cut short).
        damaged = "Damaged TGA file";
        if (size < 18) return std::numeric_limits<uint64_t>::max();
        const uint64_t idLength = bytes[0];
        const uint64_t mapLength = bytes[1] == 1 ? le16(bytes + 5) * ((uint64_t(bytes[7]) + 7) / 8) : 0;
        const uint64_t pixelBytes = (uint64_t(bytes[16]) + 7) / 8;
        overhead = 18 + idLength + mapLength;
        const uint8_t type = bytes[2];
        if (type >= 9) return (pixels + 127) / 128 * (1 + pixelBytes);
        return pixels * pixelBytes;
    }
    return 0;
}

}  // namespace

bool hdrRunsFillThePicture(const uint8_t* bytes, size_t size) {
    size_t at = 0;
    const std::string_view first = hdrLine(bytes, size, at);
    if (first != "#?RADIANCE" && first != "#?RGBE") return false;
    while (at < size && !hdrLine(bytes, size, at).empty()) {
    }
    uint64_t width = 0, height = 0;
    if (!hdrResolution(hdrLine(bytes, size, at), width, height)) return false;
    const uint64_t left = size - at;
    const uint64_t flatBytes = width * height * 4;
    if (width < 8 || width >= 32768) return flatBytes <= left;
    for (uint64_t row = 0; row < height; ++row) {
        if (size - at < 4) return false;
        const uint8_t* p = bytes + at;
        if (p[0] != 2 || p[1] != 2 || (p[2] & 0x80)) {
            // Not run-length coded: from here the library reads the whole
            // picture as flat pixels.
            return flatBytes - 4 <= size - at - 4;
        }
        if ((uint64_t(p[2]) << 8 | p[3]) != width) return false;
        at += 4;
        for (int channel = 0; channel < 4; ++channel) {
            for (uint64_t filled = 0; filled < width;) {
                if (at >= size) return false;
                uint64_t count = bytes[at++];
                uint64_t dataBytes = count;
                if (count > 128) {
                    count -= 128;
                    dataBytes = 1;
                }
                if (count == 0 || count > width - filled || dataBytes > size - at) return false;
                at += size_t(dataBytes);
                filled += count;
            }
        }
    }
    return true;
}

bool checkPictureBytes(const uint8_t* bytes, size_t size, std::string& error) {
    if (!bytes || size == 0) return fail(error, "Empty file");
    uint64_t width = 0, height = 0;

    PnmHeader pnm;
    switch (readPnmHeader(bytes, size, pnm)) {
    case PnmHeaderResult::kDamaged: return fail(error, "Damaged PNM file");
    case PnmHeaderResult::kRead:
        if (pnm.width > kMaxPictureSide || pnm.height > kMaxPictureSide) return fail(error, "Picture too large");
        if (size - std::min(size, pnm.dataOffset) < pnm.width * pnm.height * uint64_t(pnm.channels * pnm.bytesPerSample()))
            return fail(error, "Damaged PNM file");
        return true;
    case PnmHeaderResult::kNotPnm: break;
    }
    if (startsWith(bytes, size, "#?RADIANCE\n") || startsWith(bytes, size, "#?RGBE\n")) {
        if (!hdrRunsFillThePicture(bytes, size)) return fail(error, "Damaged HDR file");
    }
    if (startsWith(bytes, size, "\x89PNG\r\n\x1a\n")) return checkPng(bytes, size, width, height, error);

    if (const size_t jpegStart = jpegDataStart(bytes, size); jpegStart != 0 && !jpegTablesFit(bytes, size, jpegStart))
        return fail(error, "Damaged JPEG file");

    if (size > size_t(INT32_MAX)) return fail(error, "Picture too large");
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes, static_cast<int>(size), &w, &h, &channels)) return true;
    width = static_cast<uint64_t>(w);
    height = static_cast<uint64_t>(h);
    if (width > kMaxPictureSide || height > kMaxPictureSide) return fail(error, "Picture too large");
    uint64_t overhead = 0;
    const char* damaged = "";
    const uint64_t least = leastPixelBytes(bytes, size, width, height, overhead, damaged);
    if (least > 0 && (overhead > size || least > size - overhead)) return fail(error, damaged);
    return true;
}
