# Makes the Wine prefix of a Windows build tree once, at configure time: tests run in parallel and
# test discovery runs programs too, so none of them may be the first to create it.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR OR NOT KELMAR_WINE_PREFIX)
  return()
endif()
if(NOT EXISTS ${KELMAR_WINE_PREFIX}/system.reg)
  message(STATUS "Creating the Wine prefix ${KELMAR_WINE_PREFIX}")
  # No Mono or Gecko: console programs need neither, and their installers would ask.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${KELMAR_WINE_PREFIX} WINEDEBUG=-all
                          "WINEDLLOVERRIDES=mscoree,mshtml=" ${KELMAR_WINE64} wineboot --init
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  # A program that ends on an unhandled exception just ends, as on a machine without a debugger,
  # instead of starting winedbg.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${KELMAR_WINE_PREFIX} WINEDEBUG=-all
                          ${KELMAR_WINE64} reg add "HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug"
                          /v Debugger /t REG_SZ /d "" /f
                  OUTPUT_QUIET ERROR_QUIET)
  # The prefix is written when its server ends.
  get_filename_component(wine_dir ${KELMAR_WINE64} DIRECTORY)
  find_program(KELMAR_WINESERVER NAMES wineserver64 wineserver PATHS ${wine_dir} NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${KELMAR_WINE_PREFIX} ${KELMAR_WINESERVER} -w)
  if(NOT EXISTS ${KELMAR_WINE_PREFIX}/system.reg)
    message(FATAL_ERROR "wineboot could not create ${KELMAR_WINE_PREFIX} (${rc})")
  endif()
endif()
