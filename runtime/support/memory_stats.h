// Counters and measures of the memory manager and its clump rows: for the runtime's own tests and
// benchmarks, which look at what an add-in never needs to.
#pragma once

#include <cstdint>

// Counters of the memory manager. A clump is one general block of the clump size; the objects it
// serves are counted apart.
struct mem_stats {
    int32_t blocks;             // general blocks on the chain
    int64_t requested_bytes;    // sum of their requested sizes
    int64_t block_bytes;        // sum of their heap block sizes (requested size rounded to 8 plus
                                // MEM_BLOCK_OVERHEAD)
    int64_t peak_block_bytes;   // highest block_bytes reached
    int32_t clump_objects;      // objects in use in clumps
};
void mem_stats_get(mem_stats* out);
// Starts a new peak from the present block bytes.
void mem_stats_reset_peak(void);

// Bytes a general block adds around its rounded data: header (requested size, previous link) and
// trailer (next link, flag word). 16 on i386; 32 where pointers are 8 bytes.
extern const int32_t MEM_BLOCK_OVERHEAD;

// Bytes the memory manager spends on a block beyond `requested` bytes: the general block's header,
// trailer and rounding, or the clump slot's header and rounding.
int32_t mem_block_overhead(const void* block, int32_t requested);

// 1 once the allocator was initialised (by mem_init or by its first request).
int32_t mem_is_initialised(void);

struct clump_row_info {
    char name[32];
    int32_t object_size;        // rounded up to 8 for standard rows
    int32_t kind;
    int32_t objects_per_clump;  // (clump size - clump header) / (object size rounded to 8 + 8)
    int32_t clump_bytes;        // clump size when the row was registered
    int32_t clumps;             // clumps the row holds now
    int32_t objects;            // objects in use in them
};
// Fills `out` for a registered row and returns 1; 0 for any other number.
int32_t clump_row_info_get(int32_t row, clump_row_info* out);
int32_t clump_row_count(void);

// Bytes of a clump header: 24 on i386; 32 where pointers are 8 bytes.
extern const int32_t CLUMP_HEADER_BYTES;
