/*
 * Pins down how captions become premultiplied RGBA bitmaps: the size and margin rule, the coverage
 * planes that shapes are drawn into, and the finished pixels of renderCaption. Expected values
 * come from worked numbers, from a text plane composed here out of layoutText's glyphs, or from
 * comparing two renders that differ in a style field or in the part asked for. The rendering tests
 * start from captionStyle and edit it as they go, so a later block inherits earlier settings
 * unless the style is reset. The allocation limit outlives a single render, so the tests that
 * lower it put it back to 0 before they check results.
 */
#include "render/text/caption_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "render/text/font_cache.h"
#include "render/text/text_layout.h"
#include "tests/render/text/font_fixtures.h"

using namespace font_fixtures;
using namespace tyv;

namespace {

// Opaque white text makes each colour byte equal to alpha after premultiplying, so tests can read
// coverage from any channel. Assigning a new captionStyle() is also how a test drops the effects
// set by its earlier blocks.
TextStyle captionStyle() {
    TextStyle style;
    style.font = dejaVuSans();
    style.size = 40;
    style.color = {1, 1, 1, 1};
    style.smartQuotes = false;
    return style;
}

// Pixels are stored row by row, four bytes each, with alpha last: at width 100, pixel (2, 1) has
// its alpha at (100 + 2) x 4 + 3 = 411. The cast makes the index arithmetic size_t. Nothing checks
// the range, so x and y must lie inside the image.
int alphaAt(const CaptionImage& image, int x, int y) { return image.pixels[(static_cast<size_t>(y) * image.width + x) * 4 + 3]; }
// The pointer leads into the image's own pixel buffer, so the image has to outlive it.
const uint8_t* pixelAt(const CaptionImage& image, int x, int y) {
    return &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
}

// The text plane composed by the test from the layout engine's glyphs.
CaptionPlane referenceTextPlane(const TextStyle& style, const std::string& text, float wrap, const CaptionImage& image) {
    // The wrap width and the scale of 1 must match those of the render being checked, or the lines
    // break elsewhere and the planes no longer line up.
    const TextLayout layout = layoutText(style, text, wrap, 1.0f);
    CaptionPlane plane(image.width, image.height);
    for (const PositionedGlyph& g : layout.glyphs) {
        if (g.space) continue;
        // Layout positions are relative to the text box, so the box's place in the bitmap is
        // added. Emboldening moves the glyph right by 0.6 of its amount, and italics slant by 0.2;
        // both have to agree with the renderer for the planes to match.
        plane.addGlyph(1, g.font, g.glyph, g.scale, g.x + image.boxX + 0.6f * g.bold, g.baseline + image.boxY,
                       g.italic ? 0.2f : 0.0f, g.bold);
    }
    return plane;
}

// Pixels whose colour is (close to) the given straight colour, weighted by alpha.
int countColoured(const CaptionImage& image, int r, int g, int b) {
    int n = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = pixelAt(image, x, y);
            // Skipping faint pixels keeps the divisions below away from a zero alpha and from the
            // coarse rounding of small values.
            if (p[3] < 128) continue;
            // Dividing by alpha undoes the premultiplying. A red byte of 180 at alpha 200 gives
            // 229, which is 26 from 255 and counts; 100 at alpha 200 gives 127 and does not.
            if (std::abs(p[0] * 255 / p[3] - r) < 40 && std::abs(p[1] * 255 / p[3] - g) < 40 &&
                std::abs(p[2] * 255 / p[3] - b) < 40)
                ++n;
        }
    return n;
}

}  // namespace

