/*
 * Draws captions with OpenGL over a flat frame and compares the pixels with a CPU blend of
 * separately made caption bitmaps. place works out where a bitmap should land and how opaque it
 * is, expectedFrame blends such placements in list order, and drawn clears a new target, runs
 * drawCaptions and returns its rows top first, so both images share one layout. Since the expected
 * bitmaps come from tyv::renderCaption, the tests are about placement, order, opacity and caching
 * and not about the look of the glyphs. Caching is checked through the growth of
 * captionBitmapsRendered and through the entries in captionTextures.
 */
#include "render/draw_captions.h"

#include <glad/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "render/text/caption_image.h"
#include "render/video_compositor.h"
#include "tests/support/gl_context.h"
#include "timeline/keys/easing.h"
#include "timeline/timeline.h"

using DrawCaptions = test_support::GlTest;

namespace {

constexpr int kW = 320, kH = 180;
// The channels differ so that swapped ones show up, and an alpha below 255 reveals a blend that
// writes to the alpha channel.
const uint8_t kFrame[4] = {40, 80, 120, 128};  // the frame's alpha is 0.5

CaptionStyle testStyle() {
    CaptionStyle style;
    style.textStyle.font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    style.textStyle.size = 120;
    style.textStyle.color = {1, 1, 1, 1};
    style.textStyle.background = true;
    style.textStyle.backgroundColor = {0, 0, 0.5f, 0.8f};
    style.textStyle.paddingX = 20;
    return style;
}

Clip captionClip(int32_t id, int64_t start, int64_t length, const std::string& text) {
    Clip clip;
    clip.id = id;
    clip.caption = true;
    clip.start = start;
    clip.length = length;
    clip.text = text;
    return clip;
}

Track captionTrack(const CaptionStyle& style) {
    Track track;
    track.kind = kTrackCaptions;
    track.style = style;
    return track;
}

// One expected caption: its bitmap, whole-pixel corner and alpha.
struct Placed {
    tyv::CaptionImage image;
    int x = 0, y = 0;
    float alpha = 1;
};

// Anchors number a 3 x 3 grid row by row from the top left: 7 is column 1, row 2, so bottom
// centre, and 8 is bottom right. Offsets are fractions of the frame, y downwards.
Placed place(const CaptionStyle& style, const std::string& text, float scale, int anchor, float alpha,
             float offsetX = 0, float offsetY = 0) {
    Placed p;
    p.image = tyv::renderCaption(style.textStyle, text, kW * std::clamp(style.maxWidth, 5.0f, 100.0f) / 100.0f,
                                 scale, nullptr);
    const float bw = p.image.boxWidth, bh = p.image.boxHeight;
    const int column = anchor % 3, row = anchor / 3;
    // Margins are percentages of the frame and have no effect in the centred column or row. A
    // marginY of 20 lifts a bottom caption by 180 * 20 / 100 = 36 pixels.
    float x = column == 0 ? kW * style.marginX / 100 : column == 1 ? (kW - bw) * 0.5f : kW - kW * style.marginX / 100 - bw;
    float y = row == 0 ? kH * style.marginY / 100 : row == 1 ? (kH - bh) * 0.5f : kH - kH * style.marginY / 100 - bh;
    x += offsetX * kW;
    y += offsetY * kH;
    // The anchor places the box, which starts at boxX, boxY inside the bitmap, so that offset is
    // taken off to get the bitmap's corner. Rounding to whole pixels lets bitmap and frame pixels
    // match one to one.
    p.x = static_cast<int>(std::round(x - p.image.boxX));
    p.y = static_cast<int>(std::round(y - p.image.boxY));
    p.alpha = alpha;
    return p;
}

// The frame with the captions blended over it, rows top first.
std::vector<uint8_t> expectedFrame(const std::vector<Placed>& captions) {
    // Held as floats until the end, so overlapping captions are rounded once rather than after
    // each blend.
    std::vector<float> frame(static_cast<size_t>(kW) * kH * 4);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = kFrame[i % 4] / 255.0f;
    for (const Placed& c : captions)
        for (int y = 0; y < c.image.height; ++y)
            for (int x = 0; x < c.image.width; ++x) {
                const int fx = c.x + x, fy = c.y + y;
                // A caption may start at a negative corner or run past the frame; the part outside
                // is dropped.
                if (fx < 0 || fy < 0 || fx >= kW || fy >= kH) continue;
                const uint8_t* s = &c.image.pixels[(static_cast<size_t>(y) * c.image.width + x) * 4];
                float* d = &frame[(static_cast<size_t>(fy) * kW + fx) * 4];
                const float sa = s[3] / 255.0f * c.alpha;
                // The bitmap's colour is premultiplied, so it is scaled by the caption's alpha and
                // not by sa. The loop stops at 3 channels to leave the frame's alpha alone.
                for (int ch = 0; ch < 3; ++ch) d[ch] = s[ch] / 255.0f * c.alpha + d[ch] * (1 - sa);
            }
    std::vector<uint8_t> out(frame.size());
    for (size_t i = 0; i < frame.size(); ++i) out[i] = static_cast<uint8_t>(std::lround(std::clamp(frame[i], 0.0f, 1.0f) * 255));
    return out;
}

std::vector<uint8_t> drawn(VideoCompositor& compositor, const Timeline& timeline, int64_t frame) {
    test_support::Target target = test_support::makeTarget(kW, kH);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glClearColor(kFrame[0] / 255.0f, kFrame[1] / 255.0f, kFrame[2] / 255.0f, kFrame[3] / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // With framebuffer 0 bound, the captions reach the target only if drawCaptions binds the one
    // it is given.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    drawCaptions(compositor, timeline, frame, kW, kH, target.framebuffer);
    std::vector<uint8_t> rows = test_support::readFramebufferRGBA8(target.framebuffer, kW, kH);
    test_support::deleteTarget(target);
    std::vector<uint8_t> flipped(rows.size());
    // GL returns the bottom row first, while expectedFrame puts the top row first.
    for (int y = 0; y < kH; ++y)
        std::copy_n(&rows[static_cast<size_t>(kH - 1 - y) * kW * 4], kW * 4, &flipped[static_cast<size_t>(y) * kW * 4]);
    return flipped;
}

}  // namespace

TEST_F(DrawCaptions, CaptionsOfSeveralTracksInOrderWithOwnAndTrackStyles) {
    VideoCompositor compositor;
    Timeline timeline;
    const CaptionStyle style = testStyle();
    Track first = captionTrack(style);
    first.clips.push_back(captionClip(1, 0, 50, "First"));
    Clip own = captionClip(2, 10, 50, "Own");
    own.ownStyle = true;
    CaptionStyle top = testStyle();
    top.anchor = 1;
    top.textStyle.color = {1, 0, 0, 1};
    own.style = top;
    first.clips.push_back(own);
    Track second = captionTrack(style);
    second.style.anchor = 7;
    second.style.marginY = 20;
    second.clips.push_back(captionClip(3, 0, 50, "Second"));
    // This clip and the hidden track's clip both cover the tested frame, so drawing either would
    // spoil the match.
    Track video;
    video.clips.push_back(captionClip(4, 0, 50, "not on a caption track"));
    video.clips.back().caption = false;
    Track hidden = captionTrack(style);
    hidden.visible = false;
    hidden.clips.push_back(captionClip(5, 0, 50, "Hidden"));
    timeline.tracks = {video, first, second, hidden};

    // Scale from a 1080-line layout to this 180-line frame, 1/6: a text size of 120 comes to 20.
    const float k = 180.0f / 1080.0f;
    const std::vector<uint8_t> got = drawn(compositor, timeline, 20);
    const std::vector<uint8_t> want = expectedFrame(
        {place(style, "First", k, 7, 1), place(top, "Own", k, 1, 1), place(second.style, "Second", k, 7, 1)});
    EXPECT_TRUE(test_support::imagesMatch(got, want, kW, kH, 4, 2));
    // Guards the match above: had nothing been drawn and the difference been small enough to pass,
    // this would fail.
    EXPECT_FALSE(test_support::imagesMatch(got, expectedFrame({}), kW, kH, 4, 8));
    // The frame's alpha never changes, and the corner outside every caption is untouched.
    for (size_t i = 3; i < got.size(); i += 4) ASSERT_EQ(got[i], kFrame[3]);
    EXPECT_EQ(got[0], kFrame[0]);
    // One entry for each caption drawn; the video and hidden clips leave none.
    EXPECT_EQ(compositor.captionTextures.size(), 3u);

    // Before clip 2 starts only the others are drawn.
    EXPECT_TRUE(test_support::imagesMatch(drawn(compositor, timeline, 5),
                                          expectedFrame({place(style, "First", k, 7, 1), place(second.style, "Second", k, 7, 1)}),
                                          kW, kH, 4, 2));
}

TEST_F(DrawCaptions, ScaleAnchorsOffsetsAndFades) {
    VideoCompositor compositor;
    Timeline timeline;
    CaptionStyle style = testStyle();
    style.anchor = 0;
    style.fadeIn = 0.5f;  // 12.5 frames at 25 fps: 13
    Track track = captionTrack(style);
    Clip clip = captionClip(1, 100, 60, "Text");
    clip.anchor = 12;  // counts as 8, bottom right
    clip.params[kParamScale] = KeyTrack(0.0f);  // floored at 0.05
    clip.params[kParamPosX] = KeyTrack(-0.1f);
    clip.params[kParamPosY] = KeyTrack(0.05f);
    clip.params[kParamOpacity] = KeyTrack(0.8f);
    // Multiplies with the clip's own 0.8, which gives the 0.4 used below.
    track.opacity = 0.5f;
    track.clips.push_back(clip);
    timeline.tracks = {track};
    const float k = 180.0f / 1080.0f;

    // Frame 106 is 6 frames into the clip and is taken at its middle: 6.5 of 13 frames, half the
    // fade.
    const float fade = ease(3, 6.5f / 13.0f);
    EXPECT_TRUE(test_support::imagesMatch(drawn(compositor, timeline, 106),
                                          expectedFrame({place(style, "Text", 0.05f * k, 8, 0.4f * fade, -0.1f, 0.05f)}),
                                          kW, kH, 4, 2));
    // After the fade, at full scale, with a fade-out of the clip's own 10 frames.
    timeline.tracks[0].clips[0].params[kParamScale] = KeyTrack(1.0f);
    // Counted in frames, unlike the style's fadeIn in seconds. Frame 120 is 20 frames in with 40
    // left, so it lies outside both fades and shows the full 0.4.
    timeline.tracks[0].clips[0].fadeOut = 10;
    EXPECT_TRUE(test_support::imagesMatch(drawn(compositor, timeline, 120),
                                          expectedFrame({place(style, "Text", k, 8, 0.4f, -0.1f, 0.05f)}), kW, kH, 4, 2));
    // Frame 157 is 57 frames into a clip of 60. Three frames remain, less half a frame for the
    // middle: 2.5 / 10 = 0.25 of the fade.
    const float out = ease(3, (60 - 57 - 0.5f) / 10.0f);
    EXPECT_TRUE(test_support::imagesMatch(drawn(compositor, timeline, 157),
                                          expectedFrame({place(style, "Text", k, 8, 0.4f * out, -0.1f, 0.05f)}), kW, kH, 4, 2));
    // Without an override the style's anchor holds; past the end nothing is drawn.
    timeline.tracks[0].clips[0].anchor = -1;
    timeline.tracks[0].clips[0].params[kParamPosX] = KeyTrack(0.0f);
    timeline.tracks[0].clips[0].params[kParamPosY] = KeyTrack(0.0f);
    EXPECT_TRUE(test_support::imagesMatch(drawn(compositor, timeline, 120),
                                          expectedFrame({place(style, "Text", k, 0, 0.4f)}), kW, kH, 4, 2));
    // The clip covers frames 100 to 159, so 160 is the first without it.
    EXPECT_TRUE(test_support::imagesMatch(drawn(compositor, timeline, 160), expectedFrame({}), kW, kH, 4, 0));
}

TEST_F(DrawCaptions, TheCacheRendersOnlyWhenTheKeyChanges) {
    VideoCompositor compositor;
    Timeline timeline;
    CaptionStyle style = testStyle();
    Track track = captionTrack(style);
    track.clips.push_back(captionClip(1, 0, 100, "Static caption"));
    timeline.tracks = {track};
    // The counter is compared with its earlier value, so what other tests rendered does not
    // matter.
    const uint64_t before = captionBitmapsRendered();
    for (int64_t f = 0; f < 100; ++f) drawn(compositor, timeline, f);
    EXPECT_EQ(captionBitmapsRendered() - before, 1u);

    // Spoken words: at most twelve bitmaps per word.
    style.textStyle.wordFx = true;
    style.textStyle.wordAnimTime = 1.0f;
    // The track holds its own copy of the style, so the changes above take effect only once it is
    // assigned again.
    timeline.tracks[0].style = style;
    timeline.tracks[0].clips[0].text = "one two three";
    const uint64_t start = captionBitmapsRendered();
    for (int64_t f = 0; f < 100; ++f) drawn(compositor, timeline, f);
    const uint64_t karaoke = captionBitmapsRendered() - start;
    // More than one bitmap per word shows that the words are animated. The upper bound, 3 * 12 =
    // 36 for 100 frames, shows that steps are reused between frames.
    EXPECT_GT(karaoke, 3u);
    EXPECT_LE(karaoke, 3u * 12u);

    // A frame size change re-renders; a caption too large is stored as not drawable.
    timeline.tracks[0].style.textStyle.size = 1e6f;
    const uint64_t huge = captionBitmapsRendered();
    EXPECT_TRUE(test_support::imagesMatch(drawn(compositor, timeline, 50), expectedFrame({}), kW, kH, 4, 0));
    // The failed attempt counts as one rendering, and its entry of width 0 under clip id 1 records
    // that there is nothing to draw.
    EXPECT_EQ(captionBitmapsRendered() - huge, 1u);
    EXPECT_EQ(compositor.captionTextures[1].width, 0);
    compositor.release();
}

// A caption larger than the frame: its texture holds only what the frame
// shows, and the frame gets the pixels the whole bitmap would give it; moved,
// it is made again for its new place. A scale past the caption tab's "Size"
// slider draws at the slider's end.
TEST_F(DrawCaptions, ACaptionLargerThanTheFrameHoldsOnlyWhatTheFrameShows) {
    VideoCompositor compositor;
    Timeline timeline;
    CaptionStyle style = testStyle();
    style.textStyle.size = kCaptionSizeMax;
    style.textStyle.strokeWidth = 6;
    style.textStyle.textShadow = true;
    style.textStyle.textShadowBlur = 10;
    style.textStyle.shadow = true;
    style.textStyle.shadowBlur = 30;
    style.textStyle.shadowColor = {0, 0, 0, 1};
    Track track = captionTrack(style);
    Clip clip = captionClip(1, 0, 100, "Wide caption");
    clip.params[kParamScale] = KeyTrack(kCaptionScaleMax);
    // The linear move gives the two tested frames different places: the offset is about -0.24 of
    // the width at frame 10 and 0.06 at frame 60. A part cut out for the first cannot serve the
    // second.
    clip.params[kParamPosX].setKey(0, -0.3f, kEaseLinear);
    clip.params[kParamPosX].setKey(99, 0.3f, kEaseLinear);
    track.clips.push_back(clip);
    timeline.tracks = {track};
    const float k = 180.0f / 1080.0f;

    for (const int64_t frame : {10, 60}) {
        const float offsetX = clip.params[kParamPosX].valueAt(frame);
        const Placed whole = place(style, "Wide caption", kCaptionScaleMax * k, 7, 1, offsetX);
        ASSERT_TRUE(whole.image.ok);
        // The case needs a bitmap larger than the frame both ways; a smaller one would fit whole,
        // and the checks on the entry would prove nothing.
        ASSERT_GT(whole.image.width, 2 * kW);
        ASSERT_GT(whole.image.height, kH);
        const uint64_t before = captionBitmapsRendered();
        const std::vector<uint8_t> got = drawn(compositor, timeline, frame);
        EXPECT_EQ(captionBitmapsRendered() - before, 1u) << "frame " << frame;
        const CaptionTexture& entry = compositor.captionTextures[1];
        EXPECT_LE(entry.width, kW);
        EXPECT_LE(entry.height, kH);
        EXPECT_TRUE(entry.partial);
        // The expected side blends the whole bitmap and clips it to the frame, so a part cut or
        // placed wrongly shows as a difference.
        EXPECT_TRUE(test_support::imagesMatch(got, expectedFrame({whole}), kW, kH, 4, 2)) << "frame " << frame;
        // Still, it is not made again.
        const uint64_t still = captionBitmapsRendered();
        // Same frame and position again, so the stored part still fits and the count must stand
        // still.
        drawn(compositor, timeline, frame);
        EXPECT_EQ(captionBitmapsRendered(), still);
    }

    // Ten times the slider's end draws as its end.
    timeline.tracks[0].clips[0].params[kParamPosX] = KeyTrack(0.0f);
    // The position is now constant, so the two draws differ in scale alone, and the first serves
    // as the reference for the second.
    const std::vector<uint8_t> atEnd = drawn(compositor, timeline, 30);
    timeline.tracks[0].clips[0].params[kParamScale] = KeyTrack(10 * kCaptionScaleMax);
    EXPECT_TRUE(test_support::imagesMatch(drawn(compositor, timeline, 30), atEnd, kW, kH, 4, 0));
    compositor.release();
}
