/*
 * Reads face data straight out of a font file held in memory, without copying the tables.
 * sniffFontFile finds where the first face starts, findFontTable looks up a tag in that face's
 * directory, and tableWithAtLeast adds a minimum length, after which readFontFaceInfo can read
 * fixed offsets without further checks. Name strings take their own path through nameTableString,
 * which checks each record, ranks it and decodes it to UTF-8. Offsets from the file are added in
 * 64 bits, so a huge 32-bit value cannot wrap round and pass a bounds check.
 */
#include "render/text/font_file.h"

#include <cstring>

#include "media/utf8.h"

namespace tyv {

namespace {

bool tagIs(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// A table's bytes when it is listed, lies inside the file and has at least
// minLength bytes; null otherwise.
const uint8_t* tableWithAtLeast(const uint8_t* bytes, size_t length, uint32_t faceOffset, const char* tag,
                                uint32_t minLength, uint32_t* tableLength = nullptr) {
    // Callers pass the end of the last field they read unconditionally: hhea asks for 10 because
    // its line gap fills bytes 8 and 9. A caller that reads further must raise the minimum. The
    // returned pointer lives only as long as the file's bytes.
    const FontTable t = findFontTable(bytes, length, faceOffset, tag);
    if (!t.found || t.length < minLength) return nullptr;
    if (tableLength) *tableLength = t.length;
    return bytes + t.offset;
}

// Values 1 to 9 are taken as hundreds, so 7 becomes 700; 0 and anything above 1000 become 400, and
// 10 to 1000 pass unchanged.
uint32_t normalisedWeight(uint32_t weightClass) {
    if (weightClass == 0 || weightClass > 1000) return 400;
    if (weightClass < 10) return weightClass * 100;
    return weightClass;
}

// The lowest rank is 1, so any usable record beats the 0 that nameTableString starts from.
int namePreference(uint32_t platform, uint32_t language) {
    if (platform == 3) return language == 0x409 ? 4 : 3;
    if (platform == 0) return 3;
    if (platform == 1 && language == 0) return 2;
    return 1;
}

std::string decodeNameString(uint32_t platform, const uint8_t* p, uint32_t length) {
    std::string text;
    if (platform == 0 || platform == 3) {
        // Big-endian UTF-16, two bytes at a time; an odd last byte is dropped.
        for (uint32_t i = 0; i + 2 <= length; i += 2) {
            uint32_t unit = readU16(p + i);
            if (unit >= 0xD800 && unit <= 0xDBFF && i + 4 <= length) {
                const uint32_t low = readU16(p + i + 2);
                // A surrogate pair joins into one code point: D83D DE00 gives 0x10000 + (0x3D <<
                // 10) + 0x200 = 0x1F600.
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
            appendUtf8(unit, text);
        }
    } else {
        // Other platforms use one-byte encodings that are not decoded here; replacing bytes above
        // 0x7F keeps the result valid UTF-8.
        for (uint32_t i = 0; i < length; ++i) text.push_back(p[i] <= 0x7F ? static_cast<char>(p[i]) : '?');
    }
    return text;
}

}  // namespace

bool sniffFontFile(const uint8_t* bytes, size_t length, uint32_t& faceOffset, int32_t* faceCount) {
    if (length < 12) return false;
    uint32_t offset = 0;
    int32_t count = 1;
    if (tagIs(bytes, "ttcf")) {
        if (length < 16) return false;
        const uint32_t faces = readU32(bytes + 8);
        if (faces == 0) return false;
        // Clamped so that the unsigned count cannot turn negative in the int32_t.
        count = faces > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(faces);
        offset = readU32(bytes + 12);
        // The face's 12-byte header must fit as well, because its tag is read next.
        if (uint64_t(offset) + 12 > length) return false;
    }
    const uint8_t* tag = bytes + offset;
    const bool known = readU32(tag) == 0x00010000 || tagIs(tag, "OTTO") || tagIs(tag, "true") || tagIs(tag, "typ1");
    if (!known) return false;
    faceOffset = offset;
    if (faceCount) *faceCount = count;
    return true;
}

FontTable findFontTable(const uint8_t* bytes, size_t length, uint32_t faceOffset, const char* tag) {
    if (uint64_t(faceOffset) + 12 > length) return {};
    const uint32_t count = readU16(bytes + faceOffset + 4);
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t record = uint64_t(faceOffset) + 12 + 16 * uint64_t(i);
        if (record + 16 > length) break;
        const uint8_t* r = bytes + record;
        if (!tagIs(r, tag)) continue;
        const uint32_t offset = readU32(r + 8), tableLength = readU32(r + 12);
        // Table offsets count from the start of the file, even for a face inside a collection. The
        // first record with the tag decides: if its range is bad, the result is not found and
        // later records are not tried.
        if (offset >= length || uint64_t(offset) + tableLength > length) return {};
        return {true, offset, tableLength};
    }
    return {};
}

bool readFontFaceInfo(const uint8_t* bytes, size_t length, FontFaceInfo& out) {
    out = FontFaceInfo{};
    uint32_t face = 0;
    if (!sniffFontFile(bytes, length, face, &out.faceCount)) return false;
    out.isCff = tagIs(bytes + face, "OTTO");

    const uint8_t* head = tableWithAtLeast(bytes, length, face, "head", 54);
    if (!head) return false;
    out.unitsPerEm = readU16(head + 18);
    if (out.unitsPerEm < 16 || out.unitsPerEm > 16384) out.unitsPerEm = 1000;
    out.macStyle = readU16(head + 44);

    if (const uint8_t* hhea = tableWithAtLeast(bytes, length, face, "hhea", 10)) {
        out.hasHhea = true;
        out.hheaAscender = readS16(hhea + 4);
        out.hheaDescender = readS16(hhea + 6);
        out.hheaLineGap = readS16(hhea + 8);
    }

    uint32_t os2Length = 0;
    if (const uint8_t* os2 = tableWithAtLeast(bytes, length, face, "OS/2", 78, &os2Length)) {
        out.hasOs2 = true;
        out.os2Version = readU16(os2);
        out.weightClass = normalisedWeight(readU16(os2 + 4));
        out.widthClass = readU16(os2 + 6);
        out.strikeoutSize = readS16(os2 + 26);
        out.strikeoutPosition = readS16(os2 + 28);
        out.fsSelection = static_cast<int32_t>(readU16(os2 + 62));
        out.typoAscender = readS16(os2 + 68);
        out.typoDescender = readS16(os2 + 70);
        out.typoLineGap = readS16(os2 + 72);
        out.winAscent = readU16(os2 + 74);
        out.winDescent = readU16(os2 + 76);
        // The 78 bytes checked above end at winDescent. These two heights lie beyond them and
        // exist from version 2 on, so both the version and the length must allow them; otherwise
        // they stay 0.
        if (out.os2Version >= 2 && os2Length >= 90) {
            out.xHeight = readS16(os2 + 86);
            out.capHeight = readS16(os2 + 88);
        }
    } else {
        out.weightClass = (out.macStyle & 1) ? 700 : 400;
    }

    if (const uint8_t* post = tableWithAtLeast(bytes, length, face, "post", 16)) {
        out.hasPost = true;
        // A signed 16.16 fixed-point number: 0xFFF40000 is -786432, which gives -12 degrees. The
        // cast to signed must come before the division.
        out.italicAngle = static_cast<int32_t>(readU32(post + 4)) / 65536.0;
        out.underlinePosition = readS16(post + 8);
        out.underlineThickness = readS16(post + 10);
        out.fixedPitch = readU32(post + 12) != 0;
    }

    uint32_t nameLength = 0;
    if (const uint8_t* name = tableWithAtLeast(bytes, length, face, "name", 0, &nameLength)) {
        // Ids 16 and 17 are the typographic family and subfamily; 1 and 2 are the older names used
        // when those are absent.
        out.family = nameTableString(name, nameLength, 16);
        if (out.family.empty()) out.family = nameTableString(name, nameLength, 1);
        out.subfamily = nameTableString(name, nameLength, 17);
        if (out.subfamily.empty()) out.subfamily = nameTableString(name, nameLength, 2);
        out.fullName = nameTableString(name, nameLength, 4);
    }
    if (out.fullName.empty()) {
        out.fullName = out.family;
        // Family "Sample" with subfamily "Bold" gives "Sample Bold", while "Regular" leaves just
        // "Sample".
        if (!out.subfamily.empty() && out.subfamily != "Regular") out.fullName += " " + out.subfamily;
    }

    out.hasFvar = findFontTable(bytes, length, face, "fvar").found;
    out.hasGpos = findFontTable(bytes, length, face, "GPOS").found;
    out.hasKern = findFontTable(bytes, length, face, "kern").found;
    out.valid = true;
    return true;
}

std::string nameTableString(const uint8_t* table, size_t length, int nameId) {
    if (length < 6) return {};
    const uint32_t count = readU16(table + 2), storage = readU16(table + 4);
    std::string best;
    int bestPreference = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at = 6 + 12 * uint64_t(i);
        if (at + 12 > length) break;
        const uint8_t* r = table + at;
        if (int(readU16(r + 6)) != nameId) continue;
        const uint32_t platform = readU16(r), language = readU16(r + 4);
        const uint32_t stringLength = readU16(r + 8), stringOffset = readU16(r + 10);
        const uint64_t start = uint64_t(storage) + stringOffset;
        // A bad string skips only its own record, whereas a record past the table's end stops the
        // loop, since the later ones lie further out still.
        if (stringLength == 0 || start + stringLength > length) continue;
        const int preference = namePreference(platform, language);
        // On equal rank the earlier record stays.
        if (preference <= bestPreference) continue;
        std::string text = decodeNameString(platform, table + start, stringLength);
        // A one-byte UTF-16 string decodes to nothing; skipping it before the rank is stored lets
        // a lower-ranked name still win.
        if (text.empty()) continue;
        best = std::move(text);
        bestPreference = preference;
    }
    return best;
}

}  // namespace tyv
