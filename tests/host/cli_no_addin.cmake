# kelmar where no add-in lies at its default path (an installed kit holds none): without --addin it
# says how to name one; with --addin naming a missing library it fails the load as for any library
# that does not load. Both fail the start (exit code 2). The program runs from a copy in a folder of
# its own, away from the hole-table add-in of its build tree.
#   cmake -DKELMAR=... -DEMULATOR=... -DSCENARIO=... -DOUT=... -P cli_no_addin.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}/bin")
file(COPY "${KELMAR}" DESTINATION "${OUT}/bin")
get_filename_component(program "${KELMAR}" NAME)

# Each case: whether the message tells to name an add-in with --addin, and the options.
foreach(c IN ITEMS "told" "not told|--addin|${OUT}/lib/absent_addin")
  string(REPLACE "|" ";" c "${c}")
  list(POP_FRONT c told)
  execute_process(COMMAND ${EMULATOR} ${OUT}/bin/${program} ${c} ${SCENARIO}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL 2)
    message(FATAL_ERROR "kelmar ${c}: exit code ${code}, not 2\n${out}\n${err}")
  endif()
  string(FIND "${err}" "name the add-in library with --addin PATH" at)
  if(told STREQUAL "told" AND at EQUAL -1)
    message(FATAL_ERROR "kelmar without --addin does not say how to name an add-in:\n${err}")
  elseif(told STREQUAL "not told" AND NOT at EQUAL -1)
    message(FATAL_ERROR "kelmar ${c} is told to name an add-in, which it did:\n${err}")
  endif()
endforeach()