TEST(CaptionImage, BitmapSizeRule) {
    TextStyle style;
    // margin = 0.35 em + 3, no stroke: em 20 gives 10.
    CaptionBitmapSize size = captionBitmapSize(style, 1.0f, 20.0f, 100.5f, 0.0f);
    EXPECT_TRUE(size.fits);
    EXPECT_EQ(size.margin, 10);
    // The box width is rounded up, 100.5 to 101, between two margins of 10. A box height of 0
    // still gets one row.
    EXPECT_EQ(size.width, 20 + 101);
    EXPECT_EQ(size.height, 20 + 1);
    style.strokeWidth = 4;
    style.textShadow = true;  // 7 + (4 x 1.6 + 4 + 2) x 2 + 3 = 34.8
    size = captionBitmapSize(style, 2.0f, 20.0f, 10, 10);
    EXPECT_EQ(size.margin, 35);
    style.shadow = true;
    // The result is the larger reach, not a sum: the outline and text shadow set above are still
    // on, yet 331 is the box shadow's figure alone.
    style.shadowBlur = 100;  // (160 + 4) x 2 + 3
    size = captionBitmapSize(style, 2.0f, 20.0f, 10, 10);
    EXPECT_EQ(size.margin, 331);
    style = TextStyle{};
    style.wordFx = true;
    // A negative rise counts by its size, so -5 enters the sum as 5. Here the parts do add up: 10
    // + 13 + 30 = 53.
    style.wordRise = -5;
    style.wordBox = true;
    style.wordScale = 1.5f;  // 10 + (5 + 8) + 0.5 x 20 x 3
    EXPECT_EQ(captionBitmapSize(style, 1.0f, 20.0f, 10, 10).margin, 53);

    // 16,384 pixels a side are allowed, one more is refused.
    style = TextStyle{};
    EXPECT_TRUE(captionBitmapSize(style, 1.0f, 20.0f, 16384 - 20, 16384 - 20).fits);
    EXPECT_FALSE(captionBitmapSize(style, 1.0f, 20.0f, 16384 - 19, 10).fits);
    // 16,364.5 rounds up to 16,365, and with the two margins of 10 that makes 16,385, one too
    // many.
    EXPECT_FALSE(captionBitmapSize(style, 1.0f, 20.0f, 10, 16384 - 19.5f).fits);
    // 1e30 does not fit an int, so the limit has to be judged on the floating value before any
    // conversion.
    EXPECT_FALSE(captionBitmapSize(style, 1.0f, 20.0f, 1e30f, 10).fits);

    // The expected factor k drops with the em size, at 28 and at 90, and also with the area. 1000
    // x 1000 at 3 makes 9,000,000 samples and stays; 1001 x 1000 would make 9,009,000 and falls to
    // 2; 1501 x 1500 at 2 would make 9,006,000 and falls to 1.
    struct Case {
        float em;
        int w, h, k;
    } oversample[] = {{20, 100, 100, 3}, {27.9f, 100, 100, 3}, {28, 100, 100, 2}, {89, 100, 100, 2},
                      {90, 100, 100, 1}, {20, 1000, 1000, 3}, {20, 1001, 1000, 2}, {20, 1501, 1500, 1}};
    for (const Case& c : oversample) EXPECT_EQ(captionStrokeOversample(c.em, c.w, c.h), c.k) << c.em << " " << c.w;
}

