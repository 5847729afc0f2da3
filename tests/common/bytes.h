// Checks of raw memory that the memory tests share.
#pragma once

#include <algorithm>
#include <cstddef>

namespace testutil {
// Whether the n bytes at p all hold value.
inline bool all_bytes(const void* p, std::size_t n, unsigned char value) {
    auto* b = static_cast<const unsigned char*>(p);
    return std::all_of(b, b + n, [&](unsigned char c) { return c == value; });
}
}  // namespace testutil
