// Core xarray operations: layout, growth sequences, counts, zeroed tails.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include <kelmar/memory.hpp>
#include <kelmar/xarray_core.hpp>

#include "runtime/support/memory_stats.h"
#include "runtime/support/xarray_layout.h"
#include "runtime/support/xarray_switches.h"

namespace {

// Reads the block's fields from the element pointer that callers hold. The view is a snapshot: an
// append or resize may move the block, so it has to be taken again afterwards. If the block is not
// accepted, the check fails and whatever the view then holds is returned, since a function with a
// return value cannot use ASSERT.
xar::View view_of(void* elements) {
    xar::View v{};
    EXPECT_TRUE(xar::read(static_cast<unsigned char*>(elements), &v));
    return v;
}

// block_bytes covers the whole block, not only the elements, and capacity counts objects. reloc
// starts at -1 and goes down by one with each relocation.
struct Shape {
    int32_t block_bytes;
    int32_t capacity;
    int16_t reloc;
};

Shape shape_of(void* elements) {
    xar::View v = view_of(elements);
    return Shape{static_cast<int32_t>(v.units * 8), xar::capacity(v), v.reloc};
}

// Appends one object at a time and records the shape after each relocation.
std::vector<Shape> growth(int32_t size, int32_t extension, int relocations) {
    // The xarray starts with no elements in use, and its first shape is recorded before anything
    // is appended. The result thus has one entry more than the relocations asked for: 5 for 4.
    void* xa = XAR_ALLOC(0, size, extension);
    std::vector<Shape> seen{shape_of(xa)};
    std::vector<unsigned char> object(static_cast<std::size_t>(size), 0x5A);
    while (static_cast<int>(seen.size()) <= relocations) {
        XAR_APPEND(&xa, 1, object.data());
        // reloc is compared, not capacity, because it changes with each relocation by definition
        // of the count.
        if (shape_of(xa).reloc != seen.back().reloc) seen.push_back(shape_of(xa));
    }
    XAR_FREE(&xa);
    return seen;
}

// An extension of 1 is stored as 2 for small objects in an empty xarray (see ExtensionRules). The
// factors 1, 1.3, 1.6 and 2 then give steps of 2, 2, 3 and 4 after truncation, so 1, 3, 5, 8, 12.
// Each block is 8 bytes an object plus 16: 12 objects take 96 + 16 = 112.
TEST(XarrayGrowthTest, EightByteObjectsGrowByTheSpecSteps) {
    std::vector<Shape> seen = growth(8, 1, 4);
    const int32_t caps[] = {1, 3, 5, 8, 12};
    const int32_t blocks[] = {24, 40, 56, 80, 112};
    ASSERT_EQ(seen.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].capacity, caps[i]);
        EXPECT_EQ(seen[i].block_bytes, blocks[i]);
        EXPECT_EQ(seen[i].reloc, -1 - i);
    }
}

