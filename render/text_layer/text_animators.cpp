// Text animators and selectors: the share of every glyph, the animated
// properties applied in their fixed order, the tracking shift about the line
// anchor, the group anchors and the glyph transforms.
#include "render/text_layer/text_animators.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_map>

#include "render/vector/outline_modifiers.h"

namespace {

// Turns laid-out text and its animators into a state, a transform and possibly a replacement glyph
// for each glyph. animateGlyphs drives the work: it numbers the glyphs by character, word and
// line, then lets the animators change the glyph states one after another. Tracking shifts, group
// anchors, matrices and shifted fills come after that, since they need the finished sums. A
// glyph's share is combined from its animator's selectors, which evaluate a range shape or noise
// for the unit the glyph belongs to.
constexpr float kPi = 3.14159265358979f;

// Bends a share between 0 and 1 while both ends stay fixed; high works on what low has left. For h
// = 0.5, low = 1 gives 0.25 (the square) and low = -1 about 0.71 (the square root), while high = 1
// gives 0.75 and high = -1 gives 0.25.
float ease(float h, float low, float high) {
    if (low > 0.0f) {
        h = h - (h - h * h) * low;
    } else if (low < 0.0f) {
        h = h - (std::sqrt(std::max(h, 0.0f)) - h) * low;
    }
    if (high > 0.0f) {
        h = h + (1.0f - (1.0f - h) * (1.0f - h) - h) * high;
    } else if (high < 0.0f) {
        h = h - (h - h * h) * (-high);
    }
    return h;
}

bool selectorIsRandomRange(const TextSelector& selector) {
    return selector.type == kSelectorRange && selector.randomize;
}

int32_t basedOnSlot(int32_t basedOn) { return std::clamp(basedOn, 0, 3); }

// The shuffled orders of an animator's randomised range selectors, by index.
std::vector<std::vector<int32_t>> selectorOrders(const TextAnimator& animator, const UnitIndexes& counts) {
    // The outer list runs parallel to the selectors, so index k fits both; a selector that is off
    // or not random keeps an empty order. One set per animator saves a reshuffle for each glyph.
    std::vector<std::vector<int32_t>> orders(animator.selectors.size());
    for (size_t k = 0; k < animator.selectors.size(); ++k) {
        const TextSelector& selector = animator.selectors[k];
        if (selector.on && selectorIsRandomRange(selector)) {
            orders[k] = shuffledOrder(counts.of[basedOnSlot(selector.basedOn)], selector.seed);
        }
    }
    return orders;
}

// Folds the selectors that are on, in list order, into one running value. It stays unclamped until
// the end: two adding selectors of 0.8 and 0.6 and a subtracting one of 0.5 give 1.4, then 0.9,
// where an early clamp would give 0.5.
float shareWithOrders(const TextAnimator& animator, const UnitIndexes& indexes, const UnitIndexes& counts,
                      double frame, double fps, int32_t dimension, const std::vector<std::vector<int32_t>>& orders) {
    bool visited = false;
    float r = 0.0f;
    for (size_t k = 0; k < animator.selectors.size(); ++k) {
        const TextSelector& selector = animator.selectors[k];
        if (!selector.on) continue;
        const int32_t slot = basedOnSlot(selector.basedOn);
        const std::vector<int32_t>* order = selectorIsRandomRange(selector) ? &orders[k] : nullptr;
        const float v = selectorShare(selector, indexes.of[slot], counts.of[slot], frame, fps, dimension, order);
        if (!visited) {
            visited = true;
            // The first selector that is on picks the start value. Subtract, intersect and min
            // begin at a full share, because from 0 a lone intersect would give 0 for every unit;
            // a lone subtract of 0.3 gives 0.7.
            r = selector.mode == kSelectSubtract || selector.mode == kSelectIntersect || selector.mode == kSelectMin
                    ? 1.0f
                    : 0.0f;
        }
        switch (selector.mode) {
        case kSelectAdd: r = r + v; break;
        case kSelectSubtract: r = r - v; break;
        case kSelectIntersect: r = r * v; break;
        case kSelectMin: r = std::min(r, v); break;
        case kSelectMax: r = std::max(r, v); break;
        case kSelectDifference: r = std::fabs(r - v); break;
        default: break;
        }
    }
    if (!visited) return 1.0f;
    return std::clamp(r, -1.0f, 1.0f);
}

// Whether the two dimensions can get different shares.
bool sharesDiffer(const TextAnimator& animator) {
    for (const TextSelector& selector : animator.selectors) {
        // The dimension enters selectorShare through the wiggle seed alone, and locked dimensions
        // drop it there. Without such a selector both axes get one value and animateGlyphs can
        // skip the second pass.
        if (selector.on && selector.type == kSelectorWiggly && !selector.lockDims) return true;
    }
    return false;
}

// An animator's tracks at the frame.
struct AnimatorValues {
    // The order of these fields is the order of the values in sampleAnimator's braced list. A
    // field moved or added in one place alone can put later values into the wrong floats without
    // an error.
    float anchorX, anchorY, posX, posY, scaleX, scaleY, skew, skewAxis, rotation, rotX, rotY, opacity;
    Rgba fill;
    float fillHue, fillSat, fillBright, fillOpacity;
    Rgba stroke;
    float strokeWidth, strokeOpacity, tracking, lineSpacing, lineAnchor, charOffset, blur;
};

AnimatorValues sampleAnimator(const TextAnimator& a, double f) {
    return {a.anchorX.sampleAt(f),     a.anchorY.sampleAt(f),    a.posX.sampleAt(f),
            a.posY.sampleAt(f),        a.scaleX.sampleAt(f),     a.scaleY.sampleAt(f),
            a.skew.sampleAt(f),        a.skewAxis.sampleAt(f),   a.rotation.sampleAt(f),
            a.rotX.sampleAt(f),        a.rotY.sampleAt(f),       a.opacity.sampleAt(f),
            a.fill.sampleAt(f),        a.fillHue.sampleAt(f),    a.fillSat.sampleAt(f),
            a.fillBright.sampleAt(f),  a.fillOpacity.sampleAt(f), a.stroke.sampleAt(f),
            a.strokeWidth.sampleAt(f), a.strokeOpacity.sampleAt(f), a.tracking.sampleAt(f),
            a.lineSpacing.sampleAt(f), a.lineAnchor.sampleAt(f), a.charOffset.sampleAt(f),
            a.blur.sampleAt(f)};
}

// The target's alpha is the strength of the blend and the colour's own alpha stays as it is: a
// target alpha of 0.5 at share 1 moves r, g and b halfway. Negative shares blend nothing.
void blendTowards(Rgba& colour, const Rgba& target, float d) {
    const float k = target.a * std::clamp(d, 0.0f, 1.0f);
    colour.r += (target.r - colour.r) * k;
    colour.g += (target.g - colour.g) * k;
    colour.b += (target.b - colour.b) * k;
}

// Goes from 1 at share 0 to the target at share 1. A negative share works the other way, so a
// target of 0 at share -1 gives 2; the floor keeps a factor from changing the sign.
float fadeFactor(float d, float target) { return std::max(d * (target - 1.0f) + 1.0f, 0.0f); }

// The table order of the properties.
void applyProperties(uint32_t props, const AnimatorValues& v, float d, float e, int32_t line, float em,
                     GlyphAnimState& st) {
    // d weighs horizontal and single-valued properties, e the vertical ones. Each branch builds on
    // what earlier animators left in st. The line anchor bit has no branch here because it acts on
    // whole lines in animateGlyphs.
    auto on = [props](int32_t bit) { return (props >> bit) & 1u; };
    if (on(kAnimAnchor)) {
        st.anchorX += d * v.anchorX;
        st.anchorY += e * v.anchorY;
    }
    if (on(kAnimPosition)) {
        st.offsetX += d * v.posX;
        st.offsetY += e * v.posY;
    }
    if (on(kAnimScale)) {
        // The distance from 1 is what gets weighted, and distances add up: two animators with a
        // scale of 2 at full share give 3, not 4.
        st.scaleX += d * (v.scaleX - 1.0f);
        st.scaleY += e * (v.scaleY - 1.0f);
    }
    if (on(kAnimSkew)) {
        st.skew += d * v.skew;
        st.skewAxis += d * v.skewAxis;
    }
    if (on(kAnimRotation)) st.rotation += d * v.rotation;
    if (on(kAnimOpacity)) st.opacity *= fadeFactor(d, v.opacity);
    if (on(kAnimFillColour)) blendTowards(st.fill, v.fill, d);
    if (on(kAnimFillHue)) st.hueShift += d * v.fillHue;
    if (on(kAnimFillSaturation)) st.satShift += d * v.fillSat / 100.0f;
    if (on(kAnimFillBrightness)) st.brightShift += d * v.fillBright / 100.0f;
    if (on(kAnimFillOpacity)) st.fillOpacity *= fadeFactor(d, v.fillOpacity);
    if (on(kAnimStrokeColour)) blendTowards(st.stroke, v.stroke, d);
    if (on(kAnimStrokeWidth)) st.strokeWidth += d * v.strokeWidth;
    if (on(kAnimStrokeOpacity)) st.strokeOpacity *= fadeFactor(d, v.strokeOpacity);
    if (on(kAnimTracking)) st.tracking += d * v.tracking * em;
    if (on(kAnimLineSpacing)) st.offsetY += static_cast<float>(line) * v.lineSpacing * d;
    if (on(kAnimCharOffset)) {
        // Each animator's step is rounded before it is added, so two steps of 0.4 stay 0. The
        // 64-bit sum cannot overflow before the clamp.
        const int64_t sum = static_cast<int64_t>(st.charOffset) + charOffsetStep(d, v.charOffset);
        st.charOffset = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
    }
    if (on(kAnimBlur)) st.blur += d * v.blur;
    if (on(kAnimRotation3D)) {
        st.rotX += d * v.rotX;
        st.rotY += e * v.rotY;
    }
}

struct Extent {
    float left = 1e30f, right = -1e30f;
    bool counted() const { return left <= right; }
};

int64_t groupKey(int32_t grouping, size_t index, const tyv::PositionedGlyph& g) {
    switch (grouping) {
    // A glyph outside any word forms a group of its own. Its key is negative and unique, so it
    // cannot meet a word number: glyph 4 gets -5.
    case kGroupWord: return g.word >= 0 ? g.word : -1 - static_cast<int64_t>(index);
    case kGroupLine: return g.line;
    case kGroupAll: return 0;
    default: return static_cast<int64_t>(index);
    }
}

}  // namespace

