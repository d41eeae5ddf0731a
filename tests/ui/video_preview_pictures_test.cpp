// The video preview's pictures in the real App: whatever way the preview
// takes to them, the before view holds the composed frame, the graded view
// the frame graded (or the frame itself for a neutral grade) with the
// captions over it, the Pipeline's source the frame top row first for every
// panel that reads it, and the scopes the graded frame without its captions,
// byte for byte, also while the viewer shows the overlay of the mask being
// edited; with the scopes hidden the picture is read back for them once they
// are shown again.
#include <gtest/gtest.h>

#include <glad/gl.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/photo_render_math.h"
#include "photo_ui/preview/canvas_tool_state.h"
#include "render/draw_captions.h"
#include "tests/support/gl_context.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_driver.h"
#include "tests/video_ui/import_fixtures.h"
#include "video_ui/video_mode.h"

using ui_test::AppSession;
using ui_test::UiDriver;

namespace {

std::vector<uint8_t> turned(std::vector<uint8_t> px, int w, int h) {
    flipRowsInPlace(px, w, h);
    return px;
}

class VideoPreviewPictures : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.started);
        driver.step(3);
        app.openFile(import_test::makeVideo(media.path(), "bars.mkv", 96, 64));
        ASSERT_TRUE(vm.active);
        ASSERT_TRUE(stepUntil([&] { return import_test::queueEmpty(vm); }));
        ASSERT_TRUE(stepUntil([&] {
            return !vm.playback.awaitingFrames && !vm.playback.previewMissing && vm.playback.previewPictures > 0;
        }));
        vm.seek(7, false);
        ASSERT_TRUE(stepUntil([&] { return !vm.previewBehindPlayhead() && !vm.playback.awaitingFrames; }));
    }
    template <class Done> bool stepUntil(Done done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < limit) {
            driver.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    // One more picture of the same frame, as after any edit.
    bool renderAgain() {
        const int64_t before = vm.playback.previewPictures;
        app.needsRedraw = true;
        return stepUntil([&] { return vm.playback.previewPictures > before; });
    }
    int width() const { return vm.previewWidth(); }
    int height() const { return vm.previewHeight(); }
    // The compositor's frame of the last picture, bottom row first.
    std::vector<uint8_t> composedFrame() {
        VideoCompositor& c = vm.previewCompositor;
        return test_support::readFramebufferRGBA8(c.accFbo[c.accIndex], width(), height());
    }
    // The grade of the whole timeline over the frame, bottom row first, as
    // the Pipeline renders it from its source.
    std::vector<uint8_t> gradedFrame() {
        std::vector<uint8_t> px;
        EXPECT_TRUE(app.renderGradeToPixels(app.grade, px, width(), height()));
        return turned(std::move(px), width(), height());
    }
    // A picture (bottom row first) with the timeline's captions drawn over it.
    std::vector<uint8_t> withCaptions(const std::vector<uint8_t>& px) {
        test_support::Target target = test_support::makeTarget(width(), height());
        glBindTexture(GL_TEXTURE_2D, target.texture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width(), height(), GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        drawCaptions(vm.previewCompositor, vm.timeline, vm.playhead, width(), height(), target.framebuffer);
        std::vector<uint8_t> out = test_support::readFramebufferRGBA8(target.framebuffer, width(), height());
        test_support::deleteTarget(target);
        return out;
    }

    AppSession session;
    App& app = session.app;
    VideoMode& vm = app.videoMode;
    UiDriver driver{session.app};
    test_support::TempFolder media;
};

}  // namespace

