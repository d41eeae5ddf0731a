// Whole frames through renderFrame on a real GL 3.3 core context with the real
// Pipeline, against a CPU composite built here from the per-pixel programs of
// the reference, pass by pass with the same 8-bit targets (within 2/255).
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <glad/gl.h>
#include <gtest/gtest.h>

#include "graphics/factories.h"
#include "pipeline/pipeline.h"
#include "render/text_layer/text_layer.h"
#include "render/vector/clip_mask_raster.h"
#include "render/vector/graphics_renderer.h"
#include "render/video_compositor.h"
#include "tests/render/compositor_reference.h"
#include "tests/support/gl_context.h"
#include "timeline/keys/easing.h"
#include "timeline/timeline.h"

using namespace compositor_ref;

namespace {

// Each test builds a small timeline, draws one or more frames through the fixture's render() and
// compares the bytes read back with a picture computed on the CPU, or in some tests with a second
// render, a measured box, single pixels or counters. The CPU side chains full-canvas steps:
// layer() makes a picture, matteOf() or transitionOf() may combine two of them, and blendOver()
// lays the result on the accumulated canvas, bottom track first. pass() drives these steps and
// rounds to bytes after each one. The compositor keeps pictures, rasters and counters between
// renders of one test, so the order of the render calls matters, and release() is called where a
// case must start afresh.
constexpr int kW = 32, kH = 24;
// The largest accepted difference in one channel, inclusive: 2 passes and 3 fails. Each pass
// rounds to bytes, so small differences between the GPU and the CPU can add up over a chain of
// passes.
constexpr int kTolerance = 2;

// A picture in GL order (row 0 at the bottom) with the pixels where one
// rounding step may pick another value.
struct Canvas {
    Texture picture;
    // One flag per pixel, indexed y * kW + x like the picture. The flags travel through later
    // passes, and canvasMatches() leaves flagged pixels out of the comparison.
    std::vector<bool> ambiguous;
};

// A flat picture is used where only shape, coverage or mixing is under test, since any sampling
// position inside it reads the same colour. The fit test passes alpha 0 here and still expects the
// picture to show.
FramePtr solidFrame(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255, int w = kW, int h = kH) {
    auto f = std::make_shared<DecodedFrame>();
    f->width = w;
    f->height = h;
    for (int i = 0; i < w * h; ++i) f->pixels.insert(f->pixels.end(), {r, g, b, a});
    return f;
}

// Random colours with random alpha: the alpha of a decoded frame is not used.
FramePtr patternFrame(unsigned seed, int w = kW, int h = kH) {
    // The seed alone decides the bytes, so calling this twice with one seed gives two separate
    // frames with equal contents. Tests rely on that to repeat a render from a new frame object.
    // The distribution is over int because the standard does not allow 8-bit types for it.
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    auto f = std::make_shared<DecodedFrame>();
    f->width = w;
    f->height = h;
    f->pixels.resize(static_cast<size_t>(w) * h * 4);
    for (auto& v : f->pixels) v = static_cast<uint8_t>(byte(rng));
    return f;
}

// Copies the bytes with the rows in the order the frame has them; nothing is turned over here.
Texture frameTexture(const FramePtr& f) { return Texture{f->width, f->height, f->pixels}; }

// GL evaluates a fragment at the centre of its pixel, so the half is needed for the CPU programs
// to sample at the same places. Pixel (0, 0) gives (0.5 / 32, 0.5 / 24), about (0.016, 0.021).
V2 centreOf(int x, int y) { return {(x + 0.5f) / kW, (y + 0.5f) / kH}; }

// Stores a channel as a normalised 8-bit target does: clamped, scaled and rounded. The clamp comes
// first because a value such as 3 would become 765 and wrap in the cast. 0.5 gives 127.5 and
// rounds up to 128, a typical spot where a GPU may store 127 instead.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// The colour is stored as given, with no multiplication by alpha. A caller that wants a
// half-transparent background must pass premultiplied values, as the nesting test does with (0.5,
// 0, 0, 0.5) for red at half alpha.
Canvas emptyCanvas(float r, float g, float b, float a) {
    Canvas c{Texture{kW, kH, {}}, std::vector<bool>(kW * kH, false)};
    for (int i = 0; i < kW * kH; ++i) c.picture.rgba.insert(c.picture.rgba.end(), {toByte(r), toByte(g), toByte(b), toByte(a)});
    return c;
}

// Runs a per-pixel program once for each pixel centre and keeps the result as bytes. Rounding
// here, and not only at the end, matters: the next pass then reads the same quantised values that
// the GPU reads from its 8-bit targets. The inputs list serves only to carry the ambiguity flags;
// the program reaches its pictures through its own captures.
template <class PixelAt>
Canvas pass(const std::vector<const Canvas*>& inputs, PixelAt pixelAt) {
    Canvas out{Texture{kW, kH, std::vector<uint8_t>(kW * kH * 4)}, std::vector<bool>(kW * kH, false)};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const Pixel p = pixelAt(centreOf(x, y));
            const size_t i = static_cast<size_t>(y) * kW + x;
            const uint8_t v[4] = {toByte(p.colour.x), toByte(p.colour.y), toByte(p.colour.z), toByte(p.colour.w)};
            std::copy(v, v + 4, &out.picture.rgba[i * 4]);
            bool amb = p.ambiguous;
            // A pixel stays doubtful once any input was doubtful at the same place, because a
            // later blend cannot remove that uncertainty.
            for (const Canvas* in : inputs) amb = amb || in->ambiguous[i];
            out.ambiguous[i] = amb;
        }
    return out;
}

// A media layer covering the canvas (same size and aspect), with the given
// uniforms for the rest.
Canvas layer(const Texture& picture, LayerUniforms u = {}) {
    u.canvas = {kW, kH};
    // A width of exactly 20 is taken as "not set" and replaced by the canvas size; other sizes are
    // kept. A layer that should really be 20 wide therefore cannot go through this helper and has
    // to call layerPixel() itself.
    if (u.size.x == 20) u.size = {kW, kH};
    // The same picture stands for both the graded and the raw input, and there is no mask raster.
    // Tests that need the two to differ, or need a raster, build their own LayerInputs and call
    // pass() directly.
    LayerInputs in{&picture, &picture, nullptr, &picture};
    return pass({}, [&](V2 uv) { return layerPixel(u, in, uv); });
}

// The accumulated canvas comes first and the new layer second. Opacity is that of the track,
// applied in the blend; the clip's own opacity and fades belong in the layer's alpha uniform
// instead.
Canvas blendOver(const Canvas& acc, const Canvas& lay, int mode, float opacity, int keepAlpha = 0) {
    return pass({&acc, &lay}, [&](V2 uv) { return blendPixel(mode, opacity, keepAlpha, acc.picture, lay.picture, uv); });
}

// The uniforms are taken by value, so setting the canvas size here does not change the caller's
// copy. Picture a is the outgoing clip and b the incoming one.
Canvas transitionOf(const Canvas& a, const Canvas& b, TransitionUniforms u) {
    u.canvas = {kW, kH};
    return pass({&a, &b}, [&](V2 uv) { return transitionPixel(u, a.picture, b.picture, uv); });
}

// The mode is the number stored in the clip's matte field, 1 to 4 in the matte test. The matte
// picture only shapes the layer and is not itself added to the canvas.
Canvas matteOf(const Canvas& lay, const Canvas& m, int mode) {
    return pass({&lay, &m}, [&](V2 uv) { return mattePixel(mode, lay.picture, m.picture, uv); });
}

// The rows turned over: a child's frame as the composition layer holds it.
Canvas flipped(const Canvas& c) {
    // The copy only provides storage of the right size: the loops overwrite each row, with row 0
    // taken from row 23. Reading from c and not from out keeps rows already written from being
    // read back.
    Canvas out = c;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const size_t from = static_cast<size_t>(kH - 1 - y) * kW + x, to = static_cast<size_t>(y) * kW + x;
            std::copy(&c.picture.rgba[from * 4], &c.picture.rgba[from * 4] + 4, &out.picture.rgba[to * 4]);
            // The flags must turn over with the pixels, or the comparison would skip the wrong
            // rows.
            out.ambiguous[to] = c.ambiguous[from];
        }
    return out;
}

Canvas transparent() { return emptyCanvas(0, 0, 0, 0); }
// Opaque black is what the expected chains for the main timeline start from. Alpha must be 1 here,
// because the comparison covers the alpha channel too.
Canvas black() { return emptyCanvas(0, 0, 0, 1); }

::testing::AssertionResult canvasMatches(const std::vector<uint8_t>& actual, const Canvas& expected) {
    // Finds the worst channel over the whole frame rather than stopping at the first bad one, so a
    // failure message names the pixel that is furthest off. Of equally bad pixels the first is
    // kept.
    int skipped = 0, worst = 0, worstAt = -1;
    for (int i = 0; i < kW * kH; ++i) {
        if (expected.ambiguous[static_cast<size_t>(i)]) {
            ++skipped;
            continue;
        }
        for (int c = 0; c < 4; ++c) {
            const int d = std::abs(int(actual[static_cast<size_t>(i) * 4 + c]) - int(expected.picture.rgba[static_cast<size_t>(i) * 4 + c]));
            if (d > worst) worst = d, worstAt = i;
        }
    }
    // Guards against a test that passes because it compared almost nothing. The canvas has 768
    // pixels, so up to 192 may be skipped and 193 is a failure, whatever the other pixels look
    // like.
    if (skipped > kW * kH / 4) return ::testing::AssertionFailure() << skipped << " ambiguous pixels";
    if (worst > kTolerance) {
        const size_t i = static_cast<size_t>(worstAt) * 4;
        return ::testing::AssertionFailure()
               << "pixel (" << worstAt % kW << ", " << worstAt / kW << ") differs by " << worst << ": got "
               << int(actual[i]) << "," << int(actual[i + 1]) << "," << int(actual[i + 2]) << "," << int(actual[i + 3])
               << " expected " << int(expected.picture.rgba[i]) << "," << int(expected.picture.rgba[i + 1]) << ","
               << int(expected.picture.rgba[i + 2]) << "," << int(expected.picture.rgba[i + 3]);
    }
    return ::testing::AssertionSuccess();
}

// The source has the size of the canvas and the frame rate of smallTimeline(), so by default the
// picture covers the canvas texel for pixel and the local frame equals the source frame. A clip
// from 0 shown at timeline frame 4 asks for source frame 4.
Clip mediaClip(int32_t id, int64_t start, int64_t length) {
    Clip c;
    c.id = id;
    c.name = "clip " + std::to_string(id);
    c.start = start;
    c.length = length;
    c.srcW = kW;
    c.srcH = kH;
    c.srcFps = {25, 1};
    c.srcDuration = 100;
    return c;
}

