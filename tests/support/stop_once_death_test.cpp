// A serious stop is the last thing the add-in does: with the language table alive, whose release
// goes through the memory manager, the stop is still written once and the exit code is 2.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <kelmar/language.hpp>
#include <kelmar/memory.hpp>

#include "runtime/platform/heap.h"
#include "runtime/support/memory_layout.h"
#include "runtime/support/memory_settings.h"
#include "tests/common/death.h"
#include "tests/support/language_fixture.h"

namespace {

using testutil::exact;

using testutil::kFatal;
using testutil::kOutOfMemory;

// The heap block that holds the language table, built here if it does not exist yet.
unsigned char* language_table_block() {
    // The name of the first record lies at the start of the table's elements, 8 bytes into its block.
    auto* elements = reinterpret_cast<unsigned char*>(const_cast<char*>(lang_name_by_index(kLangEnglish)));
    return mem::block_of(elements - 8);
}

// The block after the table on the chain has its previous link pointing elsewhere; releasing it is the
// stop, and so would be releasing the table.
void break_the_link_after_the_table() {
    testutil::log_to_stderr();
    mem_settings()->clumps_disabled = 1;
    unsigned char* table = language_table_block();
    auto* after = static_cast<unsigned char*>(getmem(16, 0));
    auto* elsewhere = static_cast<unsigned char*>(getmem(16, 0));
    if (mem::next_of(table) != mem::block_of(after)) {
        std::fprintf(stderr, "the table is not the last block\n");
        std::_Exit(3);
    }
    unsigned char* wrong = mem::block_of(elsewhere);
    std::memcpy(mem::block_of(after) + offsetof(mem::BlockHead, prev), &wrong, sizeof wrong);
    rlsmem(after);
}

TEST(StopOnceDeathTest, ABrokenLinkBesideTheLanguageTableStopsOnce) {
    EXPECT_EXIT(break_the_link_after_the_table(), testing::ExitedWithCode(2),
                exact(std::string("rlsmem:  memory chain is corrupt\n") + kFatal));
}

// The heap refuses while a language file grows the table: the table's old trailer is already cleared
// for the move, so a later release of the table would find it invalid.
TEST(StopOnceDeathTest, NoMemoryWhileALanguageFileGrowsTheTableStopsOnce) {
    langtest::TempDir dir;
    std::string path = dir.path() + "/kel_i18n.res";
    {
        std::ofstream file(path);
        file << "[LOCALE]\n{WINDOWS}\n";
        for (int i = 0; i < 100; ++i) file << "JAPANESE ja" << i << "\n";
        file << "}\n";
    }
    auto act = [&] {
        testutil::log_to_stderr();
        mem_settings()->clumps_disabled = 1;
        language_table_block();
        platform_heap_fail_after(0);
        langLoadExtTbl(path.c_str(), 1);
    };
    EXPECT_EXIT(act(), testing::ExitedWithCode(2), exact(std::string(kOutOfMemory) + kFatal));
}

}  // namespace
