# x86-64 Windows with Debian's mingw-w64 cross compiler; programs run under wine64, in a Wine prefix
# of the build tree's own (made once, by the build: see WinePrefix.cmake).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KELMAR_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
find_program(KELMAR_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(KELMAR_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "The Wine prefix the tests run in")
# Through wine_run.sh, which starts a program again when Wine itself failed the start.
find_program(KELMAR_BASH NAMES bash NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${KELMAR_BASH} ${CMAKE_CURRENT_LIST_DIR}/wine_run.sh ${KELMAR_WINE_PREFIX} ${KELMAR_WINE64}
    CACHE STRING "How a Windows program runs on this machine")