std::vector<int32_t> shuffledOrder(int32_t count, int32_t seed) {
    std::vector<int32_t> order(static_cast<size_t>(std::max(count, 0)));
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
    // This return also keeps count - 1 below from wrapping to a huge unsigned number when the
    // count is 0.
    if (count < 2) return order;
    uint32_t h = 12345u + static_cast<uint32_t>(seed) * 2654435761u;
    for (uint32_t i = static_cast<uint32_t>(count) - 1; i >= 1; --i) {
        h ^= h << 13;
        h ^= h >> 17;
        h ^= h << 5;
        const uint32_t j = h % (i + 1);
        std::swap(order[i], order[j]);
    }
    return order;
}

float rangeShape(int32_t shape, float pos, float lo, float hi, float smoothness) {
    if (shape == kShapeSquare) {
        if (smoothness < 0.5f) {
            // Hard edges give the part of the unit that the range covers, so a sliding range takes
            // units in gradually. A range from 0 to 2.25 gives the unit at pos 2.5 min(2.25, 3) -
            // max(0, 2) = 0.25; a unit outside gets a negative length, clamped to 0.
            return std::clamp(std::min(hi, pos + 0.5f) - std::max(lo, pos - 0.5f), 0.0f, 1.0f);
        }
        const float w = std::max(smoothness / 100.0f, 0.001f);
        return std::clamp((hi - pos) / w + 0.5f, 0.0f, 1.0f) * std::clamp((pos - lo) / w + 0.5f, 0.0f, 1.0f);
    }
    // An almost empty range would divide by nearly 0, so t is put outside 0..1 instead: the ramps
    // become a step at lo, and triangle, round and smooth give 0.
    float t = hi - lo > 1e-4f ? (pos - lo) / (hi - lo) : (pos < lo ? -1.0f : 2.0f);
    const bool inside = t >= 0.0f && t <= 1.0f;
    switch (shape) {
    case kShapeRampUp: return std::clamp(t, 0.0f, 1.0f);
    case kShapeRampDown: return 1.0f - std::clamp(t, 0.0f, 1.0f);
    case kShapeTriangle: return inside ? 1.0f - std::fabs(2.0f * t - 1.0f) : 0.0f;
    case kShapeRound: return inside ? std::sqrt(std::max(1.0f - (2.0f * t - 1.0f) * (2.0f * t - 1.0f), 0.0f)) : 0.0f;
    case kShapeSmooth: return inside ? 0.5f - std::cos(2.0f * kPi * t) / 2.0f : 0.0f;
    default: return 0.0f;
    }
}

