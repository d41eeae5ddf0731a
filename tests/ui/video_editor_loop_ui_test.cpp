// The video editor in the real main loop under its own X server: the docked
// scopes show the clip's graded frame, an editor with nothing to do goes to
// sleep on a settled frame, and clicks given as real window events act in the
// frames right after them.
#include <gtest/gtest.h>

#include <SDL.h>
#include <glad/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "imgui_internal.h"
#include "photo_ui/scopes/scope_render.h"
#include "tests/media/media_fixtures.h"
#include "tests/support/gl_context.h"
#include "tests/ui/ui_driver.h"
#include "tests/ui/x_connection.h"
#include "tests/video_ui/import_fixtures.h"
#include "video_ui/video_mode.h"

using ui_test::AppSession;
using ui_test::UiDriver;

namespace {

// A flat 64 x 48 clip of one colour, 1 s at 25 fps, lossless.
std::string makeFlatClip(const test_support::TempFolder& folder, const char* colour) {
    const std::string path = folder.file("flat.mkv").string();
    media_test::makeMedia({"-f", "lavfi", "-i", std::string("color=c=") + colour + ":size=64x48:rate=25:duration=1",
                           "-c:v", "ffv1", "-pix_fmt", "bgr0", path});
    return path;
}

class VideoEditorLoopUi : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.started);
        app.idleWait = [this](int ms) { lastWait = ms; };
        driver.step(3);
    }
    // Imports one clip through the editor and steps until its frame is shown.
    void openClip(const char* colour) {
        app.openFile(makeFlatClip(media, colour));
        ASSERT_TRUE(app.videoMode.active);
        for (int i = 0; i < 3000 && !import_test::queueEmpty(app.videoMode); ++i) {
            driver.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(import_test::queueEmpty(app.videoMode));
        for (int i = 0; i < 3000 && (app.videoMode.playback.awaitingFrames || app.videoMode.playback.previewMissing);
             ++i) {
            driver.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_FALSE(app.videoMode.playback.awaitingFrames);
    }
    // Only real window events from here on, and real waits, so every event
    // comes in as it does for a user: while the loop sleeps.
    void takeRealWindowEvents() {
        app.beforeInterfaceFrame = nullptr;
        app.idleWait = [this](int ms) {
            lastWait = ms;
            SDL_WaitEventTimeout(nullptr, ms);
        };
    }
    // Runs iterations (sleeping a little between awake ones) until `done` or 20 s passed.
    template <class Done> bool stepUntil(Done done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < limit) {
            lastWait = 0;
            app.runIteration();
            if (lastWait == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    AppSession session;
    App& app = session.app;
    UiDriver driver{session.app};
    test_support::TempFolder media;
    int lastWait = 0;
};

TEST_F(VideoEditorLoopUi, TheDockedLumaScopeShowsTheClipsFrame) {
    openClip("0x6080a0");
    ScopePanel& docked = app.scopePanels.front();
    ASSERT_EQ(docked.kind, kScopeLumaWaveform);
    // The picture of the empty timeline comes first; the clip's frame follows.
    const auto centreOfPicture = [&]() -> const uint8_t* {
        return &(*app.scopePicture)[(static_cast<size_t>(app.scopePictureHeight / 2) * app.scopePictureWidth +
                                     app.scopePictureWidth / 2) * 4];
    };
    ASSERT_TRUE(stepUntil([&] {
        return app.scopePicture && centreOfPicture()[2] > 0 && docked.serial > 0 && !app.scopesAwaitingImages();
    }))
        << "posted " << docked.serial << ", shown " << docked.shownSerial;
    ASSERT_NE(docked.texture, 0u);
    EXPECT_EQ(docked.texKind, kScopeLumaWaveform);

    // The scope's picture is the clip's frame, the flat colour all over (the
    // timeline takes the size of its first clip; the grade is neutral).
    const std::vector<uint8_t>& picture = *app.scopePicture;
    const int pw = app.scopePictureWidth, ph = app.scopePictureHeight;
    ASSERT_EQ(picture.size(), static_cast<size_t>(pw) * ph * 4);
    size_t coloured = 0;
    for (size_t i = 0; i < picture.size(); i += 4)
        coloured += std::abs(picture[i] - 0x60) <= 3 && std::abs(picture[i + 1] - 0x80) <= 3 &&
                    std::abs(picture[i + 2] - 0xa0) <= 3;
    EXPECT_EQ(coloured, picture.size() / 4);

    // The panel's texture, read back, is the waveform of that picture.
    std::vector<uint8_t> shown(static_cast<size_t>(docked.texWidth) * docked.texHeight * 4);
    glBindTexture(GL_TEXTURE_2D, docked.texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, shown.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    const float zones[3] = {app.grade.shadThresh, app.grade.highThresh, app.grade.feather};
    std::vector<uint8_t> expected;
    renderScope(docked.postedKind, picture.data(), app.scopePictureWidth, app.scopePictureHeight, expected,
                docked.postedWidth, docked.postedHeight, app.dpiScale, zones, docked.postedView, 0);
    ASSERT_EQ(docked.texWidth, docked.postedWidth);
    ASSERT_EQ(docked.texHeight, docked.postedHeight);
    EXPECT_EQ(shown, expected);

    // A flat picture is one bright line across the waveform, at its luma: the
    // brightest row is where 0.2126 R + 0.7152 G + 0.0722 B falls.
    const int w = docked.texWidth, h = docked.texHeight;
    int brightestRow = -1, brightest = -1;
    for (int y = 0; y < h; ++y) {
        const int v = shown[(static_cast<size_t>(y) * w + w / 2) * 4 + 1];
        if (v > brightest) brightest = v, brightestRow = y;
    }
    EXPECT_GT(brightest, 60) << "no trace in the waveform";
    EXPECT_GT(brightestRow, 0);
    EXPECT_LT(brightestRow, h - 1);
}

TEST_F(VideoEditorLoopUi, AnIdleEditorSleepsLongOnASettledFrame) {
    openClip("0x6080a0");
    // Once its work is done the editor goes quiet: the loop picks the long wait.
    ASSERT_TRUE(stepUntil([&] { return lastWait == 250; }))
        << "scope jobs waiting: " << app.scopesAwaitingImages() << ", playing: " << app.videoMode.playback.playing
        << ", awaiting frames: " << app.videoMode.playback.awaitingFrames;
    const int64_t presented = app.presentedFrames;
    std::vector<int> waits;
    for (int i = 0; i < 20; ++i) {
        lastWait = 0;
        app.runIteration();
        waits.push_back(lastWait);
    }
    EXPECT_EQ(waits, std::vector<int>(20, 250));
    EXPECT_EQ(app.presentedFrames, presented) << "an idle editor drew frames";
}

// Playback and frame steps present the window once for each new picture:
// the interface waits for the picture of a new playhead frame, and a scope
// image follows with the next picture. A present without a new picture is
// allowed only once the window has waited 200 ms for one (counted here from
// 150 ms on the test's own clock), so a slow machine passes.
TEST_F(VideoEditorLoopUi, PlaybackAndFrameStepsPresentOncePerNewPicture) {
    const std::string path = media.file("moving.mkv").string();
    media_test::makeMedia({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25:duration=3", "-c:v", "ffv1",
                           "-pix_fmt", "bgr0", path});
    app.openFile(path);
    ASSERT_TRUE(app.videoMode.active);
    ASSERT_TRUE(stepUntil([&] { return import_test::queueEmpty(app.videoMode); }));
    ASSERT_TRUE(stepUntil([&] { return lastWait == 250; })) << "the editor never settled";
    VideoMode& vm = app.videoMode;

    struct Count {
        int64_t pictures = 0, presents = 0, extra = 0;
    };
    auto lastPresent = std::chrono::steady_clock::now();
    // Iterations until `done` (at most 20 s), each present sorted by whether it
    // brought a new picture.
    const auto runCounting = [&](Count& c, const auto& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < limit) {
            const int64_t picture = vm.playback.lastSettledPlayhead, presented = app.presentedFrames;
            lastWait = 0;
            app.runIteration();
            const bool newPicture = vm.playback.lastSettledPlayhead != picture;
            c.pictures += newPicture ? 1 : 0;
            if (app.presentedFrames != presented) {
                const auto now = std::chrono::steady_clock::now();
                ++c.presents;
                if (!newPicture && now - lastPresent < std::chrono::milliseconds(150)) ++c.extra;
                lastPresent = now;
            }
            if (lastWait == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    };

    Count steps;
    for (int i = 0; i < 12; ++i) {
        vm.seek(vm.playhead + 1, false);
        ASSERT_TRUE(runCounting(steps, [&] { return !vm.previewBehindPlayhead(); })) << "step " << i;
    }
    EXPECT_EQ(steps.pictures, 12);
    EXPECT_LE(steps.extra, 1) << steps.presents << " presents for " << steps.pictures << " steps";

    Count playback;
    vm.setPlaySpeed(1);
    ASSERT_TRUE(runCounting(playback, [&] { return vm.playhead >= 50 || !vm.playback.playing; }));
    vm.stopPlayback();
    EXPECT_GE(playback.pictures, 5);
    EXPECT_LE(playback.extra, 1) << playback.presents << " presents for " << playback.pictures << " pictures";

    // Once the pictures stop, the scope image that waited for one is shown.
    ASSERT_TRUE(stepUntil([&] { return !app.scopeImageWaiting && lastWait == 250; }));
}

// With a neutral master grade the preview's picture is copied rather than run
// through the Pipeline: the same bytes as the grade pass gives.
TEST_F(VideoEditorLoopUi, ANeutralMasterGradeCopiesThePictureWithTheGradePassesBytes) {
    const std::string path = media.file("pattern.mkv").string();
    media_test::makeMedia({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25:duration=1,noise=alls=40:allf=u",
                           "-c:v", "ffv1", "-pix_fmt", "bgr0", path});
    app.openFile(path);
    ASSERT_TRUE(app.videoMode.active);
    ASSERT_TRUE(stepUntil([&] { return import_test::queueEmpty(app.videoMode); }));
    VideoMode& vm = app.videoMode;
    ASSERT_TRUE(vm.masterGradeNeutral && vm.masterGradeNeutral());
    const auto shownPicture = [&] {
        vm.playback.previewDirty = true;
        EXPECT_TRUE(stepUntil(
            [&] { return !vm.playback.previewDirty && !vm.playback.awaitingFrames && !vm.playback.previewMissing; }));
        return test_support::readFramebufferRGBA8(app.gradedFbo, app.targetWidth, app.targetHeight);
    };
    const std::vector<uint8_t> copied = shownPicture();
    const auto neutral = vm.masterGradeNeutral;
    vm.masterGradeNeutral = [] { return false; };
    const std::vector<uint8_t> graded = shownPicture();
    vm.masterGradeNeutral = neutral;
    ASSERT_GT(copied.size(), 0u);
    ASSERT_EQ(copied.size(), static_cast<size_t>(app.targetWidth) * app.targetHeight * 4);
    EXPECT_TRUE(copied == graded);
    // Not a picture of one colour: the comparison sees the rows and the pattern.
    EXPECT_NE(std::count(copied.begin(), copied.end(), copied[0]), static_cast<long>(copied.size()));
}

}  // namespace

namespace {

ImVec2 centreOf(const ui_log::Item& item) { return {(item.x0 + item.x1) * 0.5f, (item.y0 + item.y1) * 0.5f}; }

// The X server moves the pointer and reports it as a motion event.
void movePointer(App& app, ImVec2 p) {
    SDL_WarpMouseInWindow(app.window, int(p.x), int(p.y));
    for (int i = 0; i < 500; ++i) {
        SDL_PumpEvents();
        if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION) > 0) return;
        SDL_Delay(2);
    }
    ADD_FAILURE() << "no motion event for the moved pointer";
}

}  // namespace

// Clicks that reach the window through the X server while the editor sleeps
// act in the frames right after them: the Video menu opens within two frames
// of the press, and an item clicked in it runs within two frames of the
// release, the release itself taken in the very next frame.
TEST_F(VideoEditorLoopUi, AClickOpensAMenuAndRunsAnItemInTheNextFrames) {
    openClip("0x6080a0");
    ui_test::XConnection x(app.window);
    if (!x.onX11()) GTEST_SKIP() << "not on X11";
    takeRealWindowEvents();
    ASSERT_TRUE(stepUntil([&] { return lastWait == 250; }));

    const auto runFrames = [&](int frames) {
        for (int i = 0; i < frames; ++i) app.runIteration();
    };
    // The loop is asleep when the press comes (it stays awake while a button is held).
    const auto pressAt = [&](ImVec2 at) {
        movePointer(app, at);
        ASSERT_TRUE(stepUntil([&] { return lastWait > 0; }));
        x.sendButton(true, int(at.x), int(at.y));
    };
    const auto release = [&](ImVec2 at) {
        x.sendButton(false, int(at.x), int(at.y));
        runFrames(1);
        EXPECT_FALSE(ImGui::IsMouseDown(ImGuiMouseButton_Left)) << "the release was not taken in the next frame";
    };

    const ui_log::Item* video = driver.find("##MainMenuBar", "Video");
    ASSERT_NE(video, nullptr) << driver.listItems();
    const ImVec2 videoPoint = centreOf(*video);
    pressAt(videoPoint);
    runFrames(2);
    const ui_log::Item* item = driver.find("", "Caption style editor...");
    ASSERT_NE(item, nullptr) << "the Video menu did not open within two frames of the press";
    const ImVec2 itemPoint = centreOf(*item);
    release(videoPoint);

    pressAt(itemPoint);
    runFrames(1);
    EXPECT_FALSE(app.videoMode.captionWindows.captionStyleOpen);
    release(itemPoint);
    runFrames(1);
    EXPECT_TRUE(app.videoMode.captionWindows.captionStyleOpen)
        << "the menu item did not run within two frames of the release";
}

namespace {

// How the loop spends the time between the press and the release: 0.1 s, or
// until the iteration under way ends.
enum class Held {
    kLoopRuns,  // iterations run as they come, the export rendering in each
    kOneSlice,  // no iteration: both events wait for the same one
};

struct ExportClick {
    const char* label;  // a button of "Export video"
    Held held;
    const char* what;   // what the click must have done
};

}  // namespace

// Every button of the export window acts on one short click given as real
// window events (pressed for 0.1 s), while an export keeps the loop busy:
// start, cancel, export again and close, with the loop running through the
// press or with press and release both arriving within one iteration.
TEST_F(VideoEditorLoopUi, TheExportWindowsButtonsActOnOneShortClickDuringARun) {
    openClip("0x6080a0");
    ui_test::XConnection x(app.window);
    if (!x.onX11()) GTEST_SKIP() << "not on X11";
    takeRealWindowEvents();
    VideoMode& vm = app.videoMode;
    // A run far longer than the test, at a size that makes an iteration of
    // the loop take about as long as the click or longer.
    vm.timeline.width = 1920;
    vm.timeline.height = 1080;
    vm.timeline.length = 100000;
    vm.exportDialog.exportPath = media.file("run.mp4").string();
    vm.showExportDialog = true;
    constexpr const char* kDialog = "Export video";
    ASSERT_TRUE(stepUntil([&] { return driver.find(kDialog, "Export##start") != nullptr; })) << driver.listItems();

    const auto popupShown = [&] {
        const ImGuiWindow* window = ImGui::FindWindowByName(kDialog);
        return window && window->Active;
    };
    const auto doneFor = [&](const ExportClick& c) -> std::function<bool()> {
        const std::string what = c.what;
        if (what == "starts") return [&] { return vm.exportRun.exporting && vm.exportRun.exportFramesWritten > 5; };
        if (what == "cancels")
            return [&] { return !vm.exportRun.exporting && vm.exportRun.exportResult == "Export cancelled"; };
        if (what == "shows the form") return [&] { return driver.find(kDialog, "Export##start") != nullptr; };
        return [&] { return !popupShown(); };  // closes
    };
    const ExportClick clicks[] = {
        {"Export##start", Held::kLoopRuns, "starts"},
        {"Cancel", Held::kLoopRuns, "cancels"},
        {"Export again", Held::kLoopRuns, "shows the form"},
        {"Export##start", Held::kOneSlice, "starts"},
        {"Cancel", Held::kOneSlice, "cancels"},
        {"Close", Held::kOneSlice, "closes"},
    };
    for (const ExportClick& c : clicks) {
        SCOPED_TRACE(std::string(c.label) + (c.held == Held::kLoopRuns ? ", the loop running" : ", in one iteration"));
        for (int i = 0; i < 3; ++i) app.runIteration();  // the window's new page settles
        const ui_log::Item* item = driver.find(kDialog, c.label);
        ASSERT_NE(item, nullptr) << driver.listItems();
        const ImVec2 at = centreOf(*item);
        movePointer(app, at);  // pressed at once, as a quick hand does
        const bool wasExporting = vm.exportRun.exporting;
        x.sendButton(true, int(at.x), int(at.y));
        const auto release = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        if (c.held == Held::kLoopRuns)
            while (std::chrono::steady_clock::now() < release) app.runIteration();
        else
            std::this_thread::sleep_until(release);
        x.sendButton(false, int(at.x), int(at.y));
        if (c.held == Held::kLoopRuns) {
            EXPECT_EQ(vm.exportRun.exporting, wasExporting) << "it acted before the release";
        }
        EXPECT_TRUE(stepUntil(doneFor(c))) << "the click did not act: it " << c.what << " on one click";
        if (HasFailure()) return;
    }
    EXPECT_FALSE(std::filesystem::exists(media.file("run.mp4")));
}
