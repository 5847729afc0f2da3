// The debug switch: read once, at the first XAR_ALLOC, from the presence of DEBUG_XAR.
#include <gtest/gtest.h>

#include <cstdlib>

#include "runtime/support/xarray_core.h"
#include "runtime/support/xarray_layout.h"
#include "tests/common/death.h"

namespace {

// In a child, as if no XAR_ALLOC had been made yet in the process.
int32_t first_block_bytes(const char* debug_xar) {
    xar::debug_switch_forget();
    if (debug_xar != nullptr) {
        setenv("DEBUG_XAR", debug_xar, 1);
    } else {
        unsetenv("DEBUG_XAR");
    }
    void* xa = XAR_ALLOC(0, 8, 1);
    xar::View v{};
    xar::read(static_cast<unsigned char*>(xa), &v);
    return static_cast<int32_t>(v.units * 8) * 100 + xar::capacity(v);
}

void check(const char* debug_xar, int32_t want_bytes, int32_t want_capacity) {
    std::exit(first_block_bytes(debug_xar) == want_bytes * 100 + want_capacity ? 0 : 1);
}

TEST(XarrayDebugSwitchTest, DebugXarGivesASixteenByteBlockOfCapacityZero) {
    EXPECT_EXIT(check("", 16, 0), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(check("0", 16, 0), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(check(nullptr, 24, 1), testing::ExitedWithCode(0), "");
}

TEST(XarrayDebugSwitchTest, ReadOnceOnly) {
    auto act = [] {
        xar::debug_switch_forget();
        setenv("DEBUG_XAR", "1", 1);
        void* a = XAR_ALLOC(0, 8, 1);
        unsetenv("DEBUG_XAR");
        void* b = XAR_ALLOC(0, 8, 1);  // still on
        xar::View va{}, vb{};
        xar::read(static_cast<unsigned char*>(a), &va);
        xar::read(static_cast<unsigned char*>(b), &vb);
        // The first append relocates at once and still works.
        double v = 3;
        XAR_APPEND(&b, 1, &v);
        std::exit(va.units == 2 && vb.units == 2 && XAR_COUNT(&b) == 1 && static_cast<double*>(b)[0] == 3 ? 0 : 1);
    };
    EXPECT_EXIT(act(), testing::ExitedWithCode(0), "");
}

}  // namespace
