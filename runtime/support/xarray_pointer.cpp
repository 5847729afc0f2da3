// Pointer xarrays.
#include <algorithm>

#include <kelmar/log.hpp>
#include <kelmar/memory.hpp>
#include <kelmar/xarray_derived.hpp>
#include <kelmar/xarray_pointer.hpp>

#include "runtime/diagnostics.h"
#include "runtime/support/xarray_layout.h"

namespace {

using xar::View;

// Goes through memcpy because the elements are raw bytes, not declared pointer objects.
void* get(const View& v, int32_t i) {
    void* p;
    std::memcpy(&p, xar::element(v, i), sizeof p);
    return p;
}
void put(const View& v, int32_t i, void* p) { std::memcpy(xar::element(v, i), &p, sizeof p); }

// The pointer xarray of a handle: false for a null handle (after the fatal-banner report) or an absent
// xarray; objects of another size are the serious stop.
bool pointer_view(void* handle, const char* operation, View* v) {
    if (handle == nullptr) {
        fatal_report(operation, "bad parameter: p_xar");
        return false;
    }
    unsigned char* elements = xar::elements_of(handle);
    if (elements == nullptr) return false;
    *v = xar::checked_elements(elements, operation);
    // get and put move a whole pointer at each index, so objects of another size would be misread
    // or overrun.
    if (v->size != XAR_PTR_SIZE) serious_stop(operation, "invalid request");
    return true;
}

// Receives the address of the slot, not the object, so that it can null the slot after the release
// and leave no stale pointer.
void release_element(void* element_address) {
    void* p;
    std::memcpy(&p, element_address, sizeof p);
    rlsmem(p);
    p = nullptr;
    std::memcpy(element_address, &p, sizeof p);
}

// Null slots are skipped. The callback runs while the object is still allocated, and the release
// follows, so with `release` set the callback must not free the object itself. Without it the slot
// keeps its pointer.
void visit_range(const View& v, int32_t from, int32_t to, xar_ptr_visit_fn callback, bool release) {
    for (int32_t i = from; i < to; ++i) {
        void* p = get(v, i);
        if (p == nullptr) continue;
        if (callback != nullptr) callback(p);
        if (release) {
            rlsmem(p);
            put(v, i, nullptr);
        }
    }
}

void remove_range(void* handle, int32_t index, int32_t n, xar_ptr_visit_fn callback, bool release,
                  const char* operation) {
    View v;
    // Tested here because pointer_view also answers false for an absent xarray, and that case must
    // still reach xar_remove.
    if (handle == nullptr) {
        fatal_report(operation, "bad parameter: p_xar");
        return;
    }
    // The range is checked before visiting so that no callback or release runs for a request that
    // xar_remove then refuses.
    if (pointer_view(handle, operation, &v) && index >= 0 && n >= 0 && static_cast<int64_t>(index) + n <= v.count) {
        visit_range(v, index, index + n, callback, release);
    }
    xar_remove(handle, index, n);  // an invalid range is its stop
}

// Duplicates the pointer xarray, then replaces each non-null pointer by what `make` returns for
// it; null slots stay null. The target receives the new elements, or null if there is no copy, and
// what it held before is not released here.
void* copy_with(const void* source, void* target, void* (*make)(void* object, void* context), void* context) {
    // xar_duplicate takes a handle, so the address of the local element pointer serves as one.
    const void* source_handle = &source;
    void* copy = xar_duplicate(source_handle, nullptr);
    if (copy != nullptr) {
        View v = xar::checked_elements(static_cast<unsigned char*>(copy), "xar_ptr_copy");
        if (v.size != XAR_PTR_SIZE) serious_stop("xar_ptr_copy", "invalid request");
        for (int32_t i = 0; i < v.count; ++i) {
            void* p = get(v, i);
            if (p != nullptr) put(v, i, make(p, context));
        }
    }
    if (target != nullptr) xar::set_elements(target, copy);
    return copy;
}

}  // namespace

