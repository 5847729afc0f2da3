// The seams of the platform heap (heap.h), the same on every platform.
#include "runtime/platform/heap.h"

namespace heap_seams {

int32_t g_successes_left = -1;
bool g_holding = false;

namespace {
// Blocks whose free is held back.
void* g_held[kPlatformHeapHeldMost];
int32_t g_held_count = 0;

// Each request uses up one grant: after a limit of 2, two requests pass, and the third and later
// ones are refused because the count stays at 0.
bool granted() {
    if (g_successes_left < 0) return true;
    if (g_successes_left == 0) return false;
    --g_successes_left;
    return true;
}
}  // namespace

void* limited_alloc(std::size_t bytes) { return granted() ? platform_heap_raw_alloc(bytes) : nullptr; }

// A refused resize never reaches the heap, so the old block stays valid and still belongs to the
// caller.
void* limited_resize(void* block, std::size_t bytes) {
    return granted() ? platform_heap_raw_resize(block, bytes) : nullptr;
}

void held_free(void* block) {
    // Null takes up no slot, and with 16 blocks held the 17th goes straight to the heap.
    if (block != nullptr && g_held_count < kPlatformHeapHeldMost) {
        g_held[g_held_count++] = block;
        return;
    }
    platform_heap_raw_free(block);
}

}  // namespace heap_seams

void platform_heap_fail_after(int32_t successes) { heap_seams::g_successes_left = successes < 0 ? -1 : successes; }

void platform_heap_hold_frees(bool hold) {
    using namespace heap_seams;
    // A second hold keeps the blocks already held; ending it frees them, last in first out, and
    // leaves the count at 0.
    g_holding = hold;
    if (hold) return;
    while (g_held_count > 0) platform_heap_raw_free(g_held[--g_held_count]);
}
