/*
 * Hands out the paths that the build supplies as preprocessor definitions, and composes the
 * command lines with which tests start programs. An emulator's words, where the build names one,
 * come before the program and its arguments.
 */
#include "tests/common/build_paths.h"

#include <string_view>

const char* build_paths::holetable_addin() { return HOLETABLE_ADDIN; }
const char* build_paths::fixture_addin() { return KELMAR_FIXTURE_ADDIN; }
const char* build_paths::examples_dir() { return KELMAR_EXAMPLES_DIR; }
const char* build_paths::marker_none() { return MARKER_LIBRARY_NONE; }
const char* build_paths::marker_own_version() { return MARKER_LIBRARY_OWN_VERSION; }
const char* build_paths::marker_across_the_year() { return MARKER_LIBRARY_ACROSS_THE_YEAR; }
const char* build_paths::kelmar_program() { return KELMAR_PROGRAM; }
const char* build_paths::sample_addin() { return KELMAR_SAMPLE_ADDIN; }

std::vector<std::string> build_paths::command(const std::string& program, const std::vector<std::string>& arguments) {
    // The emulator's words, separated by '|' (a CMake list cannot pass through a definition).
    std::vector<std::string> out;
    const std::string_view emulator = KELMAR_PROGRAM_EMULATOR;
    for (std::size_t start = 0; start < emulator.size();) {
        // With "a||b" the first pass takes "a", the second finds end equal to start and adds
        // nothing, and the third runs to the end for "b". An empty text never enters the loop.
        std::size_t end = emulator.find('|', start);
        if (end == std::string_view::npos) end = emulator.size();
        if (end > start) out.emplace_back(emulator.substr(start, end - start));
        start = end + 1;
    }
    out.push_back(program);
    out.insert(out.end(), arguments.begin(), arguments.end());
    return out;
}
