// Applying a stored track: tables on a 1,200 x 600 clip filling a canvas of
// the same size, tracked over 100 frames by a known translation, written into
// every target and compared with the motion computed here.
#include <gtest/gtest.h>

#include "render/video_compositor.h"
#include "tests/gfx_ui/layout_fixture.h"
#include "tests/video_ui/numbered_clip.h"
#include "timeline/clip_transform.h"
#include "timeline/timeline_json.h"
#include "video_ui/video_mode.h"

namespace {

constexpr int kW = 1200, kH = 600, kSamples = 100;
// The tracked detail moves 1.2 pixels right and 0.6 up per frame.
double shiftX(int64_t f) { return 1.2 * static_cast<double>(f); }
double shiftY(int64_t f) { return -0.6 * static_cast<double>(f); }

// Each test starts from a fresh timeline with one clip on V1 that carries a full track. Tests
// reach it through clip() and change its tracker, masks or grade before applying.
class TrackApply : public ::testing::Test {
protected:
    void SetUp() override {
        vm.setActive(true);
        vm.timeline.width = kW;
        vm.timeline.height = kH;
        Clip c = video_test::numberedClip("tracked.mp4", 200);
        c.srcW = kW;
        c.srcH = kH;
        trackedId = vm.timeline.addClip(video_test::trackNamed(vm.timeline, "V1"), c, 0);
        ClipTracker& t = clip().tracker;
        // Mode 1 is a two-point track and mode 2 a four-corner one; two tests below switch to 2.
        t.mode = 1;
        // Motion is measured from this sample. Both shifts are 0 at frame 0, so the expected
        // offset at frame f is simply shiftX(f) and shiftY(f).
        t.ref = 0;
        for (int64_t f = 0; f < kSamples; ++f) {
            TrackSample s;
            s.frame = f;
            // Four points are filled in although mode 1 uses two, so a test can switch to mode 2
            // without rebuilding the samples.
            for (size_t k = 0; k < 4; ++k) {
                // Samples are fractions of the picture: at frame 10 the shift is 12 pixels, which
                // adds 12 / 1200 = 0.01 to x.
                s.x[k] = static_cast<float>((kW * t.px[k] + shiftX(f)) / kW);
                s.y[k] = static_cast<float>((kH * t.py[k] + shiftY(f)) / kH);
            }
            s.score = 1;
            t.pts.push_back(s);
        }
    }
    // Looks the clip up by id on each call, because an undo or an added clip may leave an older
    // reference dangling. The id must exist, as the result is dereferenced at once.
    Clip& clip() { return *vm.timeline.findClip(trackedId); }

