// Long random sequences of xarray operations checked against a std::vector model after every step:
// contents, count, zeroed tail, guards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include <kelmar/xarray.hpp>

#include "runtime/support/memory_settings.h"
#include "runtime/support/xarray_layout.h"
#include "tests/common/death.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Holds one xarray and a byte vector that mirrors it. step() applies one random operation to both,
// and check() then compares them, so every case in step() must leave the model exactly as the
// xarray should be.
class Run {
public:
    Run(int32_t size, uint32_t seed) : size_(size), rng_(seed) {
        xa_ = XAR_ALLOC(0, size, 1 + static_cast<int32_t>(rng_() % 3));
    }
    ~Run() { XAR_FREE(&xa_); }

    // The seed fixes the whole sequence, as every choice comes from rng_. Adding, dropping or
    // reordering a draw changes all later operations for that seed.
    void step() {
        // The count before the operation; the cases use it to bound their indexes, so it is stale
        // once the xarray has changed.
        int32_t count = static_cast<int32_t>(model_.size()) / size_;
        switch (rng_() % 13) {
        case 0: {  // append from outside, or zero objects
            int32_t n = pick(6);
            Bytes src = random_bytes(n);
            // A null source stands for zeroed objects, so the model's bytes are cleared to match
            // before they are appended.
            bool zero = rng_() % 4 == 0;
            XAR_APPEND(&xa_, n, zero ? nullptr : src.data());
            if (zero) std::fill(src.begin(), src.end(), 0);
            model_.insert(model_.end(), src.begin(), src.end());
            break;
        }
        case 1: {  // append an own object (the block may move)
            if (count == 0) break;
            int32_t i = pick(count - 1);
            // The bytes are copied first because a vector may not insert a range of its own
            // elements. The xarray gets no such help: its source pointer points into its own
            // block.
            Bytes copy(at(i), at(i) + size_);
            XAR_APPEND(&xa_, 1, elements() + static_cast<std::ptrdiff_t>(i) * size_);
            model_.insert(model_.end(), copy.begin(), copy.end());
            break;
        }
        case 2: {
            int32_t n = pick(8);
            XAR_EXTEND(&xa_, n);
            model_.resize(model_.size() + static_cast<std::size_t>(n) * size_, 0);
            break;
        }
        case 3: {
            int32_t n = pick(std::min(count, 5));
            XAR_SHRINK(&xa_, n);
            model_.resize(model_.size() - static_cast<std::size_t>(n) * size_);
            break;
        }
        case 4: {
            // One call covers both directions: with count 20 the new count is 0 to 30, so it may
            // cut everything, change nothing or add up to 10 zeroed objects.
            int32_t n = pick(count + 10);
            XAR_RESIZE(&xa_, n);
            model_.resize(static_cast<std::size_t>(n) * size_, 0);
            break;
        }
        case 5: {  // insert
            // The index may equal count, which makes the insert an append; on an empty array it is
            // the only choice.
            int32_t index = pick(count);
            int32_t n = pick(4);
            Bytes src = random_bytes(n);
            xar_insert(&xa_, index, n, src.data());
            model_.insert(model_.begin() + static_cast<std::ptrdiff_t>(index) * size_, src.begin(), src.end());
            break;
        }
        case 6: {  // delete into a buffer, or remove
            int32_t index = pick(count);
            // Bounded by what follows the index: with count 10 and index 7, n is 0 to 3. Zero is a
            // valid deletion that must change nothing.
            int32_t n = pick(count - index);
            auto first = model_.begin() + static_cast<std::ptrdiff_t>(index) * size_;
            auto last = first + static_cast<std::ptrdiff_t>(n) * size_;
            if (rng_() % 2 == 0) {
                // The extra byte keeps the buffer non-empty, so data() points to real storage even
                // when n is 0.
                Bytes buffer(static_cast<std::size_t>(n) * size_ + 1);
                xar_delete(&xa_, index, n, buffer.data());
                EXPECT_TRUE(std::equal(first, last, buffer.begin()));
            } else {
                xar_remove(&xa_, index, n);
            }
            model_.erase(first, last);
            break;
        }
        case 7: {
            if (count == 0) break;
            // The source must be an existing object, but the target may be count, which puts the
            // copy at the end.
            int32_t from = pick(count - 1), to = pick(count);
            Bytes object(at(from), at(from) + size_);
            XAR_REPLICATE(&xa_, from, to);
            model_.insert(model_.begin() + static_cast<std::ptrdiff_t>(to) * size_, object.begin(), object.end());
            break;
        }
        case 8: {
            if (count == 0) break;
            int32_t from = pick(count - 1), to = pick(count - 1);
            EXPECT_EQ(xar_move(&xa_, from, to), 0);
            // at() reads the model, which still has the old order although the xarray has already
            // moved the object. The target index counts after removal: moving 1 to 3 in A B C D
            // gives A C D B.
            Bytes object(at(from), at(from) + size_);
            model_.erase(model_.begin() + static_cast<std::ptrdiff_t>(from) * size_,
                         model_.begin() + static_cast<std::ptrdiff_t>(from + 1) * size_);
            model_.insert(model_.begin() + static_cast<std::ptrdiff_t>(to) * size_, object.begin(), object.end());
            break;
        }
        case 9: {
            if (count == 0) break;
            int32_t i = pick(count - 1), j = pick(count - 1);
            xar_swap(xa_, i, j);
            std::swap_ranges(at(i), at(i) + size_, at(j));
            break;
        }
        case 10: {
            xar_reverse(xa_);
            Bytes reversed;
            for (int32_t i = count - 1; i >= 0; --i) reversed.insert(reversed.end(), at(i), at(i) + size_);
            model_ = reversed;
            break;
        }
        case 11: {  // concat another xarray, or itself
            // Joining the array to itself doubles it, so the limit of 200 keeps the result at 398
            // objects or fewer.
            if (rng_() % 3 == 0 && count < 200) {
                Bytes copy = model_;
                xar_concat(&xa_, xa_);
                model_.insert(model_.end(), copy.begin(), copy.end());
            } else {
                int32_t n = pick(5);
                Bytes src = random_bytes(n);
                void* other = xar_from_array(src.data(), n, size_, 1, nullptr);
                xar_concat(&xa_, other);
                model_.insert(model_.end(), src.begin(), src.end());
                XAR_FREE(&other);
            }
            break;
        }
        case 12: {  // inject or append copies
            if (rng_() % 2 == 0) {
                int32_t index = pick(count);
                int32_t n = pick(4);
                Bytes src = random_bytes(n);
                void* other = xar_from_array(src.data(), n, size_, 1, nullptr);
                xar_inject(&xa_, other, index);
                model_.insert(model_.begin() + static_cast<std::ptrdiff_t>(index) * size_, src.begin(), src.end());
                XAR_FREE(&other);
            } else {
                int32_t n = pick(4);
                Bytes object = random_bytes(1);
                xar_append_copies(&xa_, n, object.data());
                for (int32_t k = 0; k < n; ++k) model_.insert(model_.end(), object.begin(), object.end());
            }
            break;
        }
        }
        // Keep the arrays small enough for many relocations and shrinks.
        if (model_.size() > static_cast<std::size_t>(400) * size_) {
            XAR_RESIZE(&xa_, 50);
            model_.resize(static_cast<std::size_t>(50) * size_);
        }
    }