// Tracks are stored bottom first and get the ids 100, 101, 102 and so on. Tests that link a track
// to another by id depend on this numbering: index 1 is id 101.
Timeline smallTimeline(int videoTracks) {
    Timeline t;
    t.width = kW;
    t.height = kH;
    t.frameRate = {25, 1};
    for (int i = 0; i < videoTracks; ++i) {
        Track track;
        track.id = 100 + i;
        track.name = "V" + std::to_string(i + 1);
        t.tracks.push_back(track);
    }
    // Starts above the ids that the tests assign by hand, the highest of which is 999.
    t.nextId = 1000;
    return t;
}

// Frames by clip id; a clip without one has no frame.
struct TestProvider {
    std::map<int32_t, FramePtr> frames;
    // A clip marked true here still gets its frame, but the provider reports it as not the exact
    // one asked for. Clips without an entry count as exact.
    std::map<int32_t, bool> inexact;
    // Holds each request as clip id and source frame in calling order, including those answered
    // with no frame. It is not cleared between renders.
    std::vector<std::pair<int32_t, int64_t>> asked;
    // The returned function keeps a pointer to this object, so changes to the maps take effect on
    // the next request and the provider must outlive the function.
    FrameProvider function() {
        return [this](const Clip& clip, int64_t sourceFrame, bool& exact) -> FramePtr {
            asked.emplace_back(clip.id, sourceFrame);
            auto it = frames.find(clip.id);
            // With no picture the exact flag is left as the caller set it; the null result alone
            // has to tell the compositor that something is missing.
            if (it == frames.end()) return nullptr;
            // Looking up a missing id inserts false, which makes exact true.
            exact = !inexact[clip.id];
            return it->second;
        };
    }
};

// Holds the context, the real Pipeline and one compositor for the length of a single test.
// GoogleTest builds a new fixture for each test, so held pictures and counters do not leak from
// one test into another.
class FrameComposition : public test_support::GlTest {
protected:
    void SetUp() override {
        test_support::GlTest::SetUp();
        // Where the base class skips the test there may be no context, so the Pipeline must not be
        // started.
        if (IsSkipped()) return;
        ASSERT_TRUE(pipeline.init());
    }
    void TearDown() override {
        // GoogleTest calls TearDown even after a skip in SetUp, and without a context there is
        // nothing that could be released. When there is one, the GL objects have to go here, while
        // it still exists.
        if (!gl.ok()) return;
        compositor.release();
        pipeline.destroy();
    }

    // Draws one frame with the fixture's current provider and preparer and returns its bytes in GL
    // row order. They are a copy, so a later render may reuse the framebuffer without changing a
    // result already taken.
    std::vector<uint8_t> render(const Timeline& timeline, int64_t frame, bool* complete = nullptr,
                                int w = kW, int h = kH) {
        const unsigned fb =
            compositor.renderFrame(timeline, frame, w, h, provider.function(), pipeline, preparer, complete);
        // Framebuffer 0 means that nothing was drawn, and the caller gets an empty vector. Tests
        // that index into the result check for this first where it matters.
        if (fb == 0) return {};
        return test_support::readFramebufferRGBA8(fb, w, h);
    }

    Pipeline pipeline;
    // Kept across the renders of a test on purpose: several tests look at what a second or third
    // frame reuses from the ones before.
    VideoCompositor compositor;
    TestProvider provider;
    // Empty unless a test assigns it. Tests use it to record the slot numbers that grades are
    // prepared with.
    GradePreparer preparer;
};

// The upper clip is shrunk to half size so that the lower track stays visible around it, which
// makes a wrong drawing order show. The third clip is plain red and would stand out if it were
// drawn.
TEST_F(FrameComposition, TracksDrawBottomUpAndTheFirstStoredClipOfATrack) {
    Timeline t = smallTimeline(2);
    t.tracks[0].clips.push_back(mediaClip(1, 0, 10));
    // Two clips overlapping on one track (a document may hold that): only the
    // first in stored order is drawn.
    t.tracks[1].clips.push_back(mediaClip(2, 0, 10));
    t.tracks[1].clips.push_back(mediaClip(3, 0, 10));
    t.tracks[1].clips[0].params[kParamScale] = KeyTrack(0.5f);
    t.tracks[1].opacity = 0.6f;
    provider.frames = {{1, patternFrame(1)}, {2, patternFrame(2)}, {3, solidFrame(255, 0, 0)}};

    LayerUniforms half;
    half.scale = 0.5f;
    // Read from the inside out: the bottom clip over black at full opacity, then the half-size
    // clip with the opacity of its track.
    const Canvas expected =
        blendOver(blendOver(black(), layer(frameTexture(provider.frames[1])), 0, 1.0f),
                  layer(frameTexture(provider.frames[2]), half), 0, 0.6f);
    bool complete = false;
    EXPECT_TRUE(canvasMatches(render(t, 4, &complete), expected));
    EXPECT_TRUE(complete);
    // Each media clip is asked for once, at its own source frame.
    EXPECT_EQ(provider.asked, (std::vector<std::pair<int32_t, int64_t>>{{1, 4}, {2, 4}}));
    // Plain layers are drawn with the layer build that holds no optional feature.
    EXPECT_EQ(compositor.layerVariants.size(), 1u);
    // Variant 0 is the one without optional features, and a size of 1 shows that no other was
    // built for this frame.
    EXPECT_NE(compositor.layerVariants[0], 0u);
}

// The mode and the track opacity go into the same blend pass. Random pictures on both tracks give
// each mode a wide spread of colour pairs to work on.
TEST_F(FrameComposition, BlendModesWithTrackOpacity) {
    for (int mode = 0; mode <= 8; ++mode) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        Timeline t = smallTimeline(2);
        t.tracks[0].clips.push_back(mediaClip(1, 0, 10));
        t.tracks[1].clips.push_back(mediaClip(2, 0, 10));
        t.tracks[1].clips[0].blend = mode;
        t.tracks[1].opacity = 0.7f;
        provider.frames = {{1, patternFrame(11)}, {2, patternFrame(12)}};
        const Canvas expected = blendOver(blendOver(black(), layer(frameTexture(provider.frames[1])), 0, 1),
                                          layer(frameTexture(provider.frames[2])), mode, 0.7f);
        EXPECT_TRUE(canvasMatches(render(t, 3), expected));
    }
}

// Covers both ways two clips can meet: abutting on one track, and overlapping on tracks that have
// another track between them. The short durations check spans of only one or two frames.
TEST_F(FrameComposition, EveryTransitionKindAtSeveralFrames) {
    struct Case {
        int type;
        bool overlapOnTracksApart;
        int64_t duration;
    };
    // Kind 3 appears twice because the case on separate tracks also runs it reversed. The last
    // case has kind 5 over an overlap of two frames.
    const Case cases[] = {{0, false, 6}, {1, false, 6}, {2, false, 6}, {3, false, 6}, {4, false, 6},
                          {5, false, 6}, {6, false, 6}, {3, true, 6},  {0, false, 1}, {4, false, 1}, {5, true, 2}};
    for (const Case& c : cases) {
        Timeline t = smallTimeline(3);
        if (c.overlapOnTracksApart) {
            // Clips on tracks 0 and 2 overlapping by the transition's length.
            t.tracks[0].clips.push_back(mediaClip(1, 0, 10));
            // With a duration of 6 the second clip starts at 4 and shares the frames 4 to 9 with
            // the first, so the overlap is exactly as long as the transition.
            t.tracks[2].clips.push_back(mediaClip(2, 10 - c.duration, 10));
        } else {
            // Here the clips only touch at frame 10. Where the transition lies around that cut is
            // left to transitionSpan(), and the loop below takes its range from there.
            t.tracks[1].clips.push_back(mediaClip(1, 0, 10));
            t.tracks[1].clips.push_back(mediaClip(2, 10, 10));
        }
        // All three tracks get the same opacity, so the expected 0.8 holds whichever of the two
        // clips' tracks supplies it.
        t.tracks[0].opacity = t.tracks[2].opacity = 0.8f;
        t.tracks[1].opacity = 0.8f;
        Transition tr;
        tr.id = 50;
        tr.a = 1;
        tr.b = 2;
        tr.type = c.type;
        tr.duration = c.duration;
        tr.angle = 30;
        tr.reverse = c.type == 3 && c.overlapOnTracksApart;
        tr.color = {0.2f, 0.4f, 0.9f};
        t.transitions.push_back(tr);
        // Both index choices lead to clip 2, the incoming side. Only that clip gets blend mode 2,
        // so the expected picture shows that the mix is blended with the mode of the incoming
        // clip.
        t.tracks[c.overlapOnTracksApart ? 2 : 1].clips[c.overlapOnTracksApart ? 0 : 1].blend = 2;
        provider.frames = {{1, solidFrame(200, 30, 40)}, {2, solidFrame(20, 220, 90)}};

        int64_t from = 0, to = 0;
        ASSERT_TRUE(t.transitionSpan(t.transitions[0], from, to));
        // The end of the span is exclusive. A span of 6 is visited in steps of 2, giving three
        // frames; for spans of 1 or 2 the division yields 0, and the minimum of 1 keeps the loop
        // moving.
        for (int64_t frame = from; frame < to; frame += std::max<int64_t>(1, (to - from) / 3)) {
            SCOPED_TRACE("type " + std::to_string(c.type) + " tracks apart " + std::to_string(c.overlapOnTracksApart) +
                         " duration " + std::to_string(c.duration) + " frame " + std::to_string(frame));
            TransitionUniforms u;
            u.type = c.type;
            u.rev = tr.reverse ? 1 : 0;
            // Progress is taken at the middle of a frame, so it reaches neither 0 nor 1 before
            // easing. Over a span of 6 the first frame has 0.5 / 6, about 0.083, and the fifth 4.5
            // / 6 = 0.75; a span of 1 has just 0.5.
            u.p = ease(tr.ease, (static_cast<float>(frame - from) + 0.5f) / static_cast<float>(std::max<int64_t>(1, to - from)));
            u.angle = tr.angle;
            u.soft = tr.softness;
            u.colour = {tr.color[0], tr.color[1], tr.color[2]};
            const Canvas mixed = transitionOf(layer(frameTexture(provider.frames[1])),
                                              layer(frameTexture(provider.frames[2])), u);
            // The two clips are mixed first and blended onto the canvas once. Blending them one by
            // one would apply the opacity twice.
            const Canvas expected = blendOver(black(), mixed, 2, 0.8f);
            EXPECT_TRUE(canvasMatches(render(t, frame), expected));
        }
    }
}

