// Where the built libraries, programs and the bundled scenarios lie, and how a test starts a program
// of this build. Only build_paths.cpp is compiled with these paths, so that every other test file
// compiles the same in any clone and a compiler cache shares it.
#pragma once

#include <string>
#include <vector>

namespace build_paths {
const char* holetable_addin();
// The emulator's small fixture add-in, beside its own text folder.
const char* fixture_addin();
// The folder of the bundled scenarios (plate.json, demo.json, ...).
const char* examples_dir();
// The libraries with chosen version markers.
const char* marker_none();
const char* marker_own_version();
const char* marker_across_the_year();
// The emulator program and the kit's sample add-in built beside the tests.
const char* kelmar_program();
const char* sample_addin();
// The command line that starts a program of this build with its arguments: through the build's
// emulator first (qemu-i386, Wine) where its programs do not run on this machine by themselves.
// Every program a test starts is started so.
std::vector<std::string> command(const std::string& program, const std::vector<std::string>& arguments);
}  // namespace build_paths
