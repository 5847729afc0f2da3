/*
 * Passes requests to the C library's heap, with two states a test can set: a countdown that makes
 * allocations and resizes fail, and a small store that delays frees. They are independent: a free
 * uses up no grant, and a limit does not end a hold.
 */
#include "runtime/platform/heap.h"

#include <cstdlib>

namespace {
// Requests still granted before the heap fails; -1: no limit.
int32_t g_successes_left = -1;

// Blocks whose free is held back; g_holding: frees are held.
bool g_holding = false;
void* g_held[kPlatformHeapHeldMost];
// The entries below this count are the blocks still to be freed.
int32_t g_held_count = 0;

bool granted() {
    if (g_successes_left < 0) return true;
    if (g_successes_left == 0) return false;
    --g_successes_left;
    return true;
}
}  // namespace

void* platform_heap_alloc(std::size_t bytes) {
    if (!granted()) return nullptr;
    return std::malloc(bytes);
}

void* platform_heap_resize(void* block, std::size_t bytes) {
    if (!granted()) return nullptr;
    return std::realloc(block, bytes);
}

void platform_heap_free(void* block) {
    // A held block is still allocated, so its bytes stay readable until the hold ends.
    if (g_holding && block != nullptr && g_held_count < kPlatformHeapHeldMost) {
        g_held[g_held_count++] = block;
        return;
    }
    std::free(block);
}

void platform_heap_hold_frees(bool hold) {
    g_holding = hold;
    if (hold) return;
    while (g_held_count > 0) std::free(g_held[--g_held_count]);
}

void platform_heap_fail_after(int32_t successes) { g_successes_left = successes < 0 ? -1 : successes; }