// The clip on the track above serves as the matte and is not drawn as a layer, so the expected
// frame has a single blend. Each mode runs once with a matte picture and once without.
TEST_F(FrameComposition, MattesFromTheTrackAbove) {
    for (int mode = 1; mode <= 4; ++mode) {
        for (bool matteFails : {false, true}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + (matteFails ? " failed matte" : ""));
            compositor.release();  // no frame held from the case before
            Timeline t = smallTimeline(2);
            t.tracks[0].clips.push_back(mediaClip(1, 0, 10));
            t.tracks[0].clips[0].matte = mode;
            t.tracks[1].clips.push_back(mediaClip(2, 0, 10));
            // The matte layer: a soft quick mask gives it coverage and colours.
            Clip& m = t.tracks[1].clips[0];
            m.maskShape = 2;
            m.params[kParamMaskW] = KeyTrack(0.7f);
            m.params[kParamMaskH] = KeyTrack(0.8f);
            m.params[kParamMaskFeather] = KeyTrack(0.4f);
            provider.frames = {{1, patternFrame(21)}};
            // Leaving out the frame of clip 2 makes the matte fail. This works only because the
            // compositor was released: a picture still held from the case before could be used in
            // its place.
            if (!matteFails) provider.frames[2] = patternFrame(22);
            LayerUniforms mu;
            mu.maskShape = 2;
            // Centre and size of the mask as fractions. The clip sets only the width and height,
            // so the centre of 0.5 comes from the defaults of its parameters.
            mu.mask = {0.5f, 0.5f, 0.7f, 0.8f};
            mu.maskP = {0, 0.4f, 1};
            // A matte that could not be drawn counts as fully transparent, and the same matte
            // program then decides what each mode makes of it.
            const Canvas matte = matteFails ? transparent() : layer(frameTexture(provider.frames[2]), mu);
            const Canvas expected =
                blendOver(black(), matteOf(layer(frameTexture(provider.frames[1])), matte, mode), 0, 1);
            EXPECT_TRUE(canvasMatches(render(t, 2), expected));
        }
    }
    // A matte clip on a hidden track does not serve: the layer is drawn plain,
    // and the hidden clip is not drawn.
    Timeline t = smallTimeline(2);
    t.tracks[0].clips.push_back(mediaClip(1, 0, 10));
    t.tracks[0].clips[0].matte = 1;
    t.tracks[1].clips.push_back(mediaClip(2, 0, 10));
    t.tracks[1].visible = false;
    provider.frames = {{1, patternFrame(23)}, {2, patternFrame(24)}};
    EXPECT_TRUE(canvasMatches(render(t, 2), blendOver(black(), layer(frameTexture(provider.frames[1])), 0, 1)));
}

TEST_F(FrameComposition, CompositionBackgroundsAndTheMainTimelinesBlackStart) {
    struct Case {
        int32_t compId;
        std::array<float, 4> background;
        std::array<float, 4> expected;
    };
    // The timelines hold no drawn clips, so the frame is just its starting colour. Id 0 ignores
    // the red background and starts opaque black. Other ids premultiply: (1, 0.5, 0.2) at alpha
    // 0.5 becomes (0.5, 0.25, 0.1). An alpha of 3 is limited to 1 before the multiplication, which
    // leaves the colour unchanged.
    const Case cases[] = {{0, {1, 0, 0, 1}, {0, 0, 0, 1}},
                          {7, {1, 0.5f, 0.2f, 0}, {0, 0, 0, 0}},
                          {7, {1, 0.5f, 0.2f, 0.5f}, {0.5f, 0.25f, 0.1f, 0.5f}},
                          {7, {0.2f, 0.4f, 0.6f, 3}, {0.2f, 0.4f, 0.6f, 1}}};
    for (const Case& c : cases) {
        Timeline t = smallTimeline(1);
        t.compId = c.compId;
        t.background = c.background;
        const Canvas expected = emptyCanvas(c.expected[0], c.expected[1], c.expected[2], c.expected[3]);
        EXPECT_TRUE(canvasMatches(render(t, 0), expected));
    }
}

// A refused frame returns 0 and must not count as drawn, so the counter is read before the first
// valid size, 2 x 2, is tried. The empty provider is enough because the timeline has no clips.
TEST_F(FrameComposition, SizesBelowTwoDrawNothingAndLeaveTheCounter) {
    Timeline t = smallTimeline(1);
    EXPECT_EQ(compositor.renderFrame(t, 0, 1, 10, {}, pipeline, {}, nullptr), 0u);
    EXPECT_EQ(compositor.renderFrame(t, 0, 10, 1, {}, pipeline, {}, nullptr), 0u);
    EXPECT_EQ(compositor.frameCounter, 0u);
    EXPECT_NE(compositor.renderFrame(t, 0, 2, 2, {}, pipeline, {}, nullptr), 0u);
    EXPECT_EQ(compositor.frameCounter, 1u);
}

