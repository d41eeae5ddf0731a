// The photo side of the frame update: keeping the Pipeline in step with the
// grade, the preview render (reduced while dragging), the source capture, the
// grade-wide mask, the depth map, the noise analysis, the mask overlay, and the
// grade renderer the video side calls.
#include <algorithm>
#include <memory>

#include <glad/gl.h>

#include "app/app.h"
#include "app/photo_render_math.h"
#include "app/render_target.h"
#include "grade/image_paths.h"
#include "imgui.h"
#include "photo_ui/effects/effect_groups.h"
#include "photo_ui/preview/canvas_tool_state.h"
#include "pipeline/gl_texture.h"
#include "pipeline/global_mask.h"
#include "platform/file_dialog.h"

void App::syncPipeline() {
    pipeline.uploadCurves(grade);
    if (grade.lut.table.empty() || grade.lut.size < 2)
        pipeline.resetLut();
    else
        pipeline.uploadLut(grade.lut.table, grade.lut.size);
    const GlobalMask& m = grade.globalMask;
    if (m.kind == 1 && !m.raster.empty()) pipeline.uploadMask(m.raster.data(), m.rasterWidth, m.rasterHeight);
    maskOverlayDirty = true;
    globalMaskKey.clear();
}

void App::useFilmLookForRender(const GradeState& g, int slot) {
    const FilmLookChoice look = requestFilmLook(g, slot);
    pipeline.filmLookTexture = look.texture;
    pipeline.filmLookSize = look.size;
}

int App::soloMaskIndex() const {
    const CanvasToolState& tools = canvasToolState();
    if (videoMode.active || !tools.masksPanelOpen) return -1;
    // The photo render draws the master grade's masks: while a stack layer's
    // grade is edited, the panel's rows name masks of another grade.
    if (stack.enabled && stack.selected >= 0 && stack.selected < static_cast<int>(stack.images.size())) return -1;
    const LocalAdjustments& local = grade.effects.local;
    const int count = static_cast<int>(local.masks.size());
    if (tools.hoverMask >= 0 && tools.hoverMask < count) return tools.hoverMask;
    if (tools.overlayOn && local.selectedMask >= 0 && local.selectedMask < count) return local.selectedMask;
    return -1;
}

bool App::collectReadback() {
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    if (!pipeline.finishReadback(pixels, w, h, false)) return false;
    scopePicture = std::make_shared<std::vector<uint8_t>>(std::move(pixels));
    scopePictureWidth = w;
    scopePictureHeight = h;
    markScopesDirty();
    return true;
}

void App::estimateNoise() {
    // A stack layer's grade, shown in the panels while the layer is selected,
    // is measured on the layer's own decoded picture.
    if (stack.enabled && stack.selected >= 0 && stack.selected < static_cast<int>(stack.images.size())) {
        StackImage& layer = stack.images[static_cast<size_t>(stack.selected)];
        if (!layer.grade.noiseMeasured && !layer.pixels.empty()) {
            const NoiseEstimate e = estimateNoiseOf(layer.pixels, layer.width, layer.height);
            layer.grade.noiseLumaSigma = e.lumaSigma;
            layer.grade.noiseChromaSigma = e.chromaSigma;
            layer.grade.noiseSnrDb = e.snrDb;
            layer.grade.noiseMeasured = true;
        }
    }
    if (grade.noiseMeasured || sourcePixels.empty()) return;
    const NoiseEstimate e = estimateNoiseOf(sourcePixels, sourcePixelsWidth, sourcePixelsHeight);
    grade.noiseLumaSigma = e.lumaSigma;
    grade.noiseChromaSigma = e.chromaSigma;
    grade.noiseSnrDb = e.snrDb;
    grade.noiseMeasured = true;
}

