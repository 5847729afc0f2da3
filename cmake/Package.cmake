# `cpack` in a build tree makes the add-in folder an administrator installs (the install component
# "holetable"): a ZIP with holetable.dll for Windows, a tar.gz with holetable.so elsewhere, unpacking
# into one folder. `cpack --config CPackKitConfig.cmake` makes the kit add-in engineers build on (the
# component "kit": headers, runtime library, emulator, CMake package) beside it, named alike. CPack
# would name the folder of every component's archive after one package, hence two configurations.
set(CPACK_PACKAGE_NAME holetable)
set(CPACK_PACKAGE_VENDOR "Kelmar Hole Table")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Hole charts for Kelmar drawings")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(KELMAR_PACKAGE_SUFFIX ${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_PACKAGE_FILE_NAME holetable-${KELMAR_PACKAGE_SUFFIX})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# One component a package, in a folder named like the package.
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_COMPONENTS_ALL holetable)
set(CPACK_ARCHIVE_HOLETABLE_FILE_NAME ${CPACK_PACKAGE_FILE_NAME})
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(KELMAR_PACKAGE_EXTENSION .zip)
else()
  set(CPACK_GENERATOR TGZ)
  set(KELMAR_PACKAGE_EXTENSION .tar.gz)
endif()
set(KELMAR_PACKAGE_FILE ${CMAKE_BINARY_DIR}/${CPACK_PACKAGE_FILE_NAME}${KELMAR_PACKAGE_EXTENSION})
include(CPack)

# The kit's own version, apart from the add-in's: the major number rises with every change that can
# break an add-in built on it (docs/kit-changelog.md), as find_package's SameMajorVersion rule reads it.
set(KELMAR_KIT_VERSION 2.1.0)
set(KELMAR_KIT_PACKAGE_NAME kelmar-addin-kit-${KELMAR_KIT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
set(KELMAR_KIT_PACKAGE_FILE ${CMAKE_BINARY_DIR}/${KELMAR_KIT_PACKAGE_NAME}${KELMAR_PACKAGE_EXTENSION})
set(KELMAR_KIT_CPACK_CONFIG ${CMAKE_BINARY_DIR}/CPackKitConfig.cmake)
file(CONFIGURE OUTPUT ${KELMAR_KIT_CPACK_CONFIG} CONTENT [[
include("@CPACK_OUTPUT_CONFIG_FILE@")
set(CPACK_PACKAGE_NAME kelmar-addin-kit)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "The Kelmar add-in runtime, its headers, the kelmar host emulator and the CMake package")
set(CPACK_PACKAGE_FILE_NAME @KELMAR_KIT_PACKAGE_NAME@)
set(CPACK_PACKAGE_VERSION @KELMAR_KIT_VERSION@)
set(CPACK_COMPONENTS_ALL kit)
set(CPACK_ARCHIVE_KIT_FILE_NAME @KELMAR_KIT_PACKAGE_NAME@)
]] @ONLY)
