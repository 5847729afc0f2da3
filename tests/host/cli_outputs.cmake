# kelmar's outputs after a good run: the report, the SVG, the CSV charts and the drawing. One that
# cannot be written fails the run with exit code 3 and a message naming its path; the others are
# still written, the drawing included.
#   cmake -DKELMAR=... -DEMULATOR=... -DADDIN=... -DSCENARIO=... -DOUT=... -P cli_outputs.cmake
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")

function(kelmar expected_code)
  execute_process(COMMAND ${EMULATOR} ${KELMAR} --addin ${ADDIN} ${SCENARIO} ${ARGN}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL expected_code)
    message(FATAL_ERROR "kelmar ${ARGN}: exit code ${code}, not ${expected_code}\n${err}")
  endif()
  set(stdout "${out}" PARENT_SCOPE)
  set(stderr "${err}" PARENT_SCOPE)
endfunction()

function(expect_files)
  foreach(f IN LISTS ARGN)
    if(NOT EXISTS "${f}")
      message(FATAL_ERROR "${f} was not written")
    endif()
  endforeach()
endfunction()

function(expect_named path)
  string(FIND "${stderr}" "${path}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the message does not name ${path}:\n${stderr}")
  endif()
endfunction()

kelmar(0 --report --drawing-out ${OUT}/good.json --svg ${OUT}/good.svg --csv ${OUT}/charts)
expect_files(${OUT}/good.json ${OUT}/good.svg ${OUT}/charts)
string(FIND "${stdout}" "shut down\nlistings of \"DRW\": 0\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the report does not follow the transcript:\n${stdout}")
endif()

kelmar(3 --drawing-out ${OUT}/saved.json --svg ${OUT}/missing/sheet.svg)
expect_named(${OUT}/missing/sheet.svg)
expect_files(${OUT}/saved.json)

kelmar(3 --csv ${OUT}/good.json --svg ${OUT}/beside.svg)
expect_named(${OUT}/good.json)
expect_files(${OUT}/beside.svg)

kelmar(3 --drawing-out ${OUT}/missing/drawing.json --svg ${OUT}/after.svg)
expect_named(${OUT}/missing/drawing.json)
expect_files(${OUT}/after.svg)
