// Plain rules of the text layer editor.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/graphics_records.h"
#include "render/style/text_style.h"
#include "render/text/font_metrics.h"

// The layer's name for its text: the first line, cut at a character boundary
// to at most 60 bytes; "Text" when that is empty.
std::string textLayerName(const std::string& text);
// The name of a new numbered item: base, a space and count + 1 ("Animator 4"
// with three present, whatever their names).
std::string numberedName(const std::string& base, size_t count);
// The keys that make a new highlight draw itself on over 1.2 seconds from
// clip frame f: 0 at f and 1 at f + 1.2 s, kept on the clip's last frame
// (on a one-frame clip both fall on frame 0, which then holds 1); cubic
// in-out.
void addDrawOnKeys(KeyTrack& progress, int64_t f, int64_t length, double fps);
// A weight in steps of 50, halves away from zero (425 and 437 give 450).
int32_t roundedWeight(float value);
// The fixed line height that keeps the current spacing: the em size in
// pixels (from the metrics when known, else `size`) times lineSpacing.
float fixedLineHeight(const TextStyle& style, const tyv::FontFileMetrics* metrics);

// The layer-coordinate offset of a new origin cell from the old one over a
// box w by h (cells 0..8 row by row). Under First baseline the layout puts
// the first baseline on the origin whatever the row, so rows move nothing.
struct OriginShift {
    float dx = 0, dy = 0;
};
OriginShift originShift(int32_t oldAnchor, int32_t newAnchor, float w, float h, bool firstBaseline);
// Moves the position at frame f by the shift through the layer's transform
// there, so the text stays where it is on the canvas: a key at f when the
// position is animated, the still value otherwise.
void shiftPositionAt(Graphics& g, const OriginShift& shift, int64_t f, double fps);
