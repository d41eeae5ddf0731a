// Picture export at full size, and off-screen renders of any grade.
#include <glad/gl.h>

#include "app/app.h"
#include "app/photo_render_math.h"
#include "grade/image_paths.h"
#include "grade/image_write.h"

void App::exportImage(const std::string& path) {
    // A RAW file's embedded preview alone is not the picture: nothing to export yet.
    if (pipeline.sourceWidth <= 0 || sourceIsPreview) {
        statusText = "No image to export";
        return;
    }
    if (targetWidth <= 0 || targetHeight <= 0) {
        statusText = "Export failed: invalid FBO";
        return;
    }
    int W = targetWidth, H = targetHeight;
    std::vector<uint8_t> pixels(static_cast<size_t>(W) * H * 4, 0);

    // The graded target holds the export picture unless the last render showed
    // a mask alone or went to the reduced target.
    if (lastSoloMask >= 0 || proxyUsed) {
        pipeline.uploadCurves(grade);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, gradedFbo);
        useFilmLookForRender(grade);
        pipeline.soloMask = -1;
        pipeline.depthTexture = depthTex;
        pipeline.render(grade, W, H, photoTime);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        needsRedraw = true;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gradedFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    flipRowsInPlace(pixels, W, H);

    if (grade.crop.active) {
        const CropRect r = cropRectOf(grade.crop, W, H);
        std::vector<uint8_t> cropped(static_cast<size_t>(r.width) * r.height * 4);
        for (int y = 0; y < r.height; ++y)
            std::copy_n(&pixels[((static_cast<size_t>(r.y) + y) * W + r.x) * 4], static_cast<size_t>(r.width) * 4,
                        &cropped[static_cast<size_t>(y) * r.width * 4]);
        pixels.swap(cropped);
        W = r.width;
        H = r.height;
    }

    ImageWriteOptions options;
    options.format = exportFormat;
    options.quality = jpegQuality;
    options.width = exportWidth;
    options.height = exportHeight;
    if (exportWidth <= 0 || exportHeight <= 0) options.width = options.height = 0;
    statusText = writeImageFile(path, pixels, W, H, options) ? "Exported: " + fileStem(path) : "Export failed!";
}

