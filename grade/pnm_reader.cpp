/*
 * Parses a binary PGM or PPM header with a bounds-checked cursor, then expands two-byte samples to
 * three 16-bit values a pixel. The decoder trusts the header's numbers, so it needs one for which
 * the header reader returned kRead.
 */
#include "grade/pnm_reader.h"

#include <algorithm>

namespace {

bool isSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }

struct Cursor {
    const uint8_t* bytes;
    size_t size;
    size_t at = 0;

    void skipSpaceAndComments() {
        for (;;) {
            while (at < size && isSpace(bytes[at])) ++at;
            if (at >= size || bytes[at] != '#') return;
            while (at < size && bytes[at] != '\n' && bytes[at] != '\r') ++at;
        }
    }
    // A decimal number of at most 9 digits; false for none or a longer one.
    bool number(uint64_t& value) {
        value = 0;
        int digits = 0;
        while (at < size && isDigit(bytes[at])) {
            // Nine digits keep later products in 64 bits: 999999999 squared, times 3 channels and
            // 2 bytes, is about 6e18.
            if (++digits > 9) return false;
            value = value * 10 + uint64_t(bytes[at++] - '0');
        }
        return digits > 0;
    }
};

}  // namespace

PnmHeaderResult readPnmHeader(const uint8_t* bytes, size_t size, PnmHeader& header) {
    if (size < 2 || bytes[0] != 'P' || (bytes[1] != '5' && bytes[1] != '6')) return PnmHeaderResult::kNotPnm;
    header.channels = bytes[1] == '6' ? 3 : 1;
    Cursor c{bytes, size, 2};
    c.skipSpaceAndComments();
    if (!c.number(header.width)) return PnmHeaderResult::kDamaged;
    c.skipSpaceAndComments();
    if (!c.number(header.height)) return PnmHeaderResult::kDamaged;
    c.skipSpaceAndComments();
    if (!c.number(header.maxValue) || header.maxValue == 0 || header.maxValue > 65535) return PnmHeaderResult::kDamaged;
    // Exactly one whitespace byte is consumed here, because the next byte may be a sample that
    // merely looks like a space or '#'.
    if (c.at >= size || !isSpace(bytes[c.at])) return PnmHeaderResult::kDamaged;
    header.dataOffset = c.at + 1;
    return PnmHeaderResult::kRead;
}

bool decodePnm16(const uint8_t* bytes, size_t size, const PnmHeader& header, std::vector<uint16_t>& rgb,
                 std::string& error) {
    const uint64_t pixels = header.width * header.height;
    const uint64_t needed = pixels * uint64_t(header.channels) * 2;
    // The offset is tested first so that the subtraction cannot wrap below zero.
    if (header.dataOffset > size || size - header.dataOffset < needed) {
        error = "Damaged PNM file";
        return false;
    }
    const uint8_t* p = bytes + header.dataOffset;
    const uint32_t maxValue = static_cast<uint32_t>(header.maxValue);
    rgb.resize(static_cast<size_t>(pixels) * 3);
    for (size_t i = 0; i < static_cast<size_t>(pixels); ++i) {
        for (int k = 0; k < 3; ++k) {
            const int channel = header.channels == 3 ? k : 0;
            const uint8_t* s = p + (i * size_t(header.channels) + size_t(channel)) * 2;
            // Clamping to the maximum keeps the scaled result within 65535 and the product below
            // within 32 bits.
            const uint32_t v = std::min<uint32_t>(uint32_t(s[0]) << 8 | s[1], maxValue);
            // Half the maximum is added to round to nearest: 512 of 1023 becomes 33554431 / 1023 =
            // 32800.
            rgb[i * 3 + size_t(k)] = static_cast<uint16_t>((v * 65535u + maxValue / 2) / maxValue);
        }
    }
    return true;
}
