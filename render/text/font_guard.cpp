#include "render/text/font_guard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "render/text/font_file.h"

namespace tyv {

namespace {

// A bounded view of some bytes: every read asks first whether it fits.
struct Span {
    const uint8_t* p = nullptr;
    uint64_t n = 0;

    bool has(uint64_t offset, uint64_t count) const { return offset <= n && count <= n - offset; }
    uint32_t u8(uint64_t o) const { return p[o]; }
    uint32_t u16(uint64_t o) const { return readU16(p + o); }
    uint32_t u32(uint64_t o) const { return readU32(p + o); }
    Span sub(uint64_t offset) const { return offset <= n ? Span{p + offset, n - offset} : Span{}; }
    Span sub(uint64_t offset, uint64_t count) const { return has(offset, count) ? Span{p + offset, count} : Span{}; }
};

Span tableSpan(const uint8_t* bytes, size_t length, uint32_t face, const char* tag, bool& found) {
    const FontTable t = findFontTable(bytes, length, face, tag);
    found = t.found;
    return t.found ? Span{bytes + t.offset, t.length} : Span{};
}

// ---------------------------------------------------------------- cmap

// Format 4: the library's binary search reads the end codes at positions made
// from searchRange, entrySelector and rangeShift as the file gives them, then
// the start, delta and range-offset arrays at the item it lands on, then the
// glyph array through the range offset.
bool cmapFormat4Fits(Span s, uint32_t& maxGlyph) {
    if (!s.has(0, 14)) return false;
    const uint32_t segCount = s.u16(6) >> 1;
    uint32_t searchRange = s.u16(8) >> 1;
    const uint32_t entrySelector = s.u16(10), rangeShift = s.u16(12) >> 1;
    if (segCount == 0 || !s.has(14, uint64_t(segCount) * 8 + 2)) return false;
    if (rangeShift >= segCount) return false;
    uint64_t furthestItem = rangeShift;  // in segments, counted from the first end code
    for (uint32_t i = 0; i < entrySelector && searchRange > 0; ++i) {
        searchRange >>= 1;
        furthestItem += searchRange;
    }
    if (furthestItem >= segCount) return false;

    const uint64_t ends = 14, starts = 16 + 2 * uint64_t(segCount), deltas = starts + 2 * uint64_t(segCount),
                   rangeOffsets = deltas + 2 * uint64_t(segCount);
    uint64_t glyphReads = 0;
    for (uint32_t i = 0; i < segCount; ++i) {
        const uint32_t end = s.u16(ends + 2 * i), start = s.u16(starts + 2 * i);
        const uint32_t delta = s.u16(deltas + 2 * i), rangeOffset = s.u16(rangeOffsets + 2 * i);
        if (start > end) continue;  // never matches
        const uint32_t count = end - start + 1;
        if (rangeOffset == 0) {
            const uint32_t first = (start + delta) & 0xFFFF;
            maxGlyph = std::max(maxGlyph, first + count - 1 > 0xFFFF ? 0xFFFFu : first + count - 1);
            continue;
        }
        // The library reads the glyph array without adding the delta.
        const uint64_t at = rangeOffsets + 2 * uint64_t(i) + rangeOffset;
        if (!s.has(at, 2 * uint64_t(count))) return false;
        glyphReads += count;
        if (glyphReads > 0x20000) return false;  // overlapping segments: no real font does this
        for (uint32_t c = 0; c < count; ++c) maxGlyph = std::max(maxGlyph, s.u16(at + 2 * c));
    }
    return true;
}

// The encoding subtable the library picks (the last Windows Unicode or
// Unicode-platform record) must lie inside the cmap, be of a format the
// library reads, and map only to glyphs the font has.
bool cmapFits(Span cmap, uint32_t numGlyphs) {
    if (!cmap.has(0, 4)) return false;
    const uint32_t records = cmap.u16(2);
    if (!cmap.has(4, 8 * uint64_t(records))) return false;
    uint64_t chosen = 0;
    bool any = false;
    for (uint32_t i = 0; i < records; ++i) {
        const uint64_t r = 4 + 8 * uint64_t(i);
        const uint32_t platform = cmap.u16(r), encoding = cmap.u16(r + 2);
        if ((platform == 3 && (encoding == 1 || encoding == 10)) || platform == 0) {
            chosen = cmap.u32(r + 4);
            any = true;
        }
    }
    if (!any || chosen == 0) return false;  // the library refuses these itself
    const Span s = cmap.sub(chosen);
    if (!s.has(0, 4)) return false;
    uint32_t maxGlyph = 0;
    switch (s.u16(0)) {
    case 0: {
        const uint32_t size = s.u16(2);  // the library bounds its lookup by this length
        if (!s.has(0, std::max<uint32_t>(size, 6))) return false;
        for (uint32_t c = 6; c < size; ++c) maxGlyph = std::max(maxGlyph, s.u8(c));
        break;
    }
    case 4:
        if (!cmapFormat4Fits(s, maxGlyph)) return false;
        break;
    case 6: {
        if (!s.has(0, 10)) return false;
        const uint32_t count = s.u16(8);
        if (!s.has(10, 2 * uint64_t(count))) return false;
        for (uint32_t c = 0; c < count; ++c) maxGlyph = std::max(maxGlyph, s.u16(10 + 2 * c));
        break;
    }
    case 12:
    case 13: {
        if (!s.has(0, 16)) return false;
        const uint64_t groups = s.u32(12);
        if (!s.has(16, 12 * groups)) return false;
        for (uint64_t g = 0; g < groups; ++g) {
            const uint64_t at = 16 + 12 * g;
            const uint32_t first = s.u32(at), last = s.u32(at + 4), glyph = s.u32(at + 8);
            if (first > last) continue;
            const uint64_t top = s.u16(0) == 12 ? uint64_t(glyph) + (last - first) : glyph;
            if (top >= numGlyphs) return false;
        }
        break;
    }
    default:
        return false;  // other formats the library cannot read (format 2 stops it outright)
    }
    return maxGlyph < numGlyphs;
}

// ---------------------------------------------------------------- glyf and metrics

// Where each glyph's data lies in glyf; empty when loca does not fit.
std::vector<std::pair<uint64_t, uint64_t>> glyphRanges(Span loca, Span glyf, uint32_t indexToLocFormat,
                                                       uint32_t numGlyphs, bool& ok) {
    ok = false;
    std::vector<std::pair<uint64_t, uint64_t>> ranges;
    const uint32_t entrySize = indexToLocFormat == 0 ? 2 : 4;
    if (!loca.has(0, (uint64_t(numGlyphs) + 1) * entrySize)) return ranges;
    const auto entry = [&](uint32_t g) -> uint64_t {
        return indexToLocFormat == 0 ? uint64_t(loca.u16(2 * uint64_t(g))) * 2 : loca.u32(4 * uint64_t(g));
    };
    ranges.reserve(numGlyphs);
    uint64_t previous = entry(0);
    for (uint32_t g = 0; g < numGlyphs; ++g) {
        const uint64_t next = entry(g + 1);
        if (next < previous || next > glyf.n) return ranges;
        if (next > previous && next - previous < 10) return ranges;  // shorter than a glyph header
        ranges.push_back({previous, next - previous});
        previous = next;
    }
    ok = true;
    return ranges;
}

// A simple glyph: the end points, instructions, flags and both coordinate
// arrays the library walks lie inside the glyph's data, and no contour starts
// with an off-curve last point (the library would read one point past its list).
bool simpleGlyphFits(Span g, uint32_t contours, uint64_t& points, std::vector<uint8_t>& flags) {
    const uint64_t endPoints = 10, instructionsAt = endPoints + 2 * uint64_t(contours);
    if (!g.has(instructionsAt, 2)) return false;
    const uint64_t flagsAt = instructionsAt + 2 + g.u16(instructionsAt);
    if (!g.has(flagsAt, 0)) return false;
    points = 1 + uint64_t(g.u16(instructionsAt - 2));
    flags.resize(points);
    uint64_t at = flagsAt, coordinateBytes = 0;
    uint32_t flag = 0, repeat = 0;
    for (uint64_t i = 0; i < points; ++i) {
        if (repeat == 0) {
            if (!g.has(at, 1)) return false;
            flag = g.u8(at++);
            if (flag & 8) {
                if (!g.has(at, 1)) return false;
                repeat = g.u8(at++);
            }
        } else {
            --repeat;
        }
        flags[i] = uint8_t(flag);
        coordinateBytes += (flag & 2) ? 1 : (flag & 16) ? 0 : 2;
        coordinateBytes += (flag & 4) ? 1 : (flag & 32) ? 0 : 2;
    }
    if (!g.has(at, coordinateBytes)) return false;
    // Contour starts, as the library finds them from the end points.
    uint64_t nextStart = 0;
    for (uint32_t j = 0; j < contours && nextStart < points; ++j) {
        if (nextStart == points - 1 && !(flags[nextStart] & 1)) return false;
        nextStart = 1 + uint64_t(g.u16(endPoints + 2 * uint64_t(j)));
    }
    return true;
}

// Every glyph's outline data fits, its box is not inverted, composites name their offsets as x and y
// values (the library stops on point matching), contain no cycle, and no glyph
// expands to more than a million points.
bool glyfFits(Span loca, Span glyf, uint32_t indexToLocFormat, uint32_t numGlyphs) {
    if (indexToLocFormat > 1) return true;  // the library then finds no outlines at all
    bool ok = false;
    const auto ranges = glyphRanges(loca, glyf, indexToLocFormat, numGlyphs, ok);
    if (!ok) return false;
    constexpr uint64_t kMaxPoints = 1 << 20;
    enum : uint8_t { kUnseen, kVisiting, kDone };
    std::vector<uint8_t> mark(numGlyphs, kUnseen);
    std::vector<uint64_t> size(numGlyphs, 0);  // points, with a composite's parts counted out

    // Depth-first over composite references without recursion: a stack of
    // (glyph, offset of the component to look at next; 0 before the first).
    constexpr uint64_t kNoMoreParts = UINT64_MAX;
    std::vector<std::pair<uint32_t, uint64_t>> stack;
    std::vector<uint8_t> flags;  // reused by every simple glyph
    for (uint32_t root = 0; root < numGlyphs; ++root) {
        if (mark[root] != kUnseen) continue;
        mark[root] = kVisiting;
        stack.push_back({root, 0});
        while (!stack.empty()) {
            const uint32_t glyph = stack.back().first;
            uint64_t at = stack.back().second;
            const Span g = glyf.sub(ranges[glyph].first, ranges[glyph].second);
            const int32_t contours = g.n == 0 ? 0 : readS16(g.p);
            // The header's box sizes glyph bitmaps; an inverted one gives a negative size.
            if (g.n != 0 && (readS16(g.p + 2) > readS16(g.p + 6) || readS16(g.p + 4) > readS16(g.p + 8))) return false;
            if (contours >= 0 || at == kNoMoreParts) {
                if (contours > 0) {
                    uint64_t points = 0;
                    if (!simpleGlyphFits(g, uint32_t(contours), points, flags)) return false;
                    size[glyph] = points + 2 * uint64_t(contours);
                }
                mark[glyph] = kDone;
                stack.pop_back();
                continue;
            }
            if (at == 0) at = 10;
            if (!g.has(at, 4)) return false;
            const uint32_t flags = g.u16(at), part = g.u16(at + 2);
            if (!(flags & 2)) return false;
            uint64_t length = 4 + ((flags & 1) ? 4 : 2);
            length += (flags & 8) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0;
            if (!g.has(at, length)) return false;
            if (part < numGlyphs) {  // the library draws nothing for other parts
                if (mark[part] == kVisiting) return false;
                if (mark[part] == kUnseen) {
                    stack.back().second = at;  // counted once the part is done
                    mark[part] = kVisiting;
                    stack.push_back({part, 0});
                    continue;
                }
                size[glyph] += size[part];
                if (size[glyph] > kMaxPoints) return false;
            }
            stack.back().second = (flags & 0x20) ? at + length : kNoMoreParts;
        }
    }
    return true;
}

bool kernFits(Span kern) {
    if (!kern.has(0, 4)) return false;
    if (kern.u16(2) < 1) return true;
    if (!kern.has(0, 12)) return false;
    if (kern.u16(8) != 1) return true;
    return kern.has(18, 6 * uint64_t(kern.u16(10)));
}

// ---------------------------------------------------------------- GPOS

// The largest index a coverage table gives for any glyph (-1 when unreadable).
int64_t coverageMaxIndex(Span c) {
    if (!c.has(0, 4)) return -1;
    const uint32_t count = c.u16(2);
    if (c.u16(0) == 1) return c.has(4, 2 * uint64_t(count)) ? int64_t(count) - 1 : -1;
    if (c.u16(0) == 2) {
        if (!c.has(4, 6 * uint64_t(count))) return -1;
        int64_t top = 0;
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t r = 4 + 6 * uint64_t(i);
            const uint32_t start = c.u16(r), end = c.u16(r + 2);
            if (end >= start) top = std::max<int64_t>(top, int64_t(c.u16(r + 4)) + (end - start));
        }
        return top;
    }
    return 0;  // formats the library does not read
}

bool classDefFits(Span d) {
    if (!d.has(0, 2)) return false;
    if (d.u16(0) == 1) return d.has(0, 6) && d.has(6, 2 * uint64_t(d.u16(4)));
    if (d.u16(0) == 2) return d.has(0, 4) && d.has(4, 6 * uint64_t(d.u16(2)));
    return true;
}

bool pairSubtableFits(Span t) {
    if (!t.has(0, 8)) return false;
    const int64_t coverage = coverageMaxIndex(t.sub(t.u16(2)));
    if (coverage < 0) return false;
    const bool read = t.u16(4) == 4 && t.u16(6) == 0;  // the only value formats the library reads
    if (t.u16(0) == 1 && read) {
        if (!t.has(0, 10)) return false;
        const uint32_t pairSets = t.u16(8);
        // The library reads the offset at the coverage index, and the pair count
        // it points at, before it compares the index with the count of sets.
        const uint64_t reachable = std::max<int64_t>(pairSets, coverage + 1);
        if (!t.has(10, 2 * reachable)) return false;
        for (uint64_t i = 0; i < reachable; ++i) {
            const Span set = t.sub(t.u16(10 + 2 * i));
            if (!set.has(0, 2)) return false;
            if (i < pairSets && !set.has(2, 4 * uint64_t(set.u16(0)))) return false;
        }
    } else if (t.u16(0) == 2 && read) {
        if (!t.has(0, 16)) return false;
        if (!classDefFits(t.sub(t.u16(8))) || !classDefFits(t.sub(t.u16(10)))) return false;
        if (!t.has(16, 2 * uint64_t(t.u16(12)) * t.u16(14))) return false;
    }
    return true;
}

bool gposFits(Span g) {
    if (!g.has(0, 4)) return false;
    if (g.u16(0) != 1 || g.u16(2) != 0) return true;  // the library reads only version 1.0
    if (!g.has(0, 10)) return false;
    const Span list = g.sub(g.u16(8));
    if (!list.has(0, 2) || !list.has(2, 2 * uint64_t(list.u16(0)))) return false;
    for (uint32_t i = 0; i < list.u16(0); ++i) {
        const Span lookup = list.sub(list.u16(2 + 2 * uint64_t(i)));
        if (!lookup.has(0, 6)) return false;
        if (lookup.u16(0) != 2) continue;
        const uint32_t subtables = lookup.u16(4);
        if (!lookup.has(6, 2 * uint64_t(subtables))) return false;
        for (uint32_t s = 0; s < subtables; ++s)
            if (!pairSubtableFits(lookup.sub(lookup.u16(6 + 2 * uint64_t(s))))) return false;
    }
    return true;
}

// ---------------------------------------------------------------- CFF

// A CFF INDEX at `at`: its count, offset size 1 to 4, offsets that start at 1
// and never decrease, and data inside the table. `end` gets the first byte
// after it.
struct CffIndex {
    bool ok = false;
    uint32_t count = 0;
    Span cff;
    uint64_t offsets = 0, data = 0, offSize = 0;

