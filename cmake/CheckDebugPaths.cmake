# Fails when the debug information of the kit's library names a folder of the machine that built it,
# the source tree or the build tree, by absolute path or relative to the build tree, instead of naming
# its sources as kelmar/runtime/...
#   -DREADELF=  -DLIBRARY=  -DSOURCE_DIR=  -DBINARY_DIR=
foreach(v READELF LIBRARY SOURCE_DIR BINARY_DIR)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "${v} is not set")
  endif()
endforeach()
# Paths live in the line tables and in the string sections the other debug records point into.
execute_process(COMMAND ${READELF} --wide --debug-dump=line -p .debug_str -p .debug_line_str ${LIBRARY}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${LIBRARY} (${rc}):\n${err}")
endif()
# readelf's own heading of each archive member names the library's path.
string(REGEX REPLACE "(^|\n)File: [^\n]*" "" out "${out}")

# The trees by absolute path, and paths relative to the folder the compiler ran in: "../.." up to the
# sources, or the build tree as "./build/<preset>" below them.
set(patterns)
foreach(path ${SOURCE_DIR} ${BINARY_DIR})
  string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" path "${path}")
  list(APPEND patterns "${path}")
endforeach()
list(APPEND patterns "[ \t:]\\.\\./")
file(RELATIVE_PATH build_from_sources ${SOURCE_DIR} ${BINARY_DIR})
if(build_from_sources AND NOT build_from_sources MATCHES "^\\.\\.")
  string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" build_from_sources "${build_from_sources}")
  list(APPEND patterns "[ \t:]\\./${build_from_sources}")
endif()
foreach(pattern IN LISTS patterns)
  string(REGEX MATCHALL "[^\n]*${pattern}[^\n]*" lines "${out}")
  if(lines)
    list(SUBLIST lines 0 5 lines)
    list(JOIN lines "\n  " lines)
    message(FATAL_ERROR "the debug information of ${LIBRARY} names a folder of the build machine:\n  ${lines}")
  endif()
endforeach()
string(FIND "${out}" "kelmar/runtime/" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the debug information of ${LIBRARY} does not name its sources as kelmar/runtime/...")
endif()
