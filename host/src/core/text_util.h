// Text helpers of the emulator: UTF-8 and the host's 16-bit wide text, quoting for the transcript,
// number formatting and the host's paths.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "kelmar/host.h"

namespace kel::host {

// Longest wide text the host reads from an add-in pointer: a guard against an unterminated buffer.
inline constexpr std::size_t max_wide_read = 1u << 16;

// Wide text (UTF-16) to UTF-8; a lone surrogate becomes U+FFFD.
std::string to_utf8(std::u16string_view text);
// UTF-8 to wide text; an invalid byte becomes U+FFFD.
std::u16string to_utf16(std::string_view text);
// True when every surrogate of the text is paired, so the text survives a trip through UTF-8.
bool is_valid_utf16(std::u16string_view text);

// Reads a zero-terminated wide text of at most `limit` units; false when no terminator is within it.
bool read_wide(const kel_wchar* text, std::size_t limit, std::u16string& out);
// Reads a wide name of a fixed-size record field (KEL_NAME_SIZE units, terminator included).
bool read_name(const KelName name, std::u16string& out);
// Writes a name into a field of KEL_NAME_SIZE units, as the host hands names out: cut to 31 units
// (a surrogate pair is not cut in two) and terminated.
void write_name(kel_wchar* field, std::u16string_view name);

// A text in double quotes, with quotes, backslashes and control characters escaped.
std::string in_quotes(std::string_view text);

// Shortest text that reads back as the same double ("2.5", "-100", "1e-10").
std::string number_text(double value);

// A path formed by the add-in with `\` separators, as this system opens it.
std::string native_path(std::string_view path);
// The directory and the file name joined with this system's separator.
std::string join_path(const std::string& dir, const std::string& file);

}  // namespace kel::host
