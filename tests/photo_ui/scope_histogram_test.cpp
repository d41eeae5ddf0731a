// The histogram, the false colour view and the dispatcher's rules for empty
// sources and sizes, on small pictures made here.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/photo_ui/scope_pictures.h"

using namespace scope_test;

namespace {

// Histogram layout at scale 1: margins 12 / 12 / 10 / 22.
constexpr int kLeft = 12, kTop = 10, kBottom = 22;
// 256 plot columns, one per code value at zoom 1.
constexpr int kW = 256 + 2 * kLeft, kH = 110;
// The plot is 110 - 10 - 22 = 78 rows high, from row 10 to row 87, with the baseline on row 88.
constexpr int kPlotW = 256, kPlotH = kH - kTop - kBottom;
// No channel reaches 255, so the sum is not clipped and a missing pass would show.
constexpr Rgb kAllBars{218, 227, 216};  // luma, red, green and blue passes added onto black

// Gives rows 29, 49, 68 and 88, cut to whole rows as 78 x 0.25 is 19.5. The last one is the
// baseline.
bool isGridRow(int y) {
    for (int k = 1; k <= 4; ++k)
        if (y == kTop + static_cast<int>(kPlotH * k * 0.25)) return true;
    return false;
}

// The expected bar height in rows: a count equal to the peak gives log 9 / log 9, the full 78
// rows. With 100 against a peak of 900 the result is 22 rows, or 53 at gain 4. The minimum keeps a
// high gain from passing the top of the plot.
int barHeight(double v, double peak, double gain = 1) {
    return static_cast<int>(std::min(1.0, std::log(1 + 8 * gain * v / peak) / std::log(9.0)) * kPlotH);
}

// Height of the lit run ending on the row above the baseline in column x.
int litHeight(const Image& img, int x) {
    int h = 0;
    for (int y = kTop + kPlotH - 1; y >= kTop; --y) {
        const Rgb c = img.at(x, y);
        // The limit of 120 separates bars from grid lines: the faintest pass, luma, adds up to 3 x
        // 55 = 165, while the grid lines give 90 and 78.
        if (c.r + c.g + c.b < 3 * 40) break;
        ++h;
    }
    return h;
}

}  // namespace

// Covers a null source, a source of zero width and an output of zero or negative size, for each
// kind from 0 to 5. A missing picture still yields a full black image, while a missing output size
// yields no bytes at all.
TEST(RenderScope, EmptySourceIsOpaqueBlackAndEmptySizeHasNoPixels) {
    for (int kind = 0; kind <= 5; ++kind) {
        std::vector<uint8_t> out;
        renderScope(kind, nullptr, 10, 10, out, 7, 5, 1, kNoZones, kDefaultView, 1);
        ASSERT_EQ(out.size(), 7u * 5 * 4);
        // Every fourth byte is alpha and must be 255; the colour bytes are 0.
        for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], i % 4 == 3 ? 255 : 0) << kind;
        const Picture src = flat(4, 4, grey(100));
        renderScope(kind, src.px.data(), 0, 4, out, 7, 5, 1, kNoZones, kDefaultView, 1);
        EXPECT_EQ(out.size(), 7u * 5 * 4);
        EXPECT_EQ(out[0] + out[1] + out[2], 0);
        // `out` still holds 140 bytes from the call before, so it must be emptied and not merely
        // left alone.
        renderScope(kind, src.px.data(), 4, 4, out, 0, 5, 1, kNoZones, kDefaultView, 1);
        EXPECT_TRUE(out.empty());
        renderScope(kind, src.px.data(), 4, 4, out, 5, -1, 1, kNoZones, kDefaultView, 1);
        EXPECT_TRUE(out.empty());
    }
}

