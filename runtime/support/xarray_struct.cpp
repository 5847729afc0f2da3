// Structure xarrays.
#include <kelmar/log.hpp>
#include <kelmar/memory.hpp>
#include <kelmar/xarray_derived.hpp>
#include <kelmar/xarray_struct.hpp>

#include "runtime/diagnostics.h"
#include "runtime/support/xarray_layout.h"

namespace {

using xar::View;

// The callback frees what a structure owns, not the structure itself, whose bytes lie inside the
// block.
void free_range(const View& v, int32_t from, int32_t to, xar_str_free_fn free_fn) {
    if (free_fn == nullptr) return;
    for (int32_t i = from; i < to; ++i) free_fn(xar::element(v, i));
}

// The target's object size also sets the step through the source, so both must hold objects of the
// same size. A copy_fn replaces the plain byte copy entirely and has to fill the whole target
// element.
void copy_elements(const unsigned char* source, const View& target, int32_t count, xar_str_copy_fn copy_fn) {
    for (int32_t i = 0; i < count; ++i) {
        const unsigned char* from = source + static_cast<std::ptrdiff_t>(i) * target.size;
        if (copy_fn != nullptr) {
            copy_fn(from, xar::element(target, i));
        } else {
            std::memcpy(xar::element(target, i), from, static_cast<std::size_t>(target.size));
        }
    }
}

}  // namespace

// Copies into the target, or into a new block when the target is null; that block then belongs to
// the caller. With a null source nothing is copied.
void* str_alloc_or_copy(const void* source, void* target, int32_t length) {
    if (length > STR_MAX_LENGTH) {
        fatal_report("str_alloc_or_copy", "too big structure");
        return nullptr;
    }
    if (target != nullptr && source == target) {
        fatal_report("str_alloc_or_copy", "bad parametres: p_str_from or p_str_to");
        return nullptr;
    }
    if (target == nullptr) target = getmem(length, 0);
    if (source != nullptr && length > 0) std::memcpy(target, source, static_cast<std::size_t>(length));
    return target;
}

void xar_str_free(void* handle, xar_str_free_fn free_fn) {
    if (handle == nullptr) {
        fatal_report("xar_str_free", "bad parameter: xar");
        return;
    }
    unsigned char* elements = xar::elements_of(handle);
    if (elements == nullptr) return;
    View v = xar::checked_elements(elements, "xar_str_free");
    // The callbacks need the elements, so they run before the block is freed.
    free_range(v, 0, v.count, free_fn);
    XAR_FREE(handle);
}

void xar_str_delete(void* handle, int32_t index, int32_t n, xar_str_free_fn free_fn) {
    if (handle == nullptr) {
        fatal_report("xar_str_delete", "bad parameter: xar");
        return;
    }
    int32_t count = XAR_COUNT(handle);
    // An end beyond the count is only reported and changes nothing; the sum is taken in 64 bits so
    // that it cannot wrap round.
    if (static_cast<int64_t>(index) + n > count) {
        fatal_report("xar_str_delete", "bad parameters: idx or n_elems");
        return;
    }
    // Callbacks run only for a valid, non-empty range, and before xar_remove moves later
    // structures over it.
    if (index >= 0 && n > 0) free_range(xar::checked(handle, "xar_str_delete"), index, index + n, free_fn);
    xar_remove(handle, index, n);  // a negative index or n is its stop
}

// Does not keep old contents: every existing structure is freed, even when the count stays the
// same or grows. A differing object size is reported and returns null before anything is freed.
void* xar_str_alloc_or_resize(void* handle, int32_t count, int32_t object_size, int32_t extension,
                              xar_str_free_fn free_fn) {
    if (handle == nullptr) {
        fatal_report("xar_str_alloc_or_resize", "bad parameter: xar");
        return nullptr;
    }
    unsigned char* elements = xar::elements_of(handle);
    if (elements != nullptr) {
        View v = xar::checked_elements(elements, "xar_str_alloc_or_resize");
        if (v.size != object_size) {
            fatal_report("xar_str_alloc_or_resize", "inconsistent size: old (%d) != request (%d) - SERIOUS ERROR.",
                         v.size, object_size);
            return nullptr;
        }
        free_range(v, 0, v.count, free_fn);
        // What the free callbacks left behind is not kept: the elements read as zero bytes again.
        XAR_RESIZE(handle, 0);
    }
    return xar_alloc_or_resize(handle, count, object_size, extension);
}

// Replaces the target's contents by copies of the source's structures, taking over its object size
// and extension. An absent source returns null and leaves the target as it was.
void* xar_str_copy(const void* source_handle, void* target_handle, xar_str_free_fn free_fn, xar_str_copy_fn copy_fn) {
    if (source_handle == nullptr || target_handle == nullptr || source_handle == target_handle) {
        fatal_report("xar_str_copy", "bad parameters");
        return nullptr;
    }
    unsigned char* source = xar::elements_of(source_handle);
    // Two handles may lead to the same elements. Freeing the target's structures would then
    // destroy the source before it is copied.
    if (source != nullptr && source == xar::elements_of(target_handle)) {
        fatal_report("xar_str_copy", "bad parameters");
        return nullptr;
    }
    if (source == nullptr) return nullptr;
    View s = xar::checked_elements(source, "xar_str_copy");
    if (xar_str_alloc_or_resize(target_handle, s.count, s.size, s.extension, free_fn) == nullptr) return nullptr;
    // Taken after the allocation, which may have created or moved the target's block. The source
    // view stays usable because only the target was resized.
    View t = xar::checked(target_handle, "xar_str_copy");
    copy_elements(s.elements, t, s.count, copy_fn);
    return t.elements;
}

// Like xar_str_copy, but from a plain array, which must hold `count` objects of object_size bytes.
// The array has no header to read these from, so the caller's values are checked here.
void* array_to_xar_str_copy(const void* array, void* handle, int32_t count, int32_t object_size, int32_t extension,
                            xar_str_free_fn free_fn, xar_str_copy_fn copy_fn) {
    if (handle == nullptr || (array != nullptr && array == xar::elements_of(handle)) ||
        (count > 0 && array == nullptr) || count < 0 || object_size <= 0 || extension < 0) {
        fatal_report("array_to_xar_str_copy", "bad parameters");
        return nullptr;
    }
    // Reached only with count 0, as a null array with a positive count is refused above. The
    // target keeps its contents.
    if (array == nullptr) return nullptr;
    if (xar_str_alloc_or_resize(handle, count, object_size, extension, free_fn) == nullptr) return nullptr;
    View t = xar::checked(handle, "array_to_xar_str_copy");
    copy_elements(static_cast<const unsigned char*>(array), t, count, copy_fn);
    return t.elements;
}