float selectorShare(const TextSelector& selector, int32_t unitIndex, int32_t unitCount, double frame, double fps,
                    int32_t dimension, const std::vector<int32_t>* order) {
    if (unitIndex < 0) return 0.0f;
    if (selector.type == kSelectorWiggly) {
        const double seconds = frame / std::max(fps, 1.0);
        const float c = std::clamp(selector.correlation.sampleAt(frame) / 100.0f, 0.0f, 1.0f);
        // At correlation 0 neighbouring units read the noise 0.9 apart; at 100 they read one
        // common point and the whole text wiggles together. A full turn of the spatial phase moves
        // the reading point by 4.
        const float x = selector.spatialPhase.sampleAt(frame) / 360.0f * 4.0f +
                        (1.0f - c) * static_cast<float>(unitIndex) * 0.9f;
        const float y = static_cast<float>(selector.wigglesPerSec.sampleAt(frame) * seconds) +
                        selector.temporalPhase.sampleAt(frame) / 360.0f;
        // Locked dimensions leave the dimension out, so both axes read the same noise. With seed
        // 2, dimension 0 gives 1967 and an unlocked dimension 1 gives 2068.
        const uint32_t seed = (selector.lockDims ? 0u : static_cast<uint32_t>(dimension) * 101u) +
                              static_cast<uint32_t>(selector.seed) * 977u + 13u;
        const float n = valueNoise2D(static_cast<int32_t>(seed), x, y);
        const float lo = selector.minAmount.sampleAt(frame) / 100.0f;
        const float hi = selector.maxAmount.sampleAt(frame) / 100.0f;
        return (hi - lo) * (n + 1.0f) / 2.0f + lo;
    }
    const float offset = selector.offset.sampleAt(frame);
    float s = selector.start.sampleAt(frame) + offset;
    float e = selector.end.sampleAt(frame) + offset;
    // The offset is already part of both ends, so it is scaled with them. For 10 units, start 0,
    // end 50 and offset 20 become 2 and 7.
    if (selector.units == kUnitsPercentage) {
        s *= static_cast<float>(unitCount) / 100.0f;
        e *= static_cast<float>(unitCount) / 100.0f;
    }
    int32_t index = unitIndex;
    if (selector.randomize && order != nullptr && static_cast<size_t>(index) < order->size()) {
        index = (*order)[static_cast<size_t>(index)];
    }
    // Start and end may cross while they animate; sorting them gives rangeShape the lo <= hi it
    // builds on.
    float h = rangeShape(selector.shape, static_cast<float>(index) + 0.5f, std::min(s, e), std::max(s, e),
                         selector.smoothness.sampleAt(frame));
    h = ease(h, selector.easeLow.sampleAt(frame) / 100.0f, selector.easeHigh.sampleAt(frame) / 100.0f);
    return selector.amount.sampleAt(frame) * h / 100.0f;
}

