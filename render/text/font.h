// A loaded font of the typesetting engine. Fonts live in the process-wide
// cache (font_cache.h) and never change once stored, so any thread may read a
// font it holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/text/font_file.h"
#include "render/text/font_metrics.h"
#include "stb_truetype.h"

namespace tyv {

class Font {
public:
    Font() = default;
    Font(const Font&) = delete;  // `info` points into `bytes`
    Font& operator=(const Font&) = delete;

    std::string path;            // exactly as passed to loadFont (UTF-8)
    std::string name;            // the face's full name, else the file stem
    std::vector<uint8_t> bytes;  // the whole file; the glyph library reads it in place
    stbtt_fontinfo info{};       // the glyph library's record of the face over `bytes`
    FontFaceInfo face;
    int32_t unitsPerEm = 1000;   // set from the face when the metrics are resolved
    FontFileMetrics metrics;
    bool loaded = false;         // the face was read and the glyph library accepted it
};

}  // namespace tyv
