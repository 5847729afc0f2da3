// Derived xarray operations that sort, test, measure and release: xar_sort, xar_int_sort_unique,
// xar_is_invalid, xar_free_nested, debug_xar_hdr_memusage, xar_max_count.
#include <cstdlib>
#include <initializer_list>

#include <kelmar/log.hpp>
#include <kelmar/memory.hpp>
#include <kelmar/xarray_derived.hpp>

#include "runtime/support/memory_stats.h"
#include "runtime/support/xarray_layout.h"

// Returns the count, 0 for an absent xarray. `compare` gets the addresses of elements, so for a
// pointer xarray it sees pointers to pointers. The order of objects that compare equal is not
// defined by qsort.
int32_t xar_sort(void* handle, int (*compare)(const void*, const void*)) {
    if (handle == nullptr || compare == nullptr) serious_stop("xar_sort", "invalid request");
    unsigned char* elements = xar::elements_of(handle);
    if (elements == nullptr) return 0;
    xar::View v = xar::checked_elements(elements, "xar_sort");
    if (v.count > 1) std::qsort(v.elements, static_cast<std::size_t>(v.count), static_cast<std::size_t>(v.size), compare);
    return v.count;
}

int32_t xar_int_sort_unique(void* handle) {
    if (handle == nullptr) serious_stop("xar_int_sort_unique", "invalid array");
    unsigned char* elements = xar::elements_of(handle);
    if (elements == nullptr) return 0;
    xar::View v = xar::checked_elements(elements, "xar_int_sort_unique");
    if (v.size != static_cast<int32_t>(sizeof(int32_t))) serious_stop("xar_int_sort_unique", "invalid request");
    auto get = [&](int32_t i) { return xar::load_i32(xar::element(v, i)); };
    auto put = [&](int32_t i, int32_t value) { std::memcpy(xar::element(v, i), &value, sizeof value); };
    // Insertion sort: a single pass when the values are already in order, quadratic time when they
    // are reversed.
    for (int32_t i = 1; i < v.count; ++i) {
        int32_t value = get(i);
        int32_t j = i;
        for (; j > 0 && get(j - 1) > value; --j) put(j, get(j - 1));
        put(j, value);
    }
    // After sorting, equal values are neighbours, so comparing with the last kept one is enough. 3
    // 1 3 2 becomes 1 2 3 3 and keeps 1 2 3, then the shrink drops one place.
    int32_t kept = v.count > 0 ? 1 : 0;
    for (int32_t i = 1; i < v.count; ++i) {
        if (get(i) != get(kept - 1)) put(kept++, get(i));
    }
    if (kept < v.count) XAR_SHRINK(handle, v.count - kept);
    return kept;
}

// Answers without stopping, and counts an absent xarray as invalid. A non-null element pointer
// must be readable, as the guards around it are inspected.
int32_t xar_is_invalid(const void* handle) {
    if (handle == nullptr) return 1;
    unsigned char* elements = xar::elements_of(handle);
    xar::View v;
    return elements == nullptr || !xar::read(elements, &v) ? 1 : 0;
}

void xar_free_nested(void* handle) {
    if (handle == nullptr) serious_stop("xar_free_nested", "invalid array");
    unsigned char* elements = xar::elements_of(handle);
    if (elements == nullptr) return;
    xar::View v = xar::checked_elements(elements, "xar_free_nested");
    if (v.size != static_cast<int32_t>(sizeof(void*))) serious_stop("xar_free_nested", "invalid request");
    // Each element is itself a handle, so its address is what XAR_FREE gets. The inner xarrays go
    // first because their handles lie in the outer block.
    for (int32_t i = 0; i < v.count; ++i) XAR_FREE(static_cast<void*>(xar::element(v, i)));
    XAR_FREE(handle);
}

// Any output may be null. The others are zeroed first, so they hold 0 on the early returns: 1 for
// a null handle or absent xarray, 0 for a broken guard.
int32_t debug_xar_hdr_memusage(const void* handle, int32_t* object_size, int32_t* count, int32_t* capacity,
                               int32_t* overhead) {
    for (int32_t* out : {object_size, count, capacity, overhead}) {
        if (out != nullptr) *out = 0;
    }
    unsigned char* elements = handle != nullptr ? xar::elements_of(handle) : nullptr;
    if (elements == nullptr) return 1;
    xar::View v;
    if (!xar::read(elements, &v)) {
        xar::info_message("debug_xar_hdr_memusage", "invalid xarray!");
        return 0;
    }
    int32_t room = xar::capacity(v);
    // The overhead counts the padding up to the next 8 bytes, the header and trailer, and the
    // memory block's own cost. Three 5-byte objects in a 16-byte area use 15 bytes, so the padding
    // is 1.
    int32_t used = room * v.size;
    if (object_size != nullptr) *object_size = v.size;
    if (count != nullptr) *count = v.count;
    if (capacity != nullptr) *capacity = room;
    if (overhead != nullptr) {
        *overhead = ((used + 7) / 8 * 8 - used) + xar::kOverhead +
                    mem_block_overhead(v.block, static_cast<int32_t>(v.units * 8));
    }
    return 1;
}

// Gives 0 for a size that is zero or negative, which also avoids the division.
int32_t xar_max_count(int32_t object_size) { return xar::max_count(object_size); }