float animatorShare(const TextAnimator& animator, const UnitIndexes& unitIndexes, const UnitIndexes& unitCounts,
                    double frame, double fps, int32_t dimension) {
    return shareWithOrders(animator, unitIndexes, unitCounts, frame, fps, dimension,
                           selectorOrders(animator, unitCounts));
}

void glyphUnitIndexes(const tyv::TextLayout& layout, std::vector<UnitIndexes>& indexes, UnitIndexes& counts) {
    indexes.assign(layout.glyphs.size(), UnitIndexes{});
    counts = UnitIndexes{};
    int32_t largestChar = -1, nonSpaces = 0, word = 0;
    for (size_t i = 0; i < layout.glyphs.size(); ++i) {
        const tyv::PositionedGlyph& g = layout.glyphs[i];
        // Counted before it is read, so a space takes the index of the visible character before
        // it, and a leading space takes 0. The three glyphs of "a b" get 0, 0 and 1, with a count
        // of 2.
        if (!g.space) ++nonSpaces;
        if (g.word >= 0) word = g.word;
        largestChar = std::max(largestChar, g.charIndex);
        indexes[i].of[kBasedOnCharacters] = g.charIndex;
        indexes[i].of[kBasedOnCharactersNoSpaces] = std::max(nonSpaces - 1, 0);
        indexes[i].of[kBasedOnWords] = word;
        indexes[i].of[kBasedOnLines] = g.line;
    }
    counts.of[kBasedOnCharacters] = largestChar + 1;
    counts.of[kBasedOnCharactersNoSpaces] = nonSpaces;
    counts.of[kBasedOnWords] = std::max(layout.wordCount, 1);
    counts.of[kBasedOnLines] = static_cast<int32_t>(layout.lines.size());
}

