// The working folder as the script sees it: `file` steps show a file the add-in wrote there, byte
// for byte, or compare it with a listing's chart as --csv writes it; the edits `write_file` and
// `make_folder` leave a file or a folder there, as another program would. Names are relative paths
// inside the folder: the scenario is outside input, and a step never reaches anywhere else.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/src/model/database.h"

namespace kel::host {

// The problem with a name a step gives for something in the working folder, or an empty text. An
// absolute path, a drive or root name and a ".." component are refused alike on every system.
std::string check_working_name(const std::string& name);

// Bytes as a transcript line shows them: UTF-8 text as it is; backslash, CR, LF and tab as \\, \r,
// \n and \t; other control bytes, C1 controls, the byte order mark and bytes that are not UTF-8 as
// \xNN each; with `quoted`, a double quote as \"; a space ending the text as \x20.
std::string shown_bytes(std::string_view bytes, bool quoted = false);

// The lines a `file` step writes: the file's size and lines, each split after its LF.
std::vector<std::string> file_lines(const std::string& name);

// The line a `file` step with `csv_of_listing` writes: whether the file holds, byte for byte, the
// chart of that listing of the current drawing as --csv writes it, and if not, where it first differs.
std::string chart_comparison(Database& db, const std::string& name, int32_t listing);

// Leave a file of these bytes (replacing one there) or a folder, with the folders above it; false
// with the system's reason when it cannot be made.
bool write_working_file(const std::string& name, const std::string& bytes, std::string& problem);
bool make_working_folder(const std::string& name, std::string& problem);

}  // namespace kel::host
