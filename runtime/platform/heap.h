// The platform heap under the memory blocks of the support library: allocate, resize and
// free raw storage. Any general-purpose heap will do; a resize may move the block.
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

// Storage of at least `bytes` bytes, aligned for any object; null when the heap has none.
void* platform_heap_alloc(std::size_t bytes);
// Resizes `block` to `bytes` bytes, keeping the smaller of the two sizes' contents; null (and the
// block untouched) when the heap has no room.
void* platform_heap_resize(void* block, std::size_t bytes);
void platform_heap_free(void* block);

void platform_heap_fail_after(int32_t successes);

constexpr int32_t kPlatformHeapHeldMost = 16;
void platform_heap_hold_frees(bool hold);
