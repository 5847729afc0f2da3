// The platform heap under the memory blocks of the support library: allocate, resize and
// free raw storage. Any general-purpose heap will do; a resize may move the block. On POSIX it is the
// C library's heap, called inline, so that a request of the memory manager costs the heap's own call
// and no call of this layer besides; on Windows it is the process heap (win32/heap.cpp).
//
// Fault seam: a test can make the heap run out, so that every failure path of the memory manager is
// reached. platform_heap_fail_after(n) lets n more requests (allocations and resizes) succeed and makes
// every later one fail, until platform_heap_fail_after(-1) restores normal service.
//
// Inspection seam: while frees are held, platform_heap_free keeps the blocks it is given (up to
// kPlatformHeapHeldMost; any further one is freed at once), so that a test can read what the memory
// manager left in a block it released. platform_heap_hold_frees(false) frees them and ends the hold.
#pragma once

#include <cstddef>
#include <cstdint>
#if !defined(_WIN32)
#include <cstdlib>
#endif

// The heap itself, without the seams.
#if defined(_WIN32)
void* platform_heap_raw_alloc(std::size_t bytes);
void* platform_heap_raw_resize(void* block, std::size_t bytes);
void platform_heap_raw_free(void* block);
#else
inline void* platform_heap_raw_alloc(std::size_t bytes) { return std::malloc(bytes); }
inline void* platform_heap_raw_resize(void* block, std::size_t bytes) { return std::realloc(block, bytes); }
inline void platform_heap_raw_free(void* block) { std::free(block); }
#endif

// The seams: their state, which every request tests, and their work (heap_seams.cpp).
namespace heap_seams {
extern int32_t g_successes_left;  // requests still granted before the heap fails; -1: no limit
extern bool g_holding;            // frees are held
void* limited_alloc(std::size_t bytes);
void* limited_resize(void* block, std::size_t bytes);
void held_free(void* block);
}  // namespace heap_seams

// Storage of at least `bytes` bytes, aligned for any object; null when the heap has none.
inline void* platform_heap_alloc(std::size_t bytes) {
    if (heap_seams::g_successes_left >= 0) [[unlikely]] return heap_seams::limited_alloc(bytes);
    return platform_heap_raw_alloc(bytes);
}
// Resizes `block` to `bytes` bytes, keeping the smaller of the two sizes' contents; null (and the
// block untouched) when the heap has no room.
inline void* platform_heap_resize(void* block, std::size_t bytes) {
    if (heap_seams::g_successes_left >= 0) [[unlikely]] return heap_seams::limited_resize(block, bytes);
    return platform_heap_raw_resize(block, bytes);
}
inline void platform_heap_free(void* block) {
    if (heap_seams::g_holding) [[unlikely]] {
        heap_seams::held_free(block);
    } else {
        platform_heap_raw_free(block);
    }
}

void platform_heap_fail_after(int32_t successes);

constexpr int32_t kPlatformHeapHeldMost = 16;
void platform_heap_hold_frees(bool hold);
