# Run after a test executable is built: writes one ctest entry per test case it lists, so
# that ctest runs every case in its own process. Inputs: EXE (the executable), OUT (the file),
# PROCESSORS (what each case of the suites whose names match the regular expression SUITES keeps
# busy).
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
    if(PROCESSORS GREATER 1 AND suite_name MATCHES "^(${SUITES})$")
      string(APPEND entries "set_tests_properties([=[${name}]=] PROPERTIES PROCESSORS ${PROCESSORS})\n")
    endif()
  endif()
endforeach()
file(WRITE ${OUT} "${entries}")
