# The compiler cache is shared between clones: ccache sees paths inside the source tree as
# relative ones, and the tree's own path is mapped away from __FILE__ and the debug information,
# so that a clone in another folder hashes and builds the same objects.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(kb_ccache ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1
      ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${kb_ccache})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${kb_ccache})
endif()
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)

# mold links the large sanitizer test programs in a third of the default linker's time; where it
# is missing, the default linker links.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=mold KB_HAVE_MOLD)
if(KB_HAVE_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

option(KB_WERROR "Treat warnings as errors" OFF)

add_library(kb_options INTERFACE)
# A subclass method that hides an overload of its base class's virtual is a warning too.
target_compile_options(kb_options INTERFACE -Wall -Wextra -Woverloaded-virtual)
if(KB_WERROR)
  target_compile_options(kb_options INTERFACE -Werror)
endif()
target_include_directories(kb_options INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
# Absolute paths are compiled only into the files that need them, so that a clone in another
# folder still hits the compiler cache everywhere else.

include(${CMAKE_CURRENT_LIST_DIR}/LayerGuard.cmake)

if(KB_SANITIZE)
  set(kb_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(kb_options INTERFACE ${kb_san})
  target_link_options(kb_options INTERFACE ${kb_san})
  # The sanitizers give a program millions of relocations (their data for each check points at a
  # file name); as a position-independent executable it would apply them all at each start, which
  # doubles the start of each test case.
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()

# The fuzz build instruments every library for coverage; only the fuzz targets link libFuzzer.
if(KB_BUILD_FUZZERS)
  set(kb_fuzz_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(kb_options INTERFACE ${kb_fuzz_san} -fsanitize=fuzzer-no-link)
  target_link_options(kb_options INTERFACE ${kb_fuzz_san})
endif()

# kb_add_subdirectories(dir ...): adds each directory (relative to the current one); one without
# a CMakeLists.txt stops the configuration.
function(kb_add_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      message(FATAL_ERROR "Library directory ${dir} (named in ${CMAKE_CURRENT_LIST_FILE}) has no CMakeLists.txt")
    endif()
    add_subdirectory(${dir})
  endforeach()
endfunction()

# kb_add_library(name SOURCES ... DEPS ... PRIVATE_DEPS ...): one static library per library
# directory. DEPS: what its headers use (the project's libraries); PRIVATE_DEPS: what only its
# sources use (third-party libraries), which dependants neither see nor may include. Its sources
# compile together in batches of eight (CMake's unity build), which roughly halves a cold build.
function(kb_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON)
  target_link_libraries(${name} PUBLIC kb_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# kb_add_test(name SOURCES ... DEPS ... [DISPLAY_SUITES regex]): a unit-test executable whose
# cases ctest runs one by one (listed after each build). Its files compile together in batches
# too: alone, each would spend most of its compile time on the same gtest, gmock and fixture
# headers. DISPLAY_SUITES names the suites whose cases run a program in a window on a display of
# their own: such a case mostly waits for pictures, so it counts for half a core and takes one of
# the displays the test command allows at once (see ListTests.cmake).
function(kb_add_test name)
  if(NOT KB_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "DISPLAY_SUITES" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE kb_options ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON)
  set(cases ${CMAKE_CURRENT_BINARY_DIR}/${name}_cases.cmake)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:${name}> -D OUT=${cases}
            -D "DISPLAY_SUITES=${ARG_DISPLAY_SUITES}"
            -P ${PROJECT_SOURCE_DIR}/cmake/ListTests.cmake
    VERBATIM)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(WRITE ${include_file} "if(EXISTS [=[${cases}]=])\n  include([=[${cases}]=])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# kb_add_test_helper(tests helper SOURCE file DEPS ... DEFINE macro): a small program that the test
# executable `tests` starts; built with it, its path handed to the tests' sources as `macro`.
function(kb_add_test_helper tests helper)
  if(NOT KB_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "SOURCE;DEFINE" "DEPS" ${ARGN})
  add_executable(${helper} ${ARG_SOURCE})
  target_link_libraries(${helper} PRIVATE kb_options ${ARG_DEPS})
  add_dependencies(${tests} ${helper})
  target_compile_definitions(${tests} PRIVATE ${ARG_DEFINE}="$<TARGET_FILE:${helper}>")
endfunction()

# kb_add_globbed_library(name DEPS ... PRIVATE_DEPS ...): the library of the current directory,
# made of every .cpp in it (an interface target while the directory has none yet). Headers in its
# internal/ folder are for its own sources only.
function(kb_add_globbed_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  kb_guard_internal_headers()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    kb_add_library(${name} SOURCES ${sources} DEPS ${ARG_DEPS} PRIVATE_DEPS ${ARG_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE kb_options ${ARG_DEPS})
  endif()
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/CMakeLists.txt)
    add_subdirectory(tests)
  endif()
endfunction()

# kb_add_globbed_test(name DEPS ... [DISPLAY_SUITES regex]): one test executable of every .cpp
# in the current directory, the tests/ folder of a library, its cases weighed as kb_add_test
# says. The tests reach the library's internal headers as its sources do ("internal/X.h").
function(kb_add_globbed_test name)
  cmake_parse_arguments(ARG "" "DISPLAY_SUITES" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    kb_add_test(${name} SOURCES ${sources} DEPS ${ARG_DEPS} DISPLAY_SUITES "${ARG_DISPLAY_SUITES}")
    get_filename_component(library_dir ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
    if(TARGET ${name} AND EXISTS ${library_dir}/internal)
      target_include_directories(${name} PRIVATE ${library_dir})
    endif()
  endif()
endfunction()
