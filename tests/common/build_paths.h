// Where the built libraries and the bundled scenarios lie. Only build_paths.cpp is compiled with these
// paths, so that every other test file compiles the same in any clone and a compiler cache shares it.
#pragma once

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
}  // namespace build_paths
