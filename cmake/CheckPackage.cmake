# Makes the add-in package with cpack, unpacks it into a fresh folder and plays a scenario against the
# unpacked add-in, as an administrator's install would be used.
# The kit's package is made beside it.
#   -DBUILD_DIR=  -DPACKAGE=  -DKIT_PACKAGE=  -DLIBRARY_NAME=  -DKELMAR=  -DSCENARIO=  [-DRUNNER=program;args]
foreach(v BUILD_DIR PACKAGE KIT_PACKAGE LIBRARY_NAME KELMAR SCENARIO)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "${v} is not set")
  endif()
endforeach()
get_filename_component(package_name ${PACKAGE} NAME)
string(REGEX REPLACE "\\.(zip|tar\\.gz)$" "" folder_name ${package_name})
set(work ${BUILD_DIR}/package_check)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/out ${work}/unpacked)

execute_process(COMMAND ${CMAKE_CPACK_COMMAND} --config ${BUILD_DIR}/CPackConfig.cmake -B ${work}/out
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT EXISTS ${work}/out/${package_name})
  message(FATAL_ERROR "cpack did not make ${package_name} (${rc}):\n${out}")
endif()
get_filename_component(kit_package_name ${KIT_PACKAGE} NAME)
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} --config ${BUILD_DIR}/CPackKitConfig.cmake -B ${work}/out
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT EXISTS ${work}/out/${kit_package_name})
  message(FATAL_ERROR "cpack did not make ${kit_package_name} (${rc}):\n${out}")
endif()
# The kit unpacks into its own folder with the headers, the library, the emulator and the package
# that finds them.
file(MAKE_DIRECTORY ${work}/kit)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${work}/out/${kit_package_name} WORKING_DIRECTORY ${work}/kit)
string(REGEX REPLACE "\\.(zip|tar\\.gz)$" "" kit_folder ${kit_package_name})
get_filename_component(kelmar_name ${KELMAR} NAME)
file(GLOB_RECURSE kit_found RELATIVE ${work}/kit/${kit_folder} ${work}/kit/${kit_folder}/*)
foreach(pattern "^include/kelmar/addin\\.hpp$" "^include/kelmar/host\\.h$" "/libkelmar_runtime\\.a$"
                "^bin/${kelmar_name}$" "/cmake/Kelmar/KelmarConfig\\.cmake$" "/cmake/Kelmar/KelmarFunctions\\.cmake$")
  set(matched ${kit_found})
  list(FILTER matched INCLUDE REGEX "${pattern}")
  if(NOT matched)
    message(FATAL_ERROR "${kit_package_name} holds nothing like ${pattern} in ${kit_folder}/:\n  ${kit_found}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${work}/out/${package_name}
                WORKING_DIRECTORY ${work}/unpacked RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${package_name} does not unpack (${rc})")
endif()

# Exactly the folder the host loads: the library and its US English text files.
set(addin ${work}/unpacked/${folder_name})
file(GLOB_RECURSE found RELATIVE ${addin} ${addin}/*)
list(SORT found)
file(GLOB menus RELATIVE ${CMAKE_CURRENT_LIST_DIR}/../text/menus ${CMAKE_CURRENT_LIST_DIR}/../text/menus/*.mnu)
set(expected ${LIBRARY_NAME} text/usascii/msg_holechart.txt)
foreach(m ${menus})
  list(APPEND expected text/usascii/menus/${m})
endforeach()
list(SORT expected)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "${package_name} holds\n  ${found}\ninstead of\n  ${expected}")
endif()

execute_process(COMMAND ${RUNNER} ${KELMAR} --addin ${addin}/${LIBRARY_NAME} --entry UsrHoleTable ${SCENARIO}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the unpacked add-in did not play ${SCENARIO} (exit ${rc}):\n${out}\n${err}")
endif()
message(STATUS "${package_name}: ${found}")
