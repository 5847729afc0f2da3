// The language step of start-up: records the host's language and chooses the language subdirectory
// of the add-in's text directory.
#pragma once

#include <cstddef>
#include <cstdint>

// Sets the current language to the host's index and yields the name of the language directory below
// "<base_dir>\text" into out (out_size bytes). Returns false when there is no language directory.
bool lang_startup_directory(int32_t language_index, const char* base_dir, char* out, std::size_t out_size);

// True when the path names an existing directory. First removes, in place, one trailing `\` or `/`,
// except from a one-character path and after another separator or a `:` ("C:\", "\\").
bool lang_directory_exists(char* path);
