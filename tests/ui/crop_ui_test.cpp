// The crop editor on the picture and the CROP & RESIZE panel on the real App:
// the panel starts and ends the editing, the editor's handles resize and move
// the frame with their cursors, the wheel zooms, the guides draw, Enter and
// Esc close it through the App, and an export is cropped as the panel set it.
#include <gtest/gtest.h>

#include "photo_ui/panels/crop_panel.h"
#include "photo_ui/preview/canvas_tool_state.h"
#include "photo_ui/preview/crop_frame_math.h"
#include "stb_image.h"
#include "tests/ui/opened_picture.h"

namespace {

using ui_test::OpenedPicture;

struct CropUi {
    OpenedPicture pic;
    App& app = pic.app();
    PreviewState& view = app.previewState;
    CanvasToolState& tools = canvasToolState();

    CropUi() {
        tools.cropEditing = false;
        tools.cropFromCentre = true;
        tools.cropGrid = 0;
        cropPanelSettings() = CropPanelSettings{};
    }
    ~CropUi() { tools.cropEditing = false; }

    bool enable() {
        if (!pic.openPanel("CROP & RESIZE")) return false;
        pic.ui.step(2);
        if (!pic.reveal("Enable##crop") || !pic.ui.click("Controls", "Enable##crop")) return false;
        pic.ui.step(3);
        return true;
    }
    // Screen point of a frame position given in fractions of the frame.
    ImVec2 onFrame(float fx, float fy) const {
        const CropSettings& c = app.grade.crop;
        const float s = view.cropViewScale;
        return ImVec2(view.cropViewX + (c.x + c.w * fx) * pic.w * s, view.cropViewY + (c.y + c.h * fy) * pic.h * s);
    }
    // Types a value into a field of the Controls window and confirms it.
    bool typeInto(const char* field, const char* text) {
        if (!pic.reveal(field) || !pic.ui.click("Controls", field)) return false;
        pic.ui.pressKey(ImGuiKey_A, ImGuiMod_Ctrl);
        pic.ui.type(text);
        pic.ui.pressKey(ImGuiKey_Enter);
        pic.ui.step(2);
        return true;
    }
    void dragFrom(ImVec2 start, ImVec2 delta) {
        pic.ui.moveTo(start);
        pic.ui.mouseDown();
        for (int i = 1; i <= 6; ++i) pic.ui.moveTo(ImVec2(start.x + delta.x * i / 6, start.y + delta.y * i / 6));
        pic.ui.mouseUp();
        pic.ui.step(2);
    }
};

}  // namespace

