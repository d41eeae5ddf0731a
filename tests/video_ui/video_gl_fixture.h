// An active editor on a real GL 3.3 context with a Pipeline, a grade hook that
// passes the picture through (and records what the preview showed), and
// frame-numbered clips made with the real ffmpeg.
#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <glad/gl.h>
#include <gtest/gtest.h>

#include "pipeline/pipeline.h"
#include "tests/media/media_fixtures.h"
#include "tests/support/gl_context.h"
#include "tests/support/temp_folder.h"
#include "tests/video_ui/numbered_clip.h"
#include "video_ui/video_mode.h"

namespace video_gl_test {

class VideoGlTest : public test_support::GlTest {
protected:
    void SetUp() override {
        test_support::GlTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(pipeline.init());
        vm.setActive(true);
        vm.timeline.width = 64;
        vm.timeline.height = 48;
        vm.playback.previewDiv = 1;
        vm.gradeRenderer = [this](unsigned source, int w, int h, int64_t frame, bool toTarget, unsigned target) {
            ++gradeCalls;
            if (!toTarget) {
                shownFrame = frame;
                shown = test_support::readFramebufferRGBA8(source, w, h);
                shownWidth = w;
                return source;
            }
            glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
            glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return target;
        };
    }
    void TearDown() override {
        if (!gl.ok()) return;
        vm.shutdown();
        pipeline.destroy();
    }

    std::string makeClip(const std::string& name, int frames = 50) {
        return media_test::makeFrameNumberClip(media.path(), frames, name).string();
    }
    int track(const char* name) const { return video_test::trackNamed(vm.timeline, name); }
    // The frame number the last preview picture shows (red + 256 green at the centre).
    int shownNumber() const {
        if (shown.empty()) return -1;
        const size_t at = (static_cast<size_t>(shown.size() / 4 / shownWidth / 2) * shownWidth + shownWidth / 2) * 4;
        return shown[at] + 256 * shown[at + 1];
    }
    // Renders until a picture with every frame exact is shown (at most 20 s).
    bool renderUntilExact() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            if (vm.renderPreview(pipeline, false) && !vm.playback.awaitingFrames) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    test_support::ScopedDataHome home;
    test_support::TempFolder media;
    Pipeline pipeline;
    VideoMode vm;
    int gradeCalls = 0;
    int64_t shownFrame = -1;
    int shownWidth = 0;
    std::vector<uint8_t> shown;
};

}  // namespace video_gl_test
