// Derived xarray operations.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <kelmar/memory.hpp>
#include <kelmar/xarray.hpp>

#include "runtime/support/memory_stats.h"
#include "runtime/support/xarray_layout.h"

namespace {

// Runs the derived xarray operations on small int32_t xarrays and compares contents, counts and
// returned pointers. make fills an xarray through its handle, an operation changes it, and ints
// copies the counted objects into a vector for the comparison. Operations that can grow an xarray
// take the handle because the objects may move to another block, so element pointers are compared
// with the handle's value after the call. Several calls that are refused without a stop are
// followed by a check that nothing changed. The plain arr_ calls at the end work on a caller's
// array and count instead.
std::vector<int32_t> ints(const int32_t* xa) {
    return std::vector<int32_t>(xa, xa + XAR_COUNT(&xa));
}

// Starts from a null handle, so the first value allocates the xarray and the rest append; an empty
// list gives a null handle, not an empty xarray.
int32_t* make(std::initializer_list<int32_t> values) {
    int32_t* xa = nullptr;
    for (int32_t v : values) xar_alloc_or_append(&xa, 1, 4, 1, &v);
    return xa;
}

using V = std::vector<int32_t>;

TEST(XarrayDerivedTest, AllocOrResizeExtendAppend) {
    int32_t* xa = nullptr;
    EXPECT_NE(xar_alloc_or_resize(&xa, 3, 4, 1), nullptr);
    EXPECT_EQ(XAR_COUNT(&xa), 3);
    xar_alloc_or_resize(&xa, 1, 4, 1);
    EXPECT_EQ(XAR_COUNT(&xa), 1);
    // Another object size goes to dbg_err_crash, which reports nothing; the resize goes on.
    xar_alloc_or_resize(&xa, 2, 8, 1);
    EXPECT_EQ(XAR_COUNT(&xa), 2);
    XAR_FREE(&xa);

    // XAR_FREE has set the handle to null, so this call allocates; the next one finds an xarray
    // and extends it from 2 to 5, returning the first new object at index 2.
    auto* first = static_cast<int32_t*>(xar_alloc_or_extend(&xa, 2, 4, 1));
    EXPECT_EQ(first, xa);
    first = static_cast<int32_t*>(xar_alloc_or_extend(&xa, 3, 4, 1));
    EXPECT_EQ(first, &xa[2]);
    EXPECT_EQ(XAR_COUNT(&xa), 5);
    XAR_FREE(&xa);

    int32_t two[2] = {4, 5};
    auto* appended = static_cast<int32_t*>(xar_alloc_or_append(&xa, 2, 4, 1, two));
    EXPECT_EQ(appended, xa);
    xar_alloc_or_append(&xa, 2, 4, 1, two);
    EXPECT_EQ(ints(xa), (V{4, 5, 4, 5}));
    XAR_FREE(&xa);
}

TEST(XarrayDerivedTest, AppendCopiesAlsoOfAnOwnElement) {
    int32_t* xa = make({9});
    int32_t seven = 7;
    xar_append_copies(&xa, 3, &seven);
    xar_append_copies(&xa, 40, &xa[0]);  // grows; the object is its value before the call
    ASSERT_EQ(XAR_COUNT(&xa), 44);
    EXPECT_EQ(ints(xa)[1], 7);
    // Index 0 is the first 9, 1 to 3 are the sevens, and 4 to 43 are the 40 copies, which adds up
    // to 44.
    for (int i = 4; i < 44; ++i) EXPECT_EQ(xa[i], 9);
    XAR_FREE(&xa);
}

TEST(XarrayDerivedTest, InsertDeleteRemove) {
    int32_t* xa = make({1, 2, 3});
    int32_t two[2] = {8, 9};
    auto* at = static_cast<int32_t*>(xar_insert(&xa, 1, 2, two));
    EXPECT_EQ(at, &xa[1]);
    EXPECT_EQ(ints(xa), (V{1, 8, 9, 2, 3}));
    // Index 5 equals the count, so this appends; a null source gives a zeroed object.
    xar_insert(&xa, 5, 1, nullptr);
    EXPECT_EQ(ints(xa), (V{1, 8, 9, 2, 3, 0}));
    // A source among the elements before the index: reported, nothing done.
    EXPECT_EQ(xar_insert(&xa, 3, 1, &xa[0]), nullptr);
    EXPECT_EQ(XAR_COUNT(&xa), 6);

    int32_t out[2] = {};
    EXPECT_EQ(xar_delete(&xa, 1, 2, out), out);
    EXPECT_EQ(out[0], 8);
    EXPECT_EQ(out[1], 9);
    EXPECT_EQ(ints(xa), (V{1, 2, 3, 0}));
    EXPECT_EQ(xa[4], 0);  // the dropped tail reads as zero
    EXPECT_EQ(xar_delete(&xa, 3, 2, out), nullptr);   // past the count: dbg_err_crash, null
    EXPECT_EQ(xar_delete(&xa, -1, 1, out), nullptr);
    EXPECT_EQ(XAR_COUNT(&xa), 4);
    xar_remove(&xa, 0, 2);
    EXPECT_EQ(ints(xa), (V{3, 0}));
    XAR_FREE(&xa);
}

TEST(XarrayDerivedTest, SwapMoveReverse) {
    int32_t* xa = make({0, 1, 2, 3, 4});
    xar_swap(xa, 0, 4);
    EXPECT_EQ(ints(xa), (V{4, 1, 2, 3, 0}));
    xar_swap(xa, 0, 5);  // dbg_err_crash, no change
    EXPECT_EQ(ints(xa), (V{4, 1, 2, 3, 0}));
    EXPECT_EQ(xar_move(&xa, 1, 3), 0);
    EXPECT_EQ(ints(xa), (V{4, 2, 3, 1, 0}));
    EXPECT_EQ(xar_move(&xa, 4, 0), 0);
    EXPECT_EQ(ints(xa), (V{0, 4, 2, 3, 1}));
    EXPECT_EQ(xar_move(&xa, 2, 2), 0);
    // Index 5 equals the count and is out of range; a bad index returns 92 and leaves the order
    // alone.
    EXPECT_EQ(xar_move(&xa, 5, 0), 92);
    EXPECT_EQ(xar_move(&xa, 0, -1), 92);
    EXPECT_EQ(ints(xa), (V{0, 4, 2, 3, 1}));
    xar_reverse(xa);
    EXPECT_EQ(ints(xa), (V{1, 3, 2, 4, 0}));
    XAR_FREE(&xa);
}

TEST(XarrayDerivedTest, DuplicateConcatInject) {
    int32_t* a = make({1, 2});
    int32_t* b = make({3});
    int32_t* copy = nullptr;
    EXPECT_EQ(xar_duplicate(&a, &copy), copy);
    EXPECT_EQ(ints(copy), (V{1, 2}));
    EXPECT_NE(copy, a);
    void* none = nullptr;
    // The target starts as a second pointer to b: the absent source sets it to null but must not
    // release b, which is used again below.
    int32_t* target = b;
    EXPECT_EQ(xar_duplicate(&none, &target), nullptr);
    EXPECT_EQ(target, nullptr);

    xar_concat(&a, b);
    EXPECT_EQ(ints(a), (V{1, 2, 3}));
    // The source is passed by value and may lie in a block that growth replaces, and its count
    // changes during the call. Exactly the 3 objects from before must be added, giving 6.
    xar_concat(&a, a);  // with itself
    EXPECT_EQ(ints(a), (V{1, 2, 3, 1, 2, 3}));
    xar_concat(&a, nullptr);
    EXPECT_EQ(XAR_COUNT(&a), 6);
    int32_t* absent = nullptr;
    xar_concat(&absent, b);
    EXPECT_EQ(ints(absent), (V{3}));

    xar_inject(&copy, b, 1);
    EXPECT_EQ(ints(copy), (V{1, 3, 2}));
    int32_t* empty = nullptr;
    xar_inject(&empty, b, 0);
    EXPECT_EQ(ints(empty), (V{3}));
    for (int32_t** p : {&a, &b, &copy, &absent, &empty}) XAR_FREE(p);
}

// A copy made for an absent target has the source's count, object size, extension and contents,
// also when the source is empty (XAR_ALLOC alone would widen extension 1 of small objects to 2).
TEST(XarrayDerivedTest, CopiesKeepTheSourcesShape) {
    struct Way {
        const char* what;
        void* (*copy)(const void* source);
    } ways[] = {
        {"xar_duplicate", [](const void* source) { return xar_duplicate(&source, nullptr); }},
        {"xar_concat into an absent target", [](const void* source) {
             void* target = nullptr;
             xar_concat(&target, source);
             return target;
         }},
        {"xar_inject at 0 into an absent target", [](const void* source) {
             void* target = nullptr;
             xar_inject(&target, source, 0);
             return target;
         }},
    };
    struct Source {
        const char* what;
        V values;
        int32_t extension;
    } sources[] = {
        {"empty, extension 1", {}, 1},
        {"empty, extension 2", {}, 2},
        {"two values, extension 1", {7, 8}, 1},
        {"two values, extension 300", {7, 8}, 300},
    };
    for (const Way& way : ways) {
        for (const Source& s : sources) {
            SCOPED_TRACE(std::string(way.what) + ", " + s.what);
            // Made with room for a value, then emptied: an empty xarray that still has extension 1.
            auto* source = static_cast<int32_t*>(XAR_ALLOC(1, 4, s.extension));
            XAR_RESIZE(&source, 0);
            for (int32_t v : s.values) XAR_APPEND(&source, 1, &v);
            auto* copy = static_cast<int32_t*>(way.copy(source));
            ASSERT_NE(copy, nullptr);
            EXPECT_NE(copy, source);
            int32_t size = 0, extension = 0;
            XAR_PARAMS(&copy, &size, &extension, nullptr, nullptr);
            EXPECT_EQ(size, 4);
            EXPECT_EQ(extension, s.extension);
            EXPECT_EQ(ints(copy), s.values);
            XAR_FREE(&copy);
            XAR_FREE(&source);
        }
    }
}

TEST(XarrayDerivedTest, FromArrayAndCopyAs) {
    const int32_t plain[4] = {1, 2, 3, 4};
    int32_t* xa = nullptr;
    EXPECT_EQ(xar_from_array(plain, 4, 4, 1, &xa), xa);
    EXPECT_EQ(ints(xa), (V{1, 2, 3, 4}));
    // The same bytes as 4 objects of 8 bytes: as far as the source's element area reaches.
    int64_t* wide = nullptr;
    // The count stays 4 while the size doubles, so 32 bytes are wanted and the source has 16; the
    // rest is zero.
    xar_copy_as(&xa, 8, 1, &wide);
    ASSERT_EQ(XAR_COUNT(&wide), 4);
    // On a little-endian machine the first int32_t is the low half, so 1 and 2 give 2 * 2^32 + 1.
    EXPECT_EQ(wide[0], (int64_t{2} << 32) | 1);
    EXPECT_EQ(wide[1], (int64_t{4} << 32) | 3);
    EXPECT_EQ(wide[2], 0);
    EXPECT_EQ(wide[3], 0);
    XAR_FREE(&xa);
    XAR_FREE(&wide);
    EXPECT_EQ(xar_from_array(nullptr, 0, 4, 0, &xa), nullptr);
}

int compare_ints(const void* a, const void* b) {
    int32_t x = *static_cast<const int32_t*>(a), y = *static_cast<const int32_t*>(b);
    // The two comparisons give -1, 0 or 1 without the overflow that x - y could have.
    return (x > y) - (x < y);
}

TEST(XarrayDerivedTest, SortAndSortUnique) {
    int32_t* xa = make({5, -1, 3, 5, 3, 0, -1});
    EXPECT_EQ(xar_sort(&xa, compare_ints), 7);
    EXPECT_EQ(ints(xa), (V{-1, -1, 0, 3, 3, 5, 5}));
    // Puts the values in descending order, so that the next call has to sort and not just drop
    // equal neighbours.
    xar_reverse(xa);
    EXPECT_EQ(xar_int_sort_unique(&xa), 4);
    EXPECT_EQ(ints(xa), (V{-1, 0, 3, 5}));
    EXPECT_EQ(xa[4], 0);
    XAR_FREE(&xa);
}

TEST(XarrayDerivedTest, InvalidNestedAndMemoryUsage) {
    void* absent = nullptr;
    EXPECT_EQ(xar_is_invalid(nullptr), 1);
    EXPECT_EQ(xar_is_invalid(&absent), 1);
    void* outer = XAR_ALLOC(0, sizeof(void*), 1);
    EXPECT_EQ(xar_is_invalid(&outer), 0);
    for (int i = 0; i < 3; ++i) {
        void* inner = XAR_ALLOC(i + 1, 8, 1);
        XAR_APPEND(&outer, 1, &inner);
    }
    mem_stats before{};
    mem_stats_get(&before);
    // Releases the three inner xarrays whose pointers the outer one holds, and the outer itself: 4
    // blocks fewer.
    xar_free_nested(&outer);
    mem_stats after{};
    mem_stats_get(&after);
    EXPECT_EQ(outer, nullptr);
    EXPECT_EQ(before.blocks - after.blocks, 4);

    // Preset to -1 so that the zeros checked below must come from the call.
    int32_t size = -1, count = -1, capacity = -1, overhead = -1;
    EXPECT_EQ(debug_xar_hdr_memusage(&absent, &size, &count, &capacity, &overhead), 1);
    EXPECT_EQ(size + count + capacity + overhead, 0);
    void* xa = XAR_ALLOC(2, 3, 1);  // 6 bytes of objects in a 24-byte block
    EXPECT_EQ(debug_xar_hdr_memusage(&xa, &size, &count, &capacity, &overhead), 1);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(capacity, 2);
    // The 24-byte block holds 6 bytes of objects, 16 of header and guards and 2 unused; the memory
    // layer's own overhead is added on top.
    EXPECT_EQ(overhead, 2 + 16 + MEM_BLOCK_OVERHEAD);
    static_cast<unsigned char*>(xa)[-1] = 0;  // broken guard
    EXPECT_EQ(debug_xar_hdr_memusage(&xa, &size, &count, &capacity, &overhead), 0);
    EXPECT_EQ(size + count + capacity + overhead, 0);
    // The guard must be whole again, or XAR_FREE would end the test process with an invalid array
    // stop.
    static_cast<unsigned char*>(xa)[-1] = 'H';
    XAR_FREE(&xa);
    // 2047984 / 8 = 255998, and 2047984 / 65535 rounds down to 31.
    EXPECT_EQ(xar_max_count(8), 255998);
    EXPECT_EQ(xar_max_count(65535), 31);
}

// The calls are not told the capacity, so the caller must have the room: the count reaches 6 of 8
// here.
TEST(XarrayPlainTest, InsertAndDeleteOnACallerCount) {
    int32_t e[8] = {1, 2, 3};
    int32_t n = 3;
    int32_t two[2] = {8, 9};
    EXPECT_EQ(arr_insert(e, 4, &n, 1, 2, two), &e[1]);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(V(e, e + 5), (V{1, 8, 9, 2, 3}));
    EXPECT_EQ(arr_insert(e, 4, &n, 5, 1, nullptr), &e[5]);
    EXPECT_EQ(e[5], 0);
    // Inserting 0 objects returns the place and leaves the count at 6.
    EXPECT_EQ(arr_insert(e, 4, &n, 2, 0, two), &e[2]);
    int32_t out[2];
    EXPECT_EQ(arr_delete(e, 4, &n, 0, 2, out), &e[0]);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 8);
    EXPECT_EQ(V(e, e + 4), (V{9, 2, 3, 0}));
}

}  // namespace
