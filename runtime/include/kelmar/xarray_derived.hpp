// Derived xarray operations, built on the core ones (kelmar/xarray_core.hpp). Handles are the
// addresses of element-pointer variables; "second" and "elements" arguments are element pointers.
#pragma once

#include <cstdint>

#include <kelmar/xarray_core.hpp>

// Absent xarray: XAR_ALLOC into the handle. Existing one: XAR_RESIZE to count (an object size other
// than the xarray's goes to dbg_err_crash, which reports nothing, and the resize goes on). Returns the
// element pointer.
void* xar_alloc_or_resize(void* handle, int32_t count, int32_t object_size, int32_t extension);
// Absent: XAR_ALLOC of n objects into the handle, returning element 0. Existing: XAR_EXTEND by n.
void* xar_alloc_or_extend(void* handle, int32_t n, int32_t object_size, int32_t extension);
// Absent: XAR_ALLOC of count 0 into the handle. Then XAR_APPEND of n objects from source.
void* xar_alloc_or_append(void* handle, int32_t n, int32_t object_size, int32_t extension, const void* source);
// XAR_EXTEND by n, each new object a copy of `object`; returns the first new one.
void* xar_append_copies(void* handle, int32_t n, const void* object);
// Appends all objects of `second`; an absent target becomes a duplicate of it. Object sizes must
// match (else the serious stop "xar_concat" / "different object size numbers %d - %d !!!").
void* xar_concat(void* handle, const void* second);
// Inserts all objects of `second` at index; an absent target with index 0 becomes a duplicate.
void* xar_inject(void* handle, const void* second, int32_t index);
// Inserts n objects from source (zero objects when null) at index; returns the element at index.
// A source among elements 0..index-1 is the fatal-banner report "xar_insert" / "xarray may be
// relocated." and a null result without effect.
void* xar_insert(void* handle, int32_t index, int32_t n, const void* source);
// Copies objects index..index+n-1 into buffer (when given) and removes them; returns buffer. An
// invalid range goes to dbg_err_crash ("xar_delete" / "Invalid request") and gives null.
void* xar_delete(void* handle, int32_t index, int32_t n, void* buffer);
// Removes objects index..index+n-1.
void xar_remove(void* handle, int32_t index, int32_t n);
// Swaps objects i and j of the xarray at `elements` (indices outside 0..count-1: dbg_err_crash).
void xar_swap(void* elements, int32_t i, int32_t j);
// Moves object `from` to position `to`; 92 (and no change) when either lies outside 0..count-1, else 0.
int32_t xar_move(void* handle, int32_t from, int32_t to);
// Reverses the order of the objects of the xarray at `elements`.
void xar_reverse(void* elements);
// New xarray with the source's count, object size, extension and objects (null for an absent source),
// stored into `target` when given, and returned.
void* xar_duplicate(const void* source_handle, void* target);
// XAR_ALLOC(count, object_size, extension) holding a copy of count objects of `array` (zero objects
// when array is null), stored into `out` when given, and returned.
void* xar_from_array(const void* array, int32_t count, int32_t object_size, int32_t extension, void* out);
// New xarray of the source's count under another object size and extension, holding the source's
// first count x object_size bytes (as far as the source's element area reaches; the rest zero).
void* xar_copy_as(const void* handle, int32_t object_size, int32_t extension, void* out);
// Sorts ascending under `compare` (qsort's convention); returns the count.
int32_t xar_sort(void* handle, int (*compare)(const void*, const void*));
// Sorts an xarray of int32_t ascending and removes repeated values; returns the new count.
int32_t xar_int_sort_unique(void* handle);
// 1 when the handle is null or holds no valid xarray, else 0.
int32_t xar_is_invalid(const void* handle);
// XAR_FREE of every element (each an xarray's element pointer), then of the outer xarray.
void xar_free_nested(void* handle);
// Memory use of an xarray; returns 1, or 0 (and zeroed outputs) for broken guards.
int32_t debug_xar_hdr_memusage(const void* handle, int32_t* object_size, int32_t* count, int32_t* capacity,
                               int32_t* overhead);
// XAR_MAX_BYTES / object_size; 0 for a size of 0 or less.
int32_t xar_max_count(int32_t object_size);

XAR_HANDLE_ARGUMENT(xar_alloc_or_resize);
XAR_HANDLE_ARGUMENT(xar_alloc_or_extend);
XAR_HANDLE_ARGUMENT(xar_alloc_or_append);
XAR_HANDLE_ARGUMENT(xar_append_copies);
XAR_HANDLE_ARGUMENT(xar_concat);
XAR_HANDLE_ARGUMENT(xar_inject);
XAR_HANDLE_ARGUMENT(xar_insert);
XAR_HANDLE_ARGUMENT(xar_delete);
XAR_HANDLE_ARGUMENT(xar_remove);
XAR_HANDLE_ARGUMENT(xar_move);
XAR_HANDLE_ARGUMENT(xar_duplicate);
XAR_HANDLE_ARGUMENT(xar_copy_as);
XAR_HANDLE_ARGUMENT(xar_sort);
XAR_HANDLE_ARGUMENT(xar_int_sort_unique);
XAR_HANDLE_ARGUMENT(xar_is_invalid);
XAR_HANDLE_ARGUMENT(xar_free_nested);
XAR_HANDLE_ARGUMENT(debug_xar_hdr_memusage);