TEST_F(FrameComposition, FitModesWithTheAnamorphicSqueeze) {
    struct Case {
        int fit;
        int srcW, srcH;
        float squeeze;
        bool graded;
        V2 size;  // displayed size on the 32 x 24 canvas
    };
    // A 16 x 16 source fits by the factor min(32 / 16, 24 / 16) = 1.5 and fills by 2. A squeeze of
    // 2 turns 16 x 24 into 32 x 24, but only on a graded clip. For the squeeze of 0.1, a height of
    // 192 matches a lower limit of 0.25: 4 x 24 enlarged by 8.
    const Case cases[] = {
        {kFitFit, 16, 16, 1, false, {24, 24}},      {kFitFill, 16, 16, 1, false, {32, 32}},
        {kFitStretch, 16, 16, 1, false, {32, 24}},  {kFitOriginal, 16, 16, 1, false, {16, 16}},
        {kFitFit, 16, 24, 2, true, {32, 24}},       {kFitFit, 16, 24, 2, false, {16, 24}},
        {kFitFill, 16, 24, 0.1f, true, {32, 192}},  {kFitFit, 16, 16, 1, true, {24, 24}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("fit " + std::to_string(c.fit) + " squeeze " + std::to_string(c.squeeze));
        Timeline t = smallTimeline(1);
        Clip clip = mediaClip(1, 0, 10);
        clip.srcW = c.srcW;
        clip.srcH = c.srcH;
        clip.fit = c.fit;
        clip.graded = c.graded;
        clip.grade.write().dist.anamorphic = c.squeeze;
        t.tracks[0].clips.push_back(clip);
        // The source has the size the clip declares, unlike the default frames. Its alpha of 0
        // must have no effect.
        provider.frames = {{1, solidFrame(180, 90, 30, 0, c.srcW, c.srcH)}};
        const std::vector<uint8_t> got = render(t, 0);
        ASSERT_FALSE(got.empty());
        // The layer is a centred box of the displayed size; measure it.
        int minX = kW, maxX = -1, minY = kH, maxY = -1;
        // The clip has red 180 and the background 0, so a threshold of 60 separates them. The
        // extremes start inverted: if no pixel qualifies, the width comes out as -1 - 32 + 1 = -32
        // and the check fails.
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (got[(static_cast<size_t>(y) * kW + x) * 4 + 0] > 60) {
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
        // Sizes beyond the canvas can be seen only up to its edge, so the expected size is limited
        // too. For the 32 x 192 case this means the test sees 24 rows and cannot tell the exact
        // height.
        EXPECT_EQ(maxX - minX + 1, std::min<int>(kW, static_cast<int>(c.size.x)));
        EXPECT_EQ(maxY - minY + 1, std::min<int>(kH, static_cast<int>(c.size.y)));
    }
}

// The chosen frames cover the first and last frame of both fades, the frames next to them and one
// in the middle. The clip occupies the timeline frames 10 to 29.
TEST_F(FrameComposition, FadesScaleTheOpacityWithTheSmoothEase) {
    Timeline t = smallTimeline(1);
    Clip clip = mediaClip(1, 10, 20);
    clip.fadeIn = 4;
    clip.fadeOut = 5;
    clip.params[kParamOpacity] = KeyTrack(0.9f);
    t.tracks[0].clips.push_back(clip);
    provider.frames = {{1, patternFrame(31)}};
    for (int64_t frame : {10, 11, 13, 14, 20, 25, 27, 29}) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const int64_t lf = frame - 10;
        float alpha = 0.9f;
        // Like transition progress, a fade is sampled in the middle of the frame: the first frame
        // has 0.5 / 4 = 0.125, the fourth 3.5 / 4 = 0.875, and local frame 4 is past the fade.
        if (lf < 4) alpha *= ease(kEaseInOut, (lf + 0.5f) / 4);
        // The fade-out takes the last 5 of 20 frames, from local frame 15. It starts at (20 - 15 -
        // 0.5) / 5 = 0.9 and ends at 0.1 on local frame 19, so no frame of the clip is fully
        // hidden.
        if (lf >= 15) alpha *= ease(kEaseInOut, (20 - lf - 0.5f) / 5);
        LayerUniforms u;
        u.alpha = alpha;
        EXPECT_TRUE(canvasMatches(render(t, frame), blendOver(black(), layer(frameTexture(provider.frames[1]), u), 0, 1)));
    }
}

TEST_F(FrameComposition, ParentsCropAndTheCropClip) {
    // A child clip moved with its parent: the parent sits a quarter of the
    // canvas to the right, so the child (bound at the origin) follows it.
    Timeline t = smallTimeline(2);
    Clip parent = mediaClip(1, 0, 10);
    parent.params[kParamPosX] = KeyTrack(0.25f);
    t.tracks[0].clips.push_back(parent);
    t.tracks[0].visible = true;
    Clip child = mediaClip(2, 0, 10);
    child.parent = 1;
    // Keeps the middle half of the width at full height. The clip is not marked as graded, so this
    // also checks that a crop works without a grade although it is stored in one.
    child.grade.write().crop = CropSettings{true, 0.25f, 0.0f, 0.5f, 1.0f};
    t.tracks[1].clips.push_back(child);
    provider.frames = {{1, solidFrame(0, 0, 255)}, {2, patternFrame(41)}};

    LayerUniforms pu;
    pu.pos = {0.25f, 0};
    LayerUniforms cu;
    // The child's own position is zero; the quarter of the canvas, 8 pixels, comes entirely from
    // the parent.
    cu.pos = {0.25f, 0};
    cu.cropOn = 1;
    cu.crop = {0.25f, 0, 0.5f, 1};
    const Canvas base = blendOver(black(), layer(frameTexture(provider.frames[1]), pu), 0, 1);
    EXPECT_TRUE(canvasMatches(render(t, 3), blendOver(base, layer(frameTexture(provider.frames[2]), cu), 0, 1)));

    // The clip whose crop is being edited is drawn whole.
    compositor.cropEditClipId = 2;
    // Only the crop switch changes between the two expectations. The child keeps the position
    // inherited from its parent while its crop is being edited.
    cu.cropOn = 0;
    EXPECT_TRUE(canvasMatches(render(t, 3), blendOver(base, layer(frameTexture(provider.frames[2]), cu), 0, 1)));
}

// The expected uniforms leave the mask mode at its default for both modes, since with no graded
// picture there is nothing to mix with. The mask is also inverted, and its height comes from the
// parameter's default of 0.5.
TEST_F(FrameComposition, QuickMasksAsCutOutAndLimitGrade) {
    // Without a raw picture (an ungraded clip) a limit-grade quick mask cuts out.
    for (int mode : {0, 1}) {
        SCOPED_TRACE("mask mode " + std::to_string(mode));
        Timeline t = smallTimeline(1);
        Clip clip = mediaClip(1, 0, 10);
        clip.maskShape = 1;
        clip.maskMode = mode;
        clip.maskInvert = true;
        clip.params[kParamMaskW] = KeyTrack(0.5f);
        clip.params[kParamMaskFeather] = KeyTrack(0.2f);
        t.tracks[0].clips.push_back(clip);
        provider.frames = {{1, patternFrame(51)}};
        LayerUniforms u;
        u.maskShape = 1;
        u.maskInv = 1;
        u.mask = {0.5f, 0.5f, 0.5f, 0.5f};
        u.maskP = {0, 0.2f, 1};
        EXPECT_TRUE(canvasMatches(render(t, 0), blendOver(black(), layer(frameTexture(provider.frames[1]), u), 0, 1)));
    }
}

// Inside the mask the graded picture shows and outside it the raw one, so the two must differ
// visibly; the changed white level sees to that.
TEST_F(FrameComposition, ALimitGradeQuickMaskMixesTheRawPictureOfAGradedClip) {
    Timeline t = smallTimeline(1);
    Clip clip = mediaClip(1, 0, 10);
    clip.graded = true;
    clip.grade.write().white = 128.0f;
    clip.maskShape = 2;
    clip.maskMode = 1;
    clip.params[kParamMaskW] = KeyTrack(0.6f);
    clip.params[kParamMaskH] = KeyTrack(0.6f);
    clip.params[kParamMaskFeather] = KeyTrack(0.3f);
    t.tracks[0].clips.push_back(clip);
    provider.frames = {{1, patternFrame(131)}};
    const std::vector<uint8_t> got = render(t, 0);
    unsigned texture = 0;
    int w = 0, h = 0;
    // The graded picture is read back from the compositor instead of being recomputed. The test
    // therefore checks the mixing through the mask and says nothing about whether the grade itself
    // is right.
    ASSERT_TRUE(compositor.gradedClipTexture(1, texture, w, h));
    const Texture graded{w, h, test_support::readTextureRGBA8(texture, w, h)};
    const Texture frame = frameTexture(provider.frames[1]);
    LayerUniforms u;
    u.canvas = u.size = {kW, kH};
    // The graded texture comes out of a single Pipeline pass with its rows the other way round
    // from a decoded frame, so the layer has to sample it turned over.
    u.flip = 1;
    u.maskShape = 2;
    u.maskMode = 1;
    u.mask = {0.5f, 0.5f, 0.6f, 0.6f};
    u.maskP = {0, 0.3f, 1};
    // The first input is the graded picture and the second the raw one; swapping them would grade
    // the outside of the mask instead of the inside.
    const LayerInputs in{&graded, &frame, nullptr, &frame};
    EXPECT_TRUE(canvasMatches(got, blendOver(black(), pass({}, [&](V2 uv) { return layerPixel(u, in, uv); }), 0, 1)));
}

// Uses the luma range of the keyer with a soft edge. The random picture holds brightness values
// below, inside and above the range, so the kept, cut and partly cut results all occur.
TEST_F(FrameComposition, TheKeyerCutsTheBackdropOut) {
    Timeline t = smallTimeline(1);
    Clip clip = mediaClip(1, 0, 10);
    clip.key.on = true;
    clip.key.type = 1;
    clip.key.lumLo = 0.0f;
    clip.key.lumHi = 0.4f;
    clip.key.lumSoft = 0.1f;
    t.tracks[0].clips.push_back(clip);
    provider.frames = {{1, patternFrame(61)}};
    LayerUniforms u;
    u.keyOn = 1;
    u.keyType = 1;
    // The four values are packed as low, high, softness and despill. Tolerance and softness of the
    // other kind of key go along with the clip's defaults, because the program takes them as well.
    u.keyL = {0.0f, 0.4f, 0.1f, clip.key.despill};
    u.keyA = {clip.key.tolerance, clip.key.softness, 0, 0};
    u.keyPx = {1.0f / kW, 1.0f / kH};
    EXPECT_TRUE(canvasMatches(render(t, 0), blendOver(black(), layer(frameTexture(provider.frames[1]), u), 0, 1)));
}

TEST_F(FrameComposition, CornerPinsAndSingularPinsDrawnUnpinned) {
    struct Case {
        std::array<float, 8> offsets;
        bool singular;
    };
    // The offsets are x and y pairs in canvas pixels for the corners (0, 0), (32, 0), (32, 24) and
    // (0, 24). The first case moves them to (4, 2), (29, 1), (30, 21) and (1, 23).
    const Case cases[] = {{{4, 2, -3, 1, -2, -3, 1, -1}, false},
                          {{0, 0, -32, 0, -32, -24, 0, -24}, true}};  // every corner onto one point
    for (const Case& c : cases) {
        Timeline t = smallTimeline(1);
        Clip clip = mediaClip(1, 0, 10);
        clip.pinOn = true;
        for (int i = 0; i < 8; ++i) clip.pin[static_cast<size_t>(i)] = KeyTrack(c.offsets[static_cast<size_t>(i)]);
        t.tracks[0].clips.push_back(clip);
        provider.frames = {{1, solidFrame(250, 250, 250)}};
        LayerUniforms u;
        // For the singular pin the uniforms stay without a pin, so the expected picture is the
        // clip covering the whole canvas.
        if (!c.singular) {
            const double unpinned[4][2] = {{0, 0}, {32, 0}, {32, 24}, {0, 24}};
            double pinned[4][2];
            for (int i = 0; i < 4; ++i) {
                pinned[i][0] = unpinned[i][0] + c.offsets[static_cast<size_t>(i * 2)];
                pinned[i][1] = unpinned[i][1] + c.offsets[static_cast<size_t>(i * 2 + 1)];
            }
            double H[9];
            // The points go in as pinned first, then unpinned, which gives the inverse mapping
            // directly: the layer program starts from a pixel on the canvas and needs the matching
            // place in the unpinned picture.
            ASSERT_TRUE(solveHomography(pinned, unpinned, H));
            u.pin = 1;
            for (int i = 0; i < 9; ++i) u.pinInv.m[i] = static_cast<float>(H[i]);
        }
        EXPECT_TRUE(canvasMatches(render(t, 0), blendOver(black(), layer(frameTexture(provider.frames[1]), u), 0, 1)));
    }
}

// Point i of the first list must land on point i of the second. The target is an irregular
// quadrilateral, so the mapping needs real perspective terms and not just an affine part.
TEST(Homography, MapsTheFourPointsAndRefusesCollinearOnes) {
    const double from[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const double to[4][2] = {{1, 2}, {12, 1}, {9, 13}, {-1, 9}};
    double H[9];
    ASSERT_TRUE(solveHomography(from, to, H));
    // A homography is defined only up to a scale factor. Fixing the last element at 1 makes the
    // nine numbers unique, so an exact comparison is right here.
    EXPECT_EQ(H[8], 1.0);
    for (int i = 0; i < 4; ++i) {
        // The perspective divisor has to be computed for each point; both coordinates are divided
        // by it.
        const double w = H[6] * from[i][0] + H[7] * from[i][1] + H[8];
        EXPECT_NEAR((H[0] * from[i][0] + H[1] * from[i][1] + H[2]) / w, to[i][0], 1e-9);
        EXPECT_NEAR((H[3] * from[i][0] + H[4] * from[i][1] + H[5]) / w, to[i][1], 1e-9);
    }
    // Four points on one line do not fix a homography, and the function has to report that instead
    // of returning numbers.
    const double line[4][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    EXPECT_FALSE(solveHomography(line, to, H));
}

// The renders build on each other: the later part needs the picture of clip 1 that the first two
// left in the compositor. The flag is set to the opposite of the expected value where it could
// otherwise pass without being written.
TEST_F(FrameComposition, TheCompleteFlag) {
    Timeline t = smallTimeline(1);
    t.tracks[0].clips.push_back(mediaClip(1, 0, 10));
    provider.frames = {{1, patternFrame(71)}};
    bool complete = false;
    render(t, 1, &complete);
    EXPECT_TRUE(complete);
    // An earlier frame than asked.
    provider.inexact[1] = true;
    render(t, 2, &complete);
    EXPECT_FALSE(complete);
    // No frame at all: the held one is drawn, still incomplete.
    provider.inexact[1] = false;
    // Keeps the frame alive for the comparison after the provider has let go of it.
    const FramePtr shown = provider.frames[1];
    provider.frames.clear();
    complete = true;
    const std::vector<uint8_t> held = render(t, 3, &complete);
    EXPECT_FALSE(complete);
    EXPECT_TRUE(canvasMatches(held, blendOver(black(), layer(frameTexture(shown)), 0, 1)));
    // A clip never seen, with no frame: left out, and incomplete.
    Timeline fresh = smallTimeline(1);
    fresh.tracks[0].clips.push_back(mediaClip(9, 0, 10));
    complete = true;
    EXPECT_TRUE(canvasMatches(render(fresh, 0, &complete), black()));
    EXPECT_FALSE(complete);
}

// Uploading depends on whether the frame is new, while the grade runs for each drawn frame because
// its settings may have changed. Two renders of one frame therefore give one upload and two
// grades.
TEST_F(FrameComposition, UploadsOnlyNewFramesAndRegradesEveryFrame) {
    Timeline t = smallTimeline(1);
    Clip clip = mediaClip(1, 0, 10);
    clip.graded = true;
    t.tracks[0].clips.push_back(clip);
    provider.frames = {{1, patternFrame(81)}};
    std::vector<int> slots;
    preparer = [&](const GradeState&, int slot) { slots.push_back(slot); };
    render(t, 0);
    render(t, 0);
    EXPECT_EQ(compositor.counters.uploads, 1);
    EXPECT_EQ(compositor.counters.grades, 2);
    provider.frames[1] = patternFrame(82);
    render(t, 1);
    EXPECT_EQ(compositor.counters.uploads, 2);
    // A grade's slot is the clip id plus 1000 in the top compositor, so clip 1 uses 1001 each
    // time. A nested compositor adds its own base to this.
    EXPECT_EQ(slots, (std::vector<int>{1001, 1001, 1001}));

    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    // With a limit larger than the picture the source bytes come back unchanged, including the
    // random alpha.
    ASSERT_TRUE(compositor.readClipPixels(1, pixels, w, h, 2048));
    EXPECT_EQ(w, kW);
    EXPECT_EQ(pixels, provider.frames[1]->pixels);
    // The picture is reduced by the smallest whole factor that respects the limit: 32 / 2 = 16 is
    // still above 15, so the factor is 3 and the result 10 x 8. The remaining two columns do not
    // make up a further block.
    ASSERT_TRUE(compositor.readClipPixels(1, pixels, w, h, 15));
    EXPECT_EQ(w, kW / 3);
    EXPECT_EQ(h, kH / 3);
    // The mean of the first 3 x 3 block, truncated.
    unsigned sum = 0;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) sum += provider.frames[1]->pixels[(static_cast<size_t>(y) * kW + x) * 4];
    EXPECT_EQ(pixels[0], sum / 9);
    EXPECT_FALSE(compositor.readClipPixels(77, pixels, w, h, 2048));

    unsigned texture = 0;
    ASSERT_TRUE(compositor.gradedClipTexture(1, texture, w, h));
    EXPECT_NE(texture, 0u);
    Timeline empty = smallTimeline(1);
    // The textures of a clip that is no longer drawn are kept for two frames and dropped on the
    // third. This lets a clip vanish briefly without losing its picture.
    render(empty, 0);
    render(empty, 0);
    EXPECT_TRUE(compositor.gradedClipTexture(1, texture, w, h));
    render(empty, 0);
    EXPECT_FALSE(compositor.gradedClipTexture(1, texture, w, h));
}

TEST_F(FrameComposition, GradedAndLinkedAdjustmentPassesKeepTheRowsUpright) {
    // A default grade leaves the picture as it is within the tolerance: a
    // graded clip (one Pipeline pass) and one under a linked, graded
    // adjustment clip (two passes, drawn with flip 0) show the same picture.
    Timeline t = smallTimeline(2);
    Clip clip = mediaClip(1, 0, 10);
    clip.graded = true;
    t.tracks[0].clips.push_back(clip);
    // Links the track to the one above it through that track's id. The adjustment clip then grades
    // this layer alone and not the canvas beneath it.
    t.tracks[0].parent = 101;
    Clip adjustment = mediaClip(2, 0, 10);
    adjustment.adjustment = true;
    adjustment.graded = true;
    t.tracks[1].clips.push_back(adjustment);
    provider.frames = {{1, patternFrame(91)}};
    const Canvas expected = blendOver(black(), layer(frameTexture(provider.frames[1])), 0, 1);

    EXPECT_TRUE(canvasMatches(render(t, 0), expected));
    EXPECT_EQ(compositor.counters.grades, 2);  // the clip, then the linked adjustment; the track draws nothing itself

    t.tracks[0].parent = 0;  // unlinked: the adjustment grades the whole canvas once more
    // Resetting the counters makes the next check count this render by itself: one grade for the
    // clip and one for the canvas.
    compositor.counters = {};
    EXPECT_TRUE(canvasMatches(render(t, 0), expected));
    EXPECT_EQ(compositor.counters.grades, 2);
}

// The canvas is only partly covered here, so an adjustment pass that wrote opaque alpha everywhere
// would be noticed. A scale of 0.5 leaves the clip on columns 8 to 23 and rows 6 to 17.
TEST_F(FrameComposition, AnUnlinkedAdjustmentLayerKeepsTheCanvasAlpha) {
    Timeline t = smallTimeline(2);
    t.compId = 5;  // transparent background
    Clip clip = mediaClip(1, 0, 10);
    clip.params[kParamScale] = KeyTrack(0.5f);
    t.tracks[0].clips.push_back(clip);
    Clip adjustment = mediaClip(2, 0, 10);
    adjustment.adjustment = true;
    adjustment.graded = true;
    adjustment.grade.write().white = 128.0f;  // levels: brighter
    t.tracks[1].clips.push_back(adjustment);
    t.tracks[1].opacity = 1;
    provider.frames = {{1, solidFrame(60, 60, 60)}};
    const std::vector<uint8_t> got = render(t, 0);
    ASSERT_FALSE(got.empty());
    const size_t centre = (static_cast<size_t>(kH / 2) * kW + kW / 2) * 4;
    EXPECT_EQ(got[centre + 3], 255);
    // Only the direction of the change is checked, with a margin above the original 60. The exact
    // result of the levels is not the subject of this test.
    EXPECT_GT(got[centre], 80);  // brighter than the clip
    // Index 3 is the alpha of pixel (0, 0), which lies outside the clip.
    EXPECT_EQ(got[3], 0);        // the corner stays uncovered
}

TEST_F(FrameComposition, NestedCompositionsAtTheParentsScaleAndCycles) {
    // Composition 7: a 16 x 12 canvas on a half-transparent red background
    // with one clip at half scale.
    Timeline comp = smallTimeline(1);
    comp.compId = 7;
    comp.width = kW;
    comp.height = kH;
    comp.background = {1, 0, 0, 0.5f};
    Clip inner = mediaClip(3, 0, 50);
    inner.params[kParamScale] = KeyTrack(0.5f);
    comp.tracks[0].clips.push_back(inner);
    // The map holds pointers, so edits to comp further down reach the compositor on the next
    // render.
    std::map<int, Timeline*> store{{7, &comp}};
    // An unknown id yields null. Both id and frame are passed in, but this store returns the same
    // timeline for each frame.
    compositor.compositionSource = [&](int id, int64_t) -> const Timeline* {
        auto it = store.find(id);
        return it == store.end() ? nullptr : it->second;
    };
    provider.frames = {{3, patternFrame(101)}};
    std::vector<int> slots;
    preparer = [&](const GradeState&, int slot) { slots.push_back(slot); };

    Timeline main = smallTimeline(1);
    Clip shows = mediaClip(1, 0, 50);
    shows.comp = 7;
    shows.srcW = shows.srcH = 0;
    main.tracks[0].clips.push_back(shows);

    LayerUniforms half;
    half.scale = 0.5f;
    // The child's frame is built like a top-level one, starting from its premultiplied background:
    // red at half alpha is (0.5, 0, 0, 0.5). Turning the rows over afterwards matches the way a
    // layer expects its picture.
    const Canvas inside =
        flipped(blendOver(emptyCanvas(0.5f, 0, 0, 0.5f), layer(frameTexture(provider.frames[3]), half), 0, 1));
    // The composition layer is premultiplied: its picture is drawn with uPremul.
    const Canvas expected = blendOver(black(), pass({&inside}, [&](V2 uv) {
                                          LayerUniforms u;
                                          u.canvas = {kW, kH};
                                          u.size = {kW, kH};
                                          u.premul = 1;
                                          LayerInputs in{&inside.picture, &inside.picture, nullptr, &inside.picture};
                                          return layerPixel(u, in, uv);
                                      }),
                                      0, 1);
    bool complete = false;
    EXPECT_TRUE(canvasMatches(render(main, 2, &complete), expected));
    EXPECT_TRUE(complete);
    ASSERT_EQ(compositor.nested.count(7), 1u);
    EXPECT_EQ(compositor.nested[7]->depth, 1);
    // Each child gets its own range of grade slots, derived from its composition id: 7 * 10000 +
    // 1000000 = 1070000. Clips with equal ids in different compositions then do not share a slot.
    EXPECT_EQ(compositor.nested[7]->gradeIdBase, 7 * 10000 + 1000000);

    // A graded clip inside grades in the child's own slot range.
    comp.tracks[0].clips[0].graded = true;
    slots.clear();
    render(main, 2);
    // The sum is 1071003: the child's base, the clip id 3 and the usual 1000. One entry only,
    // because the clip that shows the composition is not graded itself.
    EXPECT_EQ(slots, std::vector<int>{7 * 10000 + 1000000 + 3 + 1000});
    comp.tracks[0].clips[0].graded = false;

    // Incompleteness inside passes up.
    provider.inexact[3] = true;
    render(main, 3, &complete);
    EXPECT_FALSE(complete);
    provider.inexact[3] = false;

    // At half the size the child renders at half its own size too.
    render(main, 2, nullptr, kW / 2, kH / 2);
    // The child follows the output size of its parent, 16 wide here, and not the 32 stored in its
    // timeline.
    EXPECT_EQ(compositor.nested[7]->targetWidth, kW / 2);

    // A composition that shows itself is left out, inside and at the top.
    Clip self = mediaClip(4, 0, 50);
    self.comp = 7;
    // Appended behind the ordinary clip on the first track, where the rule of the first stored
    // clip already hides it. The second track below holds nothing but the self-reference, so that
    // one is really reached.
    comp.tracks[0].clips.push_back(self);
    comp.tracks.push_back(comp.tracks[0]);
    comp.tracks[1].id = 999;
    comp.tracks[1].clips = {self};
    comp.tracks[1].clips[0].id = 5;
    const uint64_t before = compositor.nested[7]->frameCounter;
    EXPECT_TRUE(canvasMatches(render(main, 2), expected));
    // One further render of the child and no more: the self-reference neither draws the child
    // again nor makes it create a compositor of its own.
    EXPECT_EQ(compositor.nested[7]->frameCounter, before + 1);
    EXPECT_TRUE(compositor.nested[7]->nested.empty());
}

// Transparent backgrounds let the white clip of the innermost composition show through each level,
// so one pixel at the centre tells whether the whole chain was drawn.
TEST_F(FrameComposition, NineLevelsOfNestingRenderAndTheTenthIsLeftOut) {
    // Compositions 1..10, each showing the next; the last shows a clip.
    std::vector<Timeline> comps(11);
    // Composition ids match their index in the vector, which is why it has 11 elements and the
    // first stays unused. The clip ids are 10 to 100, and the provider has a frame for 100 alone.
    for (int id = 1; id <= 10; ++id) {
        Timeline& c = comps[static_cast<size_t>(id)];
        c = smallTimeline(1);
        c.compId = id;
        c.background = {0, 0, 0, 0};
        Clip clip = mediaClip(id * 10, 0, 50);
        if (id < 10) {
            clip.comp = id + 1;
        } else {
            clip.srcW = kW;
        }
        c.tracks[0].clips.push_back(clip);
    }
    compositor.compositionSource = [&](int id, int64_t) -> const Timeline* {
        return id >= 1 && id <= 10 ? &comps[static_cast<size_t>(id)] : nullptr;
    };
    provider.frames = {{100, solidFrame(255, 255, 255)}};
    Timeline main = smallTimeline(1);
    Clip top = mediaClip(1, 0, 50);
    top.comp = 2;  // levels 2..10 are nine compositions
    main.tracks[0].clips.push_back(top);
    std::vector<uint8_t> got = render(main, 0);
    EXPECT_EQ(got[(static_cast<size_t>(kH / 2) * kW + kW / 2) * 4], 255);
    main.tracks[0].clips[0].comp = 1;  // ten levels: the deepest is left out
    got = render(main, 0);
    // With composition 1 on top, composition 10 would be the tenth level. Since it is left out,
    // nothing is drawn in any of the others and the black start of the main timeline remains.
    EXPECT_EQ(got[(static_cast<size_t>(kH / 2) * kW + kW / 2) * 4], 0);
}

// A rectangle mask over the middle of a 32 x 24 source, softened.
std::vector<ClipMask> middleMask() {
    // Lies on columns 9 to 23 and rows 7 to 17 before softening, in source pixels and not as
    // fractions. All values are constant, so the raster is the same for each frame.
    ClipMask m;
    m.type = 0;
    m.posX = KeyTrack(16.0f);
    m.posY = KeyTrack(12.0f);
    m.width = KeyTrack(14.0f);
    m.height = KeyTrack(10.0f);
    m.feather = KeyTrack(2.0f);
    return {m};
}

// The mask raster as the layer program reads it (value in red, top row first).
Texture maskTexture(const std::vector<ClipMask>& masks, int64_t lf) {
    std::vector<uint8_t> plane;
    // The plane has one byte per pixel and comes from the real mask renderer. Tests that use it
    // check how a raster is applied to a layer, not whether its shape is right.
    renderClipMasks(masks, static_cast<double>(lf), kW, kH, Mat2D{}, plane);
    Texture t{kW, kH, {}};
    for (uint8_t v : plane) t.rgba.insert(t.rgba.end(), {v, 0, 0, 255});
    return t;
}

TEST_F(FrameComposition, MaskRastersAsCutOutAndLimitGrade) {
    struct Case {
        bool graded, limitGrade;
        int use;  // what the layer does with the raster
    };
    // Limiting the grade needs a graded picture to limit, so only the last case mixes (2); the
    // other three cut the layer out (1).
    const Case cases[] = {{false, false, 1}, {false, true, 1}, {true, false, 1}, {true, true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.graded ? "graded" : "plain") + (c.limitGrade ? " limit grade" : " cut out"));
        compositor.release();
        Timeline t = smallTimeline(1);
        Clip clip = mediaClip(1, 0, 10);
        clip.masks = middleMask();
        clip.masksLimitGrade = c.limitGrade;
        clip.graded = c.graded;
        // Set in the ungraded cases too, where it must not change the picture.
        clip.grade.write().white = 128.0f;
        t.tracks[0].clips.push_back(clip);
        provider.frames = {{1, patternFrame(111)}};
        const std::vector<uint8_t> got = render(t, 0);

        const Texture frame = frameTexture(provider.frames[1]);
        const Texture mask = maskTexture(clip.masks, 0);
        Texture graded = frame;
        LayerUniforms u;
        u.canvas = {kW, kH};
        u.size = {kW, kH};
        u.useMaskTex = c.use;
        // A graded clip is compared against the picture the compositor really graded, read back
        // after the render and turned over like any single-pass result. Otherwise the raw frame
        // serves as both inputs.
        if (c.graded) {
            unsigned texture = 0;
            int w = 0, h = 0;
            ASSERT_TRUE(compositor.gradedClipTexture(1, texture, w, h));
            graded = Texture{w, h, test_support::readTextureRGBA8(texture, w, h)};
            u.flip = 1;
        }
        LayerInputs in{&graded, &frame, &mask, &frame};
        const Canvas lay = pass({}, [&](V2 uv) { return layerPixel(u, in, uv); });
        EXPECT_TRUE(canvasMatches(got, blendOver(black(), lay, 0, 1)));
    }
}

// The expected picture comes from calling the graphics renderer directly with the same text and
// hooks. The test covers the way from raster to frame, not the shapes of the letters.
TEST_F(FrameComposition, TextLayersAreDrawnWithTheTypesettingEngine) {
    Timeline t = smallTimeline(1);
    Clip text = mediaClip(1, 0, 50);
    text.srcW = text.srcH = 0;
    Graphics& g = text.gfx.write();
    g.kind = kGraphicsText;
    g.text.text = "Ab";
    g.text.style.font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    g.text.style.size = 16;
    g.text.fill = RgbaTracks(1.0f, 0.8f, 0.2f, 1.0f);
    g.xf.posX = KeyTrack(kW / 2.0f);
    g.xf.posY = KeyTrack(kH / 2.0f);
    t.tracks[0].clips.push_back(text);
    const std::vector<uint8_t> got = render(t, 0);
    RgbaImage image;
    renderGraphics(g, {}, 0, 25, kW, kH, 1.0f, image, {}, textLayerHooks());
    int covered = 0;
    // Counts the pixels with some alpha. Without this guard a run that typesets nothing would
    // compare two black frames and pass.
    for (size_t i = 3; i < image.pixels.size(); i += 4) covered += image.pixels[i] > 0;
    ASSERT_GT(covered, 20);
    const Texture textTexture{image.width, image.height, image.pixels};
    LayerUniforms u;
    u.canvas = u.size = {kW, kH};
    // The renderer's picture is premultiplied, so the layer must not multiply by alpha again.
    u.premul = 1;
    const LayerInputs in{&textTexture, &textTexture, nullptr, &textTexture};
    EXPECT_TRUE(canvasMatches(got, blendOver(black(), pass({}, [&](V2 uv) { return layerPixel(u, in, uv); }), 0, 1)));
    EXPECT_EQ(compositor.counters.graphicsRasters, 1);
}

// A shape layer's masks lie in the layer's own space and are applied once, by
// the graphics renderer: the frame shows exactly what it drew, masks and all.
TEST_F(FrameComposition, AShapeLayersMasksApplyOnceInItsOwnSpace) {
    // The rectangle covers columns 10 to 30 and rows 4 to 20. The mask has no position of its own,
    // so it is centred on the layer and reaches from 14 to 26 and from 7 to 17.
    Timeline t = smallTimeline(1);
    Clip box = mediaClip(1, 0, 50);
    box.srcW = box.srcH = 0;
    Graphics& g = box.gfx.write();
    g.kind = kGraphicsShape;
    GfxShape shape;
    shape.type = kShapeRectangle;
    shape.width = KeyTrack(20.0f);
    shape.height = KeyTrack(16.0f);
    g.shapes.push_back(shape);
    g.xf.posX = KeyTrack(20.0f);  // right of the middle, away from the canvas origin
    g.xf.posY = KeyTrack(12.0f);
    ClipMask ellipse;
    ellipse.type = 1;
    ellipse.width = KeyTrack(12.0f);
    ellipse.height = KeyTrack(10.0f);
    box.masks.push_back(ellipse);
    t.tracks[0].clips.push_back(box);
    const std::vector<uint8_t> got = render(t, 0);
    RgbaImage image;
    renderGraphics(g, box.masks, 0, 25, kW, kH, 1.0f, image, {}, textLayerHooks());
    // Rows are counted from the top here, as the renderer delivers them. Reading the GL frame for
    // the same point needs the row 23 - 12 = 11, as in the last check.
    const auto alphaAt = [&](int x, int y) { return image.pixels[(static_cast<size_t>(y) * image.width + x) * 4 + 3]; };
    ASSERT_GT(alphaAt(20, 12), 200) << "the mask's centre shows the shape";
    // Point (11, 5) is inside the rectangle but outside the ellipse, so a zero there proves that
    // the renderer applied the mask at all.
    ASSERT_EQ(alphaAt(11, 5), 0) << "the shape's corner lies outside the mask";
    const Texture drawn{image.width, image.height, image.pixels};
    LayerUniforms u;
    u.canvas = u.size = {kW, kH};
    u.premul = 1;
    const LayerInputs in{&drawn, &drawn, nullptr, &drawn};
    EXPECT_TRUE(canvasMatches(got, blendOver(black(), pass({}, [&](V2 uv) { return layerPixel(u, in, uv); }), 0, 1)));
    EXPECT_GT(got[(static_cast<size_t>(kH - 1 - 12) * kW + 20) * 4], 200) << "the layer is not cut a second time";
}

// The counters show how often something was rasterised anew. Each step changes one thing that
// belongs to a key, or nothing, and the expected count rises by one or stays.
TEST_F(FrameComposition, MaskAndGraphicsRastersAreCachedByTheirKeys) {
    Timeline t = smallTimeline(2);
    Clip media = mediaClip(1, 0, 50);
    media.masks = middleMask();
    t.tracks[0].clips.push_back(media);
    Clip shape = mediaClip(2, 0, 50);
    shape.srcW = shape.srcH = 0;
    shape.gfx.write() = makeShapeGraphics(kW, kH, kShapeEllipse);
    t.tracks[1].clips.push_back(shape);
    provider.frames = {{1, patternFrame(121)}};

    // The shape layer is drawn from the renderer's own picture, premultiplied.
    const std::vector<uint8_t> first = render(t, 0);
    RgbaImage image;
    renderGraphics(*t.tracks[1].clips[0].gfx, {}, 0, 25, kW, kH, 1.0f, image);
    const Texture shapeTexture{image.width, image.height, image.pixels};
    LayerUniforms mu;
    mu.useMaskTex = 1;
    const Texture frame = frameTexture(provider.frames[1]);
    const Texture mask = maskTexture(media.masks, 0);
    mu.canvas = mu.size = {kW, kH};
    const LayerInputs min{&frame, &frame, &mask, &frame};
    const Canvas below = blendOver(black(), pass({}, [&](V2 uv) { return layerPixel(mu, min, uv); }), 0, 1);
    LayerUniforms su;
    su.canvas = su.size = {kW, kH};
    su.premul = 1;
    const LayerInputs sin{&shapeTexture, &shapeTexture, nullptr, &shapeTexture};
    EXPECT_TRUE(canvasMatches(first, blendOver(below, pass({}, [&](V2 uv) { return layerPixel(su, sin, uv); }), 0, 1)));
    EXPECT_EQ(compositor.counters.graphicsRasters, 1);
    EXPECT_EQ(compositor.counters.maskRasters, 1);

    // An unchanged frame, and another frame of unanimated layers: nothing new.
    render(t, 0);
    // A different frame number alone must not cause a new raster when nothing is animated. The
    // provider also hands out the same frame object, so there is no second upload either.
    render(t, 7);
    EXPECT_EQ(compositor.counters.graphicsRasters, 1);
    EXPECT_EQ(compositor.counters.maskRasters, 1);
    EXPECT_EQ(compositor.counters.uploads, 1);

    // The graphics key follows the size, the reference width and the parent.
    render(t, 7, nullptr, kW / 2, kH / 2);
    EXPECT_EQ(compositor.counters.graphicsRasters, 2);
    Timeline wider = t;
    // The output size stays the same and only the width of the timeline doubles. That changes the
    // scale between canvas units and output pixels, so the old raster would have the wrong size.
    wider.width = kW * 2;
    render(wider, 7, nullptr, kW / 2, kH / 2);
    EXPECT_EQ(compositor.counters.graphicsRasters, 3);
    render(wider, 7, nullptr, kW / 2, kH / 2);
    EXPECT_EQ(compositor.counters.graphicsRasters, 3);
    Timeline parented = wider;
    parented.tracks[1].clips[0].parent = 1;
    render(parented, 7, nullptr, kW / 2, kH / 2);
    EXPECT_EQ(compositor.counters.graphicsRasters, 4);
    // The change is in the parent and not in the shape layer, yet the layer has to be drawn again
    // because its placement depends on the parent.
    parented.tracks[0].clips[0].params[kParamPosX] = KeyTrack(0.1f);
    render(parented, 7, nullptr, kW / 2, kH / 2);
    EXPECT_EQ(compositor.counters.graphicsRasters, 5);

    // Animated graphics and masks get a new key every frame.
    compositor.counters = {};
    Timeline animated = t;
    // From 10 at frame 0 to 20 at frame 20, the width grows by 0.5 per frame, so the frames 1 to 3
    // have three different values and need three rasters. The position of the shape moves at the
    // same rate.
    animated.tracks[0].clips[0].masks[0].width.setKey(0, 10.0f, kEaseLinear);
    animated.tracks[0].clips[0].masks[0].width.setKey(20, 20.0f, kEaseLinear);
    animated.tracks[1].clips[0].gfx.write().xf.posX.setKey(0, 0.0f, kEaseLinear);
    animated.tracks[1].clips[0].gfx.write().xf.posX.setKey(20, 10.0f, kEaseLinear);
    for (int64_t f = 1; f <= 3; ++f) render(animated, f);
    EXPECT_EQ(compositor.counters.graphicsRasters, 3);
    EXPECT_EQ(compositor.counters.maskRasters, 3);
}

TEST_F(FrameComposition, ANullLayerIsNotDrawn) {
    Timeline t = smallTimeline(1);
    Clip null = mediaClip(1, 0, 10);
    null.gfx.write().kind = kGraphicsNull;
    t.tracks[0].clips.push_back(null);
    // The frame stays at its black start, and the provider is not even asked for a picture.
    EXPECT_TRUE(canvasMatches(render(t, 0), black()));
    EXPECT_TRUE(provider.asked.empty());
}

}  // namespace