TEST(CaptionImage, PlaneOperations) {
    CaptionPlane plane(4, 3);
    // The arguments are two corners and a strength, and a pixel receives the share of it that the
    // rectangle covers. Pixel (0, 0) is covered from 0.5 across and from 0.25 down, so 0.5 x 0.75;
    // column 2 starts at the right edge and gets nothing.
    plane.addRect(0.5f, 0.25f, 2.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(plane.at(0, 0), 0.5f * 0.75f);
    EXPECT_FLOAT_EQ(plane.at(1, 0), 0.75f);
    EXPECT_FLOAT_EQ(plane.at(2, 0), 0.0f);
    // Rectangles add to what is there: pixel (1, 0) would reach 0.75 + 0.5 = 1.25 and stops at 1,
    // while the untouched pixel (3, 2) ends at 0.5.
    plane.addRect(-5, -5, 50, 50, 0.5f);  // clipped, clamped to 1
    EXPECT_FLOAT_EQ(plane.at(1, 0), 1.0f);
    EXPECT_FLOAT_EQ(plane.at(3, 2), 0.5f);
    plane.addRect(2, 2, 2, 3, 1.0f);  // empty
    EXPECT_FLOAT_EQ(plane.at(2, 2), 0.5f);

    CaptionPlane box(20, 20);
    box.addRoundedBox(2, 2, 16, 16, 6, 0);
    EXPECT_FLOAT_EQ(box.at(10, 10), 1.0f);
    EXPECT_FLOAT_EQ(box.at(2, 10), 1.0f);
    // With radius 6 the corner's circle is centred on (8, 8). The centre of pixel (2, 2) lies
    // about 7.8 away, outside the curve.
    EXPECT_LT(box.at(2, 2), 0.1f);  // the rounded corner
    CaptionPlane inset(20, 20);
    // An inset of 9 from each side goes past the middle of the box. The edges would cross, and the
    // result must be an empty plane, not an inverted box.
    inset.addRoundedBox(2, 2, 16, 16, 6, 9);  // shrinks to nothing
    for (float v : inset.values) EXPECT_EQ(v, 0.0f);

    CaptionPlane dot(21, 21);
    dot.at(10, 10) = 1;
    CaptionPlane same = dot;
    // A blur this small leaves the plane exactly as it was and still reports success, hence the
    // exact comparison.
    EXPECT_TRUE(same.blur(0.29f));
    EXPECT_EQ(same.values, dot.values);
    // A single lit pixel with 10 pixels of room on each side shows that blurring spreads ink
    // without changing its total.
    EXPECT_TRUE(dot.blur(2));
    float sum = 0;
    for (float v : dot.values) sum += v;
    EXPECT_NEAR(sum, 1.0f, 1e-4);
    EXPECT_GT(dot.at(12, 10), 0.0f);

    CaptionPlane seed(21, 21);
    seed.at(10, 10) = 1;
    // Growing gives a pixel at distance d the value r + 1 - d, held between 0 and 1. With r = 3,
    // distance 4 gives 0, and the diagonal at 2.83 gives 1.17, held to 1.
    EXPECT_TRUE(seed.grow(3));
    EXPECT_FLOAT_EQ(seed.at(13, 10), 1.0f);  // d = 3, r + 1 - 3 = 1
    EXPECT_NEAR(seed.at(14, 10), 0.0f, 1e-6);
    EXPECT_NEAR(seed.at(12, 12), std::clamp(4.0f - std::sqrt(8.0f), 0.0f, 1.0f), 1e-5);
    CaptionPlane tiny(5, 5);
    tiny.at(2, 2) = 0.5f;
    // By the formula above the neighbour would get 1.01 - 1 = 0.01. The exact 0 shows that such a
    // small radius changes nothing, and the half-lit pixel keeps its value.
    EXPECT_TRUE(tiny.grow(0.01f));
    EXPECT_EQ(tiny.at(2, 2), 0.5f);
    EXPECT_EQ(tiny.at(3, 2), 0.0f);
}

TEST(CaptionImage, DecorationLines) {
    // The line runs from 2 to 37, so 35 long. Style 1 repeats every 7 units and gives 35 / 7 = 5
    // dashes, or 35 / 14 = 2.5, so 3, with a unit of 2. Style 2 repeats every 3 and gives 11.7, so
    // 12. A cut-off last dash still counts.
    struct Case {
        int style;
        float unit;
        int dashes;
    } cases[] = {{0, 1, 1}, {1, 1, 5}, {2, 1, 12}, {1, 2, 3}};
    for (const Case& c : cases) {
        CaptionPlane plane(40, 5);
        addDecorationLine(plane, 1, 2, 37, 2.5f, 1.0f, c.style, c.unit);
        int runs = 0;
        // Counts left edges: a run starts where a pixel is more than half lit and its left
        // neighbour is not.
        for (int x = 0; x < 40; ++x) runs += plane.at(x, 2) > 0.5f && (x == 0 || plane.at(x - 1, 2) <= 0.5f);
        EXPECT_EQ(runs, c.dashes) << c.style << " " << c.unit;
        EXPECT_NEAR(plane.at(2, 2), 1.0f, 1e-5);
        // A thickness of 1 centred on 2.5 fills row 2 exactly, so row 1 stays empty.
        EXPECT_EQ(plane.at(2, 1), 0.0f);
    }
    // Oversampled: everything scales by o.
    CaptionPlane big(120, 15);
    // With o = 3 the line covers columns 6 to 110 and rows 6 to 8, since its centre moves to 7.5
    // and its thickness becomes 3. The probes sit at both ends, just inside and just outside.
    addDecorationLine(big, 3, 2, 37, 2.5f, 1.0f, 0, 1);
    EXPECT_NEAR(big.at(6, 7), 1.0f, 1e-5);
    EXPECT_EQ(big.at(5, 7), 0.0f);
    EXPECT_NEAR(big.at(110, 6), 1.0f, 1e-5);
}

TEST(CaptionImage, TextMatchesTheComposedPlane) {
    TextStyle style = captionStyle();
    const std::string text = "Hello <b>bold</b> and <i>slanted</i> words";
    const CaptionImage image = renderCaption(style, text, 400, 1.0f, nullptr);
    ASSERT_TRUE(image.ok);
    // More than one line is needed here so that the comparison also covers where wrapped lines are
    // placed.
    EXPECT_GT(image.lines.size(), 1u);
    const CaptionPlane plane = referenceTextPlane(style, text, 400, image);
    int differing = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const int expected = static_cast<int>(std::lround(plane.at(x, y) * 255));
            // A difference of 1 is accepted as rounding, since the plane is turned into bytes
            // separately here.
            differing += std::abs(alphaAt(image, x, y) - expected) > 1;
            ASSERT_EQ(pixelAt(image, x, y)[0], alphaAt(image, x, y));  // white, premultiplied
        }
    EXPECT_EQ(differing, 0);
    // The box starts one margin in from the left: 0.35 x 40 + 3 = 17.
    EXPECT_FLOAT_EQ(image.boxX, static_cast<float>(std::ceil(0.35f * 40 + 3)));

    // Opacity scales every channel.
    style.opacity = 0.5f;
    const CaptionImage half = renderCaption(style, text, 400, 1.0f, nullptr);
    // Starting at 3 and stepping by 4 visits the alpha bytes. The same index is used in both
    // images, so opacity must not change the bitmap's size.
    for (size_t i = 3; i < image.pixels.size(); i += 4)
        ASSERT_NEAR(half.pixels[i], image.pixels[i] * 0.5, 1.0);
}

