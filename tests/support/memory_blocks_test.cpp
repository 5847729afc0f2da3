// General memory blocks: sizes, zero fill, 0xFF fill, relocation, the chain and the counters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include <kelmar/memory.hpp>

#include "runtime/platform/heap.h"
#include "runtime/support/memory_layout.h"
#include "runtime/support/memory_settings.h"
#include "runtime/support/memory_stats.h"
#include "tests/common/bytes.h"

namespace {

// General blocks only, whatever clump rows other tests left; settings restored afterwards.
class MemoryBlocksTest : public testing::Test {
protected:
    // The whole settings record is copied, so a test may change any setting, such as always_move
    // or keep_released, without undoing it. TearDown also runs after a failed ASSERT.
    void SetUp() override {
        saved_ = *mem_settings();
        mem_settings()->clumps_disabled = 1;
    }
    void TearDown() override { *mem_settings() = saved_; }

    // Returns a snapshot by value. The tests compare two snapshots, because blocks that other
    // tests left alive are counted as well.
    static mem_stats stats() {
        mem_stats s{};
        mem_stats_get(&s);
        return s;
    }

private:
    mem_settings_t saved_{};
};

using testutil::all_bytes;

TEST_F(MemoryBlocksTest, OneByteTakesATwentyFourByteBlockOnI386) {
    mem_stats before = stats();
    void* p = getmem(1, 0);
    mem_stats after = stats();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(after.blocks - before.blocks, 1);
    EXPECT_EQ(after.requested_bytes - before.requested_bytes, 1);
    // One byte is rounded up to 8 before the overhead is added. The overhead is 16 bytes with
    // 4-byte pointers and 32 with 8-byte ones, hence the totals of 24 and 40 below.
    EXPECT_EQ(after.block_bytes - before.block_bytes, 8 + MEM_BLOCK_OVERHEAD);
    if (sizeof(void*) == 4) {
        EXPECT_EQ(after.block_bytes - before.block_bytes, 24);
    } else {
        EXPECT_EQ(after.block_bytes - before.block_bytes, 40);  // 8-byte links, naturally aligned
    }
    // Only one byte was asked for, but the 7 that rounding added must be zero too.
    EXPECT_TRUE(all_bytes(p, 8, 0));
    rlsmem(p);
    EXPECT_EQ(stats().block_bytes, before.block_bytes);
}

TEST_F(MemoryBlocksTest, ZeroSizeIsNullAndNullReleasesNothing) {
    mem_stats before = stats();
    EXPECT_EQ(getmem(0, 0), nullptr);
    EXPECT_EQ(rlsmem(nullptr), 0);
    EXPECT_EQ(stats().blocks, before.blocks);
}

// The sizes lie on both sides of a multiple of 8 and on both sides of the 4000-byte fill limit.
// Each block is dirtied before its release, so if the heap hands the same memory out again, a
// missing zero fill can show.
TEST_F(MemoryBlocksTest, BlocksComeZeroFilledAndAligned) {
    for (int32_t size : {1, 7, 8, 9, 40, 100, 4000, 70000}) {
        auto* p = static_cast<unsigned char*>(getmem(size, 0));
        EXPECT_TRUE(all_bytes(p, static_cast<std::size_t>(size), 0)) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u) << size;
        std::memset(p, 0xAB, static_cast<std::size_t>(size));
        rlsmem(p);
    }
}

TEST_F(MemoryBlocksTest, GrowingFromTenToTwentyKeepsTenAndZeroesTheRest) {
    auto* p = static_cast<unsigned char*>(getmem(10, 0));
    for (int i = 0; i < 10; ++i) p[i] = static_cast<unsigned char>(i + 1);
    mem_stats before = stats();
    p = static_cast<unsigned char*>(relocmem(p, 20, 0));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(p[i], i + 1);
    EXPECT_TRUE(all_bytes(p + 10, 10, 0));
    // The requested count grows by the plain difference, 20 - 10, while the block count below
    // grows by the difference of the rounded sizes.
    EXPECT_EQ(stats().requested_bytes - before.requested_bytes, 10);
    EXPECT_EQ(stats().block_bytes - before.block_bytes, 8);  // 16 rounded bytes become 24
    rlsmem(p);
}