TEST_F(VideoPreviewPictures, EveryViewHoldsTheExactFrame) {
    const struct {
        const char* name;
        bool graded;
        bool captions;
        int compareMode;
        bool scopesShown;
    } cases[] = {
        {"neutral", false, false, 0, true},
        {"neutral with captions", false, true, 0, true},
        {"neutral, before and after", false, false, 1, true},
        {"graded", true, false, 0, true},
        {"graded with captions, split view", true, true, 2, true},
        {"neutral with captions, split view", false, true, 2, true},
        {"neutral, scopes hidden", false, false, 0, false},
        {"graded with captions, scopes hidden", true, true, 0, false},
        {"neutral with captions, before and after, scopes hidden", false, true, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app.grade.black = c.graded ? 40.0f : 0.0f;
        ASSERT_EQ(vm.masterGradeNeutral(), !c.graded);
        app.grade.compareMode = c.compareMode;
        Track* captionTrack = nullptr;
        if (c.captions) {
            vm.addCaptionAt(vm.playhead, -1, "Byte for byte");
            captionTrack = &vm.timeline.tracks[static_cast<size_t>(vm.timeline.trackOfKind(kTrackCaptions))];
        }
        // Reads of earlier pictures are collected first.
        ASSERT_TRUE(stepUntil([&] { return app.pipeline.readFence == nullptr; }));
        const auto scopesBefore = app.scopePicture;
        app.showDockedScopes = c.scopesShown;
        ASSERT_TRUE(renderAgain());
        const int w = width(), h = height();
        ASSERT_EQ(app.targetWidth, w);
        ASSERT_EQ(app.targetHeight, h);

        const std::vector<uint8_t> frame = composedFrame();
        EXPECT_EQ(test_support::readFramebufferRGBA8(app.ungradedFbo, w, h), frame) << "before view";
        std::vector<uint8_t> source;
        app.pipeline.readSourcePixels(source, w, h);
        EXPECT_EQ(source, turned(frame, w, h)) << "the Pipeline's source, top row first";
        const std::vector<uint8_t> picture = c.graded ? gradedFrame() : frame;
        if (c.graded) EXPECT_NE(picture, frame);
        const std::vector<uint8_t> shown = test_support::readFramebufferRGBA8(app.gradedFbo, w, h);
        EXPECT_EQ(shown, c.captions ? withCaptions(picture) : picture) << "graded view";
        if (c.captions) EXPECT_NE(shown, picture) << "the caption is drawn";

        if (!c.scopesShown) {
            // Nothing reads the picture back while no scope shows it; showing
            // one brings the scopes the very same picture.
            driver.step(3);
            EXPECT_EQ(app.scopePicture, scopesBefore);
            app.showDockedScopes = true;
        }
        ASSERT_TRUE(stepUntil([&] { return app.pipeline.readFence == nullptr && app.scopePicture != scopesBefore; }));
        ASSERT_EQ(app.scopePictureWidth, w);
        EXPECT_EQ(*app.scopePicture, picture) << "the scopes' picture";

        if (captionTrack) captionTrack->clips.clear();
    }
}

// The scopes are of the graded picture: the overlay of the mask being edited
// on the canvas, drawn into the preview's frame by the clip's grade, leaves
// the picture the scopes read, and the docked scope's image, as they are with
// the overlay off; the viewer still shows it. With a neutral timeline grade
// and with one that changes every pixel.
TEST_F(VideoPreviewPictures, TheMaskBeingEditedStaysOutOfTheScopes) {
    int clipId = 0;
    for (const Track& track : vm.timeline.tracks)
        for (const Clip& clip : track.clips)
            if (!clip.audio && !clip.caption) clipId = clip.id;
    ASSERT_NE(clipId, 0);
    vm.selection = {clipId};
    Mask mask;
    mask.name = "Radial 1";
    MaskPart part;
    part.type = kMaskRadial;
    part.rx = 0.3f;
    part.ry = 0.3f;
    mask.comps.push_back(part);
    mask.adj.exposure = 0.7f;
    Clip& clip = *vm.timeline.findClip(clipId);
    clip.graded = true;
    clip.grade.write().effects.local.masks = {mask};
    clip.grade.write().effects.local.selectedMask = 0;
    CanvasToolState& tools = canvasToolState();
    ASSERT_TRUE(tools.handlesEnabled);
    app.showDockedScopes = true;
    app.dockedScopesCollapsed = false;
    struct Seen {
        std::vector<uint8_t> scopes, docked, viewer;
    };
    const auto render = [&] {
        Seen seen;
        EXPECT_TRUE(stepUntil([&] { return app.pipeline.readFence == nullptr; }));
        const auto before = app.scopePicture;
        EXPECT_TRUE(renderAgain());
        EXPECT_TRUE(stepUntil([&] { return app.pipeline.readFence == nullptr && app.scopePicture != before; }));
        EXPECT_TRUE(stepUntil([&] { return !app.scopesAwaitingImages(); }));
        if (!app.scopePicture) return seen;
        seen.scopes = *app.scopePicture;
        const ScopePanel& panel = app.scopePanels.front();
        seen.docked.resize(static_cast<size_t>(panel.texWidth) * panel.texHeight * 4);
        glBindTexture(GL_TEXTURE_2D, panel.texture);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, seen.docked.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        seen.viewer = test_support::readFramebufferRGBA8(app.gradedFbo, width(), height());
        return seen;
    };
    for (const bool timelineGraded : {false, true}) {
        SCOPED_TRACE(timelineGraded ? "graded timeline" : "neutral timeline");
        app.grade.black = timelineGraded ? 40.0f : 0.0f;
        tools.overlayOn = false;
        const Seen plain = render();
        EXPECT_EQ(vm.previewCompositor.maskViewIndex, -1);
        tools.overlayOn = true;
        const Seen shown = render();
        EXPECT_EQ(vm.previewCompositor.maskViewIndex, 0);
        ASSERT_FALSE(plain.scopes.empty());
        EXPECT_NE(shown.viewer, plain.viewer) << "the viewer shows the overlay";
        EXPECT_TRUE(shown.scopes == plain.scopes) << "the scopes' picture";
        EXPECT_TRUE(shown.docked == plain.docked) << "the docked scope";
    }
    tools.overlayOn = true;
}