TEST(CaptionImage, BoxesShadowsOutlineAndHighlight) {
    TextStyle style = captionStyle();
    style.background = true;
    style.backgroundColor = {0, 0, 1, 1};
    style.paddingX = 10;
    style.paddingY = 6;
    const CaptionImage boxed = renderCaption(style, "ab", 400, 1.0f, nullptr);
    ASSERT_TRUE(boxed.ok);
    // The offset serves for rows as well as columns, because the size rule has a single margin for
    // all sides.
    const int bx = static_cast<int>(boxed.boxX);
    // Two pixels in from the corner is still inside the padding of 10 and 6, so the background is
    // seen there without any glyph over it.
    const uint8_t* inside = pixelAt(boxed, bx + 2, bx + 2);
    EXPECT_EQ(inside[2], 255);
    EXPECT_EQ(inside[3], 255);
    EXPECT_EQ(alphaAt(boxed, bx - 2, bx - 2), 0);

    // The border is a ring inside the box edge.
    style.borderWidth = 3;
    style.borderColor = {1, 0, 0, 1};
    const CaptionImage bordered = renderCaption(style, "ab", 400, 1.0f, nullptr);
    // The edge found without a border is reused, so a border must not move the box. Column 1 lies
    // in the 3 pixel ring; column 5 is past it but still in the padding, where the blue background
    // has no red.
    EXPECT_EQ(pixelAt(bordered, bx + 1, bx + 20)[0], 255);
    EXPECT_EQ(pixelAt(bordered, bx + 5, bx + 20)[0], 0);

    // The box shadow lies below the box, outside it.
    style = captionStyle();
    style.shadow = true;
    style.shadowColor = {0, 0, 0, 1};
    style.shadowBlur = 0;
    style.shadowOffsetY = 8;
    // The shadow takes the shape of the text box even when no background is drawn.
    style.background = false;
    const CaptionImage shadowed = renderCaption(style, "ab", 400, 1.0f, nullptr);
    const int sm = static_cast<int>(shadowed.boxX);
    // Moving the shadow down by 8 leaves an 8 pixel strip below the box, and this row is 4 into
    // it. At the top the shadow starts 8 rows down, so row 2 is clear.
    const int below = sm + static_cast<int>(shadowed.boxHeight) + 4;
    EXPECT_EQ(alphaAt(shadowed, sm + 3, below), 255);
    EXPECT_EQ(alphaAt(shadowed, sm + 3, sm + 2), 0);

    // An outline widens the text; a width of 0.01 draws none.
    style = captionStyle();
    const CaptionImage plain = renderCaption(style, "ab", 400, 1.0f, nullptr);
    style.strokeColor = {1, 0, 0, 1};
    style.strokeWidth = 0.01f;
    const CaptionImage none = renderCaption(style, "ab", 400, 1.0f, nullptr);
    EXPECT_EQ(countColoured(none, 255, 0, 0), 0);
    style.strokeWidth = 3;
    const CaptionImage outlined = renderCaption(style, "ab", 400, 1.0f, nullptr);
    EXPECT_GT(countColoured(outlined, 255, 0, 0), 100);
    EXPECT_GT(outlined.width, plain.width);

    // The text shadow is the glyph shape moved by its offset.
    style = captionStyle();
    style.textShadow = true;
    style.textShadowBlur = 0;
    style.textShadowOffsetX = 0;
    style.textShadowOffsetY = 5;
    style.textShadowColor = {0, 1, 0, 1};
    const CaptionImage dropped = renderCaption(style, "l", 400, 1.0f, nullptr);
    int lowestText = 0, lowestShadow = 0;
    for (int y = 0; y < dropped.height; ++y)
        for (int x = 0; x < dropped.width; ++x) {
            const uint8_t* p = pixelAt(dropped, x, y);
            // Red tells the two apart: white text has it and the green shadow does not, while
            // green is full in both. Rows are visited from the top, so the last match is the
            // lowest.
            if (p[3] > 250 && p[0] > 250) lowestText = y;
            if (p[3] > 250 && p[1] > 250 && p[0] < 5) lowestShadow = y;
        }
    EXPECT_EQ(lowestShadow - lowestText, 5);

    // The highlight band spans the line from cap height to the descender.
    style = captionStyle();
    style.highlight = true;
    style.highlightColor = {1, 1, 0, 1};
    style.highlightOpacity = 1;
    // Transparent text leaves the band as the only source of alpha.
    style.color = {0, 0, 0, 0};
    const CaptionImage banded = renderCaption(style, "ab", 400, 1.0f, nullptr);
    const CaptionLineBox& line = banded.lines[0];
    EXPECT_EQ(alphaAt(banded, static_cast<int>(line.x + 2), static_cast<int>(line.baseline - banded.capHeight + 2)), 255);
    EXPECT_EQ(alphaAt(banded, static_cast<int>(line.x + 2), static_cast<int>(line.baseline - banded.capHeight - 2)), 0);
    EXPECT_EQ(alphaAt(banded, static_cast<int>(line.x + 2), static_cast<int>(line.baseline + banded.descender - 2)), 255);
}

