// TextStyle: the complete look of a piece of text (font, size, colours,
// spacing, box, highlight, lines, outline, shadows and the spoken-word style of
// captions), with its JSON form, colour texts, cache hash and the
// typographic-quote rule. Plain data and pure functions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct Rgba {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    bool operator==(const Rgba&) const = default;
};

// What a style's size measures. JSON names "em", "cap", "x", "ascender", "leading".
enum HeightReference : int32_t {
    kHeightEm = 0,
    kHeightCap = 1,
    kHeightX = 2,
    kHeightAscender = 3,
    kHeightLeading = 4,
};

// A horizontal line of a text line. JSON names "em", "ascender", "cap_height",
// "x_height", "baseline", "descender".
enum ReferenceLine : int32_t {
    kLineEm = 0,
    kLineAscender = 1,
    kLineCapHeight = 2,
    kLineXHeight = 3,
    kLineBaseline = 4,
    kLineDescender = 5,
};

struct TextStyle {
    std::string font;  // font file path (UTF-8); empty: the default font
    float size = 15.0f;
    int32_t heightReference = kHeightEm;
    int32_t weight = 400;
    bool italic = false;
    Rgba color{0.0863f, 0.0863f, 0.0863f, 1.0f};
    float opacity = 1.0f;
    float lineSpacing = 1.5f;
    float leading = 0.0f;  // fixed line height in pixels when above 0
    int32_t alignment = 0;      // 0 left, 1 center, 2 right, 3 justify
    int32_t textTransform = 0;  // 0 none, 1 uppercase, 2 lowercase, 3 capitalize
    float charSpace = 0.0f;
    float baselineOffset = 0.0f;
    float firstLineIndent = 0.0f;
    bool opticalMargin = false;
    bool smartQuotes = true;
    bool noWrap = false;
    float wordSpaceDesired = 100.0f;
    bool background = false;
    Rgba backgroundColor{0.0f, 0.0f, 0.0f, 0.6f};
    float paddingX = 0.0f, paddingY = 0.0f;
    float borderRadius = 0.0f;
    float borderWidth = 0.0f;
    Rgba borderColor{0.878f, 0.878f, 0.878f, 1.0f};
    bool shadow = false;
    Rgba shadowColor{0.0f, 0.0f, 0.0f, 0.12f};
    float shadowBlur = 16.0f;
    float shadowOffsetX = 0.0f, shadowOffsetY = 4.0f;
    bool highlight = false;
    Rgba highlightColor{1.0f, 1.0f, 0.0f, 1.0f};
    float highlightOpacity = 0.4f;
    int32_t highlightLevel = kLineCapHeight;
    int32_t highlightBottomRef = kLineDescender;
    float highlightExpandTop = 0.0f, highlightExpandBottom = 0.0f;
    bool underline = false;
    float underlineOffset = 2.0f;
    float underlineWidth = 1.0f;
    bool underlineColorSet = false;
    Rgba underlineColor{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t underlineStyle = 0;  // 0 solid, 1 dashed, 2 dotted
    bool underlineFromFont = false;
    bool strikethrough = false;
    bool strikethroughAuto = true;
    float strikethroughOffset = 0.0f;
    float strikethroughWidth = 1.0f;
    bool strikethroughColorSet = false;
    Rgba strikethroughColor{1.0f, 1.0f, 1.0f, 1.0f};
    bool kerning = true;
    float strokeWidth = 0.0f;
    Rgba strokeColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool textShadow = false;
    Rgba textShadowColor{0.0f, 0.0f, 0.0f, 0.8f};
    float textShadowBlur = 4.0f;
    float textShadowOffsetX = 0.0f, textShadowOffsetY = 2.0f;
    int32_t boxTopRef = kLineEm;
    int32_t boxBottomRef = kLineEm;
    bool boxPerLine = false;
    bool boxFitText = true;
    bool balance = false;
    int32_t maxLines = 0;
    bool wordFx = false;
    bool wordColorSet = true;
    Rgba wordColor{1.0f, 0.86f, 0.2f, 1.0f};
    bool wordBox = false;
    Rgba wordBoxColor{0.06f, 0.38f, 1.0f, 1.0f};
    float wordBoxRadius = 8.0f;
    float wordBoxPadX = 8.0f, wordBoxPadY = 6.0f;
    float wordScale = 1.0f;
    float wordRise = 0.0f;
    float wordAnimTime = 0.18f;
    bool wordPastColorSet = false;
    Rgba wordPastColor{1.0f, 1.0f, 1.0f, 1.0f};
    float wordFutureOpacity = 1.0f;

    bool operator==(const TextStyle&) const = default;
};

// Overwrites the members whose keys are present with a usable value; never
// throws. "leading", "strikethroughOffset", "underlineColor" and
// "strikethroughColor" reset when absent.
void textStyleFromJson(const nlohmann::json& j, TextStyle& style);
nlohmann::json textStyleToJson(const TextStyle& style);
// Key of the style for render caches; stays in memory.
uint64_t textStyleHash(const TextStyle& style);
// The style as its JSON form gives it back: colours at 8 bits a channel, and
// the values the form does not hold as a reader sees them. Text is drawn from
// this, so what a project file keeps is all a picture depends on, and a
// project reopened draws what it drew before it was saved.
TextStyle textStyleAsSaved(const TextStyle& style);

// "#rgb", "#rgba", "#rrggbb", "#rrggbbaa" or "rgb(...)"/"rgba(...)"; fallback otherwise.
Rgba parseColour(const std::string& text, const Rgba& fallback);
std::string colourToHex(const Rgba& colour);
// Straight quotes in a sequence of code points become opening or closing quotes.
void applySmartQuotes(std::vector<uint32_t>& characters);
