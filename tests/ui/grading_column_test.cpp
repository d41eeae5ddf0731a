// The grading column and the preview on the real App: a picture opens, every
// tone and wheel control edits the grade field it names, the preview shows the
// graded picture, RESET returns a panel to its defaults, the keyframe diamond
// calls the published hooks, the white-balance picker neutralises a tinted
// patch, and the preview's zoom, pan, view modes and split line behave.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "app/white_balance_pick.h"
#include "photo_ui/panels/hue_wheel.h"
#include "photo_ui/panels/panel_widgets.h"
#include "photo_ui/preview/canvas_tool_state.h"
#include "photo_ui/preview/preview_window.h"
#include "stb_image_write.h"
#include "tests/support/gl_context.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/opened_picture.h"
#include "tests/ui/ui_driver.h"
#include "timeline/param_path.h"

using ui_test::AppSession;
using ui_test::OpenedPicture;
using ui_test::reviewFile;
using ui_test::UiDriver;
namespace fs = std::filesystem;


TEST(GradingColumn, NothingWithoutAPicture) {
    AppSession session;
    ASSERT_TRUE(session.started);
    UiDriver ui(session.app);
    ui.step(3);
    EXPECT_NE(ui.find("Preview", "##SIDE BY SIDE"), nullptr) << ui.listItems();
    EXPECT_EQ(ui.find("Controls", "EXPOSURE"), nullptr);
    EXPECT_FALSE(session.app.modified);
}

TEST(GradingColumn, SlidersEditTheirFieldsAndResetRestoresThem) {
    OpenedPicture pic;
    ASSERT_TRUE(pic.session.started);
    App& app = pic.app();
    ASSERT_GT(app.pipeline.sourceWidth, 0);
    ASSERT_TRUE(pic.ui.find("Controls", "EXPOSURE")) << pic.ui.listItems();

    struct Case {
        const char* panel;  // header to open first, or null when open by default
        const char* slider;
        float dx;
        std::function<float(const GradeState&)> field;
        float defaultValue;
        const char* reset;
    };
    const Case cases[] = {
        {nullptr, "##blk", 60, [](const GradeState& g) { return g.black; }, 0, "##RESET##exp"},
        {nullptr, "##wht", -60, [](const GradeState& g) { return g.white; }, 255, "##RESET##exp"},
        {nullptr, "##gam", 60, [](const GradeState& g) { return g.gamma; }, 1, "##RESET##exp"},
        {"WHITE BALANCE", "##temp", 50, [](const GradeState& g) { return g.temp; }, 0, "##RESET##wb"},
        {nullptr, "##tint", -50, [](const GradeState& g) { return g.tint; }, 0, "##RESET##wb"},
        {"RGB LEVELS", "##loR  LO / HI", 40, [](const GradeState& g) { return g.levR[0]; }, 0, "##RESET##lev"},
        {nullptr, "##hiG  LO / HI", 40, [](const GradeState& g) { return g.levG[1]; }, 255, "##RESET##lev"},
        {nullptr, "##gaB  LO / HI", 40, [](const GradeState& g) { return g.gammaB; }, 1, "##RESET##lev"},
        {"ZONE THRESHOLDS", "##shT", 40, [](const GradeState& g) { return g.shadThresh; }, 85, "##RESET##zones"},
        {nullptr, "##hiT", -40, [](const GradeState& g) { return g.highThresh; }, 170, "##RESET##zones"},
        {nullptr, "##feat", 40, [](const GradeState& g) { return g.feather; }, 15, "##RESET##zones"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slider);
        if (c.panel) {
            ASSERT_TRUE(pic.openPanel(c.panel)) << pic.ui.listItems();
        }
        const std::vector<uint8_t> before = pic.graded();
        app.modified = false;
        ASSERT_TRUE(pic.dragSlider(c.slider, c.dx)) << pic.ui.listItems();
        const float value = c.field(app.grade);
        EXPECT_NE(value, c.defaultValue);
        // Moving right raises the value, except the reversed "Hi" sliders.
        const bool reversed = std::string(c.slider).rfind("##hi", 0) == 0 && std::string(c.slider) != "##hiT";
        EXPECT_EQ(value > c.defaultValue, (c.dx > 0) != reversed);
        EXPECT_TRUE(app.modified);
        pic.ui.step(3);
        // The zone thresholds only move where the colour wheels act: no change on this grade.
        if (std::string(c.reset) != "##RESET##zones") {
            EXPECT_NE(pic.graded(), before) << "the preview follows the grade";
        }
        ASSERT_TRUE(pic.reveal(c.reset));
        ASSERT_TRUE(pic.ui.click("Controls", c.reset));
        pic.ui.step();
        EXPECT_FLOAT_EQ(c.field(app.grade), c.defaultValue);
    }
    // Each drag and each reset became one undo step once the mouse was released.
    pic.ui.step(2);
    EXPECT_FALSE(app.undoPending);
    EXPECT_GE(app.undoHistory.size(), 2 * std::size(cases));
}

