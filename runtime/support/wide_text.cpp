/*
 * Compares, copies and converts 16-bit strings for callers with buffers of a fixed size. Both
 * conversions run in full into a temporary vector, since the functions they call check no room,
 * and then copy what fits with a terminator.
 */
#include <kelmar/wide_text.hpp>

#include <cstring>
#include <vector>

#include <kelmar/text.hpp>

// Null sorts before any string, and two nulls are equal.
int compare_wide_strings(const kel_wchar* a, const kel_wchar* b) {
    if (a == nullptr || b == nullptr) return (a == nullptr ? 0 : 1) - (b == nullptr ? 0 : 1);
    for (;; ++a, ++b) {
        if (*a != *b) return static_cast<int>(*a) - static_cast<int>(*b);
        if (*a == 0) return 0;
    }
}

// Returns the units copied without the terminator: size 4 and a source of six units give 3. A null
// source gives an empty string.
std::size_t wide_copy(kel_wchar* out, std::size_t size, const kel_wchar* in) {
    if (size == 0) return 0;
    std::size_t n = 0;
    if (in != nullptr)
        for (; n + 1 < size && in[n] != 0; ++n) out[n] = in[n];
    out[n] = 0;
    return n;
}

void wide_to_narrow(char* out, std::size_t size, const kel_wchar* in) {
    if (size == 0) return;
    std::size_t units = 0;
    if (in != nullptr)
        while (in[units] != 0) ++units;
    // The conversion may take four bytes a unit; convert in full, then keep what fits.
    std::vector<char> full(4 * units + 1, '\0');
    if (in != nullptr) copy_wstr_to_str(full.data(), in);
    std::size_t n = std::strlen(full.data());
    if (n >= size) n = size - 1;
    std::memcpy(out, full.data(), n);
    out[n] = '\0';
}

void narrow_to_wide(kel_wchar* out, std::size_t size, const char* in) {
    if (size == 0) return;
    std::size_t bytes = in != nullptr ? std::strlen(in) : 0;
    // The vector starts as zeros, so a null source reads as empty.
    std::vector<kel_wchar> full(bytes + 1, 0);
    if (in != nullptr) copy_str_to_wstr(full.data(), in);
    wide_copy(out, size, full.data());
}
