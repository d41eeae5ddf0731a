/*
 * Checks how a caption style is written to JSON and read back. The tests start with the defaults,
 * go on to a round trip, and then feed out-of-range values to captionStyleFromJson to see where
 * they land. Caption fields and text-style fields share one flat JSON object, so a single read
 * fills both CaptionStyle and its textStyle. The range tests take their limits from the header's
 * own tables and constants, so a changed limit moves most expectations with it.
 */
#include <gtest/gtest.h>

#include "timeline/caption_style.h"

namespace {

using nlohmann::json;

// A new CaptionStyle differs from a bare text style, so these numbers pin the look a caption has
// before anything is read into it.
TEST(CaptionStyle, DefaultsLayTheCaptionLookOverTheTextStyle) {
    CaptionStyle s;
    EXPECT_EQ(s.name, "Default");
    EXPECT_EQ(s.anchor, 7);
    EXPECT_STREQ(captionAnchorName(s.anchor), "Bottom centre");
    EXPECT_EQ(s.textStyle.size, 46.0f);
    EXPECT_EQ(s.textStyle.weight, 500);
    EXPECT_EQ(s.textStyle.color, (Rgba{1, 1, 1, 1}));
    EXPECT_EQ(s.textStyle.alignment, 1);
    EXPECT_TRUE(s.textStyle.background);
    EXPECT_FLOAT_EQ(s.textStyle.backgroundColor.a, 0.62f);
    EXPECT_TRUE(s.textStyle.balance);
    EXPECT_FALSE(s.textStyle.wordFx);
    EXPECT_FLOAT_EQ(s.textStyle.wordAnimTime, 0.18f);
}

TEST(CaptionStyle, JsonRoundTripAndEmptyObject) {
    CaptionStyle s;
    s.name = "Loud";
    s.anchor = 1;
    s.marginX = 3.5f;
    s.fadeOut = 0.25f;
    s.textStyle.size = 60.0f;
    // Starts from the defaults, so a key lost in writing or reading shows up as a default, such as
    // "Default" in place of "Loud".
    CaptionStyle back;
    captionStyleFromJson(captionStyleToJson(s), back);
    EXPECT_EQ(back.name, "Loud");
    EXPECT_EQ(back.anchor, 1);
    EXPECT_FLOAT_EQ(back.marginX, 3.5f);
    EXPECT_FLOAT_EQ(back.fadeOut, 0.25f);
    EXPECT_FLOAT_EQ(back.textStyle.size, 60.0f);
    // Comparing the JSON of both text styles also covers the written fields that have no line of
    // their own here.
    EXPECT_EQ(textStyleToJson(back.textStyle), textStyleToJson(s.textStyle));

    CaptionStyle empty;
    captionStyleFromJson(json::object(), empty);
    EXPECT_EQ(captionStyleToJson(empty), captionStyleToJson(CaptionStyle()));
}

TEST(CaptionStyle, ReadingClampsTheAnchorAndHoldsTheSize) {
    // Anchors run from 0 to 8: 12 comes down to 8, -3 comes up to 0, and 4 stays.
    struct Case {
        json j;
        int32_t anchor;
    } cases[] = {{json{{"anchor", 12}}, 8}, {json{{"anchor", -3}}, 0}, {json{{"anchor", 4}}, 4}};
    for (const Case& c : cases) {
        CaptionStyle s;
        captionStyleFromJson(c.j, s);
        EXPECT_EQ(s.anchor, c.anchor) << c.j.dump();
    }
    CaptionStyle s;
    // A negative fade is held at 0, and "size" lands in textStyle although it sits beside the
    // caption's own keys.
    captionStyleFromJson(json{{"fadeIn", -1}, {"size", 20}}, s);
    EXPECT_EQ(s.fadeIn, 0.0f);
    EXPECT_EQ(s.textStyle.size, 20.0f);
    EXPECT_EQ(s.name, "Default") << "only text-style keys: the caption fields stay";
    // Only numbers are held to a range; a value of the wrong type raises the JSON library's
    // type_error.
    EXPECT_THROW(captionStyleFromJson(json{{"anchor", "top"}}, s), json::type_error);

    // The size, as a project's caption or track holds it: within the style
    // window's slider, 8 to 200.
    const std::pair<double, float> sizes[] = {
        {4442, kCaptionSizeMax}, {1e30, kCaptionSizeMax}, {200.5, kCaptionSizeMax}, {200, 200}, {46, 46}, {4, 8}};
    // 200.5 is just past the top and comes down to the maximum, 200 itself stays, and 4 comes up
    // to 8.
    for (const auto& [stored, read] : sizes) {
        CaptionStyle style;
        captionStyleFromJson(json{{"size", stored}}, style);
        EXPECT_FLOAT_EQ(style.textStyle.size, read) << stored;
    }
}

// Every number of a look beyond its control's range, on either side, reads
// as that end; every value inside reads as it stands. The values go through
// the writer, so each key is the one the style's files hold.
TEST(CaptionStyle, ReadingHoldsEveryNumberToItsControlsRange) {
    // Each table entry names its field by member pointer, so an entry added to kCaptionTextNumbers
    // is tested without any change here.
    for (const CaptionTextNumber& n : kCaptionTextNumbers) {
        struct Case {
            float stored, read;
        } cases[] = {{20000, n.range.max},
                     {3e38f, n.range.max},
                     {-20000, n.range.min},
                     {(n.range.min + n.range.max) / 2, (n.range.min + n.range.max) / 2},
                     {n.range.min, n.range.min},
                     {n.range.max, n.range.max}};
        for (const Case& c : cases) {
            CaptionStyle style;
            style.textStyle.*n.member = c.stored;
            style.textStyle.strikethroughAuto = false;  // the offset is written only then
            const json stored = captionStyleToJson(style);
            CaptionStyle back;
            captionStyleFromJson(stored, back);
            // A fixed line height of 0 or less is none at all: the line spacing applies.
            const float want = n.member == &TextStyle::leading && c.stored <= 0 ? 0.0f : c.read;
            // For leading, a stored -20000 therefore reads as 0 and not as range.min; the other
            // fields stop at their own minimum.
            EXPECT_FLOAT_EQ(back.textStyle.*n.member, want) << stored.dump();
        }
    }
    struct Placement {
        const char* key;
        float CaptionStyle::*member;
        CaptionRange range;
    } placements[] = {{"maxWidth", &CaptionStyle::maxWidth, kCaptionMaxWidthRange},
                      {"marginX", &CaptionStyle::marginX, kCaptionMarginRange},
                      {"marginY", &CaptionStyle::marginY, kCaptionMarginRange},
                      {"fadeIn", &CaptionStyle::fadeIn, kCaptionFadeRange},
                      {"fadeOut", &CaptionStyle::fadeOut, kCaptionFadeRange}};
    // Here the JSON is built by hand from the key, so these key names are fixed by the test and
    // not taken from the writer.
    for (const Placement& p : placements)
        for (const double stored : {-1e30, -20000.0, 1e30, 20000.0, 7.5}) {
            CaptionStyle back;
            captionStyleFromJson(json{{p.key, stored}}, back);
            EXPECT_FLOAT_EQ(back.*p.member, p.range.hold(static_cast<float>(stored))) << p.key << " " << stored;
        }
    // The loop above takes its expected values from hold() itself, so this line pins hold() to a
    // plain number: 7.5 lies under the smallest maximum width and comes up to 10.
    EXPECT_FLOAT_EQ(kCaptionMaxWidthRange.hold(7.5f), 10.0f);

    // Colour channels beyond 0..1 in the rgba() form, for every colour.
    CaptionStyle colours;
    json j = captionStyleToJson(colours);
    for (const char* key : {"color", "background", "backgroundColor", "borderColor", "shadowColor", "highlightColor",
                            "strokeColor", "textShadowColor", "wordBoxColor", "underlineColor", "strikethroughColor",
                            "wordColor", "wordPastColor"})
        j[key] = "rgba(20000, -300, 51, 5000)";
    // Red 20000 is held to 1, green -300 to 0, blue 51 becomes 51 / 255 = 0.2, and alpha 5000 is
    // held to 1.
    captionStyleFromJson(j, colours);
    const TextStyle& t = colours.textStyle;
    for (const Rgba& c : {t.color, t.backgroundColor, t.borderColor, t.shadowColor, t.highlightColor, t.strokeColor,
                          t.textShadowColor, t.wordBoxColor, t.underlineColor, t.strikethroughColor, t.wordColor,
                          t.wordPastColor})
        EXPECT_EQ(c, (Rgba{1, 0, 0.2f, 1}));

    // Weight and the line-count warning are what the window itself stores.
    CaptionStyle whole;
    captionStyleFromJson(json{{"weight", 1200}, {"maxLines", 9}}, whole);
    EXPECT_EQ(whole.textStyle.weight, 1200);
    EXPECT_EQ(whole.textStyle.maxLines, 9);
}

} // namespace
