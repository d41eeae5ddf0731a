// Bringing a clip's picture onto the GPU (decoded frame, graphics raster or
// nested composition), grading it through the Pipeline, and drawing it as one
// layer of the canvas with the layer program.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <glad/gl.h>

#include "graphics/clip_masks.h"
#include "graphics/graphics_json.h"
#include "pipeline/gl_texture.h"
#include "pipeline/pipeline.h"
#include "render/style/text_style.h"
#include "render/text_layer/text_layer.h"
#include "render/vector/clip_mask_raster.h"
#include "render/vector/graphics_renderer.h"
#include "render/video_compositor.h"
#include "timeline/clip_transform.h"
#include "timeline/keys/easing.h"
#include "timeline/timeline.h"

namespace {

constexpr uint64_t kFnvPrime = 0x100000001b3ull;
constexpr uint64_t kGolden = 0x9E3779B97F4A7C15ull;
constexpr float kDegrees = 3.1415927f / 180.0f;

bool isTextOrShape(const Clip& clip) { return clip.gfx->kind == kGraphicsText || clip.gfx->kind == kGraphicsShape; }

// The cast comes before the division so fractional rates survive: 30000/1001 gives 29.97, not 29.
double rateOf(const FrameRate& rate) { return rate.den == 0 ? 25.0 : static_cast<double>(rate.num) / rate.den; }

uint32_t floatBits(float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// A clip grade as the Pipeline gets it: the grade-wide mask and its view off.
GradeState clipGrade(const Clip& clip, int64_t localFrame) {
    GradeState grade = clip.gradeAt(localFrame);
    grade.globalMask.active = false;
    grade.globalMask.maskView = false;
    return grade;
}

// Where a premultiplied raster (rows top first) holds any non-zero byte.
TargetBox drawnPart(const RgbaImage& image) {
    // Starts inside out, left edge at the full width and right edge at 0, so the first drawn row
    // sets the sides. Pixels at (3,2) and (7,5) alone give 3, 2, 8, 6: right and bottom lie one
    // past the last pixel.
    TargetBox box{image.width, image.height, 0, 0};
    if (image.pixels.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) return {};
    for (int y = 0; y < image.height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(image.pixels.data()) + static_cast<size_t>(y) * image.width;
        int first = 0;
        while (first < image.width && row[first] == 0) ++first;
        // A blank row must leave here: the scan from the right has no bound of its own and stops
        // at a pixel the first scan found.
        if (first == image.width) continue;
        int last = image.width - 1;
        while (row[last] == 0) --last;
        box.x0 = std::min(box.x0, first);
        box.x1 = std::max(box.x1, last + 1);
        box.y0 = std::min(box.y0, y);
        box.y1 = y + 1;
    }
    return box.empty() ? TargetBox{} : box;
}

// The size at which the layer program shows a clip picture before the user
// scale: the canvas for full-canvas layers, else by the fit mode.
void layerDisplaySize(const Timeline& timeline, const Clip& clip, float sw, float sh, float W, float H, bool full,
                      float& dispW, float& dispH) {
    dispW = W;
    dispH = H;
    if (full) return;
    // The anamorphic factor widens graded media before fitting: at 2, a 1000 x 1000 picture is
    // fitted as 2000 x 1000.
    const float par =
        clip.graded && !clip.adjustment && clip.comp == 0 ? std::clamp(clip.grade->dist.anamorphic, 0.25f, 4.0f) : 1.0f;
    const float swp = sw * par;
    float k = 0;
    if (clip.fit == kFitStretch) {
        return;
    } else if (clip.fit == kFitFill) {
        // The larger factor covers the canvas on both axes. A 1000 x 1000 picture on a 1920 x 1080
        // canvas gets k 1.92 and overhangs in height; the smaller factor of the last branch gives
        // 1.08 and leaves the sides free.
        k = std::max(H / sh, W / swp);
    } else if (clip.fit == kFitOriginal) {
        k = W / static_cast<float>(std::max(1, timeline.width));
    } else {
        k = std::min(H / sh, W / swp);
    }
    dispW = swp * k;
    dispH = sh * k;
}

// Canvas pixel to clip uv for a layer with a parent.
Mat2D parentedInverse(const Timeline& timeline, const Clip& clip, int64_t frame, float sw0, float sh0, float W,
                      float H) {
    // The parent is sampled at the timeline frame, the clip's own matrix at the frame counted from
    // its start. The returned product applies right to left: canvas pixel to timeline pixel, back
    // through parent and clip to a picture pixel, then to 0..1. On a 960 wide canvas of a 1920
    // wide timeline the first step doubles x.
    const Mat2D M = clipParentMatrix(timeline, clip, static_cast<double>(frame)) *
                    clipLocalMatrix(timeline, clip, static_cast<double>(frame - clip.start));
    const Mat2D S = Mat2D::scale(1.0f / std::max(1.0f, sw0), 1.0f / std::max(1.0f, sh0));
    const Mat2D R = Mat2D::scale(static_cast<float>(timeline.width) / W, static_cast<float>(timeline.height) / H);
    return S * M.inverse() * R;
}

}  // namespace

// Runs one grade from input into target at the picture's own size. The slot goes to the preparer
// alone, and a negative maskShown means no mask view. Framebuffer 0 is bound on return, so a
// caller has to bind its own target again before drawing.
void VideoCompositor::gradeInto(Pipeline& pipeline, const GradeState& grade, unsigned input, int width, int height,
                                unsigned target, int64_t frame, double fps, int slot, int maskShown,
                                const GradePreparer& preparer) {
    // The Pipeline also serves the photo side: its inputs are put back after
    // the pass so a grade here never leaves it pointing at our textures.
    const unsigned savedSource = pipeline.sourceTexture;
    const int32_t savedWidth = pipeline.sourceWidth, savedHeight = pipeline.sourceHeight;
    const double savedTime = pipeline.timeSeconds, savedFps = pipeline.framesPerSecond;
    const unsigned savedDepth = pipeline.depthTexture;
    const int32_t savedSolo = pipeline.soloMask;

    pipeline.timeSeconds = static_cast<double>(frame) / std::max(fps, 0.001);
    pipeline.framesPerSecond = fps;
    pipeline.depthTexture = 0;
    pipeline.sourceTexture = input;
    pipeline.sourceWidth = width;
    pipeline.sourceHeight = height;
    pipeline.uploadCurves(grade);
    if (preparer) preparer(grade, slot);
    // Bound after the preparer has run, so a framebuffer it leaves bound cannot catch the grade.
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, width, height);
    pipeline.soloMask = maskShown;
    pipeline.render(grade, width, height, static_cast<float>(frame));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ++counters.grades;