TEST(ScopeViewRange, ClampsAtBothEnds) {
    const struct {
        float zoom, pan, lo, hi;
    } cases[] = {{1, 0, 0, 1},         {0.5f, 0.3f, 0, 1},       {2, 0, 0.25f, 0.75f},
                 {2, -0.4f, 0, 0.5f},  {2, 0.4f, 0.5f, 1},       {4, 0.1f, 0.475f, 0.725f}};
    for (const auto& c : cases) {
        // The entries are zoom, horizontal pan, vertical pan and height zoom. The vertical pan
        // gets the opposite sign so that one table serves both axes.
        const float view[4] = {c.zoom, c.pan, -c.pan, 1};
        EXPECT_NEAR(scopeViewRangeX(view).lo, c.lo, 1e-6) << c.zoom << " " << c.pan;
        EXPECT_NEAR(scopeViewRangeX(view).hi, c.hi, 1e-6);
        const ScopeRange y = scopeViewRangeY(view);  // pan -c.pan: the mirror case
        EXPECT_NEAR(y.lo, 1 - c.hi, 1e-6);
        EXPECT_NEAR(y.hi, 1 - c.lo, 1e-6);
    }
}

TEST(Histogram, MarginsStayBlackAtEachScale) {
    for (float scale : {1.0f, 2.0f}) {
        // Margins scale with the interface and are rounded to whole pixels, so at scale 2 they are
        // 24, 20 and 44.
        const int left = std::lround(12 * scale), top = std::lround(10 * scale), bottom = std::lround(22 * scale);
        const int w = 300, h = 200;
        const Image img = render(kScopeHistogram, flat(64, 64, grey(128)), w, h, scale);
        ASSERT_TRUE(img.opaque());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The right and lower limits are inclusive because the baseline lies one row below
                // the bars and reaches one column past them.
                const bool inPlot = x >= left && x <= w - left && y >= top && y <= h - bottom;
                if (!inPlot) {
                    ASSERT_EQ(img.at(x, y), (Rgb{0, 0, 0})) << x << "," << y << " scale " << scale;
                }
            }
    }
}

