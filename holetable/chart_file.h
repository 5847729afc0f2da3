// A file the drafter names, written whole or not at all.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

enum class FileState { missing, file, folder };

// What is at the path now; a path the system cannot look at counts as missing, for the write to say why.
FileState file_state(const std::filesystem::path& path);

// Writes bytes as the file at path, replacing a file there only once every byte is written: into a
// new file of a short name of its own beside it first (never one that is there), then renamed over it, so that a failed write (a missing folder, a full disk)
// leaves what was there and nothing else. The empty string when written, else why not, in words that
// are the same on every system for the failures a drafter meets.
std::string write_file_replacing(const std::filesystem::path& path, std::string_view bytes);
