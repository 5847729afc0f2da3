// The block of an xarray, as the inline append of <kelmar/xarray_core.hpp> and the runtime's own
// operations read it. Block of U 8-byte units (the same on every target; no field is a pointer):
//     0        size word: bits 0-18 U, bits 19-31 extension (1..8191)
//     4        object size, 16 bits unsigned
//     6        header guard 0x4858 ("XH")
//     8        elements; the element pointer is block + 8; capacity (U*8 - 16) / object size
//     U*8 - 8  trailer guard 0x5458 ("XT")
//     U*8 - 6  relocation counter, 16 bits signed: -1 at creation, -1 per relocation, floor -32768
//     U*8 - 4  count, 32 bits signed
// Fields are read and written with memcpy; the layout is little-endian as on every target we build.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the xarray block layout is little-endian");

namespace xar_detail {

struct Head {
    uint32_t size_word;
    uint16_t object_size;
    uint16_t guard;
};
struct Tail {
    uint16_t guard;
    int16_t reloc;
    int32_t count;
};
static_assert(sizeof(Head) == 8 && offsetof(Head, object_size) == 4 && offsetof(Head, guard) == 6);
static_assert(sizeof(Tail) == 8 && offsetof(Tail, reloc) == 2 && offsetof(Tail, count) == 4);

inline constexpr uint16_t kHeadGuard = 0x4858;
inline constexpr uint16_t kTailGuard = 0x5458;
inline constexpr uint32_t kUnitsMask = 0x7FFFF;
inline constexpr int kExtensionShift = 19;
inline constexpr int32_t kOverhead = 16;  // header and trailer

// An append of n objects from `source` (null: zero objects) when it is all there is to do: a valid
// xarray of objects of `size` bytes (0: whatever its object size) with room for them, and a source
// outside its element area. `copy` (first appended object, bytes) copies them in before the count
// grows. Returns the first appended object; null, with nothing changed, when the append must go the
// whole way (growth, an object of the xarray's own, another object size, an absent or invalid xarray:
// the out-of-line XAR_APPEND, which also makes the reports).
//
// Every field is read anew, each with a load of its own: the element pointer, the header's object
// size and guard (compared in one go), its size word, the trailer guard and the count. The count was
// just stored on its own by the append before, and a wider load spanning that store could not be
// forwarded from it. The objects are copied before the count is stored, so that nothing already read
// need be read again after a store that may overlap it.
template <class Copy>
[[gnu::always_inline]] inline void* append_in_place(void* handle, int32_t n, const void* source, uint32_t size,
                                                    Copy copy) {
    unsigned char* elements;
    std::memcpy(&elements, handle, sizeof elements);
    if (elements == nullptr || n <= 0) return nullptr;
    uint32_t guard_and_size;
    std::memcpy(&guard_and_size, elements - 8 + offsetof(Head, object_size), sizeof guard_and_size);
    if (size != 0) {
        if (guard_and_size != (uint32_t{kHeadGuard} << 16 | size)) return nullptr;
    } else {
        if (guard_and_size >> 16 != kHeadGuard) return nullptr;
        size = guard_and_size & 0xFFFF;
    }
    uint32_t size_word;
    std::memcpy(&size_word, elements - 8 + offsetof(Head, size_word), sizeof size_word);
    uint32_t units = size_word & kUnitsMask;
    if (units < 2) return nullptr;
    std::size_t area = std::size_t{units} * 8 - kOverhead;
    unsigned char* tail = elements + area;
    uint16_t tail_guard;
    std::memcpy(&tail_guard, tail + offsetof(Tail, guard), sizeof tail_guard);
    if (tail_guard != kTailGuard) return nullptr;
    int32_t count;
    std::memcpy(&count, tail + offsetof(Tail, count), sizeof count);
    // Unsigned: a negative count (a broken trailer) fails the test as an overflow would.
    uint64_t used = uint64_t{static_cast<uint32_t>(count)} * size;
    uint64_t bytes = uint64_t{static_cast<uint32_t>(n)} * size;
    if (used + bytes > area) return nullptr;
    unsigned char* first = elements + used;
    if (source != nullptr) {
        if (reinterpret_cast<uintptr_t>(source) - reinterpret_cast<uintptr_t>(elements) < area) return nullptr;
        copy(first, static_cast<std::size_t>(bytes));
    }
    int32_t grown = count + n;
    std::memcpy(tail + offsetof(Tail, count), &grown, sizeof grown);
    return first;
}

}  // namespace xar_detail
