// The luma and RGB waveforms and the parade: frame, column groups, per-column
// normalisation, fine luma bins, the grid and the zone overlay; and the rule
// that no kind's image depends on the number of threads.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/photo_ui/scope_pictures.h"

using namespace scope_test;

namespace {

// Scale 1: label column 46 wide, axis at 46, margins 10 above and below.
constexpr int kD = 46, kT = 10;

// Maps a level to its row: hi lands on the first plot row, lo on the last, with plotHeight - 1
// steps between. For 128 / 255 on 220 rows, (1 - 0.50196) x 219 = 109.07 rounds to 109, so row
// 119. Level 0.5 gives 109.5, which rounds up to 110 and row 120, so the trace of grey 128 sits
// one row above the 50 % line.
int rowOf(double level, int plotHeight, double lo = 0, double hi = 1) {
    return kT + static_cast<int>(std::lround((1 - (level - lo) / (hi - lo)) * (plotHeight - 1)));
}

// Compares channel by channel, for pixels where other drawing may add light on top of the trace.
bool atLeast(Rgb c, Rgb floor) { return c.r >= floor.r && c.g >= floor.g && c.b >= floor.b; }

}  // namespace

// Widths 46 and 47 leave no column to the right of the axis, and height 20 is used up by the two
// margins, so each size has an empty plot in one direction.
TEST(Waveform, TooSmallImagesDrawOnlyTheLabelColumnAndAxis) {
    const Picture src = flat(16, 16, grey(128));
    for (int kind : {kScopeLumaWaveform, kScopeRgbWaveform, kScopeRgbParade})
        for (auto [w, h] : {std::pair{kD, 100}, std::pair{kD + 1, 100}, std::pair{200, 2 * kT}}) {
            const Image img = render(kind, src, w, h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Label column and axis run the full image height, margins included. At width
                    // 46 the axis column itself lies outside the image.
                    const Rgb want = x < kD ? grey(10) : x == kD ? grey(36) : grey(0);
                    ASSERT_EQ(img.at(x, y), want) << kind << " " << w << "x" << h << " at " << x << "," << y;
                }
        }
}

TEST(Waveform, FlatGreyIsOneFullLinePerColumn) {
    const Image luma = render(kScopeLumaWaveform, flat(40, 30, grey(128)), 200, 240);
    const Image rgb = render(kScopeRgbWaveform, flat(40, 30, grey(128)), 200, 240);
    // Luma bins run to 1020, four per grey level, while RGB levels run to 255. Grey 128 is bin 512
    // of the first scale and both fractions give row 119.
    const int lumaRow = rowOf(512 / 1020.0, 220), rgbRow = rowOf(128 / 255.0, 220);
    for (int x = kD + 1; x < 200; ++x) {
        ASSERT_EQ(luma.at(x, lumaRow), grey(210)) << x;
        ASSERT_EQ(rgb.at(x, rgbRow), grey(255)) << x;  // three coinciding lines add up to white
        for (int y = kT; y < kT + 220; ++y) {
            if (y == lumaRow) continue;
            const Rgb c = luma.at(x, y);
            // 46 is the red value of the 50 % line, the brightest grid line; the dashes have red
            // 40. A trace leaking into a neighbouring row would exceed it.
            ASSERT_LE(c.r, 46) << x << "," << y;  // only grid and dashes elsewhere
        }
    }
}

TEST(Waveform, NarrowPicturesShareColumnGroupsAcrossPlotColumns) {
    // Four source columns, eight plot columns: each group is drawn twice.
    const int greys[4] = {30, 85, 170, 220};
    const Picture src = picture(4, 20, [&](int x, int) { return grey(greys[x]); });
    const Image img = render(kScopeLumaWaveform, src, kD + 1 + 8, 240);
    for (int c = 0; c < 8; ++c) {
        // The luma weights add up to 1024, so a grey's bin is four times its value: 30 gives 120
        // and 220 gives 880.
        const int bin = (1024 * greys[c / 2]) >> 8;
        EXPECT_EQ(img.at(kD + 1 + c, rowOf(bin / 1020.0, 220)), grey(210)) << c;
        // c ^ 1 is the other column of the same pair (0 with 1, 2 with 3), and the whole height
        // must match, not just the trace.
        for (int y = 0; y < 240; ++y) ASSERT_EQ(img.at(kD + 1 + c, y), img.at(kD + 1 + (c ^ 1), y));
    }
}

