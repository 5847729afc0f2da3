// Derived xarray operations that make new xarrays or join two: duplicate, from a plain array, copy
// under another object size, concat and inject.
#include <algorithm>

#include <kelmar/log.hpp>
#include <kelmar/xarray_derived.hpp>

#include "runtime/support/xarray_layout.h"

// The handle is the address of the variable that holds the element pointer. When it is null or its
// xarray is absent, the copy is null and target is still set to null. An xarray that target held
// before is not released.
void* xar_duplicate(const void* source_handle, void* target) {
    unsigned char* elements = source_handle != nullptr ? xar::elements_of(source_handle) : nullptr;
    void* copy = nullptr;
    if (elements != nullptr) {
        xar::View v = xar::checked_elements(elements, "xar_duplicate");
        copy = XAR_ALLOC(v.count, v.size, v.extension);
        std::memcpy(copy, v.elements, static_cast<std::size_t>(v.count) * v.size);
        // XAR_ALLOC widens extension 1 of an empty xarray of small objects; a copy keeps the source's.
        xar::View c = xar::checked_elements(static_cast<unsigned char*>(copy), "xar_duplicate");
        // For example, an empty xarray of 8-byte objects with extension 1 is allocated with 2 and
        // set back to 1 here.
        if (c.extension != v.extension) xar::write_extension(c, v.extension);
    }
    if (target != nullptr) xar::set_elements(target, copy);
    return copy;
}

// The source is a plain array without a header, so count and object_size must describe it
// truthfully. With count and extension both 0, XAR_ALLOC gives null and out receives that null.
void* xar_from_array(const void* array, int32_t count, int32_t object_size, int32_t extension, void* out) {
    void* elements = XAR_ALLOC(count, object_size, extension);
    if (elements != nullptr && array != nullptr && count > 0) {
        std::memcpy(elements, array, static_cast<std::size_t>(count) * object_size);
    }
    if (out != nullptr) xar::set_elements(out, elements);
    return elements;
}

// Keeps the count and changes the object size, copying raw bytes without converting objects. Ten
// 4-byte objects copied as 2-byte ones take the first 20 bytes, the first five old objects.
void* xar_copy_as(const void* handle, int32_t object_size, int32_t extension, void* out) {
    unsigned char* elements = handle != nullptr ? xar::elements_of(handle) : nullptr;
    void* copy = nullptr;
    if (elements != nullptr) {
        xar::View v = xar::checked_elements(elements, "xar_copy_as");
        copy = XAR_ALLOC(v.count, object_size, extension);
        if (copy != nullptr) {
            // count x object_size bytes of the source, as far as its element area reaches.
            int64_t bytes = std::min<int64_t>(static_cast<int64_t>(v.count) * object_size, xar::area_bytes(v));
            std::memcpy(copy, v.elements, static_cast<std::size_t>(bytes));
        }
    }
    if (out != nullptr) xar::set_elements(out, copy);
    return copy;
}

void* xar_concat(void* handle, const void* second) {
    if (handle == nullptr) serious_stop("xar_concat", "invalid array");
    unsigned char* elements = xar::elements_of(handle);
    if (elements == nullptr) {
        // The address of the local parameter serves as a handle to the second xarray. If second is
        // null too, the handle simply stays null.
        xar_duplicate(&second, handle);
        return xar::elements_of(handle);
    }
    if (second == nullptr) return elements;
    xar::View a = xar::checked_elements(elements, "xar_concat");
    xar::View b = xar::checked_elements(static_cast<unsigned char*>(const_cast<void*>(second)), "xar_concat");
    // XAR_APPEND measures the source in the handle's own object size, so differing sizes would
    // copy the wrong number of bytes.
    if (a.size != b.size) xar::order_stop("xar_concat", "different object size numbers %d - %d !!!", a.size, b.size);
    XAR_APPEND(handle, b.count, second);
    // Read again from the handle, because growing may have moved the block and left the earlier
    // pointer stale.
    return xar::elements_of(handle);
}

void* xar_inject(void* handle, const void* second, int32_t index) {
    if (handle == nullptr) serious_stop("xar_inject", "invalid array");
    unsigned char* elements = xar::elements_of(handle);
    if (elements == nullptr) {
        // An absent xarray has only position 0, where injecting amounts to duplicating. Otherwise
        // the index is passed on to xar_insert unchecked.
        if (index != 0) xar::order_stop("xar_inject", "attempt to insert after index %d in empty xarray.", index);
        xar_duplicate(&second, handle);
        return xar::elements_of(handle);
    }
    if (second == nullptr) return elements;
    xar::View a = xar::checked_elements(elements, "xar_inject");
    xar::View b = xar::checked_elements(static_cast<unsigned char*>(const_cast<void*>(second)), "xar_inject");
    if (a.size != b.size) xar::order_stop("xar_inject", "different object size numbers %d - %d !!!", a.size, b.size);
    xar_insert(handle, index, b.count, second);
    return xar::elements_of(handle);
}
