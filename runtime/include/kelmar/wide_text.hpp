// Wide strings as the host takes them: comparison, bounded copy, and bounded conversion to and from
// the current language's narrow text (kelmar/text.hpp has the unbounded conversions).
#pragma once

#include <cstddef>

#include <kelmar/host.h>

// Compares unit by unit as unsigned numbers: the first difference, or 0 when both end together. An
// absent string equals an absent one and comes before a present one.
int compare_wide_strings(const kel_wchar* a, const kel_wchar* b);

// Copies at most size - 1 units and terminates; returns the number of units copied.
std::size_t wide_copy(kel_wchar* out, std::size_t size, const kel_wchar* in);

// The current language's narrow form of a wide text; out holds size bytes. A text whose narrow form
// would not fit is cut.
void wide_to_narrow(char* out, std::size_t size, const kel_wchar* in);
// The wide form of a narrow text, cut to size - 1 units.
void narrow_to_wide(kel_wchar* out, std::size_t size, const char* in);
