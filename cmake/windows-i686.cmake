# 32-bit x86 Windows with Debian's mingw-w64 cross compiler: the add-in DLL a 32-bit host loads,
# built and inspected; this machine's Wine cannot run 32-bit programs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(KELMAR_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