// Resizes and keeps the objects in step. Going from 5 to 3, objects 3 and 4 are destroyed and
// released, then `destroy` also runs on 0 to 2, which stay in the xarray. Going from 2 to 5,
// `create` fills slots 2 to 4 and `destroy` runs on 0 and 1. `destroy` must therefore leave the
// object itself allocated.
void* xar_ptr_alloc_or_resize(void* handle, int32_t new_count, int32_t extension, xar_ptr_make_fn create,
                              xar_ptr_visit_fn destroy) {
    if (handle == nullptr) {
        fatal_report("xar_ptr_alloc_or_resize", "bad parameter: p_xar");
        return nullptr;
    }
    View v{};
    int32_t old_count = pointer_view(handle, "xar_ptr_alloc_or_resize", &v) ? v.count : 0;
    // Must come before the resize, while the slots being cut off still hold the only pointers
    // known here.
    if (new_count >= 0 && new_count < old_count) visit_range(v, new_count, old_count, destroy, true);
    xar_alloc_or_resize(handle, new_count, XAR_PTR_SIZE, extension);
    unsigned char* elements = xar::elements_of(handle);
    if (elements == nullptr) return nullptr;
    // The view from before the resize may point to a block that has moved.
    View w = xar::checked_elements(elements, "xar_ptr_alloc_or_resize");
    if (create != nullptr) {
        for (int32_t i = old_count; i < new_count; ++i) put(w, i, create(nullptr));
    }
    if (destroy != nullptr) visit_range(w, 0, std::min(new_count, old_count), destroy, false);
    return elements;
}

// The callback is meant for what hangs on each object: the objects and their pointers stay in the
// xarray.
void xar_ptr_free_offsprings(void* handle, xar_ptr_visit_fn callback) {
    View v;
    if (pointer_view(handle, "xar_ptr_free_offsprings", &v)) visit_range(v, 0, v.count, callback, false);
}

// With a callback, each non-null object is visited and then released. Without one the objects are
// left alone and only the xarray goes, so they must be owned elsewhere.
void xar_ptr_free(void* handle, xar_ptr_visit_fn callback) {
    View v;
    if (handle == nullptr) {
        fatal_report("xar_ptr_free", "bad parameter: p_xar");
        return;
    }
    if (pointer_view(handle, "xar_ptr_free", &v) && callback != nullptr) visit_range(v, 0, v.count, callback, true);
    XAR_FREE(handle);
}

// The callback gets the slot's address and may null it. Releasing the objects is up to the
// callback; the count then drops to 0.
void xar_ptr_clear(void* handle, xar_ptr_clear_fn callback) {
    View v;
    if (!pointer_view(handle, "xar_ptr_clear", &v)) return;
    for (int32_t i = 0; i < v.count; ++i) {
        if (callback != nullptr && get(v, i) != nullptr) callback(xar::element(v, i));
    }
    XAR_RESIZE(handle, 0);
}

void xar_ptr_clear_and_free(void* handle, xar_ptr_clear_fn callback) {
    if (handle == nullptr) {
        fatal_report("xar_ptr_clear_and_free", "bad parameter: p_xar");
        return;
    }
    xar_ptr_clear(handle, callback);
    XAR_FREE(handle);
}

void xar_ptr_release_all(void* handle) { xar_ptr_clear(handle, release_element); }
void xar_ptr_release_and_free(void* handle) { xar_ptr_clear_and_free(handle, release_element); }

// The objects are not released here; they belong to the callback or the caller.
void xar_ptr_remove_range(void* handle, int32_t index, int32_t n, xar_ptr_visit_fn callback) {
    remove_range(handle, index, n, callback, false, "xar_ptr_remove_range");
}

void xar_ptr_release_range(void* handle, int32_t index, int32_t n) {
    remove_range(handle, index, n, nullptr, true, "xar_ptr_release_range");
}

// A null callback makes the copy share its objects with the source. The callback travels as
// context because a lambda without captures is needed to convert to a plain function pointer.
void* xar_ptr_map_copy(const void* source, xar_ptr_make_fn callback, void* target) {
    auto make = [](void* object, void* context) {
        auto fn = *static_cast<xar_ptr_make_fn*>(context);
        return fn != nullptr ? fn(object) : object;
    };
    return copy_with(source, target, make, &callback);
}

// Each object is copied byte by byte with the one object_size, so pointers inside the objects are
// shared with the originals.
void* xar_ptr_copy_objects(const void* source, int32_t object_size, void* target) {
    auto make = [](void* object, void* context) {
        int32_t size = *static_cast<int32_t*>(context);
        void* copy = getmem(size, 0);
        if (copy != nullptr) std::memcpy(copy, object, static_cast<std::size_t>(size));
        return copy;
    };
    return copy_with(source, target, make, &object_size);
}