    uint64_t offset(uint32_t i) const {
        uint64_t v = 0;
        for (uint64_t b = 0; b < offSize; ++b) v = v << 8 | cff.u8(offsets + i * offSize + b);
        return v;
    }
    Span item(uint32_t i) const { return cff.sub(data + offset(i) - 1, offset(i + 1) - offset(i)); }
};

CffIndex readCffIndex(Span cff, uint64_t at, uint64_t& end) {
    CffIndex x;
    x.cff = cff;
    if (!cff.has(at, 2)) return x;
    x.count = cff.u16(at);
    if (x.count == 0) {
        end = at + 2;
        x.ok = true;
        return x;
    }
    if (!cff.has(at, 3)) return x;
    x.offSize = cff.u8(at + 2);
    if (x.offSize < 1 || x.offSize > 4) return x;
    x.offsets = at + 3;
    if (!cff.has(x.offsets, (uint64_t(x.count) + 1) * x.offSize)) return x;
    x.data = x.offsets + (uint64_t(x.count) + 1) * x.offSize;
    uint64_t previous = 1;
    if (x.offset(0) != 1) return x;
    for (uint32_t i = 1; i <= x.count; ++i) {
        const uint64_t o = x.offset(i);
        if (o < previous) return x;
        previous = o;
    }
    if (!cff.has(x.data, previous - 1)) return x;
    end = x.data + previous - 1;
    x.ok = true;
    return x;
}

// Reads a DICT as the library does, filling `out` with the integer operands
// of the first `key` operator (left as they are when it is absent; 0x100 | b
// for two-byte operators). False when the library would stop on the DICT: an
// operand byte 31 or 255 anywhere, or a real number where it reads an integer.
bool cffDictInts(Span dict, uint32_t key, uint32_t count, uint32_t* out) {
    uint64_t at = 0;
    bool found = false;
    while (at < dict.n) {
        uint32_t operands[48];
        bool real[48];
        uint32_t n = 0;
        while (at < dict.n && dict.u8(at) >= 28) {
            const uint32_t b0 = dict.u8(at);
            uint32_t value = 0;
            const bool isReal = b0 == 30;
            if (isReal) {  // nibbles up to an 0xF nibble
                ++at;
                while (at < dict.n) {
                    const uint32_t v = dict.u8(at++);
                    if ((v & 0xF) == 0xF || (v >> 4) == 0xF) break;
                }
            } else if (b0 >= 32 && b0 <= 246) {
                value = b0 - 139;
                at += 1;
            } else if (b0 >= 247 && b0 <= 254) {
                const uint32_t b1 = at + 1 < dict.n ? dict.u8(at + 1) : 0;
                value = b0 <= 250 ? (b0 - 247) * 256 + b1 + 108 : uint32_t(-int32_t((b0 - 251) * 256 + b1 + 108));
                at += 2;
            } else if (b0 == 28) {
                value = dict.has(at + 1, 2) ? dict.u16(at + 1) : 0;
                at += 3;
            } else if (b0 == 29) {
                value = dict.has(at + 1, 4) ? dict.u32(at + 1) : 0;
                at += 5;
            } else {
                return false;  // 31 and 255 are no operands
            }
            if (n < 48) {
                operands[n] = value;
                real[n++] = isReal;
            }
        }
        uint32_t op = at < dict.n ? dict.u8(at) : 0;
        ++at;
        if (op == 12) op = 0x100 | (at < dict.n ? dict.u8(at) : 0), ++at;
        if (op == key && !found) {
            found = true;
            for (uint32_t i = 0; i < count && i < n; ++i) {
                if (real[i]) return false;
                out[i] = operands[i];
            }
        }
    }
    return true;
}

// A font DICT's Private DICT and its local subroutines lie inside the table.
bool cffPrivateFits(Span cff, Span fontDict) {
    uint32_t priv[2] = {0, 0};
    if (!cffDictInts(fontDict, 18, 2, priv)) return false;
    if (priv[0] == 0 || priv[1] == 0) return true;
    const Span privateDict = cff.sub(priv[1], priv[0]);
    if (privateDict.p == nullptr) return false;
    uint32_t subrs = 0;
    if (!cffDictInts(privateDict, 19, 1, &subrs)) return false;
    if (subrs == 0) return true;
    uint64_t end = 0;
    return readCffIndex(cff, uint64_t(priv[1]) + subrs, end).ok;
}

bool cffFits(Span cff, uint32_t numGlyphs) {
    if (!cff.has(0, 4)) return false;
    uint64_t at = cff.u8(2);  // header size
    CffIndex names = readCffIndex(cff, at, at);
    CffIndex topDicts = readCffIndex(cff, at, at);
    CffIndex strings = readCffIndex(cff, at, at);
    CffIndex globalSubrs = readCffIndex(cff, at, at);
    if (!names.ok || !topDicts.ok || !strings.ok || !globalSubrs.ok || topDicts.count == 0) return false;
    const Span top = topDicts.item(0);

    uint32_t charStringsAt = 0, charStringType = 2, fdArrayAt = 0, fdSelectAt = 0;
    if (!cffDictInts(top, 17, 1, &charStringsAt) || !cffDictInts(top, 0x100 | 6, 1, &charStringType) ||
        !cffDictInts(top, 0x100 | 36, 1, &fdArrayAt) || !cffDictInts(top, 0x100 | 37, 1, &fdSelectAt))
        return false;
    // The library reads the Private DICT before it looks at the charstring
    // type and offset, so it is checked even when those make it refuse.
    if (!cffPrivateFits(cff, top)) return false;
    if (charStringType != 2 || charStringsAt == 0) return true;  // the library refuses these itself

    uint64_t end = 0;
    const CffIndex charStrings = readCffIndex(cff, charStringsAt, end);
    if (!charStrings.ok || charStrings.count < numGlyphs) return false;
    if (fdArrayAt == 0) return true;
    if (fdSelectAt == 0) return true;  // refused by the library

    const CffIndex fontDicts = readCffIndex(cff, fdArrayAt, end);
    if (!fontDicts.ok) return false;
    for (uint32_t i = 0; i < fontDicts.count; ++i)
        if (!cffPrivateFits(cff, fontDicts.item(i))) return false;
    const Span select = cff.sub(fdSelectAt);
    if (!select.has(0, 1)) return false;
    if (select.u8(0) == 0) {
        if (!select.has(1, numGlyphs)) return false;
        for (uint32_t g = 0; g < numGlyphs; ++g)
            if (select.u8(1 + g) >= fontDicts.count) return false;
    } else if (select.u8(0) == 3) {
        if (!select.has(1, 4)) return false;
        const uint32_t ranges = select.u16(1);
        if (!select.has(3, 3 * uint64_t(ranges) + 2)) return false;
        for (uint32_t r = 0; r < ranges; ++r)
            if (select.u8(5 + 3 * uint64_t(r)) >= fontDicts.count) return false;
    }
    return true;
}

}  // namespace

