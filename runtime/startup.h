// The exported start-up and shutdown entries of an add-in built on this runtime.
#pragma once

#include <cstdint>

#include "kelmar/host.h"

#define KEL_EXPORT extern "C" __attribute__((visibility("default")))

KEL_EXPORT int32_t user_initialize_plus(kel_word pass1, kel_word pass2, const char* host_version,
                                        const char* host_build, kel_word unused5, kel_wchar* error_text,
                                        const char* base_dir, const kel_wchar* marker_lib_name,
                                        const char* marker_lib_path, int32_t context, kel_word unused11,
                                        const kel_op_entry* table, int32_t table_count, int32_t language);
KEL_EXPORT void user_terminate_plus();

// The version check that start-up runs; tests put a stand-in here.
using version_check_fn = int32_t (*)(const char* library_path, const kel_wchar* library_name,
                                     kel_wchar* error_text);
void startup_set_version_check(version_check_fn check);
