/*
 * Turns a font's declared values and the measured outlines of sample letters into metrics stored
 * as fractions of the em. resolveFontMetrics reads font.face and, through measureLetters,
 * font.info, so both must be filled before it runs. sizeForHeightReference and referenceLineOffset
 * then work from the stored fractions alone, so their results mean something only after that step.
 */
#include "render/text/font_metrics.h"

#include <algorithm>
#include <cmath>

#include "render/text/font.h"

namespace tyv {

// Takes the extreme over the letters in font units: the highest top edge, or with `top` false the
// greatest depth below the baseline as a positive number. Each byte is looked up as one code
// point, so `letters` must be ASCII.
LetterMeasure measureLetters(const Font& font, const char* letters, bool top) {
    LetterMeasure result;
    for (const char* c = letters; *c; ++c) {
        const int glyph = stbtt_FindGlyphIndex(&font.info, static_cast<unsigned char>(*c));
        // Glyph 0 means the font lacks the letter; measuring it would mix the placeholder's box
        // into the result.
        if (glyph == 0) continue;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // TrueType glyphs without outline data give no box; a CFF charstring
        // that fails gives 0 and 0 and still counts.
        if (!stbtt_GetGlyphBox(&font.info, glyph, &x0, &y0, &x1, &y1)) continue;
        const int32_t value = top ? y1 : -y0;
        // The first value is taken as it is, so a negative one is not lost to the initial value.
        result.value = result.found ? std::max(result.value, value) : value;
        result.found = true;
    }
    return result;
}

float pickMetricSource(bool hasDeclared, float declared, bool found, float measured, float ratio,
                       uint32_t unitsPerEm, std::string& source) {
    if (found && hasDeclared) {
        // Relative to the larger value, with 1 as the floor so that two zeros do not divide by
        // zero. Declared 700 against measured 600 gives 0.143 and keeps 700; 1400 against 700
        // gives 0.5 and the outline wins.
        const float difference = std::fabs(declared - measured) / std::max({declared, measured, 1.0f});
        if (difference <= 0.15f) {
            source = "declared+outline-confirmed";
            return declared;
        }
        source = "declared+outline-OVERRIDDEN";
        return measured;
    }
    if (found) {
        source = "outline-only";
        return measured;
    }
    if (hasDeclared) {
        source = "declared-only";
        return declared;
    }
    source = "ratio-guess";
    return ratio * static_cast<float>(unitsPerEm);
}

void resolveFontMetrics(Font& font) {
    const FontFaceInfo& face = font.face;
    FontFileMetrics& m = font.metrics;
    font.unitsPerEm = static_cast<int32_t>(face.unitsPerEm);
    const float em = static_cast<float>(face.unitsPerEm);

    const LetterMeasure caps = measureLetters(font, "HBDEFIKLMNOPRSTUVWXYZ", true);
    // A declared height of zero counts as absent. The result is in font units until the division
    // by em.
    m.capHeight = pickMetricSource(face.capHeight > 0, float(face.capHeight), caps.found, float(caps.value), 0.7f,
                                   face.unitsPerEm, m.capHeightSource) / em;
    const LetterMeasure small = measureLetters(font, "acemnorsuvwxz", true);
    m.xHeight = pickMetricSource(face.xHeight > 0, float(face.xHeight), small.found, float(small.value), 0.5f,
                                 face.unitsPerEm, m.xHeightSource) / em;

    // Bit 7 of fsSelection asks for the typographic line metrics, which then take precedence over
    // hhea.
    const bool useTypo = face.hasOs2 && (face.fsSelection & 0x80);
    float ascent = 0, descent = 0;
    if (useTypo) {
        ascent = float(face.typoAscender);
        // The descent is kept as a positive distance whichever sign the file uses: -200 and 200
        // both give 200.
        descent = std::fabs(float(face.typoDescender));
        m.lineSource = "sTypo (font sets USE_TYPO_METRICS)";
    } else if (face.hasHhea) {
        ascent = float(face.hheaAscender);
        descent = std::fabs(float(face.hheaDescender));
        m.lineSource = "hhea";
    } else if (face.hasOs2) {
        ascent = float(face.typoAscender);
        descent = std::fabs(float(face.typoDescender));
        m.lineSource = "sTypo (hhea missing)";
    } else {
        const LetterMeasure tops = measureLetters(font, "bdfhijklt", true);
        const LetterMeasure depths = measureLetters(font, "pqgjy", false);
        ascent = tops.found ? float(tops.value) : 0.8f * em;
        descent = depths.found ? float(depths.value) : 0.2f * em;
        m.lineSource = "none declared";
    }
    m.lineAscent = ascent / em;
    m.lineDescent = descent / em;
    // Prefers hhea even when the typographic values set the line, so ascender and lineAscent can
    // differ.
    m.ascender = (face.hasHhea ? float(face.hheaAscender) : ascent) / em;
    m.descender = descent / em;

    if (face.hasPost) {
        m.underlinePosition = float(face.underlinePosition) / em;
        m.underlineThickness = float(face.underlineThickness) / em;
        m.hasUnderline = face.underlineThickness > 0;
    }
    if (face.hasOs2) {
        m.strikeoutThickness = float(face.strikeoutSize) / em;
        m.strikeoutPosition = float(face.strikeoutPosition) / em;
        m.hasStrikeout = face.strikeoutSize > 0;
    }
    m.unitsPerEm = face.unitsPerEm;
    m.weight = static_cast<int32_t>(face.weightClass);
    m.italic = (face.hasOs2 && (face.fsSelection & 1)) || (face.macStyle & 2) || face.italicAngle != 0;
    // A line height taken from sTypo only because hhea is missing gets no gap.
    m.lineGap = useTypo ? float(face.typoLineGap) / em : face.hasHhea ? float(face.hheaLineGap) / em : 0.0f;
    m.variable = face.hasFvar;
    m.hasKerning = face.hasGpos || face.hasKern;
    m.typoAscender = float(face.typoAscender) / em;
    m.typoDescender = float(face.typoDescender) / em;
    m.hheaAscender = float(face.hheaAscender) / em;
    m.hheaDescender = float(face.hheaDescender) / em;
    m.winAscent = float(face.winAscent) / em;
    m.winDescent = float(face.winDescent) / em;
    m.family = face.family;
    m.subfamily = face.subfamily;
}

float sizeForHeightReference(float size, const FontFileMetrics& metrics, int32_t reference) {
    float metric = 0;
    switch (reference) {
    case kHeightCap: metric = metrics.capHeight; break;
    case kHeightX: metric = metrics.xHeight; break;
    case kHeightAscender: metric = metrics.ascender; break;
    case kHeightLeading: metric = metrics.lineAscent + metrics.lineDescent; break;
    default: return size;
    }
    return metric > 0 ? size / metric : size;
}

// Offsets are positive above the baseline. `bottom` matters only for kLineEm: at size 100,
// lineAscent 0.9 and lineDescent 0.2 give 90 or -20.
float FontFileMetrics::referenceLineOffset(int32_t line, float size, bool bottom) const {
    switch (line) {
    case kLineEm: return bottom ? -lineDescent * size : lineAscent * size;
    case kLineAscender: return ascender * size;
    case kLineCapHeight: return capHeight * size;
    case kLineXHeight: return xHeight * size;
    case kLineDescender: return -descender * size;
    default: return 0;  // the baseline and unknown lines
    }
}

}  // namespace tyv
