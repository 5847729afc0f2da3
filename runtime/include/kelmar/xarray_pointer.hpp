// Pointer xarrays: xarrays whose objects are block pointers from getmem, or null. Their
// object size is XAR_PTR_SIZE (4 on i386, 8 where pointers are 8 bytes). To release
// an element is to hand its block to rlsmem and set the element to null.
#pragma once

#include <cstdint>

#include <kelmar/xarray_core.hpp>

enum { XAR_PTR_SIZE = static_cast<int>(sizeof(void*)) };

typedef void* (*xar_ptr_make_fn)(void* argument);        // create (argument null) and map callbacks
typedef void (*xar_ptr_visit_fn)(void* object);          // receives an element's value
typedef void (*xar_ptr_clear_fn)(void* element_address); // receives the address of an element

// Resizes (or creates) a pointer xarray to new_count: elements dropped that are not null get
// `destroy` (when given) and are released; new elements are create(null) when `create` is given; then
// `destroy` is applied to every remaining non-null element among the first min(new, old). Returns the
// element pointer. A null handle is the fatal-banner report "bad parameter: p_xar" and null.
void* xar_ptr_alloc_or_resize(void* handle, int32_t new_count, int32_t extension, xar_ptr_make_fn create,
                              xar_ptr_visit_fn destroy);
// Applies the callback to each non-null element; releases nothing.
void xar_ptr_free_offsprings(void* handle, xar_ptr_visit_fn callback);
// With a callback, each non-null element gets it and is released; then XAR_FREE.
void xar_ptr_free(void* handle, xar_ptr_visit_fn callback);
// Applies the callback to the address of each non-null element, then sets the count to 0.
void xar_ptr_clear(void* handle, xar_ptr_clear_fn callback);
// xar_ptr_clear, then XAR_FREE.
void xar_ptr_clear_and_free(void* handle, xar_ptr_clear_fn callback);
// The two above with the release of each element as the callback.
void xar_ptr_release_all(void* handle);
void xar_ptr_release_and_free(void* handle);
// Callback (or release) on each non-null element of index..index+n-1, then xar_remove.
void xar_ptr_remove_range(void* handle, int32_t index, int32_t n, xar_ptr_visit_fn callback);
void xar_ptr_release_range(void* handle, int32_t index, int32_t n);
// Duplicate of the xarray at `source` whose non-null elements are callback(source element); stored into
// `target` when given, and returned.
void* xar_ptr_map_copy(const void* source, xar_ptr_make_fn callback, void* target);
// Duplicate of the xarray at `source` whose non-null elements are new getmem blocks of object_size
// bytes holding copies of the objects the source elements point at (null elements stay null).
void* xar_ptr_copy_objects(const void* source, int32_t object_size, void* target);

XAR_HANDLE_ARGUMENT(xar_ptr_alloc_or_resize);
XAR_HANDLE_ARGUMENT(xar_ptr_free_offsprings);
XAR_HANDLE_ARGUMENT(xar_ptr_free);
XAR_HANDLE_ARGUMENT(xar_ptr_clear);
XAR_HANDLE_ARGUMENT(xar_ptr_clear_and_free);
XAR_HANDLE_ARGUMENT(xar_ptr_release_all);
XAR_HANDLE_ARGUMENT(xar_ptr_release_and_free);
XAR_HANDLE_ARGUMENT(xar_ptr_remove_range);
XAR_HANDLE_ARGUMENT(xar_ptr_release_range);
