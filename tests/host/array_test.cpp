// Host arrays through the table: addressed by their first element, moving on add and remove with
// the caller's variable following, and stale or foreign addresses refused rather than followed.
#include "tests/host/host_test_util.h"

namespace {

using namespace hosttest;

// Exercises the host's array calls by name through the call table and checks both the returned
// status and the memory behind the handle. A handle is the address of the first element, so this
// helper asks the host for the size and then reads the elements directly. It suits arrays of
// 4-byte elements only, and a refused size leaves n at -1, which reads as empty. Calls that may
// move an array take the address of the caller's variable, which must be used afresh after each of
// them.
std::vector<int32_t> contents(HostUnderTest& t, KelArray a) {
    int32_t n = -1;
    EXPECT_EQ(t.call("KelArraySizeGet", a, &n), KEL_TK_NO_ERROR);
    const int32_t* p = static_cast<const int32_t*>(a);
    return std::vector<int32_t>(p, p + std::max(n, 0));
}

TEST(HostArrays, AddAndRemoveMoveTheArrayAndTheVariableFollows) {
    HostUnderTest t;
    KelArray a = nullptr;
    ASSERT_EQ(t.call("KelArrayAlloc", 2, 4, 1, &a), KEL_TK_NO_ERROR);
    EXPECT_EQ(contents(t, a), (std::vector<int32_t>{0, 0})) << "elements start zeroed";
    // Keeps the address from before the growth, to be tried once it is stale.
    KelArray first = a;
    int32_t values[] = {7, 8, 9};
    // Index -1 appends: two zeros become 0, 0, 7, 8, 9.
    ASSERT_EQ(t.call("KelArrayObjectAdd", &a, -1, 3, values), KEL_TK_NO_ERROR);
    EXPECT_NE(a, first) << "growing moved the array";
    // Checked before the next allocation, which the heap may place at the freed address.
    int32_t n = 0;
    EXPECT_EQ(t.call("KelArraySizeGet", first, &n), KEL_TK_INVALID_PTR) << "the old address is stale";
    // Inserts one 9 before index 1, pushing the later elements up.
    ASSERT_EQ(t.call("KelArrayObjectAdd", &a, 1, 1, &values[2]), KEL_TK_NO_ERROR);
    EXPECT_EQ(contents(t, a), (std::vector<int32_t>{0, 9, 0, 7, 8, 9}));
    // Drops elements 0 to 4 of six, leaving the final 9.
    ASSERT_EQ(t.call("KelArrayObjectRemove", &a, 0, 5), KEL_TK_NO_ERROR);
    EXPECT_EQ(contents(t, a), (std::vector<int32_t>{9}));
    ASSERT_EQ(t.call("KelArrayFree", &a), KEL_TK_NO_ERROR);
    EXPECT_EQ(a, nullptr);
    // Shows that the moves left no earlier block registered as live.
    EXPECT_EQ(t.host().arrays.live(), 0u);
}

TEST(HostArrays, ElementsFromInsideTheArrayItselfSurviveTheMove) {
    HostUnderTest t;
    KelArray a = nullptr;
    ASSERT_EQ(t.call("KelArrayAlloc", 0, 8, 1, &a), KEL_TK_NO_ERROR);
    int64_t v[] = {1, 2};
    ASSERT_EQ(t.call("KelArrayObjectAdd", &a, -1, 2, v), KEL_TK_NO_ERROR);
    // The source is the array being grown. Its elements have to be copied before the old block
    // goes, or the insert would read freed memory.
    ASSERT_EQ(t.call("KelArrayObjectAdd", &a, 0, 2, a), KEL_TK_NO_ERROR);
    int32_t n = 0;
    t.call("KelArraySizeGet", a, &n);
    ASSERT_EQ(n, 4);
    // Read from the variable after the last add, since that call may have changed it. The contents
    // helper does not fit these 8-byte elements.
    const int64_t* p = static_cast<const int64_t*>(a);
    EXPECT_EQ(std::vector<int64_t>(p, p + 4), (std::vector<int64_t>{1, 2, 1, 2}));
    t.call("KelArrayFree", &a);
}

TEST(HostArrays, BadAddressesAndRangesAreRefused) {
    HostUnderTest t;
    KelArray a = nullptr;
    ASSERT_EQ(t.call("KelArrayAlloc", 3, 4, 2, &a), KEL_TK_NO_ERROR);
    int32_t local[4] = {};
    KelArray foreign = local;
    KelArray freed = nullptr;
    t.call("KelArrayAlloc", 1, 4, 1, &freed);
    // A successful free sets its variable to null, so a second copy is needed to hold the stale
    // address.
    KelArray kept = freed;
    t.call("KelArrayFree", &freed);
    int32_t n = 0, x = 1;
    // The calls run while the table is being filled, row by row, so their order counts: kept must
    // still hold the freed address in the early rows, before it serves as the output variable of
    // the refused allocations.
    struct Case {
        const char* what;
        int32_t status;
        int32_t expected;
    } cases[] = {
        {"size of a foreign address", t.call("KelArraySizeGet", foreign, &n), KEL_TK_INVALID_PTR},
        {"size of a freed array", t.call("KelArraySizeGet", kept, &n), KEL_TK_INVALID_PTR},
        {"free of a freed array", t.call("KelArrayFree", &kept), KEL_TK_INVALID_PTR},
        {"add to a foreign address", t.call("KelArrayObjectAdd", &foreign, -1, 1, &x), KEL_TK_INVALID_PTR},
        {"add past the end", t.call("KelArrayObjectAdd", &a, 4, 1, &x), KEL_TK_BAD_INPUTS},
        {"add a negative count", t.call("KelArrayObjectAdd", &a, -1, -1, &x), KEL_TK_BAD_INPUTS},
        {"add from null", t.call("KelArrayObjectAdd", &a, -1, 1, nullptr), KEL_TK_BAD_INPUTS},
        {"remove past the end", t.call("KelArrayObjectRemove", &a, 2, 2), KEL_TK_BAD_INPUTS},
        {"remove a negative index", t.call("KelArrayObjectRemove", &a, -1, 1), KEL_TK_BAD_INPUTS},
        {"alloc of size 0 elements", t.call("KelArrayAlloc", 1, 0, 1, &kept), KEL_TK_BAD_INPUTS},
        {"alloc beyond the limit", t.call("KelArrayAlloc", 0x7FFFFFFF, 64, 1, &kept), KEL_TK_OUT_OF_MEMORY},
        {"null variable", t.call("KelArrayFree", static_cast<KelArray*>(nullptr)), KEL_TK_BAD_INPUTS},
    };
    for (const Case& c : cases) EXPECT_EQ(c.status, c.expected) << c.what;
    EXPECT_EQ(foreign, static_cast<KelArray>(local)) << "a refused call leaves the variable alone";
    EXPECT_TRUE(t.transcript_has("error KelArraySizeGet: the array is not a live host array (KEL_TK_INVALID_PTR)"));
    // Array a has three elements, so adding at 4 and removing two from 2 both reach outside it.
    EXPECT_EQ(contents(t, a), (std::vector<int32_t>{0, 0, 0})) << "refused calls changed nothing";
    t.call("KelArrayFree", &a);
}

}  // namespace
