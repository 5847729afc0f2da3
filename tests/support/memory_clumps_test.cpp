// Clumps. Clump rows live for the process, so each test runs in a child process of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <kelmar/memory.hpp>
#include <kelmar/memory_clumps.hpp>
#include <kelmar/xarray_core.hpp>

#include "runtime/support/memory_layout.h"
#include "runtime/support/memory_settings.h"
#include "runtime/support/memory_stats.h"
#include "tests/common/bytes.h"
#include "tests/common/death.h"

namespace {

// Runs `body` in a child process; its failures are printed there and make it exit with 1.
template <class Body>
void in_child(Body body) {
    EXPECT_EXIT(
        {
            testutil::log_to_stderr();
            body();
            std::exit(testing::Test::HasFailure() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}

clump_row_info info(int32_t row) {
    clump_row_info i{};
    EXPECT_EQ(clump_row_info_get(row, &i), 1);
    return i;
}

mem::SlotHead slot_of(const void* object) {
    return mem::load<mem::SlotHead>(static_cast<const unsigned char*>(object) - 8);
}

int32_t blocks() {
    mem_stats s{};
    mem_stats_get(&s);
    return s.blocks;
}

using testutil::all_bytes;

TEST(MemoryClumpsTest, FortyBytesWithAutomaticClumps) {
    in_child([] {
        mem_settings()->auto_clumps = 1;
        int32_t base = blocks();
        std::vector<void*> objects;
        objects.push_back(getmem(40, 0));
        int32_t row = clump_row_for_size(40);
        ASSERT_GE(row, 0);
        clump_row_info r = info(row);
        EXPECT_EQ(r.object_size, 40);
        EXPECT_EQ(r.kind, CLUMP_KIND_STANDARD);
        EXPECT_STREQ(r.name, "");
        EXPECT_EQ(r.objects_per_clump, 1364);  // (65536 - 24) / 48 on i386; (65536 - 32) / 48 elsewhere
        EXPECT_EQ(CLUMP_HEADER_BYTES, sizeof(void*) == 4 ? 24 : 32);
        EXPECT_EQ(blocks(), base + 1);         // the clump is one general block
        while (objects.size() < 1363) objects.push_back(getmem(40, 0));
        EXPECT_EQ(info(row).clumps, 1);        // at most 1363 used: one slot stays free
        EXPECT_EQ(info(row).objects, 1363);
        objects.push_back(getmem(36, 0));      // rounded to 40, the same row, a new clump
        EXPECT_EQ(info(row).clumps, 2);
        EXPECT_EQ(blocks(), base + 2);
        // Every object distinct, zeroed, 8-aligned.
        std::vector<void*> sorted = objects;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
        for (void* p : objects) {
            ASSERT_TRUE(all_bytes(p, 40, 0));
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
            std::memset(p, 0x11, 40);
        }
        // Releasing the last object of a clump releases the clump.
        rlsmem(objects.back());
        objects.pop_back();
        EXPECT_EQ(info(row).clumps, 1);
        EXPECT_EQ(blocks(), base + 1);
        for (void* p : objects) rlsmem(p);
        EXPECT_EQ(info(row).clumps, 0);
        EXPECT_EQ(info(row).objects, 0);
        EXPECT_EQ(blocks(), base);
    });
}

TEST(MemoryClumpsTest, TagsZeroFillAnd0xFFFill) {
    in_child([] {
        mem_settings()->auto_clumps = 1;
        void* keep = getmem(24, 0);
        auto* plain = static_cast<unsigned char*>(getmem(24, 0));
        auto* xarray = static_cast<unsigned char*>(getmem(24, 1));
        EXPECT_EQ(slot_of(plain).tag, CLUMP_TAG_IN_USE);
        EXPECT_EQ(slot_of(xarray).tag, CLUMP_TAG_IN_USE_XARRAY);
        EXPECT_EQ(slot_of(plain).sequence, 0xFFFF);
        std::memset(plain, 0x22, 24);
        rlsmem(plain);
        // The clump still holds other objects, so the released slot is still readable.
        EXPECT_EQ(slot_of(plain).tag, CLUMP_TAG_FREE);
        EXPECT_TRUE(all_bytes(plain, 24, 0xFF));
        // The free slot is the next one handed out, zeroed again.
        auto* again = static_cast<unsigned char*>(getmem(20, 0));
        EXPECT_EQ(again, plain);
        EXPECT_TRUE(all_bytes(again, 24, 0));
        rlsmem(again);
        rlsmem(xarray);
        rlsmem(keep);
    });
}

TEST(MemoryClumpsTest, ASecondReleaseChangesNothing) {
    in_child([] {
        mem_settings()->auto_clumps = 1;
        void* keep = getmem(64, 0);
        void* object = getmem(64, 0);
        int32_t row = clump_row_for_size(64);
        rlsmem(object);
        clump_row_info before = info(row);
        mem_stats stats_before{};
        mem_stats_get(&stats_before);
        EXPECT_EQ(rlsmem(object), 0);  // the dbg_err_crash path: it reports nothing
        clump_row_info after = info(row);
        mem_stats stats_after{};
        mem_stats_get(&stats_after);
        EXPECT_EQ(after.objects, before.objects);
        EXPECT_EQ(after.clumps, before.clumps);
        EXPECT_EQ(stats_after.clump_objects, stats_before.clump_objects);
        // The free list is intact: the slot is handed out once, not twice.
        void* a = getmem(64, 0);
        void* b = getmem(64, 0);
        EXPECT_EQ(a, object);
        EXPECT_NE(b, object);
        rlsmem(a);
        rlsmem(b);
        rlsmem(keep);
        EXPECT_EQ(info(row).clumps, 0);
    });
}

TEST(MemoryClumpsTest, Registration) {
    in_child([] {
        int32_t a = clump_register("alpha", 100, CLUMP_KIND_STANDARD);
        EXPECT_EQ(info(a).object_size, 104);
        EXPECT_EQ(clump_register("beta", 104, CLUMP_KIND_STANDARD), a);
        EXPECT_STREQ(info(a).name, "alpha + beta");
        clump_register("a_name_that_is_much_longer_than_twenty_eight", 97, CLUMP_KIND_STANDARD);
        EXPECT_STREQ(info(a).name, "alpha + beta + a_name_that_is_");  // at most 30 characters
        EXPECT_EQ(strlen(info(a).name), 30u);
        EXPECT_EQ(clump_register(nullptr, 104, CLUMP_KIND_STANDARD), a);
        EXPECT_EQ(strlen(info(a).name), 30u);

        int32_t u = clump_register("0123456789012345678901234567890123456789", 100, CLUMP_KIND_USER);
        EXPECT_NE(u, a);
        EXPECT_STREQ(info(u).name, "0123456789012345678901234567890");  // cut to 31
        EXPECT_EQ(info(u).object_size, 100);                             // not rounded
        EXPECT_EQ(info(u).objects_per_clump, (65536 - CLUMP_HEADER_BYTES) / 112);

        // getmem serves the standard row (also through the size cache), never the user row.
        void* p = getmem(100, 0);
        void* q = getmem(99, 0);
        EXPECT_EQ(info(a).objects, 2);
        EXPECT_EQ(info(u).objects, 0);
        // The owner of the user row takes objects from it; relocating one is reported (silently) and
        // goes on like a standard one.
        auto* owned = static_cast<unsigned char*>(clump_getmem(u, 0));
        EXPECT_EQ(info(u).objects, 1);
        for (int i = 0; i < 100; ++i) owned[i] = static_cast<unsigned char>(i);
        auto* moved = static_cast<unsigned char*>(relocmem(owned, 300, 0));
        EXPECT_EQ(info(u).objects, 0);
        EXPECT_EQ(info(u).clumps, 0);
        for (int i = 0; i < 100; ++i) ASSERT_EQ(moved[i], i);
        EXPECT_TRUE(all_bytes(moved + 104, 196, 0));
        rlsmem(moved);
        rlsmem(p);
        rlsmem(q);
        // Disabled standard clumps: general blocks even for a size with a row.
        mem_settings()->clumps_disabled = 1;
        void* general = getmem(100, 0);
        EXPECT_EQ(info(a).objects, 0);
        EXPECT_EQ(clump_row_for_size(100), -1);
        rlsmem(general);
    });
}

TEST(MemoryClumpsTest, AtMost500Rows) {
    in_child([] {
        int32_t last = -1;
        for (int32_t i = clump_row_count(); i < CLUMP_MAX_ROWS; ++i) {
            last = clump_register("user", 16, CLUMP_KIND_USER);
            ASSERT_EQ(last, i);
        }
        EXPECT_EQ(clump_row_count(), CLUMP_MAX_ROWS);
        EXPECT_EQ(clump_register("more", 16, CLUMP_KIND_USER), -1);
        EXPECT_EQ(clump_register("more", 800, CLUMP_KIND_STANDARD), -1);
        // Without a row, automatic clumps fall back to general blocks.
        mem_settings()->auto_clumps = 1;
        mem_stats before{};
        mem_stats_get(&before);
        void* p = getmem(808, 0);
        mem_stats after{};
        mem_stats_get(&after);
        EXPECT_EQ(after.requested_bytes - before.requested_bytes, 808);
        rlsmem(p);
    });
}

TEST(MemoryClumpsTest, ClumpSizeAndLimits) {
    in_child([] {
        mem_settings()->clump_size = 4096;
        int32_t small = clump_register("small", 64, CLUMP_KIND_STANDARD);
        EXPECT_EQ(info(small).objects_per_clump, (4096 - CLUMP_HEADER_BYTES) / 72);
        EXPECT_EQ(info(small).clump_bytes, 4096);
        // A row whose object does not fit twice in a clump serves general blocks.
        int32_t big = clump_register("big", 3000, CLUMP_KIND_STANDARD);
        EXPECT_EQ(info(big).objects_per_clump, 1);
        EXPECT_EQ(clump_row_for_size(3000), -1);
        void* p = clump_getmem(big, 0);
        EXPECT_EQ(info(big).objects, 0);
        rlsmem(p);
        // A change of the clump size later does not change the clumps of an existing row.
        void* a = getmem(64, 0);
        mem_settings()->clump_size = 65536;
        std::vector<void*> many;
        for (int i = 0; i < 200; ++i) many.push_back(getmem(64, 0));
        EXPECT_EQ(info(small).clumps, (201 + info(small).objects_per_clump - 2) / (info(small).objects_per_clump - 1));
        for (void* q : many) rlsmem(q);
        rlsmem(a);
        EXPECT_EQ(info(small).clumps, 0);
        // Automatic rows stop at 2048 bytes.
        mem_settings()->auto_clumps = 1;
        EXPECT_GE(clump_row_for_size(2048), 0);
        EXPECT_EQ(clump_row_for_size(2049), -1);
    });
}

TEST(MemoryClumpsTest, XarraysGrowThroughClumps) {
    in_child([] {
        mem_settings()->auto_clumps = 1;
        auto* values = static_cast<double*>(XAR_ALLOC(0, 8, 1));
        EXPECT_EQ(slot_of(values - 1).tag, CLUMP_TAG_IN_USE_XARRAY);  // the block starts 8 bytes before
        for (int i = 0; i < 5000; ++i) {
            double v = i;
            XAR_APPEND(&values, 1, &v);
        }
        for (int i = 0; i < 5000; ++i) ASSERT_EQ(values[i], i);
        XAR_FREE(&values);
        mem_stats s{};
        mem_stats_get(&s);
        EXPECT_EQ(s.clump_objects, 0);
    });
}

}  // namespace
