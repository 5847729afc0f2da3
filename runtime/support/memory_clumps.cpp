// Clump rows and clumps: registration, the sorted row list and the size cache, and the slow paths of
// clump objects (their fast paths are inline in memory_clumps_fast.h).
#include <cstdio>

#include <kelmar/log.hpp>
#include <kelmar/memory_clumps.hpp>

#include "runtime/diagnostics.h"
#include "runtime/support/memory_clumps_fast.h"
#include "runtime/support/memory_layout.h"
#include "runtime/support/memory_stats.h"

namespace mem {

// Hands out objects from clumps, larger blocks cut into equal slots and grouped in rows by object
// size. row_for_size turns a request size into a row number through the size cache, then the
// sorted list, and may register a row on the way; the row's first clump then supplies a slot, or
// alloc_elsewhere finds another clump. Rows are only appended, so the row numbers held in clump
// headers and in the cache stay valid. A clump returns to the general allocator when its last
// object is released.
Row g_rows[CLUMP_MAX_ROWS];
int32_t g_row_count = 0;

namespace {

constexpr std::array<int16_t, CLUMP_SIZE_CACHE_ENTRIES> no_cached_rows() {
    std::array<int16_t, CLUMP_SIZE_CACHE_ENTRIES> cache{};
    for (auto& entry : cache) entry = -1;
    return cache;
}

int16_t g_sorted[CLUMP_MAX_ROWS];  // row numbers by object size, equal sizes by row address

// A standard row of exactly `rounded` bytes, or -1.
int32_t search_standard(int32_t rounded) {
    // Lower bound: lo ends at the first entry not smaller than rounded. With sizes 16, 24, 24, 40
    // and rounded 24, hi drops to 2, then to 1, then lo rises to 1.
    int32_t lo = 0;
    int32_t hi = g_row_count;
    while (lo < hi) {
        int32_t mid = (lo + hi) / 2;
        if (g_rows[g_sorted[mid]].size < rounded) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    // User rows can have the same size, so they are stepped over here.
    for (int32_t i = lo; i < g_row_count && g_rows[g_sorted[i]].size == rounded; ++i) {
        if (g_rows[g_sorted[i]].kind == CLUMP_KIND_STANDARD) return g_sorted[i];
    }
    return -1;
}

// Must run before g_row_count is raised, as that index is the free entry. The strict comparison
// puts a new row after those of equal size, which keeps them in address order.
void insert_sorted(int32_t row) {
    int32_t i = g_row_count;
    while (i > 0 && g_rows[g_sorted[i - 1]].size > g_rows[row].size) {
        g_sorted[i] = g_sorted[i - 1];
        --i;
    }
    g_sorted[i] = static_cast<int16_t>(row);
}

void unlink_clump(Row& row, unsigned char* clump) {
    unsigned char* prev = clump_prev(clump);
    unsigned char* next = clump_next(clump);
    if (prev != nullptr) {
        set_clump_next(prev, next);
    } else {
        row.first = next;
    }
    if (next != nullptr) set_clump_prev(next, prev);
}

void link_first(Row& row, unsigned char* clump) {
    set_clump_prev(clump, nullptr);
    set_clump_next(clump, row.first);
    if (row.first != nullptr) set_clump_prev(row.first, clump);
    row.first = clump;
}

unsigned char* new_clump(int32_t row_number) {
    Row& row = g_rows[row_number];
    // A clump is a general block of the clump size; it never comes from a clump itself.
    auto* clump = static_cast<unsigned char*>(general_alloc(row.clump_bytes, 0));
    std::size_t stride = stride_of(row);
    // Chains the slots in address order. With a 32-byte clump header and 24-byte objects the
    // stride is 32, so slot 0 sits at unit 4 and points to unit 8; the last slot ends the list
    // with kNoSlot.
    for (int32_t i = 0; i < row.per_clump; ++i) {
        std::size_t at = kClumpHead + static_cast<std::size_t>(i) * stride;
        uint16_t next = i + 1 < row.per_clump ? static_cast<uint16_t>((at + stride) / 8) : kNoSlot;
        store(clump + at, SlotHead{static_cast<uint16_t>(at / 8), next, CLUMP_TAG_FREE, kNoSequence});
    }
    store(clump, ClumpHead{0, static_cast<uint16_t>(row_number), static_cast<uint16_t>(kClumpHead / 8),
                           nullptr, nullptr, clump});
    link_first(row, clump);
    ++row.clumps;
    return clump;
}

}  // namespace

constinit std::array<int16_t, CLUMP_SIZE_CACHE_ENTRIES> g_cache = no_cached_rows();

void dbg_err_crash_released() { dbg_err_crash("rlsmem_clump", " release of already released object"); }

unsigned char* clump_with_room(int32_t row_number) {
    Row& row = g_rows[row_number];
    // A clump counts as full with one slot still free, so its free list does not run out. The row
    // must pass serves: with per_clump 0 this limit would wrap to a huge number.
    const auto full = static_cast<uint32_t>(row.per_clump - 1);
    unsigned char* clump = row.first;
    while (clump != nullptr && count_of(clump) >= full) clump = clump_next(clump);
    if (clump == nullptr) return new_clump(row_number);
    // alloc_from_row looks only at the first clump, so moving this one there lets the next
    // requests take the fast path.
    if (clump != row.first) {
        unlink_clump(row, clump);
        link_first(row, clump);
    }
    return clump;
}

int32_t objects_in_row(const Row& row) {
    int32_t objects = 0;
    for (const unsigned char* clump = row.first; clump != nullptr; clump = clump_next(clump)) {
        objects += static_cast<int32_t>(count_of(clump));
    }
    return objects;
}

// The links live inside the clump, so it has to be unlinked before its memory is given back.
void clump_emptied(Row& row, unsigned char* clump) {
    unlink_clump(row, clump);
    --row.clumps;
    general_release(clump);
}

int32_t row_for_size(int32_t size) {
    g_initialised = true;  // a request found in the size cache came here first
    if (g_settings.clumps_disabled != 0) return -1;
    if (size <= 0) serious_stop("getmem", "invalid request");
    auto rounded = static_cast<int32_t>(round8(static_cast<uint32_t>(size)));
    // The same rounding, counted in 8-byte units: size 20 gives rounded 24 and key 3.
    uint32_t key = (static_cast<uint32_t>(size) + 7) / 8;
    if (key < CLUMP_SIZE_CACHE_ENTRIES) {
        int32_t cached = g_cache[key];
        if (cached >= 0 && g_rows[cached].kind == CLUMP_KIND_STANDARD && g_rows[cached].size == rounded) {
            return serves(g_rows[cached]) ? cached : -1;
        }
    }
    int32_t row = search_standard(rounded);
    if (row < 0 && g_settings.auto_clumps != 0 && rounded <= CLUMP_AUTO_MAX_SIZE) {
        row = clump_register(nullptr, rounded, CLUMP_KIND_STANDARD);
    }
    // A row whose clumps hold fewer than two objects gives -1 before the cache is written;
    // cached_row relies on that.
    if (row < 0 || !serves(g_rows[row])) return -1;
    if (key < CLUMP_SIZE_CACHE_ENTRIES) g_cache[key] = static_cast<int16_t>(row);
    return row;
}

void* alloc_elsewhere(int32_t row_number, int xarray_flag) {
    unsigned char* clump = clump_with_room(row_number);
    return take_slot(clump, state_of(clump), g_rows[row_number], xarray_flag);
}

void* clump_alloc(int32_t row_number, int xarray_flag) { return alloc_from_row(row_number, xarray_flag); }

void clump_release(unsigned char* object) { release_object(object); }

void* clump_reloc(unsigned char* object, int32_t new_size, int xarray_flag) {
    uint64_t state;
    unsigned char* clump = clump_of(object, "relocmem_clump", &state);
    if (slot_tag(object - sizeof(SlotHead)) == CLUMP_TAG_FREE) {
        serious_stop("relocmem_clump", "object already released");
    }
    const Row& row = g_rows[row_of(clump)];
    if (row.kind == CLUMP_KIND_USER) {
        dbg_err_crash("relocmem_clump", "Cannot reallocate a user registered clump!");
    }
    // The new object is obtained before the old one is released, since the release overwrites the
    // contents with 0xFF.
    void* moved = getmem(new_size, xarray_flag);
    // The slot does not record the requested size, so the copy is bounded by the rounded row size:
    // from a 24-byte row, a new size of 100 copies 24 bytes and a new size of 10 copies 10.
    std::size_t keep = std::min(static_cast<std::size_t>(new_size), round8(static_cast<uint32_t>(row.size)));
    std::memcpy(moved, object, keep);
    clump_release(object);
    return moved;
}

// Finds the clump from the slot offset without the checks of clump_of, so object must be a clump
// object. In a 24-byte row, a request of 20 has an overhead of 32 - 20 = 12.
int32_t clump_object_overhead(const unsigned char* object, int32_t requested) {
    const unsigned char* clump = object - sizeof(SlotHead) - static_cast<std::size_t>(slot_offset(object - sizeof(SlotHead))) * 8;
    return static_cast<int32_t>(stride_of(g_rows[row_of(clump)])) - requested;
}

}  // namespace mem

const int32_t CLUMP_HEADER_BYTES = static_cast<int32_t>(mem::kClumpHead);

int32_t clump_register(const char* name, int32_t object_size, int32_t kind) {
    using namespace mem;
    if (object_size <= 0 || (kind != CLUMP_KIND_STANDARD && kind != CLUMP_KIND_USER)) {
        serious_stop("clump_register", "invalid request");
    }
    if (kind == CLUMP_KIND_STANDARD) {
        object_size = static_cast<int32_t>(round8(static_cast<uint32_t>(object_size)));
        // Standard rows are shared by rounded size, so 20 and 24 land in one row; a user row keeps
        // its exact size and is not shared.
        int32_t existing = search_standard(object_size);
        if (existing >= 0) {
            if (name != nullptr) {
                // The text is at most 31 + 3 + 28 characters plus the terminator, which fits in
                // 64; the cut at 30 then makes it fit the row's name.
                char joined[64];
                std::snprintf(joined, sizeof joined, "%s + %.28s", g_rows[existing].name, name);
                joined[30] = '\0';
                std::memcpy(g_rows[existing].name, joined, sizeof g_rows[existing].name);
            }
            return existing;
        }
    }
    // Comes after the search, so a full table still returns standard rows that exist.
    if (g_row_count >= CLUMP_MAX_ROWS) {
        if (diag::switches().level != 0) serious_stop("clump_register", "too many clump rows");
        return -1;
    }
    int32_t number = g_row_count;
    Row& row = g_rows[number];
    row = Row{};
    std::snprintf(row.name, sizeof row.name, "%s", name != nullptr ? name : "");
    row.size = object_size;
    row.kind = kind;
    // The clump size is fixed per row here; a later change of the setting affects only rows
    // registered after it.
    int32_t clump_bytes = g_settings.clump_size;
    if (clump_bytes < MEM_CLUMP_SIZE_MIN || clump_bytes > MEM_CLUMP_SIZE_MAX) clump_bytes = MEM_CLUMP_SIZE_DEFAULT;
    row.clump_bytes = clump_bytes;
    row.per_clump = static_cast<int32_t>((static_cast<std::size_t>(clump_bytes) - kClumpHead) / stride_of(row));
    insert_sorted(number);
    ++g_row_count;
    return number;
}

void* clump_getmem(int32_t row, int xarray_flag) {
    using namespace mem;
    if (row < 0 || row >= g_row_count) serious_stop("clump_getmem", "invalid request");
    mem::g_initialised = true;
    if (!serves(g_rows[row])) return general_alloc(g_rows[row].size, xarray_flag);
    return clump_alloc(row, xarray_flag);
}

// More than a query: with auto_clumps set it can register a new row.
int32_t clump_row_for_size(int32_t size) {
    if (size <= 0) serious_stop("clump_row_for_size", "invalid request");
    return mem::row_for_size(size);
}

int32_t clump_row_info_get(int32_t row, clump_row_info* out) {
    using namespace mem;
    if (row < 0 || row >= g_row_count || out == nullptr) return 0;
    const Row& r = g_rows[row];
    std::memcpy(out->name, r.name, sizeof out->name);
    out->object_size = r.size;
    out->kind = r.kind;
    out->objects_per_clump = r.per_clump;
    out->clump_bytes = r.clump_bytes;
    out->clumps = r.clumps;
    out->objects = objects_in_row(r);
    return 1;
}

int32_t clump_row_count(void) { return mem::g_row_count; }
