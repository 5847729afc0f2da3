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
