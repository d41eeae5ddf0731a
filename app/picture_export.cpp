// Picture export at full size, and off-screen renders of any grade.
#include <glad/gl.h>

#include "app/app.h"
#include "app/photo_render_math.h"
#include "app/render_target.h"
#include "grade/image_paths.h"
#include "grade/image_write.h"

void App::exportImage(const std::string& path) {
    // The photo's own picture, also when the video editor graded frames last.
    if (photoPictureAside()) {
        takeBackPipelineSource();
        renderPhoto();
    }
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
    // Nothing draws the before view while the export runs: a picture it holds
    // is given back for the export's copy, to be made again from the source
    // when it is next shown.
    if (beforeViewWidth != 1 || beforeViewHeight != 1) {
        resizeTarget(ungradedTex, 1, 1);
        beforeViewWidth = beforeViewHeight = 1;
        beforeViewDue = true;
    }
    const CropRect r = grade.crop.active ? cropRectOf(grade.crop, W, H) : CropRect{0, 0, W, H};
    std::vector<uint8_t> pixels;
    readTargetTopDown(gradedFbo, H, r, pixels);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    W = r.width;
    H = r.height;

    ImageWriteOptions options;
    options.format = exportFormat;
    options.quality = jpegQuality;
    options.width = exportWidth;
    options.height = exportHeight;
    if (exportWidth <= 0 || exportHeight <= 0) options.width = options.height = 0;
    std::string reason;
    statusText = writeImageFile(path, pixels, W, H, options, &reason) ? "Exported: " + fileStem(path)
                 : reason.empty()                                     ? std::string("Export failed!")
                                                                      : "Export failed! " + reason;
}

