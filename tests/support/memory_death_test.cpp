// Serious stops of the memory manager, and requests that find no memory.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <kelmar/memory.hpp>
#include <kelmar/memory_clumps.hpp>
#include <kelmar/xarray_core.hpp>

#include "runtime/diagnostics.h"
#include "runtime/platform/heap.h"
#include "runtime/support/memory_layout.h"
#include "runtime/support/memory_settings.h"
#include "tests/common/death.h"

namespace {

using testutil::exact;

using testutil::kFatal;
using testutil::kOutOfMemory;

// Builds the whole expected log text, because `exact` compares everything the child prints. For
// "rlsmem" and "invalid clump" it gives "rlsmem:  invalid clump", with two spaces after the colon,
// a newline and then the fatal text.
std::string stop_line(const std::string& name, const std::string& text) { return name + ":  " + text + "\n" + kFatal; }

// Runs inside the child of an EXPECT_EXIT, so the changed setting ends with that process. With
// clumps disabled even small requests become general blocks, which carry the chain links these
// tests damage.
void general_only() {
    testutil::log_to_stderr();
    mem_settings()->clumps_disabled = 1;
}

// Three blocks a, b, c on the chain; b's previous link is made to point at c.
void* chain_with_broken_link() {
    general_only();
    auto* a = static_cast<unsigned char*>(getmem(16, 0));
    auto* b = static_cast<unsigned char*>(getmem(16, 0));
    auto* c = static_cast<unsigned char*>(getmem(16, 0));
    (void)a;
    // The rightful previous block of b is a. Pointing at c keeps the link non-null and inside a
    // live block, so what gives it away is that it disagrees with the chain.
    unsigned char* c_block = mem::block_of(c);
    std::memcpy(mem::block_of(b) + offsetof(mem::BlockHead, prev), &c_block, sizeof c_block);
    return b;
}

// The damaged chain is built in the argument, so in the child. On the relocation path the stop
// carries the name manage_memory, not relocmem.
TEST(MemoryDeathTest, ABrokenChainIsTheSeriousStop) {
    EXPECT_EXIT(rlsmem(chain_with_broken_link()), testing::ExitedWithCode(2),
                exact(stop_line("rlsmem", "memory chain is corrupt")));
    EXPECT_EXIT(relocmem(chain_with_broken_link(), 100, 0), testing::ExitedWithCode(2),
                exact(stop_line("manage_memory", "memory chain is corrupt")));
}

TEST(MemoryDeathTest, ABlockWithoutPreviousMustBeTheFirst) {
    auto act = [] {
        general_only();
        // This earlier block makes b the second on the chain. A null previous link would be right
        // only for the first one.
        getmem(8, 0);
        auto* b = static_cast<unsigned char*>(getmem(8, 0));
        unsigned char* none = nullptr;
        std::memcpy(mem::block_of(b) + offsetof(mem::BlockHead, prev), &none, sizeof none);
        rlsmem(b);
    };
    EXPECT_EXIT(act(), testing::ExitedWithCode(2), exact(stop_line("rlsmem", "memory chain is corrupt")));
}

// Objects in a clump have no chain links. Releasing and relocating find the clump through the slot
// before the object and compare the clump's self pointer, and each path stops under its own name.
TEST(MemoryDeathTest, AClumpWhoseSelfPointerDoesNotMatch) {
    auto act = [](bool relocate) {
        testutil::log_to_stderr();
        mem_settings()->auto_clumps = 1;
        getmem(40, 0);  // keeps the clump alive
        auto* object = static_cast<unsigned char*>(getmem(40, 0));
        auto slot = mem::load<mem::SlotHead>(object - 8);
        // The slot head lies 8 bytes before the object and holds its distance from the clump start
        // in units of 8 bytes. An offset of 10 would put the clump 80 bytes before the slot.
        unsigned char* clump = object - 8 - slot.offset * 8u;
        unsigned char* wrong = clump + 8;
        std::memcpy(clump + offsetof(mem::ClumpHead, self), &wrong, sizeof wrong);
        if (relocate) {
            relocmem(object, 80, 0);
        } else {
            rlsmem(object);
        }
    };
    EXPECT_EXIT(act(false), testing::ExitedWithCode(2), exact(stop_line("rlsmem_clump", "invalid clump")));
    EXPECT_EXIT(act(true), testing::ExitedWithCode(2), exact(stop_line("relocmem_clump", "invalid clump")));
}

// Each case breaks one rule: a negative size, a row with object size 0, an unknown kind 7, and a
// row index equal to the limit, one past the last possible row.
TEST(MemoryDeathTest, InvalidRequests) {
    EXPECT_EXIT((testutil::log_to_stderr(), getmem(-1, 0)), testing::ExitedWithCode(2),
                exact(stop_line("getmem", "invalid request")));
    EXPECT_EXIT((general_only(), relocmem(getmem(8, 0), -5, 0)), testing::ExitedWithCode(2),
                exact(stop_line("relocmem", "invalid request")));
    EXPECT_EXIT((testutil::log_to_stderr(), clump_register("x", 0, CLUMP_KIND_STANDARD)), testing::ExitedWithCode(2),
                exact(stop_line("clump_register", "invalid request")));
    EXPECT_EXIT((testutil::log_to_stderr(), clump_register("x", 8, 7)), testing::ExitedWithCode(2),
                exact(stop_line("clump_register", "invalid request")));
    EXPECT_EXIT((testutil::log_to_stderr(), clump_getmem(CLUMP_MAX_ROWS, 0)), testing::ExitedWithCode(2),
                exact(stop_line("clump_getmem", "invalid request")));
}

// A request that finds no memory never goes on as if it had a block: the two log lines, the memory-error
// path (the registered handler gets "Memory error."), then the fatal stop.
void handler(const char* text) { std::fprintf(stderr, "handler: %s\n", text); }

// The plain function pointer works because none of the lambdas captures anything; a case that
// needs outside state would not convert.
struct HeapFailure {
    const char* what;
    void (*act)();
};

TEST(MemoryDeathTest, ARequestThatFindsNoMemoryEndsInTheFatalStop) {
    const HeapFailure cases[] = {
        {"getmem", [] { platform_heap_fail_after(0); getmem(100, 0); }},
        {"relocmem that resizes", [] { void* p = getmem(100, 0); platform_heap_fail_after(0); relocmem(p, 200000, 0); }},
        {"relocmem that always moves", [] { mem_settings()->always_move = 1; void* p = getmem(100, 0);
                                            // The heap is told to fail only after the first block
                                            // exists, so the failure hits the relocation itself.
                                            // Going from 100 to 50 bytes is a shrink, and it needs
                                            // new memory only because blocks must always move
                                            // here.
                                            platform_heap_fail_after(0); relocmem(p, 50, 0); }},
        {"a new clump", [] { mem_settings()->clumps_disabled = 0; mem_settings()->auto_clumps = 1;
                             // The loop calls general_only before each case, so clumps have to be
                             // switched on again, or this would only repeat the getmem case.
                             platform_heap_fail_after(0); getmem(24, 0); }},
        {"XAR_ALLOC", [] { platform_heap_fail_after(0); XAR_ALLOC(10, 8, 1); }},
        {"XAR_APPEND that grows", [] { void* xa = XAR_ALLOC(0, 8, 1); double v = 1;
                                       // The first append runs while the heap still works; the
                                       // refusal is armed just before the second, which has to
                                       // grow the array.
                                       XAR_APPEND(&xa, 1, &v); platform_heap_fail_after(0); XAR_APPEND(&xa, 1, &v); }},
    };
    for (const HeapFailure& c : cases) {
        SCOPED_TRACE(c.what);
        // The handler is registered in the child, before the failing request. Its line must stand
        // between the out-of-memory lines and the fatal text, which fixes the order of the steps
        // as well as their output.
        EXPECT_EXIT((general_only(), error_handler_register(handler), c.act()), testing::ExitedWithCode(2),
                    exact(std::string(kOutOfMemory) + "handler: Memory error.\n" + kFatal));
    }
}

// The argument is the number of allocations still allowed: 1 lets a through and refuses b, and -1
// ends the refusals. This test runs in the test process itself, so the reset must come before
// anything later needs the heap.
TEST(MemoryHeapTest, TheHeapFailsOnlyWhereTold) {
    platform_heap_fail_after(1);
    void* a = platform_heap_alloc(10);
    void* b = platform_heap_alloc(10);
    platform_heap_fail_after(-1);
    void* c = platform_heap_alloc(10);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_NE(c, nullptr);
    platform_heap_free(a);
    platform_heap_free(c);
}

}  // namespace
