// The memory settings: load values, the environment, the report, the initialisation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <kelmar/memory.hpp>
#include <kelmar/xarray_core.hpp>

#include "runtime/support/memory_settings.h"
#include "runtime/support/memory_stats.h"
#include "runtime/support/xarray_switches.h"
#include "tests/common/death.h"

namespace {

using testutil::exact;

// Every variable the settings tests use belongs in this list, since read_with clears exactly these
// before it sets its own.
const char* const kVariables[] = {"IGNORE_XAR_EXT", "IGNORE_XAR_RELOC_CNT", "CLUMP_SIZE", "CLUMP_MODE_OFF",
                                  "AUTO_CLUMPS_ON", "FORCE_MEM_REALLOCATION"};

// In a child: the given variables set, the others unset, then the settings read.
void read_with(std::initializer_list<std::pair<const char*, const char*>> values) {
    testutil::log_to_stderr();
    // Clearing comes first so that a variable inherited from the shell cannot change a result. The
    // settings are read last, once the environment is complete.
    for (const char* name : kVariables) unsetenv(name);
    for (auto [name, value] : values) setenv(name, value, 1);
    mem_settings_read();
}

TEST(MemorySettingsTest, LoadValues) {
    // Nothing in the runtime reads the settings at start-up; every test that changes them restores them.
    const mem_settings_t* s = mem_settings();
    EXPECT_EQ(s->clumps_disabled, 0);
    EXPECT_EQ(s->auto_clumps, 0);
    EXPECT_EQ(s->clump_size, 65536);
    EXPECT_EQ(s->always_move, 0);
    EXPECT_EQ(s->keep_released, 0);
    EXPECT_EQ(xar_get_ignore_ext(), 0);
    EXPECT_EQ(xar_get_ignore_reloc_cnt(), 0);
}

// The child checks the stored values and reports them by its exit code, while the parent checks
// the printed text. The variables are set in another order than the report lists them, so the
// order of the lines belongs to the report. The changed clump size gets no line of its own.
TEST(MemorySettingsTest, TheReportListsEverySwitchThatIsOn) {
    auto all_on = [] {
        read_with({{"AUTO_CLUMPS_ON", "TRUE"}, {"IGNORE_XAR_EXT", "TRUE"}, {"IGNORE_XAR_RELOC_CNT", "TRUE"},
                   {"FORCE_MEM_REALLOCATION", "TRUE"}, {"CLUMP_MODE_OFF", "TRUE"}, {"CLUMP_SIZE", "8192"}});
        const mem_settings_t* s = mem_settings();
        bool ok = s->auto_clumps == 1 && s->clumps_disabled == 1 && s->always_move == 1 && s->clump_size == 8192 &&
                  xar_get_ignore_ext() == 1 && xar_get_ignore_reloc_cnt() == 1;
        std::exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(all_on(), testing::ExitedWithCode(0),
                exact("************** Memory debug settings ************\n"
                      "Standard mem clumps are disabled.\n"
                      "Automatic clumps are enabled.\n"
                      "Xarrays will have no extensions.\n"
                      "Xarrays will have no reloc adjustment feature.\n"
                      "Reallocations will always move memory.\n"
                      "************** End Memory debug settings ********\n"));

    // The line on standard clumps appears in this report too, saying enabled, whereas the other
    // lines appear only for switches that are on.
    auto one_on = [] {
        read_with({{"IGNORE_XAR_RELOC_CNT", "TRUE"}});
        std::exit(mem_settings()->clumps_disabled == 0 ? 0 : 1);
    };
    EXPECT_EXIT(one_on(), testing::ExitedWithCode(0),
                exact("************** Memory debug settings ************\n"
                      "Standard mem clumps are enabled.\n"
                      "Xarrays will have no reloc adjustment feature.\n"
                      "************** End Memory debug settings ********\n"));
}

// Lower case, a trailing space, "1" and the empty text all leave their switch off. CLUMP_MODE_OFF
// is set properly and does take effect, which the child checks, but it does not bring up the
// report by itself.
TEST(MemorySettingsTest, OnlyTheExactTextTRUEIsOnAndNoReportWithoutASwitch) {
    auto nearly = [] {
        read_with({{"AUTO_CLUMPS_ON", "true"}, {"IGNORE_XAR_EXT", "TRUE "}, {"IGNORE_XAR_RELOC_CNT", "1"},
                   {"FORCE_MEM_REALLOCATION", ""}, {"CLUMP_MODE_OFF", "TRUE"}});
        const mem_settings_t* s = mem_settings();
        bool ok = s->auto_clumps == 0 && s->always_move == 0 && s->clumps_disabled == 1 && xar_get_ignore_ext() == 0 &&
                  xar_get_ignore_reloc_cnt() == 0;
        std::exit(ok ? 0 : 1);
    };
    // Clumps disabled alone shows no report.
    EXPECT_EXIT(nearly(), testing::ExitedWithCode(0), "^$");
}

// A refused value leaves the default 65536 and is not clamped: 524280, which is 65535 times 8, is
// kept, while 524288 falls back to 65536. Too small, negative, empty or partly numeric texts fall
// back the same way.
TEST(MemorySettingsTest, ClumpSize) {
    struct Case {
        const char* value;
        int32_t size;
    } cases[] = {{nullptr, 65536}, {"4096", 4096}, {"524280", 524280}, {"524288", 65536}, {"100", 65536},
                 {"12ab", 65536}, {"", 65536}, {"-8", 65536}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value != nullptr ? c.value : "unset");
        auto act = [&c] {
            if (c.value != nullptr) {
                read_with({{"CLUMP_SIZE", c.value}});
            } else {
                // The empty list still clears all the variables, so this is the case of CLUMP_SIZE
                // not being set at all.
                read_with({});
            }
            std::exit(mem_settings()->clump_size == c.size ? 0 : 1);
        };
        // An accepted size prints nothing either, so the size alone never brings up the report.
        EXPECT_EXIT(act(), testing::ExitedWithCode(0), "^$");
    }
}

int g_calls = 0;
// The sum shows both the number of calls and their timing. One call after the settings were read
// gives 1, a second call would give 2, and a call before the reading would add 100.
void after_init() { g_calls += mem_settings()->auto_clumps == 1 ? 1 : 100; }

TEST(MemorySettingsTest, InitialisationReadsTheSettingsThenCallsBack) {
    auto act = [] {
        testutil::log_to_stderr();
        setenv("AUTO_CLUMPS_ON", "TRUE", 1);
        mem_init(after_init);
        // The counter is checked in the child, because the parent's copy of g_calls stays 0.
        std::exit(g_calls == 1 && mem_is_initialised() == 1 ? 0 : 1);
    };
    // This pattern is not anchored, so it asks only that the report was printed during
    // initialisation, not for its full text.
    EXPECT_EXIT(act(), testing::ExitedWithCode(0), "Automatic clumps are enabled");
}

}  // namespace
