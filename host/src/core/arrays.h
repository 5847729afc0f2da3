// Host arrays: growable arrays in host memory, addressed by their first element. The store keeps
// every live array by its address, so an address the host did not hand out, or one it has since
// moved or released, is answered with an error status instead of being followed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include "kelmar/host.h"

namespace kel::host {

class ArrayStore {
public:
    ArrayStore() = default;
    ArrayStore(const ArrayStore&) = delete;
    ArrayStore& operator=(const ArrayStore&) = delete;
    ~ArrayStore();

    kel_status alloc(int32_t count, int32_t elem_size, int32_t growth, KelArray* out);
    kel_status size(KelArray array, int32_t* out) const;
    kel_status add(KelArray* var, int32_t index, int32_t count, const void* elements);
    kel_status remove(KelArray* var, int32_t index, int32_t count);
    kel_status release(KelArray* var);

    bool owns(const void* array) const { return blocks_.count(array) != 0; }
    std::size_t live() const { return blocks_.size(); }
    // Releases every array still live (the end of a run); returns how many there were.
    std::size_t release_all();

    // Largest array the host hands out, in bytes.
    static constexpr std::size_t max_bytes = std::size_t{1} << 28;

private:
    struct Block {
        unsigned char* data = nullptr;  // from malloc: aligned for any element type
        std::size_t count = 0;
        std::size_t capacity = 0;
        std::size_t elem_size = 0;
        std::size_t growth = 1;
    };
    // Moves the block's elements to fresh storage of the given capacity and re-keys it.
    bool reallocate(Block& block, std::size_t capacity, KelArray* var);

    std::map<const void*, Block> blocks_;
};

}  // namespace kel::host
