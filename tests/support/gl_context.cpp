/*
 * Makes a hidden window with an OpenGL context and offers the upload, draw and read-back steps
 * that GPU tests are built from. A GlTest fixture creates the context before SetUp checks it, and
 * the helpers then work on whichever context is current. A typical path is to make a texture and a
 * target, draw the quad with a bound program, read the pixels back and compare them with expected
 * values. The helpers leave framebuffer 0 bound where they touch that binding, so a test must bind
 * its target again before drawing.
 */
#include "tests/support/gl_context.h"

#include <cmath>
#include <sstream>

#include <SDL.h>
#include <glad/gl.h>

namespace test_support {

// Stops at the first step that fails, leaving ready false and the reason in failure. What was made
// up to then stays in the members for the destructor to release.
GlContext::GlContext() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        failure = std::string("SDL: ") + SDL_GetError();
        return;
    }
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window = SDL_CreateWindow("gl-test", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        failure = std::string("Window: ") + SDL_GetError();
        return;
    }
    context = SDL_GL_CreateContext(window);
    if (!context) {
        failure = std::string("Context: ") + SDL_GetError();
        return;
    }
    SDL_GL_MakeCurrent(window, context);
    // The loader asks the driver for its version and functions, which needs the context to be
    // current already.
    if (!gladLoadGL(reinterpret_cast<GLADloadfunc>(SDL_GL_GetProcAddress))) {
        failure = "GL functions could not be loaded";
        return;
    }
    ready = true;
}

// The context goes before its window, and SDL itself last. The null checks cover a constructor
// that stopped early.
GlContext::~GlContext() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
}

// A skip in SetUp keeps the test body from running, so tests need not check the context
// themselves.
void GlTest::SetUp() {
    if (!gl.ok()) GTEST_SKIP() << "no OpenGL 3.3 core context: " << gl.error();
}

unsigned makeTextureRGBA8(int width, int height, const std::vector<uint8_t>& pixels, bool flipRows) {
    std::vector<uint8_t> rows = pixels;
    // Row y takes source row height - 1 - y: with three rows, row 0 gets row 2, row 1 stays and
    // row 2 gets row 0. The source is pixels and not rows, so no row is overwritten before it is
    // read.
    if (flipRows) {
        for (int y = 0; y < height; ++y)
            std::copy_n(&pixels[static_cast<size_t>(height - 1 - y) * width * 4], width * 4,
                        &rows[static_cast<size_t>(y) * width * 4]);
    }
    unsigned tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // Puts back GL's initial value, so that later uploads find the usual alignment.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The initial minifying filter expects mipmaps, and with only level 0 the texture would be
    // incomplete. Nearest filtering also returns stored texels without blending them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return tex;
}

// The 32-bit float format keeps results below 0 or above 1, which RGBA8 would clamp. The caller
// owns both GL objects and hands them to deleteTarget.
Target makeTarget(int width, int height, bool floatColour) {
    Target t;
    t.width = width;
    t.height = height;
    glGenTextures(1, &t.texture);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    // The null pointer reserves storage without filling it, so the contents are undefined until
    // something is drawn or cleared.
    glTexImage2D(GL_TEXTURE_2D, 0, floatColour ? GL_RGBA32F : GL_RGBA8, width, height, 0, GL_RGBA,
                 floatColour ? GL_FLOAT : GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &t.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return t;
}

void deleteTarget(Target& t) {
    if (t.framebuffer) glDeleteFramebuffers(1, &t.framebuffer);
    if (t.texture) glDeleteTextures(1, &t.texture);
    // Resetting the names to 0 makes a second call on the same target do nothing.
    t = Target{};
}

std::vector<uint8_t> readFramebufferRGBA8(unsigned framebuffer, int width, int height) {
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * 4);
    // Only the read binding is used and then set to 0, so the framebuffer bound for drawing stays
    // as it was.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return out;
}

std::vector<float> readFramebufferRGBA32F(unsigned framebuffer, int width, int height) {
    std::vector<float> out(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // A pixel takes 16 bytes here, so rows are a multiple of 4 bytes at any width and the default
    // pack alignment adds no padding.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, out.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return out;
}

// A texture is read by attaching it to a temporary framebuffer. Deleting that framebuffer leaves
// the texture itself alone.
std::vector<uint8_t> readTextureRGBA8(unsigned texture, int width, int height) {
    unsigned fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    auto out = readFramebufferRGBA8(fbo, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    return out;
}

namespace {

// Shared by both imagesMatch overloads. It goes through the whole picture instead of stopping at
// the first difference, so the message can give the number of values that are off and the worst
// one.
template <typename T, typename Tol>
::testing::AssertionResult compare(const std::vector<T>& actual, const std::vector<T>& expected, int width,
                                   int height, int channels, Tol tolerance) {
    const size_t n = static_cast<size_t>(width) * height * channels;
    // Checked first because the loop indexes both vectors up to n.
    if (actual.size() != n || expected.size() != n)
        return ::testing::AssertionFailure() << "sizes differ: actual " << actual.size() << ", expected "
                                             << expected.size() << ", picture needs " << n;
    double worst = 0;
    size_t worstAt = 0, off = 0;
    for (size_t i = 0; i < n; ++i) {
        const double d = std::fabs(static_cast<double>(actual[i]) - static_cast<double>(expected[i]));
        if (d > tolerance) ++off;
        // The strict comparison keeps the first of several equally large differences.
        if (d > worst) {
            worst = d;
            worstAt = i;
        }
    }
    if (off == 0) return ::testing::AssertionSuccess();
    // Turns the value index back into a position: with 4 channels and a width of 10, index 94 is
    // pixel 23, channel 2, reported as (3, 2).
    const size_t pixel = worstAt / channels;
    std::ostringstream msg;
    // The two values are cast to double because a uint8_t would be printed as a character.
    msg << off << " of " << n << " values differ by more than " << tolerance << "; largest difference " << worst
        << " at pixel (" << pixel % width << ", " << pixel / width << ") channel " << worstAt % channels
        << ": actual " << static_cast<double>(actual[worstAt]) << ", expected "
        << static_cast<double>(expected[worstAt]);
    return ::testing::AssertionFailure() << msg.str();
}

}  // namespace

::testing::AssertionResult imagesMatch(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected,
                                       int width, int height, int channels, int tolerance) {
    return compare(actual, expected, width, height, channels, tolerance);
}

::testing::AssertionResult imagesMatch(const std::vector<float>& actual, const std::vector<float>& expected,
                                       int width, int height, int channels, float tolerance) {
    return compare(actual, expected, width, height, channels, tolerance);
}

void drawFullQuad() {
    // In strip order the first three corners make the lower left triangle and the last three the
    // upper right one. Together they cover clip space from -1 to 1.
    static const float corners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    unsigned vao = 0, vbo = 0;
    // A core profile has no default vertex array, so drawing needs one to be bound.
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // A stride of 0 means tightly packed pairs, and the null pointer is offset 0 in the bound
    // buffer.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
}

}  // namespace test_support
