// Pointer and structure xarrays.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include <kelmar/memory.hpp>
#include <kelmar/xarray.hpp>

#include "runtime/support/memory_stats.h"

namespace {

// Checks xarrays whose elements own memory: pointers to getmem blocks, and Named records with an
// owned name. Block counts taken before and after a step show what was released, and the global
// counters, set to 0 before use, show how often a callback ran. destroy only counts, so a release
// seen beside it is the xarray call's own, while free_named releases the name itself. Most tests
// note blocks() at the start and must come back to that number, so a leak fails them.
int g_destroyed = 0;
int g_made = 0;
void destroy(void*) { ++g_destroyed; }
void* make_block(void*) {
    ++g_made;
    auto* p = static_cast<int32_t*>(getmem(4, 0));
    *p = 42;
    return p;
}
// Dereferences its argument, so xar_ptr_map_copy must not call it for a null element.
void* twice(void* object) {
    auto* p = static_cast<int32_t*>(getmem(4, 0));
    *p = 2 * *static_cast<int32_t*>(object);
    return p;
}

int32_t blocks() {
    mem_stats s{};
    mem_stats_get(&s);
    return s.blocks;
}

int32_t** pointers(std::initializer_list<int32_t> values) {
    int32_t** xa = nullptr;
    xa = static_cast<int32_t**>(XAR_ALLOC(0, XAR_PTR_SIZE, 1));
    for (int32_t v : values) {
        auto* p = static_cast<int32_t*>(getmem(4, 0));
        *p = v;
        // Appends the pointer itself; whoever uses the xarray has to release the block later.
        XAR_APPEND(&xa, 1, &p);
    }
    return xa;
}

TEST(XarrayPointerTest, AllocOrResizeCreatesAndReleases) {
    int32_t base = blocks();
    int32_t** xa = nullptr;
    g_made = g_destroyed = 0;
    xar_ptr_alloc_or_resize(&xa, 3, 1, make_block, nullptr);
    EXPECT_EQ(g_made, 3);
    EXPECT_EQ(*xa[2], 42);
    // Three objects and the xarray itself make 4 blocks.
    EXPECT_EQ(blocks(), base + 4);
    xar_ptr_alloc_or_resize(&xa, 1, 1, nullptr, destroy);
    // Two dropped (destroyed and released), then the callback on the one kept.
    EXPECT_EQ(g_destroyed, 3);
    EXPECT_EQ(XAR_COUNT(&xa), 1);
    EXPECT_EQ(blocks(), base + 2);
    EXPECT_EQ(xar_ptr_alloc_or_resize(nullptr, 1, 1, nullptr, nullptr), nullptr);  // fatal-banner report
    xar_ptr_release_and_free(&xa);
    EXPECT_EQ(xa, nullptr);
    EXPECT_EQ(blocks(), base);
}

TEST(XarrayPointerTest, FreeClearAndRanges) {
    int32_t base = blocks();
    int32_t** xa = pointers({1, 2, 3, 4, 5});
    // Releases the block and leaves a null element, so that the calls below have a hole to skip.
    xa[1] = (rlsmem(xa[1]), nullptr);
    g_destroyed = 0;
    xar_ptr_free_offsprings(&xa, destroy);
    EXPECT_EQ(g_destroyed, 4);
    // The callback releases nothing: 4 objects and the xarray remain.
    EXPECT_EQ(blocks(), base + 5);
    xar_ptr_release_range(&xa, 0, 3);  // releases 1 and 3, skips the null
    EXPECT_EQ(XAR_COUNT(&xa), 2);
    EXPECT_EQ(*xa[0], 4);
    EXPECT_EQ(blocks(), base + 3);
    // Keeps the pointer, because the next call drops the element without releasing its block,
    // which would otherwise leak.
    int32_t* kept = xa[0];
    xar_ptr_remove_range(&xa, 0, 1, destroy);  // callback only, no release
    EXPECT_EQ(blocks(), base + 3);
    rlsmem(kept);
    xar_ptr_release_all(&xa);
    EXPECT_EQ(XAR_COUNT(&xa), 0);
    EXPECT_NE(xa, nullptr);
    EXPECT_EQ(blocks(), base + 1);
    xar_ptr_free(&xa, destroy);
    EXPECT_EQ(xa, nullptr);
    EXPECT_EQ(blocks(), base);

    int32_t** ys = pointers({1, 2});
    g_destroyed = 0;
    xar_ptr_free(&ys, destroy);  // each element gets the callback and is released
    EXPECT_EQ(g_destroyed, 2);
    EXPECT_EQ(blocks(), base);
}

TEST(XarrayPointerTest, MapCopyAndCopyObjects) {
    int32_t base = blocks();
    int32_t** xa = pointers({1, 2, 3});
    xa[1] = (rlsmem(xa[1]), nullptr);
    int32_t** mapped = nullptr;
    xar_ptr_map_copy(xa, twice, &mapped);
    ASSERT_EQ(XAR_COUNT(&mapped), 3);
    EXPECT_EQ(*mapped[0], 2);
    EXPECT_EQ(mapped[1], nullptr);
    EXPECT_EQ(*mapped[2], 6);
    int32_t** copies = nullptr;
    xar_ptr_copy_objects(xa, 4, &copies);
    EXPECT_NE(copies[0], xa[0]);
    EXPECT_EQ(*copies[0], 1);
    EXPECT_EQ(copies[1], nullptr);
    EXPECT_EQ(*copies[2], 3);
    for (int32_t*** p : {&xa, &mapped, &copies}) xar_ptr_release_and_free(p);
    EXPECT_EQ(blocks(), base);
}

struct Named {
    char* name;  // owned, from getmem
    int32_t value;
};
int g_freed = 0;
void free_named(void* element) {
    ++g_freed;
    auto* n = static_cast<Named*>(element);
    rlsmem(n->name);
    n->name = nullptr;
}
// Overwrites the target's name without releasing it, so the target must not own one yet. The
// length includes the terminating zero, and a null source name is not allowed, since strlen reads
// it.
void copy_named(const void* from, void* to) {
    auto* s = static_cast<const Named*>(from);
    auto* t = static_cast<Named*>(to);
    t->value = s->value;
    t->name = static_cast<char*>(str_alloc_or_copy(s->name, nullptr, static_cast<int32_t>(std::strlen(s->name) + 1)));
}

Named* named(std::initializer_list<const char*> names) {
    Named* xa = nullptr;
    int32_t i = 0;
    for (const char* n : names) {
        Named record{static_cast<char*>(str_alloc_or_copy(n, nullptr, static_cast<int32_t>(std::strlen(n) + 1))), i++};
        // The record is copied as plain bytes, so ownership of the name passes to the xarray, and
        // the local record must not release it.
        xar_alloc_or_append(&xa, 1, sizeof(Named), 1, &record);
    }
    return xa;
}

TEST(XarrayStructTest, CopyDeleteFree) {
    int32_t base = blocks();
    Named* a = named({"alpha", "beta", "gamma"});
    Named* b = named({"x"});
    g_freed = 0;
    EXPECT_EQ(xar_str_copy(&a, &b, free_named, copy_named), b);
    EXPECT_EQ(g_freed, 1);
    ASSERT_EQ(XAR_COUNT(&b), 3);
    EXPECT_STREQ(b[2].name, "gamma");
    EXPECT_NE(b[2].name, a[2].name);
    EXPECT_EQ(xar_str_copy(&a, &a, free_named, copy_named), nullptr);  // bad parameters
    Named* alias = a;
    // A second handle to the same xarray is refused too; freeing the target's elements would
    // destroy the source.
    EXPECT_EQ(xar_str_copy(&a, &alias, free_named, copy_named), nullptr);
    xar_str_delete(&b, 0, 2, free_named);
    ASSERT_EQ(XAR_COUNT(&b), 1);
    EXPECT_STREQ(b[0].name, "gamma");
    xar_str_delete(&b, 1, 1, free_named);  // past the count: reported, nothing done
    EXPECT_EQ(XAR_COUNT(&b), 1);
    EXPECT_EQ(xar_str_alloc_or_resize(&b, 2, 4, 1, free_named), nullptr);  // another size: reported
    // Grows from 1 to 2, yet the element that was there is freed as well and does not survive.
    EXPECT_NE(xar_str_alloc_or_resize(&b, 2, sizeof(Named), 1, free_named), nullptr);
    EXPECT_EQ(b[0].name, nullptr);  // freed elements read as zero
    EXPECT_EQ(b[1].name, nullptr);

    // These names are literals and must never reach free_named; copy_named gives b copies of its
    // own.
    const Named plain[2] = {{const_cast<char*>("p"), 7}, {const_cast<char*>("q"), 8}};
    EXPECT_EQ(array_to_xar_str_copy(plain, &b, 2, sizeof(Named), 1, free_named, copy_named), b);
    EXPECT_STREQ(b[1].name, "q");
    // A null source, b as its own source and a size of 0 are all refused, and b keeps its 2
    // elements.
    EXPECT_EQ(array_to_xar_str_copy(nullptr, &b, 0, sizeof(Named), 1, free_named, copy_named), nullptr);
    EXPECT_EQ(array_to_xar_str_copy(nullptr, &b, 1, sizeof(Named), 1, free_named, copy_named), nullptr);
    EXPECT_EQ(array_to_xar_str_copy(b, &b, 1, sizeof(Named), 1, free_named, copy_named), nullptr);
    EXPECT_EQ(array_to_xar_str_copy(plain, &b, 1, 0, 1, free_named, copy_named), nullptr);
    EXPECT_EQ(XAR_COUNT(&b), 2);
    xar_str_free(&a, free_named);
    xar_str_free(&b, free_named);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(blocks(), base);
}

TEST(XarrayStructTest, StrAllocOrCopy) {
    char text[] = "hello";
    // The length 6 counts the terminating zero.
    auto* copy = static_cast<char*>(str_alloc_or_copy(text, nullptr, 6));
    EXPECT_STREQ(copy, "hello");
    char target[6] = {};
    EXPECT_EQ(str_alloc_or_copy(text, target, 6), target);
    EXPECT_STREQ(target, "hello");
    EXPECT_EQ(str_alloc_or_copy(text, text, 6), nullptr);
    // 20480 bytes is the most that is taken; with a null source, as below, the block is allocated
    // without a copy.
    EXPECT_EQ(str_alloc_or_copy(text, nullptr, 20481), nullptr);
    void* big = str_alloc_or_copy(nullptr, nullptr, 20480);
    EXPECT_NE(big, nullptr);
    rlsmem(big);
    rlsmem(copy);
}

}  // namespace
