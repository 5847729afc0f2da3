// The debug switch: read once, at the first XAR_ALLOC, from the presence of DEBUG_XAR.
#include <gtest/gtest.h>

#include <cstdlib>

#include <kelmar/xarray_core.hpp>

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

// The first XAR_ALLOC of the process reads DEBUG_XAR, whatever its count; later changes of the
// variable have no effect.
struct OnceCase {
    const char* what;
    int32_t first_count;  // of the first XAR_ALLOC
    const char* before;   // DEBUG_XAR at the first XAR_ALLOC (null: unset)
    const char* after;    // DEBUG_XAR afterwards
    uint32_t units;       // of a later XAR_ALLOC of count 0
};

void set_debug_xar(const char* value) {
    if (value != nullptr) {
        setenv("DEBUG_XAR", value, 1);
    } else {
        unsetenv("DEBUG_XAR");
    }
}

TEST(XarrayDebugSwitchTest, ReadOnceOnly) {
    const OnceCase cases[] = {
        {"on at a first XAR_ALLOC of count 0", 0, "1", nullptr, 2},
        {"on at a first XAR_ALLOC of count 3", 3, "1", nullptr, 2},
        {"off at a first XAR_ALLOC of count 3", 3, nullptr, "1", 3},
    };
    for (const OnceCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto act = [&] {
            xar::debug_switch_forget();
            set_debug_xar(c.before);
            void* a = XAR_ALLOC(c.first_count, 8, 1);
            set_debug_xar(c.after);
            void* b = XAR_ALLOC(0, 8, 1);
            xar::View va{}, vb{};
            bool read = xar::read(static_cast<unsigned char*>(a), &va) && xar::read(static_cast<unsigned char*>(b), &vb);
            // The first append works also when it must relocate at once.
            double v = 3;
            XAR_APPEND(&b, 1, &v);
            std::exit(read && va.count == c.first_count && vb.units == c.units && XAR_COUNT(&b) == 1 &&
                              static_cast<double*>(b)[0] == 3
                          ? 0
                          : 1);
        };
        EXPECT_EXIT(act(), testing::ExitedWithCode(0), "");
    }
}

// With no initial room, the first append relocates also when the call knows the object's size.
TEST(XarrayDebugSwitchTest, TheFirstTypedAppendRelocates) {
    auto act = [] {
        xar::debug_switch_forget();
        set_debug_xar("");
        auto* xa = static_cast<double*>(XAR_ALLOC(0, sizeof(double), 1));
        double v = 2.5;
        void* first = XAR_APPEND(&xa, 1, &v);
        xar::View view{};
        bool read = xar::read(reinterpret_cast<unsigned char*>(xa), &view);
        std::exit(read && view.reloc == -2 && view.count == 1 && first == xa && xa[0] == 2.5 ? 0 : 1);
    };
    EXPECT_EXIT(act(), testing::ExitedWithCode(0), "");
}

}  // namespace
