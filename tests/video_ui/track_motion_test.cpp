// Tracking scale, rotation and perspective with the real frame decoder: a
// texture drawn through a known motion per frame (a similarity for two
// points, a perspective for four corners), encoded without loss, tracked
// forward and then backward over the same frames; the samples against the
// true point positions and the track's motion against the true one.
#include <cmath>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "gfx_ui/tracking/track_apply.h"
#include "tests/gfx_ui/tracking_pictures.h"
#include "tests/media/media_fixtures.h"
#include "tests/support/temp_folder.h"
#include "tests/video_ui/numbered_clip.h"
#include "video_ui/video_mode.h"

namespace {

using tracking::Homography;

constexpr int kW = 320, kH = 240, kFrames = 12;
// Samples lie within this many working pixels of the true positions (the
// templates do not turn or grow with the picture, so the error grows with the
// change since the reference: about 0.7 px after 5 degrees and 9 %); the
// motion's scale within 1 % and its turn within 0.6 degrees (two points 77 px
// apart, each within the tolerance).
constexpr double kTolerance = 0.8;

// Frame f's motion: the reference picture's pixels to frame f's.
using Motion = std::function<Homography(int f)>;

std::string encodeMotion(const std::filesystem::path& folder, const std::string& name, const Motion& motion) {
    const auto raw = folder / (name + ".rgb");
    {
        std::ofstream out(raw, std::ios::binary);
        for (int f = 0; f < kFrames; ++f) {
            const DecodedFrame frame = tracking_test::texturedFrame(kW, kH, motion(f));
            for (size_t i = 0; i < frame.pixels.size(); i += 4) out.write(reinterpret_cast<const char*>(&frame.pixels[i]), 3);
        }
    }
    const auto path = folder / (name + ".mkv");
    media_test::makeMedia({"-f", "rawvideo", "-pix_fmt", "rgb24", "-s", "320x240", "-r", "25", "-i", raw.string(),
                           "-c:v", "ffv1", "-pix_fmt", "bgr0", path.string()});
    return path.string();
}

// Growing by 0.8 % and turning by 0.45 degrees a frame about the centre,
// drifting (0.8, -0.5) pixels.
Homography turningAndGrowing(int f) {
    Homography h = tracking_test::similarityAbout(kW / 2.0, kH / 2.0, std::pow(1.008, f), 0.008 * f);
    h.m[2] += 0.8 * f;
    h.m[5] -= 0.5 * f;
    return h;
}

// A plane tilting away to the right and towards the bottom, drifting one pixel right a frame.
Homography tilting(int f) {
    Homography p;
    p.m[6] = 0.00006 * f;
    p.m[7] = -0.00004 * f;
    const Homography toCentre = tracking_test::translation(-kW / 2.0, -kH / 2.0);
    const Homography back = tracking_test::translation(kW / 2.0 + 1.0 * f, kH / 2.0);
    return back.multiply(p.multiply(toCentre));
}

struct Case {
    const char* what;
    int32_t mode;
    Motion motion;
    std::array<float, 4> px, py;
};

class TrackMotionRun : public ::testing::Test {
protected:
    void SetUp() override {
        vm.setActive(true);
        vm.timeline.width = kW;
        vm.timeline.height = kH;
    }
    void runToEnd() {
        for (int slices = 0; vm.trackerUi.tracker.running && slices < 1000; ++slices) vm.trackStep();
    }
    // Every sample of the clip against the true motion of the reference points.
    void expectFollows(const Case& c, const ClipTracker& track, const char* pass) {
        const int count = tracking::trackerPointCount(c.mode);
        ASSERT_EQ(track.pts.size(), static_cast<size_t>(kFrames)) << c.what << pass;
        for (const TrackSample& s : track.pts) {
            const Homography truth = c.motion(static_cast<int>(s.frame));
            for (size_t k = 0; k < 4; ++k) {
                if (static_cast<int>(k) >= count) {
                    EXPECT_FLOAT_EQ(s.x[k], c.px[k]) << c.what << pass << ": points beyond the mode stay";
                    continue;
                }
                const auto [tx, ty] = truth.apply(c.px[k] * kW, c.py[k] * kH);
                EXPECT_NEAR(s.x[k] * kW, tx, kTolerance) << c.what << pass << " frame " << s.frame << " point " << k;
                EXPECT_NEAR(s.y[k] * kH, ty, kTolerance) << c.what << pass << " frame " << s.frame << " point " << k;
            }
        }
        // The track's motion: scale and turn at the centre of the points, and
        // where that centre goes.
        const tracking::TrackMotion motion = tracking::trackMotion(track, kW, kH);
        ASSERT_TRUE(motion.valid);
        double cx = 0, cy = 0;
        for (int k = 0; k < count; ++k) {
            cx += c.px[static_cast<size_t>(k)] * kW / count;
            cy += c.py[static_cast<size_t>(k)] * kH / count;
        }
        for (size_t i = 0; i < motion.frames.size(); ++i) {
            const Homography truth = c.motion(static_cast<int>(motion.frames[i]));
            const auto [s, a] = motion.transforms[i].localScaleAngle(cx, cy);
            const auto [ts, ta] = truth.localScaleAngle(cx, cy);
            EXPECT_NEAR(s, ts, 0.01) << c.what << pass << " frame " << motion.frames[i];
            EXPECT_NEAR(a, ta, 0.6) << c.what << pass << " frame " << motion.frames[i];
            const auto [mx, my] = motion.transforms[i].apply(cx, cy);
            const auto [tx, ty] = truth.apply(cx, cy);
            EXPECT_NEAR(mx, tx, kTolerance) << c.what << pass;
            EXPECT_NEAR(my, ty, kTolerance) << c.what << pass;
        }
    }

