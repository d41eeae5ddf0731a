// One frame of a timeline on the GPU: the layer order, which clip of each
// track is drawn, and how transitions, track mattes and adjustment layers
// interleave with ordinary layers on the two accumulators.
#include <algorithm>
#include <cmath>
#include <vector>

#include <glad/gl.h>

#include "pipeline/pipeline.h"
#include "render/video_compositor.h"
#include "timeline/keys/easing.h"
#include "timeline/timeline.h"

namespace {

struct ActiveTransition {
    const Transition* transition = nullptr;
    const Clip* a = nullptr;
    const Clip* b = nullptr;
    int32_t trackA = -1, trackB = -1;
    int32_t topTrack = -1;
    int64_t first = 0, end = 0;
};

bool isDrawnVideoTrack(const Track& track) { return track.visible && track.kind == kTrackVideo; }

const Clip* firstClipAt(const Track& track, int64_t frame, bool adjustmentsToo) {
    for (const Clip& clip : track.clips)
        if (clip.start <= frame && frame < clip.start + clip.length && (adjustmentsToo || !clip.adjustment))
            return &clip;
    return nullptr;
}

void clearTarget(unsigned framebuffer, int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
}

TargetBox unionOf(const TargetBox& a, const TargetBox& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Transitions whose every output pixel is made of the two sides at that very
// pixel (and is transparent where both are): they cover what their sides cover.
bool transitionStaysInPlace(int type) { return type == 0 || type == 2 || type == 3; }

int uniform(unsigned program, const char* name) { return glGetUniformLocation(program, name); }

// Binds first on unit 0 and second on unit 1 to the program's two samplers.
void bindPair(unsigned program, const char* firstName, unsigned first, const char* secondName, unsigned second) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, first);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, second);
    glUniform1i(uniform(program, firstName), 0);
    glUniform1i(uniform(program, secondName), 1);
}

// The bottom clip of the frame, when it can be drawn straight into the
// accumulator: the first layer of any drawn track at the frame, in no
// transition, a media picture in normal blend at full opacity, with no fade,
// transform, parent, mask, matte, key, pin or crop. A media layer's coverage
// is its opacity, so such a layer drawn over the cleared canvas leaves its own
// bytes there; drawing it in place skips the clear, the work target and the
// blend, and the layers above are drawn over it as usual. alone tells whether
// it makes the whole frame. Whether it also covers the whole canvas is known
// once its picture is prepared (see coversCanvas).
const Clip* baseOpaqueCandidate(const Timeline& timeline, int64_t frame,
                                const std::vector<ActiveTransition>& transitions, size_t& trackIndex, bool& alone) {
    const Clip* found = nullptr;
    alone = transitions.empty();
    for (size_t i = 0; i < timeline.tracks.size(); ++i) {
        const Track& track = timeline.tracks[i];
        if (!isDrawnVideoTrack(track)) continue;
        const Clip* clip = firstClipAt(track, frame, true);
        const bool adjusts = timeline.adjustmentClipAt(track, frame) != nullptr;
        if (!clip && !adjusts) continue;
        if (found) {
            alone = false;
            break;
        }
        if (adjusts) return nullptr;
        found = clip;
        trackIndex = i;
    }
    if (!found) return nullptr;
    for (const ActiveTransition& at : transitions) {
        const auto below = [&](int32_t t) { return t < 0 || static_cast<size_t>(t) <= trackIndex; };
        if (below(at.trackA) || below(at.trackB) || below(at.topTrack)) return nullptr;
    }
    const Clip& c = *found;
    const Track& track = timeline.tracks[trackIndex];
    if (track.opacity < 1.0f || track.parent != 0) return nullptr;
    if (c.adjustment || c.comp != 0 || c.gfx->kind != kGraphicsNone || c.blend != 0 || c.matte != 0 || c.pinOn ||
        c.key.on || c.maskShape > 0 || !c.masks.empty() || c.parent != 0 || c.grade->crop.active)
        return nullptr;
    const int64_t lf = frame - c.start;
    if ((c.fadeIn > 0 && lf < c.fadeIn) || (c.fadeOut > 0 && lf >= c.length - c.fadeOut)) return nullptr;
    if (c.params[kParamOpacity].valueAt(lf) < 1.0f || c.params[kParamPosX].valueAt(lf) != 0.0f ||
        c.params[kParamPosY].valueAt(lf) != 0.0f || c.params[kParamScale].valueAt(lf) != 1.0f ||
        c.params[kParamRotation].valueAt(lf) != 0.0f)
        return nullptr;
    return found;
}

