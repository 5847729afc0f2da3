# Plays a scenario through the kelmar program with the add-in; with EXPECTED, compares what it prints
# (the transcript and the report) with the transcript kept beside the tests, the same on every system.
#   -DKELMAR=  -DADDIN=  -DSCENARIO=  [-DEXPECTED=  -DACTUAL=]  [-DEMULATOR=program;args]
foreach(v KELMAR ADDIN SCENARIO)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "${v} is not set")
  endif()
endforeach()
execute_process(COMMAND ${EMULATOR} ${KELMAR} --addin ${ADDIN} --report ${SCENARIO}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 5)
  message(FATAL_ERROR "the add-in misused the host or left host memory held in ${SCENARIO}:\n${err}\n${out}")
elseif(NOT rc EQUAL 0)
  message(FATAL_ERROR "kelmar did not play ${SCENARIO} (exit ${rc}):\n${err}")
endif()
if(NOT DEFINED EXPECTED)
  return()
endif()
if(NOT DEFINED ACTUAL)
  set(ACTUAL ${EXPECTED}.actual)
endif()
# Windows' console text ends its lines with CR LF.
string(REPLACE "\r\n" "\n" out "${out}")
file(READ ${EXPECTED} expected)
if(NOT out STREQUAL expected)
  file(WRITE ${ACTUAL} "${out}")
  message(FATAL_ERROR "the transcript of ${SCENARIO} differs from ${EXPECTED}; it is in ${ACTUAL}")
endif()