uint32_t offsetCharacter(uint32_t codePoint, int64_t offset) {
    uint32_t base = 0, size = 0;
    if (codePoint >= '0' && codePoint <= '9') {
        base = '0';
        size = 10;
    } else if (codePoint >= 'A' && codePoint <= 'Z') {
        base = 'A';
        size = 26;
    } else if (codePoint >= 'a' && codePoint <= 'z') {
        base = 'a';
        size = 26;
    } else {
        return codePoint;
    }
    const int64_t n = size;
    // The first remainder keeps the sum small for an offset of any size; adding n lifts a negative
    // result back into the range. For 'b' and -3, 1 - 3 = -2 becomes 24, which is 'y'.
    const int64_t place = ((static_cast<int64_t>(codePoint - base) + offset % n) % n + n) % n;
    return base + static_cast<uint32_t>(place);
}

int32_t charOffsetStep(float share, float charOffset) {
    const double v = std::round(static_cast<double>(share) * static_cast<double>(charOffset));
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::clamp(v, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

// Goes through hue, saturation and value and back. Pure red shifted by 120 degrees lands in sector
// 2 with c = 1 and x = 0, which is pure green. A grey counts as hue 0, so added saturation alone
// tints it red.
Rgba shiftFillColour(const Rgba& fill, float hueShift, float satShift, float brightShift) {
    const float hi = std::max({fill.r, fill.g, fill.b});
    const float lo = std::min({fill.r, fill.g, fill.b});
    const float chroma = hi - lo;
    float hue = 0.0f;
    if (chroma > 1e-6f) {
        if (hi == fill.r) {
            hue = 60.0f * std::fmod((fill.g - fill.b) / chroma, 6.0f);
        } else if (hi == fill.g) {
            hue = 60.0f * ((fill.b - fill.r) / chroma + 2.0f);
        } else {
            hue = 60.0f * ((fill.r - fill.g) / chroma + 4.0f);
        }
    }
    float sat = hi > 0.0f ? chroma / hi : 0.0f;
    float value = std::clamp(hi + brightShift, 0.0f, 1.0f);
    sat = std::clamp(sat + satShift, 0.0f, 1.0f);
    hue = std::fmod(hue + hueShift, 360.0f);
    if (hue < 0.0f) hue += 360.0f;
    if (!(hue >= 0.0f && hue < 360.0f)) hue = 0.0f;  // NaN or rounding up to 360
    const float c = value * sat;
    const float x = c * (1.0f - std::fabs(std::fmod(hue / 60.0f, 2.0f) - 1.0f));
    const float m = value - c;
    float r = 0, g = 0, b = 0;
    // The hue check above keeps the sector in 0..5, and casting a NaN to int would be undefined. c
    // goes to the strongest channel and x to the middle one.
    switch (static_cast<int>(hue / 60.0f)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
    }
    return {r + m, g + m, b + m, fill.a};
}

std::vector<AnimatedGlyph> animateGlyphs(const GfxText& text, const tyv::TextLayout& layout, double frame,
                                         double fps) {
    const size_t n = layout.glyphs.size();
    GlyphAnimState start;
    start.strokeWidth = std::max(text.strokeWidth.sampleAt(frame), 0.0f);
    start.fill = text.fill.sampleAt(frame);
    start.stroke = text.stroke.sampleAt(frame);
    std::vector<AnimatedGlyph> out(n);
    for (AnimatedGlyph& glyph : out) glyph.state = start;
    std::vector<UnitIndexes> indexes;
    UnitIndexes counts;
    glyphUnitIndexes(layout, indexes, counts);

    const int32_t alignment = text.style.alignment;
    float lineAnchor = alignment == 1 ? 0.5f : (alignment == 2 ? 1.0f : 0.0f);
    for (const TextAnimator& animator : text.animators) {
        if (!animator.on || animator.props == 0) continue;
        const AnimatorValues values = sampleAnimator(animator, frame);
        // No share weighs this value. The last animator with the bit set decides for the tracking
        // of them all, because the shifts are worked out after this loop.
        if ((animator.props >> kAnimLineAnchor) & 1u) lineAnchor = std::clamp(values.lineAnchor / 100.0f, 0.0f, 1.0f);
        const std::vector<std::vector<int32_t>> orders = selectorOrders(animator, counts);
        const bool differ = sharesDiffer(animator);
        for (size_t i = 0; i < n; ++i) {
            const float d = shareWithOrders(animator, indexes[i], counts, frame, fps, 0, orders);
            const float e = differ ? shareWithOrders(animator, indexes[i], counts, frame, fps, 1, orders) : d;
            applyProperties(animator.props, values, d, e, layout.glyphs[i].line, layout.em, out[i].state);
        }
    }

    // Tracking shift: each glyph moves by the tracking of those before it in
    // its line, less the line anchor's part of the line's whole growth.
    std::vector<float> shift(n, 0.0f);
    for (const tyv::TextLine& line : layout.lines) {
        const size_t first = static_cast<size_t>(std::max(line.firstGlyph, 0));
        const size_t end = std::min(n, first + static_cast<size_t>(std::max(line.glyphCount, 0)));
        if (first >= end) continue;
        float growth = 0.0f;
        // The last glyph's tracking has nothing after it to push, so it is no growth. Three glyphs
        // tracked by 2 grow the line by 4, and a line anchor of 0.5 gives them shifts of -2, 0 and
        // 2.
        for (size_t i = first; i + 1 < end; ++i) growth += out[i].state.tracking;
        float sum = 0.0f;
        for (size_t i = first; i < end; ++i) {
            shift[i] = sum - lineAnchor * growth;
            sum += out[i].state.tracking;
        }
    }

    const int32_t grouping = std::clamp(text.grouping, 0, 3);
    std::unordered_map<int64_t, Extent> groups;
    for (size_t i = 0; i < n; ++i) {
        const tyv::PositionedGlyph& g = layout.glyphs[i];
        // Spaces at the end of a line would widen the extent and pull its middle away from the
        // visible letters.
        if (grouping != kGroupCharacter && g.space) continue;
        Extent& extent = groups[groupKey(grouping, i, g)];
        extent.left = std::min(extent.left, shift[i] + g.x);
        extent.right = std::max(extent.right, shift[i] + g.x + g.advance);
    }
    const float alignX = text.groupAlignX.sampleAt(frame) / 100.0f;
    const float alignY = text.groupAlignY.sampleAt(frame) / 100.0f;
    const float allBaseline =
        layout.lines.empty() ? 0.0f : (layout.lines.front().baseline + layout.lines.back().baseline) * 0.5f;

    for (size_t i = 0; i < n; ++i) {
        const tyv::PositionedGlyph& g = layout.glyphs[i];
        AnimatedGlyph& glyph = out[i];
        GlyphAnimState& st = glyph.state;
        auto found = groups.find(groupKey(grouping, i, g));
        float left = g.x, right = g.x + g.advance;
        if (found != groups.end() && found->second.counted()) {
            left = found->second.left;
            right = found->second.right;
        }
        const float ax = left + (right - left) * (0.5f + alignX) + st.anchorX;
        const float b = grouping == kGroupAll ? allBaseline : g.baseline;
        const float ay = b + alignY * layout.capHeightPx + st.anchorY;
        // A turn out of the plane is shown as a flat squeeze: 60 degrees halves the size along
        // that axis, and past 90 the cosine is negative and mirrors the glyph.
        const float squeezeX = std::cos(st.rotY * kPi / 180.0f), squeezeY = std::cos(st.rotX * kPi / 180.0f);
        // Read from the right: the anchor moves to the origin, scale, skew and rotation act about
        // it in that order, and the last translation puts it back with the offsets added.
        glyph.transform = Mat2D::translation(ax + st.offsetX + shift[i], ay + st.offsetY) *
                          Mat2D::rotation(st.rotation) * Mat2D::skew(st.skew, st.skewAxis) *
                          Mat2D::scale(st.scaleX * squeezeX, st.scaleY * squeezeY) * Mat2D::translation(-ax, -ay);
        if (st.charOffset != 0 && g.codePoint >= 0) {
            const uint32_t cp = static_cast<uint32_t>(g.codePoint);
            const uint32_t moved = offsetCharacter(cp, st.charOffset);
            if (moved != cp) {
                // The replacement comes from the glyph's own font; if that font does not map the
                // character, the original glyph stays. Advances are not measured again, so
                // neighbours keep their places.
                const int32_t replacement = tyv::glyphIndexOf(g.font, moved);
                if (replacement != 0) glyph.replacement = replacement;
            }
        }
        // This waits for all animators, since a later one may still blend the fill or add to the
        // shifts. An unshifted fill skips the round trip, which would clamp its brightness to 1.
        if (std::fabs(st.hueShift) > 0.001f || std::fabs(st.satShift) > 1e-4f || std::fabs(st.brightShift) > 1e-4f) {
            st.fill = shiftFillColour(st.fill, st.hueShift, st.satShift, st.brightShift);
        }
    }
    return out;
}
