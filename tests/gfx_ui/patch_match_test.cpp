// The tracker's matching: working sizes, the three planes, normalised patches
// against a plain computation, the tie rule of the search, and points
// followed on pictures moving by known translations, similarities and
// perspectives.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>

#include "gfx_ui/tracking/patch_match.h"
#include "gfx_ui/tracking/tracker_state.h"
#include "tests/gfx_ui/tracking_pictures.h"

using namespace tracking;
using namespace tracking_test;

namespace {

// Follows the tracker from a decoded frame to tracked points. A frame becomes three float planes,
// samplePatch cuts a normalised 32 x 32 patch per plane, and searchPoint looks for the place whose
// patch scores best against a template. On top of these, placePoints must run first to set the
// positions and templates in a TrackerState, which trackFrame then updates frame by frame.
// Pictures drawn with a known motion give the places to compare with, and plainPatch repeats the
// sampling in doubles as a second opinion.
TEST(TrackingWorkingSize, ScalesToAtMost960EvenAndAtLeast16) {
    struct Case { int32_t w, h, workW, workH; };
    // Only the width is held to 960, and the height follows it: 1280 x 720 is scaled by 0.75 to
    // 960 x 540, while 7 x 3000 keeps its height. Odd sizes go down to even ones, 101 x 41 to 100
    // x 40, and a side below 16 is raised to 16, even from 0.
    const Case cases[] = {
        {1920, 1080, 960, 540}, {3840, 2160, 960, 540}, {1280, 720, 960, 540}, {100, 40, 100, 40},
        {20, 10, 20, 16},       {101, 41, 100, 40},     {961, 541, 960, 540},  {1000, 563, 960, 540},
        {0, 0, 16, 16},         {7, 3000, 16, 3000},
    };
    for (const Case& c : cases) {
        const WorkingSize s = workingSize(c.w, c.h);
        EXPECT_EQ(s.w, c.workW) << c.w << " x " << c.h;
        EXPECT_EQ(s.h, c.workH) << c.w << " x " << c.h;
    }
}

// Both are fractions of the working height with a floor: 540 * 0.01 = 5.4 becomes 6, and 540 *
// 0.005 = 2.7 becomes 3.
TEST(TrackingWorkingSize, BoxAndSearchKeepTheirMinimums) {
    EXPECT_FLOAT_EQ(trackerBoxSide(540, 0.01f), 6.0f);
    EXPECT_FLOAT_EQ(trackerBoxSide(540, 0.07f), 37.8f);
    EXPECT_FLOAT_EQ(trackerSearchRadius(540, 0.005f), 3.0f);
    EXPECT_FLOAT_EQ(trackerSearchRadius(540, 0.08f), 43.2f);
}

TEST(TrackingPlanes, LumaRedGreenYellowBluePlaneAfterPlane) {
    DecodedFrame f;
    f.width = 2;
    f.height = 1;
    // Two RGBA pixels, pure red and (0.2, 0.4, 0.8). Their alphas of 7 and 0 must have no effect
    // on the planes.
    f.pixels = {255, 0, 0, 7, 51, 102, 204, 0};
    std::vector<float> planes;
    trackingPlanes(f, planes);
    ASSERT_EQ(planes.size(), 6u);
    const double px[2][3] = {{1, 0, 0}, {0.2, 0.4, 0.8}};
    for (int i = 0; i < 2; ++i) {
        const double r = px[i][0], g = px[i][1], b = px[i][2];
        // Whole planes follow each other, so pixel i of plane p is at p * 2 + i. For the second
        // pixel the colour planes hold 0.7 * (0.2 - 0.4) = -0.14 and 0.7 * (0.3 - 0.8) = -0.35.
        EXPECT_NEAR(planes[static_cast<size_t>(i)], 0.2126 * r + 0.7152 * g + 0.0722 * b, 1e-6);
        EXPECT_NEAR(planes[static_cast<size_t>(2 + i)], 0.7 * (r - g), 1e-6);
        EXPECT_NEAR(planes[static_cast<size_t>(4 + i)], 0.7 * ((r + g) * 0.5 - b), 1e-6);
    }
}

// The patch computed plainly in doubles: clamped bilinear reads, mean
// removed per plane, unit length over the three.
std::vector<double> plainPatch(const std::vector<float>& planes, int w, int h, double cx, double cy, double side) {
    // Three planes of 32 x 32 samples.
    std::vector<double> out(3072);
    const double step = side / 32;
    double sumSq = 0;
    for (int p = 0; p < 3; ++p) {
        const float* src = planes.data() + static_cast<size_t>(p) * static_cast<size_t>(w * h);
        double sum = 0;
        for (int r = 0; r < 32; ++r)
            for (int c = 0; c < 32; ++c) {
                // Sample 0 lies 15.5 steps before the centre and sample 31 as far after it, so the
                // grid is symmetric about cy. The upper limit keeps y0 + 1 inside the picture:
                // with h = 30, y stops at 28.999, and rows 28 and 29 are read.
                const double y = std::clamp(cy + (r - 15.5) * step, 0.0, h - 1.001);
                const double x = std::clamp(cx + (c - 15.5) * step, 0.0, w - 1.001);
                const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
                const double fx = x - x0, fy = y - y0;
                auto at = [&](int xx, int yy) { return static_cast<double>(src[yy * w + xx]); };
                const double v = (1 - fy) * ((1 - fx) * at(x0, y0) + fx * at(x0 + 1, y0)) +
                                 fy * ((1 - fx) * at(x0, y0 + 1) + fx * at(x0 + 1, y0 + 1));
                out[static_cast<size_t>(p * 1024 + r * 32 + c)] = v;
                sum += v;
            }
        for (int i = 0; i < 1024; ++i) {
            double& v = out[static_cast<size_t>(p * 1024 + i)];
            // The mean goes plane by plane, so a constant added to one plane leaves the patch
            // unchanged.
            v -= sum / 1024;
            sumSq += v * v;
        }
    }
    // One length for all three planes together, which keeps their relative contrast. Below the
    // threshold there is nothing to scale, and zeros replace a division by almost 0.
    for (double& v : out) v = sumSq > 1e-12 ? v / std::sqrt(sumSq) : 0;
    return out;
}

TEST(SamplePatch, MatchesAPlainComputationInsideAndAtTheEdges) {
    const DecodedFrame f = texturedFrame(40, 30, Homography{});
    std::vector<float> planes;
    trackingPlanes(f, planes);
    struct Case { float cx, cy, side; };
    // Whole and fractional centres inside, boxes centred on two corners, a centre left of the
    // picture, and a box of 60 that is larger than the 40 x 30 picture.
    const Case cases[] = {{20, 15, 12}, {20.3f, 14.7f, 9.5f}, {0, 0, 16}, {39, 29, 20}, {-2, 28, 8}, {10, 10, 60}};
    for (const Case& c : cases) {
        std::vector<float> got;
        samplePatch(planes, 40, 30, c.cx, c.cy, c.side, got);
        const std::vector<double> want = plainPatch(planes, 40, 30, c.cx, c.cy, c.side);
        ASSERT_EQ(got.size(), 3072u);
        double maxDiff = 0, length = 0;
        double mean[3] = {0, 0, 0};
        for (size_t i = 0; i < 3072; ++i) {
            maxDiff = std::max(maxDiff, std::fabs(got[i] - want[i]));
            length += static_cast<double>(got[i]) * got[i];
            // i / 1024 is the plane, as each one takes 1024 values in a row.
            mean[i / 1024] += got[i];
        }
        EXPECT_LT(maxDiff, 2e-5) << c.cx << ", " << c.cy;
        EXPECT_NEAR(length, 1.0, 1e-4);
        for (double m : mean) EXPECT_NEAR(m / 1024, 0.0, 1e-6);
    }
}

TEST(SamplePatch, FlatPictureGivesAnAllZeroPatchThatMatchesNothing) {
    DecodedFrame f;
    f.width = 64;
    f.height = 48;
    f.pixels.assign(64 * 48 * 4, 90);
    std::vector<float> planes, patch;
    trackingPlanes(f, planes);
    samplePatch(planes, 64, 48, 30, 20, 10, patch);
    EXPECT_TRUE(std::all_of(patch.begin(), patch.end(), [](float v) { return v == 0.0f; }));

    // A flat template scores 0 everywhere: the first candidate of the grid
    // stays, and the frame is lost with a match of 0.
    const DecodedFrame textured = texturedFrame(64, 48, Homography{});
    std::vector<float> texturedPlanes;
    trackingPlanes(textured, texturedPlanes);
    // The grid runs from 5 before the centre to 5 after it, so its first candidate is (30 - 5, 20
    // - 5) = (25, 15).
    const PointMatch m = searchPoint(texturedPlanes, 64, 48, patch, 30, 20, 10, 5);
    EXPECT_EQ(m.score, 0.0f);
    EXPECT_FLOAT_EQ(m.x, 25);
    EXPECT_FLOAT_EQ(m.y, 15);

    TrackerState state;
    state.pointCount = 1;
    // Placed on the flat planes, so the stored templates are all zero and the next frame can't
    // score above 0.
    placePoints(state, planes, 64, 48, {0.5f, 0.6f, 0.6f, 0.5f}, {0.5f, 0.5f, 0.6f, 0.6f}, 10);
    const TrackerState before = state;
    const FrameTrack t = trackFrame(state, texturedPlanes, 64, 48, 10, 5);
    EXPECT_TRUE(t.lost);
    EXPECT_EQ(t.score, 0.0f);
    // A lost frame must leave position and velocity as they were, although the search did return a
    // place.
    EXPECT_EQ(state.posX, before.posX);
    EXPECT_EQ(state.velX, before.velX);
}

// A picture repeating every 10 pixels both ways: the candidates 10 pixels
// apart are exactly equal, and the search keeps the upper-left one.
TEST(SearchPoint, EqualCandidatesKeepTheFirstRowThenTheLeftmost) {
    const int w = 120, h = 100;
    DecodedFrame f;
    f.width = w;
    f.height = h;
    f.pixels.resize(static_cast<size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int u = x % 10, v = y % 10;
            uint8_t* p = &f.pixels[static_cast<size_t>((y * w + x) * 4)];
            // The largest values are 207, 162 and 200, so no channel wraps within a tile and the
            // pattern has no extra repeats from overflow.
            p[0] = static_cast<uint8_t>(20 * u + 3 * v);
            p[1] = static_cast<uint8_t>(u * v * 2);
            p[2] = static_cast<uint8_t>(200 - 15 * v);
            p[3] = 255;
        }
    std::vector<float> planes, templ;
    trackingPlanes(f, planes);
    samplePatch(planes, w, h, 60, 50, 32, templ);
    // Within 10 pixels of (60, 50) the tile recurs at x = 50, 60, 70 and y = 40, 50, 60. The boxes
    // around these nine places stay inside the picture, so clamping at the edges does not make
    // them differ.
    const PointMatch m = searchPoint(planes, w, h, templ, 60, 50, 32, 10);
    EXPECT_FLOAT_EQ(m.x, 50);
    EXPECT_FLOAT_EQ(m.y, 40);
    EXPECT_NEAR(m.score, 1.0f, 1e-5);
}

struct MotionCase {
    const char* what;
    int mode;
    // The motion from the reference to frame f.
    Homography (*motion)(int f);
    // Working pixels: the matcher moves patches without deforming them, so a
    // perspective that scales the boxes by a few per cent drifts further.
    float tolerance;
};

// On frame 11 the shift has grown to 18.7 and -9.9 pixels.
Homography slide(int f) { return translation(1.7 * f, -0.9 * f); }
// It turns about the middle of the 320 x 240 picture, which is where the first point starts: that
// point stays put, and the second shows the scaling and turning.
Homography spin(int f) { return similarityAbout(160, 120, 1 + 0.01 * f, 0.012 * f); }
Homography tilt(int f) {
    Homography h = translation(0.8 * f, 0.5 * f);
    // Multiplied by pixel coordinates, these small terms still count: on frame 11 the divisor at
    // (160, 120) is 1 + 0.0704 - 0.0396 = 1.0308.
    h.m[6] = 0.00004 * f;
    h.m[7] = -0.00003 * f;
    return h;
}

// Points placed on the first of 12 frames and tracked over the others, forward
// and then backward from the last frame, stay within the tolerance of where
// the motion takes them; points beyond the mode keep their start.
TEST(TrackFrame, FollowsKnownMotionForwardAndBackward) {
    const int w = 320, h = 240, frames = 12;
    const MotionCase cases[] = {
        {"one point sliding", 0, slide, 0.35f},
        {"two points scaling and turning", 1, spin, 0.45f},
        {"four corners in perspective", 2, tilt, 0.8f},
    };
    const std::array<float, 4> startX{0.5f, 0.65f, 0.65f, 0.5f}, startY{0.5f, 0.5f, 0.65f, 0.65f};
    // For a height of 240 this gives a box of 16.8 and a radius of 19.2 working pixels, well above
    // the steps between frames.
    const float side = trackerBoxSide(h, 0.07f), radius = trackerSearchRadius(h, 0.08f);
    for (const MotionCase& c : cases) {
        std::vector<std::vector<float>> planes(frames);
        for (int f = 0; f < frames; ++f) trackingPlanes(texturedFrame(w, h, c.motion(f)), planes[static_cast<size_t>(f)]);
        const int count = trackerPointCount(c.mode);
        for (int direction : {1, -1}) {
            // A backward run starts on the last frame, 11, and ends on frame 0.
            const int first = direction > 0 ? 0 : frames - 1;
            TrackerState state;
            state.pointCount = count;
            // Start where the motion puts the boxes on the first frame of the run.
            std::array<float, 4> x0{}, y0{};
            // All four places are filled, also those beyond the mode, because the checks below
            // expect these to stay where they were put.
            for (size_t i = 0; i < 4; ++i) {
                const auto [x, y] = c.motion(first).apply(w * startX[i], h * startY[i]);
                x0[i] = static_cast<float>(x / w);
                y0[i] = static_cast<float>(y / h);
            }
            placePoints(state, planes[static_cast<size_t>(first)], w, h, x0, y0, side);
            double worst = 0;
            // Begins one frame after the first, which has already served to cut the templates.
            for (int f = first + direction; f >= 0 && f < frames; f += direction) {
                const FrameTrack t = trackFrame(state, planes[static_cast<size_t>(f)], w, h, side, radius);
                // Stops at a lost frame: the points stay behind there, and later errors would say
                // nothing about the matching.
                ASSERT_FALSE(t.lost) << c.what << " frame " << f;
                EXPECT_GE(t.score, kLostScore);
                for (int i = 0; i < 4; ++i) {
                    const size_t k = static_cast<size_t>(i);
                    if (i < count) {
                        const auto [x, y] = c.motion(f).apply(w * startX[k], h * startY[k]);
                        // Measured against the motion from the reference, not from the frame
                        // before, so drift that builds up over the run counts.
                        worst = std::max({worst, std::fabs(state.posX[k] - x), std::fabs(state.posY[k] - y)});
                    } else {
                        EXPECT_FLOAT_EQ(state.posX[k], w * x0[k]);
                        EXPECT_FLOAT_EQ(state.posY[k], h * y0[k]);
                    }
                }
            }
            EXPECT_LT(worst, c.tolerance) << c.what << ", direction " << direction;
            std::printf("%s, direction %d: worst error %.3f working pixels\n", c.what, direction, worst);
        }
    }
}

TEST(TrackFrame, ReferenceTemplatesKeepTheirSizeWhenTheBoxChanges) {
    const int w = 320, h = 240;
    std::vector<float> p0, p1;
    trackingPlanes(texturedFrame(w, h, Homography{}), p0);
    trackingPlanes(texturedFrame(w, h, translation(2, 1)), p1);
    TrackerState state;
    state.pointCount = 1;
    placePoints(state, p0, w, h, {0.5f, 0.6f, 0.6f, 0.5f}, {0.5f, 0.5f, 0.6f, 0.6f}, 16);
    // A copy, to compare with after trackFrame has worked on the state.
    const std::vector<float> reference = state.refTemplates[0];
    // The box grows from 16 to 24. The reference template must stay as it was cut on the first
    // frame, while the current one is cut again at the new place and size.
    trackFrame(state, p1, w, h, 24, 10);
    EXPECT_EQ(state.refTemplates[0], reference);
    std::vector<float> expected;
    samplePatch(p1, w, h, state.posX[0], state.posY[0], 24, expected);
    // Exact equality holds because the same sampling runs on the same planes, centre and side.
    EXPECT_EQ(state.curTemplates[0], expected);

    // With the box unchanged the velocity is 0.6 of the step just tracked.
    TrackerState same;
    same.pointCount = 1;
    placePoints(same, p0, w, h, {0.5f, 0.6f, 0.6f, 0.5f}, {0.5f, 0.5f, 0.6f, 0.6f}, 16);
    trackFrame(same, p1, w, h, 16, 10);
    EXPECT_NEAR(same.posX[0], 162, 0.2f);
    EXPECT_NEAR(same.posY[0], 121, 0.2f);
    // The step is 2 pixels across and 1 down, so 1.2 and 0.6 are expected. The tolerance of 0.12
    // is 0.6 of the 0.2 allowed for the position.
    EXPECT_NEAR(same.velX[0], 0.6f * 2, 0.12f);
    EXPECT_NEAR(same.velY[0], 0.6f * 1, 0.12f);
}

// Each field is first set to something other than its reset value, so a forgotten one shows up.
// The direction returns to 1, forward, not to 0, and the status text outlives the run it
// describes.
TEST(TrackerState, ResetKeepsOnlyTheStatus) {
    TrackerState s;
    s.running = true;
    s.clipId = 4;
    s.direction = -1;
    s.trackedFrames = 9;
    s.posX[2] = 5;
    s.refTemplates[1].assign(3, 1.0f);
    s.status = "Lost";
    s.resetRun();
    EXPECT_FALSE(s.running);
    EXPECT_EQ(s.clipId, 0);
    EXPECT_EQ(s.direction, 1);
    EXPECT_EQ(s.trackedFrames, 0);
    EXPECT_EQ(s.posX[2], 0.0f);
    EXPECT_TRUE(s.refTemplates[1].empty());
    EXPECT_EQ(s.status, "Lost");
}

}  // namespace