    pipeline.sourceTexture = savedSource;
    pipeline.sourceWidth = savedWidth;
    pipeline.sourceHeight = savedHeight;
    pipeline.timeSeconds = savedTime;
    pipeline.framesPerSecond = savedFps;
    pipeline.depthTexture = savedDepth;
    pipeline.soloMask = savedSolo;
}

// Draws the nested timeline with a compositor of its own and copies the result into
// entry.rawTexture, so later steps can treat it like a decoded frame. complete is cleared when
// something inside was not ready and is never set to true here.
bool VideoCompositor::prepareComposition(const Clip& clip, ClipGPU& entry, int64_t d, double fps,
                                         const FrameProvider& provider, Pipeline& pipeline,
                                         const GradePreparer& preparer, bool& complete) {
    const double t = clip.sourceTimeAt(static_cast<double>(d - clip.start) / fps, fps);
    if (!compositionSource) return false;
    // A composition already drawn up the chain would draw itself again and
    // again: it is left out like any clip that cannot be prepared.
    if ((currentTimeline && currentTimeline->compId == clip.comp) ||
        std::find(outerCompositions.begin(), outerCompositions.end(), clip.comp) != outerCompositions.end())
        return false;
    // Asked twice: frame -1 supplies the composition's frame rate, which is needed to work out cf,
    // and the second call gives the timeline for that frame. The depth test ends deep nesting: a
    // compositor at depth 9 draws no compositions.
    const Timeline* described = compositionSource(clip.comp, -1);
    if (!described || depth > 8) return false;
    // The small addition catches products that rounding leaves just under a whole number:
    // 2.9999999 becomes frame 3 instead of 2. Negative times show frame 0.
    const int64_t cf = std::max<int64_t>(0, static_cast<int64_t>(std::floor(described->fps() * t + 1e-6)));
    const Timeline* T = compositionSource(clip.comp, cf);
    if (!T) return false;

    // Kept per composition, so the child's caches last from frame to frame. Clips showing the same
    // composition share it, so its picture has to be copied out before the child draws again.
    std::unique_ptr<VideoCompositor>& child = nested[clip.comp];
    if (!child) {
        child = std::make_unique<VideoCompositor>();
        child->depth = depth + 1;
        // Keeps the grade slots of nested clips apart from those outside. With depth 0 and
        // composition 3 the base is 1030000, and clip 7 inside is graded in slot 1031007.
        child->gradeIdBase = (depth * 100 + clip.comp) * 10000 + 1000000;
    }
    // Copied on every call, so a callback or switch changed on this compositor also reaches a
    // child made earlier.
    child->compositionSource = compositionSource;
    child->gradeIsNeutral = gradeIsNeutral;
    child->directDraw = directDraw;
    child->boundedLayers = boundedLayers;
    child->outerCompositions = outerCompositions;
    // The child has to know the composition it is drawn from, or one that contains itself by way
    // of another would recurse.
    if (currentTimeline && currentTimeline->compId != 0) child->outerCompositions.push_back(currentTimeline->compId);

    // With a canvas of 960 and a refWidth of 1920, a composition 1000 wide is drawn 500 wide.
    const float s = static_cast<float>(targetWidth) / static_cast<float>(std::max(1, refWidth));
    const int w = std::clamp(static_cast<int>(std::lroundf(static_cast<float>(T->width) * s)), 2, 8192);
    const int h = std::clamp(static_cast<int>(std::lroundf(static_cast<float>(T->height) * s)), 2, 8192);
    bool childComplete = true;
    const unsigned fb = child->renderFrame(*T, cf, w, h, provider, pipeline, preparer, &childComplete);
    if (fb == 0) return false;
    if (!childComplete) complete = false;

    // A missing framebuffer forces new storage too: a texture made by an upload has none to copy
    // into.
    if (entry.rawTexture == 0 || entry.width != w || entry.height != h || entry.blitFbo == 0) {
        allocRenderTarget(entry.blitFbo, entry.rawTexture, w, h);
        entry.width = w;
        entry.height = h;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fb);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, entry.blitFbo);
    // The child's accumulator holds its bottom row first; every other raw
    // picture holds its top row first, and the layer program and the Pipeline
    // read raw pictures that way, so the copy turns the rows over.
    glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The new version number tells gradedPicture that its turned copy is out of date. Forgetting
    // the uploaded frame makes prepareMedia upload again, should this entry serve media later.
    entry.rawVersion = ++rawWrites;
    entry.uploadedFrame = nullptr;
    entry.heldFrame.reset();
    return true;
}

