# Makes a Wine prefix for console programs: cmake -DWINE64=... -DPREFIX=... -P MakeWinePrefix.cmake
# Nothing is done when the prefix is there already.
if(EXISTS ${PREFIX}/system.reg)
  return()
endif()
# No Mono or Gecko: console programs need neither, and their installers would ask.
execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${PREFIX} WINEDEBUG=-all
                        "WINEDLLOVERRIDES=mscoree,mshtml=" ${WINE64} wineboot --init
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
# A program that ends on an unhandled exception just ends, as on a machine without a debugger,
# instead of starting winedbg.
execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${PREFIX} WINEDEBUG=-all
                        ${WINE64} reg add "HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug"
                        /v Debugger /t REG_SZ /d "" /f
                OUTPUT_QUIET ERROR_QUIET)
# The prefix is written when its server ends.
get_filename_component(wine_dir ${WINE64} DIRECTORY)
find_program(wineserver NAMES wineserver64 wineserver PATHS ${wine_dir} REQUIRED)
execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${PREFIX} ${wineserver} -w)
if(NOT EXISTS ${PREFIX}/system.reg)
  message(FATAL_ERROR "wineboot could not create ${PREFIX} (${rc})")
endif()