TEST(CropUi, EnableEditsOnThePictureAndAppliesOrCancels) {
    CropUi t;
    ASSERT_TRUE(t.enable()) << t.pic.ui.listItems();
    EXPECT_TRUE(t.app.grade.crop.active);
    EXPECT_TRUE(t.tools.cropEditing);
    EXPECT_FALSE(t.tools.cropBackup.active);
    ASSERT_TRUE(t.pic.ui.find("Preview", "##APPLY CROP  (Enter)")) << t.pic.ui.listItems();
    EXPECT_TRUE(t.pic.reveal("##APPLY"));
    EXPECT_TRUE(t.pic.ui.find("Controls", "##CANCEL"));

    // The fitted view: the full frame fills 78 % of the picture area.
    const ui_log::Item* area = t.pic.ui.find("Preview", "##cropArea");
    ASSERT_TRUE(area);
    const float aw = area->x1 - area->x0, ah = area->y1 - area->y0;
    EXPECT_NEAR(t.view.cropViewScale, std::min(ah * 0.78f / 200, aw * 0.78f / 320), 1e-3f);
    EXPECT_NEAR(t.view.cropViewX + 160 * t.view.cropViewScale, area->x0 + aw / 2, 0.5f);

    // Hovered handles give their cursors.
    const struct {
        float fx, fy;
        ImGuiMouseCursor cursor;
    } hovers[] = {{0, 0, ImGuiMouseCursor_ResizeNWSE}, {0, 1, ImGuiMouseCursor_ResizeNESW},
                  {0.5f, 1, ImGuiMouseCursor_ResizeNS},  {0, 0.5f, ImGuiMouseCursor_ResizeEW},
                  {0.4f, 0.4f, ImGuiMouseCursor_ResizeAll}};
    for (const auto& h : hovers) {
        t.pic.ui.moveTo(t.onFrame(h.fx, h.fy));
        t.pic.ui.step();
        EXPECT_EQ(ImGui::GetMouseCursor(), h.cursor) << h.fx << ", " << h.fy;
    }

    // (The floating Effects window sits over the right of the preview: the left side is dragged.)
    // The left edge, centred by default: both sides come in.
    const float s = t.view.cropViewScale;
    t.dragFrom(t.onFrame(0, 0.5f), ImVec2(40 * s, 0));
    const CropSettings& c = t.app.grade.crop;
    EXPECT_NEAR(c.w * 320, 240, 1.0f);
    EXPECT_NEAR(c.x * 320, 40, 1.0f);
    EXPECT_NEAR(c.h, 1, 1e-4f);
    EXPECT_EQ(t.view.cropDrag, 0);
    // Alt reverses it: only the left edge moves.
    const float s2 = t.view.cropViewScale;
    t.pic.ui.keyDown(ImGuiMod_Alt);
    t.dragFrom(t.onFrame(0, 0.5f), ImVec2(20 * s2, 0));
    t.pic.ui.keyUp(ImGuiMod_Alt);
    EXPECT_NEAR(c.w * 320, 220, 1.0f);
    EXPECT_NEAR(c.x * 320, 60, 1.0f);

    // Moving drags the picture under the frame: the frame goes the other way.
    const float s3 = t.view.cropViewScale;
    t.dragFrom(t.onFrame(0.5f, 0.5f), ImVec2(30 * s3, 0));
    EXPECT_NEAR(c.x * 320, 30, 1.0f);

    // Wheel up zooms in around the centre.
    const float w0 = c.w, h0 = c.h, cx = c.x + c.w / 2;
    t.pic.ui.moveTo(t.onFrame(0.5f, 0.5f));
    t.pic.ui.wheel(1);
    t.pic.ui.step();
    EXPECT_NEAR(c.w, w0 * 0.92f, 1e-4f);
    EXPECT_NEAR(c.h, h0 * 0.92f, 1e-4f);
    EXPECT_NEAR(c.x + c.w / 2, cx, 1e-4f);

    // Esc cancels through the App: the crop before the editing returns.
    t.pic.ui.pressKey(ImGuiKey_Escape);
    t.pic.ui.step(2);
    EXPECT_FALSE(t.tools.cropEditing);
    EXPECT_FALSE(t.app.grade.crop.active);
    EXPECT_FLOAT_EQ(t.app.grade.crop.w, 1);

    // EDIT, a change, then Enter applies it.
    t.app.grade.crop.active = true;
    t.pic.ui.step(2);
    ASSERT_TRUE(t.pic.reveal("##EDIT CROP ON THE PICTURE"));
    ASSERT_TRUE(t.pic.ui.click("Controls", "##EDIT CROP ON THE PICTURE"));
    t.pic.ui.step(2);
    ASSERT_TRUE(t.tools.cropEditing);
    t.pic.ui.moveTo(t.onFrame(0.5f, 0.5f));
    t.pic.ui.wheel(2);
    t.pic.ui.pressKey(ImGuiKey_Enter);
    t.pic.ui.step(2);
    EXPECT_FALSE(t.tools.cropEditing);
    EXPECT_TRUE(t.app.grade.crop.active);
    EXPECT_NEAR(t.app.grade.crop.w, 0.92f * 0.92f, 1e-4f);
    EXPECT_TRUE(t.app.modified);
}

