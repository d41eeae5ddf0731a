// The guide references of a text layer: which edges of the text count as its
// left, right, top and bottom for the magnet, the distance read-outs and
// align. The values are those of the layout aids' settings (textH, textTop,
// textBottom).
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/graphics_records.h"

enum TextEdgeH : int32_t {
    kTextEdgeHBox = 0,
    kTextEdgeHLineExtents = 1,
    kTextEdgeHGlyphInk = 2,
};

enum TextEdgeTop : int32_t {
    kTextEdgeTopBox = 0,
    kTextEdgeTopLineBox = 1,
    kTextEdgeTopAscender = 2,
    kTextEdgeTopCapHeight = 3,
    kTextEdgeTopXHeight = 4,
    kTextEdgeTopGlyphInk = 5,
};

enum TextEdgeBottom : int32_t {
    kTextEdgeBottomBox = 0,
    kTextEdgeBottomLineBox = 1,
    kTextEdgeBottomDescender = 2,
    kTextEdgeBottomBaseline = 3,
    kTextEdgeBottomGlyphInk = 4,
};

// The names the panel shows; "" for a value outside the kind's range.
const char* textHName(int32_t value);
const char* textTopName(int32_t value);
const char* textBottomName(int32_t value);

// One kind per edge: horizontal (TextEdgeH), top (TextEdgeTop), bottom
// (TextEdgeBottom). A value outside its range counts as the text box.
struct TextReferences {
    int32_t h = kTextEdgeHBox;
    int32_t top = kTextEdgeTopBox;
    int32_t bottom = kTextEdgeBottomBox;
};

// The box of a layer in its own coordinates at a (fractional) clip frame, with
// the text edges taken by the references. Layers other than text, text with
// every reference "Text box", and text that cannot be laid out give
// graphicsBounds. False only when that plain box is empty.
bool textReferenceBounds(const Graphics& graphics, double frame, const TextReferences& references, float& left,
                         float& top, float& right, float& bottom);

// The process-wide glyph-ink cache (main thread only): how many boxes it holds
// and how many times an ink box was measured rather than found; emptying it.
size_t glyphInkCacheSize();
void clearGlyphInkCache();
uint64_t glyphInkMeasurements();