TEST(CaptionImage, SpokenWordClassesAndEffects) {
    TextStyle style = captionStyle();
    style.wordFx = true;
    style.wordColor = {1, 0, 0, 1};
    style.wordPastColorSet = true;
    style.wordPastColor = {0, 1, 0, 1};
    const std::string text = "past now next";
    // Word indexes start at 0, so word 1, "now", is being spoken and its progress is complete.
    // "past" takes the past colour and "next" keeps the text colour.
    CaptionWordState state{1, 1.0f};
    const CaptionImage image = renderCaption(style, text, 1000, 1.0f, &state);
    ASSERT_TRUE(image.ok);
    const int red = countColoured(image, 255, 0, 0), green = countColoured(image, 0, 255, 0);
    EXPECT_GT(red, 50);
    EXPECT_GT(green, 50);
    EXPECT_GT(countColoured(image, 255, 255, 255), 50);
    // Without the effect the state is ignored.
    style.wordFx = false;
    EXPECT_EQ(countColoured(renderCaption(style, text, 1000, 1.0f, &state), 255, 0, 0), 0);
    style.wordFx = true;

    // Future words at 0.4 opacity are drawn faintly.
    style.wordFutureOpacity = 0.4f;
    const CaptionImage faint = renderCaption(style, text, 1000, 1.0f, &state);
    int maxFuture = 0;
    // This column, 5 pixels in from the line's end, passes through the last letter. The greatest
    // alpha along it skips gaps and soft edges and should be 0.4 x 255 = 102.
    const int futureX = static_cast<int>(faint.lines[0].x + faint.lines[0].width - 5);
    for (int y = 0; y < faint.height; ++y) maxFuture = std::max(maxFuture, alphaAt(faint, futureX, y));
    EXPECT_NEAR(maxFuture, 102, 2);

    // Pop: a word scale of 2 at full progress doubles the spoken word.
    style.wordFutureOpacity = 1;
    style.wordScale = 2;
    const CaptionImage popped = renderCaption(style, text, 1000, 1.0f, &state);
    // Doubling both width and height makes the area four times as large. The tolerance allows for
    // edge pixels, whose share changes with size.
    EXPECT_NEAR(static_cast<double>(countColoured(popped, 255, 0, 0)) / red, 4.0, 0.8);
    // 0.1 behaves as 0.2.
    style.wordScale = 0.1f;
    const int small = countColoured(renderCaption(style, text, 1000, 1.0f, &state), 255, 0, 0);
    style.wordScale = 0.2f;
    EXPECT_EQ(countColoured(renderCaption(style, text, 1000, 1.0f, &state), 255, 0, 0), small);

    // Rise: half way the word is lifted by the whole rise; at the end it is back.
    style.wordScale = 1;
    style.wordRise = 10;
    // Finds the first row from the top with nearly solid red. The green limit keeps white words
    // out, and -1 means no such pixel.
    auto topOfRed = [](const CaptionImage& im) {
        for (int y = 0; y < im.height; ++y)
            for (int x = 0; x < im.width; ++x) {
                const uint8_t* p = pixelAt(im, x, y);
                if (p[3] > 200 && p[0] > 200 && p[1] < 30) return y;
            }
        return -1;
    };
    CaptionWordState half{1, 0.5f};
    const CaptionImage risen = renderCaption(style, text, 1000, 1.0f, &half);
    const CaptionImage landed = renderCaption(style, text, 1000, 1.0f, &state);
    // Rows can be compared only if both bitmaps have the same layout, so the height must follow
    // the rise setting and not the progress.
    EXPECT_EQ(risen.height, landed.height);
    EXPECT_EQ(topOfRed(landed) - topOfRed(risen), 10);

    // The word box fades in over the first third.
    style.wordRise = 0;
    style.wordBox = true;
    style.wordBoxColor = {0, 0, 1, 1};
    CaptionWordState early{1, 0.1f};
    const CaptionImage boxEarly = renderCaption(style, text, 1000, 1.0f, &early);
    const CaptionImage boxLate = renderCaption(style, text, 1000, 1.0f, &state);
    const CaptionLineBox& l = boxLate.lines[0];
    // Three rows above cap height there is no letter of this text, so blue can come only from the
    // word box. White letters would have full blue too.
    const int probeY = static_cast<int>(l.baseline - boxLate.capHeight - 3);
    // Ends as the rightmost column where the finished box is fully blue. Column 0 lies in the
    // margin, so 0 means nothing was found.
    int cx = 0;
    for (int x = 0; x < boxLate.width; ++x)
        if (pixelAt(boxLate, x, probeY)[2] == 255) cx = x;
    ASSERT_GT(cx, 0);
    // Progress 0.1 is 0.3 of the first third, so the box should show 0.3 x 255 = 76.5 in blue.
    EXPECT_NEAR(pixelAt(boxEarly, cx, probeY)[2], 0.3 * 255, 2);
}