// Rasterises a graphics layer at canvas size, but just when its key or the size has changed. The
// renderer is handed the clip's masks and its parent's motion, so drawLayer must not apply them to
// text and shapes again.
void VideoCompositor::prepareGraphics(const Clip& clip, ClipGPU& entry, int64_t d) {
    const int64_t lf = d - clip.start;
    const Graphics& g = *clip.gfx;
    // Whatever changes the raster has to enter the key, or the old picture stays. The shifts put
    // canvas width and height on different bits, so exchanging the two gives another key.
    uint64_t key = graphicsContentHash(g, clip.masks) ^ (static_cast<uint64_t>(targetWidth) << 40) ^
                   (static_cast<uint64_t>(targetHeight) << 20) ^
                   static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(
                       static_cast<uint32_t>(refWidth) * 7919u)));
    ParentMatrixAt parentAt;
    if (clip.parent != 0 && currentTimeline) {
        const Timeline* timeline = currentTimeline;
        // Takes time counted from the clip's start and adds the start again for the parent. It
        // holds clip by reference, so it must not outlive this call.
        parentAt = [timeline, &clip](double t) {
            return clipParentMatrix(*timeline, clip, static_cast<double>(clip.start) + t);
        };
        const Mat2D p = parentAt(static_cast<double>(lf));
        // A moving parent changes the raster while the clip itself stays the same, so its matrix
        // at this frame joins the key.
        for (float v : {p.a, p.b, p.c, p.d, p.tx, p.ty}) key = (key ^ floatBits(v)) * kFnvPrime;
    }
    // The frame enters for animated content alone, so a still title is rasterised once and reused.
    // Adding 1 keeps frame 0 from giving a zero term that would leave the key unchanged.
    if (g.isAnimated() || masksAnimated(clip.masks)) key ^= static_cast<uint64_t>(lf + 1) * kGolden;
    if (entry.rawTexture != 0 && entry.contentKey == key && entry.width == targetWidth &&
        entry.height == targetHeight)
        return;

    // Kept between frames, as the renderer keeps its working buffers: a fresh
    // frame-sized picture would be faulted in anew for every animated frame.
    thread_local RgbaImage image;
    // Text is drawn from its style as the project file keeps it, which the key
    // above stands for too, so a reopened project draws the same layer.
    Graphics saved;
    if (g.kind == kGraphicsText) {
        saved = g;
        saved.text.style = textStyleAsSaved(g.text.style);
    }
    const Graphics& drawn = g.kind == kGraphicsText ? saved : g;
    renderGraphics(drawn, clip.masks, static_cast<double>(lf), currentTimeline ? currentTimeline->fps() : 25.0,
                   targetWidth, targetHeight,
                   static_cast<float>(targetWidth) / static_cast<float>(std::max(1, refWidth)), image, parentAt,
                   textLayerHooks());
    ++counters.graphicsRasters;
    entry.drawnBox = drawnPart(image);
    uploadTexture(entry.rawTexture, GL_RGBA8, GL_RGBA, image.width, image.height,
                  image.pixels.empty() ? nullptr : image.pixels.data());
    entry.width = image.width;
    entry.height = image.height;
    entry.contentKey = key;
    entry.rawVersion = ++rawWrites;
    entry.uploadedFrame = nullptr;
    entry.heldFrame.reset();
}

