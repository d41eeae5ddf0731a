// A started Pipeline on a real GL context, with helpers that grade a small
// synthetic picture and read the result back with rows top first.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <glad/gl.h>

#include "pipeline/pipeline.h"
#include "tests/support/gl_context.h"

class PipelineTest : public test_support::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(pipeline.init());
    }
    void TearDown() override {
        if (gl.ok()) pipeline.destroy();
    }

    // Grades the uploaded picture at w x h and returns RGBA8, rows top first.
    std::vector<uint8_t> renderGrade(const GradeState& grade, int w, int h, float time = 0.0f) {
        test_support::Target t = test_support::makeTarget(w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
        pipeline.uploadCurves(grade);
        pipeline.render(grade, w, h, time);
        std::vector<uint8_t> gl = test_support::readFramebufferRGBA8(t.framebuffer, w, h);
        test_support::deleteTarget(t);
        return flipRows(gl, w, h);
    }

    static std::vector<uint8_t> flipRows(const std::vector<uint8_t>& in, int w, int h) {
        std::vector<uint8_t> out(in.size());
        const size_t row = static_cast<size_t>(w) * 4;
        for (int y = 0; y < h; ++y)
            std::copy(in.begin() + y * row, in.begin() + (y + 1) * row, out.begin() + (h - 1 - y) * row);
        return out;
    }

    Pipeline pipeline;
};

// A picture of every kind of colour: a hue sweep across, brightness down, with
// a grey ramp in the last rows.
inline std::vector<uint8_t> syntheticPicture(int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            const float v = 0.1f + 0.85f * y / std::max(h - 1, 1);
            if (y >= h - 2) {
                const float g = x / float(std::max(w - 1, 1));
                p[0] = p[1] = p[2] = static_cast<uint8_t>(std::lround(g * 255));
            } else {
                const float hue = 6.0f * x / w, s = 0.6f;
                const float r = std::clamp(std::fabs(hue - 3.0f) - 1.0f, 0.0f, 1.0f);
                const float g = std::clamp(2.0f - std::fabs(hue - 2.0f), 0.0f, 1.0f);
                const float b = std::clamp(2.0f - std::fabs(hue - 4.0f), 0.0f, 1.0f);
                p[0] = static_cast<uint8_t>(std::lround(v * (1 - s + s * r) * 255));
                p[1] = static_cast<uint8_t>(std::lround(v * (1 - s + s * g) * 255));
                p[2] = static_cast<uint8_t>(std::lround(v * (1 - s + s * b) * 255));
            }
            p[3] = 255;
        }
    return px;
}
