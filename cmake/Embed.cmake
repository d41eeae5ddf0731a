# Shader sources live in .glsl files beside the code that uses them and are
# built into the program as string constants.
#
# oxtaline_embed_glsl(target NAMESPACE ns FILES a.glsl b.glsl) makes a header
# <target>_shaders.h declaring `ns::a_glsl`, `ns::b_glsl` (const char*).
function(oxtaline_embed_glsl target)
  cmake_parse_arguments(E "" "NAMESPACE" "FILES" ${ARGN})
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/embedded)
  set(header ${out_dir}/${target}_shaders.h)
  set(source ${out_dir}/${target}_shaders.cpp)
  set(inputs)
  foreach(f ${E_FILES})
    list(APPEND inputs ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
  string(REPLACE ";" "|" input_list "${inputs}")
  add_custom_command(
    OUTPUT ${header} ${source}
    COMMAND ${CMAKE_COMMAND} -DHEADER=${header} -DSOURCE=${source}
            -DNAMESPACE=${E_NAMESPACE} "-DINPUTS=${input_list}"
            -P ${CMAKE_SOURCE_DIR}/cmake/EmbedGlsl.cmake
    DEPENDS ${inputs} ${CMAKE_SOURCE_DIR}/cmake/EmbedGlsl.cmake
    COMMENT "Embedding shaders of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${source} ${header})
  target_include_directories(${target} PUBLIC ${out_dir})
endfunction()