TEST(CropUi, RatioShiftResetGuidesAndScreenshots) {
    CropUi t;
    ASSERT_TRUE(t.enable());
    CropSettings& c = t.app.grade.crop;
    // Shift keeps the shape of a free crop during a corner drag.
    c.x = 0.3f, c.y = 0.1f, c.w = 0.5f, c.h = 0.25f;  // 160 x 50
    t.pic.ui.step(2);
    const float s = t.view.cropViewScale;
    t.pic.ui.keyDown(ImGuiMod_Shift);
    t.dragFrom(t.onFrame(0, 1), ImVec2(-20 * s, 0));
    t.pic.ui.keyUp(ImGuiMod_Shift);
    EXPECT_NEAR((c.w * 320) / (c.h * 200), 3.2f, 0.02f);

    // RESET with a 1:1 ratio gives the largest centred square; free gives the whole picture.
    c.aspW = c.aspH = 1;
    ASSERT_TRUE(t.pic.ui.click("Preview", "##RESET"));
    t.pic.ui.step();
    EXPECT_NEAR(c.w * 320, 200, 0.5f);
    EXPECT_FLOAT_EQ(c.h, 1);
    EXPECT_NEAR(c.x * 320, 60, 0.5f);
    c.aspW = c.aspH = 0;
    ASSERT_TRUE(t.pic.ui.click("Preview", "##RESET"));
    t.pic.ui.step();
    EXPECT_FLOAT_EQ(c.w, 1);
    EXPECT_FLOAT_EQ(c.x, 0);

    // Each guide kind, screenshots for review; "No guides" shows the thirds while dragging.
    c.x = 0.1f, c.y = 0.1f, c.w = 0.7f, c.h = 0.7f;
    const char* names[] = {"thirds", "golden", "grid", "diagonals", "none"};
    auto guideCount = [] {
        int lines = 0;  // thin white lines of the guides, alpha 90
        for (ImDrawList* list : ImGui::GetDrawData()->CmdLists) {
            for (const ImDrawVert& v : list->VtxBuffer)
                lines += v.col == IM_COL32(255, 255, 255, 90);
        }
        return lines;
    };
    int counts[5] = {};
    for (int kind = 0; kind < 5; ++kind) {
        t.tools.cropGrid = kind;
        t.pic.ui.step(2);
        counts[kind] = guideCount();
        EXPECT_TRUE(t.pic.ui.saveScreenshot(ui_test::reviewFile(std::string("crop_editor_") + names[kind] + ".png")));
    }
    EXPECT_GT(counts[0], 0);
    EXPECT_GT(counts[2], counts[0]);
    EXPECT_EQ(counts[4], 0);
    t.pic.ui.moveTo(t.onFrame(0.5f, 0.5f));
    t.pic.ui.mouseDown();
    t.pic.ui.step();
    EXPECT_EQ(guideCount(), counts[0]);
    EXPECT_TRUE(t.pic.ui.saveScreenshot(ui_test::reviewFile("crop_editor_none_dragging.png")));
    t.pic.ui.mouseUp();
    t.tools.cropGrid = 0;

    // Dim darkens outside the frame.
    t.tools.cropDim = 1.0f;
    t.pic.ui.step(2);
    EXPECT_TRUE(t.pic.ui.saveScreenshot(ui_test::reviewFile("crop_editor_dim.png")));
}

