// What an add-in built on the runtime provides and exports, and what start-up keeps for it.
//
// The runtime defines the two entries the host calls first, user_initialize_plus and
// user_terminate_plus; the add-in defines the hooks they end in, app_initialize and app_terminate,
// and exports its own entries with KEL_EXPORT:
//     KEL_EXPORT int32_t UsrSample() { ...; return 1; }
#pragma once

#include <cstdint>

#include <kelmar/host.h>

#define KEL_EXPORT extern "C" __attribute__((visibility("default")))

// The hooks the add-in supplies to start-up and shutdown. app_initialize runs last in start-up, with
// the host's two pass-through values, the release name of its version, its build text and its
// error-text buffer; its result is what the host receives (0: started).
int32_t app_initialize(kel_word pass1, kel_word pass2, const char* release_name, const char* host_build,
                       kel_wchar* error_text);
void app_terminate();

// The start-up and shutdown entries, defined by the runtime and exported by every add-in.
KEL_EXPORT int32_t user_initialize_plus(kel_word pass1, kel_word pass2, const char* host_version,
                                        const char* host_build, kel_word unused5, kel_wchar* error_text,
                                        const char* base_dir, const kel_wchar* marker_lib_name,
                                        const char* marker_lib_path, int32_t context, kel_word unused11,
                                        const kel_op_entry* table, int32_t table_count, int32_t language);
KEL_EXPORT void user_terminate_plus();

// The host context handle, -1 until start-up. Every binding call puts it in front, so it is read
// inline rather than through a call; only start-up writes it.
class startup_context_cell {
    static inline int32_t value_ = -1;
    friend int32_t startup_context();
    friend void startup_keep_context(int32_t context);
    friend void startup_reset();
};
inline int32_t startup_context() { return startup_context_cell::value_; }
// The add-in's folder as the host gave it, and the folders start-up formed from it and the language
// for the host to find the message file and the menu files in; empty before start-up.
const char* startup_base_dir();
const char* startup_text_dir();
const char* startup_menu_dir();
