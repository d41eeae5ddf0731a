// The opened picture keeps its place in the Pipeline while the video editor
// grades frames. The Pipeline's own source texture is where the picture is
// uploaded, and where the master grade of the video side turns every preview
// and export frame into the Pipeline's source. So that no frame overwrites
// the picture, the video side works on a texture of its own and the
// picture's texture waits aside until the photo side uses the Pipeline again.
#include <glad/gl.h>

#include "app/app.h"
#include "pipeline/gl_texture.h"

void App::lendPipelineSourceToVideo() {
    if (photoSource.parked) return;
    if (!photoSource.frameTexture) {
        const uint8_t black[4] = {0, 0, 0, 255};
        uploadTexture(photoSource.frameTexture, GL_RGBA8, GL_RGBA, 1, 1, black);
        photoSource.frameWidth = photoSource.frameHeight = 1;
    }
    photoSource.texture = pipeline.ownSourceTexture;
    photoSource.ownWidth = pipeline.ownSourceWidth;
    photoSource.ownHeight = pipeline.ownSourceHeight;
    photoSource.width = pipeline.sourceWidth;
    photoSource.height = pipeline.sourceHeight;
    photoSource.shown = pipeline.sourceTexture;
    pipeline.ownSourceTexture = photoSource.frameTexture;
    pipeline.ownSourceWidth = photoSource.frameWidth;
    pipeline.ownSourceHeight = photoSource.frameHeight;
    pipeline.sourceTexture = pipeline.ownSourceTexture;
    photoSource.parked = true;
}

void App::takeBackPipelineSource() {
    if (!photoSource.parked) return;
    photoSource.frameTexture = pipeline.ownSourceTexture;
    photoSource.frameWidth = pipeline.ownSourceWidth;
    photoSource.frameHeight = pipeline.ownSourceHeight;
    pipeline.ownSourceTexture = photoSource.texture;
    pipeline.ownSourceWidth = photoSource.ownWidth;
    pipeline.ownSourceHeight = photoSource.ownHeight;
    // The picture's texture, or the stack layer's the photo side showed.
    pipeline.sourceTexture = photoSource.shown ? photoSource.shown : pipeline.ownSourceTexture;
    pipeline.sourceWidth = photoSource.width;
    pipeline.sourceHeight = photoSource.height;
    pipeline.sourceDeferred = false;
    photoSource.parked = false;
    // The preview targets and the captured pixels were the frames' meanwhile.
    sourceCaptured = false;
    globalMaskKey.clear();
    needsRedraw = true;
}

void App::releasePhotoSource() {
    takeBackPipelineSource();
    if (photoSource.frameTexture) glDeleteTextures(1, &photoSource.frameTexture);
    photoSource = PhotoSourceSlot();
}
