// Per-glyph animation of text layers: each animator's properties are applied
// to every glyph in proportion to its share, which its selectors give from a
// range slid across the text or from a wiggle. Nothing is kept between frames.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/graphics_records.h"
#include "render/text/text_layout.h"

// The animator properties: bit n of TextAnimator::props switches on property n.
enum AnimatorProperty : int32_t {
    kAnimAnchor = 0,
    kAnimPosition = 1,
    kAnimScale = 2,
    kAnimSkew = 3,
    kAnimRotation = 4,
    kAnimOpacity = 5,
    kAnimFillColour = 6,
    kAnimFillHue = 7,
    kAnimFillSaturation = 8,
    kAnimFillBrightness = 9,
    kAnimFillOpacity = 10,
    kAnimStrokeColour = 11,
    kAnimStrokeWidth = 12,
    kAnimStrokeOpacity = 13,
    kAnimTracking = 14,
    kAnimLineSpacing = 15,
    kAnimCharOffset = 16,
    kAnimBlur = 17,
    kAnimRotation3D = 18,
    kAnimLineAnchor = 19,
};

enum SelectorType : int32_t { kSelectorRange = 0, kSelectorWiggly = 1 };
enum SelectorMode : int32_t {
    kSelectAdd = 0,
    kSelectSubtract = 1,
    kSelectIntersect = 2,
    kSelectMin = 3,
    kSelectMax = 4,
    kSelectDifference = 5,
};
enum SelectorBasedOn : int32_t {
    kBasedOnCharacters = 0,
    kBasedOnCharactersNoSpaces = 1,
    kBasedOnWords = 2,
    kBasedOnLines = 3,
};
enum SelectorUnits : int32_t { kUnitsPercentage = 0, kUnitsIndex = 1 };
enum SelectorShape : int32_t {
    kShapeSquare = 0,
    kShapeRampUp = 1,
    kShapeRampDown = 2,
    kShapeTriangle = 3,
    kShapeRound = 4,
    kShapeSmooth = 5,
};
enum AnchorGrouping : int32_t { kGroupCharacter = 0, kGroupWord = 1, kGroupLine = 2, kGroupAll = 3 };

// What the animators have made of one glyph; angles in degrees, lengths in
// layout pixels, opacities as factors (1 unchanged).
struct GlyphAnimState {
    float offsetX = 0, offsetY = 0;
    float scaleX = 1, scaleY = 1;
    float rotation = 0, skew = 0, skewAxis = 0;
    float anchorX = 0, anchorY = 0;
    float rotX = 0, rotY = 0;
    float opacity = 1, fillOpacity = 1, strokeOpacity = 1;
    float strokeWidth = 0;
    float tracking = 0;
    float blur = 0;
    int32_t charOffset = 0;
    Rgba fill, stroke;
    float hueShift = 0, satShift = 0, brightShift = 0;
};

// One glyph's animation: its state (fill already shifted in hue, saturation
// and brightness), the transform applied before its layout placement and the
// glyph that replaces it for a character offset (-1: none).
struct AnimatedGlyph {
    GlyphAnimState state;
    Mat2D transform;
    int32_t replacement = -1;
};

// Unit indexes and counts, one per SelectorBasedOn.
struct UnitIndexes {
    int32_t of[4] = {0, 0, 0, 0};
};

std::vector<AnimatedGlyph> animateGlyphs(const GfxText& text, const tyv::TextLayout& layout, double frame,
                                         double fps);
// The share in -1..1 with which an animator affects a glyph.
float animatorShare(const TextAnimator& animator, const UnitIndexes& unitIndexes, const UnitIndexes& unitCounts,
                    double frame, double fps, int32_t dimension);
// `order` (may be null) is the shuffled unit order of a randomised range.
float selectorShare(const TextSelector& selector, int32_t unitIndex, int32_t unitCount, double frame, double fps,
                    int32_t dimension, const std::vector<int32_t>* order);
// `position` is the unit index + 0.5; `low` and `high` in units.
float rangeShape(int32_t shape, float position, float low, float high, float smoothness);
// A permutation of 0..count-1 by a seeded xorshift32 shuffle.
std::vector<int32_t> shuffledOrder(int32_t count, int32_t seed);

// The unit indexes of every glyph and the unit counts of the text.
void glyphUnitIndexes(const tyv::TextLayout& layout, std::vector<UnitIndexes>& indexes, UnitIndexes& counts);
// The character `offset` places further in its own range (0-9, A-Z, a-z),
// wrapping both ways; other characters are returned unchanged.
uint32_t offsetCharacter(uint32_t codePoint, int64_t offset);
// The whole-number character offset of a share times the animator's value,
// rounded half away from 0, held to the int range; 0 when not finite.
int32_t charOffsetStep(float share, float charOffset);
// Hue (degrees), saturation and brightness shifts on r, g, b; alpha kept.
Rgba shiftFillColour(const Rgba& fill, float hueShift, float satShift, float brightShift);
