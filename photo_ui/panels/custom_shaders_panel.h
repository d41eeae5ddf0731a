// The CUSTOM SHADERS (GLSL) panel: the grade's list of custom effects added
// from templates or .glsl files, reordered, renamed and removed with their
// keyframe paths, their mix, iMouse point and declared parameters, their
// compile errors, and the EDIT button that opens the shader editor.
// `GradePanelState::drawCustomShadersPanel` draws it.
#pragma once

#include "grade/records/effect_blocks.h"

// The controls of the effect's declared parameters (effect `index` of the
// grade's list, for the keyframe paths); true when a value changed.
bool drawShaderParamControls(ShaderEffect& effect, int index);

// The list label of an effect: its name, the pass count when it has buffers,
// and "  (error)" when `hasError`.
std::string shaderListLabel(const ShaderEffect& effect, bool hasError);

// A new effect from a template or a file, with its uid and parameters.
ShaderEffect newShaderEffect(const std::string& name, const std::string& code, const std::string& bufferA);
