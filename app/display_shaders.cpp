/*
 * Builds the OpenGL programs and the quad for drawing layers. Each program pairs the shared vertex
 * shader with a given fragment source, and the quad supplies that shader's corners at attribute 0.
 */
#include "app/display_shaders.h"

#include <cstdio>
#include <string>

#include <glad/gl.h>

#include "oxtaline_app_shaders.h"
#include "pipeline/shader_compile.h"

namespace {

// Returns the shader even when compiling fails; the failure then shows again at the link step.
unsigned compile(GLenum kind, const char* source) {
    const unsigned shader = glCreateShader(kind);
    std::string log;
    if (!compileShaderSource(shader, source, log)) std::fprintf(stderr, "Shader:\n%s\n", log.c_str());
    return shader;
}

}  // namespace

unsigned buildDisplayProgram(const char* fragmentSource) {
    const unsigned vs = compile(GL_VERTEX_SHADER, app_shaders::display_quad_vert_glsl);
    const unsigned fs = compile(GL_FRAGMENT_SHADER, fragmentSource);
    const unsigned program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        std::fprintf(stderr, "Link:\n%s\n", log);
    }
    // Attached shaders are only marked here, and OpenGL frees them along with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    return program;
}

void createDisplayQuad(unsigned& vao, unsigned& vbo) {
    const float corners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // The vertex array records the buffer bound at this moment, so vbo must be bound before this
    // call. Afterwards, drawing needs only the vao.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

const char* stackBlendFragmentSource() { return app_shaders::stack_blend_frag_glsl; }
const char* stackTransformFragmentSource() { return app_shaders::stack_transform_frag_glsl; }
