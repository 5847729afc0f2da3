/*
 * Keeps growable arrays of fixed-size elements for callers who hold nothing but the address of the
 * first element. That address is also the key in blocks_, so an operation looks it up before
 * touching memory and answers KEL_TK_INVALID_PTR for one it does not hold. add and remove may move
 * an array; they then write the new address into the caller's variable, and any other copy of the
 * old one is stale. Arrays not released by the caller are freed with the store.
 */
#include "host/src/core/arrays.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace kel::host {

namespace {

// At least one element's room, so that every array has an address of its own.
unsigned char* allocate(std::size_t capacity, std::size_t elem_size) {
    std::size_t bytes = (capacity == 0 ? 1 : capacity) * elem_size;
    return static_cast<unsigned char*>(std::calloc(bytes, 1));
}

}  // namespace

ArrayStore::~ArrayStore() { release_all(); }

// The answer is how many arrays were still held, which tells a caller what was left unreleased.
// All their addresses are invalid afterwards.
std::size_t ArrayStore::release_all() {
    std::size_t n = blocks_.size();
    for (auto& [address, block] : blocks_) std::free(block.data);
    blocks_.clear();
    return n;
}

// The array starts with count zeroed elements, not just room for them; growth is the step by which
// add enlarges it.
kel_status ArrayStore::alloc(int32_t count, int32_t elem_size, int32_t growth, KelArray* out) {
    if (out == nullptr || count < 0 || elem_size <= 0 || growth <= 0) return KEL_TK_BAD_INPUTS;
    std::size_t capacity = static_cast<std::size_t>(count);
    // Dividing the limit avoids a product that could overflow.
    if (capacity > max_bytes / static_cast<std::size_t>(elem_size)) return KEL_TK_OUT_OF_MEMORY;
    Block block;
    block.count = capacity;
    block.capacity = capacity;
    block.elem_size = static_cast<std::size_t>(elem_size);
    block.growth = static_cast<std::size_t>(growth);
    block.data = allocate(capacity, block.elem_size);
    if (block.data == nullptr) return KEL_TK_OUT_OF_MEMORY;
    *out = block.data;
    blocks_.emplace(block.data, block);
    return KEL_TK_NO_ERROR;
}

kel_status ArrayStore::size(KelArray array, int32_t* out) const {
    auto it = blocks_.find(array);
    if (it == blocks_.end()) return KEL_TK_INVALID_PTR;
    if (out == nullptr) return KEL_TK_BAD_INPUTS;
    *out = static_cast<int32_t>(it->second.count);
    return KEL_TK_NO_ERROR;
}

// Needs a capacity of at least block.count. The new memory is obtained first, so on failure the
// array and the caller's variable are unchanged.
bool ArrayStore::reallocate(Block& block, std::size_t capacity, KelArray* var) {
    unsigned char* fresh = allocate(capacity, block.elem_size);
    if (fresh == nullptr) return false;
    std::memcpy(fresh, block.data, block.count * block.elem_size);
    Block moved = block;
    blocks_.erase(moved.data);  // `block` refers into the map: not used after this
    std::free(moved.data);
    moved.data = fresh;
    moved.capacity = capacity;
    blocks_.emplace(fresh, moved);
    *var = fresh;
    return true;
}

// Index -1 appends, as does an index equal to the count; a smaller one inserts before that
// element.
kel_status ArrayStore::add(KelArray* var, int32_t index, int32_t count, const void* elements) {
    if (var == nullptr) return KEL_TK_BAD_INPUTS;
    auto it = blocks_.find(*var);
    if (it == blocks_.end()) return KEL_TK_INVALID_PTR;
    Block& block = it->second;
    if (count < 0 || index < -1 || (index >= 0 && static_cast<std::size_t>(index) > block.count)) {
        return KEL_TK_BAD_INPUTS;
    }
    if (count == 0) return KEL_TK_NO_ERROR;
    if (elements == nullptr) return KEL_TK_BAD_INPUTS;
    std::size_t n = static_cast<std::size_t>(count);
    std::size_t at = index < 0 ? block.count : static_cast<std::size_t>(index);
    std::size_t limit = max_bytes / block.elem_size;
    if (n > limit || block.count > limit - n) return KEL_TK_OUT_OF_MEMORY;

    // The elements may lie inside the array itself, which is about to move.
    std::vector<unsigned char> copy(static_cast<const unsigned char*>(elements),
                                    static_cast<const unsigned char*>(elements) + n * block.elem_size);
    if (block.count + n > block.capacity) {
        // Full at 4 with growth 2, adding 1 gives room for 6; adding 5 needs 9, so it gets 9.
        std::size_t capacity = block.capacity + block.growth;
        if (capacity < block.count + n) capacity = block.count + n;
        if (capacity > limit) capacity = limit;
        if (!reallocate(block, capacity, var)) return KEL_TK_OUT_OF_MEMORY;
    }
    // Looked up again, because a move replaced the map entry that block referred to.
    Block& b = blocks_.at(*var);
    unsigned char* base = b.data;
    // Opens the gap: inserting 2 at index 1 of 5 moves elements 1 to 4 to 3 to 6. The ranges
    // overlap, hence memmove.
    std::memmove(base + (at + n) * b.elem_size, base + at * b.elem_size, (b.count - at) * b.elem_size);
    std::memcpy(base + at * b.elem_size, copy.data(), copy.size());
    b.count += n;
    return KEL_TK_NO_ERROR;
}

kel_status ArrayStore::remove(KelArray* var, int32_t index, int32_t count) {
    if (var == nullptr) return KEL_TK_BAD_INPUTS;
    auto it = blocks_.find(*var);
    if (it == blocks_.end()) return KEL_TK_INVALID_PTR;
    Block& block = it->second;
    if (index < 0 || count < 0 || static_cast<std::size_t>(index) > block.count ||
        static_cast<std::size_t>(count) > block.count - static_cast<std::size_t>(index)) {
        return KEL_TK_BAD_INPUTS;
    }
    std::size_t at = static_cast<std::size_t>(index);
    std::size_t n = static_cast<std::size_t>(count);
    unsigned char* base = block.data;
    std::memmove(base + at * block.elem_size, base + (at + n) * block.elem_size,
                 (block.count - at - n) * block.elem_size);
    block.count -= n;
    // Clears the vacated tail, so room beyond the count stays zero.
    std::memset(base + block.count * block.elem_size, 0, n * block.elem_size);
    // Give memory back once the array holds a quarter of its room; the array moves then.
    if (block.capacity > block.growth && block.count <= block.capacity / 4) {
        // With room for 16 and growth 4, falling to 4 elements shrinks the room to 8.
        std::size_t capacity = block.count + block.growth;
        if (!reallocate(block, capacity, var)) return KEL_TK_NO_ERROR;  // keeping the room is fine too
    }
    return KEL_TK_NO_ERROR;
}

// The caller's variable becomes null, so releasing it twice answers KEL_TK_INVALID_PTR instead of
// freeing again.
kel_status ArrayStore::release(KelArray* var) {
    if (var == nullptr) return KEL_TK_BAD_INPUTS;
    auto it = blocks_.find(*var);
    if (it == blocks_.end()) return KEL_TK_INVALID_PTR;
    std::free(it->second.data);
    blocks_.erase(it);
    *var = nullptr;
    return KEL_TK_NO_ERROR;
}

}  // namespace kel::host
