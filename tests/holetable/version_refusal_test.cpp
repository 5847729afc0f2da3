// A host older than the runtime, naming a library that carries a newer marker: the add-in refuses to
// start, and the host shows why.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/holetable/run_addin.h"

namespace {

using addin::lines_starting;
using Lines = std::vector<std::string>;

// Alters the handshake of a scenario that would otherwise pick the Hole Table menu, then checks
// how start-up ends. A refusal must agree in outcome, result code, error text and transcript. In
// the cases an older build gives -96 and an older major version -98, and the number after the bar
// in the text is 0 when no marker could be read.
TEST(VersionRefusalTest, ARefusedStartUpShowsTheErrorTextAndNoMenu) {
    struct Case {
        const char* what;
        const char* version;
        const char* build;
        const char* library;
        int32_t result;
        const char* text;
    } cases[] = {
        {"an older build and the runtime's own marker", "24", "2026493", build_paths::marker_own_version(), -96,
         "Cedar|2026503"},
        {"an older major release", "23", "2026503", build_paths::marker_none(), -98, "Cedar|0"},
        {"a library that cannot be loaded", "24", "2026493", "/nonexistent/markers.so", -96, "Cedar|0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto sc = nlohmann::json::parse(addin::scenario(R"({ "menu": "Hole Table", "pick": "Hole Table" })"));
        sc["handshake"] = {{"version", c.version}, {"build", c.build}, {"marker_lib_path", c.library}};
        auto s = addin::run(sc.dump());
        EXPECT_EQ(s.outcome(), kelmar::Outcome::startup_failed) << s.error();
        EXPECT_EQ(s.handshake_result(), c.result);
        EXPECT_EQ(s.startup_error_text(), c.text);
        EXPECT_EQ(lines_starting(s, "start-up error text"), Lines{std::string("start-up error text \"") + c.text + "\""});
        // The script does pick a menu entry, so empty lists show that the session stopped before
        // playing it.
        EXPECT_TRUE(lines_starting(s, "menu ").empty());
        EXPECT_TRUE(lines_starting(s, "call ").empty());
    }
}

TEST(VersionRefusalTest, AnOlderBuildWithoutANewerMarkerStarts) {
    auto sc = nlohmann::json::parse(addin::scenario(R"({ "menu": "Hole Table", "pick": "Hole Table" })"));
    // The same version and build as a refused case above; just the library differs, so the marker
    // decides.
    sc["handshake"] = {{"version", "24"}, {"build", "2026493"}, {"marker_lib_path", build_paths::marker_none()}};
    auto s = addin::run(sc.dump());
    EXPECT_RAN_OK(s);
    EXPECT_EQ(s.startup_error_text(), "");
}

}  // namespace