TEST_F(MemoryBlocksTest, RelocationKeepsTheSmallerSizeEitherWay) {
    // Both ways of relocating must give the same contents. A move is asserted only with
    // always_move set; without it the block may stay or go.
    for (int32_t always_move : {0, 1}) {
        mem_settings()->always_move = always_move;
        auto* p = static_cast<unsigned char*>(getmem(300, 0));
        for (int i = 0; i < 300; ++i) p[i] = static_cast<unsigned char>(i);
        auto* q = static_cast<unsigned char*>(relocmem(p, 100, 0));
        for (int i = 0; i < 100; ++i) ASSERT_EQ(q[i], static_cast<unsigned char>(i));
        if (always_move != 0) {
            EXPECT_NE(q, p);
        }
        auto* r = static_cast<unsigned char*>(relocmem(q, 5000, 0));
        for (int i = 0; i < 100; ++i) ASSERT_EQ(r[i], static_cast<unsigned char>(i));
        // Bytes 100 to 299 held data before the block shrank, so growing has to clear them again
        // and not bring the old values back.
        EXPECT_TRUE(all_bytes(r + 100, 4900, 0));
        rlsmem(r);
    }
}

TEST_F(MemoryBlocksTest, RelocationOfNullAllocatesAndToZeroReleases) {
    mem_stats before = stats();
    void* p = relocmem(nullptr, 16, 0);
    EXPECT_EQ(stats().blocks, before.blocks + 1);
    EXPECT_EQ(relocmem(p, 0, 0), nullptr);
    EXPECT_EQ(stats().blocks, before.blocks);
}

// The other 31 bits of the word are all ones, so a flag of 0 reads 0x7FFFFFFF and a flag of 1
// reads 0xFFFFFFFF. Relocation is given the opposite flag to show that its own argument decides,
// not the flag the block had.
TEST_F(MemoryBlocksTest, TheXarrayFlagIsBit31OfTheFlagWord) {
    for (int flag : {0, 1}) {
        auto* p = static_cast<unsigned char*>(getmem(12, flag));
        // The lambda captures p by reference and finds the tail anew on each call, as relocation
        // changes both the address and the place of the tail.
        auto flags = [&] { return mem::load<mem::BlockTail>(mem::tail_at(mem::block_of(p))).flags; };
        EXPECT_EQ(flags(), flag != 0 ? 0xFFFFFFFFu : 0x7FFFFFFFu);
        p = static_cast<unsigned char*>(relocmem(p, 100, 1 - flag));
        EXPECT_EQ(flags(), flag == 0 ? 0xFFFFFFFFu : 0x7FFFFFFFu);
        rlsmem(p);
    }
}

