// General blocks: the chain, the counters, and the entry points getmem, relocmem and rlsmem, which
// hand clump objects to memory_clumps.cpp.
#include <algorithm>

#include <kelmar/log.hpp>

#include "runtime/diagnostics.h"
#include "runtime/platform/heap.h"
#include "runtime/support/memory_clumps_fast.h"
#include "runtime/support/memory_layout.h"
#include "runtime/support/memory_stats.h"

namespace mem {
namespace {
unsigned char* g_first = nullptr;  // heap blocks, oldest first
unsigned char* g_last = nullptr;
unsigned char* g_last_tail = nullptr;  // the trailer of g_last, where the next block is linked in

// The counters, each a variable of its own: kept in one record, the compiler updates neighbours with
// one wide access, which then cannot be forwarded from the narrower stores of the other path.
int32_t g_blocks = 0;
int64_t g_requested_bytes = 0;
int64_t g_block_bytes = 0;
int64_t g_peak_block_bytes = 0;

std::size_t block_bytes(std::size_t rounded) { return rounded + kHead + kTail; }

void set_next(unsigned char* block, unsigned char* next) {
    set_field(tail_at(block), offsetof(BlockTail, next), next);
}
void set_prev(unsigned char* block, unsigned char* prev) { set_field(block, offsetof(BlockHead, prev), prev); }

uint32_t flag_word(uint32_t old, int xarray_flag) {
    return (old & ~kXarrayBit) | (xarray_flag != 0 ? kXarrayBit : 0u);
}

void count_bytes(int64_t requested, int64_t bytes) {
    g_requested_bytes += requested;
    g_block_bytes += bytes;
    if (g_block_bytes > g_peak_block_bytes) g_peak_block_bytes = g_block_bytes;
}

// The previous block's next link and the next block's previous link must point at this block, and a
// block without a previous (next) block must be the first (last) of the chain.
void test_links(unsigned char* block, unsigned char* prev, unsigned char* next, const char* operation) {
    bool sound = prev == nullptr ? g_first == block : next_of(prev) == block;
    if (sound) sound = next == nullptr ? g_last == block : prev_of(next) == block;
    if (!sound) serious_stop(operation, "memory chain is corrupt");
}

}  // namespace

[[noreturn]] void out_of_memory() {
    log_printf(" Serious error - out of virtual memory.");
    log_printf(" Starting recovery attempt.\n");
    error_break("Memory error.");
    // The request has no block and cannot go on; nothing above it is written to do without one.
    fatal_stop();
}

[[gnu::always_inline]] inline void* alloc_block(int32_t size, int xarray_flag) {
    std::size_t rounded = round8(static_cast<uint32_t>(size));
    std::size_t bytes = block_bytes(rounded);
    auto* block = static_cast<unsigned char*>(platform_heap_alloc(bytes));
    if (block == nullptr) out_of_memory();

    set_field(block, offsetof(BlockHead, size), static_cast<uint32_t>(size));
    set_field(block, offsetof(BlockHead, prev), g_last);
    unsigned char* tail = block + kHead + rounded;
    set_field(tail, offsetof(BlockTail, next), static_cast<unsigned char*>(nullptr));
    set_field(tail, offsetof(BlockTail, flags), flag_word(kNoDiagSequence, xarray_flag));
    if (g_last != nullptr) {
        set_field(g_last_tail, offsetof(BlockTail, next), block);
    } else {
        g_first = block;
    }
    g_last = block;
    g_last_tail = tail;
    ++g_blocks;
    count_bytes(size, static_cast<int64_t>(bytes));

    unsigned char* data = data_of(block);
    fill_units(data, rounded, 0);
    if (diag::switches().memory_loop) memory_loop_note(data);
    return data;
}

void* general_alloc(int32_t size, int xarray_flag) { return alloc_block(size, xarray_flag); }

void* general_reloc(unsigned char* data, int32_t new_size, int xarray_flag) {
    unsigned char* block = block_of(data);
    BlockHead head = head_of(block);
    unsigned char* tail_place = tail_at(block);
    BlockTail tail{field<unsigned char*>(tail_place, offsetof(BlockTail, next)),
                   field<uint32_t>(tail_place, offsetof(BlockTail, flags))};
    test_links(block, head.prev, tail.next, "manage_memory");
    std::size_t old_rounded = round8(head.size);
    std::size_t new_rounded = round8(static_cast<uint32_t>(new_size));
    std::size_t old_bytes = block_bytes(old_rounded);
    std::size_t new_bytes = block_bytes(new_rounded);

    unsigned char* moved;
    if (g_settings.always_move != 0 || g_settings.keep_released != 0) {
        moved = static_cast<unsigned char*>(platform_heap_alloc(new_bytes));
        if (moved == nullptr) out_of_memory();
        std::memcpy(moved, block, std::min(old_bytes, new_bytes));
        std::memset(block, 0xFF, old_bytes);
        if (g_settings.keep_released != 0) {
            keep_released_block(block, old_bytes);
        } else {
            platform_heap_free(block);
        }
    } else {
        moved = static_cast<unsigned char*>(platform_heap_resize(block, new_bytes));
        if (moved == nullptr) out_of_memory();
    }

    set_field(moved, offsetof(BlockHead, size), static_cast<uint32_t>(new_size));
    set_field(moved, offsetof(BlockHead, prev), head.prev);
    unsigned char* moved_tail = moved + kHead + new_rounded;
    set_field(moved_tail, offsetof(BlockTail, next), tail.next);
    set_field(moved_tail, offsetof(BlockTail, flags), flag_word(tail.flags, xarray_flag));
    if (head.prev != nullptr) {
        set_next(head.prev, moved);
    } else {
        g_first = moved;
    }
    if (tail.next != nullptr) {
        set_prev(tail.next, moved);
    } else {
        g_last = moved;
        g_last_tail = moved_tail;
    }
    count_bytes(static_cast<int64_t>(new_size) - head.size,
                static_cast<int64_t>(new_bytes) - static_cast<int64_t>(old_bytes));

    // Everything past the old requested size is zero, the old trailer included.
    unsigned char* moved_data = data_of(moved);
    if (new_rounded > head.size) std::memset(moved_data + head.size, 0, new_rounded - head.size);
    return moved_data;
}

// The rarer ends of a release, out of the way of the common one: a block kept for overwrite checks,
// or one so large that only its ends are filled.
[[gnu::noinline]] void release_kept_or_large(unsigned char* block, std::size_t rounded) {
    fill_released(block, rounded);
    if (g_settings.keep_released != 0) {
        keep_released_block(block, block_bytes(rounded));
    } else {
        platform_heap_free(block);
    }
}

[[gnu::always_inline]] inline void release_block(unsigned char* data) {
    unsigned char* block = block_of(data);
    BlockHead head = head_of(block);
    BlockTail tail{next_of(block), 0};
    unsigned char* prev_tail = head.prev != nullptr ? tail_at(head.prev) : nullptr;
    bool sound = head.prev == nullptr ? g_first == block
                                      : field<unsigned char*>(prev_tail, offsetof(BlockTail, next)) == block;
    if (sound) sound = tail.next == nullptr ? g_last == block : prev_of(tail.next) == block;
    if (!sound) serious_stop("rlsmem", "memory chain is corrupt");
    if (head.prev != nullptr) {
        set_field(prev_tail, offsetof(BlockTail, next), tail.next);
    } else {
        g_first = tail.next;
    }
    if (tail.next != nullptr) {
        set_prev(tail.next, head.prev);
    } else {
        g_last = head.prev;
        g_last_tail = prev_tail;
    }
    std::size_t rounded = round8(head.size);
    std::size_t bytes = block_bytes(rounded);
    --g_blocks;
    g_requested_bytes -= head.size;  // a release never raises the peak
    g_block_bytes -= static_cast<int64_t>(bytes);

    if (g_settings.keep_released == 0 && fills_whole(rounded)) {
        fill_units(block, bytes, 0xFF);
        platform_heap_free(block);
    } else {
        release_kept_or_large(block, rounded);
    }
}

int32_t general_release(unsigned char* data) {
    release_block(data);
    return 0;
}

}  // namespace mem

