// The range of every number of a caption look, declared once: the "Caption
// style" window's control offers it, and every reader of a stored look (the
// looks files, caption_styles.json, a project's caption tracks and clips, the
// style clipboard) holds the value it reads to it. A look in range draws
// within a frame's time: its margins, blurs and outlines stay small.
#pragma once

#include <cstddef>

#include "render/style/text_style.h"

struct CaptionRange {
    float min = 0, max = 0;
    // v held to [min, max]; a value that is not a number reads as min.
    float hold(float v) const { return v >= min ? (v <= max ? v : max) : min; }
};

struct CaptionTextNumber {
    float TextStyle::*member;
    CaptionRange range;
};

// Every float of a caption's TextStyle with the range of its control. The
// "Line height" (`leading`) range holds only a value above 0 (0 or less
// means the line spacing applies); the weight and the line-count warning are
// whole numbers the window itself takes typed beyond its sliders, and colour
// channels lie in 0..1 as the colour editors keep them.
inline constexpr CaptionTextNumber kCaptionTextNumbers[] = {
    {&TextStyle::size, {8, 200}},
    {&TextStyle::opacity, {0, 1}},
    {&TextStyle::lineSpacing, {0.8f, 2.5f}},
    {&TextStyle::leading, {8, 300}},
    {&TextStyle::charSpace, {-0.1f, 0.5f}},
    {&TextStyle::baselineOffset, {-40, 40}},
    {&TextStyle::firstLineIndent, {0, 120}},
    {&TextStyle::wordSpaceDesired, {50, 250}},
    {&TextStyle::paddingX, {0, 80}},
    {&TextStyle::paddingY, {0, 80}},
    {&TextStyle::borderRadius, {0, 60}},
    {&TextStyle::borderWidth, {0, 12}},
    {&TextStyle::shadowBlur, {0, 60}},
    {&TextStyle::shadowOffsetX, {-40, 40}},
    {&TextStyle::shadowOffsetY, {-40, 40}},
    {&TextStyle::highlightOpacity, {0, 1}},
    {&TextStyle::highlightExpandTop, {-20, 40}},
    {&TextStyle::highlightExpandBottom, {-20, 40}},
    {&TextStyle::underlineOffset, {-10, 30}},
    {&TextStyle::underlineWidth, {0.5f, 16}},
    {&TextStyle::strikethroughOffset, {-10, 80}},
    {&TextStyle::strikethroughWidth, {0.5f, 16}},
    {&TextStyle::strokeWidth, {0, 20}},
    {&TextStyle::textShadowBlur, {0, 40}},
    {&TextStyle::textShadowOffsetX, {-30, 30}},
    {&TextStyle::textShadowOffsetY, {-30, 30}},
    {&TextStyle::wordBoxRadius, {0, 40}},
    {&TextStyle::wordBoxPadX, {0, 40}},
    {&TextStyle::wordBoxPadY, {0, 40}},
    {&TextStyle::wordScale, {1, 1.8f}},
    {&TextStyle::wordRise, {0, 40}},
    {&TextStyle::wordAnimTime, {0, 0.6f}},
    {&TextStyle::wordFutureOpacity, {0, 1}},
};

// The range of one TextStyle float; a member missing from the table does not
// compile.
consteval CaptionRange captionRange(float TextStyle::*member) {
    for (const CaptionTextNumber& n : kCaptionTextNumbers)
        if (n.member == member) return n.range;
    throw "a caption text number without a range";
}

// The caption's own placement and fades (CaptionStyle), in the same way.
inline constexpr CaptionRange kCaptionMaxWidthRange{10, 100};  // percent of the picture width
inline constexpr CaptionRange kCaptionMarginRange{0, 40};      // percent of the picture, both margins
inline constexpr CaptionRange kCaptionFadeRange{0, 2};         // seconds, fade in and fade out

// The largest caption text size, in pixels of a 1080-pixel-high picture.
inline constexpr float kCaptionSizeMax = captionRange(&TextStyle::size).max;

// The end of the caption tab's "Size" slider: the largest factor a caption
// clip's scale multiplies its style's lengths by. The caption pass draws a
// scale beyond it (typed, keyed in a project, set by a script or a style
// sheet) at this end.
inline constexpr float kCaptionScaleMax = 4.0f;
