// The display programs of the multi-exposure composite: one shared vertex
// shader and quad, a blend program and a layer-placement program.
#pragma once

// Compiles and links a program from the shared quad vertex shader and a
// fragment shader; the shader objects are deleted after linking. Build logs
// of failures go to standard error.
unsigned buildDisplayProgram(const char* fragmentSource);

// The quad: corners (-1,-1), (1,-1), (-1,1), (1,1) as a triangle strip,
// two floats a vertex at attribute 0.
void createDisplayQuad(unsigned& vao, unsigned& vbo);

// Fragment sources, embedded from the .glsl files.
const char* stackBlendFragmentSource();
const char* stackTransformFragmentSource();
