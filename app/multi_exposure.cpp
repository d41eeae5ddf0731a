// The multi-exposure stack on the App: adding and removing layers, and the
// composite that replaces the plain photo render while the stack is on.
#include <cmath>

#include <glad/gl.h>

#include "app/app.h"
#include "grade/image_decode.h"
#include "grade/image_paths.h"
#include "pipeline/gl_texture.h"
#include "platform/parallel_for.h"
#include "platform/file_dialog.h"

namespace {

// Needs a current GL context. The caller owns the texture, which removeStackImage later deletes.
// The pixels must be RGBA, width times height of them.
unsigned makeLayerTexture(const StackImage& image) {
    unsigned tex = 0;
    uploadTexture(tex, GL_RGBA8, GL_RGBA, image.width, image.height, image.pixels.data());
    return tex;
}

// A layer target: black border outside the picture, RGBA8 at the composite size.
void allocLayerTarget(unsigned& fbo, unsigned& tex, int w, int h) {
    const float black[4] = {0, 0, 0, 1};
    // Samples outside the picture return opaque black, so a layer that is moved, turned or shrunk
    // gets black around it and not smeared edge pixels.
    allocRgbaTarget(fbo, tex, w, h, {.wrap = GL_CLAMP_TO_BORDER, .border = black});
}

// The handles are zeroed after deletion, so calling this again does nothing.
void deleteIf(unsigned& fbo, unsigned& tex) {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (tex) glDeleteTextures(1, &tex);
    fbo = tex = 0;
}

}  // namespace

// Decoding is spread over threads, but the textures are made here, on the calling thread, because
// GL calls need its context. A picture that fails is reported and skipped while the others are
// still added.
void App::addImagesToStack(const std::vector<std::string>& paths) {
    std::vector<ImageData> decoded =
        decodeStackPictures(paths, workerCount(), [](const std::string& p) { return decodeImage(p, nullptr); });
    for (size_t i = 0; i < paths.size(); ++i) {
        ImageData& picture = decoded[i];
        if (!picture.ok) {
            statusText = "Load failed: " + picture.error;
            continue;
        }
        StackImage image;
        image.path = paths[i];
        image.name = fileStem(paths[i]);
        image.width = picture.width;
        image.height = picture.height;
        image.pixels = std::move(picture.pixels);
        StackLayerTargets targets;
        // Without a context the layer gets no texture here, and renderStackComposite passes over
        // layers that have none.
        if (glContext) targets.sourceTex = makeLayerTexture(image);
        stack.images.push_back(std::move(image));
        // images and targets are parallel arrays: the same index must mean the same layer in both,
        // so they grow and shrink together.
        stack.targets.push_back(targets);
    }
    if (!stack.images.empty()) {
        stack.enabled = true;
        if (stack.selected < 0) stack.selected = -1;
    }
    // The captured source no longer matches the stack; renderStackComposite sets this again after
    // making a new composite.
    sourceCaptured = false;
    needsRedraw = true;
}

void App::addStackImagesDialog() {
    const file_dialog::Result r = file_dialog::openFiles({{"Images", allImageExtensionList()}});
    if (r.outcome == file_dialog::Result::Outcome::kUnavailable) statusText = r.error;
    if (r.chosen()) addImagesToStack(r.paths);
}

// An empty list means "ask the user", and the file dialog is posted rather than opened inside this
// call.
void App::addStackImages(const std::vector<std::string>& paths) {
    if (paths.empty()) post([this] { addStackImagesDialog(); });
    else addImagesToStack(paths);
}

// An index out of range is ignored. The GL objects must go before the entry is erased, since the
// entry holds their only handles here.
void App::removeStackImage(int index) {
    if (index < 0 || index >= static_cast<int>(stack.images.size())) return;
    StackLayerTargets& t = stack.targets[static_cast<size_t>(index)];
    if (glContext) {
        deleteIf(t.gradedFbo, t.gradedTex);
        deleteIf(t.transformFbo, t.transformTex);
        if (t.sourceTex) glDeleteTextures(1, &t.sourceTex);
    }
    stack.images.erase(stack.images.begin() + index);
    stack.targets.erase(stack.targets.begin() + index);
    // Keeps the selection within the shorter list: with three layers and the last selected,
    // removing it moves the selection from 2 to 1. Removing the only layer gives -1, meaning none.
    stack.selected = std::clamp(stack.selected, -1, static_cast<int>(stack.images.size()) - 1);
    needsRedraw = true;
}

void App::clearStack() {
    // Goes from the end so that the remaining indices stay valid as the arrays shrink.
    for (int i = static_cast<int>(stack.images.size()) - 1; i >= 0; --i) removeStackImage(i);
    stack.enabled = false;
    needsRedraw = true;
}