bool readFontFileBytes(const std::string& path, std::vector<uint8_t>& bytes) {
    bytes.clear();
    // Non-blocking, so opening a pipe returns at once; the kind is checked on
    // the opened file, so the path cannot change between the check and the read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st{};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) <= kMaxFontFileBytes;
    if (ok) {
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (ok && done < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) ok = false;
            else done += static_cast<size_t>(got);
        }
    }
    ::close(fd);
    if (!ok) {
        bytes.clear();
        bytes.shrink_to_fit();
    }
    return ok;
}

bool fontDirectoryFits(const uint8_t* bytes, size_t length, uint32_t faceOffset) {
    const Span file{bytes, length};
    if (!file.has(faceOffset, 12)) return false;
    const uint32_t count = file.u16(faceOffset + 4);
    const uint64_t records = uint64_t(faceOffset) + 12;
    if (!file.has(records, 16 * uint64_t(count))) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t r = records + 16 * uint64_t(i);
        if (!file.has(file.u32(r + 8), file.u32(r + 12))) return false;
    }
    return true;
}

bool fontTablesFitGlyphLibrary(const uint8_t* bytes, size_t length, uint32_t face) {
    if (!fontDirectoryFits(bytes, length, face)) return false;
    bool hasCmap, hasHead, hasHhea, hasHmtx, hasMaxp, hasLoca, hasGlyf, hasKern, hasGpos, hasCff;
    const Span cmap = tableSpan(bytes, length, face, "cmap", hasCmap);
    const Span head = tableSpan(bytes, length, face, "head", hasHead);
    const Span hhea = tableSpan(bytes, length, face, "hhea", hasHhea);
    const Span hmtx = tableSpan(bytes, length, face, "hmtx", hasHmtx);
    const Span maxp = tableSpan(bytes, length, face, "maxp", hasMaxp);
    const Span loca = tableSpan(bytes, length, face, "loca", hasLoca);
    const Span glyf = tableSpan(bytes, length, face, "glyf", hasGlyf);
    const Span kern = tableSpan(bytes, length, face, "kern", hasKern);
    const Span gpos = tableSpan(bytes, length, face, "GPOS", hasGpos);
    const Span cff = tableSpan(bytes, length, face, "CFF ", hasCff);

    if (!hasCmap || !hasHead || !hasHhea || !hasHmtx) return false;
    if (!head.has(0, 54) || !hhea.has(0, 36)) return false;
    if (hasMaxp && !maxp.has(0, 6)) return false;
    const uint32_t numGlyphs = hasMaxp ? maxp.u16(4) : 0xFFFF;  // the library's own assumption

    // Metrics of glyphs past the long records repeat the last advance, so there
    // must be at least one, and the side bearings must cover every glyph.
    const uint32_t longMetrics = hhea.u16(34);
    if (longMetrics == 0) return false;
    const uint64_t shortMetrics = numGlyphs > longMetrics ? numGlyphs - longMetrics : 0;
    if (!hmtx.has(0, 4 * uint64_t(longMetrics) + 2 * shortMetrics)) return false;

    if (!cmapFits(cmap, numGlyphs)) return false;
    if (hasGlyf) {
        if (!hasLoca || !glyfFits(loca, glyf, head.u16(50), numGlyphs)) return false;
    } else if (!hasCff || !cffFits(cff, numGlyphs)) {
        return false;
    }
    if (hasKern && !kernFits(kern)) return false;
    if (hasGpos && !gposFits(gpos)) return false;
    return true;
}

bool initGlyphLibrary(stbtt_fontinfo& info, const uint8_t* bytes, size_t length) {
    uint32_t face = 0;
    if (!sniffFontFile(bytes, length, face)) return false;
    if (!fontTablesFitGlyphLibrary(bytes, length, face)) return false;
    if (face > 0x7FFFFFFF) return false;
    return stbtt_InitFont(&info, const_cast<unsigned char*>(bytes), static_cast<int>(face)) != 0;
}

}  // namespace tyv