TEST(CaptionImage, DecorationsInOwnAndSharedColours) {
    TextStyle style = captionStyle();
    style.underline = true;
    style.underlineWidth = 2;
    style.underlineOffset = 4;
    style.underlineColorSet = true;
    style.underlineColor = {1, 0, 0, 1};
    style.strikethrough = true;
    style.strikethroughWidth = 2;
    style.strikethroughColorSet = true;
    style.strikethroughColor = {0, 1, 0, 1};
    const CaptionImage image = renderCaption(style, "mmmm", 1000, 1.0f, nullptr);
    const CaptionLineBox& line = image.lines[0];
    const int underY = static_cast<int>(line.baseline + 4);
    EXPECT_EQ(pixelAt(image, static_cast<int>(line.x + 3), underY)[0], 255);
    // Zero green tells the red underline from white text. The letters have no descenders to cross
    // it.
    EXPECT_EQ(pixelAt(image, static_cast<int>(line.x + 3), underY)[1], 0);
    const int strikeY = static_cast<int>(line.baseline - image.xHeight / 2);
    EXPECT_EQ(pixelAt(image, static_cast<int>(line.x + line.width / 2), strikeY)[1], 255);

    // Shared colour: the underline is drawn with the text colour, dashed.
    style.underlineColorSet = false;
    style.strikethrough = false;
    style.underlineStyle = 1;
    style.underlineWidth = 0.5f;  // the dash unit is still 1 pixel
    style.underlineOffset = 8;
    const CaptionImage dashed = renderCaption(style, "mmmm", 1000, 1.0f, nullptr);
    const int y = static_cast<int>(dashed.lines[0].baseline + 8);
    // The band is half a pixel thick: sum the two rows it may straddle.
    auto band = [&](int x) { return alphaAt(dashed, x, y - 1) + alphaAt(dashed, x, y) + alphaAt(dashed, x, y + 1); };
    int runs = 0;
    // Half a pixel of thickness adds up to about 127 of alpha however it falls across the rows, so
    // 100 separates dash from gap. The loop starts at 1 because it reads the left neighbour.
    for (int x = 1; x < dashed.width; ++x) runs += band(x) > 100 && band(x - 1) <= 100;
    EXPECT_EQ(runs, static_cast<int>(std::ceil(dashed.lines[0].width / 7.0f)));

    // Markup underline runs use the font's own underline.
    style = captionStyle();
    // The style's own underline is off after the reset, so the extra ink against the unmarked
    // render can come only from the tag. Both texts must lay out alike for the shared index to
    // hold.
    const CaptionImage marked = renderCaption(style, "<u>mm</u>mm", 1000, 1.0f, nullptr);
    const CaptionImage unmarked = renderCaption(style, "mmmm", 1000, 1.0f, nullptr);
    int extra = 0;
    for (size_t i = 3; i < marked.pixels.size(); i += 4) extra += marked.pixels[i] > unmarked.pixels[i] + 100;
    EXPECT_GT(extra, 20);
}

