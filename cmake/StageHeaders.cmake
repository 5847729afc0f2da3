# A cross build takes header-only packages from the build machine; their include directory there is
# /usr/include, whose C library headers must not reach the target's compiler. kelmar_stage_headers
# copies the package's own folder (e.g. "nlohmann") into the build tree and points the target there.
function(kelmar_stage_headers target folder)
  if(NOT CMAKE_CROSSCOMPILING)
    return()
  endif()
  get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
  set(staged ${CMAKE_BINARY_DIR}/staged_headers/${folder})
  foreach(dir ${dirs})
    if(EXISTS ${dir}/${folder})
      file(COPY ${dir}/${folder} DESTINATION ${staged})
      set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${staged})
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "${target}: no ${folder}/ in ${dirs}")
endfunction()
