/*
 * Turns marked-up text into positioned glyphs and turns single glyphs into polylines or boxes.
 * layoutText resolves the fonts and the em size into a LayoutContext, has buildLineBlock parse,
 * transform, break and measure the text, lets placeLines set positions, and then writes one record
 * per line and per character. Breaking, measuring and hanging all take their widths from
 * glyphPenStep and kerningAdvance, so a change to either moves line breaks and positions together.
 * glyphOutlines and glyphControlBox work apart from this, on a font and glyph index such as a
 * layout holds.
 */
#include "render/text/text_layout.h"

#include <algorithm>
#include <cmath>

#include "render/text/font_cache.h"

namespace tyv {

// Takes over the laid-out content but leaves the target's own origin, box edges and lineSpacingAdd
// as they were, so assigning a fresh layout does not move text already placed. A new field has to
// be added here by hand, or it is not carried over.
TextLayout& TextLayout::operator=(TextLayout&& other) noexcept {
    const float keep[] = {originX, originY, boxLeft, boxTop, boxRight, boxBottom, lineSpacingAdd};
    ok = other.ok;
    metrics = std::move(other.metrics);
    em = other.em;
    lineHeight = other.lineHeight;
    capHeightPx = other.capHeightPx;
    xHeightPx = other.xHeightPx;
    ascenderPx = other.ascenderPx;
    descenderPx = other.descenderPx;
    topExtent = other.topExtent;
    bottomExtent = other.bottomExtent;
    padX = other.padX;
    padY = other.padY;
    width = other.width;
    height = other.height;
    contentWidth = other.contentWidth;
    glyphs = std::move(other.glyphs);
    lines = std::move(other.lines);
    wordCount = other.wordCount;
    originX = keep[0];
    originY = keep[1];
    boxLeft = keep[2];
    boxTop = keep[3];
    boxRight = keep[4];
    boxBottom = keep[5];
    lineSpacingAdd = keep[6];
    return *this;
}

namespace {

// In U+0100-U+017F the capital of a case pair is the even code point, except
// in U+0139-U+0148 and U+0179-U+017E where it is the odd one.
bool latinExtendedCapital(uint32_t c) {
    // Example: U+0139 is odd and a capital, its small letter is U+013A; outside the two ranges
    // U+0100 is the capital and U+0101 the small letter.
    const bool oddCapitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    return oddCapitals ? (c & 1u) != 0 : (c & 1u) == 0;
}

uint32_t toLowerCodePoint(uint32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xDE) ||
        (c >= 0x391 && c <= 0x3A9) || (c >= 0x410 && c <= 0x42F))
        return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    if (c == 0x178) return 0xFF;
    if (c >= 0x100 && c <= 0x17F) {
        // These four have no partner next to them in the block, so the even/odd rule would turn
        // them into unrelated letters.
        if (c == 0x130 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        return latinExtendedCapital(c) ? c + 1 : c;
    }
    return c;
}

// Digits count as word characters, so capitalizing leaves "3rd" alone instead of making it "3Rd".
bool capitalizeWordChar(uint32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x1FFF);
}

bool isSpaceLike(uint32_t c) { return c == '\t' || c == ' ' || c == 0xA0; }

// Pen steps of the characters with kerning between neighbours: offsets[k] is
// the pen before character k, the last entry the total.
void measureOffsets(const LayoutContext& context, const std::vector<StyledChar>& chars,
                    std::vector<float>& offsets) {
    offsets.assign(chars.size() + 1, 0.0f);
    float pen = 0;
    for (size_t k = 0; k < chars.size(); ++k) {
        offsets[k] = pen;
        pen += glyphPenStep(context, chars[k]);
        // Kerning is added to the step of the left character, so the difference of two
        // neighbouring offsets already contains it.
        if (k + 1 < chars.size()) pen += kerningAdvance(context, chars[k], chars[k + 1]);
    }
    offsets[chars.size()] = pen;
}

