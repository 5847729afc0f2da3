# How an add-in is built on the Kelmar add-in runtime and tested in the kelmar host emulator. The
# installed package includes this file; the project that makes the kit includes it too and builds its
# own add-in with it.
#
#   kelmar_add_addin(<name> ENTRIES <entry>... SOURCES <file>... [TEXT <file>...]
#                    [DESTINATION <dir>] [COMPONENT <component>])
#     The loadable module <name> (<name>.so, or <name>.dll on Windows) linked with Kelmar::runtime,
#     exporting user_initialize_plus, user_terminate_plus and the named entries, and nothing else.
#     An entry the sources do not define fails the link, naming the entry.
#     TEXT lists its US English text files: message files (*.txt) staged in text/usascii/ beside the
#     module, menu files (*.mnu) in text/usascii/menus/; kelmar_add_addin_text adds other languages.
#     `cmake --install` puts the module in DESTINATION (default: the install prefix itself) and its
#     text folder beside it: the add-in folder as the host loads it.
#
#   kelmar_add_addin_text(<name> LANGUAGE <folder> FILES <file>...)
#     Text files of the add-in <name> for the language folder <folder> (as text/<folder>/).
#
#   kelmar_add_scenario_test(NAME <test> ADDIN <name> SCENARIO <file> [TRANSCRIPT <file>] [REPORT])
#     A test that plays the scenario through kelmar (Kelmar::kelmar) against the add-in. It fails when
#     the script does not fit what the add-in does, when the add-in misuses the host or leaves host
#     memory held, and, with TRANSCRIPT, when what kelmar prints (the transcript, and with REPORT the
#     report of the hole-table listings after it) differs from the file, showing the differences as a
#     unified diff. Cross builds run kelmar through CMAKE_CROSSCOMPILING_EMULATOR. Each run plays in a
#     working folder of the test's own, <test as a C identifier>.work in the current binary folder,
#     removed and made again first: a file the add-in writes there neither reaches another test nor is
#     found by the next run.

include_guard(GLOBAL)
set(_KELMAR_FUNCTIONS_DIR ${CMAKE_CURRENT_LIST_DIR})

