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
#   kelmar_add_scenario_test(NAME <test> ADDIN <name> SCENARIO <file> [ENTRY <entry>] [TRANSCRIPT <file>]
#                            [LOG <file>] [REPORT])
#     A test that plays the scenario through kelmar (Kelmar::kelmar) against the add-in. It fails when
#     the script does not fit what the add-in does, when the add-in misuses the host or leaves host
#     memory held, and, with TRANSCRIPT, when the transcript kelmar writes (with REPORT the report of
#     the hole-table listings after it) differs from the file, showing the differences as a unified
#     diff; with LOG, likewise when the runtime log the add-in writes (kelmar's output stream, kept
#     apart from the transcript) differs from that file. ENTRY is the entry called where the scenario's
#     "options.entry" names none; by default the add-in's entry, when kelmar_add_addin gave it one
#     only. Cross builds run kelmar through CMAKE_CROSSCOMPILING_EMULATOR. Each run plays in a working
#     folder of the test's own, <test as a C identifier>.work in the current binary folder, removed and
#     made again first: a file the add-in writes there neither reaches another test nor is found by
#     the next run.
#
#   kelmar_add_translation_test(NAME <test> ADDIN <name> LANGUAGE <folder>)
#     A test that the add-in's language folder text/<folder>/ holds what its English one holds
#     (`kelmar --check-translation`): each message file with every key, each menu file with the same
#     menu and buttons (button names are the add-in's own, the same in every language).
#
#   kelmar_add_fault_sweep_test(NAME <test> ADDIN <name> SCENARIO <file> [ENTRY <entry>])
#     A test that plays the scenario once to count its host calls, then once per call with that call
#     failing as the host fails it (`kelmar --fault-sweep`), each run in a process of its own. It fails,
#     naming the call and what went wrong, when in any run the add-in misuses the host, leaves host
#     arrays or (under LeakSanitizer) runtime memory behind, crashes or stops the runtime, or does not
#     return from its entry and shut down as it does without the fault. ENTRY as above. It plays in
#     <test as a C identifier>.work in the current binary folder.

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
                        KELMAR_INSTALL_COMPONENT "${A_COMPONENT}" KELMAR_ENTRIES "${A_ENTRIES}")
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

# A test of the add-in's scenario played by KelmarScenario.cmake: the arguments both kinds take
# (NAME, ADDIN, SCENARIO, ENTRY), checked, and the script's own options (EXTRA, where @ID@ stands for
# the test's name as a C identifier).
function(_kelmar_add_play_test function)
  # Quoted, so that an empty ENTRY stays a value.
  cmake_parse_arguments(PARSE_ARGV 1 A "" "NAME;ADDIN;SCENARIO;ENTRY" "EXTRA")
  if(NOT A_NAME OR NOT A_ADDIN OR NOT A_SCENARIO)
    message(FATAL_ERROR "${function}: NAME, ADDIN and SCENARIO are needed")
  endif()
  get_filename_component(scenario ${A_SCENARIO} ABSOLUTE)
  string(MAKE_C_IDENTIFIER ${A_NAME} id)
  # The entry called where the scenario names none: ENTRY, or the add-in's only one.
  set(entry "${A_ENTRY}")
  if(entry STREQUAL "" AND TARGET ${A_ADDIN})
    get_target_property(entries ${A_ADDIN} KELMAR_ENTRIES)
    list(LENGTH entries n)
    if(entries AND n EQUAL 1)
      set(entry ${entries})
    endif()
  endif()
  string(REPLACE "@ID@" "${id}" options "${A_EXTRA}")
  add_test(NAME ${A_NAME}
           COMMAND ${CMAKE_COMMAND} -DKELMAR=$<TARGET_FILE:Kelmar::kelmar>
                   "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
                   -DADDIN=$<TARGET_FILE:${A_ADDIN}> -DSCENARIO=${scenario} -DENTRY=${entry}
                   -DWORK=${CMAKE_CURRENT_BINARY_DIR}/${id}.work ${options}
                   -P ${_KELMAR_FUNCTIONS_DIR}/KelmarScenario.cmake)
endfunction()

function(kelmar_add_scenario_test)
  cmake_parse_arguments(A "REPORT" "NAME;ADDIN;SCENARIO;ENTRY;TRANSCRIPT;LOG" "" ${ARGN})
  if(A_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kelmar_add_scenario_test(${A_NAME}): unknown arguments ${A_UNPARSED_ARGUMENTS}")
  endif()
  set(options -DACTUAL=${CMAKE_CURRENT_BINARY_DIR}/@ID@.actual.txt
              -DACTUAL_LOG=${CMAKE_CURRENT_BINARY_DIR}/@ID@.actual.log)
  if(A_TRANSCRIPT)
    get_filename_component(transcript ${A_TRANSCRIPT} ABSOLUTE)
    list(APPEND options -DEXPECTED=${transcript})
  endif()
  if(A_LOG)
    get_filename_component(log ${A_LOG} ABSOLUTE)
    list(APPEND options -DEXPECTED_LOG=${log})
  endif()
  if(A_REPORT)
    list(APPEND options -DREPORT=ON)
  endif()
  _kelmar_add_play_test(kelmar_add_scenario_test NAME "${A_NAME}" ADDIN "${A_ADDIN}" SCENARIO "${A_SCENARIO}"
                        ENTRY "${A_ENTRY}" EXTRA ${options})
endfunction()

function(kelmar_add_fault_sweep_test)
  cmake_parse_arguments(A "" "NAME;ADDIN;SCENARIO;ENTRY" "" ${ARGN})
  if(A_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kelmar_add_fault_sweep_test(${A_NAME}): unknown arguments ${A_UNPARSED_ARGUMENTS}")
  endif()
  _kelmar_add_play_test(kelmar_add_fault_sweep_test NAME "${A_NAME}" ADDIN "${A_ADDIN}" SCENARIO "${A_SCENARIO}"
                        ENTRY "${A_ENTRY}" EXTRA -DSWEEP=ON)
endfunction()

function(kelmar_add_translation_test)
  cmake_parse_arguments(A "" "NAME;ADDIN;LANGUAGE" "" ${ARGN})
  if(NOT A_NAME OR NOT A_ADDIN OR NOT A_LANGUAGE OR A_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kelmar_add_translation_test: NAME, ADDIN and LANGUAGE, and nothing else, are needed")
  endif()
  add_test(NAME ${A_NAME}
           COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:Kelmar::kelmar> --addin $<TARGET_FILE:${A_ADDIN}>
                   --check-translation ${A_LANGUAGE})
endfunction()