// Only U+0020 is trimmed; tabs and no-break spaces stay and keep their width.
void trimSpaces(std::vector<StyledChar>& chars, bool leading) {
    while (!chars.empty() && chars.back().codePoint == ' ') chars.pop_back();
    if (leading) {
        size_t first = 0;
        while (first < chars.size() && chars[first].codePoint == ' ') ++first;
        chars.erase(chars.begin(), chars.begin() + static_cast<std::ptrdiff_t>(first));
    }
}

// The hang is a share of the glyph itself, so the letter spacing that glyphPenStep adds is taken
// out again.
float penStepOfOwn(const LayoutContext& context, const StyledChar& ch) {
    return glyphPenStep(context, ch) - context.em * context.style->charSpace;
}

}  // namespace

uint32_t toUpperCodePoint(uint32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        return latinExtendedCapital(c) ? c : c - 1;
    }
    // U+03C2, the final sigma, is left out because 32 below it lies no letter; its capital is the
    // one that U+03C3 maps to.
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 32;
    if (c >= 0x430 && c <= 0x44F) return c - 32;
    if (c >= 0x450 && c <= 0x45F) return c - 80;
    return c;
}

// The share of a character's own width that may stand outside the text edge when optical margins
// are on: a full stop 10 px wide hangs by 7 px, a hyphen of that width by 5 px.
float hangFraction(uint32_t c) {
    switch (c) {
    case 0x22: case 0x27: case 0x2D: case 0x2013: case 0x2018: case 0x2019: case 0x201C: case 0x201D:
    case 0x2022:
        return 0.5f;
    case 0x2C: case 0x2E: return 0.7f;
    case 0x2014: return 0.3f;
    default: return 0.0f;
    }
}

void applyTextTransform(std::vector<StyledChar>& chars, int32_t transform) {
    if (transform == 1) {
        for (StyledChar& ch : chars) ch.codePoint = toUpperCodePoint(ch.codePoint);
    } else if (transform == 2) {
        for (StyledChar& ch : chars) ch.codePoint = toLowerCodePoint(ch.codePoint);
    } else if (transform == 3) {
        // Only the first character of a run of word characters is raised; the others keep their
        // case, so "aBC-d" becomes "ABC-D".
        bool inRun = false;
        for (StyledChar& ch : chars) {
            const bool word = capitalizeWordChar(ch.codePoint);
            if (word && !inRun) ch.codePoint = toUpperCodePoint(ch.codePoint);
            inRun = word;
        }
    }
}

int32_t glyphIndexOf(const Font* font, uint32_t codePoint) {
    // Index 0 is the font's missing glyph, so 0 also serves as "not found" here. The range test
    // comes before the cast to int, which a larger value could turn negative.
    if (!font || !font->loaded || codePoint > 0x10FFFF) return 0;
    return stbtt_FindGlyphIndex(&font->info, static_cast<int>(codePoint));
}

// Tries the style's font, then the fallback font. If neither maps the character, the result is
// glyph 0 of the style's font, so its missing-glyph box gives the width.
GlyphChoice chooseGlyph(const LayoutContext& context, uint32_t lookup) {
    const Font* font = context.font.get();
    const int32_t glyph = glyphIndexOf(font, lookup);
    if (glyph != 0) return {font, glyph};
    const Font* fallback = context.fallback.get();
    if (fallback && fallback != font) {
        const int32_t other = glyphIndexOf(fallback, lookup);
        if (other != 0) return {fallback, other};
    }
    return {font, 0};
}

float glyphAdvance(const LayoutContext& context, uint32_t codePoint) {
    const GlyphChoice choice = chooseGlyph(context, codePoint == 0xA0 ? 32u : codePoint);
    if (!choice.font || !choice.font->loaded) return 0.0f;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&choice.font->info, choice.glyph, &advance, &bearing);
    float px = static_cast<float>(advance) * context.em / static_cast<float>(std::max(choice.font->unitsPerEm, 1));
    // Word spacing is a percentage of the space's advance: 250 units of 1000 at em 20 give 5 px,
    // and 120 percent makes that 6 px.
    if (codePoint == ' ' || codePoint == 0xA0) px *= context.style->wordSpaceDesired / 100.0f;
    return px;
}

