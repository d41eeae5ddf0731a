# Libraries installed from Debian packages or fetched into the dependency cache
# by scripts/setup.sh. Nothing here is part of the repository.

find_package(SDL2 REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(Threads REQUIRED)

# stb: Debian ships the headers and one static library with every implementation.
add_library(stb INTERFACE)
target_include_directories(stb SYSTEM INTERFACE /usr/include/stb)
target_link_libraries(stb INTERFACE /usr/lib/x86_64-linux-gnu/libstb.a m)

# glad 2: the GL 3.3 core loader, generated into the build tree.
find_program(GLAD_GENERATOR glad REQUIRED)
set(GLAD_OUT ${CMAKE_BINARY_DIR}/glad)
add_custom_command(
  OUTPUT ${GLAD_OUT}/src/gl.c ${GLAD_OUT}/include/glad/gl.h
  COMMAND ${GLAD_GENERATOR} --api gl:core=3.3 --extensions "" --out-path ${GLAD_OUT} --reproducible c
  COMMENT "Generating the OpenGL loader"
  VERBATIM)
add_library(glad STATIC ${GLAD_OUT}/src/gl.c)
target_include_directories(glad SYSTEM PUBLIC ${GLAD_OUT}/include)
target_link_libraries(glad PUBLIC ${CMAKE_DL_LIBS})

# Dear ImGui with its SDL2 and OpenGL 3 back ends, configured by our own imconfig.h
# (which switches the item hooks on, so the interface can be driven by tests).
if(NOT OXTALINE_IMGUI_DIR OR NOT EXISTS ${OXTALINE_IMGUI_DIR}/imgui.h)
  message(FATAL_ERROR "Dear ImGui not found; run scripts/setup.sh (OXTALINE_IMGUI_DIR=${OXTALINE_IMGUI_DIR})")
endif()
set(IMGUI ${OXTALINE_IMGUI_DIR})
add_library(imgui STATIC
  ${IMGUI}/imgui.cpp ${IMGUI}/imgui_draw.cpp ${IMGUI}/imgui_tables.cpp
  ${IMGUI}/imgui_widgets.cpp ${IMGUI}/imgui_demo.cpp
  ${IMGUI}/backends/imgui_impl_sdl2.cpp ${IMGUI}/backends/imgui_impl_opengl3.cpp
  ${CMAKE_SOURCE_DIR}/app/ui_item_log.cpp)
target_include_directories(imgui SYSTEM PUBLIC ${IMGUI} ${IMGUI}/backends)
target_include_directories(imgui PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(imgui PUBLIC IMGUI_USER_CONFIG="platform/imgui/imconfig.h")
target_link_libraries(imgui PUBLIC SDL2::SDL2 OpenGL::GL ${CMAKE_DL_LIBS})

# QuickJS: the JavaScript engine of the composition scripts, compiled once per
# version by scripts/setup.sh into a static library in the dependency cache.
# A build folder configured before the engine was added finds it beside
# Dear ImGui in the same cache.
set(OXTALINE_QUICKJS_VERSION 2025.04.26-1)
set(OXTALINE_QUICKJS_DIR "" CACHE PATH "Built QuickJS (libquickjs.a and include/quickjs.h, made by scripts/setup.sh)")
if(NOT OXTALINE_QUICKJS_DIR OR NOT EXISTS ${OXTALINE_QUICKJS_DIR}/libquickjs.a)
  get_filename_component(deps_cache ${OXTALINE_IMGUI_DIR}/../.. ABSOLUTE)
  set(OXTALINE_QUICKJS_DIR ${deps_cache}/quickjs-build/${OXTALINE_QUICKJS_VERSION} CACHE PATH "" FORCE)
endif()
if(NOT EXISTS ${OXTALINE_QUICKJS_DIR}/libquickjs.a OR NOT EXISTS ${OXTALINE_QUICKJS_DIR}/include/quickjs.h)
  message(FATAL_ERROR "QuickJS not found; run scripts/setup.sh (OXTALINE_QUICKJS_DIR=${OXTALINE_QUICKJS_DIR})")
endif()
add_library(quickjs STATIC IMPORTED GLOBAL)
set_target_properties(quickjs PROPERTIES IMPORTED_LOCATION ${OXTALINE_QUICKJS_DIR}/libquickjs.a)
target_include_directories(quickjs SYSTEM INTERFACE ${OXTALINE_QUICKJS_DIR}/include)
target_link_libraries(quickjs INTERFACE m Threads::Threads ${CMAKE_DL_LIBS})