function(kelmar_add_addin name)
  cmake_parse_arguments(A "" "DESTINATION;COMPONENT" "ENTRIES;SOURCES;TEXT" ${ARGN})
  if(NOT A_SOURCES)
    message(FATAL_ERROR "kelmar_add_addin(${name}): no SOURCES")
  endif()
  if(A_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kelmar_add_addin(${name}): unknown arguments ${A_UNPARSED_ARGUMENTS}")
  endif()
  set(exports user_initialize_plus user_terminate_plus ${A_ENTRIES})

  add_library(${name} MODULE ${A_SOURCES})
  target_link_libraries(${name} PRIVATE Kelmar::runtime)
  # The host finds the module by its own name; only the listed entries leave it.
  set_target_properties(${name} PROPERTIES PREFIX "" LINKER_LANGUAGE CXX
                        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${name}_exports)
  if(WIN32)
    # A DLL exports what its module-definition file lists, and only that.
    list(JOIN exports "\n    " lines)
    file(CONFIGURE OUTPUT ${generated}.def CONTENT "EXPORTS\n    ${lines}\n" @ONLY)
    target_sources(${name} PRIVATE ${generated}.def)
  else()
    list(JOIN exports ";\n    " lines)
    file(CONFIGURE OUTPUT ${generated}.map CONTENT "{\n  global:\n    ${lines};\n  local:\n    *;\n};\n" @ONLY)
    # A version script names symbols without asking for them, so a misspelt entry would leave a module
    # that exports nothing under that name. A reference to each entry from a source of the module makes
    # a missing one an undefined reference, which --no-undefined fails, naming it.
    set(declarations)
    set(addresses)
    foreach(e ${A_ENTRIES})
      string(APPEND declarations "extern \"C\" kel_usr_entry_fn_type ${e};\n")
      string(APPEND addresses "    &${e},\n")
    endforeach()
    if(A_ENTRIES)
      file(CONFIGURE OUTPUT ${generated}.cpp @ONLY CONTENT
"// The entries kelmar_add_addin(${name}) exports: each must be defined by the add-in's sources.
#include <cstdint>
using kel_usr_entry_fn_type = std::int32_t();
@declarations@[[gnu::used]] static kel_usr_entry_fn_type* const kelmar_exported_entries[] = {
@addresses@};
")
      target_sources(${name} PRIVATE ${generated}.cpp)
    endif()
    # The start-up entries come from the runtime library, whose members the link takes only when asked.
    target_link_options(${name} PRIVATE -Wl,--undefined=user_initialize_plus -Wl,--undefined=user_terminate_plus
                        -Wl,--version-script=${generated}.map -Wl,--no-undefined)
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${generated}.map)
  endif()

  add_custom_target(${name}_text ALL)
  add_dependencies(${name} ${name}_text)
  set(destination .)
  if(DEFINED A_DESTINATION)
    set(destination ${A_DESTINATION})
  endif()
  set(component)
  if(A_COMPONENT)
    set(component COMPONENT ${A_COMPONENT})
  endif()
  set_target_properties(${name} PROPERTIES KELMAR_INSTALL_DESTINATION ${destination}
                        KELMAR_INSTALL_COMPONENT "${A_COMPONENT}")
  install(TARGETS ${name} LIBRARY DESTINATION ${destination} ${component})
  if(A_TEXT)
    # US English is also where every language without a folder of its own falls back.
    kelmar_add_addin_text(${name} LANGUAGE usascii FILES ${A_TEXT})
  endif()
endfunction()

function(kelmar_add_addin_text name)
  cmake_parse_arguments(A "" "LANGUAGE" "FILES" ${ARGN})
  if(NOT A_LANGUAGE OR NOT A_FILES)
    message(FATAL_ERROR "kelmar_add_addin_text(${name}): LANGUAGE and FILES are needed")
  endif()
  # Staged where the host looks for them in the build tree too: beside the module.
  get_target_property(out ${name} LIBRARY_OUTPUT_DIRECTORY)
  if(NOT out)
    set(out ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  get_target_property(destination ${name} KELMAR_INSTALL_DESTINATION)
  get_target_property(component ${name} KELMAR_INSTALL_COMPONENT)
  if(component)
    set(component COMPONENT ${component})
  else()
    set(component)
  endif()
  set(staged)
  foreach(f ${A_FILES})
    get_filename_component(f ${f} ABSOLUTE)
    get_filename_component(n ${f} NAME)
    if(n MATCHES "\\.mnu$")
      set(sub text/${A_LANGUAGE}/menus)
    else()
      set(sub text/${A_LANGUAGE})
    endif()
    add_custom_command(OUTPUT ${out}/${sub}/${n}
                       COMMAND ${CMAKE_COMMAND} -E copy ${f} ${out}/${sub}/${n}
                       DEPENDS ${f} VERBATIM)
    list(APPEND staged ${out}/${sub}/${n})
    install(FILES ${f} DESTINATION ${destination}/${sub} ${component})
  endforeach()
  string(MAKE_C_IDENTIFIER ${A_LANGUAGE} language)
  add_custom_target(${name}_text_${language} DEPENDS ${staged})
  add_dependencies(${name}_text ${name}_text_${language})
endfunction()

function(kelmar_add_scenario_test)
  cmake_parse_arguments(A "REPORT" "NAME;ADDIN;SCENARIO;TRANSCRIPT" "" ${ARGN})
  if(NOT A_NAME OR NOT A_ADDIN OR NOT A_SCENARIO)
    message(FATAL_ERROR "kelmar_add_scenario_test: NAME, ADDIN and SCENARIO are needed")
  endif()
  if(A_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kelmar_add_scenario_test(${A_NAME}): unknown arguments ${A_UNPARSED_ARGUMENTS}")
  endif()
  get_filename_component(scenario ${A_SCENARIO} ABSOLUTE)
  string(MAKE_C_IDENTIFIER ${A_NAME} id)
  set(compare)
  if(A_TRANSCRIPT)
    get_filename_component(transcript ${A_TRANSCRIPT} ABSOLUTE)
    set(compare -DEXPECTED=${transcript} -DACTUAL=${CMAKE_CURRENT_BINARY_DIR}/${id}.actual.txt)
  endif()
  if(A_REPORT)
    list(APPEND compare -DREPORT=ON)
  endif()
  add_test(NAME ${A_NAME}
           COMMAND ${CMAKE_COMMAND} -DKELMAR=$<TARGET_FILE:Kelmar::kelmar>
                   "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
                   -DADDIN=$<TARGET_FILE:${A_ADDIN}> -DSCENARIO=${scenario}
                   -DWORK=${CMAKE_CURRENT_BINARY_DIR}/${id}.work ${compare}
                   -P ${_KELMAR_FUNCTIONS_DIR}/KelmarScenario.cmake)
endfunction()