// Extra thickness in pixels for a weight the font lacks, 0 if the font is heavy enough. The bold
// flag raises the wanted weight to at least 700 and never lowers it. Example: 700 wanted from a
// 400 font at em 50 gives 300 * 50 / 100 * 0.008 = 1.2 px.
float syntheticBold(const LayoutContext& context, uint8_t flags) {
    int32_t wanted = context.style->weight;
    if (flags & kCharBold) wanted = std::max(wanted, 700);
    const int32_t fontWeight = context.font ? context.font->metrics.weight : 400;
    if (wanted <= fontWeight) return 0.0f;
    return static_cast<float>(std::min(wanted - fontWeight, 500)) * context.em / 100.0f * 0.008f;
}

// The pen moves on by the advance, the letter spacing (a share of em) and a little more than the
// added boldness, so thickened glyphs do not run together. The spacing is also added after the
// last character of a line; buildLineBlock takes it off the width.
float glyphPenStep(const LayoutContext& context, const StyledChar& ch) {
    return context.em * context.style->charSpace + glyphAdvance(context, ch.codePoint) +
           1.2f * syntheticBold(context, ch.flags);
}

float kerningAdvance(const LayoutContext& context, const StyledChar& a, const StyledChar& b) {
    if (!context.style->kerning) return 0.0f;
    const GlyphChoice first = chooseGlyph(context, a.codePoint);
    const GlyphChoice second = chooseGlyph(context, b.codePoint);
    // Glyph indices mean something only within one font, so a pair split between the main and the
    // fallback font gets no kerning.
    if (first.font != second.font || first.glyph == 0 || second.glyph == 0 || !first.font) return 0.0f;
    const int kern = stbtt_GetGlyphKernAdvance(&first.font->info, first.glyph, second.glyph);
    return static_cast<float>(kern) * context.em / static_cast<float>(std::max(first.font->unitsPerEm, 1));
}

// Greedy line breaking. Each newline ends a paragraph and each paragraph gives at least one line,
// so the result is never empty. Breaks fall only at U+0020; a word wider than the width stays
// whole on its own line.
std::vector<WrappedLine> breakLines(const LayoutContext& context, const std::vector<StyledChar>& chars,
                                    float width, bool noWrap, float firstIndent) {
    std::vector<WrappedLine> lines;
    auto emit = [&](std::vector<StyledChar> line, bool leading) {
        trimSpaces(line, leading);
        WrappedLine wrapped;
        wrapped.chars = std::move(line);
        lines.push_back(std::move(wrapped));
    };
    size_t start = 0;
    // The test is <= so that text ending in a newline gets its empty last line, and empty text
    // gets one empty line.
    while (start <= chars.size()) {
        size_t end = start;
        while (end < chars.size() && chars[end].codePoint != '\n') ++end;
        const std::vector<StyledChar> paragraph(chars.begin() + static_cast<std::ptrdiff_t>(start),
                                                chars.begin() + static_cast<std::ptrdiff_t>(end));
        const size_t before = lines.size();
        if (paragraph.empty() || noWrap) {
            // Lines that are not wrapped keep their leading spaces, unlike wrapped ones.
            emit(paragraph, false);
        } else {
            // The current line with its pen width (no kerning after its last
            // character) and the width up to its last character that is not a
            // space, kept as characters are appended.
            std::vector<StyledChar> current;
            float penWidth = 0, shownWidth = 0;
            bool hasText = false;
            auto append = [&](const StyledChar& ch) {
                if (!current.empty()) penWidth += kerningAdvance(context, current.back(), ch);
                penWidth += glyphPenStep(context, ch);
                current.push_back(ch);
                if (ch.codePoint != ' ') {
                    shownWidth = penWidth;
                    hasText = true;
                }
            };
            size_t i = 0;
            while (true) {
                size_t wordEnd = i;
                while (wordEnd < paragraph.size() && paragraph[wordEnd].codePoint != ' ') ++wordEnd;
                // The width is tested only once the line has text, so an overlong first word is
                // accepted instead of producing an empty line before it.
                if (hasText) {
                    // The candidate (line plus word) without its trailing spaces.
                    float candidate = shownWidth;
                    if (wordEnd > i) {
                        candidate = penWidth + kerningAdvance(context, current.back(), paragraph[i]);
                        for (size_t k = i; k < wordEnd; ++k) {
                            candidate += glyphPenStep(context, paragraph[k]);
                            if (k + 1 < wordEnd) candidate += kerningAdvance(context, paragraph[k], paragraph[k + 1]);
                        }
                    }
                    // The indent narrows only the very first line of the text, not the first line
                    // of each paragraph.
                    const float indent = lines.empty() ? firstIndent : 0.0f;
                    // Example: a line of 60, a space of 10 and a word of 50 make 120; at width 100
                    // the word starts a new line, at width 120 it still fits.
                    if (candidate > width - indent) {
                        emit(std::move(current), true);
                        // A moved-from vector has unspecified content, so it is cleared before it
                        // is filled again.
                        current.clear();
                        penWidth = shownWidth = 0;
                        hasText = false;
                    }
                }
                for (size_t k = i; k < wordEnd; ++k) append(paragraph[k]);
                if (wordEnd >= paragraph.size()) break;
                append({' ', paragraph[wordEnd].flags, -1});
                i = wordEnd + 1;
            }
            // A paragraph made only of spaces still gives one line, but spaces left over after a
            // break do not add another.
            if (hasText || lines.size() == before) emit(std::move(current), true);
        }
        lines.back().paragraphEnd = true;
        if (end >= chars.size()) break;
        start = end + 1;
    }
    if (lines.empty()) lines.emplace_back();
    return lines;
}

