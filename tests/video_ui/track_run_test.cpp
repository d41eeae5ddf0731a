// Tracking runs with the real frame decoder on losslessly encoded clips the
// test draws: a texture sliding by a known step per frame, followed forward
// and backward in slices; continuing a track or starting a new reference;
// every end with its status (a missing frame and a missing file among them);
// the slices of 40 ms counted from outside; and the undo of a run that
// replaced a track.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/gfx_ui/tracking_pictures.h"
#include "tests/media/media_fixtures.h"
#include "tests/support/temp_folder.h"
#include "tests/video_ui/numbered_clip.h"
#include "video_ui/video_mode.h"

namespace {

// The size is repeated as text in the encoder arguments of makeSlidingClip, and raw video has no
// header to contradict it, so both have to change together. With 12 frames the last one is number
// 11.
constexpr int kW = 320, kH = 240, kFrames = 12;
// By frame 11 the texture has moved 18.7 pixels right and 9.9 up. Fractional steps make the tests
// cover positions between whole pixels.
constexpr double kStepX = 1.7, kStepY = -0.9;  // pixels per frame

// Draws the frames and encodes them without loss.
std::string makeSlidingClip(const std::filesystem::path& folder) {
    const auto raw = folder / "frames.rgb";
    {
        // The inner block closes the stream, so the last buffered bytes are on disk before the
        // encoder opens the file.
        std::ofstream out(raw, std::ios::binary);
        for (int f = 0; f < kFrames; ++f) {
            const DecodedFrame frame = tracking_test::texturedFrame(kW, kH, tracking_test::translation(kStepX * f, kStepY * f));
            // Pixels lie four bytes apart and the first three are written, which gives the packed
            // rgb24 layout named to the encoder: 320 x 240 x 3 = 230400 bytes per frame.
            for (size_t i = 0; i < frame.pixels.size(); i += 4) out.write(reinterpret_cast<const char*>(&frame.pixels[i]), 3);
        }
    }
    const auto path = folder / "sliding.mkv";
    // FFV1 is lossless and bgr0 keeps full RGB, so no chroma subsampling or compression noise
    // shifts the texture the tracker has to match.
    media_test::makeMedia({"-f", "rawvideo", "-pix_fmt", "rgb24", "-s", "320x240", "-r", "25", "-i", raw.string(),
                           "-c:v", "ffv1", "-pix_fmt", "bgr0", path.string()});
    return path.string();
}

// 300 frames of 160 x 120 sliding half a pixel right per frame.
std::string makeLongClip(const std::filesystem::path& folder) {
    const auto raw = folder / "long.rgb";
    {
        std::ofstream out(raw, std::ios::binary);
        // At half a pixel per frame the last frame, 299, is shifted by 149.5 pixels, almost the
        // whole picture width.
        for (int f = 0; f < 300; ++f) {
            const DecodedFrame frame = tracking_test::texturedFrame(160, 120, tracking_test::translation(0.5 * f, 0));
            for (size_t i = 0; i < frame.pixels.size(); i += 4) out.write(reinterpret_cast<const char*>(&frame.pixels[i]), 3);
        }
    }
    const auto path = folder / "long.mkv";
    media_test::makeMedia({"-f", "rawvideo", "-pix_fmt", "rgb24", "-s", "160x120", "-r", "25", "-i", raw.string(),
                           "-c:v", "ffv1", "-pix_fmt", "bgr0", path.string()});
    return path.string();
}

// Six frames of one even grey: there is no detail to match, which is what makes a run on this clip
// lose its point.
std::string makeFlatClip(const std::filesystem::path& folder) {
    const auto path = folder / "flat.mkv";
    media_test::makeMedia({"-f", "lavfi", "-i", "color=c=gray:s=320x240:r=25", "-frames:v", "6", "-c:v", "ffv1",
                           "-pix_fmt", "bgr0", path.string()});
    return path.string();
}

// Holds one VideoMode with a temporary data home and media folder. A test places a clip with
// addClip, sets the playhead, calls startTracking, then drives the run itself through trackStep or
// runToEnd, since nothing here calls the mode's own update.
class TrackRun : public ::testing::Test {
protected:
    void SetUp() override {
        vm.setActive(true);
        // The canvas has the size of the sliding clip, so a normalised position times kW or kH is
        // directly a position in source pixels.
        vm.timeline.width = kW;
        vm.timeline.height = kH;
    }
    // Puts the clip on V1 and returns a reference into the timeline's own storage. Tests keep the
    // id and look the clip up again, because adding, erasing or undoing can leave such a reference
    // stale. The add has to succeed, as the lookup is dereferenced unchecked.
    Clip& addClip(const std::string& path, int64_t length, int64_t start) {
        Clip c = video_test::numberedClip(path, length);
        c.srcW = kW;
        c.srcH = kH;
        const int32_t id = vm.timeline.addClip(video_test::trackNamed(vm.timeline, "V1"), c, start);
        return *vm.timeline.findClip(id);
    }
    // Slices until the run ends; the number of slices.
    int runToEnd() {
        int slices = 0;
        // The cap of 1000 slices turns a run that never ends into a failed expectation instead of
        // a hanging test.
        while (vm.trackerUi.tracker.running && slices < 1000) {
            vm.trackStep();
            ++slices;
        }
        return slices;
    }

