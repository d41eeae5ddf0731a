// The resolved vertical metrics of a font, in em, with a provenance text for
// each choice: cap height and x-height measured on the outlines and checked
// against the declared values, line metrics picked by the OpenType rules.
// Also the two conversions renderers and panels use: the em size for a wanted
// height, and the height of a named reference line.
#pragma once

#include <cstdint>
#include <string>

#include "render/style/text_style.h"

namespace tyv {

class Font;

// Lengths are em (font units / units per em), positive upwards; the descender
// values are depths, positive below the baseline.
struct FontFileMetrics {
    float capHeight = 0.7f;
    float xHeight = 0.5f;
    float ascender = 0.8f;     // the "ascender" reference
    float descender = 0.2f;    // depth
    float lineAscent = 0.8f;   // of the chosen line metrics
    float lineDescent = 0.2f;  // depth, of the chosen line metrics
    bool hasUnderline = false;
    bool hasStrikeout = false;
    float underlinePosition = 0;  // negative below the baseline
    float underlineThickness = 0;
    float strikeoutPosition = 0;
    float strikeoutThickness = 0;
    std::string capHeightSource;
    std::string xHeightSource;
    std::string lineSource;
    uint32_t unitsPerEm = 1000;
    int32_t weight = 400;
    bool italic = false;
    float lineGap = 0;
    bool variable = false;    // the font has an fvar table
    bool hasKerning = false;  // GPOS or kern
    float typoAscender = 0, typoDescender = 0;  // as declared (signed)
    float hheaAscender = 0, hheaDescender = 0;
    float winAscent = 0, winDescent = 0;
    std::string family, subfamily;

    // Height of a reference line above the baseline, in pixels, for a text of
    // em size `size`; `bottom` says the line is the lower edge of a band.
    float referenceLineOffset(int32_t line, float size, bool bottom) const;
};

// The largest top (or depth, when `top` is false) in font units over the
// glyphs of `letters` that the font maps and that have an outline.
struct LetterMeasure {
    bool found = false;
    int32_t value = 0;
};
LetterMeasure measureLetters(const Font& font, const char* letters, bool top);

// A declared value checked against a measured one: the value in font units,
// and its provenance in `source`.
float pickMetricSource(bool hasDeclared, float declared, bool found, float measured, float ratio,
                       uint32_t unitsPerEm, std::string& source);

// Fills font.metrics and font.unitsPerEm from font.face and the glyphs. Run
// once by loadFont for every font that loads.
void resolveFontMetrics(Font& font);

// The em size, in pixels, at which the chosen height of the font measures
// `size` pixels (a HeightReference); unchanged for em and unknown references
// and when the metric is not above 0.
float sizeForHeightReference(float size, const FontFileMetrics& metrics, int32_t reference);

}  // namespace tyv
