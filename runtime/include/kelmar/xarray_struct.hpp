// Structure xarrays: xarrays whose objects are structures that own further memory. A free
// callback receives the address of one element; a copy callback the addresses of a source element and
// of a target element. Misuse is the fatal-banner report named below and a null result.
#pragma once

#include <cstdint>

#include <kelmar/xarray_core.hpp>

typedef void (*xar_str_free_fn)(void* element);
typedef void (*xar_str_copy_fn)(const void* source, void* target);

enum { STR_MAX_LENGTH = 20480 };

// Copies `length` bytes of source (when given) into target, a new getmem block of `length` bytes when
// target is null; returns target. Length above STR_MAX_LENGTH: "too big structure"; source equal to a
// non-null target: "bad parametres: p_str_from or p_str_to".
void* str_alloc_or_copy(const void* source, void* target, int32_t length);
// Free callback on every element in use, then XAR_FREE.
void xar_str_free(void* handle, xar_str_free_fn free_fn);
// Free callback on each element of index..index+n-1, then xar_remove.
void xar_str_delete(void* handle, int32_t index, int32_t n, xar_str_free_fn free_fn);
// Free callback on every element in use (which then read as zero bytes), then xar_alloc_or_resize to
// count. Returns the element pointer.
void* xar_str_alloc_or_resize(void* handle, int32_t count, int32_t object_size, int32_t extension,
                              xar_str_free_fn free_fn);
// Makes the target xarray a copy of the source one: xar_str_alloc_or_resize of the target to the
// source's count, object size and extension, then the copy callback for each element pair (bytes are
// copied when it is null). Returns the target's element pointer; null for an absent source.
void* xar_str_copy(const void* source_handle, void* target_handle, xar_str_free_fn free_fn, xar_str_copy_fn copy_fn);
// As xar_str_copy from `count` objects of a plain array.
void* array_to_xar_str_copy(const void* array, void* handle, int32_t count, int32_t object_size, int32_t extension,
                            xar_str_free_fn free_fn, xar_str_copy_fn copy_fn);

XAR_HANDLE_ARGUMENT(xar_str_free);
XAR_HANDLE_ARGUMENT(xar_str_delete);
XAR_HANDLE_ARGUMENT(xar_str_alloc_or_resize);
XAR_HANDLE_ARGUMENT(xar_str_copy);
