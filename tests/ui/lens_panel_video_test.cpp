// The LENS CORRECTION panel's rows for video clips and its clip view, drawn on
// an interface context of the test's own with the `picture` block filled the
// way the video editor fills it (the photo App rebuilds that block each frame).
#include <gtest/gtest.h>

#include "app/ui_item_log.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "lens/lens_database.h"
#include "photo_ui/panels/lens_correction_panel.h"

namespace {

// One interface context with a tall Controls window, the item log on.
class PanelFrames {
public:
    PanelFrames() {
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(800, 5000);
        io.IniFilename = nullptr;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        GImGui->TestEngineHookItems = true;
        // A database with one lens, so the profile section does not ask for a folder.
        LensDatabase& db = LensDatabase::instance();
        db = LensDatabase{};
        db.loaded = true;
        LensRecord lens;
        lens.model = "Test 35mm";
        lens.type = kFisheyeEquidistant;
        db.lenses.push_back(lens);
    }
    ~PanelFrames() { ImGui::DestroyContext(context); }

    bool frame() {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(300, 5000));
        ImGui::Begin("Controls", nullptr, ImGuiWindowFlags_NoDecoration);
        ImGui::SetNextItemOpen(true, ImGuiCond_Always);
        const bool changed = drawLensCorrectionPanel(state, grade);
        ImGui::End();
        ImGui::Render();
        return changed;
    }
    const ui_log::Item* item(const char* label) {
        const ImGuiID id = ImHashStr(label, 0, ImHashStr("Controls"));
        for (const auto& it : ui_log::lastFrameItems())
            if (it.id == id) return &it;
        return nullptr;
    }
    // Clicks an item of the last frame; false when it was not drawn.
    bool click(const char* label) {
        const ui_log::Item* it = item(label);
        if (!it) return false;
        ImGuiIO& io = ImGui::GetIO();
        io.AddMousePosEvent((it->x0 + it->x1) / 2, (it->y0 + it->y1) / 2);
        frame();
        io.AddMouseButtonEvent(0, true);
        frame();
        io.AddMouseButtonEvent(0, false);
        frame();
        io.AddMousePosEvent(-1000, -1000);
        frame();
        return true;
    }

    GradePanelState state;
    GradeState grade;

private:
    ImGuiContext* context = nullptr;
};

TEST(LensPanelVideo, VideoRowsOnlyForAVideoClip) {
    PanelFrames p;
    p.frame();
    p.frame();
    ASSERT_NE(p.item("##AUTO FROM PHOTO##lpauto"), nullptr);
    EXPECT_EQ(p.item("##lsqs"), nullptr);
    EXPECT_EQ(p.item("##lsq"), nullptr);
    EXPECT_EQ(p.item("##CLIP VIEW: OFF (SHOW CLIP ALONE)##lcv"), nullptr);

    p.state.picture.videoMode = true;
    p.state.picture.clipSelected = true;
    int changedClips = 1;
    p.state.picture.applyToAllClips = [&] { return changedClips; };
    p.frame();
    p.frame();
    EXPECT_NE(p.item("##lsq"), nullptr);
    EXPECT_NE(p.item("##lsqs"), nullptr);
    ASSERT_TRUE(p.click("##APPLY TO ALL CLIPS OF THIS FILE##lsame"));
    EXPECT_EQ(p.state.lensStatus, "Lens correction copied to 1 other clip");
    changedClips = 3;
    ASSERT_TRUE(p.click("##APPLY TO ALL CLIPS OF THIS FILE##lsame"));
    EXPECT_EQ(p.state.lensStatus, "Lens correction copied to 3 other clips");

    // No analysis picture on the video side names the playhead.
    ASSERT_TRUE(p.click("##AUTO (MEASURE)##caauto"));
    EXPECT_EQ(p.state.lensStatus, "No picture to analyse: put the playhead on the clip");
}

TEST(LensPanelVideo, ClipViewAndGuideDrawing) {
    PanelFrames p;
    p.state.picture.videoMode = true;
    p.state.picture.clipSelected = true;
    p.frame();
    p.frame();
    ASSERT_TRUE(p.click("##CLIP VIEW: OFF (SHOW CLIP ALONE)##lcv"));
    EXPECT_TRUE(p.state.clipAlone);
    p.grade.dist.drawingGuides = true;
    ASSERT_TRUE(p.click("##CLIP VIEW: ON (CLICK FOR TIMELINE)##lcv"));
    EXPECT_FALSE(p.state.clipAlone);
    EXPECT_FALSE(p.grade.dist.drawingGuides);  // turning the clip view off ends guide drawing

    ASSERT_TRUE(p.click("##+ GUIDE##lgadd"));
    EXPECT_TRUE(p.grade.dist.drawingGuides);
    EXPECT_TRUE(p.state.clipAlone);  // adding a guide shows the clip alone

    p.state.clipAlone = false;
    p.grade.dist.drawingGuides = false;
    ASSERT_TRUE(p.click("##GUIDED##up5"));
    EXPECT_TRUE(p.state.clipAlone);
    EXPECT_TRUE(p.grade.dist.drawingGuides);
}

TEST(LensPanelVideo, PicturesThatTakeNoGuides) {
    PanelFrames p;
    p.state.picture.guideEditing = false;
    p.frame();
    p.frame();
    EXPECT_EQ(p.item("##GRID##lgrid"), nullptr);
    ASSERT_TRUE(p.click("##GUIDED##up5"));
    EXPECT_EQ(p.grade.dist.upright, 5);
    EXPECT_FALSE(p.grade.dist.drawingGuides);
    EXPECT_EQ(p.state.lensStatus, "Draw guides along lines that should be vertical or horizontal");
}

}  // namespace