void App::syncDepthMap() {
    const LocalAdjustments& local = grade.effects.local;
    std::string key = !local.depthFile.empty() ? local.depthFile : "embedded:" + imagePath;
    if (local.depthInvert) key += "|inv";
    if (key == depthKey) return;
    depthKey = key;
    activeDepth = DepthMap{};
    if (local.depthFile.empty()) {
        activeDepth = photoDepth;
    } else if (!readDepthMapFile(local.depthFile, activeDepth)) {
        activeDepth = DepthMap{};
        statusText = "Could not read the depth map " + fileStem(local.depthFile);
    }
    if (local.depthInvert)
        for (uint8_t& v : activeDepth.pixels) v = static_cast<uint8_t>(255 - v);
    CanvasToolState& tools = canvasToolState();
    tools.hasDepth = !activeDepth.pixels.empty() && activeDepth.width > 0 && activeDepth.height > 0;
    tools.depthInfo = tools.hasDepth ? activeDepth.source + " (" + std::to_string(activeDepth.width) + " x " +
                                           std::to_string(activeDepth.height) + ")"
                                     : std::string();
    if (!activeDepth.pixels.empty() && activeDepth.width > 0 && activeDepth.height > 0) {
        uploadTexture(depthTex, GL_R8, GL_RED, activeDepth.width, activeDepth.height, activeDepth.pixels.data());
    } else if (depthTex) {
        glDeleteTextures(1, &depthTex);
        depthTex = 0;
    }
}

void App::openDepthMapDialog() {
    const file_dialog::Result r = file_dialog::openFile({{"Image", "png,jpg,jpeg,tif,tiff,bmp,tga,exr,pgm"}});
    if (r.outcome == file_dialog::Result::Outcome::kUnavailable) statusText = r.error;
    if (!r.chosen()) return;
    gradeTarget()->effects.local.depthFile = r.paths.front();
    needsRedraw = modified = undoPending = true;
}

bool App::renderPhoto() {
    const bool dragging = ImGui::GetCurrentContext() && ImGui::IsMouseDown(ImGuiMouseButton_Left) &&
                          pipeline.sourceWidth > 0;
    if (!dragging && proxyUsed) needsRedraw = true;
    if (!needsRedraw || pipeline.sourceWidth <= 0) return false;

    const int w = pipeline.sourceWidth, h = pipeline.sourceHeight;
    resizePreviewTargets(w, h);
    const float fbScale = ImGui::GetCurrentContext() ? ImGui::GetIO().DisplayFramebufferScale.x : 1.0f;
    const RenderSize size = proxyRenderSize(w, h, dragging, previewZoom, previewShownWidth, fbScale);
    if (size.width != w && (size.width != proxyWidth || size.height != proxyHeight)) {
        deleteTarget(proxyFbo, proxyTex);
        createTarget(proxyFbo, proxyTex, size.width, size.height);
        proxyWidth = size.width;
        proxyHeight = size.height;
    }
    const bool toProxy = size.width != w;
    const unsigned target = toProxy ? proxyFbo : gradedFbo;

    if (!sourceCaptured) {
        // The before view is copied from the source only when it is shown:
        // most renders never need that picture-sized copy.
        beforeViewDue = true;
        sourcePixelsWidth = std::min(w, readbackMaxWidth);
        sourcePixelsHeight = std::min(h, readbackMaxHeight);
        pipeline.readSourcePixels(sourcePixels, sourcePixelsWidth, sourcePixelsHeight);
        globalMaskKey.clear();
        sourceCaptured = true;
    }

    const GlobalMask& mask = grade.globalMask;
    if (mask.active && mask.kind != 0) {
        if (mask.kind == 1) {
            if (globalMaskKey.size() != 1) {
                if (!mask.raster.empty()) pipeline.uploadMask(mask.raster.data(), mask.rasterWidth, mask.rasterHeight);
                globalMaskKey.assign(1, 1);
            }
        } else if (!sourcePixels.empty()) {
            const float aspect = static_cast<float>(w) / static_cast<float>(std::max(h, 1));
            std::vector<uint8_t> key = globalMaskKeyOf(mask, aspect, sourcePixelsWidth, sourcePixelsHeight);
            if (key != globalMaskKey) {
                buildGlobalMaskTexture(pipeline, grade, sourcePixels.data(), sourcePixelsWidth, sourcePixelsHeight,
                                       aspect);
                globalMaskKey = std::move(key);
            }
        }
    }

    pipeline.uploadCurves(grade);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    useFilmLookForRender(grade);
    syncDepthMap();
    pipeline.timeSeconds = 0.0;
    pipeline.framesPerSecond = 25.0;
    pipeline.depthTexture = depthTex;
    renderPhotoGrade(target, size.width, size.height, target);
    proxyUsed = toProxy;
    maskOverlayDirty = true;
    needsRedraw = false;
    return true;
}