// Grades each visible layer into its own target, places it if needed, blends it into the
// composite, then renders the master grade on the result. The first visible layer sets the size
// for all. Returns false when no layer could be drawn, before the master grade is touched.
bool App::renderStackComposite() {
    const StackImage* first = nullptr;
    for (const StackImage& image : stack.images)
        if (image.visible && image.width > 0) {
            first = &image;
            break;
        }
    if (!first || first->height < 1) return false;
    const int W = first->width, H = first->height;
    resizePreviewTargets(W, H);
    if (W != compositeWidth || H != compositeHeight) {
        compositeWidth = W;
        compositeHeight = H;
        for (int i = 0; i < 2; ++i)
            allocRgbaTarget(compositeFbos[i], compositeTextures[i], W, H, {.wrap = GL_REPEAT});
    }

    // count is the number of layers blended so far; current tells which of the two composite
    // buffers holds the result.
    int count = 0, current = 0;
    for (size_t d = 0; d < stack.images.size(); ++d) {
        const StackImage& image = stack.images[d];
        StackLayerTargets& t = stack.targets[d];
        if (!image.visible || !t.sourceTex) continue;
        // Targets are made on first use and again when the composite size changes, not on every
        // redraw.
        if (!t.gradedFbo || t.width != W || t.height != H) {
            allocLayerTarget(t.gradedFbo, t.gradedTex, W, H);
            allocLayerTarget(t.transformFbo, t.transformTex, W, H);
            t.width = W;
            t.height = H;
        }
        // The pipeline is shared by all layers and the master, so its source and curves are set
        // again for each one.
        pipeline.sourceWidth = image.width;
        pipeline.sourceHeight = image.height;
        pipeline.sourceTexture = t.sourceTex;
        pipeline.uploadCurves(image.grade);
        glViewport(0, 0, W, H);
        glBindFramebuffer(GL_FRAMEBUFFER, t.gradedFbo);
        useFilmLookForRender(image.grade, static_cast<int>(d));
        pipeline.depthTexture = 0;
        pipeline.render(image.grade, W, H, photoTime);

        unsigned result = t.gradedTex;
        const bool placed = image.moveX != 0 || image.moveY != 0 || image.scale != 1 || image.rotate != 0 ||
                            image.flipH || image.flipV;
        if (placed) {
            glBindFramebuffer(GL_FRAMEBUFFER, t.transformFbo);
            glViewport(0, 0, W, H);
            glUseProgram(transformProgram);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, t.gradedTex);
            glUniform1i(xfTexLoc, 0);
            const float a = image.rotate * 3.1415927f / 180.0f;
            // The matrix maps output positions back to the layer, so the scale is inverted: a
            // scale of 2 gives 0.5. A scale within 0.001 of zero counts as 1, which avoids
            // dividing by it.
            const float S = std::fabs(image.scale) > 0.001f ? 1.0f / image.scale : 1.0f;
            // Column by column, as GL_FALSE expects. For 90 degrees at scale 2 this is about {0,
            // -0.5, 0.5, 0}.
            const float m[4] = {S * std::cos(a), -S * std::sin(a), S * std::sin(a), S * std::cos(a)};
            glUniformMatrix2fv(xfInvRSLoc, 1, GL_FALSE, m);
            glUniform2f(xfShiftLoc, image.moveX, image.moveY);
            glUniform2f(xfFlipLoc, image.flipH ? -1.0f : 1.0f, image.flipV ? -1.0f : 1.0f);
            glBindVertexArray(displayQuadVao);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            result = t.transformTex;
        }

        // The first layer has nothing to blend with and is copied as it is; both buffers have the
        // same size, so GL_NEAREST copies pixel for pixel.
        if (count == 0) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, placed ? t.transformFbo : t.gradedFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, compositeFbos[0]);
            glBlitFramebuffer(0, 0, W, H, 0, 0, W, H, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            count = 1;
            current = 0;
        } else {
            // A texture must not be read while it is being drawn to, so the two buffers swap roles
            // with each layer.
            const int next = 1 - current;
            glBindFramebuffer(GL_FRAMEBUFFER, compositeFbos[next]);
            glViewport(0, 0, W, H);
            glUseProgram(blendProgram);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, compositeTextures[current]);
            glUniform1i(blendAccumLoc, 0);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, result);
            glUniform1i(blendNewLoc, 1);
            glUniform1i(blendModeLoc, stack.blendMode);
            // Mode 0 uses the weights of a running average: 1/2 for the second layer and 1/3 for
            // the third, so that three layers count a third each. The other modes get full
            // strength.
            glUniform1f(blendAlphaLoc, stack.blendMode != 0 ? 1.0f : 1.0f / static_cast<float>(count + 1));
            glBindVertexArray(displayQuadVao);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            // Unit 1 was active for the new layer; later texture calls that do not choose a unit
            // would otherwise land there.
            glActiveTexture(GL_TEXTURE0);
            ++count;
            current = next;
        }
        glBindVertexArray(0);
        glUseProgram(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    if (count == 0) return false;

    // The composite becomes the source, and its ungraded copy is taken before the master grade is
    // rendered.
    pipeline.setSourceFromFramebuffer(compositeFbos[current], W, H);
    sizeBeforeView();
    pipeline.blitSource(ungradedFbo);
    beforeViewDue = false;
    sourceCaptured = true;

    // The layers loaded their own curves, so the master's must be uploaded again.
    pipeline.uploadCurves(grade);
    glViewport(0, 0, W, H);
    useFilmLookForRender(grade);
    pipeline.timeSeconds = 0;
    pipeline.framesPerSecond = 25;
    pipeline.depthTexture = 0;
    unsigned readFbo = gradedFbo;
    // With a layer selected, its graded picture from before placement is handed over as the read
    // buffer; otherwise, or if that layer has no target yet, the master's own is used.
    if (stack.selected >= 0 && stack.selected < static_cast<int>(stack.targets.size()) &&
        stack.targets[static_cast<size_t>(stack.selected)].gradedFbo)
        readFbo = stack.targets[static_cast<size_t>(stack.selected)].gradedFbo;
    renderPhotoGrade(gradedFbo, W, H, readFbo);
    return true;
}
