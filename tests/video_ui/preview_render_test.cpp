// The preview render on a real GL context with the real ffmpeg: placeholder
// frames while a decoder catches up, the exact frame on a later render, no
// render while nothing changed, and clips whose files are still being probed
// or failed their probe.
#include "tests/video_ui/import_fixtures.h"
#include "tests/video_ui/video_gl_fixture.h"

using video_test::numberedClip;

namespace {

class PreviewRender : public video_gl_test::VideoGlTest {};

}  // namespace

TEST_F(PreviewRender, APlaceholderWhileAFrameIsMissingThenTheExactFrame) {
    const std::string path = makeClip("numbers.mp4", 250);
    ASSERT_NE(vm.probeNow(path), nullptr);
    ASSERT_GT(vm.timeline.addClip(track("V1"), numberedClip(path, 250), 0), 0);

    ASSERT_TRUE(renderUntilExact());
    EXPECT_EQ(shownNumber(), 0);
    EXPECT_EQ(vm.playback.lastRenderedPlayhead, 0);
    EXPECT_FALSE(vm.playback.previewDirty);

    // A frame far ahead is not decoded yet (a stopped decoder reads only what
    // was asked): the nearest earlier cached frame stands in, and the preview
    // asks again. The decoder may win the race for one target on a busy
    // machine, so several are tried; at least one must show a placeholder.
    int placeholders = 0;
    for (int64_t target : {60, 120, 180, 240}) {
        vm.seek(target, false);
        ASSERT_TRUE(vm.renderPreview(pipeline, false));
        EXPECT_EQ(shownFrame, target);
        if (vm.playback.awaitingFrames) {
            EXPECT_LE(shownNumber(), target);
            if (shownNumber() < target) ++placeholders;
        }
        ASSERT_TRUE(renderUntilExact());
        EXPECT_EQ(shownNumber(), target);
        EXPECT_FALSE(vm.playback.previewMissing);
    }
    EXPECT_GE(placeholders, 1);

    // Nothing changed: no render at all, unless forced.
    const int calls = gradeCalls;
    EXPECT_FALSE(vm.renderPreview(pipeline, false));
    EXPECT_EQ(gradeCalls, calls);
    EXPECT_TRUE(vm.renderPreview(pipeline, true));
    EXPECT_EQ(gradeCalls, calls + 1);
    // Nor while inactive, exporting or without the grade hook.
    vm.playback.previewDirty = true;
    vm.exportRun.exporting = true;
    EXPECT_FALSE(vm.renderPreview(pipeline, true));
    vm.exportRun.exporting = false;
    vm.active = false;
    EXPECT_FALSE(vm.renderPreview(pipeline, true));
    vm.active = true;
    VideoMode::GradeRenderer hook = std::move(vm.gradeRenderer);
    vm.gradeRenderer = nullptr;
    EXPECT_FALSE(vm.renderPreview(pipeline, true));
    EXPECT_EQ(gradeCalls, calls + 1);
    vm.gradeRenderer = std::move(hook);
}

TEST_F(PreviewRender, AFileBeingProbedKeepsTheOldPictureAndAFailedProbeRendersWithoutIt) {
    const std::string path = makeClip("numbers.mp4");
    ASSERT_NE(vm.probeNow(path), nullptr);
    ASSERT_GT(vm.timeline.addClip(track("V1"), numberedClip(path, 50), 0), 0);
    vm.seek(12, false);
    ASSERT_TRUE(renderUntilExact());
    EXPECT_EQ(shownNumber(), 12);

    // A file over the whole picture whose probe has not run yet.
    const std::string broken = import_test::makeNotMedia(media.path());
    ASSERT_GT(vm.timeline.addClip(track("V2"), numberedClip(broken, 50), 0), 0);
    vm.pushUndo();
    const int calls = gradeCalls;
    EXPECT_FALSE(vm.renderPreview(pipeline, false));
    EXPECT_TRUE(vm.playback.awaitingFrames);
    EXPECT_TRUE(vm.playback.previewMissing);
    EXPECT_EQ(gradeCalls, calls) << "the old picture stays";
    EXPECT_FALSE(vm.renderPreview(pipeline, false)) << "still probing";

    ASSERT_TRUE(import_test::runImports(vm));
    ASSERT_TRUE(vm.mediaInfo.count(broken));
    EXPECT_FALSE(vm.mediaInfo[broken].ok);
    EXPECT_TRUE(vm.renderPreview(pipeline, false));
    EXPECT_FALSE(vm.playback.previewMissing);
    EXPECT_FALSE(vm.playback.awaitingFrames);
    EXPECT_EQ(shownNumber(), 12);
}

