// The language table's changes and the language classes, for the loader of language files.
#pragma once

#include <cstdint>

// Index of a language class ("ENGLISH", "JAPANESE", ..., exact case), or -1.
int32_t lang_class_index(const char* class_name);

// Builds the table when it does not exist; false when it could not be built.
bool lang_table_ready();

// Empties the table, so that what follows replaces the built-in records.
void lang_table_clear();

// Appends a record; the name has at most 63 characters.
void lang_table_append(const char* name, int32_t index);

// Brings the table counter, which the lookups read, up to date with the records.
void lang_table_count_update();
