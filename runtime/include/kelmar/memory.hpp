// Memory blocks of the support library: every dynamic block of the runtime comes from
// getmem, is resized by relocmem and goes back through rlsmem.
//
// A block is zero-filled when handed out and filled with 0xFF when taken back. General blocks sit on a
// doubly linked chain whose links are tested on every release and relocation; frequent small sizes can
// be served from clumps (kelmar/memory_clumps.hpp). A request that the platform heap cannot serve never
// returns: it logs " Serious error - out of virtual memory. Starting recovery attempt.", takes the
// memory-error path (the registered error handler with "Memory error.") and ends the process through
// the fatal stop. So getmem and relocmem return null only for a size of 0.
#pragma once

#include <cstdint>

// Zero-filled block of at least `size` bytes; null for size 0. A negative size is the serious stop
// "getmem" / "invalid request". xarray_flag marks the block as an xarray's.
void* getmem(int32_t size, int xarray_flag);

// The block resized to new_size bytes, possibly moved; contents up to the smaller size are kept and
// added bytes are zero. A null block is a getmem; a new size of 0 releases the block and gives null.
void* relocmem(void* block, int32_t new_size, int xarray_flag);

// Releases a block from getmem or relocmem; null is allowed. Returns 0.
int32_t rlsmem(void* block);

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