// Prepares everything that does not depend on the final position. Case changes and smart quotes
// run before breaking because they change glyphs and so widths.
LineBlock buildLineBlock(const LayoutContext& context, const std::string& text, float maxWidth, float padX,
                         float scale) {
    const TextStyle& style = *context.style;
    LineBlock block;
    block.chars = parseMarkup(text);
    applyTextTransform(block.chars, style.textTransform);
    if (style.smartQuotes) {
        std::vector<uint32_t> codes(block.chars.size());
        for (size_t k = 0; k < codes.size(); ++k) codes[k] = block.chars[k].codePoint;
        applySmartQuotes(codes);
        for (size_t k = 0; k < codes.size(); ++k) block.chars[k].codePoint = codes[k];
    }
    block.wordCount = numberWords(block.chars);
    block.indent = style.alignment == 0 ? style.firstLineIndent * scale : 0.0f;
    // Padding wider than the box would make this negative; the floor of 1 px then puts each word
    // on its own line.
    block.wrap = std::max(maxWidth - 2.0f * padX, 1.0f);
    block.lines = breakLines(context, block.chars, block.wrap, style.noWrap, block.indent);
    if (style.balance && !style.noWrap && block.lines.size() >= 2) {
        const size_t count = block.lines.size();
        // Bisection for the narrowest width that needs no more lines than the full width did. hi
        // is always a width that met this, which is why the final break uses hi. After 14 halvings
        // a start of 800 px is down to about 0.05 px.
        float lo = 1.0f, hi = block.wrap;
        for (int step = 0; step < 14; ++step) {
            const float mid = (lo + hi) / 2.0f;
            if (breakLines(context, block.chars, mid, false, block.indent).size() > count) lo = mid;
            else hi = mid;
        }
        block.lines = breakLines(context, block.chars, hi, false, block.indent);
    }
    float widest = 0;
    for (size_t j = 0; j < block.lines.size(); ++j) {
        WrappedLine& line = block.lines[j];
        measureOffsets(context, line.chars, line.offsets);
        line.width = line.chars.empty() ? 0.0f : line.offsets.back() - context.em * style.charSpace;
        line.hangLeft = line.hangRight = 0;
        if (style.opticalMargin && !line.chars.empty()) {
            line.hangLeft = hangFraction(line.chars.front().codePoint) * penStepOfOwn(context, line.chars.front());
            // A lone character already hangs on the left; hanging it on the right as well would
            // count it twice.
            if (line.chars.size() >= 2)
                line.hangRight = hangFraction(line.chars.back().codePoint) * penStepOfOwn(context, line.chars.back());
        }
        widest = std::max(widest, line.width - line.hangLeft - line.hangRight + (j == 0 ? block.indent : 0.0f));
    }
    // With a wrap width of 200, a widest line of 150 gives 200, or 150 when the box fits its text;
    // a widest line of 240 gives 240 in both cases.
    block.contentWidth = (style.boxFitText || widest > block.wrap) ? widest : block.wrap;
    return block;
}

