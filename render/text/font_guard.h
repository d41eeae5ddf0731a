// What a font file must satisfy before the glyph library sees it. The glyph
// library trusts its input: it follows table offsets, glyph locations, cmap
// subtables, kerning and CFF indexes without looking at the file's length, so
// every structure it reads is checked here against the bytes that are there.
// Well-formed fonts pass unchanged; a file that fails is "not a usable font".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "stb_truetype.h"

namespace tyv {

// The largest font file that is read (bigger files are not fonts anyone uses,
// and reading them would only exhaust memory).
inline constexpr uint64_t kMaxFontFileBytes = uint64_t(256) << 20;

// Reads the whole file into `bytes` (sized exactly to the file). Only regular
// files up to kMaxFontFileBytes are read: a pipe, a device or a folder gives
// false without blocking.
bool readFontFileBytes(const std::string& path, std::vector<uint8_t>& bytes);

// The face header, the table count and every table record's offset and length
// fit the file.
bool fontDirectoryFits(const uint8_t* bytes, size_t length, uint32_t faceOffset);

// fontDirectoryFits, and every table the glyph library reads (cmap, head, hhea,
// hmtx, maxp, loca, glyf, kern, GPOS, CFF) holds what it claims within itself.
bool fontTablesFitGlyphLibrary(const uint8_t* bytes, size_t length, uint32_t faceOffset);

// Recognises the file, checks it and initialises the glyph library's record
// for its first face. The bytes must outlive `info` unmoved.
bool initGlyphLibrary(stbtt_fontinfo& info, const uint8_t* bytes, size_t length);

}  // namespace tyv