TEST_F(PreviewRender, TheDecodeSizeFollowsTheDivisorAndNeverExceedsTheSource) {
    const std::string path = makeClip("numbers.mp4", 5);
    ASSERT_NE(vm.probeNow(path), nullptr);
    vm.timeline.width = 128;
    vm.timeline.height = 96;
    vm.playback.previewDiv = 2;  // 64 x 48 preview at scale 0.5: the 64 x 48 source decodes at 32 x 24
    ASSERT_GT(vm.timeline.addClip(track("V1"), numberedClip(path, 5), 0), 0);
    ASSERT_TRUE(renderUntilExact());
    EXPECT_EQ(shownWidth, 64);
    EXPECT_EQ(vm.decoders.count(path + "|32x24|P"), 1u);
    vm.playback.previewDiv = 8;  // 16 x 12 preview: the decode size stops at 16 x 16
    vm.playback.previewDirty = true;
    ASSERT_TRUE(renderUntilExact());
    EXPECT_EQ(shownWidth, 16);
    EXPECT_EQ(vm.decoders.count(path + "|16x16|P"), 1u);
    vm.playback.previewDiv = 1;  // 128 x 96: the source stays at its own 64 x 48
    vm.playback.previewDirty = true;
    ASSERT_TRUE(renderUntilExact());
    EXPECT_EQ(shownWidth, 128);
    EXPECT_EQ(vm.decoders.count(path + "|64x48|P"), 1u);
}

// Selecting a clip marks it graded with nothing active in its grade: the
// preview runs no Pipeline pass for it, and shows the bytes it shows when the
// pass runs, drawn straight into the frame (one clip covering it) and drawn as
// a scaled layer under a second one; the graded picture the panels read stays
// that of the pass.
TEST_F(PreviewRender, ASelectedClipWithANeutralGradeShowsTheBytesOfItsPass) {
    const std::string path = makeClip("numbers.mp4", 20);
    ASSERT_NE(vm.probeNow(path), nullptr);
    const auto judge = vm.previewCompositor.gradeIsNeutral;
    ASSERT_TRUE(judge);
    for (bool layered : {false, true}) {
        SCOPED_TRACE(layered ? "a scaled layer under another" : "one clip covering the frame");
        for (Track& t : vm.timeline.tracks) t.clips.clear();
        Clip clip = numberedClip(path, 20);
        if (layered) {
            clip.params[kParamScale] = KeyTrack(0.8f);
            clip.params[kParamRotation] = KeyTrack(7.0f);
        }
        const int id = vm.timeline.addClip(track("V1"), clip, 0);
        ASSERT_GT(id, 0);
        if (layered) {
            Clip top = numberedClip(path, 20);
            top.params[kParamScale] = KeyTrack(0.4f);
            top.params[kParamPosX] = KeyTrack(0.2f);
            ASSERT_GT(vm.timeline.addClip(track("V2"), top, 0), 0);
        }
        vm.selection = {id};
        ASSERT_NE(vm.gradeTarget(), nullptr);
        ASSERT_TRUE(vm.timeline.findClip(id)->graded);
        vm.seek(5, false);

        std::vector<uint8_t> pictures[2], graded[2];
        int64_t passes[2] = {0, 0};
        for (int way = 0; way < 2; ++way) {
            vm.previewCompositor.gradeIsNeutral = way == 0 ? judge : nullptr;
            const int64_t before = vm.previewCompositor.counters.grades;
            vm.playback.previewDirty = true;
            ASSERT_TRUE(renderUntilExact());
            passes[way] = vm.previewCompositor.counters.grades - before;
            pictures[way] = shown;
            unsigned texture = 0;
            int w = 0, h = 0;
            ASSERT_TRUE(vm.selectedClipTexture(texture, w, h));
            graded[way] = test_support::readTextureRGBA8(texture, w, h);
            for (size_t i = 3; i < graded[way].size(); i += 4) graded[way][i] = 0;  // colours only
        }
        EXPECT_EQ(passes[0], 0);
        EXPECT_GE(passes[1], 1);
        EXPECT_EQ(shownNumber(), 5);
        EXPECT_TRUE(pictures[0] == pictures[1]);
        EXPECT_TRUE(graded[0] == graded[1]);
    }
    vm.previewCompositor.gradeIsNeutral = judge;
}
