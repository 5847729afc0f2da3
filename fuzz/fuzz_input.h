// What the fuzz programs make of their input: a language chosen by one byte, and stored wide text
// taken from the bytes that follow, two to a unit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <kelmar/host.h>
#include <kelmar/language.hpp>

namespace fuzz {

// Every language of the table, and a few indexes outside it, which behave like French.
inline int32_t language_of(uint8_t byte) { return static_cast<int32_t>(byte % 16) - 1; }

// Takes the first byte as the current language; the rest stays in data and size.
inline void take_language(const uint8_t*& data, std::size_t& size) {
    lang_set_current(size > 0 ? language_of(data[0]) : kLangEnglish);
    if (size > 0) {
        ++data;
        --size;
    }
}

// The units of a zero-terminated wide text, little-endian; a zero unit ends it early as it would the
// stored text.
inline std::vector<kel_wchar> wide_text(const uint8_t* data, std::size_t size) {
    std::vector<kel_wchar> out;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        auto unit = static_cast<kel_wchar>(data[i] | (data[i + 1] << 8));
        if (unit == 0) break;
        out.push_back(unit);
    }
    out.push_back(0);
    return out;
}

}  // namespace fuzz