TEST(GradingColumn, BlackPointDarkensThePreviewAsTheGradeSays) {
    OpenedPicture pic;
    ASSERT_TRUE(pic.session.started);
    App& app = pic.app();
    const auto before = pic.graded();
    ASSERT_TRUE(pic.dragSlider("##blk", 80));
    pic.ui.step(3);
    const auto after = pic.graded();
    // The grey ramp at a quarter of the width: darker after raising the black point,
    // and exactly what an off-screen render of the same grade gives.
    const int x = pic.w / 4, y = 10;
    EXPECT_LT(pic.gradedAt(after, x, y)[1], pic.gradedAt(before, x, y)[1]);
    std::vector<uint8_t> expected;
    ASSERT_TRUE(app.renderGradeToPixels(app.grade, expected, pic.w, pic.h));
    EXPECT_TRUE(test_support::imagesMatch(after, expected, pic.w, pic.h, 4, 1));
}

TEST(GradingColumn, ClipButtonsAndCurvePoints) {
    OpenedPicture pic;
    ASSERT_TRUE(pic.session.started);
    App& app = pic.app();
    ASSERT_TRUE(pic.reveal("##HI CLIP##exp"));
    ASSERT_TRUE(pic.ui.click("Controls", "##HI CLIP##exp"));
    EXPECT_TRUE(app.grade.highClip);
    ASSERT_TRUE(pic.ui.click("Controls", "##SH CLIP##exp"));
    EXPECT_TRUE(app.grade.shadClip);
    ASSERT_TRUE(pic.reveal("##RESET##exp"));
    ASSERT_TRUE(pic.ui.click("Controls", "##RESET##exp"));
    EXPECT_FALSE(app.grade.highClip || app.grade.shadClip);

    ASSERT_TRUE(pic.openPanel("CURVES"));
    ASSERT_TRUE(pic.reveal("##R##ctab"));
    ASSERT_TRUE(pic.ui.click("Controls", "##R##ctab"));
    EXPECT_EQ(app.grade.curveChannel, 1);
    const ui_log::Item* found = pic.reveal("##curveArea");
    ASSERT_TRUE(found);
    // A copy: the log is refilled every frame, and other windows may draw more items.
    const ui_log::Item areaItem = *found;
    const ui_log::Item* area = &areaItem;
    // A click in the upper left quarter adds a point above the diagonal to the red curve only.
    pic.ui.moveTo(ImVec2(area->x0 + (area->x1 - area->x0) * 0.25f, area->y0 + (area->y1 - area->y0) * 0.4f));
    pic.ui.mouseDown();
    pic.ui.mouseUp();
    ASSERT_EQ(app.grade.curveR.size(), 3u);
    EXPECT_NEAR(app.grade.curveR[1].x, 0.25f * 255, 3);
    EXPECT_NEAR(app.grade.curveR[1].y, 0.6f * 255, 3);
    EXPECT_EQ(app.grade.curve.size(), 2u);
    // Dragging it moves it; the list stays sorted.
    pic.ui.mouseDown();
    pic.ui.moveTo(ImVec2(pic.ui.mouse.x + (area->x1 - area->x0) * 0.5f, pic.ui.mouse.y));
    pic.ui.mouseUp();
    ASSERT_EQ(app.grade.curveR.size(), 3u);
    EXPECT_NEAR(app.grade.curveR[1].x, 0.75f * 255, 3);
    EXPECT_EQ(app.gradePanels.curveDragPoint, -1);
    // A right click removes an inner point, never an end point.
    pic.ui.mouseDown(1);
    pic.ui.mouseUp(1);
    EXPECT_EQ(app.grade.curveR.size(), 2u);
    pic.ui.moveTo(ImVec2(area->x0 + 1, area->y1 - 1));
    pic.ui.mouseDown(1);
    pic.ui.mouseUp(1);
    EXPECT_EQ(app.grade.curveR.size(), 2u);
    pic.ui.moveTo(ImVec2(area->x0 + (area->x1 - area->x0) * 0.5f, area->y0 + 10));
    pic.ui.mouseDown();
    pic.ui.mouseUp();
    ASSERT_EQ(app.grade.curveR.size(), 3u);
    ASSERT_TRUE(pic.reveal("##Reset curve##c"));
    ASSERT_TRUE(pic.ui.click("Controls", "##Reset curve##c"));
    EXPECT_EQ(app.grade.curveR.size(), 2u);
}

