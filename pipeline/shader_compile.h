// Compiling one GLSL stage: the routine every folder that builds shaders
// compiles them with. Each caller reports a failure in its own words.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include <glad/gl.h>

// Compiles `source` into the shader object `shader`. True when it compiled;
// otherwise `log` holds the compiler's messages, whole.
inline bool compileShaderSource(unsigned shader, const char* source, std::string& log) {
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return true;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    log.assign(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    return false;
}
