// What start-up keeps for the life of the loaded library, and its read accessors.
#pragma once

#include <cstddef>
#include <cstdint>

#include <kelmar/addin.hpp>
#include <kelmar/host.h>

// Paths of at most 259 characters, as the host's file functions take them.
constexpr std::size_t kStartupPathSize = 260;

// The readers of the context and folders are public (kelmar/addin.hpp); the table is the runtime's.
const kel_op_entry* startup_table();
int32_t startup_table_count();

// Written by start-up only (and by tests that stand in for it).
void startup_keep_context(int32_t context);
void startup_keep_table(const kel_op_entry* table, int32_t count);
void startup_keep_base_dir(const char* base_dir);
// Forms the text and menu directories from the base directory and the language directory (or null).
// False when a path would not fit its buffer; both directories are then left empty.
bool startup_settle_directories(const char* language_dir);
// Back to the state of a freshly loaded library.
void startup_reset();
