/*
 * Works out names, key frames, weights, line heights and origin moves for text layers, keeping no
 * state between calls. For a change of origin, originShift gives an offset in layer coordinates,
 * and shiftPositionAt carries that offset through the layer's matrix into its position.
 */
#include "gfx_ui/text_edit/text_edit_rules.h"

#include <algorithm>
#include <cmath>

#include "graphics/mat2d.h"
#include "platform/text_trim.h"

namespace {

constexpr size_t kNameBytes = 60;

}  // namespace

std::string textLayerName(const std::string& text) {
    // Without a line break find returns npos, and substr then takes the whole text.
    const std::string firstLine = text.substr(0, text.find('\n'));
    std::string name = utf8Prefix(firstLine, kNameBytes);
    return name.empty() ? std::string("Text") : name;
}

std::string numberedName(const std::string& base, size_t count) { return base + " " + std::to_string(count + 1); }

void addDrawOnKeys(KeyTrack& progress, int64_t f, int64_t length, double fps) {
    constexpr EaseKind kCubicInOut = 11;
    const int64_t last = std::max<int64_t>(length - 1, 0);
    const int64_t from = std::clamp<int64_t>(f, 0, last);
    // At 25 fps a start at frame 10 ends at frame 40, or at 29 in a clip of 30 frames.
    const int64_t to = std::min<int64_t>(from + std::lround(fps * 1.2), last);
    progress.setKey(from, 0.0f, kCubicInOut);
    progress.setKey(to, 1.0f, kCubicInOut);
}

int32_t roundedWeight(float value) { return static_cast<int32_t>(std::lround(value / 50.0f)) * 50; }

float fixedLineHeight(const TextStyle& style, const tyv::FontFileMetrics* metrics) {
    const float em = metrics ? tyv::sizeForHeightReference(style.size, *metrics, style.heightReference) : style.size;
    return em * style.lineSpacing;
}

OriginShift originShift(int32_t oldAnchor, int32_t newAnchor, float w, float h, bool firstBaseline) {
    const int32_t from = std::clamp(oldAnchor, 0, 8), to = std::clamp(newAnchor, 0, 8);
    OriginShift s;
    // Column is cell % 3 and row is cell / 3; from cell 0 to 8 with w = 200, dx is 200.
    s.dx = static_cast<float>(to % 3 - from % 3) * 0.5f * w;
    s.dy = firstBaseline ? 0.0f : static_cast<float>(to / 3 - from / 3) * 0.5f * h;
    return s;
}

void shiftPositionAt(Graphics& g, const OriginShift& shift, int64_t f, double fps) {
    // The matrix is read before the position changes. Its translation is left out because the
    // shift is an offset, not a point.
    const Mat2D m = graphicsTransformAt(g, static_cast<double>(f), fps);
    const float x = g.xf.posX.valueAt(f), y = g.xf.posY.valueAt(f);
    g.xf.posX.setValueAt(f, x + m.a * shift.dx + m.c * shift.dy);
    g.xf.posY.setValueAt(f, y + m.b * shift.dx + m.d * shift.dy);
}
