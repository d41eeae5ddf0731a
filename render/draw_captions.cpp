/*
 * Draws each caption clip that covers the frame in two stages: a bitmap of the text, kept per clip
 * in the compositor, and a blended quad that shows it. A content key decides whether the kept
 * bitmap still fits; position and opacity stay out of the key, so a caption held whole can move or
 * fade without being rendered again. A caption cut off by the frame edge is rendered only in its
 * visible part, so it is made anew when its corner moves. GL state is set up at the first caption
 * that is really drawn and reset after the last.
 */
#include "render/draw_captions.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <tuple>
#include <utility>

#include <glad/gl.h>

#include "pipeline/gl_texture.h"
#include "render/text/caption_image.h"
#include "render/video_compositor.h"
#include "timeline/keys/easing.h"
#include "timeline/timeline.h"

namespace {

std::atomic<uint64_t> gRendered{0};

int64_t roundAway(double v) { return static_cast<int64_t>(std::llround(v)); }

// The content key of a caption bitmap: text, style, frame size, width limit,
// spoken word and its progress in twelfths, and the size scale in 1/4096.
uint64_t captionKey(const CaptionStyle& style, const std::string& text, int width, int height, int32_t word,
                    float progress, float scale) {
    uint64_t h = textStyleHash(style.textStyle);
    // Going through unsigned char keeps bytes above 127 from being sign-extended, so the key does
    // not depend on the signedness of char.
    for (unsigned char b : text) h = (h ^ b) * 0x100000001b3ULL;
    // Width fills the high 32 bits and height the low 32, so 1920x1080 and 1080x1920 differ.
    const uint64_t size = (static_cast<uint64_t>(static_cast<int64_t>(width)) << 32) | static_cast<uint32_t>(height);
    const uint64_t maxWidth = static_cast<uint64_t>(roundAway(style.maxWidth * 100.0));
    // Progress counts in steps: 0.50 and 0.52 both round to 6 twelfths and share a bitmap, while
    // 0.55 rounds to 7 and needs a new one.
    const uint64_t wordPart = static_cast<uint64_t>(static_cast<int64_t>(word) + 2) * 0xD6E8FEB86659FD93ULL +
                              static_cast<uint64_t>(roundAway(progress * 12.0)) * 0xA24BAED4963EE407ULL;
    const uint64_t scalePart = static_cast<uint64_t>(roundAway(scale * 4096.0)) * 0x9E3779B97F4A7C15ULL;
    return h ^ (size + maxWidth * 1315423911ULL) ^ wordPart ^ scalePart;
}

void upload(CaptionTexture& entry, const tyv::CaptionImage& image) {
    if (image.width > 0 && image.height > 0)
        uploadTexture(entry.texture, GL_RGBA8, GL_RGBA, image.width, image.height, image.pixels.data());
    entry.width = image.width;
    entry.height = image.height;
    entry.boxX = image.boxX;
    entry.boxY = image.boxY;
    entry.boxWidth = image.boxWidth;
    entry.boxHeight = image.boxHeight;
    entry.partX = image.partX;
    entry.partY = image.partY;
    // True when the frame cut the bitmap. It also holds for an image of size 0 whose whole size is
    // not 0, which lets drawCaptions keep an entry without a texture.
    entry.partial = image.width < image.wholeWidth || image.height < image.wholeHeight;
}

// A frame position as a whole number of pixels, far ones (and one that is not
// a number) held where they still miss every frame.
int framePixel(float v) { return v == v ? static_cast<int>(std::clamp(v, -1e8f, 1e8f)) : 100000000; }

}  // namespace

uint64_t captionBitmapsRendered() { return gRendered.load(); }

