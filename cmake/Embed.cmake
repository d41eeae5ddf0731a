# Shader sources and the scripts of the program (the JavaScript prelude, the
# Python runner) live in files of their own beside the code that uses them and
# are built into the program as string constants.
#
# oxtaline_embed_glsl(target NAMESPACE ns FILES a.glsl b.glsl) makes a header
# <target>_shaders.h declaring `ns::a_glsl`, `ns::b_glsl` (const char*).
# oxtaline_embed_text(target NAMESPACE ns FILES prelude.js runner.py) makes
# <target>_texts.h declaring `ns::prelude_js`, `ns::runner_py` the same way.
function(oxtaline_embed_files target suffix)
  cmake_parse_arguments(E "" "NAMESPACE" "FILES" ${ARGN})
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/embedded)
  set(header ${out_dir}/${target}_${suffix}.h)
  set(source ${out_dir}/${target}_${suffix}.cpp)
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
    COMMENT "Embedding ${suffix} of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${source} ${header})
  target_include_directories(${target} PUBLIC ${out_dir})
endfunction()

function(oxtaline_embed_glsl target)
  oxtaline_embed_files(${target} shaders ${ARGN})
endfunction()

function(oxtaline_embed_text target)
  oxtaline_embed_files(${target} texts ${ARGN})
endfunction()
