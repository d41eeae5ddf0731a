// Font file recognition and the face information the typesetting engine reads
// from the OpenType tables itself: units per em, weight, vertical metrics,
// underline and strikeout data, and the names. All font fields are big-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tyv {

// What the engine knows about the first face of a font file. Integers are
// font units; "signed" values come from signed 16-bit fields.
struct FontFaceInfo {
    bool valid = false;
    int32_t faceCount = 1;       // faces of a collection file
    uint32_t unitsPerEm = 1000;  // head; outside 16..16384 reads as 1000
    uint32_t macStyle = 0;       // head; bit 0 bold, bit 1 italic
    bool hasHhea = false;
    int32_t hheaAscender = 0, hheaDescender = 0, hheaLineGap = 0;
    bool hasOs2 = false;
    uint32_t os2Version = 0;
    uint32_t weightClass = 400;  // normalised, see readFontFaceInfo
    uint32_t widthClass = 5;
    int32_t fsSelection = 0;     // bit 0 italic, bit 7 USE_TYPO_METRICS
    int32_t typoAscender = 0, typoDescender = 0, typoLineGap = 0;
    uint32_t winAscent = 0, winDescent = 0;
    int32_t xHeight = 0, capHeight = 0;  // OS/2 version 2 or later only
    int32_t strikeoutSize = 0, strikeoutPosition = 0;
    bool hasPost = false;
    double italicAngle = 0;  // degrees
    int32_t underlinePosition = 0, underlineThickness = 0;
    bool fixedPitch = false;
    bool hasFvar = false, hasGpos = false, hasKern = false;
    bool isCff = false;  // the face's outlines are CFF ("OTTO")
    std::string family, subfamily, fullName;
};

// One table of a face's directory, known to lie inside the file.
struct FontTable {
    bool found = false;
    uint32_t offset = 0;
    uint32_t length = 0;
};

// Whether the bytes are a font file the engine can open, and where its first
// face begins. Collections ("ttcf") give their face count; only the first face
// is ever used.
bool sniffFontFile(const uint8_t* bytes, size_t length, uint32_t& faceOffset, int32_t* faceCount = nullptr);

// The first record tagged `tag` (four characters) in the directory of the face
// at faceOffset. The scan stops at the table count or at the first record that
// would end past the file; a table counts only when it lies inside the file.
FontTable findFontTable(const uint8_t* bytes, size_t length, uint32_t faceOffset, const char* tag);

// Resets `out`, then fills it from the first face. False when the bytes are no
// font or lack a usable head table; optional tables that do not fit are left
// out and keep their defaults.
bool readFontFaceInfo(const uint8_t* bytes, size_t length, FontFaceInfo& out);

// The best string of one name id from a name table, as UTF-8; empty when there
// is none. Windows US-English beats other Windows languages and Unicode, which
// beat Macintosh English, which beats everything else.
std::string nameTableString(const uint8_t* table, size_t length, int nameId);

// Big-endian field readers; the caller has checked that the bytes are there.
inline uint32_t readU16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
inline int32_t readS16(const uint8_t* p) { return static_cast<int16_t>(readU16(p)); }
inline uint32_t readU32(const uint8_t* p) { return readU16(p) << 16 | readU16(p + 2); }

}  // namespace tyv