// Puts the wanted decoded frame into the raw texture, or keeps showing an older one. It returns
// false when there is no usable picture at all, whereas complete goes false whenever the provider
// did not report the exact frame.
bool VideoCompositor::prepareMedia(const Clip& clip, ClipGPU& entry, int64_t frame, double fps,
                                   const FrameProvider& provider, bool& complete) {
    int64_t sf = 0;
    if (!clip.still) {
        const double sourceFps = rateOf(clip.srcFps);
        // Source time times source rate: 0.4 s at 50 fps is frame 20. The small addition keeps a
        // result such as 19.99999 from falling to 19.
        sf = std::max<int64_t>(0, static_cast<int64_t>(std::floor(
                                      sourceFps * clip.sourceTimeAt(static_cast<double>(frame - clip.start) / fps, fps) +
                                      1e-4)));
    }
    bool exact = false;
    FramePtr p = provider ? provider(clip, sf, exact) : nullptr;
    if (!exact) complete = false;
    // Until the wanted frame arrives, the last one uploaded stands in, so the layer does not blink
    // out.
    if (!p) p = entry.heldFrame;
    if (!p || p->width <= 0 || p->height <= 0 ||
        p->pixels.size() < static_cast<size_t>(p->width) * static_cast<size_t>(p->height) * 4)
        return false;
    // The same frame object is already in the texture. rawVersion stays as it is, which keeps a
    // turned copy of the picture valid.
    if (p.get() == entry.uploadedFrame && entry.rawTexture != 0) return true;

    if (entry.rawTexture != 0 && entry.width == p->width && entry.height == p->height) {
        // The same size again: new pixels into the storage it has.
        glBindTexture(GL_TEXTURE_2D, entry.rawTexture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, p->width, p->height, GL_RGBA, GL_UNSIGNED_BYTE, p->pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    } else {
        uploadTexture(entry.rawTexture, GL_RGBA8, GL_RGBA, p->width, p->height, p->pixels.data());
        entry.width = p->width;
        entry.height = p->height;
    }
    ++counters.uploads;
    entry.rawVersion = ++rawWrites;
    entry.uploadedFrame = p.get();
    // Holding the frame serves the fallback above and the address test: while it lives, no new
    // frame can take its address and be mistaken for it.
    entry.heldFrame = p;
    return true;
}

// Brings a clip's picture into its cache entry and grades it, ready for drawClip. out is set on
// success alone, so a caller keeps whatever it had there when the clip is left out.
bool VideoCompositor::prepareClip(const Clip& clip, int64_t frame, double fps, const FrameProvider& provider,
                                  Pipeline& pipeline, const GradePreparer& preparer, bool& complete, ClipGPU*& out) {
    ClipGPU& entry = clipCache[clip.id];
    entry.lastUsed = frameCounter;
    if (clip.gfx->kind == kGraphicsNull) return false;
    // Start 100 and length 50 turn frame 150 into 149, the clip's last. Compositions and graphics
    // use this clamped frame, while media and the grade keep the frame asked for.
    const int64_t d = std::clamp(frame, clip.start, std::max(clip.start, clip.start + clip.length - 1));

    if (clip.comp != 0) {
        if (!prepareComposition(clip, entry, d, fps, provider, pipeline, preparer, complete)) return false;
    } else if (clip.gfx->kind != kGraphicsNone) {
        prepareGraphics(clip, entry, d);
    } else if (!prepareMedia(clip, entry, frame, fps, provider, complete)) {
        return false;
    }
    if (entry.width <= 0 || entry.height <= 0) return false;

    // Reset on every call, so a grade that has stopped being neutral does not go on using the
    // turned copy.
    entry.gradeNeutral = false;
    if (clip.graded) {
        const GradeState grade = clipGrade(clip, frame - clip.start);
        // Looking at one of this clip's masks forces a real pass, even if the grade is neutral.
        if (gradeLeftOut(grade, maskViewClipId == clip.id ? maskViewIndex : -1)) {
            entry.gradeNeutral = true;
            ++counters.neutralGrades;
        } else {
            gradeClipPicture(clip, grade, entry, frame, fps, pipeline, preparer);
        }
    }
    out = &entry;
    return true;
}

namespace {

// The graded target of a clip at its picture size; false when it was made anew.
bool ensureGradedTarget(ClipGPU& entry) {
    if (entry.gradedTexture != 0 && entry.gradedWidth == entry.width && entry.gradedHeight == entry.height)
        return true;
    VideoCompositor::allocRenderTarget(entry.gradedFbo, entry.gradedTexture, entry.width, entry.height);
    entry.gradedWidth = entry.width;
    entry.gradedHeight = entry.height;
    return false;
}

}  // namespace

void VideoCompositor::gradeClipPicture(const Clip& clip, const GradeState& grade, ClipGPU& entry, int64_t frame,
                                       double fps, Pipeline& pipeline, const GradePreparer& preparer) {
    ensureGradedTarget(entry);
    // The target is about to hold a real grade. If the old copy were not forgotten, a return to a
    // neutral grade on the same raw picture would show this grade again.
    entry.neutralCopyOf = 0;
    gradeInto(pipeline, grade, entry.rawTexture, entry.width, entry.height, entry.gradedFbo, frame, fps,
              gradeIdBase + clip.id + 1000, maskViewClipId == clip.id ? maskViewIndex : -1, preparer);
}

// A pass can be skipped when the grade is neutral and no mask view is asked for. The copy program
// has to be ready too, because turnRows takes the place of the pass.
bool VideoCompositor::gradeLeftOut(const GradeState& grade, int maskShown) {
    return maskShown < 0 && gradeIsNeutral && gradeIsNeutral(grade) && copyProgramReady();
}

// Stands in for a neutral Pipeline pass, which also leaves the rows in the opposite order. Keeping
// that turn lets drawClip work out the flip without knowing which of the two ran.
void VideoCompositor::turnRows(unsigned input, int width, int height, unsigned target) {
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, width, height);
    glDisable(GL_BLEND);
    glUseProgram(copyProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, input);
    glUniform1i(glGetUniformLocation(copyProgram, "uTex"), 0);
    glUniform1i(glGetUniformLocation(copyProgram, "uFlip"), 0);  // row y of the target takes row height-1-y
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

unsigned VideoCompositor::gradedPicture(ClipGPU& entry) {
    // ensureGradedTarget has to be asked first: it may replace the texture, and fresh storage
    // needs a copy even when the version still matches. Otherwise the copy is redone when a newer
    // raw picture has arrived. A grade that is not neutral was already drawn by gradeClipPicture.
    if (entry.gradeNeutral && (!ensureGradedTarget(entry) || entry.neutralCopyOf != entry.rawVersion)) {
        turnRows(entry.rawTexture, entry.width, entry.height, entry.gradedFbo);
        entry.neutralCopyOf = entry.rawVersion;
    }
    return entry.gradedTexture;
}

// Takes the prepared entry, runs the grade of an adjustment clip over it when the track's parent
// has one at this frame, and hands the picture to drawLayer. The adjustment works on the picture
// at its own size, before it is placed on the canvas.
void VideoCompositor::drawClip(const Timeline& timeline, const Track& track, const Clip& clip, int64_t frame,
                               ClipGPU* entry, Pipeline& pipeline, const GradePreparer& preparer, unsigned target,
                               const TargetBox* region) {
    if (!entry) return;
    unsigned picture = clip.graded ? gradedPicture(*entry) : entry->rawTexture;
    bool flip = clip.graded;
    bool linked = false;
    if (track.parent != 0) {
        const Track* adjustmentTrack = timeline.findTrack(track.parent);
        const Clip* adjustment =
            adjustmentTrack && adjustmentTrack->visible ? timeline.adjustmentClipAt(*adjustmentTrack, frame) : nullptr;
        if (adjustment) {
            linked = true;
            if (adjustment->graded) {
                // The adjustment needs a target of its own: the clip's graded texture may be its
                // input, and a texture must not be read and drawn into in the same pass.
                if (entry->adjustTexture == 0 || entry->adjustWidth != entry->width ||
                    entry->adjustHeight != entry->height) {
                    allocRenderTarget(entry->adjustFbo, entry->adjustTexture, entry->width, entry->height);
                    entry->adjustWidth = entry->width;
                    entry->adjustHeight = entry->height;
                }
                const GradeState grade = clipGrade(*adjustment, frame - adjustment->start);
                if (gradeLeftOut(grade, -1)) {
                    turnRows(picture, entry->width, entry->height, entry->adjustFbo);
                    ++counters.neutralGrades;
                } else {
                    gradeInto(pipeline, grade, picture, entry->width, entry->height, entry->adjustFbo, frame,
                              timeline.fps(), gradeIdBase + adjustment->id + 1000, -1, preparer);
                }
                picture = entry->adjustTexture;
                // Each pass turns the rows once. A graded clip has been turned twice by now and is
                // back in its first order; an ungraded one has been turned once and needs the
                // flip.
                flip = !clip.graded;
            }
        }
    }
    const bool textShapeOrComp = isTextOrShape(clip) || clip.comp != 0;
    // A mask that limits the grade needs the ungraded picture. With 0 that kind of mask is off,
    // which is the case for ungraded media and for media under an adjustment.
    const unsigned raw = (clip.graded && !linked) || textShapeOrComp ? entry->rawTexture : 0;
    // The keyer reads the raw picture, so a grade does not shift the colours being keyed.
    // drawLayer takes it from this member, which is cleared afterwards so the next layer is not
    // keyed by it.
    keyTexture = clip.key.on && !isTextOrShape(clip) ? entry->rawTexture : 0;
    drawLayer(timeline, clip, frame, picture, flip, raw, entry->width, entry->height, false, target, region);
    keyTexture = 0;
}

// The rectangle whose corners the pin moves, in the clip's own pixels: the drawn bounds for text
// and shapes, else the source size, or the timeline size when that is not set. False means there
// is nothing to pin.
bool cornerPinBox(const Timeline& timeline, const Clip& clip, int64_t localFrame, float& x0, float& y0, float& x1,
                  float& y1) {
    x0 = y0 = 0;
    x1 = static_cast<float>(clip.srcW > 0 ? clip.srcW : timeline.width);
    y1 = static_cast<float>(clip.srcH > 0 ? clip.srcH : timeline.height);
    if (!isTextOrShape(clip)) return true;
    float a = 0, b = 0, c = 0, d = 0;
    if (!graphicsBounds(*clip.gfx, static_cast<double>(localFrame), a, b, c, d, textLayerHooks())) return false;
    x0 = a;
    y0 = b;
    x1 = c;
    y1 = d;
    return true;
}

// Draws one layer in a single pass with the program variant it needs. The result depends on
// keyTexture as well as on the arguments. canvasLayer treats the picture as covering the canvas,
// without placement, crop or key.
void VideoCompositor::drawLayer(const Timeline& timeline, const Clip& clip, int64_t frame, unsigned picture,
                                bool flip, unsigned raw, int pictureWidth, int pictureHeight, bool canvasLayer,
                                unsigned target, const TargetBox* region) {
    const int64_t lf = frame - clip.start;
    const float W = static_cast<float>(targetWidth), H = static_cast<float>(targetHeight);
    const bool textOrShape = isTextOrShape(clip);
    const bool full = textOrShape || canvasLayer;
    // A text or shape layer's renderer has already applied its masks in the
    // layer's own space; applying them again here, in timeline pixels, would
    // cut the layer a second time at the wrong place.
    const bool noMasks = textOrShape;
    const float sw = static_cast<float>(clip.srcW > 0 ? clip.srcW : pictureWidth);
    const float sh = static_cast<float>(clip.srcH > 0 ? clip.srcH : pictureHeight);
    const float sw0 = static_cast<float>(clip.srcW > 0 ? clip.srcW : timeline.width);
    const float sh0 = static_cast<float>(clip.srcH > 0 ? clip.srcH : timeline.height);

    float dispW = W, dispH = H;
    layerDisplaySize(timeline, clip, sw, sh, W, H, full, dispW, dispH);

    float opacity = clip.params[kParamOpacity].valueAt(lf);
    // Samples the ramp at the middle of each frame: with a fade of 10, frame 0 eases at 0.05 and
    // frame 9 at 0.95.
    if (clip.fadeIn > 0 && lf < clip.fadeIn)
        opacity *= ease(kEaseInOut, (static_cast<float>(lf) + 0.5f) / static_cast<float>(clip.fadeIn));
    // The mirror of the fade in: with length 100 and a fade of 10, frame 90 eases at 0.95 and
    // frame 99 at 0.05. Where both fades overlap, they multiply.
    if (clip.fadeOut > 0 && lf >= clip.length - clip.fadeOut)
        opacity *= ease(kEaseInOut, (static_cast<float>(clip.length - lf) - 0.5f) / static_cast<float>(clip.fadeOut));

    uint32_t features = 0;
    if (clip.pinOn) features |= kLayerPin;
    // Has to agree with keyOn further down, or the key's values would go to a variant chosen
    // without the keyer.
    if (clip.key.on && keyTexture != 0 && !full) features |= kLayerKeyer;
    if (clip.maskShape > 0) features |= kLayerQuickMask;
    if (!clip.masks.empty() && !noMasks) features |= kLayerMaskRaster;
    if (textOrShape || clip.comp != 0) features |= kLayerPremultiplied;
    const unsigned prog = layerProgramFor(features);
    // Where a variant lacks a uniform, its location is -1, which glUniform calls ignore, so the
    // code below can set values without asking which variant is in use.
    auto loc = [prog](const char* name) { return glGetUniformLocation(prog, name); };
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, targetWidth, targetHeight);
    glDisable(GL_BLEND);
    glUseProgram(prog);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, picture);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, raw != 0 ? raw : picture);
    glUniform1i(loc("uTex"), 0);
    glUniform1i(loc("uRaw"), 1);
    glUniform1i(loc("uFlip"), flip ? 1 : 0);
    glUniform2f(loc("uCanvas"), W, H);
    glUniform2f(loc("uSize"), dispW, dispH);
    glUniform1f(loc("uAlpha"), std::clamp(opacity, 0.0f, 1.0f));

    // A parent needs a full matrix in place of position, scale and rotation. Full-canvas layers
    // skip it: a text or shape raster already has the parent's motion in it.
    if (clip.parent != 0 && !full) {
        const Mat2D inv = parentedInverse(timeline, clip, frame, sw0, sh0, W, H);
        const float columns[9] = {inv.a, inv.b, 0, inv.c, inv.d, 0, inv.tx, inv.ty, 1};
        glUniformMatrix3fv(loc("uInv"), 1, GL_FALSE, columns);
        glUniform1i(loc("uUseInv"), 1);
    } else {
        glUniform1i(loc("uUseInv"), 0);
    }
    if (full) {
        glUniform2f(loc("uPos"), 0, 0);
        glUniform1f(loc("uScale"), 1);
        glUniform1f(loc("uRot"), 0);
    } else {
        glUniform2f(loc("uPos"), clip.params[kParamPosX].valueAt(lf), clip.params[kParamPosY].valueAt(lf));
        glUniform1f(loc("uScale"), clip.params[kParamScale].valueAt(lf));
        glUniform1f(loc("uRot"), clip.params[kParamRotation].valueAt(lf) * kDegrees);
    }

    glUniform1i(loc("uMaskShape"), clip.maskShape);
    glUniform1i(loc("uMaskMode"), !full && raw != 0 ? clip.maskMode : 0);
    glUniform1i(loc("uMaskInv"), clip.maskInvert ? 1 : 0);
    glUniform4f(loc("uMask"), clip.params[kParamMaskX].valueAt(lf), clip.params[kParamMaskY].valueAt(lf),
                clip.params[kParamMaskW].valueAt(lf), clip.params[kParamMaskH].valueAt(lf));
    glUniform3f(loc("uMaskP"), clip.params[kParamMaskRotation].valueAt(lf) * kDegrees,
                clip.params[kParamMaskFeather].valueAt(lf), clip.params[kParamMaskStrength].valueAt(lf));

    int useMaskTex = 0;
    if (!clip.masks.empty() && !noMasks) {
        int mw = 0, mh = 0;
        Mat2D transform;
        if (full) {
            mw = targetWidth;
            mh = targetHeight;
            const float k = W / static_cast<float>(std::max(1, timeline.width));
            transform = Mat2D::scale(k, k);
        } else {
            const float longest = std::max(1.0f, std::max(sw, sh));
            const float r = std::max(dispW, dispH) / longest;
            // Sizes the mask like the shown picture before the user's scale, aiming at 2048 at
            // most but never going below a quarter of the source. A 1920 x 1080 picture shown at
            // 960 x 540 gives q 0.5. A 4000 x 2000 one shown 1000 wide works out to 0.128 and is
            // raised to 0.25, a mask of 1000 x 500.
            const float q = std::max(0.25f, std::min(1.0f, 2048.0f / std::max(sw, sh)) * std::clamp(r, 0.05f, 1.0f));
            mw = std::max(2, static_cast<int>(std::lroundf(q * sw)));
            mh = std::max(2, static_cast<int>(std::lroundf(q * sh)));
            transform = Mat2D::scale(static_cast<float>(mw) / sw, static_cast<float>(mh) / sh);
        }
        uint64_t key = contentHash(clip.masks) ^ (static_cast<uint64_t>(mw) << 32) ^
                       (static_cast<uint64_t>(mh) * 0x9E3779B1ull);
        if (masksAnimated(clip.masks)) key ^= static_cast<uint64_t>(lf + 1) * kGolden;
        MaskTexture& mask = maskTextures[clip.id];
        mask.lastUsed = frameCounter;
        glActiveTexture(GL_TEXTURE2);  // units 0 and 1 already hold the picture and the raw picture
        if (mask.texture == 0 || mask.key != key) {
            std::vector<uint8_t> plane;
            renderClipMasks(clip.masks, static_cast<double>(lf), mw, mh, transform, plane);
            ++counters.maskRasters;
            uploadTexture(mask.texture, GL_R8, GL_RED, mw, mh,
                          plane.size() >= static_cast<size_t>(mw) * static_cast<size_t>(mh) ? plane.data() : nullptr);
            mask.key = key;
        }
        glBindTexture(GL_TEXTURE_2D, mask.texture);
        // Value 2 is for masks that limit the grade and needs the ungraded picture; without one,
        // or on a full-canvas layer, value 1 is used even if masksLimitGrade is set.
        useMaskTex = clip.masksLimitGrade && raw != 0 && !full ? 2 : 1;
    }

    // Stays 0 when there is no box or no solution, and the layer is then drawn unpinned.
    int pinned = 0;
    if (clip.pinOn) {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (cornerPinBox(timeline, clip, lf, x0, y0, x1, y1)) {
            const Mat2D Wm = clipWorldMatrix(timeline, clip, static_cast<double>(frame));
            const double kx = W / std::max(1, timeline.width), ky = H / std::max(1, timeline.height);
            // Clockwise from the top left. pin holds an x and a y offset per corner in the same
            // order, so entries 4 and 5 move the bottom right one.
            const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
            double from[4][2], to[4][2];
            for (int i = 0; i < 4; ++i) {
                const double ux = Wm.mapX(corners[i][0], corners[i][1]);
                const double uy = Wm.mapY(corners[i][0], corners[i][1]);
                to[i][0] = ux * kx;
                to[i][1] = uy * ky;
                // The pinned position is the source and the unpinned one the goal, because the
                // program goes from a canvas pixel back to the picture. Offsets are timeline
                // pixels: on a canvas at half size, 20 moves the corner by 10.
                from[i][0] = (ux + clip.pin[static_cast<size_t>(i * 2)].valueAt(lf)) * kx;
                from[i][1] = (uy + clip.pin[static_cast<size_t>(i * 2 + 1)].valueAt(lf)) * ky;
            }
            double Hm[9];
            if (solveHomography(from, to, Hm)) {
                float rows[9];
                for (int i = 0; i < 9; ++i) rows[i] = static_cast<float>(Hm[i]);
                // solveHomography writes its rows one after another, hence the transpose flag.
                glUniformMatrix3fv(loc("uPinInv"), 1, GL_TRUE, rows);
                pinned = 1;
            }
        }
    }
    glUniform1i(loc("uPin"), pinned);

    // The clip whose crop is being edited is drawn whole, so the part to be cut away stays
    // visible.
    const bool cropOn = clip.grade->crop.active && !full && clip.id != cropEditClipId;
    glUniform1i(loc("uCropOn"), cropOn ? 1 : 0);
    if (cropOn) {
        const CropSettings& c = clip.grade->crop;
        glUniform4f(loc("uCrop"), c.x, c.y, c.w, c.h);
    }

    const bool keyOn = clip.key.on && keyTexture != 0 && !full;
    glUniform1i(loc("uKeyOn"), keyOn ? 1 : 0);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, keyOn ? keyTexture : picture);
    glUniform1i(loc("uKeyTex"), 3);
    if (keyOn) {
        const ClipKey& k = clip.key;
        glUniform1i(loc("uKeyType"), k.type);
        glUniform1i(loc("uKeyMode"), k.mode);
        glUniform1i(loc("uKeyInv"), k.invert ? 1 : 0);
        glUniform3f(loc("uKeyCol"), k.color[0], k.color[1], k.color[2]);
        glUniform4f(loc("uKeyA"), k.tolerance, k.softness, k.choke, k.blur);
        glUniform4f(loc("uKeyL"), k.lumLo, k.lumHi, k.lumSoft, k.despill);
        glUniform3f(loc("uKeyH"), k.hue, k.hueWidth, k.hueSoft);
        glUniform3f(loc("uKeyS"), k.satLo, k.satHi, k.satSoft);
        glUniform3f(loc("uKeyQ"), k.qLumLo, k.qLumHi, k.qLumSoft);
        glUniform2f(loc("uKeyPx"), 1.0f / static_cast<float>(std::max(1, pictureWidth)),
                    1.0f / static_cast<float>(std::max(1, pictureHeight)));
    }

    glUniform1i(loc("uPremul"), textOrShape || clip.comp != 0 ? 1 : 0);
    glUniform1i(loc("uMaskTex"), 2);
    glUniform1i(loc("uUseMaskTex"), useMaskTex);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao);
    const bool part = partOfTarget(region);
    scissorTo(part ? region : nullptr);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // The scissor is global state: left on, it would also cut the passes and clears that follow.
    scissorTo(nullptr);
    ++counters.layerPasses;
    if (part) ++counters.boundedPasses;
    counters.layerPixels += part ? static_cast<int64_t>(region->x1 - region->x0) * (region->y1 - region->y0)
                                 : static_cast<int64_t>(targetWidth) * targetHeight;
}

