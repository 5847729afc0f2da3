#include "runtime/platform/heap.h"

#include <cstdlib>

namespace {
// Requests still granted before the heap fails; -1: no limit.
int32_t g_successes_left = -1;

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

void platform_heap_free(void* block) { std::free(block); }

void platform_heap_fail_after(int32_t successes) { g_successes_left = successes < 0 ? -1 : successes; }
