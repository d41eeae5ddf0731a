// The upright guides on the SINGLE view of the real App: drawing new guides
// (length rule, orientation, guided upright solved at once, Shift for several,
// right click ending, eight at most), dragging an end or a whole guide,
// deleting with a right click, guides staying on their scene lines when the
// correction changes, and the zoom and pan leaving the mouse to a hovered guide.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "lens/lens_model.h"
#include "photo_ui/preview/lens_guides.h"
#include "stb_image_write.h"
#include "tests/lens/synthetic_pictures.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_driver.h"

using ui_test::AppSession;
using ui_test::UiDriver;
namespace fs = std::filesystem;

namespace {

constexpr int kW = 480, kH = 360;

fs::path reviewFile(const std::string& name) {
    const fs::path folder = fs::path(OXTALINE_REVIEW_DIR);
    fs::create_directories(folder);
    return folder / name;
}

LensCorrection tiltedCamera() {
    LensCorrection lens;
    lens.vertical = 6;
    lens.rotate = -2.5f;
    return lens;
}

struct GuidesView {
    AppSession session;
    UiDriver ui{session.app};
    test_support::TempFolder folder;
    std::vector<Bar> bars = facadeBars(5, 4);

    GuidesView() {
        const LensCorrection tilted = tiltedCamera();
        const RgbaPicture p = renderBarsThroughModel(buildLensModel(tilted, kW, kH), kW, kH, bars, 5);
        const fs::path file = folder.file("facade.png");
        stbi_write_png(file.c_str(), p.width, p.height, 4, p.pixels.data(), p.width * 4);
        ui.step(2);
        app().openFile(file.string());
        for (int i = 0; i < 600 && (app().loader.busy || app().pipeline.sourceWidth == 0); ++i) {
            ui.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ui.step(3);
    }
    App& app() { return session.app; }
    LensCorrection& lens() { return session.app.grade.dist; }
    PreviewState& view() { return session.app.previewState; }

    // A normalised output point of the picture on screen (no zoom: the whole picture).
    ImVec2 screen(double u, double v) {
        const PreviewState& s = view();
        return ImVec2(s.picX + static_cast<float>((u - s.viewX0) / (s.viewX1 - s.viewX0)) * s.picW,
                      s.picY + static_cast<float>((v - s.viewY0) / (s.viewY1 - s.viewY0)) * s.picH);
    }
    // The scene point of a source point as the current correction shows it.
    ImVec2 screenOfSource(double u, double v) {
        const LensModel model = buildLensModel(lens(), kW, kH);
        double ou = 0, ov = 0;
        EXPECT_TRUE(model.sourceToOutput(u, v, ou, ov));
        return screen(ou, ov);
    }
    // The source points of the bar's ends, as the uncorrected picture shows them.
    void barInSource(const Bar& b, double& x1, double& y1, double& x2, double& y2) {
        const LensModel model = buildLensModel(tiltedCamera(), kW, kH);
        EXPECT_TRUE(model.outputToSource(b.u1, b.v1, 1, x1, y1));
        EXPECT_TRUE(model.outputToSource(b.u2, b.v2, 1, x2, y2));
    }
    void dragScreen(ImVec2 from, ImVec2 to, int button = 0) {
        ui.moveTo(from);
        ui.mouseDown(button);
        for (int i = 1; i <= 8; ++i)
            ui.moveTo(ImVec2(from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8));
        ui.mouseUp(button);
        ui.step(2);
    }
    // Draws a guide along a bar, pulled in 8 % from its ends.
    void drawAlong(const Bar& b) {
        double x1, y1, x2, y2;
        barInSource(b, x1, y1, x2, y2);
        const double t = 0.08;
        dragScreen(screenOfSource(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t),
                   screenOfSource(x2 + (x1 - x2) * t, y2 + (y1 - y2) * t));
    }
    void shift(bool down) {
        ImGui::GetIO().AddKeyEvent(ImGuiMod_Shift, down);
        ImGui::GetIO().AddKeyEvent(ImGuiKey_LeftShift, down);
        ui.step();
    }
};

}  // namespace

TEST(LensGuides, DrawingGuides) {
    GuidesView g;
    ASSERT_TRUE(g.session.started);
    ASSERT_EQ(g.app().grade.compareMode, 0);
    LensCorrection& lens = g.lens();
    ASSERT_GT(g.view().picW, 0);

    // Too short: nothing is added (and the mode ends with the release).
    lens.drawingGuides = true;
    g.ui.step();
    const ImVec2 mid = g.screen(0.5, 0.5);
    g.dragScreen(mid, ImVec2(mid.x + 8, mid.y + 8));
    EXPECT_EQ(lens.guideCount, 0);
    EXPECT_FALSE(lens.drawingGuides);
    EXPECT_EQ(lens.upright, 0);
    lens.drawingGuides = true;
    g.ui.step();

    // One vertical guide: upright becomes guided at once, the mode ends.
    g.drawAlong(g.bars[0]);
    ASSERT_EQ(lens.guideCount, 1);
    EXPECT_FALSE(lens.guides[0].horizontal);
    EXPECT_TRUE(lens.guides[0].active);
    EXPECT_EQ(lens.upright, 5);
    EXPECT_FALSE(lens.drawingGuides);
    EXPECT_TRUE(g.app().modified);

    // With Shift held, several in a row; a right click ends the mode.
    lens.drawingGuides = true;
    g.shift(true);
    g.drawAlong(g.bars[1]);
    g.drawAlong(g.bars[5]);
    g.drawAlong(g.bars[6]);
    g.shift(false);
    ASSERT_EQ(lens.guideCount, 4);
    EXPECT_TRUE(lens.drawingGuides);
    EXPECT_TRUE(lens.guides[2].horizontal);
    EXPECT_TRUE(lens.guides[3].horizontal);
    g.ui.moveTo(mid);
    g.ui.mouseDown(1);
    g.ui.mouseUp(1);
    g.ui.step();
    EXPECT_FALSE(lens.drawingGuides);
    EXPECT_EQ(lens.guideCount, 4);

    // Solved from two verticals and two horizontals: the tilt is undone.
    EXPECT_NEAR(lens.vertical, 6, 0.6);
    EXPECT_NEAR(lens.rotate, -2.5, 0.4);
    const LensModel model = buildLensModel(lens, kW, kH);
    for (int i = 0; i < 4; ++i) {
        const UprightGuide& guide = lens.guides[static_cast<size_t>(i)];
        double u1, v1, u2, v2;
        ASSERT_TRUE(model.sourceToOutput(guide.x1, guide.y1, u1, v1));
        ASSERT_TRUE(model.sourceToOutput(guide.x2, guide.y2, u2, v2));
        const double dx = (u2 - u1) * kW, dy = (v2 - v1) * kH;
        const double off = guide.horizontal ? std::abs(dy / dx) : std::abs(dx / dy);
        EXPECT_LT(off, 0.01) << "guide " << i;  // within about half a degree
    }
    g.ui.step(3);
    EXPECT_TRUE(g.ui.saveScreenshot(reviewFile("lens_guides_preview.png")));

    // Eight at most: the mode switches itself off.
    lens.guideCount = 8;
    lens.drawingGuides = true;
    g.ui.step(2);
    EXPECT_FALSE(lens.drawingGuides);
}

TEST(LensGuides, DraggingDeletingAndStayingOnTheScene) {
    GuidesView g;
    ASSERT_TRUE(g.session.started);
    LensCorrection& lens = g.lens();
    double x1, y1, x2, y2;
    g.barInSource(g.bars[0], x1, y1, x2, y2);
    lens.guides[0] = {float(x1), float(y1 + 0.1), float(x2), float(y2 - 0.1), false, true};
    g.barInSource(g.bars[1], x1, y1, x2, y2);
    lens.guides[1] = {float(x1), float(y1 + 0.1), float(x2), float(y2 - 0.1), false, true};
    lens.guideCount = 2;
    lens.upright = 0;  // no solve while the drags are checked
    g.ui.step(2);

    // Dragging an end moves it to where the mouse lets go.
    const UprightGuide before = lens.guides[0];
    const ImVec2 end = g.screenOfSource(before.x2, before.y2);
    g.dragScreen(end, ImVec2(end.x + 20, end.y - 10));
    EXPECT_NEAR(lens.guides[0].x1, before.x1, 1e-6);
    const ImVec2 moved = g.screenOfSource(lens.guides[0].x2, lens.guides[0].y2);
    EXPECT_NEAR(moved.x, end.x + 20, 1.5);
    EXPECT_NEAR(moved.y, end.y - 10, 1.5);

    // Dragging the line moves both ends; the zoom and pan leave it alone.
    g.view().zoom = 1;
    const float panX = g.view().panX, panY = g.view().panY;
    const UprightGuide second = lens.guides[1];
    const ImVec2 a = g.screenOfSource(second.x1, second.y1), b = g.screenOfSource(second.x2, second.y2);
    const ImVec2 onLine((a.x + b.x) / 2, (a.y + b.y) / 2);
    g.ui.moveTo(onLine);
    g.ui.step();
    EXPECT_TRUE(g.view().guideHovered);
    g.dragScreen(onLine, ImVec2(onLine.x + 30, onLine.y));
    EXPECT_EQ(g.view().panX, panX);
    EXPECT_EQ(g.view().panY, panY);
    const ImVec2 a2 = g.screenOfSource(lens.guides[1].x1, lens.guides[1].y1);
    EXPECT_NEAR(a2.x, a.x + 30, 1.5);
    EXPECT_NEAR(a2.y, a.y, 1.5);

    // The guides stay on their scene points when the correction changes.
    const UprightGuide kept = lens.guides[0];
    lens.k1 = -0.2f;
    lens.vertical += 3;
    g.ui.step(2);
    EXPECT_EQ(lens.guides[0].x1, kept.x1);
    EXPECT_EQ(lens.guides[0].y2, kept.y2);

    // A right click on a guide deletes it and solves again.
    lens.k1 = 0;
    lens.vertical = 0;
    lens.rotate = 0;
    lens.upright = 5;
    g.ui.step(2);
    const ImVec2 c = g.screenOfSource(lens.guides[0].x1, lens.guides[0].y1);
    const ImVec2 d = g.screenOfSource(lens.guides[0].x2, lens.guides[0].y2);
    g.ui.moveTo(ImVec2((c.x + d.x) / 2, (c.y + d.y) / 2));
    g.ui.mouseDown(1);
    g.ui.mouseUp(1);
    g.ui.step();
    ASSERT_EQ(lens.guideCount, 1);
    EXPECT_EQ(lens.guides[0].x1, lens.guides[1].x1);  // the later guide moved down a slot
    EXPECT_TRUE(lens.vertical != 0 || lens.rotate != 0);  // solved from the remaining guide

    // Deleting the last guide leaves the correction as it was.
    const float vertical = lens.vertical;
    const ImVec2 e = g.screenOfSource(lens.guides[0].x1, lens.guides[0].y1);
    g.ui.moveTo(e);
    g.ui.mouseDown(1);
    g.ui.mouseUp(1);
    g.ui.step();
    EXPECT_EQ(lens.guideCount, 0);
    EXPECT_EQ(lens.vertical, vertical);
}
