// Narrow/wide text in the current language: whole strings and single characters.
#pragma once

#include <cstddef>
#include <cstdint>

#include <kelmar/host.h>

// Narrow to wide. The destination needs one unit per source byte plus the terminator.
kel_wchar* strtows(kel_wchar* dst, const char* src);

// Wide to narrow. The destination needs four bytes per source unit plus one in the multibyte
// languages, one byte per unit plus one in the others.
char* wstostr(char* dst, const kel_wchar* src);

// As above with the destination's real size (terminator included): nothing is written past it. A
// result that does not fit is cut, terminated and reported on the log like a failed conversion.
kel_wchar* strtows_n(kel_wchar* dst, std::size_t dst_units, const char* src);
char* wstostr_n(char* dst, std::size_t dst_bytes, const kel_wchar* src);

// strtows and wstostr that do nothing for a null destination (result null).
kel_wchar* copy_str_to_wstr(kel_wchar* dst, const char* src);
char* copy_wstr_to_str(char* dst, const kel_wchar* src);

// One wide unit (in Japanese an EUC process code) into 1 to 4 bytes without terminator; -1 when
// it cannot be converted.
int32_t kel_wctomb(char* dst, kel_wchar unit);

// One character of at most `max` source bytes into a unit (in Japanese an EUC process code); returns
// the bytes it took, or -1. A null destination only asks for the EUC length of the character.
int32_t kel_mbtowc(kel_wchar* dst, const char* src, int32_t max);
