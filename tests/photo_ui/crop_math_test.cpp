// The crop arithmetic without the interface: the frame resized from its
// handles with ratios, anchors and floors, the wheel zoom, RESET, the hit
// order, and the panel's ratio refit and unit conversions.
#include <gtest/gtest.h>

#include <cstring>

#include "photo_ui/panels/crop_panel.h"
#include "photo_ui/preview/crop_frame_math.h"

namespace {

CropSettings frame(float x, float y, float w, float h, float aspW = 0, float aspH = 0) {
    CropSettings c;
    c.active = true;
    c.x = x, c.y = y, c.w = w, c.h = h, c.aspW = aspW, c.aspH = aspH;
    return c;
}

void expectPixels(const CropSettings& c, float x, float y, float w, float h) {
    EXPECT_NEAR(c.x * 6000, x, 0.5f);
    EXPECT_NEAR(c.y * 4000, y, 0.5f);
    EXPECT_NEAR(c.w * 6000, w, 0.5f);
    EXPECT_NEAR(c.h * 4000, h, 0.5f);
}

}  // namespace

TEST(CropFrame, RightEdgeWithRatioCentredOrAnchored) {
    const CropSettings full = frame(0, 0, 1, 1, 3, 2);
    const float P = cropWorkingRatio(full, 6000, 4000, false);
    EXPECT_FLOAT_EQ(P, 1.5f);
    // Centred: both edges come in, the height follows the ratio around the centre.
    expectPixels(cropResized(full, CropRight, -600, 0, P, true, 6000, 4000), 600, 400, 4800, 3200);
    // Anchored at the left edge, centred vertically.
    expectPixels(cropResized(full, CropRight, -600, 0, P, false, 6000, 4000), 0, 200, 5400, 3600);
}

TEST(CropFrame, FreeResizeMovesOnlyTheDraggedEdges) {
    const CropSettings start = frame(0.1f, 0.1f, 0.5f, 0.5f);
    // Right edge, not centred: only the right edge moves, the height keeps its size.
    expectPixels(cropResized(start, CropRight, 300, 40, 0, false, 6000, 4000), 600, 400, 3300, 2000);
    // Top-left corner: the bottom-right corner is the anchor.
    expectPixels(cropResized(start, CropTopLeft, 100, -200, 0, false, 6000, 4000), 700, 200, 2900, 2200);
    // Room: the right edge cannot leave the picture.
    expectPixels(cropResized(start, CropRight, 9000, 0, 0, false, 6000, 4000), 600, 400, 5400, 2000);
    // Centred room: twice the smaller distance to the borders.
    expectPixels(cropResized(start, CropRight, 9000, 0, 0, true, 6000, 4000), 0, 400, 4200, 2000);
}

TEST(CropFrame, KeepShapeAndSizeFloors) {
    const CropSettings start = frame(0.2f, 0.2f, 0.4f, 0.2f);  // 2400 x 800
    const float P = cropWorkingRatio(start, 6000, 4000, true);
    EXPECT_FLOAT_EQ(P, 3.0f);
    EXPECT_FLOAT_EQ(cropWorkingRatio(start, 6000, 4000, false), 0.0f);
    const CropSettings kept = cropResized(start, CropBottomRight, 600, 10, P, false, 6000, 4000);
    EXPECT_NEAR(kept.w * 6000 / (kept.h * 4000), 3.0f, 1e-3f);
    EXPECT_NEAR(kept.w * 6000, 3000, 0.5f);
    // Collapsing a corner onto its anchor stops at 8 picture pixels, then at 0.5 % of the picture.
    const CropSettings tiny = cropResized(start, CropBottomRight, -2400, -800, 0, false, 6000, 4000);
    EXPECT_FLOAT_EQ(tiny.w, 0.005f);  // 8 / 6000 is below 0.5 %
    EXPECT_FLOAT_EQ(tiny.h, 0.005f);
    const CropSettings small = cropResized(start, CropBottomRight, -240, -80, 0, false, 600, 400);
    EXPECT_NEAR(small.w * 600, 8, 1e-3f);
    EXPECT_NEAR(small.h * 400, 8, 1e-3f);
    // The ratio limits both sizes together when one runs out of room: here the
    // height, centred on 1000 pixels from the top border.
    const CropSettings wide = cropResized(frame(0, 0, 0.5f, 0.5f, 1, 1), CropRight, 4000, 0, 1, false, 6000, 4000);
    EXPECT_NEAR(wide.w * 6000, 2000, 0.5f);
    EXPECT_NEAR(wide.h * 4000, 2000, 0.5f);
    EXPECT_FLOAT_EQ(wide.y, 0);
}