TEST(CropUi, PanelAspectUnitsRowsAndExport) {
    CropUi t;
    ASSERT_TRUE(t.enable());
    CropSettings& c = t.app.grade.crop;
    // The preview stays with the panel: the apply button ends the editing.
    ASSERT_TRUE(t.pic.reveal("##APPLY"));
    ASSERT_TRUE(t.pic.ui.click("Controls", "##APPLY"));
    t.pic.ui.step(2);
    EXPECT_FALSE(t.tools.cropEditing);

    // The aspect combo: choosing 1:1 keeps the area and centre of the full frame and fits.
    ASSERT_TRUE(t.pic.pick("##cratio", "1:1  Square")) << t.pic.ui.listItems();
    EXPECT_FLOAT_EQ(c.aspW, 1);
    EXPECT_NEAR(c.w * 320, 200, 0.5f);
    EXPECT_NEAR(c.h, 1, 1e-5f);
    EXPECT_NEAR(c.x + c.w / 2, 0.5f, 1e-5f);
    // Headings cannot be chosen.
    EXPECT_FALSE(t.pic.pick("##cratio", "Prints"));
    // The list is closed by a click outside it, on the empty middle of the
    // menu bar.
    t.pic.ui.moveTo(ImVec2(800, 8));
    t.pic.ui.mouseDown();
    t.pic.ui.step(2);
    t.pic.ui.mouseUp();
    t.pic.ui.step(2);
    EXPECT_FLOAT_EQ(c.aspW, 1);

    // SWAP: a fixed ratio turns, "Original" takes the picture's own turned, free turns the frame.
    c.aspW = 3, c.aspH = 2;
    ASSERT_TRUE(t.pic.reveal("##SWAP##crs"));
    ASSERT_TRUE(t.pic.ui.click("Controls", "##SWAP##crs"));
    t.pic.ui.step();
    EXPECT_FLOAT_EQ(c.aspW, 2);
    EXPECT_FLOAT_EQ(c.aspH, 3);
    EXPECT_NEAR(c.w * 320 / (c.h * 200), 2.0f / 3, 1e-3f);
    c = CropSettings{};
    c.active = true;
    c.w = 0.5f, c.h = 0.4f;  // 160 x 80
    ASSERT_TRUE(t.pic.ui.click("Controls", "##SWAP##crs"));
    t.pic.ui.step();
    EXPECT_FLOAT_EQ(c.aspW, 0);
    EXPECT_NEAR(c.w * 320 / (c.h * 200), 0.5f, 1e-3f);

    // The custom ratio.
    cropPanelSettings().customAspect[0] = 5;
    cropPanelSettings().customAspect[1] = 1;
    ASSERT_TRUE(t.pic.ui.click("Controls", "##APPLY##crc"));
    t.pic.ui.step();
    EXPECT_FLOAT_EQ(c.aspW, 5);
    EXPECT_NEAR(c.w * 320 / (c.h * 200), 5, 1e-3f);

    // Units: PX, a typed width with the ratio enforced, and 150 % clamped to 1 - x.
    c = CropSettings{};
    c.active = true;
    t.pic.ui.step();
    ASSERT_TRUE(t.pic.reveal("##PX"));
    ASSERT_TRUE(t.pic.ui.click("Controls", "##PX"));
    t.pic.ui.step();
    EXPECT_EQ(cropPanelSettings().cropUnit, 1);
    ASSERT_TRUE(t.typeInto("##cw", "160"));
    EXPECT_NEAR(c.w, 0.5f, 1e-4f);
    EXPECT_NEAR(c.h, 1, 1e-4f);
    ASSERT_TRUE(t.pic.ui.click("Controls", "##%"));
    c.x = 0.25f;
    t.pic.ui.step();
    ASSERT_TRUE(t.typeInto("##cw", "150"));
    EXPECT_NEAR(c.w, 0.75f, 1e-4f);

    // An export is cropped as the panel set it.
    c.x = 0.25f, c.y = 0.5f, c.w = 0.5f, c.h = 0.25f;
    t.app.needsRedraw = true;
    t.pic.ui.step(2);
    const auto file = t.pic.folder.file("cropped.png");
    t.app.exportFormat = 0;
    t.app.exportImage(file.string());
    int w = 0, h = 0, n = 0;
    stbi_uc* px = stbi_load(file.c_str(), &w, &h, &n, 4);
    ASSERT_TRUE(px);
    stbi_image_free(px);
    EXPECT_EQ(w, 160);
    EXPECT_EQ(h, 50);

    // RESET: the defaults, the crop off and only the checkbox left.
    ASSERT_TRUE(t.pic.reveal("##RESET##cr"));
    ASSERT_TRUE(t.pic.ui.click("Controls", "##RESET##cr"));
    t.pic.ui.step(2);
    EXPECT_FALSE(c.active);
    EXPECT_FLOAT_EQ(c.w, 1);
    EXPECT_FALSE(t.pic.ui.find("Controls", "##cratio"));
}
