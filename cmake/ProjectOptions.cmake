find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

add_library(kb_options INTERFACE)
target_compile_options(kb_options INTERFACE -Wall -Wextra)
target_include_directories(kb_options INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
# Absolute paths are compiled only into the files that need them, so that a clone in another
# folder still hits the compiler cache everywhere else.

if(KB_SANITIZE)
  set(kb_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(kb_options INTERFACE ${kb_san})
  target_link_options(kb_options INTERFACE ${kb_san})
endif()

# The fuzz build instruments every library for coverage; only the fuzz targets link libFuzzer.
if(KB_BUILD_FUZZERS)
  set(kb_fuzz_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(kb_options INTERFACE ${kb_fuzz_san} -fsanitize=fuzzer-no-link)
  target_link_options(kb_options INTERFACE ${kb_fuzz_san})
endif()

# kb_add_library(name SOURCES ... DEPS ...): one static library per library directory.
function(kb_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC kb_options ${ARG_DEPS})
endfunction()

# kb_add_test(name SOURCES ... DEPS ...): a unit-test executable whose cases ctest runs one by
# one (listed after each build).
function(kb_add_test name)
  if(NOT KB_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE kb_options ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  set(cases ${CMAKE_CURRENT_BINARY_DIR}/${name}_cases.cmake)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:${name}> -D OUT=${cases}
            -P ${PROJECT_SOURCE_DIR}/cmake/ListTests.cmake
    VERBATIM)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(WRITE ${include_file} "if(EXISTS [=[${cases}]=])\n  include([=[${cases}]=])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# kb_add_globbed_library(name DEPS ...): the library of the current directory, made of every
# .cpp in it (an interface target while the directory has none yet).
function(kb_add_globbed_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    kb_add_library(${name} SOURCES ${sources} DEPS ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE kb_options ${ARG_DEPS})
  endif()
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/CMakeLists.txt)
    add_subdirectory(tests)
  endif()
endfunction()

# kb_add_globbed_test(name DEPS ...): one test executable of every .cpp in the current directory.
function(kb_add_globbed_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    kb_add_test(${name} SOURCES ${sources} DEPS ${ARG_DEPS})
  endif()
endfunction()