TEST(GradingColumn, WheelsSetHueAmountAndLevelAndResetTheirPanelOnly) {
    OpenedPicture pic;
    ASSERT_TRUE(pic.session.started);
    App& app = pic.app();
    const ui_log::Item* wheel = pic.reveal("wmd");
    ASSERT_TRUE(wheel) << pic.ui.listItems();
    const float cx = (wheel->x0 + wheel->x1) / 2, cy = (wheel->y0 + wheel->y1) / 2, S = wheel->x1 - wheel->x0;
    // Puck drag to the left of the centre: hue 90, amount a fraction of the disc.
    pic.ui.moveTo(ImVec2(cx - 4, cy));
    pic.ui.mouseDown();
    pic.ui.moveTo(ImVec2(cx - 12, cy));
    pic.ui.mouseUp();
    EXPECT_NEAR(app.grade.pzones[1].hue, 90, 1);
    EXPECT_GT(app.grade.pzones[1].sat, 0.2f);
    EXPECT_LT(app.grade.pzones[1].sat, 1.0f);
    // Rim drag clockwise from the top to the right: a quarter turn raises the level by 0.25.
    const float rim = S / 2 - 3;
    pic.ui.moveTo(ImVec2(cx, cy - rim));
    pic.ui.mouseDown();
    for (int k = 1; k <= 6; ++k) {
        const float a = -3.14159265f / 2 + k * (3.14159265f / 2) / 6;
        pic.ui.moveTo(ImVec2(cx + std::cos(a) * rim, cy + std::sin(a) * rim));
    }
    pic.ui.mouseUp();
    EXPECT_NEAR(app.grade.pzones[1].gain, 1.25f, 0.03f);
    // The gain stepper's "+" of the MID small wheel.
    ASSERT_TRUE(pic.reveal("##+##pwm1"));
    ASSERT_TRUE(pic.ui.click("Controls", "##+##pwm1"));
    EXPECT_NEAR(app.grade.zones[4].gain, 1.1f, 1e-5);
    ASSERT_TRUE(pic.ui.click("Controls", "##-##mwm1"));
    ASSERT_TRUE(pic.ui.click("Controls", "##-##mwm1"));
    EXPECT_NEAR(app.grade.zones[4].gain, 0.9f, 1e-5);
    app.grade.pzones[0].gain = 2;  // another panel keeps its values on this panel's reset
    ASSERT_TRUE(pic.reveal("##RESET##wmd"));
    ASSERT_TRUE(pic.ui.click("Controls", "##RESET##wmd"));
    EXPECT_FLOAT_EQ(app.grade.pzones[1].gain, 1);
    EXPECT_FLOAT_EQ(app.grade.pzones[1].sat, 0);
    EXPECT_FLOAT_EQ(app.grade.zones[4].gain, 1);
    EXPECT_FLOAT_EQ(app.grade.pzones[0].gain, 2);
    EXPECT_GE(hueWheelTextureCount(), 2);  // the big and the small disc
    pic.session.app.shutdown();
    EXPECT_EQ(hueWheelTextureCount(), 0) << "discs are deleted while the context exists";
}