// Estimates which target pixels a layer can touch, so its pass can be limited to them. A box too
// large costs time while one too small cuts the picture, so doubtful cases give the whole target.
// The placement here has to match drawLayer's; a change in one needs the same change in the other.
TargetBox VideoCompositor::layerBox(const Timeline& timeline, const Clip& clip, int64_t frame,
                                   const ClipGPU& entry) const {
    const TargetBox whole{0, 0, targetWidth, targetHeight};
    if (!boundedLayers || clip.pinOn) return whole;
    const float W = static_cast<float>(targetWidth), H = static_cast<float>(targetHeight);
    // The layer's extent in canvas pixels, y down.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (isTextOrShape(clip)) {
        // Drawn texel for pixel from a canvas-sized raster.
        if (entry.width != targetWidth || entry.height != targetHeight) return whole;
        if (entry.drawnBox.empty()) return {};
        x0 = static_cast<float>(entry.drawnBox.x0);
        y0 = static_cast<float>(entry.drawnBox.y0);
        x1 = static_cast<float>(entry.drawnBox.x1);
        y1 = static_cast<float>(entry.drawnBox.y1);
    } else {
        const int64_t lf = frame - clip.start;
        const float sw = static_cast<float>(clip.srcW > 0 ? clip.srcW : entry.width);
        const float sh = static_cast<float>(clip.srcH > 0 ? clip.srcH : entry.height);
        float corners[4][2];
        if (clip.parent != 0) {
            const float sw0 = static_cast<float>(clip.srcW > 0 ? clip.srcW : timeline.width);
            const float sh0 = static_cast<float>(clip.srcH > 0 ? clip.srcH : timeline.height);
            const Mat2D inv = parentedInverse(timeline, clip, frame, sw0, sh0, W, H);
            // A flat map sends whole bands of the canvas into the picture.
            if (!(std::fabs(static_cast<double>(inv.a) * inv.d - static_cast<double>(inv.b) * inv.c) >= 1e-12))
                return whole;
            // Takes the picture's corners to the canvas. The map keeps straight edges straight, so
            // the four corners bound the whole picture.
            const Mat2D forward = inv.inverse();
            const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
            for (int i = 0; i < 4; ++i) {
                corners[i][0] = forward.mapX(uv[i][0], uv[i][1]);
                corners[i][1] = forward.mapY(uv[i][0], uv[i][1]);
            }
        } else {
            float dispW = W, dispH = H;
            layerDisplaySize(timeline, clip, sw, sh, W, H, false, dispW, dispH);
            const float s = std::max(clip.params[kParamScale].valueAt(lf), 1e-4f);
            // Positions are fractions of the canvas, counted from its centre: 0.25 on a 1920 wide
            // canvas puts the layer's centre at 1440.
            const float cx = W * 0.5f + clip.params[kParamPosX].valueAt(lf) * W;
            const float cy = H * 0.5f + clip.params[kParamPosY].valueAt(lf) * H;
            const float a = clip.params[kParamRotation].valueAt(lf) * kDegrees;
            const float hx = dispW * s * 0.5f, hy = dispH * s * 0.5f;
            // Half extents of the box around the rotated rectangle: half sizes 200 and 100 turned
            // by 90 degrees become 100 and 200.
            const float ex = std::fabs(std::cos(a)) * hx + std::fabs(std::sin(a)) * hy;
            const float ey = std::fabs(std::sin(a)) * hx + std::fabs(std::cos(a)) * hy;
            const float box[4][2] = {{cx - ex, cy - ey}, {cx + ex, cy - ey}, {cx - ex, cy + ey}, {cx + ex, cy + ey}};
            std::copy(&box[0][0], &box[0][0] + 8, &corners[0][0]);
        }
        x0 = x1 = corners[0][0];
        y0 = y1 = corners[0][1];
        for (const auto& c : corners) {
            x0 = std::min(x0, c[0]);
            x1 = std::max(x1, c[0]);
            y0 = std::min(y0, c[1]);
            y1 = std::max(y1, c[1]);
        }
    }
    // Has to come before the casts to int below, which are undefined for NaN.
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1)) return whole;
    // Two pixels of margin: the program decides inside or outside per pixel
    // centre in its own float arithmetic.
    constexpr float kMargin = 2.0f;
    const auto clampTo = [](float v, float limit) { return static_cast<int>(std::clamp(v, 0.0f, limit)); };
    const int left = clampTo(std::floor(x0) - kMargin, W), right = clampTo(std::ceil(x1) + kMargin, W);
    const int top = clampTo(std::floor(y0) - kMargin, H), bottom = clampTo(std::ceil(y1) + kMargin, H);
    // Target rows count from the bottom, so the box is turned over: with height 1080, top 100 and
    // bottom 300 become rows 780 to 980.
    TargetBox box{left, targetHeight - bottom, right, targetHeight - top};
    return box.empty() ? TargetBox{} : box;
}

