# An add-in whose sources lack an entry that kelmar_add_addin names fails to build, and the failure names
# the entry; the same add-in with the entry spelt right builds. Built against the kit installed from a
# build tree, with its toolchain and build type, as an add-in engineer would.
#   -DBUILD_DIR=  -DWORK=  -DGENERATOR=  -DBUILD_TYPE=
#   [-DMAKE_PROGRAM=] [-DTOOLCHAIN=] [-DCOMPILER=] [-DSANITIZE_FLAGS=]
foreach(v BUILD_DIR WORK GENERATOR BUILD_TYPE)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "${v} is not set")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK}/prefix --component kit
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "installing the kit failed (${rc}):\n${out}")
endif()

# Two add-ins that export UsrProbe: one defines it, the other only UsrProbeX.
file(WRITE ${WORK}/probe/CMakeLists.txt [[
cmake_minimum_required(VERSION 3.25)
project(probe LANGUAGES CXX)
find_package(Kelmar 2.0 CONFIG REQUIRED)
kelmar_add_addin(probe_right ENTRIES UsrProbe SOURCES right.cpp)
kelmar_add_addin(probe_misspelt ENTRIES UsrProbe SOURCES misspelt.cpp)
]])
foreach(case right:UsrProbe misspelt:UsrProbeX)
  string(REPLACE ":" ";" case ${case})
  list(GET case 0 file)
  list(GET case 1 entry)
  file(WRITE ${WORK}/probe/${file}.cpp "#include <kelmar/addin.hpp>
int32_t app_initialize(kel_word, kel_word, const char*, const char*, kel_wchar*) { return 0; }
void app_terminate() {}
KEL_EXPORT int32_t ${entry}() { return 1; }
")
endforeach()

set(args -S ${WORK}/probe -B ${WORK}/build -G ${GENERATOR} -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
    -DCMAKE_PREFIX_PATH=${WORK}/prefix)
if(MAKE_PROGRAM)
  list(APPEND args -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM})
endif()
if(TOOLCHAIN)
  list(APPEND args -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
elseif(COMPILER)
  list(APPEND args -DCMAKE_CXX_COMPILER=${COMPILER})
endif()
if(SANITIZE_FLAGS)
  foreach(kind CXX_FLAGS MODULE_LINKER_FLAGS)
    list(APPEND args "-DCMAKE_${kind}=${SANITIZE_FLAGS}")
  endforeach()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} ${args} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configuring the probe add-ins failed (${rc}):\n${out}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/build --target probe_right
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the add-in that defines its entry did not build (${rc}):\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/build --target probe_misspelt
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc EQUAL 0)
  message(FATAL_ERROR "the add-in without its entry UsrProbe built")
endif()
# Nothing but the linker names the entry: it is on no command line.
if(NOT out MATCHES "UsrProbe([^X]|$)")
  message(FATAL_ERROR "the failed build does not name the missing entry UsrProbe:\n${out}")
endif()
message(STATUS "the add-in without its entry failed to build, naming it")
