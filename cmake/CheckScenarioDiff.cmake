# kelmar_add_scenario_test's comparison (KelmarScenario.cmake) against transcripts kept wrong on
# purpose: a mismatch shows a unified diff, made here where no diff program is taken and by the diff
# program where there is one; the report of the listings is printed only when asked for; a transcript
# not made yet is said to be missing.
#   -DKELMAR=  -DADDIN=  -DSCENARIO=  -DWORK=  [-DEMULATOR=program;args]
cmake_minimum_required(VERSION 3.25)
foreach(v KELMAR ADDIN SCENARIO WORK)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "${v} is not set")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

execute_process(COMMAND ${EMULATOR} ${KELMAR} --addin ${ADDIN} ${SCENARIO} RESULT_VARIABLE rc OUTPUT_VARIABLE out)
string(REPLACE "\r\n" "\n" out "${out}")
string(REGEX REPLACE "\n$" "" out "${out}")
string(REPLACE "\n" ";" lines "${out}")
list(LENGTH lines count)
# The cases below are written for a transcript of 10 lines.
if(NOT rc EQUAL 0 OR NOT count EQUAL 10)
  message(FATAL_ERROR "the scenario does not play to a transcript of 10 lines (${rc}):\n${out}")
endif()
foreach(i RANGE 1 ${count})
  math(EXPR at "${i} - 1")
  list(GET lines ${at} L${i})
endforeach()
set(report "listings of \"DRW\": 0")

# Plays the scenario against the transcript `text`; `result` is what the comparison printed, or
# "passed".
function(compare name text result)
  set(expected ${WORK}/${name}.txt)
  if(NOT text STREQUAL "<none>")
    file(WRITE ${expected} "${text}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DKELMAR=${KELMAR} "-DEMULATOR=${EMULATOR}" -DADDIN=${ADDIN}
                          -DSCENARIO=${SCENARIO} -DEXPECTED=${expected} -DACTUAL=${WORK}/${name}.actual.txt
                          ${ARGN} -P ${CMAKE_CURRENT_LIST_DIR}/KelmarScenario.cmake
                  RESULT_VARIABLE rc OUTPUT_VARIABLE printed ERROR_VARIABLE printed)
  if(rc EQUAL 0)
    set(printed passed)
  endif()
  set(${result} "${printed}" PARENT_SCOPE)
endfunction()

function(expect name printed wanted)
  string(FIND "${printed}" "${wanted}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${name}: the comparison printed\n${printed}\ninstead of\n${wanted}")
  endif()
endfunction()

list(JOIN lines "\n" transcript)
string(APPEND transcript "\n")

# The diff made here, each case exactly: the header, the ranges and 3 lines of context.
set(h "--- ${WORK}/NAME.txt\n+++ ${WORK}/NAME.actual.txt\n")
set(cases
  changed_line
  "${L1}\n${L2}\n${L3}\n${L4}\nchanged\n${L6}\n${L7}\n${L8}\n${L9}\n${L10}\n"
  "@@ -2,7 +2,7 @@\n ${L2}\n ${L3}\n ${L4}\n-changed\n+${L5}\n ${L6}\n ${L7}\n ${L8}\n"
  a_line_no_longer_printed
  "${transcript}${report}\n"
  "@@ -8,4 +8,3 @@\n ${L8}\n ${L9}\n ${L10}\n-${report}\n"
  two_hunks
  "first\n${L2}\n${L3}\n${L4}\n${L5}\n${L6}\n${L7}\n${L8}\n${L9}\nlast\n"
  "@@ -1,4 +1,4 @@\n-first\n+${L1}\n ${L2}\n ${L3}\n ${L4}\n@@ -7,4 +7,4 @@\n ${L7}\n ${L8}\n ${L9}\n-last\n+${L10}\n"
  lines_new_at_the_start
  "${L3}\n${L4}\n${L5}\n${L6}\n${L7}\n${L8}\n${L9}\n${L10}\n"
  "@@ -1,3 +1,5 @@\n+${L1}\n+${L2}\n ${L3}\n ${L4}\n ${L5}\n"
  an_empty_transcript
  ""
  "@@ -0,0 +1,10 @@\n+${L1}\n+${L2}\n")
while(cases)
  list(POP_FRONT cases name text wanted)
  string(REPLACE "NAME" "${name}" header "${h}")
  compare(${name} "${text}" printed -DDIFF=cmake)
  expect(${name} "${printed}" "${header}${wanted}")
  file(READ ${WORK}/${name}.actual.txt actual)
  if(NOT actual STREQUAL transcript)
    message(FATAL_ERROR "${name}: what kelmar printed is not kept whole:\n${actual}")
  endif()
endwhile()

# A diff program's output where there is one: the same changes, whatever its header.
find_program(diff_program diff)
if(diff_program)
  compare(changed_line_by_diff "${L1}\n${L2}\n${L3}\n${L4}\nchanged\n${L6}\n${L7}\n${L8}\n${L9}\n${L10}\n" printed)
  expect(changed_line_by_diff "${printed}" "@@ -2,7 +2,7 @@\n ${L2}\n ${L3}\n ${L4}\n-changed\n+${L5}\n")
endif()

# The report of the listings follows the transcript only with REPORT.
compare(with_report "${transcript}${report}\n" printed -DREPORT=ON)
expect(with_report "${printed}" passed)
compare(without_report "${transcript}" printed)
expect(without_report "${printed}" passed)

compare(not_made_yet "<none>" printed)
# CMake breaks an error's lines at its blanks.
string(REGEX REPLACE "[ \n]+" " " printed "${printed}")
expect(not_made_yet "${printed}" "there is no transcript ${WORK}/not_made_yet.txt yet")
if(NOT EXISTS ${WORK}/not_made_yet.actual.txt)
  message(FATAL_ERROR "not_made_yet: what kelmar printed is not kept")
endif()