TEST(CropFrame, MoveWheelResetAndHits) {
    const CropSettings start = frame(0.25f, 0.25f, 0.5f, 0.5f);
    const CropSettings moved = cropMoved(start, 600, -9000, 6000, 4000);  // the picture moves, the frame stays
    EXPECT_FLOAT_EQ(moved.x, 0.15f);
    EXPECT_FLOAT_EQ(moved.y, 0.5f);

    CropSettings full = frame(0, 0, 1, 1);
    cropWheelZoom(full, 1, 6000, 4000);
    EXPECT_NEAR(full.w, 0.92f, 1e-5f);
    EXPECT_NEAR(full.h, 0.92f, 1e-5f);
    EXPECT_NEAR(full.x + full.w / 2, 0.5f, 1e-5f);
    CropSettings outer = frame(0, 0, 1, 1);
    cropWheelZoom(outer, -1, 6000, 4000);
    EXPECT_FLOAT_EQ(outer.w, 1.0f);
    EXPECT_FLOAT_EQ(outer.h, 1.0f);

    CropSettings square = frame(0.3f, 0.3f, 0.2f, 0.2f, 1, 1);
    cropResetFrame(square, 1, 6000, 4000);
    EXPECT_NEAR(square.x, 1.0f / 6, 1e-6f);
    EXPECT_FLOAT_EQ(square.y, 0);
    EXPECT_NEAR(square.w, 2.0f / 3, 1e-6f);
    EXPECT_FLOAT_EQ(square.h, 1);
    CropSettings freeFrame = frame(0.3f, 0.3f, 0.2f, 0.2f);
    cropResetFrame(freeFrame, 0, 6000, 4000);
    expectPixels(freeFrame, 0, 0, 6000, 4000);

    // Corners first, then edge middles, then the inside (strictly).
    EXPECT_EQ(cropHitTest(100, 100, 200, 100, 108, 92), CropTopLeft);
    EXPECT_EQ(cropHitTest(100, 100, 200, 100, 300, 200), CropBottomRight);
    EXPECT_EQ(cropHitTest(100, 100, 200, 100, 205, 100), CropTop);
    EXPECT_EQ(cropHitTest(100, 100, 200, 100, 91, 150), CropLeft);
    EXPECT_EQ(cropHitTest(100, 100, 200, 100, 150, 130), CropMove);
    EXPECT_EQ(cropHitTest(100, 100, 200, 100, 150, 100), CropNone);  // on the edge, away from a handle
    // A frame smaller than the zones: the top-left corner wins.
    EXPECT_EQ(cropHitTest(100, 100, 6, 6, 103, 103), CropTopLeft);
}

TEST(CropPanelMath, SetAspectKeepsAreaAndCentreAndFits) {
    CropSettings full = frame(0, 0, 1, 1);
    setCropAspect(full, -1, -1, 6000, 4000);
    EXPECT_NEAR(full.w, 1, 1e-5f);
    EXPECT_NEAR(full.h, 1, 1e-5f);
    CropSettings half = frame(0.25f, 0, 0.5f, 1);
    setCropAspect(half, -1, -1, 6000, 4000);
    EXPECT_NEAR(half.w * 6000 * half.h * 4000, 3000.0f * 4000, 10);
    EXPECT_NEAR(half.w * 6000 / (half.h * 4000), 1.5f, 1e-4f);
    EXPECT_NEAR(half.x + half.w / 2, 0.5f, 1e-5f);
    // A ratio that would not fit is scaled down, the centre kept where possible.
    CropSettings corner = frame(0, 0, 1, 1);
    setCropAspect(corner, 4, 1, 6000, 4000);
    EXPECT_NEAR(corner.w, 1, 1e-5f);
    EXPECT_NEAR(corner.h * 4000, 1500, 0.5f);
    EXPECT_NEAR(corner.y + corner.h / 2, 0.5f, 1e-5f);
    // Free, or an unknown picture, only stores the ratio.
    CropSettings unknown = frame(0.1f, 0.1f, 0.3f, 0.3f);
    setCropAspect(unknown, 16, 9, 0, 0);
    EXPECT_FLOAT_EQ(unknown.aspW, 16);
    EXPECT_FLOAT_EQ(unknown.w, 0.3f);
}

TEST(CropPanelMath, UnitsConvertBothWays) {
    CropPanelSettings& s = cropPanelSettings();
    const CropPanelSettings saved = s;
    s.pictureW = 960, s.pictureH = 480;
    const struct {
        int unit;
        float toUnit;  // of 0.5 of the width
        const char* format;
    } cases[] = {{0, 50, "%.2f%%"}, {1, 480, "%.1f"}, {2, 127, "%.2f"}, {3, 5, "%.4f"}, {4, 360, "%.3f"}};
    for (const auto& c : cases) {
        s.cropUnit = c.unit;
        EXPECT_NEAR(cropToUnit(0.5f, true), c.toUnit, 1e-3f) << c.unit;
        EXPECT_NEAR(cropFromUnit(c.toUnit, true), 0.5f, 1e-5f) << c.unit;
        EXPECT_STREQ(cropUnitFormat(), c.format);
    }
    // An unknown picture converts back with a size of 1.
    s.pictureW = s.pictureH = 0;
    s.cropUnit = 1;
    EXPECT_FLOAT_EQ(cropFromUnit(0.25f, false), 0.25f);
    s = saved;

    EXPECT_EQ(cropAspectText(0, 0), "Free");
    EXPECT_EQ(cropAspectText(-1, -1), "Original");
    EXPECT_EQ(cropAspectText(16, 9), "16 : 9  (1.778)");
}

TEST(CropPanelMath, AspectTable) {
    const auto& table = cropAspects();
    EXPECT_STREQ(table[0].text, "Free");
    EXPECT_STREQ(table[58].text, "1.91:1  Link preview (Open Graph)");
    EXPECT_FLOAT_EQ(table[11].aspW, 1.41421f);
    EXPECT_FLOAT_EQ(table[26].aspW, 256);
    int headings = 0;
    for (const CropAspect& a : table) headings += std::strncmp(a.text, "--", 2) == 0;
    EXPECT_EQ(headings, 5);
}
