# Makes the kit's package of a build tree, unpacks it into a fresh folder, and builds the sample add-in
# the kit carries from a copy of it, with the kit's own toolchain file for the build tree's target (so
# nothing of the kit's sources is used) and the build tree's build type, as an add-in engineer would by
# the guide; then runs the sample's own scenario tests and fault sweep. Then builds, alike, the tests'
# add-in with a planted fault (tests/host/sweep_fixture) and expects the kit's fault sweep to find it.
#   -DBUILD_DIR=  -DWORK=  -DGENERATOR=  -DBUILD_TYPE=
#   [-DMAKE_PROGRAM=] [-DTOOLCHAIN=] [-DCOMPILER=] [-DSANITIZE_FLAGS=] [-DWINE_PREFIX=]
foreach(v BUILD_DIR WORK GENERATOR BUILD_TYPE)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "${v} is not set")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}")
  endif()
endfunction()

run("making the kit's package" ${CMAKE_CPACK_COMMAND} --config ${BUILD_DIR}/CPackKitConfig.cmake -B ${WORK}/package)
file(GLOB package LIST_DIRECTORIES false ${WORK}/package/kelmar-addin-kit-*)
if(NOT package)
  message(FATAL_ERROR "cpack made no kit package in ${WORK}/package")
endif()
file(MAKE_DIRECTORY ${WORK}/unpacked)
run("unpacking ${package}" ${CMAKE_COMMAND} -E chdir ${WORK}/unpacked ${CMAKE_COMMAND} -E tar xf ${package})
file(GLOB kit LIST_DIRECTORIES true ${WORK}/unpacked/*)

# What the guide sends an engineer to, in the unpacked kit.
foreach(f share/doc/kelmar/writing-an-addin.md share/doc/kelmar/FORMAT.md share/doc/kelmar/SCENARIO.md
          share/doc/kelmar/kit-changelog.md
          share/doc/kelmar/emulator-operations.md share/doc/kelmar/addin-sample/CMakeLists.txt
          share/kelmar/toolchains/i386.cmake share/kelmar/toolchains/windows.cmake
          share/kelmar/toolchains/mingw.cmake share/kelmar/toolchains/wine_run.sh)
  if(NOT EXISTS ${kit}/${f})
    message(FATAL_ERROR "the unpacked kit ${kit} lacks ${f}")
  endif()
endforeach()
file(COPY ${kit}/share/doc/kelmar/addin-sample/ DESTINATION ${WORK}/holecount)

set(options -G ${GENERATOR} -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DCMAKE_PREFIX_PATH=${kit})
if(MAKE_PROGRAM)
  list(APPEND options -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM})
endif()
if(TOOLCHAIN)
  get_filename_component(toolchain_name ${TOOLCHAIN} NAME)
  list(APPEND options -DCMAKE_TOOLCHAIN_FILE=${kit}/share/kelmar/toolchains/${toolchain_name})
elseif(COMPILER)
  list(APPEND options -DCMAKE_CXX_COMPILER=${COMPILER})
endif()
if(SANITIZE_FLAGS)
  # The kit's library was built with them: whatever links it needs their run-time libraries.
  foreach(kind CXX_FLAGS EXE_LINKER_FLAGS MODULE_LINKER_FLAGS SHARED_LINKER_FLAGS)
    list(APPEND options "-DCMAKE_${kind}=${SANITIZE_FLAGS}")
  endforeach()
endif()
if(WINE_PREFIX)
  # The build tree's Wine prefix, made once already; a new one would take a minute to make.
  list(APPEND options -DKELMAR_WINE_PREFIX=${WINE_PREFIX})
endif()
run("configuring the sample" ${CMAKE_COMMAND} -S ${WORK}/holecount -B ${WORK}/build ${options})
run("building the sample" ${CMAKE_COMMAND} --build ${WORK}/build)
run("the sample's tests" ${CMAKE_CTEST_COMMAND} --test-dir ${WORK}/build --output-on-failure --no-tests=error)
message(STATUS "the sample built and played against the kit unpacked in ${kit}")

# A native kit refuses the toolchain for Windows at configure time, naming both systems.
if(NOT TOOLCHAIN)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK}/holecount -B ${WORK}/build-other-system -G ${GENERATOR}
                          -DCMAKE_PREFIX_PATH=${kit} -DCMAKE_TOOLCHAIN_FILE=${kit}/share/kelmar/toolchains/windows.cmake
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE "[ \n]+" " " flat "${out}")
  if(rc EQUAL 0 OR NOT flat MATCHES "builds add-ins for Linux, and the build is for Windows")
    message(FATAL_ERROR "the kit took a toolchain for another system (${rc}):\n${out}")
  endif()
endif()

# The planted fault: the scenario plays, and the sweep names the run that asks for row -1.
file(COPY ${CMAKE_CURRENT_LIST_DIR}/../tests/host/sweep_fixture/ DESTINATION ${WORK}/rownotes)
run("configuring the add-in with a planted fault" ${CMAKE_COMMAND} -S ${WORK}/rownotes -B ${WORK}/rownotes-build
    ${options})
run("building the add-in with a planted fault" ${CMAKE_COMMAND} --build ${WORK}/rownotes-build)
run("the scenario of the add-in with a planted fault" ${CMAKE_CTEST_COMMAND} --test-dir ${WORK}/rownotes-build
    --output-on-failure -R "^rownotes.table$")
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${WORK}/rownotes-build --output-on-failure
                        -R "^rownotes.table.fault_sweep$"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(REGEX REPLACE "[ \n]+" " " flat "${out}")
if(rc EQUAL 0 OR NOT flat MATCHES "host call [0-9]+ \\(fault keldrw_count_table_rows host call [0-9]+: KEL_TK_GENERAL_ERROR\\): error keldrw_get_table_cell_note_id:")
  message(FATAL_ERROR "the fault sweep did not name the planted fault (${rc}):\n${out}")
endif()
message(STATUS "the fault sweep found the planted fault")
