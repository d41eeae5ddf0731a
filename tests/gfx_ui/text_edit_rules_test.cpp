// The text layer editor's plain rules: the layer name from the first line,
// weight steps, the fixed line height and the origin offsets per cell.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gfx_ui/text_edit/text_edit_rules.h"

namespace {

// The limit is 60 bytes, not 60 characters, and a cut may only fall between whole UTF-8
// characters. An empty first line gives "Text" even when later lines hold something.
TEST(TextLayerName, FirstLineCutAtACharacterBoundary) {
    // In UTF-8 this one character takes two bytes. After 59 letters it would fill bytes 60 and 61,
    // so it is dropped; after 58 it ends exactly on byte 60 and stays, and only the "z" goes.
    const std::string e = "\xC3\xA9";  // two bytes
    struct Case {
        const char* name;
        std::string text, expected;
    };
    const Case cases[] = {
        {"first line", "Hello\nWorld", "Hello"},
        {"empty", "", "Text"},
        {"empty first line", "\nWorld", "Text"},
        {"80 characters", std::string(80, 'a'), std::string(60, 'a')},
        // 59 ASCII bytes and a two-byte character across byte 60: the whole
        // character is left out, never half of it.
        {"60th byte inside a character", std::string(59, 'a') + e + "z", std::string(59, 'a')},
        {"character ending on byte 60", std::string(58, 'a') + e + "z", std::string(58, 'a') + e},
    };
    for (const Case& c : cases) EXPECT_EQ(textLayerName(c.text), c.expected) << c.name;
}

// The number is the count passed in plus one, so the first item is 1 and not 0.
TEST(NumberedName, CountsWhatIsPresent) {
    EXPECT_EQ(numberedName("Animator", 0), "Animator 1");
    EXPECT_EQ(numberedName("Animator", 3), "Animator 4");
    EXPECT_EQ(numberedName("Highlight", 1), "Highlight 2");
}

// At 25 fps 1.2 seconds are 30 frames, so 10 leads to 40; at 30 fps they are 36. The end is held
// to the last frame, length - 1: 95 + 30 becomes 99. A start before the clip is moved to 0 first
// and the 30 frames count from there, giving 30 and not 25.
TEST(AddDrawOnKeys, FromThePlayheadForOnePointTwoSecondsWithinTheClip) {
    struct Case {
        const char* name;
        int64_t f, length;
        double fps;
        int64_t first, second;
    };
    const Case cases[] = {
        {"inside", 10, 100, 25, 10, 40},
        {"near the end", 95, 100, 25, 95, 99},
        {"30 fps", 0, 100, 30, 0, 36},
        {"before the clip", -5, 100, 25, 0, 30},
    };
    for (const Case& c : cases) {
        // Begins without keys and with a plain value of 1, so both keys found afterwards come from
        // the call.
        KeyTrack progress{1.0f};
        addDrawOnKeys(progress, c.f, c.length, c.fps);
        ASSERT_EQ(progress.keys.size(), 2u) << c.name;
        EXPECT_EQ(progress.keys[0].frame, c.first) << c.name;
        EXPECT_EQ(progress.keys[0].value, 0.0f) << c.name;
        EXPECT_EQ(progress.keys[1].frame, c.second) << c.name;
        EXPECT_EQ(progress.keys[1].value, 1.0f) << c.name;
        EXPECT_EQ(progress.keys[0].ease, 11) << c.name;
    }
    // One frame long: both on frame 0, which holds 1.
    KeyTrack progress{1.0f};
    // The last frame is also the first here, so the two keys meet and only one remains. It has to
    // be the end value: with 0 left over, the progress would never reach 1.
    addDrawOnKeys(progress, 0, 1, 25);
    ASSERT_EQ(progress.keys.size(), 1u);
    EXPECT_EQ(progress.keys[0].frame, 0);
    EXPECT_EQ(progress.keys[0].value, 1.0f);
}

TEST(RoundedWeight, StepsOfFiftyHalvesAwayFromZero) {
    const std::pair<float, int> cases[] = {{437, 450}, {425, 450}, {424.9f, 400}, {100, 100}, {899, 900}, {474, 450}};
    for (const auto& [value, expected] : cases) EXPECT_EQ(roundedWeight(value), expected) << value;
}

TEST(FixedLineHeight, EmSizeTimesSpacingWithAndWithoutMetrics) {
    TextStyle s;
    s.size = 96;
    s.lineSpacing = 1.5f;
    s.heightReference = kHeightEm;
    EXPECT_FLOAT_EQ(fixedLineHeight(s, nullptr), 144.0f);
    tyv::FontFileMetrics m;
    m.capHeight = 0.7f;
    s.heightReference = kHeightCap;
    // For the cap height the size is converted through the font's metrics first, and the spacing
    // multiplies the converted size.
    EXPECT_NEAR(fixedLineHeight(s, &m), tyv::sizeForHeightReference(96, m, kHeightCap) * 1.5f, 1e-3);
    // Without metrics the size stands for the em, whatever it measures.
    EXPECT_FLOAT_EQ(fixedLineHeight(s, nullptr), 144.0f);
}

// Cells run row by row through a 3 x 3 grid, so the column is cell % 3 and the row cell / 3. From
// 4 to 0 is one column left and one row up: -400 / 2 and -100 / 2. With the first baseline as
// origin, 1 to 7 crosses two rows and still moves nothing. Cell 12 counts as 8.
TEST(OriginShift, HalfTheBoxPerCellAndNoRowsUnderFirstBaseline) {
    struct Case {
        int from, to;
        bool firstBaseline;
        float dx, dy;
    };
    const Case cases[] = {
        {4, 0, false, -200, -50}, {4, 8, false, 200, 50}, {0, 8, false, 400, 100}, {4, 4, false, 0, 0},
        {4, 0, true, -200, 0},    {1, 7, true, 0, 0},     {3, 5, true, 400, 0},
        // Stored values out of range count as the nearest cell.
        {-3, 4, false, 200, 50},  {12, 4, false, -200, -50},
    };
    for (const Case& c : cases) {
        const OriginShift s = originShift(c.from, c.to, 400, 100, c.firstBaseline);
        EXPECT_FLOAT_EQ(s.dx, c.dx) << c.from << "->" << c.to;
        EXPECT_FLOAT_EQ(s.dy, c.dy) << c.from << "->" << c.to;
    }
}

// The offset is given in the layer's own axes and has to pass through its transform before it is
// added to the position.
TEST(ShiftPositionAt, ThroughTheRotationAndAsAKeyWhenAnimated) {
    Graphics g;
    g.xf.posX.v = 100;
    g.xf.posY.v = 50;
    shiftPositionAt(g, {-200, -50}, 5, 25);
    EXPECT_NEAR(g.xf.posX.v, -100, 1e-3);
    EXPECT_NEAR(g.xf.posY.v, 0, 1e-3);
    // A position without keys is changed in place; the shift must not turn it into an animated
    // one.
    EXPECT_TRUE(g.xf.posX.keys.empty());

    Graphics r;
    r.xf.rotation.v = 90;
    // Only the linear part of the matrix, a to d, is used below, because an offset has a direction
    // and a length but no place.
    const Mat2D m = graphicsTransformAt(r, 5, 25);
    shiftPositionAt(r, {-200, -50}, 5, 25);
    EXPECT_NEAR(r.xf.posX.v, m.a * -200 + m.c * -50, 1e-3);
    EXPECT_NEAR(r.xf.posY.v, m.b * -200 + m.d * -50, 1e-3);
    EXPECT_GT(std::abs(r.xf.posY.v), 150.0f) << "a 90 degree turn moves the x offset onto y";

    Graphics k;
    k.xf.posX.setKey(0, 0, kEaseLinear);
    k.xf.posX.setKey(10, 100, kEaseLinear);
    // Read before the shift, since the linear track gives 50 at frame 5 and the new key there has
    // to hold 70. The keys at 0 and 10 keep their values, so the curve bends only between them.
    const float before = k.xf.posX.valueAt(5);
    shiftPositionAt(k, {20, 0}, 5, 25);
    EXPECT_TRUE(k.xf.posX.hasKeyAt(5));
    EXPECT_NEAR(k.xf.posX.valueAt(5), before + 20, 1e-3);
    EXPECT_NEAR(k.xf.posX.valueAt(0), 0, 1e-3);
    EXPECT_NEAR(k.xf.posX.valueAt(10), 100, 1e-3);
}

}  // namespace