void App::renderPhotoGrade(unsigned target, int width, int height, unsigned readFramebuffer) {
    lastSoloMask = soloMaskIndex();
    const auto readBack = [&] {
        pipeline.startReadback(readFramebuffer, width, height, std::min(width, readbackMaxWidth),
                               std::min(height, readbackMaxHeight));
    };
    // The scopes are of the graded picture: while the overlay of a mask is
    // drawn into the render, they read a render without it, made first.
    const bool overlayRead = lastSoloMask >= 0 && readFramebuffer == target;
    if (overlayRead) {
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        pipeline.soloMask = -1;
        pipeline.render(grade, width, height, photoTime);
        readBack();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    pipeline.soloMask = lastSoloMask;
    pipeline.render(grade, width, height, photoTime);
    pipeline.soloMask = -1;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!overlayRead) readBack();
}

void App::buildMaskOverlay() {
    const GlobalMask& m = grade.globalMask;
    if (!m.active || !m.maskView || !maskOverlayDirty) return;
    maskOverlayDirty = false;
    const bool painted = m.kind == 1;
    const std::vector<uint8_t>& raster = painted ? m.raster : pipeline.maskRaster;
    const int w = painted ? m.rasterWidth : pipeline.maskRasterWidth;
    const int h = painted ? m.rasterHeight : pipeline.maskRasterHeight;
    if (raster.empty() || w <= 0 || h <= 0 || raster.size() < static_cast<size_t>(w) * h) return;
    int ow = 0, oh = 0;
    const std::vector<uint8_t> overlay = maskOverlayPixels(raster, w, h, readbackMaxWidth, readbackMaxHeight, ow, oh);
    uploadTexture(maskOverlayTex, GL_RGBA8, GL_RGBA, ow, oh, overlay.data());
}

unsigned App::renderGradeForVideo(unsigned frameFbo, int width, int height, int64_t frame, bool toTarget,
                                  unsigned targetFbo) {
    lendPipelineSourceToVideo();
    GradeState copy = grade;
    copy.globalMask.active = false;
    copy.globalMask.maskView = false;
    // A neutral grade changes no byte: the preview's picture is copied rather
    // than graded (the export leaves such a grade out on its own side), and
    // the frame is turned over into the Pipeline's source only when a panel
    // reads it.
    const bool neutralPreview = !toTarget && !gradeHasEffects(copy);
    if (neutralPreview) pipeline.deferSourceFromFramebuffer(frameFbo, width, height);
    else pipeline.setSourceFromFramebuffer(frameFbo, width, height);
    // The before view and a neutral preview are the frame as it stands, both
    // bottom row first like the frame: straight copies of it.
    if (!toTarget) {
        resizePreviewTargets(width, height);
        sizeBeforeView();
        copyTarget(frameFbo, ungradedFbo, width, height);
        beforeViewDue = false;
        sourceCaptured = true;
    }
    // A frame that carries an editing aid (the overlay of the mask being
    // edited) is for the viewer only: the preview grades the same frame
    // without it just before, for the scopes.
    const bool forScopes = !toTarget && videoMode.previewCompositor.maskViewIndex < 0;
    if (neutralPreview) {
        copyTarget(frameFbo, gradedFbo, width, height);
        if (forScopes) readBackPreviewForScopes(gradedFbo, width, height);
        return gradedFbo;
    }
    pipeline.uploadCurves(copy);
    pipeline.depthTexture = 0;
    const double rate = videoFrameRate ? videoFrameRate() : 25.0;
    pipeline.timeSeconds = static_cast<double>(frame) / std::max(rate, 0.001);
    pipeline.framesPerSecond = rate;
    const unsigned fbo = toTarget ? targetFbo : gradedFbo;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, width, height);
    useFilmLookForRender(copy);
    pipeline.render(copy, width, height, static_cast<float>(frame));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (forScopes) readBackPreviewForScopes(gradedFbo, width, height);
    return fbo;
}

bool App::renderGradeToPixels(const GradeState& g, std::vector<uint8_t>& out, int width, int height) {
    if (pipeline.sourceWidth < 1 || width < 1 || height < 1) return false;
    // A tall picture asks grabs of a fixed width for a height that grows with
    // its aspect: refuse what the context cannot hold rather than read back
    // pixels that were never rendered.
    int largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    if (width > largest || height > largest) return false;
    unsigned texture = 0, framebuffer = 0;
    allocRgbaTarget(framebuffer, texture, width, height, kInitialSampling);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
        return false;
    }

    pipeline.uploadCurves(g);
    useFilmLookForRender(g);
    pipeline.soloMask = -1;
    pipeline.render(g, width, height, photoTime);

    out.resize(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    flipRowsInPlace(out, width, height);
    return true;
}
