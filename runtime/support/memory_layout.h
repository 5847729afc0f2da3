// Internal to the memory manager: the layouts of general blocks, clump headers and slot headers, and
// the functions that its files share. Fields are read and written with memcpy, so that block memory
// is only ever accessed as bytes.
//
// General block (the host layout on i386; pointer fields widen to 8 bytes, naturally aligned,
// elsewhere):
//     BlockHead  requested size (32 bits), previous block (pointer)
//     data       R bytes, R = requested size rounded up to 8; the caller gets this address
//     BlockTail  next block (pointer), flag word (bit 31 xarray, bits 0-30 diagnostic sequence)
// Chain links point at the start of the neighbouring heap block (its BlockHead).
//
// Clump: a general block of the clump size, holding a ClumpHead and then slots; each slot is a
// SlotHead and the object. Slot offsets count 8-byte units from the clump's data address.
//
// Telling a clump object from a general block: the 8 bytes before every object are a SlotHead, and
// before general data they end with the previous-block pointer. A clump object has a clump tag (odd:
// 0x3039, 0x303B, 0x303D) and a diagnostic sequence of 0xFFFF (none recorded; nothing in this system
// records one). On i386 the tag overlaps the low half of an aligned pointer, which is even; on 64-bit
// targets the sequence overlaps the top 16 bits of a user-space pointer, which are zero.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <kelmar/memory.hpp>

#include "runtime/support/memory_settings.h"

static_assert(std::endian::native == std::endian::little, "the block layouts are little-endian");

// The tags of clump slots, and the entries of the cache of standard rows by size.
enum {
    CLUMP_TAG_IN_USE = 12345,        // 0x3039
    CLUMP_TAG_IN_USE_XARRAY = 12347, // 0x303B
    CLUMP_TAG_FREE = 12349,          // 0x303D
    CLUMP_SIZE_CACHE_ENTRIES = 4096,
};