    // Members are destroyed in reverse order, so vm goes first and both folders still exist while
    // it shuts down.
    test_support::ScopedDataHome home;
    test_support::TempFolder media;
    VideoMode vm;
};

TEST_F(TrackRun, FollowsTheSlideForwardThenContinuesBackwardFromASample) {
    const std::string path = makeSlidingClip(media.path());
    // The clip starts at timeline frame 5, so timeline and clip frames differ: playhead 5 is clip
    // frame 0, and the end at clip frame 11 is playhead 16. Mixing the two up would show in the
    // checks below.
    Clip& clip = addClip(path, kFrames, 5);
    const int32_t id = clip.id;
    vm.playhead = 5;
    vm.startTracking(clip, 1);
    ASSERT_TRUE(vm.trackerUi.tracker.running) << vm.trackerUi.tracker.status;
    EXPECT_EQ(vm.trackerUi.tracker.status, "Tracking forward...");
    EXPECT_EQ(vm.trackerUi.tracker.workW, kW);
    EXPECT_EQ(vm.trackerUi.tracker.endFrame, kFrames - 1);
    runToEnd();
    // The reference frame is not counted: 12 samples are 1 reference plus 11 tracked frames.
    EXPECT_EQ(vm.trackerUi.tracker.status, "Done: 11 frames tracked");
    EXPECT_EQ(vm.playhead, 5 + kFrames - 1);

    const ClipTracker& track = vm.timeline.findClip(id)->tracker;
    ASSERT_EQ(track.pts.size(), static_cast<size_t>(kFrames));
    EXPECT_EQ(track.ref, 0);
    for (const TrackSample& s : track.pts) {
        // Samples are fractions of the picture. At frame 11 the expected x is 160 + 1.7 x 11 =
        // 178.7 pixels and y is 120 - 0.9 x 11 = 110.1, each within 0.35 of a pixel.
        EXPECT_NEAR(s.x[0] * kW, kW * 0.5 + kStepX * s.frame, 0.35) << s.frame;
        EXPECT_NEAR(s.y[0] * kH, kH * 0.5 + kStepY * s.frame, 0.35) << s.frame;
        // Points beyond the one-point mode keep their start.
        EXPECT_FLOAT_EQ(s.x[1], 0.65f);
        EXPECT_FLOAT_EQ(s.y[3], 0.65f);
        EXPECT_GE(s.score, 0.35f);
    }
    // The reference sample is matched with itself by definition, so its score is exactly 1.
    EXPECT_EQ(track.pts.front().score, 1.0f);

    // Backward from the last sample: the track and its reference stay, and
    // the samples are tracked again from there.
    vm.startTracking(*vm.timeline.findClip(id), -1);
    ASSERT_TRUE(vm.trackerUi.tracker.running);
    EXPECT_EQ(vm.trackerUi.tracker.status, "Tracking backward...");
    // The full count right after the start shows that the existing track was continued; a new
    // reference would have left one sample.
    EXPECT_EQ(vm.timeline.findClip(id)->tracker.pts.size(), static_cast<size_t>(kFrames));
    runToEnd();
    EXPECT_EQ(vm.trackerUi.tracker.status, "Done: 11 frames tracked");
    EXPECT_EQ(vm.playhead, 5);
    const ClipTracker& again = vm.timeline.findClip(id)->tracker;
    EXPECT_EQ(again.ref, 0);
    ASSERT_EQ(again.pts.size(), static_cast<size_t>(kFrames));
    // The tolerance is wider than on the way forward because this pass starts from a tracked
    // position that may itself be off by up to 0.35 pixels.
    for (const TrackSample& s : again.pts) EXPECT_NEAR(s.x[0] * kW, kW * 0.5 + kStepX * s.frame, 0.6) << s.frame;

    // Forward from the last frame ends at once with nothing tracked.
    vm.playhead = 5 + kFrames - 1;
    vm.startTracking(*vm.timeline.findClip(id), 1);
    // The start is accepted even though clip frame 11 is already the end; the first slice is what
    // finishes the run.
    vm.trackStep();
    EXPECT_FALSE(vm.trackerUi.tracker.running);
    EXPECT_EQ(vm.trackerUi.tracker.status, "Done: 0 frames tracked");
}

TEST_F(TrackRun, StartingOnAnUntrackedFrameMakesANewReferenceAndUndoBringsTheOldTrackBack) {
    const std::string path = makeSlidingClip(media.path());
    Clip& clip = addClip(path, kFrames, 0);
    const int32_t id = clip.id;
    // Samples cover frames 0 to 3, so the playhead at 6 finds none to continue from.
    for (int64_t f = 0; f < 4; ++f) {
        TrackSample s;
        s.frame = f;
        s.x.fill(0.2f);
        s.y.fill(0.3f);
        s.score = f == 0 ? 1.0f : 0.9f;
        clip.tracker.pts.push_back(s);
    }
    // A copy, since starting the run replaces the samples in the clip.
    const std::vector<TrackSample> old = clip.tracker.pts;
    vm.playhead = 6;
    vm.startTracking(clip, 1);
    ASSERT_TRUE(vm.trackerUi.tracker.running);
    const ClipTracker& fresh = vm.timeline.findClip(id)->tracker;
    ASSERT_EQ(fresh.pts.size(), 1u);
    EXPECT_EQ(fresh.ref, 6);
    EXPECT_EQ(fresh.pts[0].frame, 6);
    EXPECT_EQ(fresh.pts[0].score, 1.0f);
    // The new reference begins at the tracker's own point position, 0.5, and not at the old
    // track's 0.2.
    EXPECT_FLOAT_EQ(fresh.pts[0].x[0], 0.5f);
    runToEnd();
    // Frames 6 to 11 make six samples, the reference included.
    EXPECT_EQ(vm.timeline.findClip(id)->tracker.pts.size(), static_cast<size_t>(kFrames - 6));

    // A single undo has to take back the whole run, start and slices together.
    ASSERT_TRUE(vm.undo());
    const ClipTracker& back = vm.timeline.findClip(id)->tracker;
    ASSERT_EQ(back.pts.size(), old.size());
    for (size_t i = 0; i < old.size(); ++i) {
        EXPECT_EQ(back.pts[i].frame, old[i].frame);
        EXPECT_EQ(back.pts[i].x, old[i].x);
    }
    EXPECT_EQ(back.ref, 0);
}

TEST_F(TrackRun, RefusedStartsLeaveTheClipAlone) {
    const std::string path = makeSlidingClip(media.path());
    Clip& clip = addClip(path, kFrames, 0);
    clip.tracker.pts.push_back(TrackSample{3, {}, {}, 1.0f});
    clip.tracker.ref = 3;
    const size_t undoBefore = vm.history.undoStates.size();

    // The lambdas capture nothing, so they convert to plain function pointers and fit the table.
    struct Case { const char* what; void (*change)(Clip&); const char* status; };
    const Case cases[] = {
        {"graphics layer", [](Clip& c) { c.gfx.write().kind = kGraphicsShape; }, "Tracking needs a video clip"},
        {"adjustment layer", [](Clip& c) { c.adjustment = true; }, "Tracking needs a video clip"},
        {"composition", [](Clip& c) { c.comp = 4; }, "Tracking needs a video clip"},
        {"no path", [](Clip& c) { c.path.clear(); }, "Tracking needs a video clip"},
        {"unreadable file", [](Clip& c) { c.path += ".missing"; }, "The clip's file can't be read yet"},
    };
    for (const Case& c : cases) {
        // Each case changes a fresh copy that is not on the timeline, so changes don't add up and
        // the refusal depends on the clip passed in.
        Clip probe = clip;
        c.change(probe);
        vm.playhead = 0;
        vm.startTracking(probe, 1);
        EXPECT_FALSE(vm.trackerUi.tracker.running) << c.what;
        EXPECT_EQ(vm.trackerUi.tracker.status, c.status) << c.what;
        ASSERT_EQ(probe.tracker.pts.size(), 1u) << c.what;
        // The count alone would not reveal a wrongly started run: a new reference at frame 0 also
        // leaves one sample, but it would set ref to 0.
        EXPECT_EQ(probe.tracker.ref, 3) << c.what;
    }
    EXPECT_EQ(vm.history.undoStates.size(), undoBefore);
}

TEST_F(TrackRun, EndsLostOnAFlatPictureAndWhenTheClipGoes) {
    const std::string flat = makeFlatClip(media.path());
    Clip& clip = addClip(flat, 6, 10);
    const int32_t id = clip.id;
    vm.playhead = 10;
    vm.startTracking(clip, 1);
    ASSERT_TRUE(vm.trackerUi.tracker.running);
    vm.trackStep();
    EXPECT_FALSE(vm.trackerUi.tracker.running);
    // The number counts frames of the clip; on the timeline this would be frame 11. The playhead
    // stays at 10 because no frame was tracked.
    EXPECT_EQ(vm.trackerUi.tracker.status,
              "Lost point A at frame 1 (match 0 %). Move its box and track again from there.");
    EXPECT_EQ(vm.playhead, 10);
    EXPECT_EQ(vm.timeline.findClip(id)->tracker.pts.size(), 1u);

    const std::string sliding = makeSlidingClip(media.path());
    Clip& other = addClip(sliding, kFrames, 30);
    const int32_t otherId = other.id;
    vm.playhead = 30;
    vm.startTracking(other, 1);
    ASSERT_TRUE(vm.trackerUi.tracker.running);
    int32_t trackIndex = -1;
    vm.timeline.findClip(otherId, &trackIndex);
    auto& clips = vm.timeline.tracks[static_cast<size_t>(trackIndex)].clips;
    // The clip is erased straight from the track between the start and the first slice, so the
    // step has to find it by id and cope with it being gone.
    clips.erase(std::remove_if(clips.begin(), clips.end(), [otherId](const Clip& c) { return c.id == otherId; }),
                clips.end());
    vm.trackStep();
    EXPECT_FALSE(vm.trackerUi.tracker.running);
    // The run stops without a new message, leaving the text set at the start.
    EXPECT_EQ(vm.trackerUi.tracker.status, "Tracking forward...");
}

TEST_F(TrackRun, AMissingFrameOrFileEndsTheRunKeepingWhatWasTracked) {
    // Backward through a long clip whose file goes once the run has started:
    // the decoder runs out of the frames it read before.
    const std::string longPath = makeLongClip(media.path());
    // Built by hand because addClip would give it the 320 x 240 source size.
    Clip clip = video_test::numberedClip(longPath, 300);
    clip.srcW = 160;
    clip.srcH = 120;
    clip.tracker.size = 0.2f;
    const int32_t id = vm.timeline.addClip(video_test::trackNamed(vm.timeline, "V1"), clip, 0);
    vm.playhead = 299;
    vm.startTracking(*vm.timeline.findClip(id), -1);
    ASSERT_TRUE(vm.trackerUi.tracker.running) << vm.trackerUi.tracker.status;
    vm.trackStep();
    // At least one frame must be tracked before the file goes, or the test would not show that
    // earlier work is kept.
    ASSERT_GE(vm.trackerUi.tracker.trackedFrames, 1);
    std::filesystem::remove(longPath);
    runToEnd();
    EXPECT_EQ(vm.trackerUi.tracker.status, "Could not decode a frame");
    const ClipTracker& kept = vm.timeline.findClip(id)->tracker;
    // One more than the tracked frames, for the reference at frame 299.
    EXPECT_EQ(kept.pts.size(), static_cast<size_t>(vm.trackerUi.tracker.trackedFrames) + 1);
    EXPECT_LT(vm.trackerUi.tracker.trackedFrames, 299);
    // Samples are kept in frame order, so after a backward run the earliest one, at the front, is
    // the last one tracked.
    EXPECT_EQ(kept.pts.front().frame, vm.trackerUi.tracker.frame);
    EXPECT_EQ(vm.playhead, vm.trackerUi.tracker.frame) << "on the last frame tracked";

    // Renamed before the next slice: there is no decoder for it.
    const std::string path = makeSlidingClip(media.path());
    // Starts at 400, clear of the long clip that fills frames 0 to 299.
    Clip& other = addClip(path, kFrames, 400);
    const int32_t otherId = other.id;
    vm.playhead = 400;
    vm.startTracking(other, 1);
    ASSERT_TRUE(vm.trackerUi.tracker.running);
    vm.timeline.findClip(otherId)->path = media.file("moved.mkv").string();
    vm.trackStep();
    EXPECT_FALSE(vm.trackerUi.tracker.running);
    EXPECT_EQ(vm.trackerUi.tracker.status, "The clip's file can't be read");
    // The reference made by the start remains, although no slice could add to it.
    EXPECT_EQ(vm.timeline.findClip(otherId)->tracker.pts.size(), 1u);
    EXPECT_EQ(vm.playhead, 400);
}

// Slices are measured from outside, so a loaded machine only makes them
// longer: a slice that ends before 40 ms ends the run, every slice tracks a
// frame, and a long run is spread over several slices.
TEST_F(TrackRun, SlicesStopAtFortyMillisecondsAndEachTracksAFrame) {
    vm.timeline.width = 160;
    vm.timeline.height = 120;
    Clip clip = video_test::numberedClip(makeLongClip(media.path()), 300);
    clip.srcW = 160;
    clip.srcH = 120;
    clip.tracker.mode = 2;
    clip.tracker.size = 0.2f;
    clip.tracker.search = 0.05f;
    // Four points on the corners of a rectangle, 48 pixels wide and 36 high in this picture. Their
    // work per frame helps to make the run longer than one slice.
    clip.tracker.px = {0.35f, 0.65f, 0.65f, 0.35f};
    clip.tracker.py = {0.35f, 0.35f, 0.65f, 0.65f};
    const int32_t id = vm.timeline.addClip(video_test::trackNamed(vm.timeline, "V1"), clip, 0);
    vm.playhead = 0;
    vm.startTracking(*vm.timeline.findClip(id), 1);
    ASSERT_TRUE(vm.trackerUi.tracker.running) << vm.trackerUi.tracker.status;

    int slices = 0, most = 0;
    while (vm.trackerUi.tracker.running && slices < 100000) {
        const int before = vm.trackerUi.tracker.trackedFrames;
        const auto start = std::chrono::steady_clock::now();
        vm.trackStep();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const int frames = vm.trackerUi.tracker.trackedFrames - before;
        ++slices;
        most = std::max(most, frames);
        // The slice that finishes the run may stop early or track nothing more, so it is exempt
        // from the checks below.
        if (!vm.trackerUi.tracker.running) break;
        EXPECT_GE(frames, 1) << "slice " << slices << " moved on";
        EXPECT_EQ(vm.playhead, vm.trackerUi.tracker.frame) << "the playhead follows";
        if (seconds < 0.04) ADD_FAILURE() << "slice " << slices << " stopped after " << seconds * 1000 << " ms";
    }
    EXPECT_EQ(vm.trackerUi.tracker.status, "Done: 299 frames tracked");
    // Needs the 299 frames to take more than 40 ms in total; a shorter clip or less work per frame
    // could fit into one slice and fail here.
    EXPECT_GT(slices, 1);
    EXPECT_LT(most, 299) << "no slice tracked the whole run";
}

}  // namespace
