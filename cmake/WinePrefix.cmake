# Makes the Wine prefix of a Windows build tree once, as a step of the build (beside the compiles,
# which it would otherwise hold up): tests run in parallel and test discovery runs programs too, so none
# of them may be the first to create it. Test programs depend on it (kelmar_test).
if(NOT CMAKE_CROSSCOMPILING_EMULATOR OR NOT KELMAR_WINE_PREFIX)
  return()
endif()
add_custom_command(OUTPUT ${KELMAR_WINE_PREFIX}/system.reg
                   COMMAND ${CMAKE_COMMAND} -DWINE64=${KELMAR_WINE64} -DPREFIX=${KELMAR_WINE_PREFIX}
                           -P ${PROJECT_SOURCE_DIR}/cmake/MakeWinePrefix.cmake
                   COMMENT "Creating the Wine prefix ${KELMAR_WINE_PREFIX}"
                   VERBATIM)
add_custom_target(wine_prefix ALL DEPENDS ${KELMAR_WINE_PREFIX}/system.reg)
