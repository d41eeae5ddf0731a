/*
 * Builds a complete TIFF in memory from a Layout and a list of samples. write puts down the
 * header, then every strip or tile, then the tag directory, and last the tag values too long to
 * sit inside it. Each block is gathered from the samples, differenced if asked, turned into bytes
 * in the file's order and then compressed by one of the encoders here. Offsets are noted as blocks
 * are appended, and the header's directory offset is filled in once its place is known.
 */
#include "tests/grade/tiff_fixture.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

// Declared by hand; the C linkage must match the definition for the link to succeed. The returned
// buffer belongs to the caller, and deflate releases it.
extern "C" unsigned char* stbi_zlib_compress(unsigned char* data, int data_len, int* out_len, int quality);

namespace tiff_fixture {

namespace {

using Bytes = std::vector<uint8_t>;

// A growing buffer that appends numbers in the chosen byte order: 42 as 16 bits becomes 00 2A when
// big, 2A 00 otherwise. Higher bits that do not fit are dropped.
struct Out {
    bool big;
    std::vector<uint8_t> bytes;
    void u16(uint32_t v) {
        if (big) bytes.insert(bytes.end(), {uint8_t(v >> 8), uint8_t(v)});
        else bytes.insert(bytes.end(), {uint8_t(v), uint8_t(v >> 8)});
    }
    void u32(uint32_t v) {
        if (big) bytes.insert(bytes.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
        else bytes.insert(bytes.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
    }
    // Overwrites four bytes that must already exist; the buffer is not extended.
    void put32At(size_t at, uint32_t v) {
        Out tmp{big, {}};
        tmp.u32(v);
        std::memcpy(bytes.data() + at, tmp.bytes.data(), 4);
    }
};

// A run of 2 to 128 equal bytes is stored as 1 - run and the byte, a literal stretch as its length
// - 1 and the bytes. For example 5 5 5 9 gives FE 05 00 09. The cap of 128 keeps the header from
// becoming -128, which PackBits reserves as a no-op.
std::vector<uint8_t> packBits(const std::vector<uint8_t>& in) {
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < in.size()) {
        size_t run = 1;
        while (i + run < in.size() && run < 128 && in[i + run] == in[i]) ++run;
        if (run >= 2) {
            out.push_back(uint8_t(int8_t(1 - int(run))));
            out.push_back(in[i]);
            i += run;
        } else {
            // The literal stretch stops in front of the next equal pair, so that pair can start a
            // run.
            size_t n = 1;
            while (i + n < in.size() && n < 128 && !(i + n + 1 < in.size() && in[i + n] == in[i + n + 1])) ++n;
            out.push_back(uint8_t(n - 1));
            out.insert(out.end(), in.begin() + long(i), in.begin() + long(i + n));
            i += n;
        }
    }
    return out;
}

}  // namespace

std::vector<uint8_t> deflate(std::vector<uint8_t> in) {
    int length = 0;
    unsigned char* z = stbi_zlib_compress(in.data(), int(in.size()), &length, 6);
    std::vector<uint8_t> out(z, z + length);
    std::free(z);
    return out;
}

// Emits the code of the longest known string, then adds that string plus the next byte to the
// table. Three bytes of value 1 give the codes 256 (Clear), 1, 258 and 257 (End).
std::vector<uint8_t> lzwEncode(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out;
    uint32_t acc = 0;
    int accBits = 0;
    int width = 9;
    const auto emit = [&](int code) {
        // Codes are packed high bit first. At most 7 bits wait from before and a code adds at most
        // 12, so 32 bits are enough.
        acc = (acc << width) | uint32_t(code);
        accBits += width;
        while (accBits >= 8) {
            out.push_back(uint8_t(acc >> (accBits - 8)));
            accBits -= 8;
        }
        acc &= (1u << accBits) - 1;
    };
    // The width grows once entry 511, 1023 or 2047 is taken, one code before a longer one could be
    // needed. This is TIFF's early change, and the reader must switch at the same code.
    const auto widthFor = [](int next) { return next >= 2048 ? 12 : next >= 1024 ? 11 : next >= 512 ? 10 : 9; };
    std::map<std::string, int> table;
    const auto reset = [&] {
        table.clear();
        for (int i = 0; i < 256; ++i) table[std::string(1, char(i))] = i;
    };
    reset();
    int next = 258;
    emit(256);
    std::string w;
    for (uint8_t byte : data) {
        std::string wc = w + char(byte);
        if (table.count(wc)) {
            w = wc;
            continue;
        }
        emit(table[w]);
        table[wc] = next++;
        width = widthFor(next);
        if (next >= 4093) {
            // Clear has to go out at the old 12-bit width; only the codes after it use 9 bits.
            emit(256);
            reset();
            next = 258;
            width = 9;
        }
        w = std::string(1, char(byte));
    }
    if (!w.empty()) {
        emit(table[w]);
        width = widthFor(next + 1);  // the reader adds an entry for this code before reading the next
    }
    emit(257);
    // Leftover bits move to the top of the last byte, with zeros below.
    if (accBits > 0) out.push_back(uint8_t(acc << (8 - accBits)));
    return out;
}

// Expects width * height * samplesPerPixel samples and a height above zero, since the height can
// become the block height that is divided by below.
std::vector<uint8_t> write(const Layout& s, const std::vector<double>& samples) {
    Out o{s.bigEndian, {}};
    o.bytes.insert(o.bytes.end(), s.bigEndian ? std::initializer_list<uint8_t>{'M', 'M'} : std::initializer_list<uint8_t>{'I', 'I'});
    o.u16(42);
    o.u32(0);  // IFD offset, patched below

    const bool tiled = s.tileWidth > 0 && s.tileLength > 0;
    const int bw = tiled ? s.tileWidth : s.width;
    const int rowsPer = s.rowsPerStrip > 0 ? std::min(s.rowsPerStrip, s.height) : s.height;
    const int bh = tiled ? s.tileLength : rowsPer;
    // Rounded up so that edge tiles are included: 41 x 23 pixels in 16 x 16 tiles give 3 across
    // and 2 down.
    const int across = tiled ? (s.width + bw - 1) / bw : 1;
    const int down = (s.height + bh - 1) / bh;
    // Planar files store each channel as its own full set of blocks with one sample per pixel,
    // listed plane after plane.
    const int planes = s.planar ? s.samplesPerPixel : 1;
    const int spb = s.planar ? 1 : s.samplesPerPixel;
    const int bytesPer = s.bits / 8;

    std::vector<uint32_t> offsets, counts;
    for (int plane = 0; plane < planes; ++plane) {
        for (int block = 0; block < across * down; ++block) {
            const int x0 = (block % across) * bw, y0 = (block / across) * bh;
            // A strip at the bottom holds only the rows left; tiles are always whole.
            const int rows = tiled ? bh : std::min(bh, s.height - y0);
            // Zero-filled, so the parts of a tile outside the picture stay 0.
            std::vector<int64_t> values(size_t(bw) * rows * spb, 0);
            std::vector<float> floats(values.size(), 0.0f);
            for (int k = 0; k < rows; ++k)
                for (int l = 0; l < bw; ++l)
                    for (int m = 0; m < spb; ++m) {
                        const int x = x0 + l, y = y0 + k;
                        if (x >= s.width || y >= s.height) continue;
                        const int c = s.planar ? plane : m;
                        const double v = samples[(size_t(y) * s.width + x) * s.samplesPerPixel + c];
                        const size_t i = (size_t(k) * bw + l) * spb + m;
                        values[i] = int64_t(std::llround(v));
                        floats[i] = float(v);
                    }
            if (s.predictor == 2 && !s.isFloat) {
                const int64_t mod = s.bits == 8 ? 256 : 65536;
                for (int k = 0; k < rows; ++k) {
                    int64_t* row = values.data() + size_t(k) * bw * spb;
                    // Runs right to left so that each sample is reduced by its still unchanged
                    // neighbour of the same channel. The modulo keeps the result in range: at 8
                    // bits, 10 - 200 = -190 is stored as 66.
                    for (int i = bw * spb - 1; i >= spb; --i) row[i] = ((row[i] - row[i - spb]) % mod + mod) % mod;
                }
            }
            Out raw{s.bigEndian, {}};
            for (size_t i = 0; i < values.size(); ++i) {
                if (s.bits == 8) raw.bytes.push_back(uint8_t(values[i]));
                else if (s.bits == 16) raw.u16(uint32_t(values[i]));
                else {
                    uint32_t b;
                    // The float's bit pattern is copied into an integer so that u32 can apply the
                    // byte order.
                    std::memcpy(&b, &floats[i], 4);
                    raw.u32(b);
                }
            }
            std::vector<uint8_t> packed;
            switch (s.compression) {
            case 5: packed = lzwEncode(raw.bytes); break;
            case 8: case 32946: packed = deflate(raw.bytes); break;
            case 32773: packed = packBits(raw.bytes); break;
            default: packed = raw.bytes; break;
            }
            // Replaces the data after compression, so the recorded byte count is that of the
            // replacement.
            if (!s.blockData.empty()) packed = s.blockData;
            offsets.push_back(uint32_t(o.bytes.size()));
            counts.push_back(uint32_t(packed.size()));
            o.bytes.insert(o.bytes.end(), packed.begin(), packed.end());
            (void)bytesPer;
        }
    }
    // TIFF wants the directory to begin at an even offset.
    if (o.bytes.size() % 2) o.bytes.push_back(0);

    struct Entry {
        int tag, type;
        std::vector<uint32_t> values;
        const ExtraTag* raw = nullptr;
    };
    // Keyed by tag because TIFF requires directory entries in ascending order.
    std::map<int, Entry> entries;
    const auto add = [&](int tag, int type, std::vector<uint32_t> values) { entries[tag] = {tag, type, std::move(values)}; };
    add(256, 4, {uint32_t(s.width)});
    add(257, 4, {uint32_t(s.height)});
    if (s.writeBitsPerSample) add(258, 3, std::vector<uint32_t>(size_t(s.samplesPerPixel), uint32_t(s.bits)));
    add(259, 3, {uint32_t(s.compression)});
    add(262, 3, {uint32_t(s.photometric)});
    add(277, 3, {uint32_t(s.samplesPerPixel)});
    if (s.planar) add(284, 3, {2});
    if (s.predictor != 1) add(317, 3, {uint32_t(s.predictor)});
    if (s.isFloat) add(339, 3, std::vector<uint32_t>(size_t(s.samplesPerPixel), 3));
    if (tiled) {
        add(322, 4, {uint32_t(s.tileWidth)});
        add(323, 4, {uint32_t(s.tileLength)});
        add(324, 4, offsets);
        add(325, 4, counts);
    } else {
        add(273, 4, offsets);
        add(279, 4, counts);
        if (s.rowsPerStrip > 0) add(278, 4, {uint32_t(s.rowsPerStrip)});
    }
    for (const auto& [tag, value] : s.overrides) {
        // Only the first value changes: overriding tag 279 alters the byte count of the first
        // strip and leaves the others.
        if (entries.count(tag)) entries[tag].values[0] = value;
        else add(tag, 4, {value});
    }

    // Added last, so an extra tag replaces an entry with the same number. The entry points into
    // the caller's layout instead of copying the bytes.
    for (const ExtraTag& e : s.extraTags) entries[e.tag] = {e.tag, e.type, {}, &e};

    const size_t ifd = o.bytes.size();
    o.put32At(4, uint32_t(ifd));
    o.u16(uint32_t(entries.size()));
    // Long values start right behind the directory: a 2-byte count, 12 bytes per entry and the
    // 4-byte next offset. Ten entries at offset 200 put them at 326.
    size_t extra = ifd + 2 + entries.size() * 12 + 4;
    std::vector<std::pair<size_t, const Entry*>> deferred;
    for (const auto& [tag, e] : entries) {
        if (e.raw) {
            o.u16(uint32_t(tag));
            o.u16(uint32_t(e.type));
            o.u32(e.raw->count);
            if (e.raw->data.size() <= 4) {
                Bytes inline_ = e.raw->data;
                inline_.resize(4, 0);
                o.bytes.insert(o.bytes.end(), inline_.begin(), inline_.end());
            } else {
                o.u32(uint32_t(extra));
                // Rounded up to even, matching the padding byte added when the data is written
                // below.
                extra += (e.raw->data.size() + 1) & ~size_t(1);
                deferred.push_back({0, &e});
            }
            continue;
        }
        const size_t size = e.type == 3 ? 2 : 4;
        o.u16(uint32_t(tag));
        o.u16(uint32_t(e.type));
        o.u32(uint32_t(e.values.size()));
        // Values of up to 4 bytes sit in the entry itself, padded at the end. Three 16-bit values
        // take 6 bytes and go behind the directory.
        if (e.values.size() * size <= 4) {
            const size_t start = o.bytes.size();
            for (uint32_t v : e.values) size == 2 ? o.u16(v) : o.u32(v);
            while (o.bytes.size() < start + 4) o.bytes.push_back(0);
        } else {
            o.u32(uint32_t(extra));
            extra += e.values.size() * size;
            deferred.push_back({size, &e});
        }
    }
    o.u32(0);  // no next IFD
    // Must run in the order in which the offsets were handed out, or the entries would point at
    // each other's values.
    for (const auto& [size, e] : deferred) {
        if (e->raw) {
            o.bytes.insert(o.bytes.end(), e->raw->data.begin(), e->raw->data.end());
            if (e->raw->data.size() % 2) o.bytes.push_back(0);
            continue;
        }
        for (uint32_t v : e->values) size == 2 ? o.u16(v) : o.u32(v);
    }
    return o.bytes;
}

}  // namespace tiff_fixture