TEST(CaptionImage, EmptyTextFailedMemoryAndDamagedFonts) {
    TextStyle style = captionStyle();
    style.background = true;
    style.backgroundColor = {0, 0, 0, 1};
    style.paddingX = 10;
    const CaptionImage empty = renderCaption(style, "", 400, 1.0f, nullptr);
    ASSERT_TRUE(empty.ok);
    // Without text the width is the padding alone, 10 on each side. The probe below also needs the
    // box to be more than 10 rows high, although there is nothing to show.
    EXPECT_FLOAT_EQ(empty.boxWidth, 20.0f);
    EXPECT_EQ(alphaAt(empty, static_cast<int>(empty.boxX) + 10, static_cast<int>(empty.boxY) + 10), 255);
    // With a box for each line, empty text has no line to draw one behind.
    style.boxPerLine = true;
    const CaptionImage noBox = renderCaption(style, "", 400, 1.0f, nullptr);
    for (size_t i = 3; i < noBox.pixels.size(); i += 4) ASSERT_EQ(noBox.pixels[i], 0);

    // A plane that cannot be had gives an image that is not ok.
    setCaptionAllocationLimit(64 * 1024);
    const CaptionImage refused = renderCaption(captionStyle(), "a long enough caption text", 2000, 1.0f, nullptr);
    setCaptionAllocationLimit(0);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.pixels.empty());
    // A size that would pass the side limit is refused before any allocation.
    TextStyle huge = captionStyle();
    // The margins alone take 2 x 7,003 = 14,006 pixels, and a line at this size goes well past the
    // 16,384 limit.
    huge.size = 20000;
    EXPECT_FALSE(renderCaption(huge, "a", 400, 1.0f, nullptr).ok);

    // Damaged fonts never load, so the caption falls back to the default font.
    for (const auto& entry : std::filesystem::directory_iterator(OXTALINE_HOSTILE_FONTS)) {
        TextStyle damaged = captionStyle();
        damaged.font = entry.path().string();
        // The outline here and the bold and italic tags below send the fallback glyphs through
        // those drawing steps as well, not just plain filling.
        damaged.strokeWidth = 2;
        EXPECT_TRUE(renderCaption(damaged, "<b><i>Ab</i></b>", 400, 1.0f, nullptr).ok) << entry.path();
        EXPECT_TRUE(layoutText(damaged, "Ab", 400, 1.0f).ok);
    }
}