// The steps are again 2, 2, 3 and 4, but blocks come in units of 8 bytes, so an odd number of
// 4-byte objects gains one more. From 6, a step of 3 gives 9 objects or 36 bytes, rounded up to
// 40, which holds 10.
TEST(XarrayGrowthTest, FourByteObjectsGrowByTheSpecSteps) {
    std::vector<Shape> seen = growth(4, 1, 4);
    const int32_t caps[] = {2, 4, 6, 10, 14};
    ASSERT_EQ(seen.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(seen[i].capacity, caps[i]) << i;
}

// Steps of 10 times 1, 1.3, 1.6 and 2 are 10, 13, 16 and 20. Objects of 16 bytes fill whole units,
// so no rounding adds to them.
TEST(XarrayGrowthTest, ExtensionTenOnSixteenByteObjects) {
    std::vector<Shape> seen = growth(16, 10, 4);
    const int32_t caps[] = {1, 11, 24, 40, 60};
    ASSERT_EQ(seen.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(seen[i].capacity, caps[i]) << i;
}

TEST(XarrayGrowthTest, HeapBlockOfTheFirstXarray) {
    // 24 xarray bytes in a general block: 24 + 16 on i386, 24 + 32 where pointers are 8 bytes.
    mem_stats before{}, after{};
    // Two readings are taken and only their difference is used, so memory already held by the
    // process does not matter.
    mem_stats_get(&before);
    void* xa = XAR_ALLOC(0, 8, 1);
    mem_stats_get(&after);
    EXPECT_EQ(after.block_bytes - before.block_bytes, 24 + MEM_BLOCK_OVERHEAD);
    if (sizeof(void*) == 4) {
        EXPECT_EQ(MEM_BLOCK_OVERHEAD, 16);
    }
    XAR_FREE(&xa);
}

// Passes the address of the pointer, because growth moves the block and the new address is written
// back into values. Multiples of 0.5 are exact in a double, so equality is the right comparison.
// XAR_FREE also resets the pointer to null.
TEST(XarrayGrowthTest, LongAppendKeepsEveryValue) {
    double* values = nullptr;
    values = static_cast<double*>(XAR_ALLOC(0, sizeof(double), 1));
    for (int i = 0; i < 100000; ++i) {
        double v = i * 0.5;
        XAR_APPEND(&values, 1, &v);
    }
    ASSERT_EQ(XAR_COUNT(&values), 100000);
    for (int i = 0; i < 100000; ++i) ASSERT_EQ(values[i], i * 0.5);
    XAR_FREE(&values);
    EXPECT_EQ(values, nullptr);
}

// With no elements asked for and no extension there is nothing to allocate, and the result is null
// whatever the object size.
TEST(XarrayAllocTest, CountZeroExtensionZeroIsNull) {
    EXPECT_EQ(XAR_ALLOC(0, 0, 0), nullptr);
    EXPECT_EQ(XAR_ALLOC(0, 8, 0), nullptr);
}

TEST(XarrayAllocTest, FieldsOfANewXarray) {
    void* xa = XAR_ALLOC(0, 8, 1);
    xar::View v = view_of(xa);
    EXPECT_EQ(v.units * 8, 24u);
    EXPECT_EQ(xar::capacity(v), 1);
    EXPECT_EQ(v.count, 0);
    EXPECT_EQ(v.extension, 2);
    EXPECT_EQ(v.reloc, -1);
    // Guards and size word as bytes, little-endian.
    const unsigned char* b = v.block;
    // The first byte is the block length in 8-byte units: 24 / 8 = 3. The 8 bytes of the single
    // object lie between the two guards, so the second one begins at byte 16; with a larger
    // capacity it would lie further back.
    EXPECT_EQ(b[0], 3);
    EXPECT_EQ(b[4], 8);
    EXPECT_EQ(b[6], 'X');
    EXPECT_EQ(b[7], 'H');
    EXPECT_EQ(b[16], 'X');
    EXPECT_EQ(b[17], 'T');
    XAR_FREE(&xa);
}

// An extension of 1 becomes 2 only if the count is 0 and the object is smaller than 128 bytes:
// size 127 stores 2, size 128 stores 1, and a count of 1 keeps 1. Values above 8191 are cut to
// 8191. The maximum count is a division that drops the remainder.
TEST(XarrayAllocTest, ExtensionRules) {
    struct Case {
        int32_t count, size, extension, stored;
    } cases[] = {{0, 8, 1, 2}, {0, 127, 1, 2}, {0, 128, 1, 1}, {0, 200, 1, 1}, {1, 8, 1, 1},
                 {0, 8, 5, 5}, {0, 8, 8191, 8191}, {0, 8, 8192, 8191}, {2, 4, 100000, 8191}};
    for (const Case& c : cases) {
        void* xa = XAR_ALLOC(c.count, c.size, c.extension);
        // count starts at -1 so that a stored 0 can be told from a value that was never written.
        int32_t size = 0, ext = 0, count = -1, max = 0;
        XAR_PARAMS(&xa, &size, &ext, &count, &max);
        EXPECT_EQ(ext, c.stored) << c.size << " " << c.extension;
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(max, 2047984 / c.size);
        XAR_FREE(&xa);
    }
}

TEST(XarrayAllocTest, RequestedCountIsInUseAndZero) {
    // The first argument is the number of elements in use from the start, not room kept for later.
    auto* xa = static_cast<int32_t*>(XAR_ALLOC(5, 4, 3));
    EXPECT_EQ(XAR_COUNT(&xa), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(xa[i], 0);
    XAR_FREE(&xa);
}

TEST(XarrayAllocTest, LargestObjectSize) {
    void* xa = XAR_ALLOC(1, 65535, 1);
    int32_t size = 0, max = 0;
    // XAR_PARAMS accepts null for each value that is not wanted. 2047984 / 65535 is a little over
    // 31, which gives the maximum of 31.
    XAR_PARAMS(&xa, &size, nullptr, nullptr, &max);
    EXPECT_EQ(size, 65535);
    EXPECT_EQ(max, 31);
    XAR_FREE(&xa);
}

// A null pointer stands for an empty xarray. Adding nothing or resizing to 0 leaves it null, and
// no block is created for it.
TEST(XarrayCoreTest, AbsentXarray) {
    void* xa = nullptr;
    EXPECT_EQ(XAR_COUNT(&xa), 0);
    EXPECT_EQ(XAR_LAST(&xa), nullptr);
    EXPECT_EQ(XAR_RESIZE(&xa, 0), 0);
    EXPECT_EQ(xa, nullptr);
    XAR_FREE(&xa);
    EXPECT_EQ(xa, nullptr);
    EXPECT_EQ(XAR_APPEND(&xa, 0, nullptr), nullptr);
}

// Appending zero objects returns the last element in use, or null when there is none; with a
// larger count the result points to the first new element.
TEST(XarrayCoreTest, AppendZeroReturnsTheLast) {
    auto* xa = static_cast<int32_t*>(XAR_ALLOC(0, 4, 1));
    EXPECT_EQ(XAR_APPEND(&xa, 0, nullptr), nullptr);
    int32_t v[3] = {7, 8, 9};
    void* first = XAR_APPEND(&xa, 3, v);
    // xa is read again after the append, since the call may have moved the block and changed the
    // pointer.
    EXPECT_EQ(first, &xa[0]);
    EXPECT_EQ(XAR_APPEND(&xa, 0, v), &xa[2]);
    EXPECT_EQ(XAR_LAST(&xa), &xa[2]);
    EXPECT_EQ(XAR_COUNT(&xa), 3);
    // A null source with a count above zero still adds that many elements, all zero.
    XAR_APPEND(&xa, 2, nullptr);
    EXPECT_EQ(xa[3], 0);
    EXPECT_EQ(xa[4], 0);
    XAR_FREE(&xa);
}

TEST(XarrayCoreTest, ShrinkToZeroLeavesAValidZeroedXarray) {
    auto* xa = static_cast<int32_t*>(XAR_ALLOC(0, 4, 1));
    int32_t v[4] = {1, 2, 3, 4};
    XAR_APPEND(&xa, 4, v);
    // The result is the new last element: 4 less 1 leaves 3, so index 2. Removing the other 3
    // leaves none and gives null, but the block stays allocated.
    EXPECT_EQ(XAR_SHRINK(&xa, 1), &xa[2]);
    EXPECT_EQ(XAR_SHRINK(&xa, 3), nullptr);
    EXPECT_EQ(XAR_COUNT(&xa), 0);
    EXPECT_EQ(XAR_LAST(&xa), nullptr);
    // Reads elements no longer in use. They still lie within the capacity, because all four were
    // appended before, and the shrink must have cleared them.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(xa[i], 0);
    // Elements gained again read as zero.
    XAR_RESIZE(&xa, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(xa[i], 0);
    XAR_FREE(&xa);
}

TEST(XarrayCoreTest, ExtendAndResizeGiveZeroedElements) {
    auto* xa = static_cast<double*>(XAR_ALLOC(0, 8, 1));
    EXPECT_EQ(XAR_EXTEND(&xa, 0), nullptr);
    auto* first = static_cast<double*>(XAR_EXTEND(&xa, 10));
    EXPECT_EQ(first, &xa[0]);
    // Every element gets a value other than 0, so the zeros found later at indexes 4 to 9 prove
    // that they were cleared and not just never used.
    for (int i = 0; i < 10; ++i) xa[i] = i + 1;
    EXPECT_EQ(XAR_RESIZE(&xa, 4), 0);
    EXPECT_EQ(XAR_COUNT(&xa), 4);
    EXPECT_EQ(XAR_RESIZE(&xa, 50), 0);
    EXPECT_EQ(XAR_COUNT(&xa), 50);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(xa[i], i + 1);
    for (int i = 4; i < 50; ++i) EXPECT_EQ(xa[i], 0.0);
    XAR_FREE(&xa);
}

// The second argument is the index of the element to copy and the third the index it is inserted
// before. An index equal to the count puts the copy at the end, as the second call does with 4.
// Indexes refer to the order before the insertion.
TEST(XarrayCoreTest, ReplicateInsertsACopy) {
    auto* xa = static_cast<int32_t*>(XAR_ALLOC(0, 4, 1));
    int32_t v[3] = {10, 20, 30};
    XAR_APPEND(&xa, 3, v);
    XAR_REPLICATE(&xa, 2, 0);  // 30 10 20 30
    XAR_REPLICATE(&xa, 1, 4);  // 30 10 20 30 10
    XAR_REPLICATE(&xa, 0, 2);  // 30 10 30 20 30 10
    const int32_t want[] = {30, 10, 30, 20, 30, 10};
    ASSERT_EQ(XAR_COUNT(&xa), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(xa[i], want[i]) << i;
    XAR_FREE(&xa);
}

// The source pointer lies inside the block that growth replaces, so the value has to be copied
// before the old block is given up.
TEST(XarrayCoreTest, AppendingAnOwnElementWhileGrowingCopiesItsOldValue) {
    for (int32_t start : {1, 2, 3, 7}) {
        auto* xa = static_cast<double*>(XAR_ALLOC(0, 8, 1));
        for (int32_t i = 0; i < start; ++i) {
            double v = 100 + i;
            XAR_APPEND(&xa, 1, &v);
        }
        // Append until the append itself has to grow the block, each time from element 0.
        int16_t reloc = shape_of(xa).reloc;
        int32_t count = start;
        // Appends while there is room leave reloc alone. The one that finds the block full changes
        // it and ends the loop, so the last element was copied during a relocation.
        while (shape_of(xa).reloc == reloc) {
            XAR_APPEND(&xa, 1, &xa[0]);
            ++count;
        }
        EXPECT_EQ(xa[count - 1], 100.0) << start;
        // Two objects from the last one: the second lies past the elements in use and reads as zero.
        void* last = &xa[count - 1];
        XAR_APPEND(&xa, 2, last);
        EXPECT_EQ(xa[count], 100.0);
        EXPECT_EQ(xa[count + 1], 0.0);
        XAR_FREE(&xa);
    }
}

TEST(XarrayCoreTest, TheApplicationsUse) {
    // As the sorting of listed items uses them: count 0, extension 1, one value at a time from a variable, direct reads.
    int32_t* ints = nullptr;
    ints = static_cast<int32_t*>(XAR_ALLOC(0, sizeof(int32_t), 1));
    for (int32_t i = 0; i < 1000; ++i) XAR_APPEND(&ints, 1, &i);
    ASSERT_EQ(XAR_COUNT(&ints), 1000);
    for (int32_t i = 0; i < 1000; ++i) ASSERT_EQ(ints[i], i);
    XAR_FREE(&ints);
}

// An append of one object whose size the call knows (an xarray held as T*, one T from a T) goes the
// inline way while the xarray holds objects of that size and has room; every other append, and that
// one when the xarray must grow, goes the out-of-line way. Each story below is played both through
// the typed call and through the untyped one, and must leave the same block after every append.
struct Record {
    // 8 + 4 + 12 bytes leave no padding, so a comparison of whole blocks sees only stored values.
    double x;
    int32_t id;
    char tag[12];
};

template <class T>
void* append_one(bool typed, T** xa, const T* source) {
    // T** tells the call the object size. The casts to void* below hide it, which forces the
    // out-of-line way for the same append.
    if (typed) return XAR_APPEND(xa, 1, source);
    return XAR_APPEND(static_cast<void*>(xa), 1, static_cast<const void*>(source));
}

// The whole block after each append, where each append's result points (by element index) and the
// count it left.
struct Trace {
    // Copies of bytes, not pointers: the two runs use different blocks, and only their contents
    // can be compared.
    std::vector<std::vector<unsigned char>> blocks;
    std::vector<std::ptrdiff_t> results;
    std::vector<int32_t> counts;
    bool operator==(const Trace&) const = default;
};
template <class T>
void note(Trace& trace, T* xa, void* result, int32_t object_size) {
    xar::View v = view_of(xa);
    trace.blocks.emplace_back(v.block, v.block + v.units * 8);
    // A null result is noted as -1. Otherwise the byte offset is divided by the object's real
    // size, since T may be smaller: for 3-byte objects held as char*, offset 6 is index 2.
    trace.results.push_back(result == nullptr ? -1 : (static_cast<unsigned char*>(result) - v.elements) / object_size);
    trace.counts.push_back(v.count);
}

// play is called once for each way of appending, so a story must depend on nothing but its
// argument, or the two traces could differ for another reason.
struct PathCase {
    const char* what;
    Trace (*play)(bool typed);
};

const PathCase kPathCases[] = {
    {"doubles into an xarray created empty, growing on the way",
     [](bool typed) {
         Trace t;
         auto* xa = static_cast<double*>(XAR_ALLOC(0, sizeof(double), 1));
         for (int i = 0; i < 40; ++i) {
             double v = i * 1.5;
             note(t, xa, append_one(typed, &xa, &v), 8);
         }
         XAR_FREE(&xa);
         return t;
     }},
    {"integers with extension 10, into a block kept after shrinking to 0",
     [](bool typed) {
         Trace t;
         auto* xa = static_cast<int32_t*>(XAR_ALLOC(0, sizeof(int32_t), 10));
         for (int32_t round = 0; round < 2; ++round) {
             // Does nothing in the first round. In the second it empties the xarray but keeps the
             // grown block, so those 25 appends find room already there.
             XAR_RESIZE(&xa, 0);
             for (int32_t i = 0; i < 25; ++i) note(t, xa, append_one(typed, &xa, &i), 4);
         }
         XAR_FREE(&xa);
         return t;
     }},
    {"records of 24 bytes",
     [](bool typed) {
         Trace t;
         auto* xa = static_cast<Record*>(XAR_ALLOC(0, sizeof(Record), 2));
         for (int32_t i = 0; i < 12; ++i) {
             Record r;
             std::memset(&r, 0, sizeof r);
             r = {i * 0.25, i, "record"};
             note(t, xa, append_one(typed, &xa, &r), sizeof(Record));
         }
         XAR_FREE(&xa);
         return t;
     }},
    {"3-byte objects held as char*: the call's size is not the xarray's",
     [](bool typed) {
         Trace t;
         auto* xa = static_cast<char*>(XAR_ALLOC(0, 3, 1));
         for (int i = 0; i < 10; ++i) {
             const char three[3] = {static_cast<char>(i), 'a', 'b'};
             note(t, xa, append_one(typed, &xa, three), 3);
         }
         XAR_FREE(&xa);
         return t;
     }},
    {"an object of the xarray's own, with room and when it must grow",
     [](bool typed) {
         Trace t;
         auto* xa = static_cast<double*>(XAR_ALLOC(4, sizeof(double), 3));
         // Element 1 stays 0, so the sources alternate between 42 and 0 and a copy from the wrong
         // place would show.
         xa[0] = 42;
         for (int i = 0; i < 8; ++i) note(t, xa, append_one(typed, &xa, &xa[i % 2]), 8);
         XAR_FREE(&xa);
         return t;
     }},
    {"no source: zero objects",
     [](bool typed) {
         Trace t;
         auto* xa = static_cast<double*>(XAR_ALLOC(0, sizeof(double), 1));
         double v = 7;
         // Sources alternate between null and 7, so a zero object and a copied one follow each
         // other on both ways.
         for (int i = 0; i < 6; ++i) {
             note(t, xa, append_one<double>(typed, &xa, i % 2 == 0 ? nullptr : &v), 8);
         }
         XAR_FREE(&xa);
         return t;
     }},
};

TEST(XarrayAppendPathsTest, TypedAndUntypedAppendsLeaveTheSameBlocks) {
    for (const PathCase& c : kPathCases) {
        SCOPED_TRACE(c.what);
        Trace typed = c.play(true);
        Trace untyped = c.play(false);
        // Two empty traces would compare equal, so this makes sure that the story recorded
        // something.
        ASSERT_FALSE(typed.blocks.empty());
        EXPECT_TRUE(typed == untyped);
        // Each append returned the object it added, the last one counted.
        for (std::size_t i = 0; i < typed.counts.size(); ++i) EXPECT_EQ(typed.results[i], typed.counts[i] - 1) << i;
    }
}

TEST(XarrayCoreTest, GuardsFollowTheBlockThroughRelocations) {
    auto* xa = static_cast<char*>(XAR_ALLOC(0, 3, 1));
    // Three bytes do not divide the 8-byte units of a block, so the element area can end in bytes
    // that belong to no object. The inner loop covers those as well as the unused objects.
    for (int i = 0; i < 500; ++i) {
        char three[3] = {static_cast<char>(i), 1, 2};
        XAR_APPEND(&xa, 1, three);
        xar::View v = view_of(xa);
        ASSERT_EQ(v.count, i + 1);
        // Every byte past the elements in use is zero.
        for (int32_t b = v.count * 3; b < xar::area_bytes(v); ++b) ASSERT_EQ(xa[b], 0) << i << " " << b;
    }
    XAR_FREE(&xa);
}

TEST(XarrayCoreTest, PreRelocFollowsTheFactors) {
    auto* xa = XAR_ALLOC(0, 16, 10);
    // XAR_PRE_RELOC takes the xarray itself, not the address of its pointer, and foretells the
    // capacity after adding that many objects without growing anything. The starting capacity is
    // 1, so one step of 10 gives 11.
    EXPECT_EQ(XAR_PRE_RELOC(xa, 1), 11);
    EXPECT_EQ(XAR_PRE_RELOC(xa, 25), 31);  // 25 rounded up to whole steps of 10
    XAR_FREE(&xa);

    // Extension 100, full before each relocation: the capacity grows by 100 x the factor for k
    // relocations so far (k = 1 before the first), + 0.1, truncated. Past the fourth the factor is
    // 2.0 x 1.15^(k-4): 2.3, 2.645, 3.04175, 3.4980125, 4.0227..., 4.6261...
    const int32_t steps[] = {100, 130, 160, 200, 230, 264, 304, 349, 402, 462};
    xa = XAR_ALLOC(1, 16, 100);
    for (int32_t k = 1; k <= 10; ++k) {
        SCOPED_TRACE(k);
        int32_t capacity = xar::capacity(view_of(xa));
        // Fills the block to its capacity, so that a single further object needs a relocation.
        // Pass 1 goes from 1 to 101, pass 2 to 231. The forecast is checked first, then the
        // capacity that XAR_EXTEND really reaches.
        XAR_RESIZE(&xa, capacity);
        ASSERT_EQ(view_of(xa).reloc, -k);
        EXPECT_EQ(XAR_PRE_RELOC(xa, 1), capacity + steps[k - 1]);
        XAR_EXTEND(&xa, 1);
        EXPECT_EQ(xar::capacity(view_of(xa)), capacity + steps[k - 1]);
    }
    XAR_FREE(&xa);
}

// Both switches act on the whole process and are set back to 0 here, or the xarrays of later tests
// would grow differently.
TEST(XarraySwitchesTest, IgnoreExtensionAndRelocationCount) {
    xar_set_ignore_ext(1);
    EXPECT_EQ(xar_get_ignore_ext(), 1);
    void* xa = XAR_ALLOC(0, 16, 10);
    int32_t ext = 0;
    XAR_PARAMS(&xa, nullptr, &ext, nullptr, nullptr);
    // The extension of 10 is replaced by 1, and that is not raised to 2 as a 1 passed by the
    // caller would be.
    EXPECT_EQ(ext, 1);
    xar_set_ignore_ext(0);
    XAR_FREE(&xa);

    // This switch holds the growth factor at 1, though relocations are still counted. With the
    // usual factors the same 40 elements would go through 1, 11, 24 and 40 and end at a reloc of
    // -4.
    xar_set_ignore_reloc_cnt(1);
    EXPECT_EQ(xar_get_ignore_reloc_cnt(), 1);
    xa = XAR_ALLOC(0, 16, 10);
    int16_t reloc = 0;
    for (int i = 0; i < 40; ++i) {
        XAR_EXTEND(&xa, 1);
        reloc = view_of(xa).reloc;
    }
    // Steps of 10 every time: 1, 11, 21, 31, 41.
    EXPECT_EQ(reloc, -5);
    EXPECT_EQ(xar::capacity(view_of(xa)), 41);
    xar_set_ignore_reloc_cnt(0);
    EXPECT_EQ(xar_get_ignore_reloc_cnt(), 0);
    XAR_FREE(&xa);
}

}  // namespace
