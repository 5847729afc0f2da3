# Compiles go through ccache when it is installed, so that a build tree made again, or another clone of
# the project, takes what an earlier build compiled. Paths under the source tree are made relative
# (the build trees lie inside it) and debug info names the tree as ".", so two clones in different
# folders share entries. The cache itself is ccache's own (its default folder, or CCACHE_DIR).
# PCH files are cached too: ccache cannot see #defines or __TIME__ through them, which is why the
# sloppiness. KELMAR_CCACHE=OFF builds without it.
option(KELMAR_CCACHE "Compile through ccache when it is installed" ON)
if(NOT KELMAR_CCACHE)
  return()
endif()
find_program(KELMAR_CCACHE_PROGRAM ccache NO_CMAKE_FIND_ROOT_PATH)
find_program(KELMAR_ENV_PROGRAM env NO_CMAKE_FIND_ROOT_PATH)
if(NOT KELMAR_CCACHE_PROGRAM OR NOT KELMAR_ENV_PROGRAM)
  return()
endif()
set(launcher ${KELMAR_ENV_PROGRAM} CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
    CCACHE_SLOPPINESS=pch_defines,time_macros
    ${KELMAR_CCACHE_PROGRAM})
set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
add_compile_options(-fdebug-prefix-map=${PROJECT_SOURCE_DIR}=.)