namespace mem {

struct BlockHead {
    uint32_t size;
    unsigned char* prev;
};
struct BlockTail {
    unsigned char* next;
    uint32_t flags;
};

struct alignas(8) ClumpHead {
    uint32_t count;       // objects in use
    uint16_t row;
    uint16_t first_free;  // slot offset, 8-byte units; kNoSlot when none
    unsigned char* next;  // next clump of the row (its data address)
    unsigned char* prev;
    unsigned char* self;  // the clump's own data address, for validation
};

struct SlotHead {
    uint16_t offset;     // of this slot from the clump's data address, 8-byte units
    uint16_t next_free;  // kNoSlot at the end of the free list
    uint16_t tag;
    uint16_t sequence;   // diagnostic sequence; kNoSequence
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(BlockHead) == 8 && offsetof(BlockHead, prev) == 4);
static_assert(sizeof(BlockTail) == 8 && offsetof(BlockTail, flags) == 4);
static_assert(sizeof(ClumpHead) == 24 && offsetof(ClumpHead, row) == 4 &&
              offsetof(ClumpHead, first_free) == 6 && offsetof(ClumpHead, next) == 8 &&
              offsetof(ClumpHead, prev) == 12 && offsetof(ClumpHead, self) == 16);
#else
static_assert(sizeof(BlockHead) == 16 && offsetof(BlockHead, prev) == 8);
static_assert(sizeof(BlockTail) == 16 && offsetof(BlockTail, flags) == 8);
static_assert(sizeof(ClumpHead) == 32 && offsetof(ClumpHead, next) == 8 &&
              offsetof(ClumpHead, prev) == 16 && offsetof(ClumpHead, self) == 24);
#endif
static_assert(sizeof(SlotHead) == 8);

constexpr std::size_t kHead = sizeof(BlockHead);
constexpr std::size_t kTail = sizeof(BlockTail);
constexpr std::size_t kClumpHead = sizeof(ClumpHead);
constexpr uint16_t kNoSlot = 0xFFFF;
constexpr uint16_t kNoSequence = 0xFFFF;
constexpr uint32_t kXarrayBit = 0x80000000u;
constexpr uint32_t kNoDiagSequence = 0x7FFFFFFFu;

inline std::size_t round8(std::size_t n) { return (n + 7) & ~std::size_t{7}; }

template <class T>
inline T load(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class T>
inline void store(unsigned char* p, const T& v) {
    std::memcpy(p, &v, sizeof v);
}

// Fields, one at a time (whole-record copies through the stack cost store-forwarding stalls).
template <class T>
inline T field(const unsigned char* record, std::size_t offset) {
    return load<T>(record + offset);
}
template <class T>
inline void set_field(unsigned char* record, std::size_t offset, const T& v) {
    store(record + offset, v);
}

// A general block's parts, from its data address or its heap block.
inline unsigned char* block_of(unsigned char* data) { return data - kHead; }
inline unsigned char* data_of(unsigned char* block) { return block + kHead; }
inline uint32_t size_of(const unsigned char* block) { return field<uint32_t>(block, offsetof(BlockHead, size)); }
inline unsigned char* prev_of(const unsigned char* block) {
    return field<unsigned char*>(block, offsetof(BlockHead, prev));
}
inline BlockHead head_of(const unsigned char* block) { return BlockHead{size_of(block), prev_of(block)}; }
inline std::size_t rounded_size(const unsigned char* block) { return round8(size_of(block)); }
inline unsigned char* tail_at(unsigned char* block) { return block + kHead + rounded_size(block); }
inline unsigned char* next_of(unsigned char* block) {
    return field<unsigned char*>(tail_at(block), offsetof(BlockTail, next));
}

// Fills whole 8-byte units with 0 or 0xFF. Small fills are made in place with 16-byte stores (the
// first and last 16 bytes overlapping when needed), as a call to memset costs more than it saves
// there and narrow stores would cost more stores; large ones go through memset.
[[gnu::always_inline]] inline void fill_units(unsigned char* p, std::size_t bytes, unsigned char value) {
    if (bytes > 128) {
        std::memset(p, value, bytes);
        return;
    }
    static constexpr unsigned char kPatterns[2][16] = {
        {0}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    const unsigned char* pattern = kPatterns[value != 0 ? 1 : 0];
    if (bytes <= 16) {
        std::memcpy(p, pattern, 8);
        std::memcpy(p + bytes - 8, pattern, 8);
        return;
    }
    // 16-byte stores from the start, the last one ending at the end (overlapping the one before).
    std::memcpy(p + bytes - 16, pattern, 16);
    switch ((bytes - 1) / 16) {
    case 7: std::memcpy(p + 96, pattern, 16); [[fallthrough]];
    case 6: std::memcpy(p + 80, pattern, 16); [[fallthrough]];
    case 5: std::memcpy(p + 64, pattern, 16); [[fallthrough]];
    case 4: std::memcpy(p + 48, pattern, 16); [[fallthrough]];
    case 3: std::memcpy(p + 32, pattern, 16); [[fallthrough]];
    case 2: std::memcpy(p + 16, pattern, 16); [[fallthrough]];
    default: std::memcpy(p, pattern, 16);
    }
}

// The tag and the diagnostic sequence of a slot header, as one 32-bit word.
constexpr std::size_t kSlotTagWord = offsetof(SlotHead, tag);
static_assert(offsetof(SlotHead, sequence) == kSlotTagWord + 2);
inline bool is_clump_object(const unsigned char* data) {
    uint32_t word = load<uint32_t>(data - sizeof(SlotHead) + kSlotTagWord);
    uint32_t tag = word & 0xFFFF;
    return (word >> 16) == kNoSequence &&
           (tag == CLUMP_TAG_IN_USE || tag == CLUMP_TAG_IN_USE_XARRAY || tag == CLUMP_TAG_FREE);
}

// memory_blocks.cpp
void* general_alloc(int32_t size, int xarray_flag);
void* general_reloc(unsigned char* data, int32_t new_size, int xarray_flag);
int32_t general_release(unsigned char* data);  // 0
// Ends the process after the out-of-memory lines and the memory-error path.
[[noreturn]] void out_of_memory();

// memory_clumps.cpp
int32_t row_for_size(int32_t size);  // -1: none
void* clump_alloc(int32_t row, int xarray_flag);
void dbg_err_crash_released();
void clump_release(unsigned char* object);
void* clump_reloc(unsigned char* object, int32_t new_size, int xarray_flag);
int32_t clump_object_overhead(const unsigned char* object, int32_t requested);

// memory_settings.cpp
extern mem_settings_t g_settings;
extern bool g_initialised;
void keep_released_block(unsigned char* block, std::size_t bytes);

// memory_settings.cpp
extern mem_settings_t g_settings;

// Fills a released heap block with 0xFF: whole below 4000 bytes (or when released blocks are kept),
// else its first and last 1000 bytes. The block is measured as its rounded data plus 16 bytes, its
// size in the i386 layout, on every target: which requests are filled whole must not depend on the
// width of the chain links.
constexpr std::size_t kFillWhole = 4000;
constexpr std::size_t kFillEnds = 1000;
constexpr std::size_t kFillMeasuredOverhead = 16;
inline bool fills_whole(std::size_t rounded) { return rounded + kFillMeasuredOverhead < kFillWhole; }
inline void fill_released(unsigned char* block, std::size_t rounded) {
    std::size_t bytes = rounded + kHead + kTail;
    if (fills_whole(rounded) || g_settings.keep_released != 0) {
        fill_units(block, bytes, 0xFF);
    } else {
        std::memset(block, 0xFF, kFillEnds);
        std::memset(block + bytes - kFillEnds, 0xFF, kFillEnds);
    }
}

}  // namespace mem
