// A real OpenGL 3.3 core context for GPU tests (Mesa llvmpipe under Xvfb or
// SDL's offscreen driver), with helpers to upload pictures, read textures and
// framebuffers back, and compare GPU output with a CPU reference.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

struct SDL_Window;

namespace test_support {

// Owns a hidden window and a current GL 3.3 core context with loaded functions.
class GlContext {
public:
    GlContext();
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    bool ok() const { return ready; }
    const std::string& error() const { return failure; }

private:
    SDL_Window* window = nullptr;
    void* context = nullptr;
    bool ready = false;
    std::string failure;
};

// Test fixture: one context for each test; the test is skipped with the reason
// when no context can be made.
class GlTest : public ::testing::Test {
protected:
    void SetUp() override;
    GlContext gl;
};

// RGBA8 texture with nearest filtering and clamp-to-edge; rows top first in
// `pixels` become GL rows bottom first unless flipRows is false.
unsigned makeTextureRGBA8(int width, int height, const std::vector<uint8_t>& pixels, bool flipRows = false);
// Framebuffer with one RGBA8 (or RGBA32F) colour texture.
struct Target {
    unsigned framebuffer = 0;
    unsigned texture = 0;
    int width = 0, height = 0;
};
Target makeTarget(int width, int height, bool floatColour = false);
void deleteTarget(Target& target);

// Read-backs, rows in GL order (bottom first).
std::vector<uint8_t> readFramebufferRGBA8(unsigned framebuffer, int width, int height);
std::vector<float> readFramebufferRGBA32F(unsigned framebuffer, int width, int height);
std::vector<uint8_t> readTextureRGBA8(unsigned texture, int width, int height);

// Compares two pictures of `channels` interleaved values per pixel. Passes
// when no value differs by more than the tolerance; otherwise says where the
// largest difference is and how many values are off.
::testing::AssertionResult imagesMatch(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected,
                                       int width, int height, int channels, int tolerance);
::testing::AssertionResult imagesMatch(const std::vector<float>& actual, const std::vector<float>& expected,
                                       int width, int height, int channels, float tolerance);

// Draws the full-target quad (attribute 0, four corners as a triangle strip)
// with the bound program into the bound framebuffer.
void drawFullQuad();

}  // namespace test_support