// A frame made of one opaque clip covering the canvas is drawn straight into
// the accumulator, and so is the bottom clip under further layers, which are
// drawn (layer, matte, transition and blend) over the part of the frame they
// cover; every frame of the table gives the very bytes of the general path
// (each layer on a work target blended over the whole cleared canvas),
// whether it takes the short ways or not.
TEST_F(FrameComposition, ASoleOpaqueClipDrawnInPlaceGivesTheBytesOfTheGeneralPath) {
    struct Case {
        const char* name;
        // Compared with the rise of the directDraws counter. The cases with layers above set it to
        // false, as the counter is not expected to move for them.
        bool direct;  // whether the short way is taken
        bool copied;  // and whether it copies texel for pixel
        // Runs before the clip is put on its track. It can alter the clip itself, add layers to
        // the timeline, or both.
        std::function<void(Timeline&, Clip&)> change;
        int64_t frame = 4;
        bool gradeSkipped = false;  // a grade the hook calls neutral is not run on the short way
        bool bounded = false;       // layers above are drawn over the part of the frame they cover
    };
    // A third track for the layers above the clip.
    const auto threeTracks = [](Timeline& t) {
        // Copies the second track, so it must be called while that track is still empty; otherwise
        // its clips would appear on the new track as well.
        Track track = t.tracks[1];
        track.id = 102;
        track.name = "V3";
        t.tracks.push_back(track);
    };
    const auto placed = [](int32_t id, float scale, float x, float y, float rotation) {
        Clip c = mediaClip(id, 0, 10);
        c.params[kParamScale] = KeyTrack(scale);
        c.params[kParamPosX] = KeyTrack(x);
        c.params[kParamPosY] = KeyTrack(y);
        c.params[kParamRotation] = KeyTrack(rotation);
        return c;
    };
    const auto neutrallyGraded = [](Timeline&, Clip& c) { c.graded = true; };
    const Case cases[] = {
        {"graded with nothing active", true, true, neutrallyGraded, 4, true},
        {"graded with nothing active, filled from a wider source", true, false,
         [](Timeline&, Clip& c) {
             c.graded = true;
             // The clip declares 48 x 24, but the provider's picture is 32 x 24. Filling shows the
             // middle of a 48 wide layer, so columns of the picture and the canvas no longer match
             // one to one: the draw can be direct but not a copy.
             c.srcW = 48;
             c.fit = kFitFill;
         }},
        {"graded with nothing active, scaled up", false, false,
         [](Timeline&, Clip& c) {
             c.graded = true;
             c.params[kParamScale] = KeyTrack(1.2f);
         }},
        {"plain", true, true, [](Timeline&, Clip&) {}},
        {"graded", true, true, [](Timeline&, Clip& c) {
             c.graded = true;
             c.grade.write().white = 150.0f;
         }},
        {"filled from a wider source", true, false, [](Timeline&, Clip& c) {
             c.srcW = 48;
             c.fit = kFitFill;
         }},
        {"stretched from a narrower source", true, true, [](Timeline&, Clip& c) {
             // Only the declared size is narrow. Stretched over the canvas, the 32 x 24 picture
             // again has one texel for each pixel, which is why a copy is expected.
             c.srcW = 20;
             c.fit = kFitStretch;
         }},
        {"after its fade-in", true, true, [](Timeline&, Clip& c) { c.fadeIn = 3; }},
        {"a composition's frame on a half-transparent background", true, true, [](Timeline& t, Clip&) {
             t.compId = 7;
             t.background = {0.2f, 0.5f, 0.9f, 0.5f};
         }},
        {"a picture twice the canvas size", true, false, [](Timeline&, Clip& c) { c.id = 4; }},
        {"letterboxed: does not cover", false, false, [](Timeline&, Clip& c) { c.srcW = 20; }},
        {"in its fade-in", false, false, [](Timeline&, Clip& c) { c.fadeIn = 8; }},
        {"in its fade-out", false, false, [](Timeline&, Clip& c) { c.fadeOut = 8; }},
        {"half opacity", false, false, [](Timeline&, Clip& c) { c.params[kParamOpacity] = KeyTrack(0.5f); }},
        {"track opacity", false, false, [](Timeline& t, Clip&) { t.tracks[0].opacity = 0.8f; }},
        {"scaled up", false, false, [](Timeline&, Clip& c) { c.params[kParamScale] = KeyTrack(1.2f); }},
        {"moved", false, false, [](Timeline&, Clip& c) { c.params[kParamPosX] = KeyTrack(0.1f); }},
        {"rotated", false, false, [](Timeline&, Clip& c) { c.params[kParamRotation] = KeyTrack(10.0f); }},
        {"screen blend", false, false, [](Timeline&, Clip& c) { c.blend = 2; }},
        {"quick mask", false, false, [](Timeline&, Clip& c) {
             c.maskShape = 2;
             c.params[kParamMaskW] = KeyTrack(0.6f);
         }},
        {"cropped", false, false, [](Timeline&, Clip& c) {
             c.graded = true;
             c.grade.write().crop.active = true;
             c.grade.write().crop.w = 0.5f;
         }},
        {"a second layer above", false, false, [](Timeline& t, Clip&) {
             t.tracks[1].clips.push_back(mediaClip(2, 0, 10));
             t.tracks[1].clips[0].params[kParamScale] = KeyTrack(0.5f);
         }},
        {"an adjustment layer above", false, false, [](Timeline& t, Clip&) {
             Clip adjustment = mediaClip(3, 0, 10);
             adjustment.adjustment = true;
             adjustment.graded = true;
             adjustment.grade.write().white = 120.0f;
             t.tracks[1].clips.push_back(adjustment);
         }},
        {"a text layer over part of it", false, false, [](Timeline& t, Clip&) {
             Clip text = mediaClip(2, 0, 10);
             text.srcW = text.srcH = 0;
             Graphics& g = text.gfx.write();
             g.kind = kGraphicsText;
             g.text.text = "Ab";
             g.text.style.font = std::string(OXTALINE_FONTS_DIR) + "/IBMPlexSans-Regular.ttf";
             g.text.style.size = 9;
             g.text.fill = RgbaTracks(1.0f, 0.8f, 0.2f, 0.9f);
             g.xf.posX = KeyTrack(kW * 0.7f);
             g.xf.posY = KeyTrack(kH * 0.3f);
             t.tracks[1].clips.push_back(text);
         }, 4, false, true},
        {"a half-opaque shape layer, graded with nothing active", false, false, [](Timeline& t, Clip&) {
             Clip shape = mediaClip(2, 0, 10);
             shape.srcW = shape.srcH = 0;
             Graphics& g = shape.gfx.write();
             g = makeShapeGraphics(kW, kH, kShapeEllipse);
             // Small enough to leave most of the canvas untouched, so the passes for this layer
             // can be limited to a part of the frame.
             g.shapes[0].width = KeyTrack(9.0f);
             g.shapes[0].height = KeyTrack(7.0f);
             g.xf.posX = KeyTrack(9.0f);
             g.xf.posY = KeyTrack(15.0f);
             shape.params[kParamOpacity] = KeyTrack(0.7f);
             shape.graded = true;
             t.tracks[1].clips.push_back(shape);
         }, 4, false, true},
        {"a dissolve between two small clips above it", false, false, [&](Timeline& t, Clip&) {
             threeTracks(t);
             t.tracks[1].clips.push_back(placed(2, 0.4f, -0.2f, 0.1f, 0.0f));
             Clip b = placed(4, 0.3f, 0.25f, -0.15f, 33.0f);
             // The clips share the frames 2 to 9, the 8 frames of the transition, and the rendered
             // frame 4 lies among them.
             b.start = 2;
             b.blend = 3;
             t.tracks[2].clips.push_back(b);
             t.tracks[2].opacity = 0.9f;
             Transition tr;
             tr.id = 50;
             tr.a = 2;
             tr.b = 4;
             tr.duration = 8;
             t.transitions.push_back(tr);
         }, 4, false, true},
        {"a luma matte from a turned clip above", false, false, [&](Timeline& t, Clip&) {
             threeTracks(t);
             Clip layer = placed(2, 0.6f, 0.1f, 0.0f, -8.0f);
             layer.matte = 3;
             t.tracks[1].clips.push_back(layer);
             t.tracks[2].clips.push_back(placed(4, 0.35f, 0.15f, 0.05f, 25.0f));
         }, 4, false, true},
        {"a screen-blended layer with a parent", false, false, [](Timeline& t, Clip&) {
             Clip child = mediaClip(2, 0, 10);
             child.parent = 1;
             child.params[kParamScale] = KeyTrack(0.45f);
             child.params[kParamRotation] = KeyTrack(15.0f);
             child.params[kParamPosX] = KeyTrack(-0.2f);
             child.blend = 2;
             t.tracks[1].clips.push_back(child);
         }, 4, false, true},
        {"a small layer under an adjustment layer", false, false, [&](Timeline& t, Clip&) {
             threeTracks(t);
             t.tracks[1].clips.push_back(placed(2, 0.3f, -0.25f, 0.2f, 10.0f));
             Clip adjustment = mediaClip(3, 0, 10);
             adjustment.adjustment = true;
             adjustment.graded = true;
             adjustment.grade.write().white = 120.0f;
             t.tracks[2].clips.push_back(adjustment);
         }, 4, false, true},
        {"no picture yet", false, false, [](Timeline&, Clip& c) { c.id = 9; }},
    };
    // The caller's judgement of a grade: here, anything but a white balance is neutral.
    compositor.gradeIsNeutral = [](const GradeState& grade) { return grade.white == GradeState().white; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops held pictures so that a case cannot draw one left over from the case before, which
        // matters most for the clip without a picture. The counters are read as differences around
        // each render.
        compositor.release();
        Timeline t = smallTimeline(2);
        Clip clip = mediaClip(1, 0, 10);
        c.change(t, clip);
        // Goes in at the front, so it is the first stored clip of the bottom track and thus the
        // one that is drawn.
        t.tracks[0].clips.insert(t.tracks[0].clips.begin(), clip);
        // Picture 4 is 64 x 48, twice the canvas in both directions. There is none for id 9, which
        // is the clip with no picture yet.
        provider.frames = {{1, patternFrame(101)}, {2, patternFrame(102)}, {4, patternFrame(104, 2 * kW, 2 * kH)}};
        compositor.directDraw = compositor.boundedLayers = true;
        const int64_t before = compositor.counters.directDraws, copiesBefore = compositor.counters.texelCopies;
        int64_t gradesBefore = compositor.counters.grades;
        int64_t boundedBefore = compositor.counters.boundedPasses;
        const std::vector<uint8_t> direct = render(t, c.frame);
        EXPECT_EQ(compositor.counters.directDraws - before, c.direct ? 1 : 0);
        EXPECT_EQ(compositor.counters.texelCopies - copiesBefore, c.copied ? 1 : 0);
        if (c.bounded) EXPECT_GT(compositor.counters.boundedPasses - boundedBefore, 0);
        const int64_t directGrades = compositor.counters.grades - gradesBefore;
        // The same timeline is drawn again with both short ways switched off, in the same
        // compositor, so that only the path differs between the two results.
        compositor.directDraw = compositor.boundedLayers = false;
        gradesBefore = compositor.counters.grades;
        boundedBefore = compositor.counters.boundedPasses;
        const std::vector<uint8_t> general = render(t, c.frame);
        EXPECT_EQ(compositor.counters.boundedPasses, boundedBefore);
        const int64_t generalGrades = compositor.counters.grades - gradesBefore;
        // A grade judged neutral must not run on the short way. In the other cases both ways have
        // to run the same number of grades.
        EXPECT_EQ(directGrades, c.gradeSkipped ? 0 : generalGrades);
        ASSERT_EQ(direct.size(), static_cast<size_t>(kW * kH * 4));
        // No tolerance here: the short ways must be exact replacements, so one differing byte is a
        // failure.
        EXPECT_TRUE(direct == general);
        // The index of the first wrong byte appears in the failure message; divided by 4 it gives
        // the pixel, and the remainder gives the channel.
        int firstDifference = -1;
        for (size_t i = 0; i < direct.size() && firstDifference < 0; ++i)
            if (direct[i] != general[i]) firstDifference = static_cast<int>(i);
        EXPECT_EQ(firstDifference, -1);
    }
}

