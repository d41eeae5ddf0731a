// Text layers set in DejaVu Sans for the text-layer tests.
#pragma once

#include <string>

#include "graphics/graphics_records.h"

namespace text_layer_test {

inline const char* dejaVuSans() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

// A text layer of `text` in DejaVu Sans at `size` pixels, without kerning or
// smart quotes, white fill, the box mode given.
inline Graphics textLayer(const std::string& text, int32_t boxMode = kBoxPoint, float size = 40.0f) {
    Graphics g;
    g.kind = kGraphicsText;
    g.text.text = text;
    g.text.style.font = dejaVuSans();
    g.text.style.size = size;
    g.text.style.kerning = false;
    g.text.style.smartQuotes = false;
    g.text.boxMode = boxMode;
    return g;
}

}  // namespace text_layer_test
