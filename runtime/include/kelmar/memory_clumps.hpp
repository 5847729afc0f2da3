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
    CLUMP_AUTO_MAX_SIZE = 2048,     // automatic rows serve sizes up to this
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