TEST(Waveform, EachColumnIsNormalisedOnItsOwn) {
    // Left column all at 100; right column 90 % at 100 and 10 % at 200.
    const Picture src = picture(2, 100, [](int x, int y) { return grey(x == 1 && y < 10 ? 200 : 100); });
    // Two plot columns, one for each source column. The right one peaks at 90 pixels against 100
    // on the left, so a peak shared by the whole picture would draw its row100 dimmer than 210.
    const Image img = render(kScopeLumaWaveform, src, kD + 3, 240);
    const int row100 = rowOf(400 / 1020.0, 220), row200 = rowOf(800 / 1020.0, 220);
    EXPECT_EQ(img.at(kD + 1, row100), grey(210));
    EXPECT_EQ(img.at(kD + 2, row100), grey(210));
    const Rgb faint = img.at(kD + 2, row200);
    // Ten pixels against a peak of 90 must be visible but clearly below full brightness. The loose
    // bounds leave the exact brightness curve open.
    EXPECT_GT(faint.r, 20);
    EXPECT_LT(faint.r, 200);
    EXPECT_EQ(img.at(kD + 1, row200), grey(0));
}

TEST(Waveform, LumaUsesFineBinsThatZoomingResolves) {
    // Greys 100 and 101 fall in luma bins 400 and 404; at zoom 40 they lie about 34 rows apart.
    const Picture src = picture(2, 10, [](int x, int) { return grey(100 + x); });
    const float centre = 402 / 1020.0f;
    // The third value moves the view's centre away from 0.5, here onto bin 402, midway between the
    // two greys. Zoom 40 shows 1/40 of the range, so four bins span 4 / 1020 x 40 x 219, about 34
    // rows.
    const float view[4] = {40, 0, centre - 0.5f, 1};
    // The expected rows come from this range, so the test also fails if the drawing and
    // scopeViewRangeY disagree.
    const ScopeRange r = scopeViewRangeY(view);
    const Image img = render(kScopeLumaWaveform, src, kD + 3, 240, 1, view);
    const int row400 = rowOf(400 / 1020.0, 220, r.lo, r.hi), row404 = rowOf(404 / 1020.0, 220, r.lo, r.hi);
    EXPECT_GT(row400 - row404, 30);
    EXPECT_TRUE(atLeast(img.at(kD + 1, row400), grey(210)));
    EXPECT_TRUE(atLeast(img.at(kD + 2, row404), grey(210)));
    // The left column holds no grey 101, so nothing bright may appear at that bin's row.
    EXPECT_LT(img.at(kD + 1, row404).r, 60);
    // A pure red pixel counts in luma bin (218 x 255) >> 8 = 217.
    const Image red = render(kScopeLumaWaveform, flat(4, 4, {255, 0, 0}), kD + 3, 240);
    EXPECT_EQ(red.at(kD + 1, rowOf(217 / 1020.0, 220)), grey(210));
}

