// The axis labels printed over the scope images: level percentages beside the
// waveforms, code values under the histogram, the parade's channel names and
// the vectorscope's target names.
#include <cmath>
#include <cstdio>

#include "photo_ui/scopes/scope_canvas.h"
#include "photo_ui/scopes/scope_render.h"

namespace {

uint32_t packColour(int r, int g, int b) {
    return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16 | 0xff000000u;
}

// The argument types must match the pattern, since they pass through snprintf's variable
// arguments. Text beyond 63 characters is cut off.
std::string format(const char* pattern, auto... values) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

void waveformLabels(std::vector<ScopeLabel>& labels, int kind, int width, int height, float scale,
                    const float view[4], float textHeight) {
    const WaveformMargins m = waveformMargins(scale);
    const int plotHeight = height - 2 * m.top;
    if (plotHeight <= 0) return;
    const ScopeRange range = scopeViewRangeY(view);
    const float lo = range.lo, hi = range.hi;
    // The two tables run in parallel: kDecimals holds the number of printed decimals for the step
    // at the same index, so change them together.
    constexpr float kSteps[12] = {0.1f, 0.2f, 0.25f, 0.5f, 1, 2, 2.5f, 5, 10, 20, 25, 50};
    constexpr int kDecimals[12] = {2, 1, 2, 1, 0, 0, 1, 0, 0, 0, 0, 0};
    // Pixels per percent of level. With a plot 400 high, the full range, scale 1 and text 14 high,
    // this is 4 and the spacing is 22.4: a step of 5 gives 20 pixels and is too tight, 10 gives 40
    // and is taken. If no step is wide enough, 50 stays.
    const float perStep = plotHeight / std::max(0.0001f, (hi - lo) * 100);
    const float spacing = std::max(1.6f * textHeight, 22 * scale);
    float step = 50;
    int decimals = 0;
    for (int i = 0; i < 12; ++i)
        if (spacing <= perStep * kSteps[i]) {
            step = kSteps[i], decimals = kDecimals[i];
            break;
        }
    // The small tolerance keeps a label that sits right on an end of the view when float rounding
    // puts it a hair outside.
    const int first = static_cast<int>(std::ceil(lo * 100 / step - 0.0001f));
    const int last = static_cast<int>(std::floor(hi * 100 / step + 0.0001f));
    for (int j = first; j <= last; ++j) {
        const float v = j * step;
        // 0 at the top of the plot, where the level is hi, and 1 at the bottom, where it is lo.
        const double rowLevel = 1 - (v / 100.0 - lo) / (hi - lo);
        const bool major = std::fabs(v - 25 * std::round(v / 25)) <= 0.002f;
        labels.push_back({m.left - 5 * scale, static_cast<float>(m.top + scope_draw::nearest(rowLevel * (plotHeight - 1))),
                          format("%.*f", decimals, static_cast<double>(v)),
                          major ? packColour(170, 170, 170) : packColour(120, 120, 120), 1});
    }
    if (kind != kScopeRgbParade) return;
    const int panel = (width - m.left - 1) / 3;
    const char* names[3] = {"R", "G", "B"};
    const uint32_t colours[3] = {packColour(230, 90, 90), packColour(90, 210, 90), packColour(90, 140, 240)};
    for (int j = 0; j < 3; ++j)
        labels.push_back({panel * j + m.left + 1 + 6 * scale, m.top + 0.5f * textHeight, names[j], colours[j], 0});
}

void histogramLabels(std::vector<ScopeLabel>& labels, int width, int height, float scale, const float view[4],
                     float textHeight) {
    const int left = scope_draw::scaled(12, scale), right = left, top = scope_draw::scaled(10, scale);
    const int bottom = scope_draw::scaled(22, scale);
    const float plotWidth = static_cast<float>(width - left - right);
    const ScopeRange range = scopeViewRangeX(view);
    const float lo = range.lo, hi = range.hi;
    int step = 64;
    // Takes the smallest power of two that sets the labels at least 60 scaled pixels apart. For a
    // plot 1000 wide over the full range at scale 1, step 8 gives about 31 pixels and 16 gives
    // about 63, so 16 is used.
    for (int b : {1, 2, 4, 8, 16, 32, 64})
        if (60 * scale <= plotWidth / ((hi - lo) * 255 / b)) {
            step = b;
            break;
        }
    const uint32_t grey = packColour(120, 120, 120);
    for (int value = static_cast<int>(std::ceil(lo * 255 / step)) * step; value <= hi * 255 + 0.01f; value += step) {
        const int e = std::min(255, value);
        const float x = (e / 255.0f - lo) * plotWidth / (hi - lo) + left;
        // Close to the left margin the text starts at x and close to the right one it ends there,
        // so that an end label is not centred across the border.
        const int align = x < left + 10 ? 0 : x > width - right - 10 ? 1 : 2;
        labels.push_back({x, height - bottom / 2.0f, format("%d", e), grey, align});
    }
    if (view[3] > 1.01f)
        labels.push_back({static_cast<float>(width - right), top + 0.6f * textHeight,
                          format("height x%.1f", static_cast<double>(view[3])), grey, 1});
}

void vectorscopeLabels(std::vector<ScopeLabel>& labels, int width, int height, float scale, const float view[4]) {
    const scope_draw::VectorGeometry g = scope_draw::vectorGeometry(width, height, view);
    for (const scope_draw::VectorTarget& t : scope_draw::kVectorTargets) {
        // Dividing by n leaves only the outward direction, so the name stands 14 scaled pixels
        // beyond the target's box, which drawGuides places at the same 0.75. v grows upwards and y
        // downwards, hence the minus signs in y.
        const float n = std::sqrt(t.u * t.u + t.v * t.v);
        const float x = (t.u / n) * 14 * scale + g.scale * t.u * 0.75f + g.cx;
        const float y = g.cy - g.scale * t.v * 0.75f - (t.v / n) * 14 * scale;
        // Zoom and pan can carry a target off the image; its name is then left out.
        if (x < 0 || x > width || y < 0 || y > height) continue;
        labels.push_back({x, y, t.label,
                          packColour(static_cast<int>(t.colour.r), static_cast<int>(t.colour.g),
                                     static_cast<int>(t.colour.b)),
                          2});
    }
}

}  // namespace

// False colour and unknown kinds match no branch and give an empty list.
std::vector<ScopeLabel> buildScopeAxisLabels(int kind, int width, int height, float scale, const float view[4],
                                             float textHeight) {
    std::vector<ScopeLabel> labels;
    if (isWaveformKind(kind)) waveformLabels(labels, kind, width, height, scale, view, textHeight);
    else if (kind == kScopeHistogram) histogramLabels(labels, width, height, scale, view, textHeight);
    else if (kind == kScopeVectorscope) vectorscopeLabels(labels, width, height, scale, view);
    return labels;
}