const int32_t MEM_BLOCK_OVERHEAD = static_cast<int32_t>(mem::kHead + mem::kTail);

// getmem and rlsmem serve a clump object inline, calling nothing in the common case, and jump to the
// general block's path, a function of its own: neither way keeps registers for the other.
namespace mem {
namespace {
// A size the size cache does not know yet: the clump rows decide.
[[gnu::noinline]] void* alloc_searched(int32_t size, int xarray_flag) {
    int32_t row = row_for_size(size);
    if (row >= 0) return clump_alloc(row, xarray_flag);
    return general_alloc(size, xarray_flag);
}
}  // namespace
}  // namespace mem

void* getmem(int32_t size, int xarray_flag) {
    if (size <= 0) {
        if (size == 0) return nullptr;
        serious_stop("getmem", "invalid request");
    }
    if (mem::g_settings.clumps_disabled == 0) {
        int32_t row = mem::cached_row(size);
        if (row >= 0) return mem::alloc_from_row(row, xarray_flag);
        return mem::alloc_searched(size, xarray_flag);
    }
    mem::g_initialised = true;
    return mem::general_alloc(size, xarray_flag);
}

void* relocmem(void* block, int32_t new_size, int xarray_flag) {
    if (block == nullptr) return getmem(new_size, xarray_flag);
    if (new_size < 0) serious_stop("relocmem", "invalid request");
    if (new_size == 0) {
        rlsmem(block);
        return nullptr;
    }
    auto* data = static_cast<unsigned char*>(block);
    if (mem::is_clump_object(data)) return mem::clump_reloc(data, new_size, xarray_flag);
    return mem::general_reloc(data, new_size, xarray_flag);
}

int32_t rlsmem(void* block) {
    if (block == nullptr) return 0;
    auto* data = static_cast<unsigned char*>(block);
    if (mem::is_clump_object(data)) {
        mem::release_object(data);
        return 0;
    }
    return mem::general_release(data);
}

void mem_stats_get(mem_stats* out) {
    if (out == nullptr) return;
    out->blocks = mem::g_blocks;
    out->requested_bytes = mem::g_requested_bytes;
    out->block_bytes = mem::g_block_bytes;
    out->peak_block_bytes = mem::g_peak_block_bytes;
    out->clump_objects = 0;
    for (int32_t row = 0; row < mem::g_row_count; ++row) out->clump_objects += mem::objects_in_row(mem::g_rows[row]);
}

void mem_stats_reset_peak(void) { mem::g_peak_block_bytes = mem::g_block_bytes; }

int32_t mem_block_overhead(const void* block, int32_t requested) {
    if (block == nullptr) return 0;
    auto* data = static_cast<const unsigned char*>(block);
    if (mem::is_clump_object(data)) return mem::clump_object_overhead(data, requested);
    std::size_t rounded = mem::round8(mem::size_of(data - mem::kHead));
    return static_cast<int32_t>(rounded + mem::kHead + mem::kTail) - requested;
}

int32_t mem_is_initialised(void) { return mem::g_initialised ? 1 : 0; }
