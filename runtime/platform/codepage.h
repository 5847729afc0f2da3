// Code-page conversion between narrow text and UTF-16, with Windows' code page numbers and the
// meaning of Windows' flags, whatever the platform does underneath.
#pragma once

#include <cstdint>

// Code pages.
constexpr uint32_t kCodePageAnsi = 0;  // the system's ANSI code page (POSIX: the C locale's code set)
constexpr uint32_t kCodePageUtf8 = 65001;

// Narrow to wide.
constexpr uint32_t kMbPrecomposed = 0x1;      // characters come out in their precomposed forms
constexpr uint32_t kMbErrInvalidChars = 0x8;  // invalid input fails instead of being replaced

// Wide to narrow.
constexpr uint32_t kWcDiscardNs = 0x10;        // with the composite check: drop marks that do not compose
constexpr uint32_t kWcSepChars = 0x20;         // with the composite check: keep them as characters
constexpr uint32_t kWcDefaultChar = 0x40;      // with the composite check: a base and mark that do not
                                               // compose become one default character
constexpr uint32_t kWcErrInvalidChars = 0x80;  // an unpaired surrogate fails instead of being replaced
constexpr uint32_t kWcCompositeCheck = 0x200;  // base + the one combining mark after it becomes the
                                               // precomposed character

enum class CodePageFailure {
    none,
    insufficient_buffer,
    no_translation,
    invalid_flags,
    invalid_parameter,
    other,
};

// Windows' numbers of the four named failures.
constexpr int32_t kErrorInvalidParameter = 87;
constexpr int32_t kErrorInsufficientBuffer = 122;
constexpr int32_t kErrorInvalidFlags = 1004;
constexpr int32_t kErrorNoUnicodeTranslation = 1113;

struct CodePageResult {
    int32_t count = 0;  // units or bytes written (or needed, for a size query); 0 on failure
    CodePageFailure failure = CodePageFailure::none;
    int32_t error_number = 0;  // one of the numbers above, or the system's own for `other`
    // What the destination holds from its start, also after a failure, so that the caller can end
    // the text there; a platform that cannot tell says 0.
    int32_t written = 0;
};

// Converts src_len bytes (-1: through the terminator, which is converted too) into at most dst_units
// units. dst_units 0 asks for the size only. Nothing is written past dst_units.
// Without kMbErrInvalidChars a byte sequence that is no character becomes the code page's default
// Unicode character, as on Windows: U+30FB in 932, U+FFFD in UTF-8, "?" elsewhere; a lead byte takes
// the byte after it along unless that is the terminator.
CodePageResult codepage_to_wide(uint32_t code_page, uint32_t flags, const char* src, int32_t src_len,
                                char16_t* dst, int32_t dst_units);

// Converts src_len units (-1: through the terminator) into at most dst_bytes bytes, whole characters
// only. dst_bytes 0 asks for the size only. A character the code page lacks becomes default_char (null: the code page's own,
// "?"), and *used_default, when given, tells whether that happened.
CodePageResult codepage_from_wide(uint32_t code_page, uint32_t flags, const char16_t* src,
                                  int32_t src_len, char* dst, int32_t dst_bytes,
                                  const char* default_char, bool* used_default);

// True when the byte starts a character of more than one byte in the code page; false as well for a
// code page the platform does not know.
bool codepage_is_lead_byte(uint32_t code_page, unsigned char byte);
