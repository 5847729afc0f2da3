// Internal to the xarrays: the block (its layout in kelmar/xarray_block.hpp), its validation, and the
// kinds of their reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <kelmar/xarray_block.hpp>
#include <kelmar/xarray_core.hpp>

namespace xar {

using xar_detail::Head;
using xar_detail::kExtensionShift;
using xar_detail::kHeadGuard;
using xar_detail::kOverhead;
using xar_detail::kTailGuard;
using xar_detail::kUnitsMask;
using xar_detail::Tail;

// The parts of a valid xarray.
struct View {
    unsigned char* block;
    unsigned char* elements;
    uint32_t units;
    int32_t size;
    int32_t extension;
    int16_t reloc;
    int32_t count;
};

inline unsigned char* elements_of(const void* handle) {
    unsigned char* elements;
    std::memcpy(&elements, handle, sizeof elements);
    return elements;
}
inline void set_elements(void* handle, void* elements) { std::memcpy(handle, &elements, sizeof elements); }

// Reads the xarray at `elements` (not null); false when a guard does not match.
inline bool read(unsigned char* elements, View* v) {
    unsigned char* block = elements - 8;
    Head head;
    std::memcpy(&head, block, sizeof head);
    uint32_t units = head.size_word & kUnitsMask;
    if (head.guard != kHeadGuard || units < 2) return false;
    // The trailer field by field: the count was just stored on its own by the previous operation, and
    // a wider load spanning that store could not be forwarded from it.
    const unsigned char* tail = block + units * 8 - 8;
    uint16_t guard;
    int16_t reloc;
    int32_t count;
    std::memcpy(&guard, tail + offsetof(Tail, guard), sizeof guard);
    if (guard != kTailGuard) return false;
    std::memcpy(&reloc, tail + offsetof(Tail, reloc), sizeof reloc);
    std::memcpy(&count, tail + offsetof(Tail, count), sizeof count);
    *v = View{block, elements, units, head.object_size, static_cast<int32_t>(head.size_word >> kExtensionShift),
              reloc, count};
    return true;
}

inline int32_t area_bytes(const View& v) { return static_cast<int32_t>(v.units * 8) - kOverhead; }
inline int32_t capacity(const View& v) { return v.size > 0 ? area_bytes(v) / v.size : 0; }
inline unsigned char* element(const View& v, int32_t index) {
    return v.elements + static_cast<std::ptrdiff_t>(index) * v.size;
}
inline void write_count(const View& v, int32_t count) {
    std::memcpy(v.block + v.units * 8 - 4, &count, sizeof count);
}
inline void write_extension(const View& v, int32_t extension) {
    uint32_t word = (v.units & kUnitsMask) | (static_cast<uint32_t>(extension) << kExtensionShift);
    std::memcpy(v.block, &word, sizeof word);
}
inline int32_t load_i32(const unsigned char* p) {
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline int32_t max_count(int32_t size) { return size > 0 ? XAR_MAX_BYTES / size : 0; }

// Whether [p, p + bytes) begins inside [start, start + length), by address.
inline bool starts_inside(const void* p, const void* start, std::ptrdiff_t length) {
    auto a = reinterpret_cast<uintptr_t>(p);
    auto s = reinterpret_cast<uintptr_t>(start);
    return a >= s && a < s + static_cast<uintptr_t>(length);
}

// The valid xarray of a handle; a null handle, an absent xarray or a broken guard is the serious stop
// `operation` / "invalid array".
View checked(const void* handle, const char* operation);
// The valid xarray at an element pointer that is not null.
View checked_elements(unsigned char* elements, const char* operation);

// Kinds of report.
// Memory-error report: the line "%s:  %s\n", error_break("Memory error."); then, as the operation has
// no block to go on with, the fatal stop.
[[noreturn]] void memory_error(const char* operation, const char* text);
// Information message: written only at a non-zero diagnostic level.
void info_message(const char* operation, const char* text);
// Order-debug message (only with order debugging on at a non-zero diagnostic level), always followed by
// the serious stop with the same text.
[[noreturn]] void order_stop(const char* operation, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Block size for an element area of `bytes` bytes, in 8-byte units.
inline uint32_t units_for(int32_t bytes) { return static_cast<uint32_t>((bytes + 7) >> 3) + 2; }

// Writes a whole new block's header and trailer.
void write_block(unsigned char* block, uint32_t units, int32_t size, int32_t extension, int16_t reloc,
                 int32_t count);

// Debug switch, read once at the first XAR_ALLOC: 1 when DEBUG_XAR exists.
int32_t debug_switch();
// Forgets the debug switch so that the next XAR_ALLOC reads DEBUG_XAR again (for tests only).
void debug_switch_forget();

}  // namespace xar
