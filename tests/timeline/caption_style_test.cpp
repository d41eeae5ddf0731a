#include <gtest/gtest.h>

#include "timeline/caption_style.h"

namespace {

using nlohmann::json;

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
    CaptionStyle back;
    captionStyleFromJson(captionStyleToJson(s), back);
    EXPECT_EQ(back.name, "Loud");
    EXPECT_EQ(back.anchor, 1);
    EXPECT_FLOAT_EQ(back.marginX, 3.5f);
    EXPECT_FLOAT_EQ(back.fadeOut, 0.25f);
    EXPECT_FLOAT_EQ(back.textStyle.size, 60.0f);
    EXPECT_EQ(textStyleToJson(back.textStyle), textStyleToJson(s.textStyle));

    CaptionStyle empty;
    captionStyleFromJson(json::object(), empty);
    EXPECT_EQ(captionStyleToJson(empty), captionStyleToJson(CaptionStyle()));
}

TEST(CaptionStyle, ReadingClampsTheAnchorAndHoldsTheSize) {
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
    captionStyleFromJson(json{{"fadeIn", -1}, {"size", 20}}, s);
    EXPECT_EQ(s.fadeIn, -1.0f);
    EXPECT_EQ(s.textStyle.size, 20.0f);
    EXPECT_EQ(s.name, "Default") << "only text-style keys: the caption fields stay";
    EXPECT_THROW(captionStyleFromJson(json{{"anchor", "top"}}, s), json::type_error);

    // The size, as a project's caption or track holds it: at most the end of
    // the style window's slider, every smaller value as it stands.
    const std::pair<double, float> sizes[] = {
        {4442, kCaptionSizeMax}, {1e30, kCaptionSizeMax}, {200.5, kCaptionSizeMax}, {200, 200}, {46, 46}, {4, 4}};
    for (const auto& [stored, read] : sizes) {
        CaptionStyle style;
        captionStyleFromJson(json{{"size", stored}}, style);
        EXPECT_FLOAT_EQ(style.textStyle.size, read) << stored;
    }
}

} // namespace
