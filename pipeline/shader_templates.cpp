#include "pipeline/shader_templates.h"

#include "oxtaline_pipeline_shaders.h"

const std::vector<ShaderTemplate>& shaderTemplates() {
    using namespace pipeline_shaders;
    static const std::vector<ShaderTemplate> templates = {
        {"Template (pass-through)", tpl_pass_through_glsl, ""},
        {"Glow / bloom", tpl_glow_glsl, ""},
        {"Film burn", tpl_film_burn_glsl, ""},
        {"VHS tape", tpl_vhs_glsl, ""},
        {"Glitch", tpl_glitch_glsl, ""},
        {"Kaleidoscope", tpl_kaleidoscope_glsl, ""},
        {"Pixelate / mosaic", tpl_pixelate_glsl, ""},
        {"Duotone", tpl_duotone_glsl, ""},
        {"Halftone dots", tpl_halftone_glsl, ""},
        {"Pencil sketch", tpl_pencil_glsl, ""},
        {"Radial zoom blur", tpl_zoom_blur_glsl, ""},
        {"Swirl", tpl_swirl_glsl, ""},
        {"Echo trails (Buffer A, video)", tpl_echo_glsl, tpl_echo_buffer_glsl},
        {"Spotlight (mouse)", tpl_spotlight_glsl, ""},
        {"Separable blur (Buffer A)", tpl_blur_glsl, tpl_blur_buffer_glsl},
    };
    return templates;
}
