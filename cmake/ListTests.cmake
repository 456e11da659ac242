# Run after a test executable is built: writes one ctest entry per test case it lists, so
# that ctest runs every case in its own process. Inputs: EXE (the executable), OUT (the file),
# DISPLAY_SUITES (a regular expression for the suites whose cases run a program in a window on a
# display of their own).
#
# The weights are in half cores (the test command runs ctest with -j twice its cores): a case
# keeps a core busy and counts 2; a window case mostly waits for pictures, counts 1 and takes one
# 'display' of the resource spec file, which caps how many windows are up at once. The window
# cases weigh most, so that on a first run, with no times measured yet, ctest starts them first
# and the other cases fill the cores around them.
execute_process(COMMAND ${EXE} --gtest_list_tests OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Cannot list the tests of ${EXE}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(entries "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "#.*" "" line "${line}")
  if(line MATCHES "^([^ ].*\\.) *$")
    set(suite "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  ([^ ]+) *$")
    set(name "${suite}${CMAKE_MATCH_1}")
    string(APPEND entries "add_test([=[${name}]=] [=[${EXE}]=] [=[--gtest_filter=${name}]=])\n")
    string(REGEX REPLACE "\\.$" "" suite_name "${suite}")
    if(DISPLAY_SUITES AND suite_name MATCHES "^(${DISPLAY_SUITES})$")
      set(properties "PROCESSORS 1 RESOURCE_GROUPS display:1 COST 1000")
    else()
      set(properties "PROCESSORS 2")
    endif()
    string(APPEND entries "set_tests_properties([=[${name}]=] PROPERTIES ${properties})\n")
  endif()
endforeach()
file(WRITE ${OUT} "${entries}")