TEST(GradingColumn, KeyframeDiamondCallsThePublishedHooks) {
    OpenedPicture pic;
    ASSERT_TRUE(pic.session.started);
    App& app = pic.app();
    std::vector<std::string> calls;
    int state = 0;
    GradeKeyHooks hooks;
    hooks.keyState = [&](const std::string&) { return state; };
    hooks.toggleKey = [&](const std::string& path, float v) { calls.push_back("toggle " + path + " " + formatFixed2(v)); };
    hooks.valueChanged = [&](const std::string& path, float v) { calls.push_back("value " + path + " " + formatFixed1(v)); };
    float value = 0.25f;
    app.extraInterface = [&] {
        *gradeKeyHooks() = &hooks;  // the slot a video-side grade publishes
        ImGui::SetNextWindowPos(ImVec2(600, 300));
        ImGui::SetNextWindowSize(ImVec2(300, 120));
        ImGui::Begin("Keys");
        keyframeSlider("##amt", "leak.amount", "AMOUNT", formatFixed2(value), &value, 0, 1, 0.8f);
        ImGui::End();
        *gradeKeyHooks() = nullptr;
    };
    pic.ui.step(2);
    ASSERT_TRUE(pic.ui.click("Keys", "##kf")) << pic.ui.listItems();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "toggle leak.amount 0.25");
    // A right click resets the value and reports it to the animated path.
    ASSERT_TRUE(pic.ui.click("Keys", "##amt", 1));
    EXPECT_FLOAT_EQ(value, 0.8f);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1], "value leak.amount 0.8");
    // Without hooks there is no diamond and the value still changes.
    hooks = {};
    app.extraInterface = [&] {
        ImGui::SetNextWindowPos(ImVec2(600, 300));
        ImGui::SetNextWindowSize(ImVec2(300, 120));
        ImGui::Begin("Keys");
        keyframeSlider("##amt", "leak.amount", "AMOUNT", formatFixed2(value), &value, 0, 1, 0.8f);
        ImGui::End();
    };
    pic.ui.step(2);
    EXPECT_EQ(pic.ui.find("Keys", "##kf"), nullptr);
    ASSERT_TRUE(pic.ui.drag("Keys", "##amt", ImVec2(-60, 0), 4));
    EXPECT_LT(value, 0.8f);
}

TEST(Preview, WhitePickNeutralisesATintedPatch) {
    const uint8_t patch[3] = {200, 170, 140};
    OpenedPicture pic(patch);
    ASSERT_TRUE(pic.session.started);
    App& app = pic.app();
    ASSERT_TRUE(pic.openPanel("WHITE BALANCE"));
    ASSERT_TRUE(pic.reveal("##Pick white point##wbpick"));
    ASSERT_TRUE(pic.ui.click("Controls", "##Pick white point##wbpick"));
    EXPECT_TRUE(app.grade.wbPicking);
    pic.ui.step();
    EXPECT_TRUE(pic.ui.find("Controls", "##Cancel pick##wbpick"));
    // Click the middle of the picture in the preview.
    pic.ui.moveTo(ImVec2(app.previewState.picX + app.previewState.picW / 2,
                         app.previewState.picY + app.previewState.picH / 2));
    pic.ui.mouseDown();
    pic.ui.mouseUp();
    EXPECT_FALSE(app.grade.wbPicking);
    const WhiteBalance expected = whiteBalanceFromColour(200 / 255.0f, 170 / 255.0f, 140 / 255.0f);
    EXPECT_NEAR(app.grade.temp, expected.temp, 0.01f);
    EXPECT_NEAR(app.grade.tint, expected.tint, 0.01f);
    EXPECT_LT(app.grade.temp, 0);  // a warm patch is cooled
    pic.ui.step(3);
    const auto px = pic.graded();
    const uint8_t* c = pic.gradedAt(px, pic.w / 2, pic.h / 2);
    // Neutral within 6 levels of 255 between the channels.
    EXPECT_LE(std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}), 6)
        << int(c[0]) << " " << int(c[1]) << " " << int(c[2]);

    // Right click on the preview cancels an armed pick.
    app.grade.wbPicking = true;
    pic.ui.step();
    pic.ui.mouseDown(1);
    pic.ui.mouseUp(1);
    pic.ui.step();
    EXPECT_FALSE(app.grade.wbPicking);
}