    // Each ASSERT returns from check() at the first mismatch, so later lines can rely on earlier
    // ones: the size and count must agree before the model's length is used to walk the xarray's
    // memory.
    void check() {
        xar::View v{};
        ASSERT_TRUE(xar::read(elements(), &v));
        ASSERT_EQ(v.size, size_);
        ASSERT_EQ(static_cast<std::size_t>(v.count) * size_, model_.size());
        ASSERT_EQ(XAR_COUNT(&xa_), v.count);
        ASSERT_LE(v.reloc, -1);
        ASSERT_TRUE(std::equal(model_.begin(), model_.end(), elements()));
        unsigned char* tail = elements() + model_.size();
        // Everything between the last object and the end of the area must be zero, including the
        // places of objects just removed.
        ASSERT_TRUE(std::all_of(tail, elements() + xar::area_bytes(v), [](unsigned char c) { return c == 0; }));
    }

private:
    // Both ends are included: pick(5) gives 0 to 5. A limit of zero or less gives 0 without a
    // draw.
    int32_t pick(int32_t most) { return most <= 0 ? 0 : static_cast<int32_t>(rng_() % (static_cast<uint32_t>(most) + 1)); }
    Bytes random_bytes(int32_t n) {
        Bytes b(static_cast<std::size_t>(n) * size_);
        // Bytes run from 1 to 255, never 0, so data left behind in the tail can't pass for cleared
        // memory.
        for (auto& c : b) c = static_cast<unsigned char>(1 + rng_() % 255);
        return b;
    }
    // Fetched anew on each call, since an operation may move the block and change xa_.
    unsigned char* elements() { return static_cast<unsigned char*>(xa_); }
    // Points into the model, not the xarray, and is valid only until the model next changes size.
    unsigned char* at(int32_t i) { return model_.data() + static_cast<std::ptrdiff_t>(i) * size_; }

    int32_t size_;
    std::mt19937 rng_;
    void* xa_ = nullptr;
    Bytes model_;
};

void run(int32_t size, uint32_t seed, int steps) {
    Run r(size, seed);
    for (int i = 0; i < steps; ++i) {
        r.step();
        r.check();
        // A failed ASSERT leaves only check(), so the loop has to look for it. It stops there, as
        // later steps would only repeat the mismatch, and reports the values needed to replay the
        // run.
        if (testing::Test::HasFatalFailure() || testing::Test::HasNonfatalFailure()) {
            ADD_FAILURE() << "object size " << size << ", seed " << seed << ", step " << i;
            return;
        }
    }
}

TEST(XarrayRandomTest, AgainstAVectorModel) {
    for (int32_t size : {1, 3, 4, 8, 12, 68, 200}) {
        for (uint32_t seed : {1u, 2u}) run(size, seed, 3000);
    }
}

TEST(XarrayRandomTest, ThroughClumpsAndMovingRelocations) {
    // Clump rows stay for the process: in a child of its own.
    auto act = [] {
        testutil::log_to_stderr();
        mem_settings()->auto_clumps = 1;
        for (int32_t size : {4, 8, 24}) run(size, 3, 2000);
        mem_settings()->auto_clumps = 0;
        mem_settings()->always_move = 1;
        run(8, 4, 2000);
        // The parent sees only the exit status, so failures recorded in the child are turned into
        // code 1. Exiting here also ends the changed settings with the child.
        std::exit(testing::Test::HasFailure() ? 1 : 0);
    };
    EXPECT_EXIT(act(), testing::ExitedWithCode(0), "");
}

}  // namespace
