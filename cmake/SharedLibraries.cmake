# Every library declared STATIC outside tests/ (ours, Dear ImGui and the GL
# loader) is made SHARED instead, so the folders' CMakeLists.txt stay as they
# are and a library added later follows without a change. Libraries of tests/
# stay static: they carry GoogleTest, which must exist once per test program.
# Each shared library finds the others in the build folder through its RPATH.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

function(add_library name)
  set(args ${ARGN})
  set(kind "")
  if(args)
    list(GET args 0 kind)
  endif()
  set(tests_dir "${CMAKE_SOURCE_DIR}/tests")
  cmake_path(IS_PREFIX tests_dir "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE in_tests)
  if(kind STREQUAL "STATIC" AND NOT "IMPORTED" IN_LIST args AND NOT in_tests)
    list(REMOVE_AT args 0)
    _add_library(${name} SHARED ${args})
  else()
    _add_library(${name} ${ARGN})
  endif()
endfunction()
