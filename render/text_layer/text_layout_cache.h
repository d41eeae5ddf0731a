// The layouts by which text layers are measured (their box and the guide
// references), laid out once per change rather than once per question. A
// layout is remembered with everything layoutTextClip reads at its frame: the
// text, the style, the default font, the box mode, vertical alignment, anchor
// and smallest fit, and the values the size, tracking, box width and height
// and extra line spacing take at the frame. Asking again while none of them
// changed lays nothing out, so an interface frame that shows the box of an
// unchanged 100,000-byte text costs a comparison of the text, not its layout.
// Main thread only, as the rest of the text layers.
#pragma once

#include <cstddef>
#include <memory>

#include "graphics/graphics_records.h"
#include "render/text/text_layout.h"

struct MeasuredTextLayout {
    bool ok = false;  // what layoutTextClip answered
    tyv::TextLayout layout;
    // The glyph ink box in layout coordinates, measured the first time a
    // caller needs it (inkMeasured), then kept with the layout.
    bool inkMeasured = false;
    float inkX0 = 1e9f, inkY0 = 1e9f, inkX1 = -1e9f, inkY1 = -1e9f;
};

// The layout of the text at the (fractional) clip frame, from the cache when
// its inputs are unchanged, else laid out and remembered. Never null. The
// least recently used layouts are let go past 8 of them or past 200,000
// glyphs in all (the newest always stays).
std::shared_ptr<MeasuredTextLayout> measuredTextLayout(const GfxText& text, double frame);

// How many layouts the cache holds; empties it (for tests and benchmarks
// that compare with a fresh layout).
size_t measuredTextLayoutCount();
void clearMeasuredTextLayouts();