// Sets x and baseline of each line, and stretches justified ones. Needs contentWidth and the
// offsets from buildLineBlock, and changes the offsets in place.
void placeLines(const LayoutContext& context, LineBlock& block, float left, float firstBaseline,
                float lineHeight) {
    const TextStyle& style = *context.style;
    for (size_t j = 0; j < block.lines.size(); ++j) {
        WrappedLine& line = block.lines[j];
        const float slack = block.contentWidth - (line.width - line.hangLeft - line.hangRight);
        const float indent = j == 0 ? block.indent : 0.0f;
        float offset = indent;
        if (style.alignment == 1) offset = slack / 2.0f;
        else if (style.alignment == 2) offset = slack;
        // Moving left by the hang puts the punctuation outside the edge and the rest of the line
        // flush with it.
        line.x = left + offset - line.hangLeft;
        line.baseline = firstBaseline + static_cast<float>(j) * lineHeight;
        // The last line of a paragraph keeps its natural spacing.
        if (style.alignment == 3 && !line.paragraphEnd) {
            const auto spaces = std::count_if(line.chars.begin(), line.chars.end(),
                                              [](const StyledChar& c) { return c.codePoint == ' '; });
            const float share = slack - indent;
            if (spaces > 0 && share > 0) {
                const float step = share / static_cast<float>(spaces);
                float shift = 0;
                for (size_t k = 0; k < line.chars.size(); ++k) {
                    // A space is shifted before its own step is added, so it stays where it is and
                    // grows to the right. With 12 px to share over 3 spaces, the text after them
                    // moves by 4, 8 and 12 px.
                    line.offsets[k] += shift;
                    if (line.chars[k].codePoint == ' ') shift += step;
                }
                line.offsets.back() += shift;
                line.width += share;
            }
        }
    }
}

// The context points at the caller's style, which must outlive it. A missing fallback font is
// accepted, since chooseGlyph checks for it; a missing main font is not.
bool makeLayoutContext(const TextStyle& style, float scale, LayoutContext& context) {
    context.style = &style;
    context.font = resolveFont(style.font);
    if (!context.font) return false;
    context.fallback = resolveFont("");
    // Example: a size of 70 px measured on a cap height of 0.7 em gives an em of 100 px. The floor
    // keeps em positive for tiny sizes.
    context.em = std::max(sizeForHeightReference(style.size * scale, context.font->metrics, style.heightReference), 1.0f);
    return true;
}

