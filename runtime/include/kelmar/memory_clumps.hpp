// Clumps: large general blocks cut into equal slots that serve one object size without a
// heap request each. A clump row holds the clumps of one size: standard rows serve every getmem of
// their size (rounded up to 8); a user-registered row is reserved for its owner, who allocates from it
// with clump_getmem and releases with rlsmem.
#pragma once

#include <cstdint>

enum {
    CLUMP_KIND_STANDARD = 1,
    CLUMP_KIND_USER = 2,
};

enum {
    CLUMP_MAX_ROWS = 500,
    CLUMP_SIZE_CACHE_ENTRIES = 4096,
    CLUMP_AUTO_MAX_SIZE = 2048,     // automatic rows serve sizes up to this
    CLUMP_TAG_IN_USE = 12345,       // 0x3039
    CLUMP_TAG_IN_USE_XARRAY = 12347,// 0x303B
    CLUMP_TAG_FREE = 12349,         // 0x303D
};

// Registers a clump row. A standard request for a size that already has a standard row returns that
// row and appends " + " and the name to its name. Returns the row number, or -1 when all
// CLUMP_MAX_ROWS rows are in use (the serious stop "clump_register" / "too many clump rows" instead
// when the diagnostic level is non-zero). A size of 0 or less or an unknown kind is the serious stop
// "clump_register" / "invalid request". name may be null.
int32_t clump_register(const char* name, int32_t object_size, int32_t kind);

// A zero-filled object from the clumps of `row` (standard or user-registered). A row number that was
// never registered is the serious stop "clump_getmem" / "invalid request". A row whose object does not
// fit twice in a clump serves a general block instead.
void* clump_getmem(int32_t row, int xarray_flag);

// The standard row that getmem uses for `size`, registering an automatic row when automatic clumps
// are on; -1 when getmem would take a general block.
int32_t clump_row_for_size(int32_t size);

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
