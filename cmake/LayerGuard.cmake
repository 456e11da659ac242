# Layers the compiler enforces. Both rules work the same way: ahead of the real header, the
# include path offers a header of the same name whose only content is an #error, so a forbidden
# include stops the build where it is written.
#
# - A guarded third-party library (kb_guard_third_party) is reachable only from the targets that
#   link it themselves, privately: every other target, also a dependant of such a target, finds
#   the stopping header first.
# - A module's internal/ headers are reachable only by the relative path "internal/X.h", that is
#   from the module's own sources (and, through kb_add_globbed_test, its own tests). Spelled from
#   the project root ("platform/net/internal/X.h") they lead every target to the stopping header.

set(KB_GUARD_DIR ${PROJECT_BINARY_DIR}/layer-guard)
# Written afresh at every configuration, so a header that is no longer guarded is not stopped.
file(REMOVE_RECURSE ${KB_GUARD_DIR})

# The internal-header guard comes before the project root, which holds the real headers.
target_include_directories(kb_options BEFORE INTERFACE ${KB_GUARD_DIR}/internal)

function(kb_write_guard path message)
  file(CONFIGURE OUTPUT ${path} CONTENT "#error \"${message}\"\n" @ONLY)
endfunction()

# kb_guard_third_party(package TARGETS imported... HEADERS pattern...): guards the package's
# headers, given as written in an include ("expat*.h", or "openssl/*.h" for a folder and its
# subfolders) and looked up in the compiler's and the targets' include directories. A target
# that links one of TARGETS may include them.
function(kb_guard_third_party package)
  cmake_parse_arguments(ARG "" "" "TARGETS;HEADERS" ${ARGN})
  set(roots ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
  foreach(target IN LISTS ARG_TARGETS)
    get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
    if(dirs)
      list(APPEND roots ${dirs})
    endif()
  endforeach()
  set(guard ${KB_GUARD_DIR}/${package})
  set(found FALSE)
  foreach(root IN LISTS roots)
    foreach(pattern IN LISTS ARG_HEADERS)
      if(pattern MATCHES "/")
        file(GLOB_RECURSE headers RELATIVE ${root} ${root}/${pattern})
      else()
        file(GLOB headers RELATIVE ${root} ${root}/${pattern})
      endif()
      foreach(header IN LISTS headers)
        set(found TRUE)
        kb_write_guard(${guard}/${header}
          "<${header}> belongs to ${package}: only a target that links ${package} itself includes it; use the platform's types")
      endforeach()
    endforeach()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "No header of ${package} matches ${ARG_HEADERS}")
  endif()
  set(links "")
  foreach(target IN LISTS ARG_TARGETS)
    list(APPEND links "$<IN_LIST:${target},$<TARGET_PROPERTY:LINK_LIBRARIES>>")
  endforeach()
  list(JOIN links "," links)
  # Evaluated for each target that compiles with kb_options: its own links decide.
  target_include_directories(kb_options INTERFACE "$<$<NOT:$<OR:${links}>>:${guard}>")
endfunction()

# kb_guard_internal_headers(): guards the internal/ headers of the current directory.
function(kb_guard_internal_headers)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/internal/*.h)
  file(RELATIVE_PATH module ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(header IN LISTS headers)
    get_filename_component(name ${header} NAME)
    kb_write_guard(${KB_GUARD_DIR}/internal/${module}/internal/${name}
      "${module}/internal/${name} is internal to ${module}: only the module's own sources include it, as \\\"internal/${name}\\\"")
  endforeach()
endfunction()

# kb_use_internal_headers(target module): a sibling module that is built on another's native
# types (text and ui draw through gfx's Cairo context) includes them as "gfx/internal/X.h".
function(kb_use_internal_headers target module)
  get_filename_component(parent ${PROJECT_SOURCE_DIR}/${module} DIRECTORY)
  target_include_directories(${target} PRIVATE ${parent})
endfunction()
