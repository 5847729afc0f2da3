// arr_insert and arr_delete.
#include <cstring>

#include <kelmar/log.hpp>
#include <kelmar/xarray_plain.hpp>

#include "runtime/support/xarray_layout.h"

namespace {
[[noreturn]] void wrong(const char* operation, const char* text) {
    log_printf("%s %s \n", operation, text);
    fatal_stop();
}

unsigned char* at(void* elements, int32_t size, int32_t index) {
    return static_cast<unsigned char*>(elements) + static_cast<std::ptrdiff_t>(index) * size;
}
}  // namespace

// Opens a gap of n objects in a plain array, fills it and returns its address. The caller must
// provide room for *count + n objects, as nothing is allocated here.
void* arr_insert(void* elements, int32_t object_size, int32_t* count, int32_t index, int32_t n,
                 const void* source) {
    if (count == nullptr || *count < 0 || index < 0 || index > *count || n < 0 || object_size <= 0) {
        wrong("arr_insert", "wrong call.");
    }
    if (n == 0) return at(elements, object_size, index);
    int32_t total = *count + n;
    // The source may not begin anywhere from the index to the new end, because those bytes are
    // shifted before it is read. With count 5, index 2 and n 3 that is places 2 to 7.
    if (source != nullptr &&
        xar::starts_inside(source, at(elements, object_size, index),
                           static_cast<std::ptrdiff_t>(total - index) * object_size)) {
        wrong("arr_insert", "bad data pointer.");
    }
    unsigned char* gap = at(elements, object_size, index);
    std::size_t gap_bytes = static_cast<std::size_t>(n) * object_size;
    // The tail overlaps its new place whenever it is longer than the gap, hence memmove.
    std::memmove(gap + gap_bytes, gap, static_cast<std::size_t>(*count - index) * object_size);
    *count = total;
    if (source != nullptr) {
        std::memmove(gap, source, gap_bytes);
    } else {
        std::memset(gap, 0, gap_bytes);
    }
    return gap;
}

// Closes the gap left by n objects and returns its address, where the first object behind the
// range now lies. The freed places at the end keep their old bytes.
void* arr_delete(void* elements, int32_t object_size, int32_t* count, int32_t index, int32_t n, void* buffer) {
    if (count == nullptr || *count < 0 || index < 0 || index > *count || n < 0 ||
        static_cast<int64_t>(index) + n > *count || object_size <= 0) {
        wrong("arr_delete", "wrong call.");
    }
    // Returns before any element is touched, so an empty range is accepted even for a null array.
    if (n == 0) return at(elements, object_size, index);
    if (buffer != nullptr &&
        xar::starts_inside(buffer, at(elements, object_size, index),
                           static_cast<std::ptrdiff_t>(*count - index) * object_size)) {
        wrong("arr_delete", " bad data pointer.");
    }
    unsigned char* first = at(elements, object_size, index);
    std::size_t bytes = static_cast<std::size_t>(n) * object_size;
    // The removed objects must be saved before the tail is moved over them.
    if (buffer != nullptr) std::memmove(buffer, first, bytes);
    std::memmove(first, first + bytes, static_cast<std::size_t>(*count - index - n) * object_size);
    *count -= n;
    return first;
}