// A part of the bitmap, picked once its size is known, holds exactly the
// whole bitmap's pixels there, whatever the part cuts through: the outline,
// both shadows (blurred and moved), the box, the spoken word's pop and box.
// Memory follows the part and the reach of the effects, not the bitmap.
TEST(CaptionImage, APartHoldsTheWholeBitmapsPixelsThere) {
    TextStyle plain = captionStyle();
    TextStyle rich = captionStyle();
    rich.size = 30;  // an outline plane oversampled 2 times
    rich.strokeWidth = 3;
    rich.strokeColor = {1, 0, 0, 1};
    rich.textShadow = true;
    rich.textShadowBlur = 6;
    rich.textShadowOffsetX = -4;
    rich.textShadowOffsetY = 3;
    // Partly transparent colours let lower layers show through, so a difference in one of them can
    // still reach the final pixels.
    rich.textShadowColor = {0, 1, 0, 0.8f};
    rich.background = true;
    rich.backgroundColor = {0, 0, 1, 0.5f};
    rich.paddingX = 12;
    rich.paddingY = 6;
    rich.borderRadius = 9;
    rich.borderWidth = 2;
    rich.shadow = true;
    rich.shadowBlur = 14;
    rich.shadowOffsetY = 7;
    rich.shadowColor = {0, 0, 0, 0.9f};
    rich.wordFx = true;
    rich.wordScale = 1.3f;
    rich.wordBox = true;
    rich.weight = 700;
    rich.underline = true;
    TextStyle big = rich;
    big.size = 120;  // no oversampling
    const CaptionWordState word{1, 0.5f};
    const std::string text = "Quite a long caption\nover two lines";
    for (const TextStyle& style : {plain, rich, big}) {
        const CaptionImage whole = renderCaption(style, text, 900, 1.0f, &word);
        ASSERT_TRUE(whole.ok);
        const int W = whole.width, H = whole.height;
        // Corners are given as x0, y0, x1, y1 with the far edges excluded. A part may reach
        // outside the bitmap and is then cut to it: the third one becomes W / 2 by H / 2 starting
        // at (0, 0).
        const CaptionRect parts[] = {
            {0, 0, W, H},                          // the whole bitmap
            {W / 3, H / 4, W / 3 + 57, H / 4 + 23},  // inside, through letters and both shadows
            {-50, -40, W / 2, H / 2},              // past the top left corner
            {W / 2, H / 3, W + 80, H + 60},        // past the bottom right corner
            {W / 5, -10, W / 5 + 1, H + 10},       // one column
        };
        for (const CaptionRect& asked : parts) {
            int calls = 0;
            // The callback runs once, when the layout has settled the whole size and the text box
            // but before pixels are drawn, and its answer chooses the part.
            const CaptionImage part = renderCaption(style, text, 900, 1.0f, &word,
                                                    [&](const CaptionBitmapSize& size, float bw, float bh) {
                                                        ++calls;
                                                        EXPECT_EQ(size.width, W);
                                                        EXPECT_EQ(size.height, H);
                                                        EXPECT_FLOAT_EQ(bw, whole.boxWidth);
                                                        EXPECT_FLOAT_EQ(bh, whole.boxHeight);
                                                        return asked;
                                                    });
            ASSERT_TRUE(part.ok);
            EXPECT_EQ(calls, 1);
            const int x0 = std::max(asked.x0, 0), y0 = std::max(asked.y0, 0);
            const int x1 = std::min(asked.x1, W), y1 = std::min(asked.y1, H);
            ASSERT_EQ(part.partX, x0);
            ASSERT_EQ(part.partY, y0);
            ASSERT_EQ(part.width, x1 - x0);
            ASSERT_EQ(part.height, y1 - y0);
            EXPECT_EQ(part.wholeWidth, W);
            EXPECT_EQ(part.wholeHeight, H);
            // The box and the line positions stay in whole-bitmap coordinates. To find them in the
            // part's pixels, subtract partX and partY.
            EXPECT_FLOAT_EQ(part.boxX, whole.boxX);
            ASSERT_EQ(part.lines.size(), whole.lines.size());
            EXPECT_FLOAT_EQ(part.lines[1].baseline, whole.lines[1].baseline);
            int differing = 0, largest = 0;
            for (int y = 0; y < part.height; ++y)
                for (int x = 0; x < part.width; ++x)
                    for (int c = 0; c < 4; ++c) {
                        const int d = std::abs(pixelAt(part, x, y)[c] - pixelAt(whole, x + x0, y + y0)[c]);
                        differing += d != 0;
                        largest = std::max(largest, d);
                    }
            // No tolerance is given: a blur or outline cut short at the part's border would change
            // pixels near that border and fail here.
            EXPECT_EQ(differing, 0) << "part " << asked.x0 << "," << asked.y0 << " " << asked.x1 << "," << asked.y1
                                    << " of " << W << " x " << H << ", size " << style.size
                                    << ", largest difference " << largest;
        }
        // A part beside the bitmap: ok, with the text box and no pixels.
        const CaptionImage beside =
            renderCaption(style, text, 900, 1.0f, &word,
                          [&](const CaptionBitmapSize&, float, float) { return CaptionRect{W + 5, 0, W + 90, H}; });
        // An empty part is a success, unlike a refused allocation, so callers have to look at ok
        // and not at whether there are pixels.
        ASSERT_TRUE(beside.ok);
        EXPECT_EQ(beside.width * beside.height, 0);
        EXPECT_TRUE(beside.pixels.empty());
        EXPECT_FLOAT_EQ(beside.boxWidth, whole.boxWidth);
    }

    // A bitmap far larger than its part takes the part's memory: under a cap
    // the whole one cannot pass, the part still draws.
    TextStyle huge = rich;
    huge.size = 200;
    const float scale = 4;  // the caption tab's largest size on a 1080-line frame
    // Rendered only to learn the whole bitmap's size, which is reported even though the whole is
    // not drawn.
    const CaptionImage measured = renderCaption(huge, "Caption", 1536, scale, nullptr,
                                                [](const CaptionBitmapSize&, float, float) { return CaptionRect{}; });
    ASSERT_TRUE(measured.ok);
    const size_t wholePlane = static_cast<size_t>(measured.wholeWidth) * measured.wholeHeight * sizeof(float);
    // Room for the part's planes with a generous reach around it.
    const size_t partPlane = static_cast<size_t>(1920 + 2 * 400) * (200 + 2 * 400) * sizeof(float) * 3;
    // If one whole plane fitted under the cap, the refusal below would prove nothing about memory.
    ASSERT_GT(wholePlane, partPlane);
    setCaptionAllocationLimit(partPlane);
    const CaptionImage refusedWhole = renderCaption(huge, "Caption", 1536, scale, nullptr);
    const CaptionImage band =
        renderCaption(huge, "Caption", 1536, scale, nullptr, [](const CaptionBitmapSize& size, float, float) {
            return CaptionRect{size.width / 2 - 960, size.height / 2 - 100, size.width / 2 + 960, size.height / 2 + 100};
        });
    // Lifted before the assertions, because a failed ASSERT leaves the test at once and the cap
    // would then stay in force for later tests.
    setCaptionAllocationLimit(0);
    EXPECT_FALSE(refusedWhole.ok);
    ASSERT_TRUE(band.ok);
    EXPECT_EQ(band.width, 1920);
    EXPECT_EQ(band.height, 200);
}
