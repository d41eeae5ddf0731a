/*
 * Keeps GL names in plain unsigned variables, zeroed on deletion so that a second delete does
 * nothing, and drains the GL error flags both to test for failure and to forget them.
 */
#include "render/gl_objects.h"

#include <glad/gl.h>

#include "pipeline/gl_texture.h"

void uploadRgbaTexture(unsigned& texture, int w, int h, const uint8_t* pixels) {
    uploadTexture(texture, GL_RGBA8, GL_RGBA, w, h, pixels);
}

void readFramebufferRgba(unsigned framebuffer, int w, int h, uint8_t* out) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out);
    // The read binding ends at 0, not at what the caller had bound before.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

void deleteTexture(unsigned& texture) {
    if (texture) glDeleteTextures(1, &texture);
    texture = 0;
}

void deleteRenderTarget(unsigned& framebuffer, unsigned& texture) {
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    framebuffer = 0;
    deleteTexture(texture);
}

void flushGl() {
    glFlush();
}

// A context that is gone may report an error for ever: both loops are bounded.
void clearGpuErrors() { gpuCallsFailed(); }

bool gpuCallsFailed() {
    bool failed = false;
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) failed = true;
    return failed;
}
