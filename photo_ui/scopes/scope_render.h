// The scope images, drawn on the CPU from the 8-bit graded picture: histogram,
// luma and RGB waveforms, RGB parade, vectorscope and false colour, with the
// axis labels the panels print over them.
#pragma once

#include <cstdint>
#include <vector>

#include "photo_ui/scopes/scope_types.h"

// Draws one scope image into `out` (resized to width x height RGBA8, top row
// first). `src` is srcWidth x srcHeight RGBA8, bottom row first; a null or
// empty source gives an opaque black image. `zones` are the grade's shadow and
// highlight thresholds and feather (0..255), used by the waveform kinds;
// `view` is zoom, pan x, pan y, height zoom. `threads` caps the threads of
// the parallel loops, 0 meaning workerCount(); the image does not depend on it.
void renderScope(int kind, const uint8_t* src, int srcWidth, int srcHeight, std::vector<uint8_t>& out, int width,
                 int height, float scale, const float zones[3], const float view[4], int threads = 0);

// The visible part (lo, hi within 0..1) of the horizontal and vertical axis for
// a view; both use the same zoom. The panels place their overlays with them.
struct ScopeRange {
    float lo = 0, hi = 1;
};
ScopeRange scopeViewRangeX(const float view[4]);
ScopeRange scopeViewRangeY(const float view[4]);

// The waveform layout: the label column's width D and the top and bottom margin T.
struct WaveformMargins {
    int left = 0, top = 0;
};
WaveformMargins waveformMargins(float scale);

// The labels of an image of this kind, size and view; `textHeight` is the
// interface text height in pixels.
std::vector<ScopeLabel> buildScopeAxisLabels(int kind, int width, int height, float scale, const float view[4],
                                             float textHeight);
