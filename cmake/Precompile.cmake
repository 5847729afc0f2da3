# Precompiled headers for targets whose every source includes the same heavy third-party headers
# (GoogleTest, nlohmann-json): those are parsed once per target instead of once per source. Only
# third-party and standard headers go in, so that a source missing one of the project's own includes
# still fails to build. CMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds without them.
function(kelmar_precompile target)
  target_precompile_headers(${target} PRIVATE ${ARGN})
  # clang stamps a PCH with the time it was made, and ccache could never reuse it.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
endfunction()
