// Highlight bands of text layers: marker-pen stripes between two reference
// lines of the font, behind or in front of the text, revealed over time whole,
// line by line, word by word or character by character.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/graphics_records.h"
#include "render/text/text_layout.h"
#include "render/vector/graphics_renderer.h"

enum HighlightUnit : int32_t { kHighlightWhole = 0, kHighlightLine = 1, kHighlightWord = 2, kHighlightCharacter = 3 };
enum HighlightDirection : int32_t {
    kRevealLeftToRight = 0,
    kRevealRightToLeft = 1,
    kRevealFromCentre = 2,
    kRevealBottomUp = 3,
    kRevealTopDown = 4,
    kRevealFade = 5,
};
enum HighlightOrder : int32_t { kOrderInOrder = 0, kOrderReverse = 1, kOrderRandom = 2 };

// A stretch of one line in layout coordinates.
struct HighlightSegment {
    float x0 = 0, x1 = 0;
    int32_t line = 0;
};

// In line order and, within a line, in glyph order.
std::vector<HighlightSegment> highlightSegments(const tyv::TextLayout& layout, const TextStyle& style, int32_t unit);

// The band a style asks for with its own highlight: one square band per line.
TextHighlight styleHighlight(const TextStyle& style);

// What drawing a band needs: the laid-out text and its style, the frame, the
// text opacity, the layout-to-canvas matrix and the sample to append to.
struct HighlightTarget {
    const tyv::TextLayout* layout = nullptr;
    const TextStyle* style = nullptr;
    double frame = 0;
    float opacity = 1;
    Mat2D toCanvas;
    GraphicsSample* sample = nullptr;
};

// One group per shown segment, into `over` when `front`, else `under`.
void drawHighlight(const TextHighlight& band, bool front, const HighlightTarget& target);
