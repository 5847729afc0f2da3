#include "runtime/platform/heap.h"

#include "runtime/platform/win32/win32.h"

namespace {
// Requests still granted before the heap fails; -1: no limit.
int32_t g_successes_left = -1;

// Blocks whose free is held back; g_holding: frees are held.
bool g_holding = false;
void* g_held[kPlatformHeapHeldMost];
int32_t g_held_count = 0;

bool granted() {
    if (g_successes_left < 0) return true;
    if (g_successes_left == 0) return false;
    --g_successes_left;
    return true;
}

void release(void* block) {
    if (block != nullptr) HeapFree(GetProcessHeap(), 0, block);
}
}  // namespace

void* platform_heap_alloc(std::size_t bytes) {
    if (!granted()) return nullptr;
    // The process heap gives every block the alignment of the largest fundamental type.
    return HeapAlloc(GetProcessHeap(), 0, bytes);
}

void* platform_heap_resize(void* block, std::size_t bytes) {
    if (!granted()) return nullptr;
    if (block == nullptr) return HeapAlloc(GetProcessHeap(), 0, bytes);
    return HeapReAlloc(GetProcessHeap(), 0, block, bytes);
}

void platform_heap_free(void* block) {
    if (g_holding && block != nullptr && g_held_count < kPlatformHeapHeldMost) {
        g_held[g_held_count++] = block;
        return;
    }
    release(block);
}

void platform_heap_hold_frees(bool hold) {
    g_holding = hold;
    if (hold) return;
    while (g_held_count > 0) release(g_held[--g_held_count]);
}

void platform_heap_fail_after(int32_t successes) { g_successes_left = successes < 0 ? -1 : successes; }