// Without a font the result comes back before ok is set, so callers can tell a failed layout from
// an empty text, which still has one line.
TextLayout layoutText(const TextStyle& style, const std::string& text, float maxWidth, float scale) {
    TextLayout layout;
    LayoutContext context;
    if (!makeLayoutContext(style, scale, context)) return layout;
    const FontFileMetrics& metrics = context.font->metrics;
    const float em = context.em;
    layout.em = em;
    layout.lineHeight = style.leading > 0 ? style.leading * scale : em * style.lineSpacing;
    layout.padX = style.paddingX * scale;
    layout.padY = style.paddingY * scale;
    LineBlock block = buildLineBlock(context, text, maxWidth, layout.padX, scale);
    layout.wordCount = block.wordCount;
    layout.capHeightPx = em * metrics.capHeight;
    layout.xHeightPx = em * metrics.xHeight;
    layout.ascenderPx = em * metrics.ascender;
    layout.descenderPx = em * metrics.descender;
    layout.topExtent = metrics.referenceLineOffset(style.boxTopRef, em, false);
    // The reference offset is a height above the baseline; the sign is turned so that bottomExtent
    // is a depth.
    layout.bottomExtent = -metrics.referenceLineOffset(style.boxBottomRef, em, true);
    layout.contentWidth = block.contentWidth;
    layout.width = 2.0f * layout.padX + layout.contentWidth;
    layout.height = static_cast<float>(block.lines.size() - 1) * layout.lineHeight + layout.topExtent +
                    layout.bottomExtent + 2.0f * layout.padY;
    layout.metrics = metrics;
    // The baseline offset moves the text inside the box; the height computed above does not
    // include it.
    placeLines(context, block, layout.padX, layout.padY + layout.topExtent + style.baselineOffset * scale,
               layout.lineHeight);

    int32_t charIndex = 0;
    const bool fontItalic = metrics.italic;
    for (size_t j = 0; j < block.lines.size(); ++j) {
        const WrappedLine& line = block.lines[j];
        TextLine record;
        record.x = line.x;
        record.width = line.width;
        record.baseline = line.baseline;
        record.hangLeft = line.hangLeft;
        record.hangRight = line.hangRight;
        record.firstGlyph = static_cast<int32_t>(layout.glyphs.size());
        record.glyphCount = static_cast<int32_t>(line.chars.size());
        record.paragraphEnd = line.paragraphEnd;
        layout.lines.push_back(record);
        for (size_t k = 0; k < line.chars.size(); ++k) {
            const StyledChar& ch = line.chars[k];
            // Tabs and no-break spaces are drawn with the space glyph, while codePoint keeps the
            // real character.
            const uint32_t lookup = (ch.codePoint == 0xA0 || ch.codePoint == '\t') ? 32u : ch.codePoint;
            const GlyphChoice choice = chooseGlyph(context, lookup);
            PositionedGlyph glyph;
            glyph.codePoint = static_cast<int32_t>(ch.codePoint);
            glyph.glyph = choice.glyph;
            glyph.font = choice.font;
            glyph.x = line.x + line.offsets[k];
            glyph.baseline = line.baseline;
            // Taken from the offsets after placeLines, so it includes kerning and justification.
            // offsets has one entry more than chars, which makes k + 1 valid for the last
            // character.
            glyph.advance = line.offsets[k + 1] - line.offsets[k];
            glyph.scale = em / static_cast<float>(std::max(choice.font->unitsPerEm, 1));
            glyph.bold = syntheticBold(context, ch.flags);
            // A font that is already italic must not be slanted a second time.
            glyph.italic = (style.italic || (ch.flags & kCharItalic)) && !fontItalic;
            glyph.underline = (ch.flags & kCharUnderline) != 0;
            glyph.space = isSpaceLike(ch.codePoint);
            glyph.line = static_cast<int32_t>(j);
            glyph.word = ch.word;
            glyph.charIndex = charIndex++;
            layout.glyphs.push_back(glyph);
        }
        // Each line end uses up one index: lines "ab" and "c" get 0, 1 and 3. Trimmed spaces are
        // not counted.
        ++charIndex;
    }
    layout.ok = true;
    return layout;
}