// The block is measured as its rounded data plus 16 bytes on every target; its free is held back so
// that what rlsmem left in it can be read.
TEST_F(MemoryBlocksTest, ReleasedBlocksAreFilledWholeBelow4000BytesElseAtBothEnds) {
    struct Case {
        int32_t request;
        bool whole;
    } cases[] = {
        {1, true},         // 8 + 16
        {3976, true},      // 3992, just below
        {3977, false},     // rounded to 3984: 4000
        {3984, false},     // 4000
        {10000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        auto* data = static_cast<unsigned char*>(getmem(c.request, 0));
        std::memset(data, 0x11, static_cast<std::size_t>(c.request));
        unsigned char* block = mem::block_of(data);
        // The extent to check uses the real overhead, which is 32 bytes with 8-byte pointers,
        // although the 4000-byte limit is measured with 16.
        std::size_t bytes = mem::round8(static_cast<std::size_t>(c.request)) + MEM_BLOCK_OVERHEAD;
        // Frees must be held before the release and let go only after the checks; otherwise the
        // heap could reuse or unmap the bytes being read.
        platform_heap_hold_frees(true);
        rlsmem(data);
        if (c.whole) {
            EXPECT_TRUE(all_bytes(block, bytes, 0xFF));
        } else {
            EXPECT_TRUE(all_bytes(block, 1000, 0xFF));
            // The block's links and the rounding bytes lie within the outer 1000 bytes, so the
            // middle holds nothing but the 0x11 written above. With 4-byte pointers, a request of
            // 3977 gives 4000 bytes and a middle of 2000.
            EXPECT_TRUE(all_bytes(block + 1000, bytes - 2000, 0x11));
            EXPECT_TRUE(all_bytes(block + bytes - 1000, 1000, 0xFF));
        }
        platform_heap_hold_frees(false);
    }
}

TEST_F(MemoryBlocksTest, KeptReleasedBlocksAreAll0xFFAndOverwritesShow) {
    mem_settings()->keep_released = 1;
    auto* a = static_cast<unsigned char*>(getmem(5000, 0));
    auto* b = static_cast<unsigned char*>(getmem(30, 0));
    std::memset(a, 1, 5000);
    rlsmem(a);
    b = static_cast<unsigned char*>(relocmem(b, 60, 0));  // moves; the old block is kept
    // This block is over the 4000-byte limit, yet it is filled from end to end: a kept block has
    // no untouched middle, so a later write anywhere in it can be noticed.
    EXPECT_TRUE(all_bytes(mem::block_of(a), 5000 + MEM_BLOCK_OVERHEAD, 0xFF));
    EXPECT_EQ(mem_released_flush(), 0);
    auto* c = static_cast<unsigned char*>(getmem(100, 0));
    rlsmem(c);
    c[50] = 0;  // a write after the release: the block is kept, so this is still our memory
    rlsmem(b);
    // Only c was written to after its release; b was released untouched and adds nothing to the
    // result.
    EXPECT_EQ(mem_released_flush(), 1);
}

// Runs a model beside the allocator and compares the counters after every step. About two thirds
// of the steps allocate and the rest are split between relocating and releasing, so the number of
// live blocks tends to grow. The fixed seed makes the sequence of steps repeatable.
TEST_F(MemoryBlocksTest, CountersAndPeakAgreeWithWhatWasAsked) {
    std::mt19937 rng(7);
    mem_stats base = stats();
    // The peak must restart at the current level before the first allocation, because the model's
    // own peak starts from 0 above the base.
    mem_stats_reset_peak();
    std::vector<std::pair<void*, int32_t>> live;
    int64_t requested = 0, bytes = 0, peak = 0;
    for (int step = 0; step < 3000; ++step) {
        if (live.empty() || rng() % 3 != 0) {
            auto size = static_cast<int32_t>(1 + rng() % 3000);
            live.emplace_back(getmem(size, 0), size);
            requested += size;
            bytes += (size + 7) / 8 * 8 + MEM_BLOCK_OVERHEAD;
        } else if (rng() % 2 == 0) {
            std::size_t i = rng() % live.size();
            auto size = static_cast<int32_t>(1 + rng() % 3000);
            requested += size - live[i].second;
            // Relocation changes the block bytes only by the difference of the rounded sizes, as
            // the overhead is already counted: going from 10 to 20 adds 24 - 16 = 8.
            bytes += (size + 7) / 8 * 8 - (live[i].second + 7) / 8 * 8;
            live[i] = {relocmem(live[i].first, size, 0), size};
        } else {
            std::size_t i = rng() % live.size();
            rlsmem(live[i].first);
            requested -= live[i].second;
            bytes -= (live[i].second + 7) / 8 * 8 + MEM_BLOCK_OVERHEAD;
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
        }
        // The model takes the peak between steps only, so a relocation that moves a block must not
        // count the old and new blocks together.
        peak = std::max(peak, bytes);
        mem_stats now = stats();
        ASSERT_EQ(now.blocks - base.blocks, static_cast<int32_t>(live.size()));
        ASSERT_EQ(now.requested_bytes - base.requested_bytes, requested);
        ASSERT_EQ(now.block_bytes - base.block_bytes, bytes);
        ASSERT_EQ(now.peak_block_bytes - base.block_bytes, peak);
    }
    // Release in random order: every link is tested on the way.
    std::shuffle(live.begin(), live.end(), rng);
    for (auto& [p, size] : live) rlsmem(p);
    EXPECT_EQ(stats().blocks, base.blocks);
    EXPECT_EQ(stats().requested_bytes, base.requested_bytes);
    EXPECT_EQ(stats().block_bytes, base.block_bytes);
}

TEST_F(MemoryBlocksTest, OverheadOfABlock) {
    void* p = getmem(13, 0);
    // Rounding 13 up to 16 wastes 3 bytes, which count as overhead: 19 in all with 4-byte pointers
    // and 35 with 8-byte ones.
    EXPECT_EQ(mem_block_overhead(p, 13), 16 - 13 + MEM_BLOCK_OVERHEAD);
    EXPECT_EQ(mem_is_initialised(), 1);
    rlsmem(p);
}

}  // namespace
