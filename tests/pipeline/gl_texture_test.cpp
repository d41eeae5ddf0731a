// The texture helpers every folder makes its textures with, on a real GL 3.3
// core context: the storage, sampling and bindings they leave, the pixels read
// back as uploaded, and render targets that can be drawn into.
#include <cstdint>
#include <vector>

#include <glad/gl.h>
#include <gtest/gtest.h>

#include "pipeline/gl_texture.h"
#include "tests/support/gl_context.h"

namespace {

using GlTexture = test_support::GlTest;

// Reads the texture currently bound to GL_TEXTURE_2D, so the caller must bind the one it means
// first; uploadTexture and allocRgbaTarget both leave 0 bound.
GLint textureParameter(GLenum name) {
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

GLint levelParameter(GLenum name) {
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, name, &value);
    return value;
}

GLint integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// TextureSampling holds one wrap value, which must have reached both the S and the T axis.
void expectSampling(const TextureSampling& s) {
    EXPECT_EQ(textureParameter(GL_TEXTURE_MIN_FILTER), s.minFilter);
    EXPECT_EQ(textureParameter(GL_TEXTURE_MAG_FILTER), s.magFilter);
    EXPECT_EQ(textureParameter(GL_TEXTURE_WRAP_S), s.wrap);
    EXPECT_EQ(textureParameter(GL_TEXTURE_WRAP_T), s.wrap);
}

TEST_F(GlTexture, AnUploadHoldsItsPixelsWithTheAskedFormatAndSampling) {
    const float grey[4] = {0.5f, 0.25f, 0.75f, 1.0f};
    // One upload to try: the internal format is what GL must store, while the format and channel
    // count describe the bytes handed over and must agree with each other.
    struct Case {
        const char* name;
        GLint internalFormat;
        GLenum format;
        int channels;
        int width, height;  // odd widths: rows of R8 are not whole words
        TextureSampling sampling;
    };
    const Case cases[] = {
        {"RGBA8, linear and clamped", GL_RGBA8, GL_RGBA, 4, 5, 3, {}},
        {"R8 with tight rows", GL_R8, GL_RED, 1, 3, 5, {}},
        {"sharp when magnified", GL_RGBA8, GL_RGBA, 4, 2, 2, {.magFilter = GL_NEAREST}},
        {"bordered", GL_RGBA8, GL_RGBA, 4, 3, 1, {.wrap = GL_CLAMP_TO_BORDER, .border = grey}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> pixels(static_cast<size_t>(c.width) * c.height * c.channels);
        // 37 is odd, so the bytes repeat only after 256 steps; the largest case has 5 * 3 * 4 = 60
        // bytes, so no two are equal and a shifted or swapped row shows up.
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 37 + 11);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 8);  // whatever came before, the upload packs tightly
        // A name of 0 makes the helper create the texture; a non-zero name is reused by the second
        // upload below.
        unsigned texture = 0;
        uploadTexture(texture, c.internalFormat, c.format, c.width, c.height, pixels.data(), c.sampling);
        ASSERT_NE(texture, 0u);
        EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), 0);
        // 4 is GL's initial unpack alignment, so the helper must reset it rather than leave its
        // own value or the 8 set above.
        EXPECT_EQ(integer(GL_UNPACK_ALIGNMENT), 4);

        glBindTexture(GL_TEXTURE_2D, texture);
        EXPECT_EQ(levelParameter(GL_TEXTURE_WIDTH), c.width);
        EXPECT_EQ(levelParameter(GL_TEXTURE_HEIGHT), c.height);
        EXPECT_EQ(levelParameter(GL_TEXTURE_INTERNAL_FORMAT), c.internalFormat);
        expectSampling(c.sampling);
        if (c.sampling.border) {
            float border[4] = {};
            glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
            for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(border[i], grey[i]);
        }
        std::vector<uint8_t> back(pixels.size(), 0);
        // With the default pack alignment of 4, the 3-byte R8 rows would be written 4 bytes apart
        // and run past the 15 bytes of the buffer.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, c.format, GL_UNSIGNED_BYTE, back.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        EXPECT_EQ(back, pixels);

        // A second upload keeps the name and takes the new size.
        const unsigned name = texture;
        // The 1 by 1 upload reads just the first pixel of the same buffer, so the larger data is
        // enough.
        uploadTexture(texture, c.internalFormat, c.format, 1, 1, pixels.data(), c.sampling);
        EXPECT_EQ(texture, name);
        glBindTexture(GL_TEXTURE_2D, texture);
        EXPECT_EQ(levelParameter(GL_TEXTURE_WIDTH), 1);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDeleteTextures(1, &texture);
    }
    // GL keeps an error flag until it is read, so one check after the loop covers the calls of the
    // four cases.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlTexture, ARenderTargetCanBeDrawnIntoAndKeepsItsNamesWhenResized) {
    unsigned framebuffer = 0, texture = 0;
    // Both names start at 0 and are filled in by the call; the later resize passes them in again.
    allocRgbaTarget(framebuffer, texture, 6, 4);
    ASSERT_NE(framebuffer, 0u);
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), 0);

    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glViewport(0, 0, 6, 4);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The clear is read back from the framebuffer object by name, after the default framebuffer
    // was bound again. Red 255 with green 0 shows that the clear reached the texture's storage.
    const std::vector<uint8_t> drawn = test_support::readFramebufferRGBA8(framebuffer, 6, 4);
    for (size_t i = 0; i < drawn.size(); i += 4) {
        ASSERT_EQ(drawn[i], 255) << "pixel " << i / 4;
        ASSERT_EQ(drawn[i + 1], 0) << "pixel " << i / 4;
    }

    const unsigned fboName = framebuffer, textureName = texture;
    // One side shrinks from 6 to 3 and the other grows from 4 to 9, and the wrap mode changes too,
    // so stale storage or sampling cannot pass.
    allocRgbaTarget(framebuffer, texture, 3, 9, {.wrap = GL_REPEAT});
    EXPECT_EQ(framebuffer, fboName);
    EXPECT_EQ(texture, textureName);
    glBindTexture(GL_TEXTURE_2D, texture);
    EXPECT_EQ(levelParameter(GL_TEXTURE_WIDTH), 3);
    EXPECT_EQ(levelParameter(GL_TEXTURE_HEIGHT), 9);
    EXPECT_EQ(levelParameter(GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA8);
    expectSampling({.wrap = GL_REPEAT});
    glBindTexture(GL_TEXTURE_2D, 0);
    // Completeness is checked again because the attached texture was given new storage after the
    // first check.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Targets only drawn into and read back keep the sampling a new texture starts with.
TEST_F(GlTexture, TheInitialSamplingIsThatOfANewTexture) {
    unsigned fresh = 0;
    glGenTextures(1, &fresh);
    // glGenTextures only reserves a name; the first bind creates the texture object with GL's
    // default parameters, which are then compared with kInitialSampling.
    glBindTexture(GL_TEXTURE_2D, fresh);
    expectSampling(kInitialSampling);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &fresh);
}

}  // namespace