    VideoMode vm;
    int32_t trackedId = 0;
};

TEST_F(TrackApply, RefusalsAndTheirStatus) {
    Clip& c = clip();
    const ClipTracker full = c.tracker;
    // One sample is too few to give a motion, even though it is the reference itself.
    c.tracker.pts.resize(1);
    const size_t undoBefore = vm.history.undoStates.size();
    EXPECT_EQ(vm.applyTrack(c, 0, 0), 0);
    EXPECT_EQ(vm.trackerUi.tracker.status, "Track something first");
    clip().tracker = full;
    clip().tracker.ref = 500;  // no sample there
    EXPECT_EQ(vm.applyTrack(clip(), 3, 0), 0);
    EXPECT_EQ(vm.trackerUi.tracker.status, "Track something first");
    // These two refusals come before the undo snapshot, so the history has not grown.
    EXPECT_EQ(vm.history.undoStates.size(), undoBefore);

    clip().tracker = full;
    struct Case { int target, follower; const char* status; };
    // The last three rows share one status: no follower picked, the tracked clip following itself,
    // and an id that is not in the timeline.
    const Case cases[] = {
        {0, 0, "This clip has no gradient or brush masks in the sidebar MASKS panel"},
        {2, 0, "This clip has no masks (Mask tab > Edit masks)"},
        {4, 0, "Pick the layer that should follow"},
        {4, trackedId, "Pick the layer that should follow"},
        {4, 9999, "Pick the layer that should follow"},
    };
    for (const Case& k : cases) {
        const size_t before = vm.history.undoStates.size();
        EXPECT_EQ(vm.applyTrack(clip(), k.target, k.follower), 0) << k.status;
        EXPECT_EQ(vm.trackerUi.tracker.status, k.status);
        // The snapshot is taken before the target refuses.
        EXPECT_EQ(vm.history.undoStates.size(), before + 1);
    }
    // The refused grade target must not leave empty animation tracks behind.
    EXPECT_TRUE(clip().gradeAnim.empty());
}

TEST_F(TrackApply, GradeMasksFollowWithAndWithoutACrop) {
    // A radial or linear mask is placed in fractions of the crop, so the same pixel motion is a
    // larger step when the crop is smaller.
    for (bool cropped : {false, true}) {
        Clip& c = clip();
        // Drops the previous round's keys, so the key count at the end of the loop belongs to this
        // round alone.
        c.gradeAnim.clear();
        GradeState& g = c.grade.write();
        g.crop.active = cropped;
        g.crop.x = 0.1f;
        g.crop.y = 0.2f;
        g.crop.w = 0.5f;
        g.crop.h = 0.5f;
        Mask mask;
        MaskPart radial;
        radial.type = kMaskRadial;
        radial.cx = 0.5f;
        radial.cy = 0.5f;
        radial.rx = 0.2f;
        radial.angle = 10;
        MaskPart linear;
        linear.type = kMaskLinear;
        MaskPart brush;
        brush.type = kMaskBrush;
        MaskPart other;
        other.type = kMaskSky + 1;  // kinds without coordinates write nothing
        mask.comps = {radial, linear, brush, other};
        g.effects.local.masks = {mask};
        c.gradeAnim["mask.0.c0.cx"].setKey(150, 0.5f, kEaseInOut);  // outside the tracked range

        // The second pass writes over the same 100 frames. It must return the same count, and the
        // values checked below show that the motion is not added twice.
        for (int pass = 0; pass < 2; ++pass) {
            // Per frame: five values for the radial part, four for the linear part's two ends,
            // eight for the brush warp and none for the unknown kind. 17 x 100 = 1700.
            EXPECT_EQ(vm.applyTrack(clip(), 0, 0), (5 + 4 + 8) * kSamples);
            EXPECT_EQ(vm.trackerUi.tracker.status, "Applied: 1700 keyframes");
        }
        const auto& anim = clip().gradeAnim;
        // At frame 10 the shift is 0.01 of the picture. With a crop half as wide that is 0.01 /
        // 0.5 = 0.02, so cx goes from 0.5 to 0.52 instead of 0.51. The crop's x and y drop out,
        // since only differences count.
        const double fw = cropped ? 0.5 : 1.0, fh = cropped ? 0.5 : 1.0;
        for (int64_t f : {0, 10, 57, 99}) {
            const KeyTrack& cx = anim.at("mask.0.c0.cx");
            ASSERT_NE(cx.findKey(f), nullptr);
            EXPECT_EQ(cx.findKey(f)->ease, kEaseLinear);
            EXPECT_NEAR(cx.valueAt(f), 0.5 + shiftX(f) / kW / fw, 1e-5) << f;
            EXPECT_NEAR(anim.at("mask.0.c0.cy").valueAt(f), 0.5 + shiftY(f) / kH / fh, 1e-5);
            EXPECT_NEAR(anim.at("mask.0.c0.rx").valueAt(f), 0.2, 1e-5);
            EXPECT_NEAR(anim.at("mask.0.c0.angle").valueAt(f), 10, 1e-3);
            EXPECT_NEAR(anim.at("mask.0.c1.x2").valueAt(f), 0.5 + shiftX(f) / kW / fw, 1e-5);
            // The painted warp works on whole-picture fractions, whatever the crop.
            EXPECT_NEAR(anim.at("mask.0.c2.h2").valueAt(f), shiftX(f) / kW, 1e-5);
            // The warp is stored row by row: h2 and h5 are the x and y translation, and h0 is the
            // x scale, which stays 1 under a pure shift.
            EXPECT_NEAR(anim.at("mask.0.c2.h5").valueAt(f), shiftY(f) / kH, 1e-5);
            EXPECT_NEAR(anim.at("mask.0.c2.h0").valueAt(f), 1, 1e-6);
        }
        if (!cropped) EXPECT_NEAR(anim.at("mask.0.c0.cx").valueAt(10), 0.51, 1e-6);
        // The 100 tracked frames plus the key set by hand at 150, which keeps its own ease.
        EXPECT_EQ(anim.at("mask.0.c0.cx").keys.size(), static_cast<size_t>(kSamples + 1));
        EXPECT_EQ(anim.at("mask.0.c0.cx").findKey(150)->ease, kEaseInOut);
        EXPECT_EQ(anim.count("mask.0.c3.cx"), 0u);
    }
}

TEST_F(TrackApply, QuickMaskFlareAndTheClipsMasks) {
    // The returned count is not the number of keys here: it is 200, while the loop below finds 500
    // over the five mask parameters.
    EXPECT_EQ(vm.applyTrack(clip(), 1, 0), 2 * kSamples);
    // The clip starts with shape 0, so applying has to switch a quick mask on as well as move it.
    EXPECT_EQ(clip().maskShape, 2);
    EXPECT_EQ(clip().maskMode, 0);
    size_t keys = 0;
    for (int p = kParamMaskX; p <= kParamMaskRotation; ++p) keys += clip().params[static_cast<size_t>(p)].keys.size();
    EXPECT_EQ(keys, static_cast<size_t>(5 * kSamples));
    // The base value v stays apart from the keys and serves as the resting position the shift is
    // added to.
    const float mx0 = clip().params[kParamMaskX].v;
    EXPECT_NEAR(clip().params[kParamMaskX].valueAt(40), mx0 + shiftX(40) / kW, 1e-5);

    EXPECT_FALSE(clip().grade->effects.flare.on);
    EXPECT_EQ(vm.applyTrack(clip(), 3, 0), 2 * kSamples);
    // A flare that was off is turned on, and the clip is marked as graded along with it.
    EXPECT_TRUE(clip().grade->effects.flare.on);
    EXPECT_TRUE(clip().graded);
    const LensFlare& flare = clip().grade->effects.flare;
    EXPECT_NEAR(clip().gradeAnim.at("flare.x").valueAt(30), flare.x + shiftX(30) / kW, 1e-5);

    ClipMask pen;
    pen.type = 4;
    pen.path.value.v = {PathVertex{100, 100, -10, 0, 10, 5}, PathVertex{300, 200, 0, 0, 0, 0}};
    pen.path.value.closed = false;
    ClipMask rect;
    rect.type = 0;
    rect.posX.v = 600;
    rect.posY.v = 300;
    ClipMask gradient;
    gradient.type = 6;
    clip().masks = {pen, rect, gradient};
    // The pen path takes one key a frame holding the whole path, the rectangle counts two and the
    // gradient four: 7 x 100 = 700.
    EXPECT_EQ(vm.applyTrack(clip(), 2, 0), (1 + 2 + 4) * kSamples);
    const ClipMask& p = clip().masks[0];
    ASSERT_EQ(p.path.keys.size(), static_cast<size_t>(kSamples));
    const PathKey& k = p.path.keys[20];
    EXPECT_EQ(k.frame, 20);
    EXPECT_EQ(k.ease, kEaseLinear);
    EXPECT_FALSE(k.path.closed);
    EXPECT_NEAR(k.path.v[0].x, 100 + shiftX(20), 1e-3);
    // Handles are offsets from their vertex, so a shift moves the vertex from 100 to 124 and
    // leaves the handle at 5.
    EXPECT_NEAR(k.path.v[0].outY, 5, 1e-3);
    EXPECT_NEAR(clip().masks[1].posY.valueAt(20), 300 + shiftY(20), 1e-3);
    EXPECT_NEAR(clip().masks[1].width.valueAt(20), 400, 1e-3);
    EXPECT_NEAR(clip().masks[2].gx1.valueAt(20), 300 + shiftX(20), 1e-3);
}

TEST_F(TrackApply, FollowerOnAnotherTrackAndCornerPinThenUndo) {
    Clip f = video_test::numberedClip("follower.mp4", 200);
    f.srcW = kW;
    f.srcH = kH;
    // A non-zero start shows that the motion is added to the follower's own position and does not
    // replace it.
    f.params[kParamPosX].v = 0.1f;
    const int32_t followerId = vm.timeline.addClip(video_test::trackNamed(vm.timeline, "V2"), f, 10);
    ASSERT_GT(followerId, 0);
    const Timeline before = vm.timeline;

    // The count takes in the full 100 samples, although the first ten lie before the follower's
    // start at 10.
    EXPECT_EQ(vm.applyTrack(clip(), 4, followerId), 2 * kSamples);
    const Clip& follower = *vm.timeline.findClip(followerId);
    // Tracked frame 30 is the follower's frame 20.
    ASSERT_NE(follower.params[kParamPosX].findKey(20), nullptr);
    // The shift at tracked frame 30 is 36 pixels, or 0.03 of the width, so the position is 0.13.
    // It is measured from the track's reference frame, not from the follower's first frame.
    EXPECT_NEAR(follower.params[kParamPosX].valueAt(20), 0.1 + shiftX(30) / kW, 1e-5);
    EXPECT_NEAR(follower.params[kParamPosY].valueAt(20), shiftY(30) / kH, 1e-5);
    EXPECT_NEAR(follower.params[kParamScale].valueAt(20), 1, 1e-5);

    ASSERT_TRUE(vm.undo());
    EXPECT_TRUE(vm.timeline.findClip(followerId)->params[kParamPosX].keys.empty());

    // Four corners: the pin offsets carry the corners by the motion.
    clip().tracker.mode = 2;
    // An x and a y offset for each of the four corners, per sample.
    EXPECT_EQ(vm.applyTrack(clip(), 4, followerId), 8 * kSamples);
    const Clip& pinned = *vm.timeline.findClip(followerId);
    EXPECT_TRUE(pinned.pinOn);
    for (size_t j = 0; j < 4; ++j) {
        // Pin offsets are in canvas pixels, unlike the position above: 36 at this frame, not 0.03.
        EXPECT_NEAR(pinned.pin[j * 2].valueAt(20), shiftX(30), 0.05) << j;
        EXPECT_NEAR(pinned.pin[j * 2 + 1].valueAt(20), shiftY(30), 0.05) << j;
    }
    ASSERT_TRUE(vm.undo());
    const Clip& restored = *vm.timeline.findClip(followerId);
    EXPECT_FALSE(restored.pinOn);
    EXPECT_TRUE(restored.params[kParamPosX].keys.empty());
    EXPECT_EQ(vm.timeline.findClip(followerId)->params[kParamPosX].v, before.findClip(followerId)->params[kParamPosX].v);
}

// A text layer pinned to four tracked corners that spread out (the detail
// grows 0.4 % a frame about their centre): each pinned corner lands where
// the motion carries that corner of the text as drawn, the box the renderer
// pins, not a box of another size.
TEST_F(TrackApply, CornerPinOfATextLayerMovesTheCornersOfItsDrawnText) {
    ClipTracker& t = clip().tracker;
    t.mode = 2;
    // The mean of the four points, in pixels, is the fixed centre of the growth.
    double cx = 0, cy = 0;
    for (size_t k = 0; k < 4; ++k) {
        cx += kW * t.px[k] / 4;
        cy += kH * t.py[k] / 4;
    }
    const auto grow = [](int64_t f) { return 1.0 + 0.004 * static_cast<double>(f); };
    for (TrackSample& s : t.pts)
        for (size_t k = 0; k < 4; ++k) {
            // Replaces the fixture's shifted samples. At frame 0 the factor is 1, so the reference
            // still sits on the tracker's own points; at frame 30 it is 1.12.
            s.x[k] = static_cast<float>((cx + (kW * t.px[k] - cx) * grow(s.frame)) / kW);
            s.y[k] = static_cast<float>((cy + (kH * t.py[k] - cy) * grow(s.frame)) / kH);
        }
    const int32_t textId =
        vm.timeline.addClip(video_test::trackNamed(vm.timeline, "V2"), layout_test::textLayerAt("Follow", kBoxPoint, 700, 380, 60), 0);
    ASSERT_GT(textId, 0);
    EXPECT_EQ(vm.applyTrack(clip(), 4, textId), 8 * kSamples);

    const Clip& text = *vm.timeline.findClip(textId);
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The expected corners come from the renderer's own box, so a pin computed for a different box
    // would miss them.
    ASSERT_TRUE(cornerPinBox(vm.timeline, text, 0, x0, y0, x1, y1));
    ASSERT_LT(x1 - x0, kW / 2.0f) << "the drawn text, not the canvas";
    // Corners run clockwise from the top left, the order in which the pin offsets are stored as x,
    // y pairs.
    const float bx[4] = {x0, x1, x1, x0}, by[4] = {y0, y0, y1, y1};
    const Mat2D atRef = clipWorldMatrix(vm.timeline, text, static_cast<double>(text.start));
    for (const int64_t f : {int64_t{0}, int64_t{30}, int64_t{99}}) {
        SCOPED_TRACE(f);
        const Mat2D world = clipWorldMatrix(vm.timeline, text, static_cast<double>(text.start + f));
        for (size_t j = 0; j < 4; ++j) {
            // The offset is added after the world matrix, in canvas pixels. A corner 100 pixels
            // right of the centre must land 112 pixels right of it at frame 30, so its pin holds
            // 12.
            const double landsX = world.mapX(bx[j], by[j]) + text.pin[j * 2].valueAt(f);
            const double landsY = world.mapY(bx[j], by[j]) + text.pin[j * 2 + 1].valueAt(f);
            EXPECT_NEAR(landsX, cx + (atRef.mapX(bx[j], by[j]) - cx) * grow(f), 0.05) << j;
            EXPECT_NEAR(landsY, cy + (atRef.mapY(bx[j], by[j]) - cy) * grow(f), 0.05) << j;
        }
    }
}

TEST_F(TrackApply, UndoGivesBackTheClipForEveryTarget) {
    {
        GradeState& g = clip().grade.write();
        Mask mask;
        MaskPart radial;
        radial.type = kMaskRadial;
        MaskPart brush;
        brush.type = kMaskBrush;
        mask.comps = {radial, brush};
        g.effects.local.masks = {mask};
    }
    // A key that exists beforehand makes undo restore an animation, not just clear one.
    clip().gradeAnim["mask.0.c0.cx"].setKey(150, 0.3f, kEaseInOut);
    ClipMask pen;
    pen.type = 4;
    pen.path.value.v = {PathVertex{100, 100, -10, 0, 10, 5}, PathVertex{300, 200, 0, 0, 0, 0}};
    ClipMask rect;
    rect.type = 0;
    // Frame 5 lies inside the tracked range, so applying to the clip's masks writes over this key
    // and undo has to bring back its value and ease.
    rect.posX.setKey(5, 600, kEaseInOut);
    clip().masks = {pen, rect};
    clip().graded = false;

    struct Case { int target; const char* what; };
    const Case cases[] = {{0, "grade masks"}, {1, "quick mask"}, {2, "clip masks"}, {3, "lens flare"}};
    // The cases run on the same clip, each starting from what the previous undo left.
    for (const Case& c : cases) {
        const nlohmann::json before = clipToJson(clip());
        const size_t steps = vm.history.undoStates.size();
        ASSERT_GT(vm.applyTrack(clip(), c.target, 0), 0) << c.what;
        // Without a visible change the comparison after the undo would prove nothing.
        ASSERT_NE(clipToJson(clip()), before) << c.what;
        ASSERT_TRUE(vm.undo()) << c.what;
        // One apply is one undo step, however many keys it wrote.
        EXPECT_EQ(vm.history.undoStates.size(), steps) << c.what;
        EXPECT_EQ(clipToJson(clip()), before) << c.what;
        EXPECT_FALSE(clip().grade->effects.flare.on) << c.what;
        EXPECT_FALSE(clip().graded) << c.what;
        EXPECT_EQ(clip().maskShape, 0) << c.what;
        EXPECT_EQ(clip().masks[0].path.keys.size(), 0u) << c.what;
        // Only the track set by hand remains; the ones added for the masks and the flare are gone.
        EXPECT_EQ(clip().gradeAnim.size(), 1u) << c.what;
    }
}

}  // namespace
