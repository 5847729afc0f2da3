// Japanese narrow text: EUC-JP, converted through code page 932 (Shift-JIS).
#pragma once

#include <cstddef>

#include <kelmar/host.h>

kel_wchar* euc_str_to_unicode_str(kel_wchar* dst, const char* src);
char* unicode_str_to_euc_str(char* dst, const kel_wchar* src);

// Forms that write at most `capacity` units or bytes, terminator included; false when the result was
// cut to fit.
bool euc_str_to_unicode_str_n(kel_wchar* dst, std::size_t capacity, const char* src);
bool unicode_str_to_euc_str_n(char* dst, std::size_t capacity, const kel_wchar* src);
