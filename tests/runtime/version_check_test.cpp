// The version check against real libraries carrying chosen markers, with every probe watched.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/dll.h"
#include "runtime/version.h"
#include "runtime/version_check.h"
#include "tests/common/build_paths.h"
#include "tests/common/posix_environment.h"

namespace {

// What the check asked of the system's libraries.
struct Watched {
    int loads = 0;
    std::vector<std::string> probes;
    int unloads = 0;
    // Tells of the last unload only.
    bool unloaded_null = false;
};
Watched g_watched;

// Each watcher notes the request and then forwards it, so real libraries are loaded.
int watched_load(const char* path, void** handle, void* unused) {
    ++g_watched.loads;
    return dll_load(path, handle, unused);
}
// The symbol is noted before the lookup, so a probe that finds nothing is listed too.
int watched_getfunc(void* handle, const kel_wchar* name, const char* symbol, void** address) {
    g_watched.probes.push_back(symbol);
    return dll_getfunc(handle, name, symbol, address);
}
int watched_unload(void* handle, const kel_wchar* name) {
    ++g_watched.unloads;
    g_watched.unloaded_null = handle == nullptr;
    return dll_unload(handle, name);
}
constexpr VersionCheckLibraries kWatched = {watched_load, watched_getfunc, watched_unload};

// Keeps only the low byte of each unit, which is enough for the ASCII texts expected here; the
// text must end in a zero.
std::string narrow(const kel_wchar* text) {
    std::string out;
    for (; *text != 0; ++text) out.push_back(static_cast<char>(*text));
    return out;
}

using Probes = std::vector<std::string>;

// A version reads as major, year, week and one last digit: 242026503 is major 24, year 2026, week
// 50, digit 3. An older host major gives -98 without a probe. Within one major the check looks for
// a marker of each week from the runtime's down to, but not including, the host's: 242026503
// against 242026483 probes 242026503 and 242026493. A marker found gives -96 and ends the walk.
// The text is the release, a bar and the build of the marker, or 0 where no marker was found.
TEST(VersionCheckTest, AcceptsOrRefusesAsTheMarkersSay) {
    const char* none = build_paths::marker_none();
    const char* own = build_paths::marker_own_version();
    const char* across = build_paths::marker_across_the_year();
    struct Case {
        const char* what;
        int32_t runtime, host;
        const char* library;
        int32_t result;
        const char* text;
        Probes probes;
        int loads, unloads;
    } cases[] = {
        {"a host of the runtime's version opens nothing", 242026503, 242026503, own, 0, "", {}, 0, 0},
        {"a newer host opens nothing", 242026503, 252000000, own, 0, "", {}, 0, 0},
        {"an older major is refused", 242026503, 232026503, own, -98, "Cedar|0", {}, 0, 0},
        {"a runtime major past the release table", 252026503, 242026503, own, -98, "25|0", {}, 0, 0},
        {"one week older, no marker: one probe", 242026503, 242026493, none, 0, "", {"i_am_242026503"}, 1, 1},
        {"the runtime's own marker", 242026503, 242026493, own, -96, "Cedar|2026503", {"i_am_242026503"}, 1, 1},
        {"a library that cannot be loaded", 242026503, 242026493, "/nonexistent/markers.so", -96, "Cedar|0", {}, 1,
         0},
        {"week 01 goes to week 00, then week 52 of the year before", 242026010, 242025000, across, -96,
         "Cedar|2025520", {"i_am_242026010", "i_am_242026000", "i_am_242025520"}, 1, 1},
        {"the walk ends once it passes the host", 242026010, 242025515, none, 0, "",
         {"i_am_242026010", "i_am_242026000", "i_am_242025520"}, 1, 1},
        {"without a path the probes find nothing", 242026503, 242026483, nullptr, 0, "",
         {"i_am_242026503", "i_am_242026493"}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_watched = {};
        // The host's buffer: nothing past the longest text may be touched.
        std::vector<kel_wchar> buffer(32, u'#');
        // An accepted host may leave the buffer untouched, so it starts as an empty text.
        buffer[0] = 0;
        int32_t result = version_skew_check(c.runtime, c.host, c.library, u"markers", buffer.data(), kWatched);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(narrow(buffer.data()), c.text);
        EXPECT_EQ(g_watched.probes, c.probes);
        EXPECT_EQ(g_watched.loads, c.loads);
        EXPECT_EQ(g_watched.unloads, c.unloads);
        for (std::size_t i = kVersionErrorTextUnits; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], u'#') << i;
    }
}

// No path means no load, yet the unload still runs, on a null handle, and the host is accepted.
TEST(VersionCheckTest, WithoutAPathTheNullHandleIsReleased) {
    g_watched = {};
    kel_wchar buffer[kVersionErrorTextUnits] = {};
    EXPECT_EQ(version_skew_check(242026503, 242026493, nullptr, u"markers", buffer, kWatched), 0);
    EXPECT_TRUE(g_watched.unloaded_null);
}

// This entry point is given no versions: it compares the runtime's number with the one last stored
// by host_version_from_texts, which must therefore come first.
TEST(VersionCheckTest, TheRuntimeAndHostVersionsOfTheHandshake) {
    kel_wchar buffer[kVersionErrorTextUnits] = {};
    host_version_from_texts("24", "2026503");
    EXPECT_EQ(tk_uinit_VersionSkewCheck(build_paths::marker_own_version(), u"markers", buffer), 0);
    host_version_from_texts("24", "2026493");
    EXPECT_EQ(tk_uinit_VersionSkewCheck(build_paths::marker_own_version(), u"markers", buffer), -96);
    EXPECT_EQ(narrow(buffer), "Cedar|2026503");
    // The host version outlives the test, so it is left equal to the runtime's.
    host_version_from_texts("24", "2026503");
}

TEST(VersionCheckTest, LoadFailuresAreReportedOnlyWhenAsked) {
    for (bool asked : {false, true}) {
        SCOPED_TRACE(asked);
        if (asked)
            setenv("KEL_TK_DBG_DLL_LOAD", "", 1);
        else
            unsetenv("KEL_TK_DBG_DLL_LOAD");
        // Starts non-null, so the check below proves that a failed load clears it.
        void* handle = reinterpret_cast<void*>(1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(dll_load("/nonexistent/markers.so", &handle, nullptr), 0);
        std::string reported = testing::internal::GetCapturedStderr();
        EXPECT_EQ(handle, nullptr);
        if (asked) {
            EXPECT_EQ(reported.rfind("Kelmar: OS error ", 0), 0u) << reported;
            EXPECT_NE(reported.find(" while loading '/nonexistent/markers.so'\n\n"), std::string::npos) << reported;
        } else {
            EXPECT_EQ(reported, "");
        }
    }
    // The environment belongs to the whole process; later tests must not inherit the variable.
    unsetenv("KEL_TK_DBG_DLL_LOAD");
}

TEST(VersionCheckTest, LibrariesLoadedProbedAndReleased) {
    void* handle = nullptr;
    ASSERT_EQ(dll_load(build_paths::marker_own_version(), &handle, nullptr), 1);
    void* address = reinterpret_cast<void*>(1);
    EXPECT_EQ(dll_getfunc(handle, nullptr, "i_am_242026503", &address), 1);
    EXPECT_NE(address, nullptr);
    EXPECT_EQ(dll_getfunc(handle, nullptr, "i_am_242026493", &address), 0);
    // The address found before was still held here, so a failed probe must overwrite it with null.
    EXPECT_EQ(address, nullptr);
    EXPECT_EQ(dll_unload(handle, u"markers"), 1);
    // A null handle is accepted and answered with 0; the check without a path relies on this.
    EXPECT_EQ(dll_unload(nullptr, u"markers"), 0);
}

}  // namespace
