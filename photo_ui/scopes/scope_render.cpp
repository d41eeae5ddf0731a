// The scope dispatcher and the view rules every kind shares.
#include "photo_ui/scopes/scope_render.h"

#include <algorithm>

#include "photo_ui/scopes/scope_canvas.h"
#include "platform/parallel_for.h"

namespace {

// Keeps the width of the window at 1 / zoom and slides it back when the pan pushes it past an end.
// Zoom 2 with pan 0.4 would show 0.65 to 1.15 and becomes 0.5 to 1. As half is at most 0.5, the
// window fits into 0..1.
ScopeRange viewRange(float zoom, float pan) {
    const float half = 0.5f / std::max(1.0f, zoom);
    const float centre = pan + 0.5f;
    ScopeRange r{centre - half, centre + half};
    if (r.lo < 0) r = {0, 2 * half};
    else if (r.hi > 1) r = {1 - 2 * half, 1};
    return r;
}

}  // namespace

ScopeRange scopeViewRangeX(const float view[4]) { return viewRange(view[0], view[1]); }
ScopeRange scopeViewRangeY(const float view[4]) { return viewRange(view[0], view[2]); }

WaveformMargins waveformMargins(float scale) { return {scope_draw::scaled(46, scale), scope_draw::scaled(10, scale)}; }

void renderScope(int kind, const uint8_t* src, int srcWidth, int srcHeight, std::vector<uint8_t>& out, int width,
                 int height, float scale, const float zones[3], const float view[4], int threads) {
    if (width <= 0 || height <= 0) {
        out.clear();
        return;
    }
    // Must come before the canvas is made, which keeps the raw data pointer: a later resize could
    // move the buffer away from it.
    out.resize(static_cast<size_t>(width) * height * 4);
    const scope_draw::Canvas canvas{out.data(), width, height};
    if (!src || srcWidth <= 0 || srcHeight <= 0) {
        canvas.fillBlack();
        return;
    }
    if (kind < kScopeHistogram || kind > kScopeFalseColor) return;
    // Resolved before drawing because the histogram and the vectorscope size their per-part tables
    // by this count.
    if (threads <= 0) threads = workerCount();
    canvas.fillBlack();
    const scope_draw::Source source{src, srcWidth, srcHeight};
    switch (kind) {
    case kScopeHistogram:
        scope_draw::drawHistogram(canvas, source, scale, view, threads);
        break;
    case kScopeVectorscope:
        scope_draw::drawVectorscope(canvas, source, view, threads);
        break;
    case kScopeFalseColor:
        scope_draw::drawFalseColour(canvas, source, view, threads);
        break;
    // After the range check above only the waveform kinds get here. The zone overlay is drawn
    // second, onto the finished waveform.
    default:
        scope_draw::drawWaveform(kind, canvas, source, scale, view, threads);
        scope_draw::drawZoneOverlay(canvas, scale, zones, view);
        break;
    }
}
