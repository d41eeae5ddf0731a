/*
 * Makes, resizes, copies, frees and reads back framebuffers that carry one colour texture each.
 * Callers keep the raw GL names and pass sizes in, since nothing here remembers them, so a size
 * passed later must match the texture's current storage.
 */
#include "app/render_target.h"

#include <algorithm>
#include <cstring>

#include <glad/gl.h>

#include "pipeline/gl_texture.h"

void createTarget(unsigned& framebuffer, unsigned& texture, int width, int height) {
    const float border[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    allocRgbaTarget(framebuffer, texture, width, height, {.wrap = GL_CLAMP_TO_BORDER, .border = border});
}

void resizeTarget(unsigned texture, int width, int height) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void deleteTarget(unsigned& framebuffer, unsigned& texture) {
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    if (texture) glDeleteTextures(1, &texture);
    framebuffer = 0;
    texture = 0;
}

void copyTarget(unsigned from, unsigned to, int width, int height) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void readTargetTopDown(unsigned framebuffer, int height, const CropRect& r, std::vector<uint8_t>& out) {
    constexpr int kBandRows = 64;
    const size_t row = static_cast<size_t>(r.width) * 4;
    out.resize(row * static_cast<size_t>(r.height));
    std::vector<uint8_t> band(row * static_cast<size_t>(std::min(kBandRows, r.height)));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // An RGBA row is a multiple of 4 bytes, so this alignment adds no padding and `row` is the
    // true stride.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // With height 1000, r.y 100 and r.height 150 the bands hold 64, 64 and 22 rows. The first
    // reads from GL row 1000 - 164 = 836, and its lowest row lands in output row 63.
    for (int top = 0; top < r.height; top += kBandRows) {
        const int rows = std::min(kBandRows, r.height - top);
        // Picture rows r.y + top .. r.y + top + rows - 1, lowest first in the target.
        glReadPixels(r.x, height - (r.y + top + rows), r.width, rows, GL_RGBA, GL_UNSIGNED_BYTE, band.data());
        for (int i = 0; i < rows; ++i)
            std::memcpy(&out[static_cast<size_t>(top + rows - 1 - i) * row], &band[static_cast<size_t>(i) * row], row);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}