    test_support::ScopedDataHome home;
    test_support::TempFolder media;
    VideoMode vm;
};

TEST_F(TrackMotionRun, ScaleRotationAndPerspectiveForwardThenBackward) {
    const Case cases[] = {
        {"two points", 1, turningAndGrowing, {0.38f, 0.62f, 0.65f, 0.5f}, {0.5f, 0.45f, 0.65f, 0.65f}},
        {"four corners", 2, tilting, {0.35f, 0.65f, 0.65f, 0.35f}, {0.35f, 0.35f, 0.65f, 0.65f}},
    };
    int64_t start = 0;
    for (const Case& c : cases) {
        Clip clip = video_test::numberedClip(encodeMotion(media.path(), c.what, c.motion), kFrames);
        clip.srcW = kW;
        clip.srcH = kH;
        clip.tracker.mode = c.mode;
        clip.tracker.px = c.px;
        clip.tracker.py = c.py;
        const int32_t id = vm.timeline.addClip(video_test::trackNamed(vm.timeline, "V1"), clip, start);
        vm.playhead = start;
        vm.startTracking(*vm.timeline.findClip(id), 1);
        ASSERT_TRUE(vm.trackerUi.tracker.running) << vm.trackerUi.tracker.status;
        runToEnd();
        EXPECT_EQ(vm.trackerUi.tracker.status, "Done: 11 frames tracked") << c.what;
        expectFollows(c, vm.timeline.findClip(id)->tracker, " forward");

        // Backward from the last sample over the same frames.
        vm.startTracking(*vm.timeline.findClip(id), -1);
        ASSERT_TRUE(vm.trackerUi.tracker.running) << vm.trackerUi.tracker.status;
        runToEnd();
        EXPECT_EQ(vm.trackerUi.tracker.status, "Done: 11 frames tracked") << c.what;
        EXPECT_EQ(vm.playhead, start);
        EXPECT_EQ(vm.timeline.findClip(id)->tracker.ref, 0);
        expectFollows(c, vm.timeline.findClip(id)->tracker, " backward");
        start += 100;
    }
}

}  // namespace
