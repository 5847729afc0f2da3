# What the two Windows toolchains share; KELMAR_MINGW_TRIPLE names the target. The posix thread
# model gives the standard library its threads and mutexes; everything is linked statically, so that
# neither Wine nor a host needs the compiler's DLLs beside the programs.
set(CMAKE_C_COMPILER ${KELMAR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KELMAR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KELMAR_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${KELMAR_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Header-only packages of the build machine (JSON, command line) are found where Debian puts them.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
