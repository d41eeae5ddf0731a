// The window's picture as the presents leave it, drawn again only where the
// interface changed, against the whole interface drawn afresh from the same
// frame: byte for byte, through frame steps and playback, pointer moves, a
// menu opened and closed, a field typed into and a resized window.
#include <gtest/gtest.h>

#include <SDL.h>
#include <glad/gl.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "imgui.h"
#include "imgui_impl_opengl3.h"
#include "tests/media/media_fixtures.h"
#include "tests/support/gl_context.h"
#include "tests/ui/ui_driver.h"
#include "tests/video_ui/import_fixtures.h"
#include "video_ui/video_mode.h"

using ui_test::AppSession;
using ui_test::UiDriver;

namespace {

class InterfaceCanvasUi : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.started);
        app.idleWait = [](int) {};
        driver.step(3);
        checkedAt = app.presentedFrames;
    }

    // A moving 2 s clip opened in the video editor, its first picture shown.
    void openMovingClip() {
        const std::string path = media.file("moving.mkv").string();
        media_test::makeMedia({"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=25:duration=2", "-c:v", "ffv1",
                               "-pix_fmt", "bgr0", path});
        app.openFile(path);
        ASSERT_TRUE(app.videoMode.active);
        ASSERT_TRUE(stepCheckedUntil(
            [&] { return import_test::queueEmpty(app.videoMode) && !app.videoMode.playback.awaitingFrames; }));
    }

    // After every present, the canvas holds exactly the fresh drawing of the
    // frame it presented. Counts the presents checked and the ones that drew
    // only part of the window.
    void checkPresent() {
        if (app.presentedFrames == checkedAt) return;
        checkedAt = app.presentedFrames;
        ImDrawData* data = ImGui::GetDrawData();
        const int w = static_cast<int>(data->DisplaySize.x * data->FramebufferScale.x);
        const int h = static_cast<int>(data->DisplaySize.y * data->FramebufferScale.y);
        const std::vector<uint8_t> canvas = test_support::readFramebufferRGBA8(app.interfaceCanvas.framebuffer(), w, h);
        int fw = 0, fh = 0;
        const std::vector<uint8_t> fresh = driver.drawnAfresh(fw, fh);
        ASSERT_EQ(canvas.size(), fresh.size());
        size_t differing = 0, first = canvas.size();
        for (size_t i = 0; i < canvas.size(); ++i)
            if (canvas[i] != fresh[i]) {
                ++differing;
                if (first == canvas.size()) first = i;
            }
        EXPECT_EQ(differing, 0u) << "present " << checkedAt << ": first at pixel " << first / 4 % w << ", "
                                 << h - 1 - static_cast<int>(first / 4 / w) << " of " << w << " x " << h;
        ++checked;
        if (app.interfaceCanvas.drawnPixels < static_cast<int64_t>(w) * h) ++partial;
    }

    void stepChecked(int iterations = 1) {
        for (int i = 0; i < iterations; ++i) {
            driver.step();
            checkPresent();
        }
    }

    template <class Done> bool stepCheckedUntil(Done done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < limit) {
            app.runIteration();
            checkPresent();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    // Steps the playhead a frame at a time, each step waited for until its
    // picture is shown.
    void stepFrames(int frames) {
        VideoMode& vm = app.videoMode;
        for (int i = 0; i < frames; ++i) {
            vm.seek(vm.playhead + 1, false);
            ASSERT_TRUE(stepCheckedUntil([&] { return !vm.previewBehindPlayhead() && !vm.playback.awaitingFrames; }))
                << i;
        }
    }

    AppSession session;
    App& app = session.app;
    UiDriver driver{session.app};
    test_support::TempFolder media;
    int64_t checkedAt = -1;
    int checked = 0, partial = 0;
};

TEST_F(InterfaceCanvasUi, PresentsDrawingOnlyTheChangesShowTheWholeFrame) {
    openMovingClip();
    VideoMode& vm = app.videoMode;

    // Frame steps: each new picture, the playhead and the time change, one
    // present a picture; then a stretch of playback (its meters too).
    stepFrames(12);
    EXPECT_GT(partial, 5) << "of " << checked << " presents";
    vm.setPlaySpeed(1);
    ASSERT_TRUE(stepCheckedUntil([&] { return vm.playhead >= 30 || !vm.playback.playing; }));
    vm.stopPlayback();

    // The pointer across the window: hover states come and go.
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    for (int i = 0; i <= 12; ++i) {
        driver.moveTo(ImVec2(size.x * (0.05f + 0.075f * static_cast<float>(i)), size.y * (0.9f - 0.06f * static_cast<float>(i))));
        stepChecked(2);
    }
    // A menu opened over everything, then closed.
    driver.moveTo(ImVec2(size.x * 0.5f, size.y * 0.5f));
    stepChecked(2);
    ASSERT_TRUE(driver.click("##MainMenuBar", "File"));
    stepChecked(3);
    driver.pressKey(ImGuiKey_Escape);
    stepChecked(3);
    // Typing into the timecode field.
    ASSERT_TRUE(driver.click("##timeline", "##tc"));
    stepChecked(2);
    driver.pressKey(ImGuiKey_A, ImGuiMod_Ctrl);
    driver.type("00:00:01:05");
    stepChecked(2);
    driver.pressKey(ImGuiKey_Enter);
    stepChecked(4);

    // A resized window is drawn whole, then in parts again.
    const int partialBefore = partial;
    SDL_SetWindowSize(app.window, static_cast<int>(size.x) - 120, static_cast<int>(size.y) - 80);
    stepChecked(6);
    stepFrames(6);
    EXPECT_GT(partial, partialBefore);
    EXPECT_GT(checked, 30);
}

// With partial draws off every present draws the whole window: the switch
// the benchmarks compare against.
TEST_F(InterfaceCanvasUi, WithPartialDrawsOffEveryPresentDrawsTheWholeWindow) {
    app.interfaceCanvas.partialDraws = false;
    openMovingClip();
    stepFrames(8);
    EXPECT_GE(checked, 8);
    EXPECT_EQ(partial, 0);
}

}  // namespace