void drawCaptions(VideoCompositor& compositor, const Timeline& timeline, int64_t frame, int width, int height,
                  unsigned targetFramebuffer) {
    if (width < 2 || height < 2 || !compositor.ensurePrograms()) return;
    const double fps = timeline.fps();
    // Sizes follow the shorter side: 1920x1080 and 1080x1920 both give 1, 1280x720 gives about
    // 0.67.
    const float k = static_cast<float>(std::min(width, height)) / 1080.0f;
    bool drawing = false;
    GLint rectAt = -1, alphaAt = -1;
    for (const Track& track : timeline.tracks) {
        if (track.kind != kTrackCaptions || !track.visible) continue;
        for (const Clip& clip : track.clips) {
            // The end is exclusive: a clip with start 10 and length 5 shows on frames 10 to 14.
            if (!clip.caption || frame < clip.start || frame >= clip.start + clip.length || clip.text.empty()) continue;
            const CaptionStyle& style = clip.ownStyle ? *clip.style : track.style;
            const int64_t lf = frame - clip.start;
            // A scale past the caption tab's "Size" slider draws at its end.
            const float t = std::clamp(clip.params[kParamScale].valueAt(lf), 0.05f, kCaptionScaleMax) * k;
            // The word is looked up at the middle of the frame: at 25 fps, local frame 0 asks for
            // 0.02 s.
            const auto [word, progress] = clip.captionWordAt(style, (static_cast<double>(lf) + 0.5) / fps,
                                                            static_cast<double>(clip.length) / fps);
            const uint64_t key = captionKey(style, clip.text, width, height, word, progress, t);
            // A clip's anchor of 0 or more overrides the style's. The nine values run row by row:
            // 5 gives column 2, row 1, the right edge at mid-height.
            const int anchor = std::clamp(clip.anchor >= 0 ? clip.anchor : style.anchor, 0, 8);
            const int column = anchor % 3, row = anchor / 3;
            const float w = static_cast<float>(width), h = static_cast<float>(height);
            // The whole bitmap's corner on the frame, for its text box at (boxX, boxY).
            auto corner = [&](float boxWidth, float boxHeight, float boxX, float boxY) {
                // Margins are percentages of the frame. For the right column with w 1920, marginX
                // 5 and a box 400 wide, x is 1920 - 96 - 400 = 1424.
                float x = column == 0 ? w * style.marginX / 100.0f
                        : column == 1 ? (w - boxWidth) * 0.5f
                                      : w - w * style.marginX / 100.0f - boxWidth;
                float y = row == 0 ? h * style.marginY / 100.0f
                        : row == 1 ? (h - boxHeight) * 0.5f
                                   : h - h * style.marginY / 100.0f - boxHeight;
                x += clip.params[kParamPosX].valueAt(lf) * w;
                y += clip.params[kParamPosY].valueAt(lf) * h;
                // Whole pixels keep the bitmap's texels aligned with the frame, and let the
                // staleness test below compare corners exactly.
                return std::pair<float, float>{std::round(x - boxX), std::round(y - boxY)};
            };

            CaptionTexture& entry = compositor.captionTextures[clip.id];
            entry.lastUsed = compositor.frameCounter;
            bool stale = entry.key != key || (entry.texture == 0 && !entry.partial);
            // A partial bitmap lacks the pixels that were off the frame, so any change of corner
            // calls for a new one.
            if (!stale && entry.partial)
                stale = corner(entry.boxWidth, entry.boxHeight, entry.boxX, entry.boxY) !=
                        std::pair<float, float>{entry.madeLeft, entry.madeTop};
            if (stale) {
                const tyv::CaptionWordState state{word, progress};
                const float wrap = static_cast<float>(width) * std::clamp(style.maxWidth, 5.0f, 100.0f) / 100.0f;
                // Drawn as the project file keeps the style, which the key stands for; only
                // what the frame shows of the bitmap is made.
                auto onFrame = [&](const tyv::CaptionBitmapSize& size, float boxWidth, float boxHeight) {
                    const float m = static_cast<float>(size.margin);
                    const auto [left, top] = corner(boxWidth, boxHeight, m, m);
                    const int x0 = framePixel(left), y0 = framePixel(top);
                    // The frame's rectangle in the bitmap's own coordinates: with the corner at x
                    // -50 on a 1920 wide frame, it spans 50 to 1970.
                    return tyv::CaptionRect{-x0, -y0, width - x0, height - y0};
                };
                const tyv::CaptionImage image =
                    tyv::renderCaption(textStyleAsSaved(style.textStyle), clip.text, wrap, t, &state, onFrame);
                ++gRendered;
                entry.key = key;
                if (!image.ok) {
                    // A zero size makes the check below skip the caption, even if the entry still
                    // holds an older texture.
                    entry.width = entry.height = 0;
                    entry.partial = false;
                } else {
                    upload(entry, image);
                    // Must follow upload, which sets the box values used here. The staleness test
                    // makes the same call, so an unmoved caption compares equal.
                    std::tie(entry.madeLeft, entry.madeTop) =
                        corner(entry.boxWidth, entry.boxHeight, entry.boxX, entry.boxY);
                }
            }
            if (entry.width == 0 || entry.height == 0) continue;

            float alpha = clip.params[kParamOpacity].valueAt(lf) * track.opacity;
            // A fade set on the clip is in frames and wins over the style's, which is in seconds.
            const int64_t fadeIn = clip.fadeIn > 0 ? clip.fadeIn : roundAway(style.fadeIn * fps);
            const int64_t fadeOut = clip.fadeOut > 0 ? clip.fadeOut : roundAway(style.fadeOut * fps);
            // Half-frame offsets make both fades mirror each other: over 10 frames, ease gets 0.05
            // to 0.95 going in and 0.95 to 0.05 going out. Where they overlap, both factors apply.
            if (fadeIn > 0 && lf < fadeIn)
                alpha *= ease(3, static_cast<float>((static_cast<double>(lf) + 0.5) / static_cast<double>(fadeIn)));
            if (fadeOut > 0 && lf >= clip.length - fadeOut)
                alpha *= ease(3, static_cast<float>((static_cast<double>(clip.length - lf) - 0.5) /
                                                    static_cast<double>(fadeOut)));
            alpha = std::clamp(alpha, 0.0f, 1.0f);
            if (alpha <= 0.0f) continue;

            if (!drawing) {
                drawing = true;
                glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer);
                glViewport(0, 0, width, height);
                glEnable(GL_BLEND);
                glEnable(GL_SCISSOR_TEST);
                // Colour is added as already multiplied by alpha; the second pair of factors
                // leaves the target's alpha untouched.
                glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
                glUseProgram(compositor.captionProgram);
                glBindVertexArray(compositor.vao);
                glUniform1i(glGetUniformLocation(compositor.captionProgram, "uTex"), 0);
                glUniform2f(glGetUniformLocation(compositor.captionProgram, "uCanvas"), w, h);
                rectAt = glGetUniformLocation(compositor.captionProgram, "uRect");
                alphaAt = glGetUniformLocation(compositor.captionProgram, "uAlpha");
            }
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, entry.texture);
            const auto [wholeLeft, wholeTop] = corner(entry.boxWidth, entry.boxHeight, entry.boxX, entry.boxY);
            // The texture may hold only a part, so its offset within the whole bitmap is added:
            // corner -50 with partX 50 starts at 0.
            const float left = wholeLeft + static_cast<float>(entry.partX);
            const float top = wholeTop + static_cast<float>(entry.partY);
            glUniform4f(rectAt, left, top, static_cast<float>(entry.width), static_cast<float>(entry.height));
            // Only the bitmap's rectangle is shaded; the program discards the rest anyway.
            const float x0 = std::clamp(left, 0.0f, w), x1 = std::clamp(left + static_cast<float>(entry.width), 0.0f, w);
            const float y0 = std::clamp(top, 0.0f, h), y1 = std::clamp(top + static_cast<float>(entry.height), 0.0f, h);
            if (x1 <= x0 || y1 <= y0) continue;
            // Scissor rows count from the bottom, the caption's from the top: at height 1080, rows
            // 900 to 1000 become a scissor y of 80 and a height of 100.
            glScissor(static_cast<GLint>(x0), static_cast<GLint>(h - y1), static_cast<GLsizei>(x1 - x0),
                      static_cast<GLsizei>(y1 - y0));
            glUniform1f(alphaAt, alpha);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
    }
    // Runs only if the setup did. Framebuffer 0 is bound afterwards, so a caller that goes on
    // drawing to the target must bind it again.
    if (drawing) {
        glDisable(GL_BLEND);
        glDisable(GL_SCISSOR_TEST);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(0);
        glUseProgram(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}