TEST(WhiteBalanceFromColour, NeutralGivesZeroAndResultsAreClamped) {
    const WhiteBalance grey = whiteBalanceFromColour(0.5f, 0.5f, 0.5f);
    EXPECT_NEAR(grey.temp, 0, 1e-4);
    EXPECT_NEAR(grey.tint, 0, 1e-4);
    const WhiteBalance green = whiteBalanceFromColour(0.1f, 0.9f, 0.1f);
    EXPECT_FLOAT_EQ(green.tint, 100);
    const WhiteBalance black = whiteBalanceFromColour(0, 0, 0);  // raised to 0.001 each
    EXPECT_NEAR(black.temp, 0, 1e-3);
    EXPECT_NEAR(black.tint, 0, 1e-3);
    const WhiteBalance blue = whiteBalanceFromColour(0.2f, 0.3f, 0.6f);
    EXPECT_GT(blue.temp, 0);
}

TEST(Preview, ZoomPanViewModesAndSplitLine) {
    OpenedPicture pic;
    ASSERT_TRUE(pic.session.started);
    App& app = pic.app();
    PreviewState& view = app.previewState;
    app.modified = false;
    app.showEffectsPanel = false;  // the floating window would cover part of the picture
    EXPECT_TRUE(pic.ui.find("Preview", "##FIT##zoom")) << pic.ui.listItems();
    const ImVec2 centre(view.picX + view.picW / 2, view.picY + view.picH / 2);
    ASSERT_TRUE(pic.ui.saveScreenshot(reviewFile("preview_single.png")));

    // One wheel step up over the picture's centre: 112%, the centre stays put.
    pic.ui.moveTo(centre);
    pic.ui.wheel(1);
    pic.ui.step(2);
    EXPECT_NEAR(view.zoom, 1.12f, 1e-5);
    EXPECT_NEAR(view.panX, 0, 1e-3);
    EXPECT_TRUE(pic.ui.find("Preview", "##112%##zoom")) << pic.ui.listItems();
    // Drag pan is limited to (zoom - 1) x W/2 + W/4.
    pic.ui.moveTo(centre);
    pic.ui.mouseDown();
    pic.ui.moveTo(ImVec2(centre.x - 400, centre.y));
    pic.ui.moveTo(ImVec2(centre.x - 600, centre.y));
    pic.ui.mouseUp();
    EXPECT_NEAR(view.panX, -(0.12f * view.picW * 0.5f + view.picW * 0.25f), 0.5f);
    EXPECT_FALSE(app.modified) << "zoom and pan are not grade edits";
    ASSERT_TRUE(pic.ui.click("Preview", "##112%##zoom"));
    EXPECT_FLOAT_EQ(view.zoom, 1);
    EXPECT_FLOAT_EQ(view.panX, 0);
    // Zoomed out below a half the picture cannot be panned.
    pic.ui.moveTo(centre);
    for (int i = 0; i < 30 && view.zoom >= 0.45f; ++i) {
        pic.ui.wheel(-1);
        pic.ui.step(2);  // each wheel step settles before the next
    }
    pic.ui.step(2);
    EXPECT_LT(view.zoom, 0.5f);
    pic.ui.moveTo(centre);
    pic.ui.mouseDown();
    pic.ui.moveTo(ImVec2(centre.x - 100, centre.y + 50));
    pic.ui.mouseUp();
    EXPECT_FLOAT_EQ(view.panX, 0);
    EXPECT_FLOAT_EQ(view.panY, 0);
    pic.ui.step();
    const std::string zoomLabel = "##" + zoomButtonText(view.zoom, view.panX, view.panY) + "##zoom";
    ASSERT_TRUE(pic.ui.click("Preview", zoomLabel)) << zoomLabel << pic.ui.listItems();
    EXPECT_FLOAT_EQ(view.zoom, 1);

    // HI CLIP in the tool bar is a grade edit; view buttons and the split line are not.
    ASSERT_TRUE(pic.ui.click("Preview", "##HI CLIP##pv"));
    EXPECT_TRUE(app.grade.highClip);
    EXPECT_TRUE(app.modified);
    ASSERT_TRUE(pic.ui.click("Preview", "##HI CLIP##pv"));
    app.modified = false;
    ASSERT_TRUE(pic.ui.click("Preview", "##SIDE BY SIDE"));
    EXPECT_EQ(app.grade.compareMode, 1);
    pic.ui.step(2);
    ASSERT_TRUE(pic.ui.saveScreenshot(reviewFile("preview_side_by_side.png")));
    ASSERT_TRUE(pic.ui.click("Preview", "##SPLIT LINE"));
    EXPECT_EQ(app.grade.compareMode, 2);
    pic.ui.step();
    const ui_log::Item* split = pic.ui.find("Preview", "##split");
    ASSERT_TRUE(split);
    pic.ui.moveTo(ImVec2(split->x0 + (split->x1 - split->x0) * 0.5f, (split->y0 + split->y1) / 2));
    pic.ui.mouseDown();
    pic.ui.moveTo(ImVec2(split->x0 + (split->x1 - split->x0) * 0.3f, (split->y0 + split->y1) / 2));
    pic.ui.mouseUp();
    EXPECT_NEAR(app.grade.splitPosition, 0.3f, 0.01f);
    pic.ui.moveTo(ImVec2(split->x0 - 50, (split->y0 + split->y1) / 2));
    pic.ui.mouseDown();
    pic.ui.moveTo(ImVec2(split->x1 + 5, (split->y0 + split->y1) / 2));
    pic.ui.mouseUp();
    pic.ui.moveTo(ImVec2(split->x0 + 2, (split->y0 + split->y1) / 2));
    pic.ui.mouseDown();
    pic.ui.moveTo(ImVec2(split->x1 + 50, (split->y0 + split->y1) / 2));
    pic.ui.mouseUp();
    EXPECT_FLOAT_EQ(app.grade.splitPosition, 0.95f);
    EXPECT_FALSE(app.modified);
    app.grade.black = 60;
    app.needsRedraw = true;
    app.grade.splitPosition = 0.5f;
    pic.ui.step(3);
    ASSERT_TRUE(pic.ui.saveScreenshot(reviewFile("preview_split_line.png")));
    ASSERT_TRUE(pic.ui.click("Preview", "##SINGLE"));
    EXPECT_EQ(app.grade.compareMode, 0);
}

