// The video mode in the real App under its own X server, driven through the
// Video menu: entering with the default tracks, leaving and entering again,
// closing the timeline, a new project, and a program end that leaves no
// thread behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/ui/ui_driver.h"
#include "video_ui/video_mode.h"

using ui_test::AppSession;
using ui_test::UiDriver;

namespace {

std::vector<std::string> trackNames(const Timeline& t) {
    std::vector<std::string> names;
    for (const Track& track : t.tracks) names.push_back(track.name);
    return names;
}

size_t threadCount() {
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        ++n;
    }
    return n;
}

class VideoModeUi : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.started);
        driver.step(3);
    }
    bool chooseVideo(const char* entry) {
        if (!driver.click("##MainMenuBar", "Video")) return false;
        driver.step();
        if (!driver.click("", entry)) return false;
        driver.step(3);  // posted entries run at the start of the next iteration
        return true;
    }

    AppSession session;
    App& app = session.app;
    UiDriver driver{session.app};
};

TEST_F(VideoModeUi, NewTimelineShowAndCloseFromTheVideoMenu) {
    test_support::writeTextFile(videoSettingsPath(), R"({"grid": 4})");
    ASSERT_TRUE(chooseVideo("New video timeline")) << driver.listItems();
    EXPECT_TRUE(app.videoMode.active);
    EXPECT_EQ(trackNames(app.videoMode.timeline), (std::vector<std::string>{"A1", "V1", "V2"}));
    EXPECT_EQ(app.videoMode.timelineWindow.gridFrames, 4);
    EXPECT_TRUE(static_cast<bool>(app.videoMode.gradeRenderer));
    EXPECT_TRUE(static_cast<bool>(app.videoMode.gradePreparer));
    EXPECT_TRUE(static_cast<bool>(app.videoMode.dialogRunner));

    // A new timeline on the active editor replaces it and reads no settings.
    test_support::writeTextFile(videoSettingsPath(), R"({"grid": 8})");
    app.videoMode.timeline.name = "Old";
    ASSERT_TRUE(chooseVideo("New video timeline"));
    EXPECT_EQ(app.videoMode.timeline.name, "Timeline 1");
    EXPECT_EQ(app.videoMode.timelineWindow.gridFrames, 4);

    // "Show timeline" leaves and enters again; entering reads the settings and keeps the tracks.
    app.videoMode.timeline.name = "Mine";
    ASSERT_TRUE(chooseVideo("Show timeline"));
    EXPECT_FALSE(app.videoMode.active);
    ASSERT_TRUE(chooseVideo("Show timeline"));
    EXPECT_TRUE(app.videoMode.active);
    EXPECT_EQ(app.videoMode.timelineWindow.gridFrames, 8);
    EXPECT_EQ(app.videoMode.timeline.name, "Mine");
    EXPECT_EQ(app.videoMode.timeline.tracks.size(), 3u);

    ASSERT_TRUE(chooseVideo("Close timeline"));
    EXPECT_FALSE(app.videoMode.active);
    EXPECT_TRUE(app.videoMode.timeline.tracks.empty());

    // With the editor closed, "Close timeline" is greyed out and does nothing.
    ASSERT_TRUE(driver.click("##MainMenuBar", "Video"));
    driver.step();
    driver.click("", "Close timeline");
    driver.step(2);
    EXPECT_FALSE(app.videoMode.active);
}

TEST_F(VideoModeUi, UpdateRunsWhileTheModeIsActive) {
    ASSERT_TRUE(chooseVideo("New video timeline"));
    const uint64_t before = app.videoMode.updateCount;
    driver.step(5);
    EXPECT_GE(app.videoMode.updateCount, before + 5);
    ASSERT_TRUE(chooseVideo("Show timeline"));
    const uint64_t off = app.videoMode.updateCount;
    driver.step(5);
    EXPECT_EQ(app.videoMode.updateCount, off);
}

// A new project starts on the photo side, as the program does; the editor
// opens again on a default timeline.
TEST_F(VideoModeUi, NewProjectClosesTheEditorAndItsTimeline) {
    ASSERT_TRUE(chooseVideo("New video timeline"));
    app.videoMode.timeline.tracks[1].clips.push_back(Clip());
    app.videoMode.statusText = "Busy";
    app.newProject();
    EXPECT_FALSE(app.videoMode.active);
    EXPECT_TRUE(app.videoMode.timeline.tracks.empty());
    EXPECT_TRUE(app.videoMode.statusText.empty());
    ASSERT_TRUE(chooseVideo("Show timeline"));
    EXPECT_TRUE(app.videoMode.active);
    EXPECT_EQ(trackNames(app.videoMode.timeline), (std::vector<std::string>{"A1", "V1", "V2"}));
}

TEST_F(VideoModeUi, ClosingTheProgramInTheVideoModeLeavesNoThreadRunning) {
    const size_t before = threadCount();
    ASSERT_TRUE(chooseVideo("New video timeline"));
    app.videoMode.playback.playing = true;
    driver.step(10);
    app.shutdown();
    EXPECT_LE(threadCount(), before);
    EXPECT_FALSE(app.videoMode.previewCompositor.ready);
}

}  // namespace