// Appends the glyph's contours to out as flat x, y lists, with curves cut into straight pieces.
// Points are transformed first, so tolerance is in output units.
void glyphOutlines(const Font* font, int32_t glyph, const OutlineMatrix& m, float tolerance, GlyphContours& out) {
    if (!font || !font->loaded || glyph == 0) return;
    // The floor avoids a division by zero and needlessly fine curves.
    tolerance = std::max(tolerance, 0.05f);
    stbtt_vertex* vertices = nullptr;
    const int count = stbtt_GetGlyphShape(&font->info, glyph, &vertices);
    if (count <= 0 || !vertices) {
        if (vertices) stbtt_FreeShape(&font->info, vertices);
        return;
    }
    auto tx = [&](float x, float y) { return m.a * x + m.c * y + m.tx; };
    auto ty = [&](float x, float y) { return m.b * x + m.d * y + m.ty; };
    float px = 0, py = 0;
    std::vector<float>* contour = nullptr;
    auto ensureContour = [&]() {
        if (contour) return;
        out.emplace_back();
        // emplace_back may move the contours in memory, so the pointer is taken anew after each
        // one.
        contour = &out.back();
        contour->push_back(px);
        contour->push_back(py);
    };
    for (int v = 0; v < count; ++v) {
        const stbtt_vertex& vx = vertices[v];
        const float x = tx(vx.x, vx.y), y = ty(vx.x, vx.y);
        if (vx.type == STBTT_vmove) {
            out.emplace_back();
            contour = &out.back();
            contour->push_back(x);
            contour->push_back(y);
        } else if (vx.type == STBTT_vline) {
            ensureContour();
            contour->push_back(x);
            contour->push_back(y);
        } else if (vx.type == STBTT_vcurve) {
            ensureContour();
            const float cx = tx(vx.cx, vx.cy), cy = ty(vx.cx, vx.cy);
            // s measures how far the curve is from a straight, evenly spaced one. Zero gives 1
            // piece; s = 4 with tolerance 0.25 gives sqrt(16) = 4 pieces.
            const float s = std::fabs(px - 2 * cx + x) + std::fabs(py - 2 * cy + y);
            const int n = std::clamp(static_cast<int>(std::ceil(std::sqrt(s / tolerance))), 1, 32);
            // Starts at 1 because the curve's start point is already in the contour.
            for (int i = 1; i <= n; ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(n), u = 1 - t;
                contour->push_back(u * u * px + 2 * t * u * cx + t * t * x);
                contour->push_back(u * u * py + 2 * t * u * cy + t * t * y);
            }
        } else if (vx.type == STBTT_vcubic) {
            ensureContour();
            const float c1x = tx(vx.cx, vx.cy), c1y = ty(vx.cx, vx.cy);
            const float c2x = tx(vx.cx1, vx.cy1), c2y = ty(vx.cx1, vx.cy1);
            const float s = std::fabs(px - 2 * c1x + c2x) + std::fabs(py - 2 * c1y + c2y) +
                            std::fabs(c1x - 2 * c2x + x) + std::fabs(c1y - 2 * c2y + y);
            const int n = std::clamp(static_cast<int>(std::ceil(std::sqrt(s / tolerance))), 1, 48);
            for (int i = 1; i <= n; ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(n), u = 1 - t;
                contour->push_back(u * u * u * px + 3 * u * u * t * c1x + 3 * u * t * t * c2x + t * t * t * x);
                contour->push_back(u * u * u * py + 3 * u * u * t * c1y + 3 * u * t * t * c2y + t * t * t * y);
            }
        }
        px = x;
        py = y;
    }
    stbtt_FreeShape(&font->info, vertices);
}

// The box in font units around all end and control points. A Bézier curve stays within the hull of
// its points, so the box holds the outline but can be larger. On false, box is left unchanged.
bool glyphControlBox(const Font* font, int32_t glyph, GlyphBox& box) {
    if (!font || !font->loaded || glyph == 0) return false;
    stbtt_vertex* vertices = nullptr;
    const int count = stbtt_GetGlyphShape(&font->info, glyph, &vertices);
    // glyphOutlines starts a contour that opens with a segment at the origin
    // of the canvas, which no box in font units can hold.
    const bool usable = count > 0 && vertices && vertices[0].type == STBTT_vmove;
    if (usable) {
        box = {vertices[0].x, vertices[0].y, vertices[0].x, vertices[0].y};
        const auto take = [&](float x, float y) {
            box.x0 = std::min(box.x0, x);
            box.y0 = std::min(box.y0, y);
            box.x1 = std::max(box.x1, x);
            box.y1 = std::max(box.y1, y);
        };
        for (int v = 0; v < count; ++v) {
            const stbtt_vertex& vx = vertices[v];
            take(vx.x, vx.y);
            // Control points are read only for the vertex types that use them; other types would
            // bring in values that are not part of the outline.
            if (vx.type == STBTT_vcurve || vx.type == STBTT_vcubic) take(vx.cx, vx.cy);
            if (vx.type == STBTT_vcubic) take(vx.cx1, vx.cy1);
        }
    }
    if (vertices) stbtt_FreeShape(&font->info, vertices);
    return usable;
}

}  // namespace tyv
