# The kit other add-ins build on, installed as the component "kit": the runtime library and its public
# headers (by runtime/), the kelmar emulator (by host/), and the CMake package that finds them,
#   find_package(Kelmar 2.1 CONFIG REQUIRED)
# with the functions the hole-table add-in is built with too.
include(CMakePackageConfigHelpers)
set(KELMAR_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Kelmar)
install(EXPORT KelmarTargets NAMESPACE Kelmar:: DESTINATION ${KELMAR_PACKAGE_DIR} COMPONENT kit)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/KelmarConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/kit/KelmarConfig.cmake
                              INSTALL_DESTINATION ${KELMAR_PACKAGE_DIR})
# An add-in built against 2.x builds against any later 2.y; the pointer size must match too, and the
# system (KelmarConfig.cmake).
write_basic_package_version_file(${CMAKE_BINARY_DIR}/kit/KelmarConfigVersion.cmake
                                 VERSION ${KELMAR_KIT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/kit/KelmarConfig.cmake ${CMAKE_BINARY_DIR}/kit/KelmarConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/KelmarFunctions.cmake ${PROJECT_SOURCE_DIR}/cmake/KelmarScenario.cmake
        DESTINATION ${KELMAR_PACKAGE_DIR} COMPONENT kit)

# What the kit installs, built alone: `cmake --build <tree> --target kit` (or the build preset "kit"),
# then `cmake --install <tree> --component kit`. The package files above are made by configuring.
add_custom_target(kit)
add_dependencies(kit kelmar_runtime kelmar)

# What an unpacked kit needs beside the library to build and test an add-in for every target without
# the kit's sources: the guide, the text-file format and the sample it follows (under
# share/doc/kelmar/), and the toolchain files with the runner of Windows programs under Wine
# (share/kelmar/toolchains/; i386 programs run under qemu-i386, a program of the system).
set(KELMAR_KIT_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/kelmar)
set(KELMAR_KIT_TOOLCHAIN_DIR ${CMAKE_INSTALL_DATAROOTDIR}/kelmar/toolchains)
install(FILES ${PROJECT_SOURCE_DIR}/docs/writing-an-addin.md ${PROJECT_SOURCE_DIR}/text/FORMAT.md
              ${PROJECT_SOURCE_DIR}/docs/kit-changelog.md
        DESTINATION ${KELMAR_KIT_DOC_DIR} COMPONENT kit)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/addin-sample DESTINATION ${KELMAR_KIT_DOC_DIR} COMPONENT kit)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/i386.cmake ${PROJECT_SOURCE_DIR}/cmake/windows.cmake
              ${PROJECT_SOURCE_DIR}/cmake/mingw.cmake
        DESTINATION ${KELMAR_KIT_TOOLCHAIN_DIR} COMPONENT kit)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/cmake/wine_run.sh DESTINATION ${KELMAR_KIT_TOOLCHAIN_DIR} COMPONENT kit)
