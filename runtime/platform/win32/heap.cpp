#include "runtime/platform/heap.h"

#include "runtime/platform/win32/win32.h"

// The process heap gives every block the alignment of the largest fundamental type.
void* platform_heap_raw_alloc(std::size_t bytes) { return HeapAlloc(GetProcessHeap(), 0, bytes); }

void* platform_heap_raw_resize(void* block, std::size_t bytes) {
    if (block == nullptr) return HeapAlloc(GetProcessHeap(), 0, bytes);
    return HeapReAlloc(GetProcessHeap(), 0, block, bytes);
}

void platform_heap_raw_free(void* block) {
    if (block != nullptr) HeapFree(GetProcessHeap(), 0, block);
}
