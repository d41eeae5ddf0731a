// The text part of a text layer: the text box with its style and animated
// size, spacing and colours, the text animators with their selectors, and the
// animated highlights. Plain values; copies are deep.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/style/text_style.h"
#include "timeline/keys/key_track.h"

// An animated colour: four tracks whose property keys are the field name
// followed by ".r", ".g", ".b" and ".a".
struct RgbaTracks {
    KeyTrack r, g, b, a;
    RgbaTracks() = default;
    RgbaTracks(float r0, float g0, float b0, float a0) : r(r0), g(g0), b(b0), a(a0) {}
    // Each track at the fractional frame.
    Rgba sampleAt(double frame) const { return {r.sampleAt(frame), g.sampleAt(frame), b.sampleAt(frame), a.sampleAt(frame)}; }
};

// How the text is laid out in its box (GfxText::boxMode).
enum BoxMode : int32_t { kBoxPoint = 0, kBoxParagraph = 1, kBoxFixed = 2, kBoxFit = 3 };

struct TextSelector {
    int32_t type = 0;  // 0 Range, 1 Wiggly
    bool on = true;
    int32_t mode = 0;     // SelectorMode: Add, Subtract, Intersect, Min, Max, Difference
    int32_t basedOn = 0;  // Characters, Characters excluding spaces, Words, Lines
    int32_t units = 0;    // Percentage, Index
    KeyTrack start{0.0f};
    KeyTrack end{100.0f};
    KeyTrack offset{0.0f};
    KeyTrack amount{100.0f};
    int32_t shape = 0;  // Square, Ramp up, Ramp down, Triangle, Round, Smooth
    KeyTrack smoothness{100.0f};
    KeyTrack easeHigh{0.0f};
    KeyTrack easeLow{0.0f};
    bool randomize = false;
    int32_t seed = 0;
    KeyTrack maxAmount{100.0f};
    KeyTrack minAmount{-100.0f};
    KeyTrack wigglesPerSec{2.0f};
    KeyTrack correlation{50.0f};
    KeyTrack temporalPhase{0.0f};
    KeyTrack spatialPhase{0.0f};
    bool lockDims = false;
};

struct TextAnimator {
    std::string name = "Animator 1";
    bool on = true;
    uint32_t props = 0;  // bit n switches on AnimatorProperty group n
    KeyTrack anchorX{0.0f}, anchorY{0.0f};
    KeyTrack posX{0.0f}, posY{0.0f};
    KeyTrack scaleX{1.0f}, scaleY{1.0f};
    KeyTrack skew{0.0f}, skewAxis{0.0f};
    KeyTrack rotation{0.0f};
    KeyTrack rotX{0.0f}, rotY{0.0f};
    KeyTrack opacity{0.0f};
    RgbaTracks fill{1.0f, 0.0f, 0.0f, 1.0f};
    KeyTrack fillHue{0.0f}, fillSat{0.0f}, fillBright{0.0f}, fillOpacity{0.0f};
    RgbaTracks stroke{1.0f, 0.0f, 0.0f, 1.0f};
    KeyTrack strokeWidth{0.0f}, strokeOpacity{0.0f};
    KeyTrack tracking{0.0f};
    KeyTrack lineSpacing{0.0f};
    KeyTrack lineAnchor{0.0f};
    KeyTrack charOffset{0.0f};
    KeyTrack blur{0.0f};
    std::vector<TextSelector> selectors;
};

struct TextHighlight {
    std::string name = "Highlight";
    bool on = true;
    RgbaTracks color{1.0f, 0.85f, 0.1f, 1.0f};
    KeyTrack opacity{0.55f};
    int32_t top = 2;     // HighlightLine: Em box, Ascender, Cap height, x-height, Baseline, Descender
    int32_t bottom = 4;
    KeyTrack expandTop{8.0f}, expandBottom{8.0f};
    KeyTrack padX{6.0f};
    KeyTrack radius{4.0f};
    KeyTrack skew{0.0f};
    KeyTrack offsetY{0.0f};
    KeyTrack progress{1.0f};
    KeyTrack stagger{0.6f};
    int32_t unit = 1;   // Whole text, Line, Word, Character
    int32_t dir = 0;    // Left to right, Right to left, From the centre, Bottom up, Top down, Fade
    int32_t order = 0;  // In order, Reverse, Random
    bool front = false;
};

struct GfxText {
    std::string text = "Your text";
    TextStyle style;
    int32_t boxMode = kBoxPoint;
    KeyTrack boxW{900.0f};
    KeyTrack boxH{320.0f};
    int32_t vAlign = 0;     // Top, Middle, Bottom, First baseline
    int32_t boxAnchor = 4;  // 0..8 row by row from the top left; 4 Centre
    bool clip = false;
    float minFit = 0.2f;
    bool strokeOverFill = false;
    int32_t grouping = 0;  // Character, Word, Line, All
    KeyTrack groupAlignX{0.0f}, groupAlignY{0.0f};
    KeyTrack sizeScale{1.0f};
    KeyTrack tracking{0.0f};
    KeyTrack lineSpacingAdd{0.0f};
    RgbaTracks fill{1.0f, 1.0f, 1.0f, 1.0f};
    RgbaTracks stroke{0.0f, 0.0f, 0.0f, 1.0f};
    KeyTrack strokeWidth{0.0f};
    std::vector<TextAnimator> animators;
    std::vector<TextHighlight> highlights;
};