// A grade the compositor is told has nothing active runs no Pipeline pass,
// wherever its clip is drawn: scaled and turned, as a shape layer, under or as
// a linked adjustment clip, as an unlinked adjustment layer, in a dissolve, as
// a luma matte, through a limit-grade quick mask, inside a composition. Each
// frame is drawn with the real Pipeline running every grade and again with the
// neutral ones left out: the same bytes, and only the warm grades run.
TEST_F(FrameComposition, AGradeWithNothingActiveRunsNoPassAndGivesTheBytesOfItsPass) {
    struct Case {
        const char* name;
        std::function<void(Timeline&)> build;
        // Counted for a single frame and including grades inside a composition. The checks double
        // both numbers because two frames are drawn.
        int neutral;  // grades with nothing active in the frame
        int warm;     // grades that change the picture
    };
    const auto warmGrade = [](Clip& c) {
        c.graded = true;
        c.grade.write().white = 150.0f;
    };
    // The clip is marked as graded but its settings stay at their defaults, so the judge below
    // calls the grade neutral.
    const auto scaled = [](float scale, float rotation) {
        Clip c = mediaClip(1, 0, 10);
        c.graded = true;
        c.params[kParamScale] = KeyTrack(scale);
        c.params[kParamRotation] = KeyTrack(rotation);
        return c;
    };
    Timeline comp = smallTimeline(1);
    comp.compId = 7;
    comp.background = {0.1f, 0.2f, 0.3f, 1.0f};
    // The turned and scaled clip gets id 3 to have a picture of its own. It is copied into comp,
    // which the source function refers to, so comp has to live as long as the renders.
    Clip inner = scaled(0.7f, 20.0f);
    inner.id = 3;
    comp.tracks[0].clips.push_back(inner);
    compositor.compositionSource = [&](int id, int64_t) -> const Timeline* { return id == 7 ? &comp : nullptr; };
    const Case cases[] = {
        {"a scaled and turned clip", [&](Timeline& t) { t.tracks[0].clips.push_back(scaled(0.8f, 12.0f)); }, 1, 0},
        {"a shape layer over a clip", [&](Timeline& t) {
             t.tracks[0].clips.push_back(mediaClip(1, 0, 10));
             Clip shape = mediaClip(2, 0, 10);
             shape.srcW = shape.srcH = 0;
             shape.gfx.write() = makeShapeGraphics(kW, kH, kShapeEllipse);
             shape.params[kParamOpacity] = KeyTrack(0.8f);
             shape.graded = true;
             t.tracks[1].clips.push_back(shape);
         }, 1, 0},
        {"under a linked adjustment clip with a warm grade", [&](Timeline& t) {
             t.tracks[0].clips.push_back(scaled(0.9f, 0.0f));
             // Id 102 is the third track, so a track lies empty between the layer and the
             // adjustment linked to it.
             t.tracks[0].parent = 102;
             Clip adjustment = mediaClip(4, 0, 10);
             adjustment.adjustment = true;
             warmGrade(adjustment);
             t.tracks[2].clips.push_back(adjustment);
         }, 1, 1},
        {"a warm clip under a linked adjustment clip with nothing active", [&](Timeline& t) {
             Clip clip = scaled(0.9f, 5.0f);
             warmGrade(clip);
             t.tracks[0].clips.push_back(clip);
             t.tracks[0].parent = 102;
             Clip adjustment = mediaClip(4, 0, 10);
             adjustment.adjustment = true;
             adjustment.graded = true;
             t.tracks[2].clips.push_back(adjustment);
         }, 1, 1},
        {"an unlinked adjustment layer with nothing active", [&](Timeline& t) {
             // This clip is not graded. The adjustment layer is the only grade in the frame, and
             // its opacity of 0.7 makes the blend with the canvas matter.
             Clip clip = mediaClip(1, 0, 10);
             clip.params[kParamScale] = KeyTrack(0.6f);
             t.tracks[0].clips.push_back(clip);
             Clip adjustment = mediaClip(4, 0, 10);
             adjustment.adjustment = true;
             adjustment.graded = true;
             adjustment.params[kParamOpacity] = KeyTrack(0.7f);
             t.tracks[1].clips.push_back(adjustment);
         }, 1, 0},
        {"a dissolve from a clip with nothing active to a warm one", [&](Timeline& t) {
             t.tracks[0].clips.push_back(scaled(1.0f, 0.0f));
             // Starts at 2 and overlaps the first clip for 8 frames, so both rendered frames, 4
             // and 5, fall inside the dissolve.
             Clip b = mediaClip(2, 2, 10);
             warmGrade(b);
             t.tracks[1].clips.push_back(b);
             Transition tr;
             tr.id = 50;
             tr.a = 1;
             tr.b = 2;
             tr.duration = 8;
             t.transitions.push_back(tr);
         }, 1, 1},
        {"a luma matte with nothing active", [&](Timeline& t) {
             Clip clip = mediaClip(1, 0, 10);
             clip.matte = 3;
             clip.params[kParamScale] = KeyTrack(0.9f);
             t.tracks[0].clips.push_back(clip);
             Clip matte = scaled(0.8f, 30.0f);
             matte.id = 2;
             t.tracks[1].clips.push_back(matte);
         }, 1, 0},
        {"a limit-grade quick mask", [&](Timeline& t) {
             Clip clip = scaled(0.95f, 3.0f);
             clip.maskShape = 2;
             clip.maskMode = 1;
             clip.params[kParamMaskW] = KeyTrack(0.5f);
             clip.params[kParamMaskFeather] = KeyTrack(0.3f);
             t.tracks[0].clips.push_back(clip);
         }, 1, 0},
        {"inside a composition", [&](Timeline& t) {
             Clip shows = mediaClip(5, 0, 10);
             shows.comp = 7;
             shows.srcW = shows.srcH = 0;
             shows.params[kParamScale] = KeyTrack(0.9f);
             t.tracks[0].clips.push_back(shows);
         }, 1, 0},
    };
    // The caller's judgement of a grade: here, anything but a white balance is neutral.
    const auto judge = [](const GradeState& grade) { return grade.white == GradeState().white; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Timeline t = smallTimeline(3);
        c.build(t);
        provider.frames = {{1, patternFrame(301)}, {2, patternFrame(302)}, {3, patternFrame(303)}};
        std::vector<uint8_t> frames[2][2];
        CompositorCounters used[2];
        // The first round has no judge, so the Pipeline runs each grade; the second leaves the
        // neutral ones out. Both start from a released compositor with zeroed counters.
        for (int way = 0; way < 2; ++way) {
            compositor.release();
            compositor.counters = {};
            compositor.gradeIsNeutral = way == 0 ? std::function<bool(const GradeState&)>() : judge;
            for (int64_t f = 0; f < 2; ++f) {
                // Clip 1 gets a new picture for the second frame, seed 311 instead of 301, so a
                // texture wrongly kept from the first frame would show. Both rounds use the same
                // seeds and thus equal pictures.
                provider.frames[1] = patternFrame(301 + static_cast<unsigned>(f) * 10);
                frames[way][f] = render(t, 4 + f);
                ASSERT_EQ(frames[way][f].size(), static_cast<size_t>(kW * kH * 4));
            }
            used[way] = compositor.counters;
            // A nested compositor counts its own grades, so they are added to those of the top
            // one. Only the top counters are zeroed by hand; the totals hold because release()
            // lets the children start afresh too.
            for (const auto& child : compositor.nested) {
                used[way].grades += child.second->counters.grades;
                used[way].neutralGrades += child.second->counters.neutralGrades;
            }
        }
        EXPECT_EQ(used[0].grades, 2 * (c.neutral + c.warm));
        EXPECT_EQ(used[0].neutralGrades, 0);
        // For the dissolve, with one neutral and one warm grade, the first round runs 4 grades
        // over two frames. The second runs 2 and reports the other 2 as neutral.
        EXPECT_EQ(used[1].grades, 2 * c.warm);
        EXPECT_EQ(used[1].neutralGrades, 2 * c.neutral);
        for (int f = 0; f < 2; ++f) EXPECT_TRUE(frames[0][f] == frames[1][f]) << "frame " << f;
    }
    compositor.gradeIsNeutral = nullptr;
}