// Reads a clip's ungraded picture back and shrinks it by a whole factor to fit maxWidth.
// glGetTexImage waits for the GPU, so calling it for every frame is costly. An entry with a blit
// framebuffer, as prepareComposition makes, is refused.
bool VideoCompositor::readClipPixels(int clipId, std::vector<uint8_t>& out, int& width, int& height,
                                     int maxWidth) const {
    const auto it = clipCache.find(clipId);
    if (it == clipCache.end()) return false;
    const ClipGPU& e = it->second;
    if (e.rawTexture == 0 || e.width <= 0 || e.height <= 0 || e.blitFbo != 0) return false;
    std::vector<uint8_t> full(static_cast<size_t>(e.width) * static_cast<size_t>(e.height) * 4);
    glBindTexture(GL_TEXTURE_2D, e.rawTexture);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, full.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    const int limit = std::max(1, maxWidth);
    // Rounds up so the result stays within the limit: 1000 wide with a limit of 300 gives f 4 and
    // 250 pixels. Columns and rows that do not fill a block are dropped.
    const int f = std::max(1, (e.width + limit - 1) / limit);
    width = e.width / f;
    height = e.height / f;
    if (f == 1) {
        out = std::move(full);
        return true;
    }
    out.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    const unsigned area = static_cast<unsigned>(f * f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c) {
                unsigned sum = 0;
                for (int by = 0; by < f; ++by)
                    for (int bx = 0; bx < f; ++bx)
                        sum += full[((static_cast<size_t>(y) * f + by) * static_cast<size_t>(e.width) +
                                     static_cast<size_t>(x) * f + bx) * 4 + c];
                out[(static_cast<size_t>(y) * width + x) * 4 + c] = static_cast<uint8_t>(sum / area);
            }
    return true;
}

