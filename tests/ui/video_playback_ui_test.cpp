// The App's side of preview and export: after each update the export slice
// runs, then the preview render, and the App's own resets cancel a run.
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"
#include "tests/ui/ui_driver.h"
#include "video_ui/video_mode.h"

using ui_test::AppSession;
using ui_test::UiDriver;

namespace {

// Runs against the real App with the video mode already open: SetUp asserts each stage, so a test
// body starts with an active, empty timeline.
class VideoPlaybackUi : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.started);
        driver.step(3);
        ASSERT_TRUE(driver.chooseMenuEntry("Video", "New video timeline")) << driver.listItems();
        ASSERT_TRUE(app.videoMode.active);
    }

    // A long black timeline exported for a few frames.
    void startLongExport(const std::string& name) {
        // At 5000 frames the export is still running after the two steps below, which gives the
        // caller something to cancel.
        app.videoMode.timeline.length = 5000;
        app.videoMode.exportDialog.exportPath = (folder.path() / name).string();
        app.videoMode.beginExport();
        ASSERT_TRUE(app.videoMode.exportRun.exporting) << app.videoMode.exportRun.exportResult;
        driver.step(2);
    }

    // Declaration order matters here: app and driver bind to session.app, so session has to be
    // constructed before them.
    AppSession session;
    App& app = session.app;
    UiDriver driver{session.app};
    test_support::TempFolder folder;
};

TEST_F(VideoPlaybackUi, ThePreviewRendersIntoTheGradedTargetOnceAndAgainAfterAChange) {
    // The steps in SetUp have already rendered frame 0 and cleared the dirty flag, so no step is
    // needed before these checks.
    EXPECT_EQ(app.videoMode.playback.lastRenderedPlayhead, 0);
    EXPECT_FALSE(app.videoMode.playback.previewDirty);
    // The 1920 x 1080 timeline previews at divisor 2.
    EXPECT_EQ(app.pipeline.sourceWidth, 960);
    EXPECT_EQ(app.pipeline.sourceHeight, 540);
    app.videoMode.timeline.length = 100;
    app.videoMode.seek(30, false);
    driver.step(2);
    EXPECT_EQ(app.videoMode.playback.lastRenderedPlayhead, 30);
}

TEST_F(VideoPlaybackUi, TheMainLoopRunsTheExportToItsEnd) {
    app.videoMode.timeline.length = 12;
    app.videoMode.exportDialog.exportPath = (folder.path() / "loop").string();
    app.videoMode.beginExport();
    ASSERT_TRUE(app.videoMode.exportRun.exporting) << app.videoMode.exportRun.exportResult;
    // The cap of 2000 steps keeps a stalled export from hanging the test; normally the loop stops
    // as soon as exporting turns false.
    for (int i = 0; i < 2000 && app.videoMode.exportRun.exporting; ++i) driver.step();
    EXPECT_TRUE(app.videoMode.exportRun.exportDone);
    EXPECT_FALSE(app.videoMode.exportRun.exportFailed) << app.videoMode.exportRun.exportResult;
    EXPECT_EQ(app.videoMode.exportRun.exportFramesWritten, 12);
    // The path was given as "loop", so the export itself has to append the extension.
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "loop.mp4"));
}

TEST_F(VideoPlaybackUi, ANewProjectAndShutdownCancelARunningExport) {
    startLongExport("long.mp4");
    app.newProject();
    // No step runs between the reset and these checks, so newProject must cancel within the call,
    // not on a later update.
    EXPECT_FALSE(app.videoMode.exportRun.exporting);
    EXPECT_EQ(app.videoMode.exportRun.exportResult, "Export cancelled");

    startLongExport("long2.mp4");
    app.shutdown();
    EXPECT_FALSE(app.videoMode.exportRun.exporting);
    EXPECT_EQ(app.videoMode.exportRun.exportResult, "Export cancelled");
}

}  // namespace
