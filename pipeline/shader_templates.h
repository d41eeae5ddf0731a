// The built-in custom effect templates a new effect can start from: a name,
// the image pass and, for two of them, a Buffer A pass. Their uniforms carry
// parameter comments, so each template comes with its controls.
#pragma once

#include <string>
#include <vector>

struct ShaderTemplate {
    std::string name;
    std::string code;
    std::string bufferA; // empty when the template has no buffer pass
};

// The fifteen templates in their fixed order (built on the first call).
const std::vector<ShaderTemplate>& shaderTemplates();
