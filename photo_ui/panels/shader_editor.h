// The shader editor window: the GLSL of one custom effect's Image pass and
// buffer passes, checked against the GPU every frame, applied on request,
// while typing ("Live") or when switching passes, loaded from and saved to
// .glsl files. `GradePanelState::drawShaderEditor` draws it while open.
#pragma once

#include <string>

// The text a new buffer pass starts with.
extern const char* const kNewBufferText;

// The file name "Save as..." suggests for a pass (0 the Image pass, 1 to 4 the buffers).
std::string shaderSaveName(const std::string& effectName, int pass);
