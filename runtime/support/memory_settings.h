// Process settings of the memory manager, read from the environment only when a caller asks
// (mem_settings_read or mem_init); the add-in's start-up does neither, so they keep their load values.
#pragma once

#include <cstdint>

struct mem_settings_t {
    int32_t clumps_disabled;  // standard clumps disabled ("CLUMP_MODE_OFF"); 0 at load
    int32_t auto_clumps;      // automatic standard rows up to 2048 bytes ("AUTO_CLUMPS_ON"); 0
    int32_t clump_size;       // bytes of a clump ("CLUMP_SIZE"); 65536
    int32_t always_move;      // relocation always moves ("FORCE_MEM_REALLOCATION"); 0
    int32_t keep_released;    // released general blocks are kept, 0xFF-filled, for overwrite checks; 0
};

enum {
    MEM_CLUMP_SIZE_DEFAULT = 65536,
    MEM_CLUMP_SIZE_MIN = 1024,
    // Slot offsets are 16-bit counts of 8-byte units, 0xFFFF ending the free list.
    MEM_CLUMP_SIZE_MAX = 0xFFFF * 8,
};

// The settings, to read or to change (plain process globals).
mem_settings_t* mem_settings(void);

// Reads the settings from the environment ("TRUE", exact, means on; CLUMP_SIZE in decimal, a value
// outside MEM_CLUMP_SIZE_MIN..MEM_CLUMP_SIZE_MAX or unreadable keeps 65536), sets the xarray switches
// from IGNORE_XAR_EXT and IGNORE_XAR_RELOC_CNT, and prints the settings report on the runtime log
// when automatic clumps, either xarray switch or always-move is on.
void mem_settings_read(void);

// Marks the allocator initialised, reads the settings, then calls `callback` when given.
void mem_init(void (*callback)(void));

// Tests every block kept by keep_released for writes after its release (all its bytes must still be
// 0xFF), frees them, and returns the number of blocks found overwritten.
int32_t mem_released_flush(void);
