// Start-up's own settings; the entries themselves are declared with the add-in's hooks.
#pragma once

#include <cstdint>

#include <kelmar/addin.hpp>
#include <kelmar/host.h>

// The version check that start-up runs; tests put a stand-in here.
using version_check_fn = int32_t (*)(const char* library_path, const kel_wchar* library_name,
                                     kel_wchar* error_text);
void startup_set_version_check(version_check_fn check);
