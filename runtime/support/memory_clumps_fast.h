// Internal to the memory manager: clump rows and the fast paths of clump objects, inline so that
// getmem and rlsmem serve a clump object without a call. The slow paths (a new clump, a clump moved to
// the front of its row, an emptied clump) are in memory_clumps.cpp.
#pragma once

#include <array>

#include <kelmar/log.hpp>
#include <kelmar/memory_clumps.hpp>

#include "runtime/support/memory_layout.h"

namespace mem {

struct Row {
    char name[32];
    int32_t size;         // object size; rounded up to 8 for standard rows
    int32_t kind;
    int32_t per_clump;    // objects per clump
    int32_t clump_bytes;  // clump size when registered
    unsigned char* first; // first clump of the row (data address)
    // The row's diagnostic record (its objects in use are counted in its clumps when asked).
    int32_t clumps;
};

// Objects in use in the clumps of a row.
int32_t objects_in_row(const Row& row);

extern Row g_rows[CLUMP_MAX_ROWS];
extern int32_t g_row_count;
// (size + 7) / 8 -> standard row of that rounded size; -1 while none is cached.
extern std::array<int16_t, CLUMP_SIZE_CACHE_ENTRIES> g_cache;

inline std::size_t stride_of(const Row& row) { return round8(static_cast<uint32_t>(row.size)) + sizeof(SlotHead); }
inline bool serves(const Row& row) { return row.per_clump >= 2; }  // one slot of every clump stays free

// Clump header and slot header fields.
inline uint32_t count_of(const unsigned char* c) { return field<uint32_t>(c, offsetof(ClumpHead, count)); }
inline uint16_t row_of(const unsigned char* c) { return field<uint16_t>(c, offsetof(ClumpHead, row)); }
inline uint16_t first_free_of(const unsigned char* c) { return field<uint16_t>(c, offsetof(ClumpHead, first_free)); }
inline unsigned char* clump_next(const unsigned char* c) { return field<unsigned char*>(c, offsetof(ClumpHead, next)); }
inline unsigned char* clump_prev(const unsigned char* c) { return field<unsigned char*>(c, offsetof(ClumpHead, prev)); }
inline unsigned char* self_of(const unsigned char* c) { return field<unsigned char*>(c, offsetof(ClumpHead, self)); }
inline void set_count(unsigned char* c, uint32_t v) { set_field(c, offsetof(ClumpHead, count), v); }
inline void set_first_free(unsigned char* c, uint16_t v) { set_field(c, offsetof(ClumpHead, first_free), v); }
inline void set_clump_next(unsigned char* c, unsigned char* v) { set_field(c, offsetof(ClumpHead, next), v); }
inline void set_clump_prev(unsigned char* c, unsigned char* v) { set_field(c, offsetof(ClumpHead, prev), v); }

inline uint16_t slot_offset(const unsigned char* slot) { return field<uint16_t>(slot, offsetof(SlotHead, offset)); }
inline uint16_t slot_next_free(const unsigned char* slot) { return field<uint16_t>(slot, offsetof(SlotHead, next_free)); }
inline uint16_t slot_tag(const unsigned char* slot) { return field<uint16_t>(slot, offsetof(SlotHead, tag)); }

// The first 8 bytes of a clump header (count, row, first free slot) as one word: the fast paths read
// and write them with one access each.
static_assert(offsetof(ClumpHead, count) == 0 && offsetof(ClumpHead, row) == 4 && offsetof(ClumpHead, first_free) == 6);
inline uint64_t state_of(const unsigned char* c) { return load<uint64_t>(c); }
inline uint32_t state_count(uint64_t state) { return static_cast<uint32_t>(state); }
inline uint16_t state_row(uint64_t state) { return static_cast<uint16_t>(state >> 32); }
inline uint16_t state_first_free(uint64_t state) { return static_cast<uint16_t>(state >> 48); }
inline uint64_t make_state(uint32_t count, uint16_t row, uint16_t first_free) {
    return count | (uint64_t{row} << 32) | (uint64_t{first_free} << 48);
}

// Slow paths, memory_clumps.cpp.
// A clump of the row with room, at the front of the row's list: found further down or new.
unsigned char* clump_with_room(int32_t row);
// An object from such a clump, when the row's first clump has no room.
void* alloc_elsewhere(int32_t row, int xarray_flag);
// Unlinks an emptied clump from its row and releases it.
void clump_emptied(Row& row, unsigned char* clump);

// The standard row that serves `size` according to the size cache, or -1 (then row_for_size decides).
// Only standard rows that serve are cached (row_for_size), and a row never changes, so the entry's
// size is all there is to confirm.
inline int32_t cached_row(int32_t size) {
    uint32_t key = (static_cast<uint32_t>(size) + 7) / 8;
    if (key >= CLUMP_SIZE_CACHE_ENTRIES) return -1;
    int32_t row = g_cache[key];
    return row >= 0 && g_rows[row].size == static_cast<int32_t>(key * 8) ? row : -1;
}

// Takes the first free slot of a clump with room (state: the first word of its header).
[[gnu::always_inline]] inline void* take_slot(unsigned char* clump, uint64_t state, const Row& row, int xarray_flag) {
    uint16_t free_slot = state_first_free(state);
    if (free_slot == kNoSlot) serious_stop("getmem", "invalid clump");
    unsigned char* slot = clump + static_cast<std::size_t>(free_slot) * 8;
    store(clump, make_state(state_count(state) + 1, state_row(state), slot_next_free(slot)));
    // The whole slot header in one store: the release reads it back at once, and a load that spans
    // several smaller stores cannot be forwarded from them.
    uint16_t tag = xarray_flag != 0 ? CLUMP_TAG_IN_USE_XARRAY : CLUMP_TAG_IN_USE;
    store(slot, SlotHead{free_slot, kNoSlot, tag, kNoSequence});

    unsigned char* object = slot + sizeof(SlotHead);
    fill_units(object, stride_of(row) - sizeof(SlotHead), 0);
    return object;
}

// An object from a row that serves. When the row's first clump is full, the object comes from
// alloc_elsewhere, out of line, so that the common case calls nothing and keeps no register.
[[gnu::always_inline]] inline void* alloc_from_row(int32_t row_number, int xarray_flag) {
    Row& row = g_rows[row_number];
    unsigned char* clump = row.first;
    if (clump == nullptr) return alloc_elsewhere(row_number, xarray_flag);
    uint64_t state = state_of(clump);
    if (state_count(state) >= static_cast<uint32_t>(row.per_clump - 1)) return alloc_elsewhere(row_number, xarray_flag);
    return take_slot(clump, state, row, xarray_flag);
}

// The clump of an object and the first word of its header, validated by its self pointer and its row.
[[gnu::always_inline]] inline unsigned char* clump_of(unsigned char* object, const char* operation, uint64_t* state) {
    std::size_t back = static_cast<std::size_t>(slot_offset(object - sizeof(SlotHead))) * 8;
    if (back < kClumpHead) serious_stop(operation, "invalid clump");
    unsigned char* clump = object - sizeof(SlotHead) - back;
    *state = state_of(clump);
    if (self_of(clump) != clump || state_row(*state) >= g_row_count) serious_stop(operation, "invalid clump");
    return clump;
}

// Takes back a clump object (is_clump_object is true for it).
[[gnu::always_inline]] inline void release_object(unsigned char* object) {
    unsigned char* slot = object - sizeof(SlotHead);
    if (slot_tag(slot) == CLUMP_TAG_FREE) {
        dbg_err_crash_released();
        return;
    }
    uint64_t state;
    unsigned char* clump = clump_of(object, "rlsmem_clump", &state);
    Row& row = g_rows[state_row(state)];
    uint16_t offset = slot_offset(slot);
    store(slot, SlotHead{offset, state_first_free(state), CLUMP_TAG_FREE, kNoSequence});
    fill_units(object, stride_of(row) - sizeof(SlotHead), 0xFF);
    uint32_t count = state_count(state) - 1;
    store(clump, make_state(count, state_row(state), offset));
    if (count == 0) clump_emptied(row, clump);
}

}  // namespace mem