// Hands out the compositor's own texture, not a copy, with the rows in the order a grade leaves
// them. An entry last used more than two frames ago is refused as out of date.
bool VideoCompositor::gradedClipTexture(int clipId, unsigned& texture, int& width, int& height) const {
    const auto it = clipCache.find(clipId);
    if (it == clipCache.end()) return false;
    const ClipGPU& e = it->second;
    if (e.gradedTexture == 0 || e.gradedWidth <= 0 || e.gradedHeight <= 0 || frameCounter - e.lastUsed > 2)
        return false;
    if (e.gradeNeutral && e.neutralCopyOf != e.rawVersion) return false;  // no picture of this frame made
    texture = e.gradedTexture;
    width = e.gradedWidth;
    height = e.gradedHeight;
    return true;
}

// Finds the projective map H, stored row by row, that takes the four from points to the to points.
// Each pair gives two linear equations in eight unknowns, the ninth being fixed at 1. H is left
// untouched on failure.
bool solveHomography(const double from[4][2], const double to[4][2], double H[9]) {
    double m[8][9];
    for (int i = 0; i < 4; ++i) {
        const double x = from[i][0], y = from[i][1], u = to[i][0], v = to[i][1];
        // Comes from u = (h0 x + h1 y + h2) / (h6 x + h7 y + 1), multiplied out so that the
        // unknowns stand on the left and u on the right. r1 does the same for v.
        const double r0[9] = {x, y, 1, 0, 0, 0, -u * x, -u * y, u};
        const double r1[9] = {0, 0, 0, x, y, 1, -v * x, -v * y, v};
        std::copy(r0, r0 + 9, m[i * 2]);
        std::copy(r1, r1 + 9, m[i * 2 + 1]);
    }
    for (int col = 0; col < 8; ++col) {
        int pivot = col;
        // Dividing by the largest entry limits rounding error and avoids a zero that another row
        // could replace.
        for (int r = col + 1; r < 8; ++r)
            if (std::fabs(m[r][col]) > std::fabs(m[pivot][col])) pivot = r;
        if (std::fabs(m[pivot][col]) < 1e-12) return false;
        if (pivot != col) std::swap(m[pivot], m[col]);
        // Clears the column above and below the pivot, so each row ends with one unknown and no
        // back substitution is needed.
        for (int r = 0; r < 8; ++r) {
            if (r == col) continue;
            const double factor = m[r][col] / m[col][col];
            if (factor == 0) continue;
            for (int c = col; c < 9; ++c) m[r][c] -= factor * m[col][c];
        }
    }
    for (int i = 0; i < 8; ++i) H[i] = m[i][8] / m[i][i];
    H[8] = 1;
    return true;
}