// The side margins need 24 columns and the others 32 rows, so 20 x 30 leaves a negative plot size
// in both directions.
TEST(Histogram, SmallerThanItsMarginsStaysBlack) {
    const Image img = render(kScopeHistogram, flat(8, 8, grey(0)), 20, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(img.at(x, y), (Rgb{0, 0, 0}));
}

// With one column per code value, grey 100 lights column 100 alone, and as the only value present
// it is also the peak. Grid rows are left out because their line may mix with the bar.
TEST(Histogram, OneGreyIsOneNearWhiteColumnOfFullHeight) {
    const Image img = render(kScopeHistogram, flat(100, 100, grey(100)), kW, kH);
    for (int c = 0; c < kPlotW; ++c) {
        const int x = kLeft + c;
        if (c == 100) {
            for (int y = kTop; y < kTop + kPlotH; ++y)
                if (!isGridRow(y)) {
                    ASSERT_EQ(img.at(x, y), kAllBars) << y;
                }
        } else {
            EXPECT_EQ(litHeight(img, x), 0) << c;
        }
    }
    EXPECT_EQ(img.at(kLeft + 5, kTop + kPlotH), (Rgb{60, 60, 60}));  // the baseline
}

TEST(Histogram, EachPassAddsItsColourAtItsValue) {
    // (200, 0, 0): red at 200, luma at (54 x 200) >> 8 = 42, green and blue at 0.
    const Image img = render(kScopeHistogram, flat(100, 100, {200, 0, 0}), kW, kH);
    // Red's pass alone. Its colour has some green and blue in it too, so this is not a pure red.
    EXPECT_EQ(img.at(kLeft + 200, kTop + kPlotH - 1), (Rgb{105, 49, 29}));
    EXPECT_EQ(img.at(kLeft + 42, kTop + kPlotH - 1), (Rgb{55, 55, 55}));
    EXPECT_EQ(litHeight(img, kLeft + 200), kPlotH);
}

TEST(Histogram, BarsAreLogScaledAndHeightZoomLiftsThem) {
    // 900 pixels at 100 and 100 at 200: the peak is 900.
    const Picture src = picture(100, 10, [](int x, int) { return grey(x < 90 ? 100 : 200); });
    // With 900 as the peak, grey 100 fills the plot and grey 200 reaches 22 of 78 rows, where a
    // linear scale would give 8.
    const Image img = render(kScopeHistogram, src, kW, kH);
    EXPECT_EQ(litHeight(img, kLeft + 100), kPlotH);
    EXPECT_EQ(litHeight(img, kLeft + 200), barHeight(100, 900));
    const float tall[4] = {1, 0, 0, 4};
    const Image zoomed = render(kScopeHistogram, src, kW, kH, 1, tall);
    EXPECT_EQ(litHeight(zoomed, kLeft + 200), barHeight(100, 900, 4));
    // Guards the test itself: if both heights were equal, the zoomed check would prove nothing.
    EXPECT_GT(barHeight(100, 900, 4), barHeight(100, 900));
}

TEST(Histogram, QuarterGridAndBaseline) {
    const Image img = render(kScopeHistogram, flat(10, 10, grey(20)), kW, kH);
    // The lines stand at columns 64, 128 and 192. Row kTop + 1 is sampled because no horizontal
    // line crosses there, and the bar of grey 20 is far away.
    for (float level : {0.25f, 0.5f, 0.75f})
        EXPECT_EQ(img.at(kLeft + static_cast<int>(level * kPlotW), kTop + 1), (Rgb{30, 30, 30})) << level;
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(img.at(kLeft + 1, kTop + static_cast<int>(kPlotH * k * 0.25)), (Rgb{26, 26, 26}));
    EXPECT_EQ(img.at(kLeft + kPlotW, kTop + kPlotH), (Rgb{60, 60, 60}));
}

// Blue marks crushed pixels at the left edge, orange clipped ones at the right. A picture made up
// entirely of one extreme gives a marker of full plot height plus a square at the top.
TEST(Histogram, ClippingMarkersAndTheirThreshold) {
    const Rgb blue{45, 90, 255}, orange{255, 90, 30};
    const int base = kTop + kPlotH - 1;
    const Image white = render(kScopeHistogram, flat(50, 50, grey(255)), kW, kH);
    for (int y = kTop; y <= base; ++y) ASSERT_EQ(white.at(kLeft + kPlotW - 2, y), orange) << y;
    EXPECT_EQ(white.at(kLeft + kPlotW, kTop + 3), orange);  // the square reaches the plot's right edge
    EXPECT_NE(white.at(kLeft + 1, base), blue);

    const Image black = render(kScopeHistogram, flat(50, 50, grey(0)), kW, kH);
    for (int y = kTop; y <= base; ++y) ASSERT_EQ(black.at(kLeft + 2, y), blue) << y;
    EXPECT_EQ(black.at(kLeft + 6, kTop + 6), blue);
    EXPECT_NE(black.at(kLeft + kPlotW - 2, base), orange);

    // 10,000 pixels: the markers need more than 30 clipped ones; a short marker is 4 rows.
    for (int clipped : {30, 31}) {
        // Numbers the pixels row by row and blackens the first `clipped` of them, so the count is
        // exact.
        const Picture src = picture(100, 100, [&](int x, int y) { return grey(y * 100 + x < clipped ? 0 : 128); });
        const Image img = render(kScopeHistogram, src, kW, kH);
        // 30 of 10,000 is exactly 0.3 % and must not show the marker; 31 must.
        EXPECT_EQ(img.at(kLeft + 1, kTop + 1) == blue, clipped == 31) << clipped;
        if (clipped == 31) {
            EXPECT_EQ(img.at(kLeft + 3, base - 3), blue);
            EXPECT_NE(img.at(kLeft + 3, base - 4), blue);
        }
    }

    // Neither is drawn when the zoomed range leaves out its end.
    const float middle[4] = {2, 0, 0, 1}, top[4] = {2, 0.25f, 0, 1};
    EXPECT_NE(render(kScopeHistogram, flat(50, 50, grey(255)), kW, kH, 1, middle).at(kLeft + kPlotW - 2, base), orange);
    EXPECT_NE(render(kScopeHistogram, flat(50, 50, grey(0)), kW, kH, 1, middle).at(kLeft + 2, base), blue);
    EXPECT_EQ(render(kScopeHistogram, flat(50, 50, grey(255)), kW, kH, 1, top).at(kLeft + kPlotW - 2, base), orange);
}

TEST(Histogram, ZoomedRangeSpreadsOneValueOverTheColumnsNearIt) {
    const float view[4] = {4, 0.1f, 0, 1};  // 0.475 .. 0.725 of the range
    const Image img = render(kScopeHistogram, flat(100, 100, grey(128)), kW, kH, 1, view);
    const ScopeRange r = scopeViewRangeX(view);
    int lit = 0;
    for (int c = 0; c < kPlotW; ++c) {
        // The code value under this column. The range starts at 0.475 x 255 = 121.125 and rises by
        // 0.25 a column.
        const double p = (r.lo + (r.hi - r.lo) * c / (kPlotW - 1)) * 255;
        const double distance = std::fabs(p - 128);
        // At exactly one code value away the interpolated count is zero in theory, and rounding
        // could tip it either way.
        if (std::fabs(distance - 1) < 1e-3) continue;  // on the edge of the interpolation
        const bool want = distance < 1;
        EXPECT_EQ(litHeight(img, kLeft + c) > 0, want) << c << " at " << p;
        lit += want;
    }
    // The lit columns run from 127.125 to 128.875, eight in all, so 6 leaves room for rounding.
    EXPECT_GE(lit, 6);  // about four columns per code value at this zoom
}

// Both the first and the last grey of the inner bands are tested, so an edge moved by one value
// fails.
TEST(FalseColour, BandsChangeAtTheirEdges) {
    const struct {
        int grey;
        Rgb band;
    } cases[] = {{0, {0, 0, 160}},      {10, {0, 0, 160}},    {11, {75, 0, 130}},   {30, {75, 0, 130}},
                 {31, {30, 30, 30}},    {96, {30, 30, 30}},   {97, {0, 140, 0}},    {140, {0, 140, 0}},
                 {141, {180, 180, 0}},  {178, {180, 180, 0}}, {179, {220, 120, 0}}, {216, {220, 120, 0}},
                 {217, {220, 0, 0}},    {255, {220, 0, 0}}};
    const int n = static_cast<int>(std::size(cases));
    // One source pixel per output column, so nothing is scaled across and each band can be read
    // off directly. The single row is stretched over three.
    const Picture src = picture(n, 1, [&](int x, int) { return grey(cases[x].grey); });
    const Image img = render(kScopeFalseColor, src, n, 3);
    for (int i = 0; i < n; ++i)
        for (int y = 0; y < 3; ++y) EXPECT_EQ(img.at(i, y), cases[i].band) << "grey " << cases[i].grey;
}

TEST(FalseColour, StretchesThePictureTopUpAndZoomsIntoItsMiddle) {
    // Top half crushed, bottom half clipped; four columns of rising grey in the middle rows.
    const int greys[4] = {0, 60, 120, 240};
    // Row 0 is black, row 3 is white, and the four greys fill rows 1 and 2.
    const Picture src = picture(4, 4, [&](int x, int y) {
        if (y == 0) return grey(0);
        if (y == 3) return grey(255);
        return grey(greys[x]);
    });
    const Image whole = render(kScopeFalseColor, src, 8, 8);
    EXPECT_EQ(whole.at(3, 0), (Rgb{0, 0, 160}));
    EXPECT_EQ(whole.at(3, 7), (Rgb{220, 0, 0}));
    const float zoom2[4] = {2, 0, 0, 1};
    // Zoom 2 shows the middle 2 x 2 source pixels, each 4 x 4 on screen. The black and white rows
    // drop out, so each column has one colour from top to bottom.
    const Image middle = render(kScopeFalseColor, src, 8, 8, 1, zoom2);
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(middle.at(0, y), (Rgb{30, 30, 30})) << y;  // column 1: grey 60
        EXPECT_EQ(middle.at(7, y), (Rgb{0, 140, 0})) << y;   // column 2: grey 120
    }
    // The centre would be 0.9, but the view stops at 0.5 to 1. That shows source columns 2 and 3,
    // with greys 120 and 240.
    const float right[4] = {2, 0.4f, 0, 1};  // the pan is held at the picture's edge
    const Image panned = render(kScopeFalseColor, src, 8, 8, 1, right);
    EXPECT_EQ(panned.at(0, 3), (Rgb{0, 140, 0}));
    EXPECT_EQ(panned.at(7, 3), (Rgb{220, 0, 0}));
}