TEST(Waveform, GridStepFollowsThePlotHeightAndZoom) {
    const Picture src = flat(8, 8, grey(128));
    const int x = kD + 6;  // clear of the dashes
    const Image short_ = render(kScopeLumaWaveform, src, 200, 240);  // plot 220: every 10 %
    // Line brightness depends on the level: 44 at both ends, 46 at 50 %, 32 at 25 % when the step
    // reaches it, and 22 at the other levels checked here.
    EXPECT_EQ(short_.at(x, rowOf(0, 220)), grey(44));
    EXPECT_EQ(short_.at(x, rowOf(1, 220)), grey(44));
    EXPECT_EQ(short_.at(x, rowOf(0.5, 220)), grey(46));
    EXPECT_EQ(short_.at(x, rowOf(0.2, 220)), grey(22));
    // 25 % is no multiple of 10 %, so this plot has no line there; the taller plot below does.
    EXPECT_EQ(short_.at(x, rowOf(0.25, 220)), grey(0));
    // The 10 % and 90 % lines carry greenish dashes. In a gap, as at kD + 6, the plain grid line
    // shows through.
    EXPECT_EQ(short_.at(kD + 2, rowOf(0.1, 220)), (Rgb{40, 52, 40}));
    EXPECT_EQ(short_.at(kD + 6, rowOf(0.1, 220)), grey(22));
    EXPECT_EQ(short_.at(kD + 10, rowOf(0.9, 220)), (Rgb{40, 52, 40}));

    const Image tall = render(kScopeLumaWaveform, src, 200, 460);  // plot 440: every 5 %
    EXPECT_EQ(tall.at(x, rowOf(0.25, 440)), grey(32));
    EXPECT_EQ(tall.at(x, rowOf(0.05, 440)), grey(22));
    EXPECT_EQ(tall.at(x, rowOf(0.5, 440)), grey(46));

    // Half the range on 220 rows spaces the levels like the full range on 440 rows, hence the same
    // 5 % step.
    const float zoom2[4] = {2, 0, 0, 1};  // 25 .. 75 %: every 5 % on the short plot
    const Image zoomed = render(kScopeLumaWaveform, src, 200, 240, 1, zoom2);
    EXPECT_EQ(zoomed.at(x, rowOf(0.45, 220, 0.25, 0.75)), grey(22));
    EXPECT_EQ(zoomed.at(x, rowOf(0.25, 220, 0.25, 0.75)), grey(32));
    // Levels outside the range draw nothing: a grey at 10 % leaves every plot row dark.
    const Image dark = render(kScopeLumaWaveform, flat(8, 8, grey(26)), 200, 240, 1, zoom2);
    for (int y = kT; y < kT + 220; ++y) ASSERT_LE(dark.at(x, y).r, 46) << y;
}

TEST(Waveform, ZoneLinesAndFeatherBands) {
    // Grey 240 puts the trace near the top, away from both zone lines and their bands.
    const Picture src = flat(8, 8, grey(240));
    const float zones[3] = {85, 170, 15};
    const Image img = render(kScopeLumaWaveform, src, 200, 240, 1, kDefaultView, zones);
    // The shadow line is at level 85 and its band fades downwards over the feather of 15 levels,
    // to level 70. That is 13 rows, from 156 to 169.
    const int shadow = rowOf(85 / 255.0, 220), shadowEdge = rowOf(70 / 255.0, 220);
    ASSERT_EQ(shadow, 156);
    ASSERT_EQ(shadowEdge, 169);
    EXPECT_EQ(img.at(48, shadow), (Rgb{70, 130, 255}));  // 48 / 6 even: dash on
    EXPECT_EQ(img.at(54, shadow), (Rgb{13, 25, 50}));    // dash off: the band at strength 50
    // Row 160 is 4 rows below the line. Strength 34 of 255 scales (70, 130, 255) to (9, 17, 34),
    // with fractions cut off.
    EXPECT_EQ(img.at(kD + 10, 160), (Rgb{9, 17, 34}));   // strength trunc((1 - 4 / 13) x 50) = 34
    EXPECT_EQ(img.at(kD + 10, shadowEdge + 1), grey(0));
    // The highlight band mirrors the shadow one: it fades upwards, from level 170 to 185, so the
    // row above its edge is black and the row below it still has some colour.
    const int highlight = rowOf(170 / 255.0, 220), highlightEdge = rowOf(185 / 255.0, 220);
    EXPECT_EQ(img.at(48, highlight), (Rgb{255, 160, 50}));
    EXPECT_EQ(img.at(kD + 10, highlightEdge - 1), grey(0));
    EXPECT_GT(img.at(kD + 10, highlightEdge + 1).r, 0);
    EXPECT_EQ(img.at(kD - 1, shadow), grey(10));  // the label column is left alone

    // Limits at 0 and 255 switch the overlay off even with a feather set: the image equals the one
    // rendered with kNoZones.
    const float off[3] = {0, 255, 15};
    EXPECT_EQ(render(kScopeLumaWaveform, src, 200, 240, 1, kDefaultView, off).px,
              render(kScopeLumaWaveform, src, 200, 240).px);
    // Without a feather the dashed lines remain, but the gaps and the rows beside them stay black.
    const float sharp[3] = {85, 170, 0};
    const Image lines = render(kScopeLumaWaveform, src, 200, 240, 1, kDefaultView, sharp);
    EXPECT_EQ(lines.at(48, shadow), (Rgb{70, 130, 255}));
    EXPECT_EQ(lines.at(54, shadow), grey(0));
    EXPECT_EQ(lines.at(kD + 10, 160), grey(0));
}

