// The demo drawing played end to end, as scripts/demo.sh plays it, so that the demo cannot rot: the
// drafter sets the listing up, lists the holes over two tables and the datum points of the same view,
// edits the plate, updates, exports the hole chart, deletes the datum points, and keeps the sheet and
// the chart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/holetable/listing_drawing.h"
#include "tests/holetable/run_addin.h"

namespace {

using addin::lines_starting;
using listing_drawing::slot;
using Lines = std::vector<std::string>;

std::string demo_scenario() {
    std::ifstream in(std::string(build_paths::examples_dir()) + "/demo.json");
    EXPECT_TRUE(in) << "examples/demo.json";
    std::stringstream text;
    text << in.rdbuf();
    // The demo's script picks its tables by the ids a host numbering from 1 gives them.
    auto scenario = nlohmann::json::parse(text.str());
    scenario["options"]["ids_from_zero"] = false;
    // The demo shows the exported file; here it is compared with the chart kelmar --csv writes.
    for (auto& step : scenario["script"])
        if (step.contains("file")) step["csv_of_listing"] = 1;
    return scenario.dump();
}

TEST(DemoTest, FromSetUpToDeleteTheHoleListingSurvivesWithTheEditApplied) {
    auto s = addin::run(demo_scenario());
    EXPECT_RAN_OK(s);

    // Create: at most 4 rows per table, so the six holes of the top view ask for a second table.
    EXPECT_EQ(lines_starting(s, "message \"USER Select top left corner for table"),
              Lines{R"(message "USER Select top left corner for table %0d": "Select top left corner for table 2")"});
    EXPECT_EQ(lines_starting(s, "table 3 created").size(), 1u) << "the datum points' table";

    // Export after Update: the drafter's file is the chart kelmar --csv writes, to the byte.
    EXPECT_EQ(lines_starting(s, "file \"PLATE_DRW-listing-1-TOP.csv\""),
              Lines{"file \"PLATE_DRW-listing-1-TOP.csv\": the chart of listing 1 as --csv writes it (212 bytes)"});

    // Delete took the datum-point listing; the hole listing is left, rebuilt by Update.
    auto listings = s.listings();
    ASSERT_EQ(listings.size(), 1u);
    const kelmar::ListingInfo& holes = listings[0];
    EXPECT_EQ(holes.problem, "");
    EXPECT_EQ(holes.number, 1);
    EXPECT_EQ(holes.kind, "holes");
    EXPECT_EQ(holes.view_name, "TOP");
    EXPECT_EQ(holes.csys_name, "CS0");
    EXPECT_EQ(holes.max_rows, 4);
    ASSERT_EQ(holes.tables.size(), 2u);
    EXPECT_EQ(holes.tables[0].id, 1);
    EXPECT_EQ(holes.tables[1].id, 2);
    EXPECT_EQ(holes.items, 7u) << "the added hole is listed";
    EXPECT_EQ(holes.labels, 7u);
    EXPECT_EQ(slot(s, "L2P"), nullptr);
    EXPECT_EQ(slot(s, "NL"), 2) << "listing numbers are not reused";
    EXPECT_EQ(listing_drawing::labels(s).size(), 7u);

    // The chart: the added hole, the moved one at its new place, the row's new depth.
    auto charts = s.csv_files();
    ASSERT_EQ(charts.size(), 1u);
    EXPECT_EQ(charts[0].first, "listing-1-TOP.csv");
    EXPECT_EQ(charts[0].second,
              "Hole No.,X,Y,\xe2\x8c\x80,DEPTH\r\n"
              "A1,70.000,20.000,3.000,\r\n"
              "B1,10.000,10.000,6.350,12\r\n"
              "B2,30.000,10.000,6.350,12\r\n"
              "B3,50.000,10.000,6.350,12\r\n"
              "B4,70.000,10.000,6.350,12\r\n"
              "D1,85.000,15.000,8.000,10\r\n"
              "C1,50.000,45.000,10.000,10\r\n");
    // Names kept: the added hole takes the next letter, the 10 mm hole keeps C1, and Update says so.
    EXPECT_EQ(lines_starting(s, "info \"listing-1-changes.txt\""),
              (std::vector<std::string>{
                  "info \"listing-1-changes.txt\" | Changes to listing 1 since it was last written",
                  "info \"listing-1-changes.txt\" | added    D1  dia 8.000  at X 85.000 Y 15.000",
                  "info \"listing-1-changes.txt\" | moved    C1  from X 50.000 Y 40.000 to X 50.000 Y 45.000"}));

    // The sheet and the chart as files.
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("holetable_demo_" + std::to_string(getpid()));
    auto written = s.write_csv(dir.string());
    EXPECT_EQ(written, std::vector<std::string>{(dir / "listing-1-TOP.csv").string()});
    EXPECT_TRUE(fs::exists(dir / "listing-1-TOP.csv"));
    s.write_svg((dir / "sheet.svg").string());
    std::ifstream svg(dir / "sheet.svg");
    std::stringstream text;
    text << svg.rdbuf();
    EXPECT_EQ(text.str(), s.svg());
    for (const auto& label : listing_drawing::labels(s)) {
        EXPECT_NE(text.str().find("data-note=\"" + std::to_string(label.id) + "\""), std::string::npos) << label.text;
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

}  // namespace
