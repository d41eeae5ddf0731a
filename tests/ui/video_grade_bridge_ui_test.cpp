// The grade bridge in the real App under its own X server: with one clip
// selected the Controls window edits that clip's grade under its name, the
// keyframe hooks are published, a keyed value follows the playhead into the
// frame the compositor renders with the App's Pipeline, and the lens copy
// reports its count.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glad/gl.h>

#include "tests/ui/ui_driver.h"
#include "timeline/param_path.h"
#include "video_ui/video_mode.h"

using ui_test::AppSession;
using ui_test::UiDriver;

namespace {

namespace fs = std::filesystem;

fs::path reviewFile(const std::string& name) {
    const fs::path folder = fs::path(OXTALINE_REVIEW_DIR);
    fs::create_directories(folder);
    return folder / name;
}

class VideoGradeBridgeUi : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.started);
        driver.step(3);
        ASSERT_TRUE(driver.click("##MainMenuBar", "Video")) << driver.listItems();
        driver.step();
        ASSERT_TRUE(driver.click("", "New video timeline"));
        driver.step(3);
        ASSERT_TRUE(app.videoMode.active);
    }

    AppSession session;
    App& app = session.app;
    UiDriver driver{session.app};
};

TEST_F(VideoGradeBridgeUi, TheControlsEditTheSelectedClipsGrade) {
    VideoMode& vm = app.videoMode;
    vm.timeline.width = 64;
    vm.timeline.height = 36;
    Clip clip;
    clip.name = "Beach";
    clip.path = "/media/beach.mov";
    clip.length = 100;
    clip.srcW = 64;
    clip.srcH = 36;
    clip.srcFps = {25, 1};
    clip.srcDuration = 10;
    const int video = vm.timeline.trackOfKind(kTrackVideo);
    const int id = vm.timeline.addClip(video, clip, 0);
    Clip again = clip;
    again.name = "Beach later";
    vm.timeline.addClip(video, again, 200);
    ASSERT_NE(id, 0);

    driver.step(2);
    EXPECT_EQ(app.gradePanels.title, "Whole timeline (master)");
    EXPECT_EQ(*gradeKeyHooks(), nullptr);

    vm.selection = {id};
    driver.step(2);
    EXPECT_EQ(app.gradePanels.title, "Clip: Beach");
    EXPECT_EQ(app.gradeTarget(), &vm.timeline.findClip(id)->grade.write());
    EXPECT_EQ(*gradeKeyHooks(), &vm.gradeKeyHooks);
    EXPECT_TRUE(app.gradePanels.picture.videoMode);
    EXPECT_TRUE(app.gradePanels.picture.clipSelected);
    EXPECT_EQ(app.gradePanels.picture.width, 64);

    // A light leak whose amount is keyed 0 at frame 0 and 1 at frame 10.
    app.gradeTarget()->effects.leak.on = true;
    GradeKeyHooks& hooks = vm.gradeKeyHooks;
    vm.playhead = 0;
    hooks.toggleKey("leak.amount", 0.0f);
    vm.playhead = 10;
    hooks.toggleKey("leak.amount", 1.0f);

    auto renderAt = [&](int64_t frame) {
        vm.playhead = frame;
        driver.step();  // the panels bring the grade to the playhead
        const Clip& drawn = *vm.timeline.findClip(id);
        EXPECT_FLOAT_EQ(drawn.grade->effects.leak.amount, frame >= 10 ? 1.0f : 0.0f);
        auto picture = std::make_shared<DecodedFrame>();
        picture->width = 64;
        picture->height = 36;
        picture->pixels.assign(64 * 36 * 4, 90);
        FrameProvider provider = [picture](const Clip&, int64_t, bool& exact) -> FramePtr {
            exact = true;
            return picture;
        };
        const unsigned fb = vm.previewCompositor.renderFrame(vm.timeline, frame, 64, 36, provider, app.pipeline,
                                                             vm.gradePreparer, nullptr);
        std::vector<uint8_t> pixels(64 * 36 * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        glReadPixels(0, 0, 64, 36, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        long sum = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) sum += pixels[i] + pixels[i + 1] + pixels[i + 2];
        return sum;
    };
    const long atStart = renderAt(0);
    const long atKey = renderAt(10);
    const long later = renderAt(40);
    // The leak moves with time, so later frames differ among themselves; with
    // amount 0 at the start the frame is the same every time.
    EXPECT_NE(atStart, atKey);
    EXPECT_NE(atStart, later);
    EXPECT_EQ(renderAt(0), atStart);

    // The lens copy through the panels' hook reports the other clip of the file.
    ASSERT_TRUE(static_cast<bool>(app.gradePanels.picture.applyToAllClips));
    EXPECT_EQ(app.gradePanels.picture.applyToAllClips(), 1);

    driver.step(2);
    EXPECT_TRUE(driver.saveScreenshot(reviewFile("video_grade_bridge.png")));

    // Back to the master grade with the master switch.
    vm.gradeMaster = true;
    driver.step(2);
    EXPECT_EQ(app.gradePanels.title, "Whole timeline (master)");
    EXPECT_EQ(app.gradeTarget(), &app.grade);
    EXPECT_EQ(*gradeKeyHooks(), nullptr);
}

}  // namespace