// The size at which the layer program shows an untransformed picture.
void displayedSize(const Timeline& timeline, const Clip& clip, int pictureWidth, int pictureHeight, int width,
                   int height, float& dispW, float& dispH) {
    const float W = static_cast<float>(width), H = static_cast<float>(height);
    dispW = W;
    dispH = H;
    if (clip.fit == kFitStretch) return;
    const float sw = static_cast<float>(clip.srcW > 0 ? clip.srcW : pictureWidth);
    const float sh = static_cast<float>(clip.srcH > 0 ? clip.srcH : pictureHeight);
    const float par = clip.graded ? std::clamp(clip.grade->dist.anamorphic, 0.25f, 4.0f) : 1.0f;
    const float swp = sw * par;
    float k = 0;
    if (clip.fit == kFitFill)
        k = std::max(H / sh, W / swp);
    else if (clip.fit == kFitOriginal)
        k = W / static_cast<float>(std::max(1, timeline.width));
    else
        k = std::min(H / sh, W / swp);
    dispW = swp * k;
    dispH = sh * k;
}

// Whether the untransformed picture reaches every pixel centre of the canvas:
// the centre half a pixel in from each edge samples inside [0, 1] once the
// displayed size is at least the canvas size less one pixel; half a pixel of
// that is kept as margin.
bool coversCanvas(float dispW, float dispH, int width, int height) {
    return dispW >= static_cast<float>(width) - 0.5f && dispH >= static_cast<float>(height) - 0.5f;
}

// Whether each pixel centre falls on a texel centre of a picture the size of
// the canvas, so the layer program samples each texel as it is.
bool texelPerPixel(float dispW, float dispH, int pictureWidth, int pictureHeight, int width, int height) {
    return pictureWidth == width && pictureHeight == height && std::fabs(dispW - static_cast<float>(width)) < 1e-3f &&
           std::fabs(dispH - static_cast<float>(height)) < 1e-3f;
}

}  // namespace

bool VideoCompositor::copyProgramReady() {
    if (copyProgram == 0 && !copyProgramTried) {
        copyProgramTried = true;
        copyProgram = linkProgram(sources.copy, "copy");
    }
    return copyProgram != 0;
}

bool VideoCompositor::copyPicture(unsigned picture, bool rowsBottomFirst, unsigned target) {
    if (!copyProgramReady()) return false;
    drawFullScreen(copyProgram, target);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, picture);
    glUniform1i(uniform(copyProgram, "uTex"), 0);
    glUniform1i(uniform(copyProgram, "uFlip"), rowsBottomFirst ? 1 : 0);
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    return true;
}

const Clip* VideoCompositor::trackClipAtFrame(int trackIndex) const {
    if (!currentTimeline || trackIndex < 0 || trackIndex >= static_cast<int>(currentTimeline->tracks.size()))
        return nullptr;
    const Track& track = currentTimeline->tracks[static_cast<size_t>(trackIndex)];
    if (!isDrawnVideoTrack(track)) return nullptr;
    return firstClipAt(track, currentFrame, false);
}

void VideoCompositor::drawFullScreen(unsigned program, unsigned target) {
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, targetWidth, targetHeight);
    glDisable(GL_BLEND);
    glUseProgram(program);
}

bool VideoCompositor::partOfTarget(const TargetBox* region) const {
    return region && (region->x0 > 0 || region->y0 > 0 || region->x1 < targetWidth || region->y1 < targetHeight);
}

void VideoCompositor::scissorTo(const TargetBox* region) {
    if (!region) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(region->x0, region->y0, region->x1 - region->x0, region->y1 - region->y0);
}

