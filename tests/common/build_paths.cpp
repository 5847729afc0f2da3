#include "tests/common/build_paths.h"

const char* build_paths::holetable_addin() { return HOLETABLE_ADDIN; }
const char* build_paths::fixture_addin() { return KELMAR_FIXTURE_ADDIN; }
const char* build_paths::examples_dir() { return KELMAR_EXAMPLES_DIR; }
const char* build_paths::marker_none() { return MARKER_LIBRARY_NONE; }
const char* build_paths::marker_own_version() { return MARKER_LIBRARY_OWN_VERSION; }
const char* build_paths::marker_across_the_year() { return MARKER_LIBRARY_ACROSS_THE_YEAR; }
