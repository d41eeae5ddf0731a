// Making textures and render targets: the steps every folder that draws with
// OpenGL creates its textures with, so that a texture's storage and sampling
// are stated in one place. Header only, like the shader compile, so that a
// window that shows a picture needs nothing of the pipeline linked. Main
// thread, GL context current.
#pragma once

#include <glad/gl.h>

// How a texture is sampled. The defaults are what nearly every texture here
// uses: linear filtering, edges clamped.
struct TextureSampling {
    GLint minFilter = GL_LINEAR;
    GLint magFilter = GL_LINEAR;
    GLint wrap = GL_CLAMP_TO_EDGE;  // on every axis of the texture
    const float* border = nullptr;  // the RGBA edge colour, set when not null
};

// GL's own sampling of a new texture: for a target that is only drawn into,
// copied from and read back, never sampled.
inline constexpr TextureSampling kInitialSampling{GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT, nullptr};

// Sets `sampling` on the texture bound to `target` (GL_TEXTURE_2D,
// GL_TEXTURE_2D_ARRAY, or GL_TEXTURE_3D, whose third axis it wraps too).
inline void setTextureSampling(GLenum target, const TextureSampling& sampling = {}) {
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, sampling.minFilter);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, sampling.magFilter);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, sampling.wrap);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, sampling.wrap);
    if (target == GL_TEXTURE_3D) glTexParameteri(target, GL_TEXTURE_WRAP_R, sampling.wrap);
    if (sampling.border) glTexParameterfv(target, GL_TEXTURE_BORDER_COLOR, sampling.border);
}

// Gives the 2D `texture` (made when 0) new w x h storage of 8-bit channels,
// `internalFormat` GL_RGBA8 with `format` GL_RGBA or GL_R8 with GL_RED, filled
// from `pixels` (rows tightly packed, first row first) or left undefined when
// `pixels` is null, sampled as `sampling` says. Leaves texture 0 bound and the
// unpack alignment at 4.
inline void uploadTexture(unsigned& texture, GLint internalFormat, GLenum format, int w, int h, const void* pixels,
                          const TextureSampling& sampling = {}) {
    if (texture == 0) glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    setTextureSampling(GL_TEXTURE_2D, sampling);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, w, h, 0, format, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// A w x h RGBA8 render target: `texture` (made when 0) gets new storage with
// undefined content, sampled as `sampling` says, and is the colour of
// `framebuffer` (made when 0). Leaves texture 0 and framebuffer 0 bound.
inline void allocRgbaTarget(unsigned& framebuffer, unsigned& texture, int w, int h,
                            const TextureSampling& sampling = {}) {
    uploadTexture(texture, GL_RGBA8, GL_RGBA, w, h, nullptr, sampling);
    if (framebuffer == 0) glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