void VideoCompositor::blendInto(unsigned layerTexture, int blendMode, float opacity, bool keepAlpha,
                                int& accumulator, const TargetBox* region) {
    // A layer transparent everywhere leaves every pixel of the canvas as it is.
    if (region && region->empty()) return;
    const bool part = partOfTarget(region);
    const int other = 1 - accumulator;
    drawFullScreen(blendProgram, accFbo[other]);
    bindPair(blendProgram, "uAcc", accTex[accumulator], "uLay", layerTexture);
    glUniform1i(uniform(blendProgram, "uMode"), blendMode);
    glUniform1f(uniform(blendProgram, "uOpacity"), opacity);
    glUniform1i(uniform(blendProgram, "uKeepAlpha"), keepAlpha ? 1 : 0);
    glBindVertexArray(vao);
    scissorTo(part ? region : nullptr);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glActiveTexture(GL_TEXTURE0);
    if (!part) {
        accumulator = other;
        return;
    }
    // Outside the region the layer is transparent, so the canvas there is the
    // one below as it stands: the blended part goes back into it.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, accFbo[other]);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, accFbo[accumulator]);
    glBlitFramebuffer(region->x0, region->y0, region->x1, region->y1, region->x0, region->y0, region->x1, region->y1,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    scissorTo(nullptr);
}

void VideoCompositor::blendLayer(unsigned layerTexture, int blendMode, float opacity, int& accumulator) {
    blendInto(layerTexture, blendMode, opacity, false, accumulator);
}

void VideoCompositor::applyAdjustmentLayer(const Timeline& timeline, const Track& track, const Clip& clip,
                                           int64_t frame, int& accumulator, Pipeline& pipeline,
                                           const GradePreparer& preparer) {
    if (!clip.graded) return;
    GradeState grade = clip.gradeAt(frame - clip.start);
    if (gradeLeftOut(grade, -1)) {
        turnRows(accTex[accumulator], targetWidth, targetHeight, adjFbo);
        ++counters.neutralGrades;
    } else {
        gradeInto(pipeline, grade, accTex[accumulator], targetWidth, targetHeight, adjFbo, frame, timeline.fps(),
                  gradeIdBase + clip.id + 1000, -1, preparer);
    }
    drawLayer(timeline, clip, frame, adjTex, false, 0, targetWidth, targetHeight, true, workFbo[0]);
    // Colours change, the coverage below stays.
    blendInto(workTex[0], 0, track.opacity, true, accumulator);
}

unsigned VideoCompositor::renderFrame(const Timeline& timeline, int64_t frame, int width, int height,
                                      const FrameProvider& provider, Pipeline& pipeline,
                                      const GradePreparer& preparer, bool* complete) {
    if (width < 2 || height < 2 || !ensurePrograms()) return 0;
    ++frameCounter;
    ensureTargets(width, height);
    refWidth = timeline.width;
    currentTimeline = &timeline;
    currentFrame = frame;
    bool allExact = true;
    const double fps = timeline.fps();

    const auto finish = [&](int accumulator) {
        glBindVertexArray(0);
        glUseProgram(0);
        glActiveTexture(GL_TEXTURE0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        accIndex = accumulator;
        if (complete) *complete = allExact;
        return accFbo[accIndex];
    };
    const auto clearCanvas = [&] {
        glBindFramebuffer(GL_FRAMEBUFFER, accFbo[0]);
        glViewport(0, 0, width, height);
        if (timeline.compId != 0) {
            const float a = std::clamp(timeline.background[3], 0.0f, 1.0f);
            glClearColor(timeline.background[0] * a, timeline.background[1] * a, timeline.background[2] * a, a);
        } else {
            glClearColor(0, 0, 0, 1);
        }
        glClear(GL_COLOR_BUFFER_BIT);
    };

    std::vector<ActiveTransition> transitions;
    for (const Transition& transition : timeline.transitions) {
        ActiveTransition at;
        at.transition = &transition;
        if (!timeline.transitionSpan(transition, at.first, at.end, &at.trackA, &at.trackB)) continue;
        if (frame < at.first || frame >= at.end) continue;
        at.a = timeline.findClip(transition.a);
        at.b = timeline.findClip(transition.b);
        at.topTrack = std::max(at.trackA, at.trackB);
        transitions.push_back(at);
    }

    const TargetBox whole{0, 0, width, height};
    const auto boxOf = [&](const Clip& clip, const ClipGPU* entry) {
        return entry ? layerBox(timeline, clip, frame, *entry) : TargetBox{};
    };

    int acc = 0;
    size_t firstTrack = 0;
    size_t baseIndex = 0;
    bool alone = false;
    if (const Clip* base = directDraw ? baseOpaqueCandidate(timeline, frame, transitions, baseIndex, alone) : nullptr) {
        const Track& baseTrack = timeline.tracks[baseIndex];
        ClipGPU* entry = nullptr;
        const bool prepared = prepareClip(*base, frame, fps, provider, pipeline, preparer, allExact, entry);
        if (!prepared) {
            clearCanvas();
        } else if (float dispW = 0, dispH = 0;
                   displayedSize(timeline, *base, entry->width, entry->height, width, height, dispW, dispH),
                   coversCanvas(dispW, dispH, width, height)) {
            // A neutral grade's picture is the raw one as it stands.
            const bool fromGraded = base->graded && !entry->gradeNeutral;
            if (base->graded && base->id == gradedPictureClipId) gradedPicture(*entry);
            if (texelPerPixel(dispW, dispH, entry->width, entry->height, width, height) &&
                copyPicture(fromGraded ? entry->gradedTexture : entry->rawTexture, fromGraded, accFbo[0])) {
                if (alone) ++counters.texelCopies;
            } else {
                drawClip(timeline, baseTrack, *base, frame, entry, pipeline, preparer, accFbo[0]);
            }
            ++(alone ? counters.directDraws : counters.baseDraws);
        } else {
            clearCanvas();
            const TargetBox box = boxOf(*base, entry);
            if (!box.empty()) drawClip(timeline, baseTrack, *base, frame, entry, pipeline, preparer, workFbo[0], &box);
            blendInto(workTex[0], base->blend, baseTrack.opacity, false, acc, &box);
        }
        if (alone) return finish(acc);
        firstTrack = baseIndex + 1;
    } else {
        clearCanvas();
    }

    std::vector<int32_t> linkedIds;
    for (const Track& track : timeline.tracks)
        if (track.parent != 0) linkedIds.push_back(track.parent);

    std::vector<int32_t> matteIds;
    for (size_t i = 0; i < timeline.tracks.size(); ++i) {
        if (!isDrawnVideoTrack(timeline.tracks[i])) continue;
        const Clip* clip = firstClipAt(timeline.tracks[i], frame, false);
        if (!clip || clip->matte == 0) continue;
        if (const Clip* matte = trackClipAtFrame(static_cast<int>(i) + 1)) matteIds.push_back(matte->id);
    }
    auto contains = [](const std::vector<int32_t>& ids, int32_t id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };

    // Prepares a clip drawn as one side of a transition or as a matte; null
    // when it cannot be prepared (its side is then transparent).
    auto prepareSide = [&](const Clip* clip, int32_t trackIndex) -> ClipGPU* {
        ClipGPU* entry = nullptr;
        const bool usable = clip && trackIndex >= 0 && trackIndex < static_cast<int32_t>(timeline.tracks.size()) &&
                            timeline.tracks[static_cast<size_t>(trackIndex)].visible;
        if (usable && prepareClip(*clip, frame, fps, provider, pipeline, preparer, allExact, entry)) return entry;
        return nullptr;
    };
    // Draws a prepared side over region of a work target, or clears it there.
    auto drawSide = [&](const Clip* clip, int32_t trackIndex, ClipGPU* entry, unsigned target,
                        const TargetBox& region) {
        const TargetBox* part = partOfTarget(&region) ? &region : nullptr;
        if (entry) {
            drawClip(timeline, timeline.tracks[static_cast<size_t>(trackIndex)], *clip, frame, entry, pipeline,
                     preparer, target, part);
            return;
        }
        scissorTo(part);
        clearTarget(target, width, height);
        scissorTo(nullptr);
    };

    for (size_t t = firstTrack; t < timeline.tracks.size(); ++t) {
        const Track& track = timeline.tracks[t];
        if (!isDrawnVideoTrack(track)) continue;
        if (const Clip* adjustment = timeline.adjustmentClipAt(track, frame)) {
            if (!contains(linkedIds, track.id))
                applyAdjustmentLayer(timeline, track, *adjustment, frame, acc, pipeline, preparer);
            continue;
        }

        bool inTransition = false;
        const Clip* own = firstClipAt(track, frame, true);
        for (const ActiveTransition& at : transitions) {
            if (own && ((at.a && at.a->id == own->id) || (at.b && at.b->id == own->id))) inTransition = true;
            if (at.topTrack != static_cast<int32_t>(t)) continue;
            const Transition& tr = *at.transition;
            ClipGPU* sideA = prepareSide(at.a, at.trackA);
            ClipGPU* sideB = prepareSide(at.b, at.trackB);
            const TargetBox region =
                boundedLayers && transitionStaysInPlace(tr.type)
                    ? unionOf(sideA ? boxOf(*at.a, sideA) : TargetBox{}, sideB ? boxOf(*at.b, sideB) : TargetBox{})
                    : whole;
            if (region.empty()) continue;  // both sides transparent: so is their transition
            drawSide(at.a, at.trackA, sideA, workFbo[0], region);
            drawSide(at.b, at.trackB, sideB, workFbo[1], region);
            const float p = ease(tr.ease, static_cast<float>(frame - at.first + 0.5) /
                                              static_cast<float>(std::max<int64_t>(1, at.end - at.first)));
            drawFullScreen(transitionProgram, workFbo[2]);
            bindPair(transitionProgram, "uA", workTex[0], "uB", workTex[1]);
            glUniform1i(uniform(transitionProgram, "uType"), tr.type);
            glUniform1i(uniform(transitionProgram, "uRev"), tr.reverse ? 1 : 0);
            glUniform1f(uniform(transitionProgram, "uP"), p);
            glUniform1f(uniform(transitionProgram, "uAngle"), tr.angle);
            glUniform1f(uniform(transitionProgram, "uSoft"), tr.softness);
            glUniform3f(uniform(transitionProgram, "uColor"), tr.color[0], tr.color[1], tr.color[2]);
            glUniform2f(uniform(transitionProgram, "uCenter"), tr.cx, tr.cy);
            glUniform2f(uniform(transitionProgram, "uCanvas"), static_cast<float>(width), static_cast<float>(height));
            glBindVertexArray(vao);
            scissorTo(partOfTarget(&region) ? &region : nullptr);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            scissorTo(nullptr);
            glActiveTexture(GL_TEXTURE0);
            blendInto(workTex[2], at.b ? at.b->blend : 0, track.opacity, false, acc, &region);
        }

        if (!own || inTransition || contains(matteIds, own->id)) continue;
        ClipGPU* entry = nullptr;
        if (!prepareClip(*own, frame, fps, provider, pipeline, preparer, allExact, entry)) continue;
        const Clip* matte = own->matte != 0 ? trackClipAtFrame(static_cast<int>(t) + 1) : nullptr;
        ClipGPU* matteEntry = matte ? prepareSide(matte, static_cast<int32_t>(t) + 1) : nullptr;
        // The matte only takes away: the layer covers no more than it did.
        const TargetBox box = boxOf(*own, entry);
        if (box.empty()) continue;
        const TargetBox* part = partOfTarget(&box) ? &box : nullptr;
        drawClip(timeline, track, *own, frame, entry, pipeline, preparer, workFbo[0], part);
        unsigned layer = workTex[0];
        if (matte) {
            drawSide(matte, static_cast<int32_t>(t) + 1, matteEntry, workFbo[1], box);
            drawFullScreen(matteProgram, workFbo[2]);
            bindPair(matteProgram, "uLay", workTex[0], "uMatte", workTex[1]);
            glUniform1i(uniform(matteProgram, "uMode"), own->matte);
            glBindVertexArray(vao);
            scissorTo(part);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            scissorTo(nullptr);
            glActiveTexture(GL_TEXTURE0);
            layer = workTex[2];
        }
        blendInto(layer, own->blend, track.opacity, false, acc, &box);
    }

    return finish(acc);
}