TEST(Parade, ThreePanelsWithSeparators) {
    const int a = 60, w = kD + 1 + 3 * a;
    const Image img = render(kScopeRgbParade, flat(30, 30, grey(128)), w, 240);
    const int row = rowOf(128 / 255.0, 220);
    for (int y = 0; y < 240; ++y) {
        // The separators cross the margins too, so every image row is checked.
        ASSERT_EQ(img.at(kD + a + 1, y), grey(44)) << y;
        ASSERT_EQ(img.at(kD + 2 * a + 1, y), grey(44)) << y;
    }
    const Rgb colours[3] = {{230, 60, 60}, {60, 210, 60}, {60, 110, 230}};
    for (int j = 0; j < 3; ++j) {
        // With 60 columns per panel, the first panel's trace is checked at both ends, columns 48
        // and 105; column 106 stays empty and the separator is at 107.
        EXPECT_EQ(img.at(kD + a * j + 2, row), colours[j]) << j;
        EXPECT_EQ(img.at(kD + a * j + a - 1, row), colours[j]) << j;
        EXPECT_EQ(img.at(kD + a * j + a, row), grey(0)) << j;  // the panel's last column has no trace
    }
}

TEST(Parade, NarrowPanelsGetGridsAndSeparatorsButNoTraces) {
    // Three plot columns make each panel one column wide. The separators take the second and
    // third, which leaves only kD + 1 to show the grid.
    const Image img = render(kScopeRgbParade, flat(30, 30, grey(128)), kD + 4, 240);
    for (int y = 0; y < 240; ++y) {
        EXPECT_EQ(img.at(kD + 2, y), grey(44));
        EXPECT_EQ(img.at(kD + 3, y), grey(44));
    }
    EXPECT_EQ(img.at(kD + 1, rowOf(0.5, 220)), grey(46));
    // Row 119, where grey 128 would be drawn, is just above the 50 % line at row 120, so a black
    // pixel here proves that the trace is missing.
    EXPECT_EQ(img.at(kD + 1, rowOf(128 / 255.0, 220)), grey(0));
}

TEST(RenderScope, EveryKindIsTheSameWithOneAndEightThreads) {
    // Over 600,000 pixels, so the counting loops really split.
    const Picture src = picture(1024, 600, [](int x, int y) {
        // The three channels follow different patterns, so rows lost or counted twice at a split
        // between threads would show up in the counts.
        return Rgb{(x * 7 + y) & 255, (x ^ y) & 255, (x * y / 64) & 255};
    });
    const float zones[3] = {85, 170, 15};
    const float views[3][4] = {{1, 0, 0, 1}, {3, 0.2f, -0.1f, 2}, {40, -0.3f, 0.45f, 1}};
    for (int kind = 0; kind <= 5; ++kind)
        for (const auto& view : views) {
            const Image one = render(kind, src, 640, 260, 1.5f, view, zones, 1);
            const Image eight = render(kind, src, 640, 260, 1.5f, view, zones, 8);
            ASSERT_TRUE(one.opaque()) << kind;
            EXPECT_TRUE(one.px == eight.px) << "kind " << kind << " zoom " << view[0];
        }
}
