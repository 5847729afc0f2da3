# Installs the kit of a build tree into a fresh prefix, builds the sample add-in against it from a
# clean folder with the build tree's toolchain and build type, as an add-in engineer would, and runs
# the sample's own scenario tests.
#   -DBUILD_DIR=  -DSAMPLE=  -DWORK=  -DGENERATOR=  -DBUILD_TYPE=
#   [-DMAKE_PROGRAM=] [-DTOOLCHAIN=] [-DCOMPILER=] [-DSANITIZE_FLAGS=] [-DWINE_PREFIX=]
foreach(v BUILD_DIR SAMPLE WORK GENERATOR BUILD_TYPE)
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

run("installing the kit" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK}/prefix --component kit)

set(args -S ${SAMPLE} -B ${WORK}/build -G ${GENERATOR} -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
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
  # The kit's library was built with them: whatever links it needs their run-time libraries.
  foreach(kind CXX_FLAGS EXE_LINKER_FLAGS MODULE_LINKER_FLAGS SHARED_LINKER_FLAGS)
    list(APPEND args "-DCMAKE_${kind}=${SANITIZE_FLAGS}")
  endforeach()
endif()
if(WINE_PREFIX)
  # The build tree's Wine prefix, made once already; a new one would take a minute to make.
  list(APPEND args -DKELMAR_WINE_PREFIX=${WINE_PREFIX})
endif()
run("configuring the sample" ${CMAKE_COMMAND} ${args})
run("building the sample" ${CMAKE_COMMAND} --build ${WORK}/build)
run("the sample's tests" ${CMAKE_CTEST_COMMAND} --test-dir ${WORK}/build --output-on-failure --no-tests=error)
message(STATUS "the sample built and played against the kit installed in ${WORK}/prefix")
