// Plain-array helpers on a caller-held count: insertion and deletion of n objects at an
// index in an array with room. Misuse logs "%s %s \n" with the operation and "wrong call." (or the bad
// data pointer text) on the runtime log and takes the fatal stop.
#pragma once

#include <cstdint>

// Moves elements index..count-1 up by n, fills the gap from `source` (zero bytes when null) and adds n
// to *count; returns the element at index. The array must have room for *count + n objects.
void* arr_insert(void* elements, int32_t object_size, int32_t* count, int32_t index, int32_t n,
                 const void* source);

// Copies elements index..index+n-1 to `buffer` (when given), moves the following ones down by n and
// takes n from *count; returns the element at index.
void* arr_delete(void* elements, int32_t object_size, int32_t* count, int32_t index, int32_t n, void* buffer);