TEST(Preview, CropShowsOnlyItsRectangle) {
    OpenedPicture pic;
    ASSERT_TRUE(pic.session.started);
    App& app = pic.app();
    app.grade.crop.active = true;
    app.grade.crop.x = 0.25f, app.grade.crop.y = 0, app.grade.crop.w = 0.5f, app.grade.crop.h = 1;
    pic.ui.step(2);
    const PreviewState& view = app.previewState;
    EXPECT_NEAR(view.picW / view.picH, (320 * 0.5f) / 200.0f, 0.01f);
    EXPECT_FLOAT_EQ(view.viewX0, 0.25f);
    EXPECT_FLOAT_EQ(view.viewX1, 0.75f);
}

TEST(GradingColumn, ScreenshotOfTheColumn) {
    OpenedPicture pic;
    ASSERT_TRUE(pic.session.started);
    ASSERT_TRUE(pic.openPanel("WHITE BALANCE"));
    pic.app().grade.pzones[0] = {200, 0.5f, 1.4f};
    pic.app().grade.zones[7] = {40, 0.8f, 0.7f};
    pic.ui.moveTo(ImVec2(900, 400));
    pic.ui.step(3);
    ASSERT_TRUE(pic.ui.saveScreenshot(reviewFile("grading_column_top.png")));
    pic.reveal("##RESET##whi");
    pic.ui.step(2);
    ASSERT_TRUE(pic.ui.saveScreenshot(reviewFile("grading_column_wheels.png")));
}
