// Counted hole charts, end to end: one row per group of equal holes with its quantity, created, rebuilt
// after the plate changed, exported and deleted; the labels in the view stay one per hole. The
// drawing's defaults count equal holes, as Set Up stores them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/holetable/listing_drawing.h"
#include "tests/holetable/run_addin.h"

namespace counted_charts {

using namespace listing_drawing;
using addin::lines_starting;
using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

const std::string kDiameter = "\x01n\x02";

// Along X: a pattern of three 4 mm holes with a DEPTH of 5 (x 0, 10, 20: a feature each, one value), two
// 6 mm holes without one (x 5 and 25), an 8 mm hole with a DEPTH of 8 (x 35). Tables of two rows, a
// DEPTH column.
json plate_scenario(const json& steps) {
    json pattern = hole(10, 4.0, 0, 0, {{"DEPTH", 5}});
    pattern["pattern"] = {{"count", 3}, {"pitch", {10.0, 0.0, 0.0}}};
    json sc = scenario({pattern, hole(20, 6.0, 5, -20), hole(22, 6.0, 25, -20), hole(24, 8.0, 35, 0, {{"DEPTH", 8}})},
                       "0 3 -1.000000 2 1 -1", leave(steps));
    for (json& m : sc["models"])
        if (m["type"] == "drawing")
            m["extdata"][0]["slots"].push_back({{"name", "DSP"}, {"id", 2}, {"type", 3}, {"value", "DEPTH "}});
    return with_extras(sc, false, true);
}

json created_steps() { return create("Holes", "TOP", "CS0", {{20, 400}, {80, 400}}); }

kelmar::Session run(const json& steps) { return addin::run(plate_scenario(steps).dump()); }

// Every table's item rows, one after another.
Rows item_rows(const std::vector<Table>& ts) {
    Rows out;
    for (const auto& t : ts)
        for (std::size_t r = 2; r < t.rows.size(); ++r) out.push_back(t.rows[r]);
    return out;
}

std::vector<std::string> label_texts(const kelmar::Session& s) {
    std::vector<std::string> out;
    for (const auto& l : labels(s)) out.push_back(l.text);
    return out;
}

TEST(CountedChartsTest, CreateWritesARowPerGroupAndALabelPerHole) {
    auto s = run(created_steps());
    EXPECT_RAN_OK(s);
    const auto ts = tables(s);
    ASSERT_EQ(ts.size(), 2u);
    for (const auto& t : ts) {
        EXPECT_TRUE(t.displayed);
        EXPECT_EQ(t.widths, (std::vector<double>{20, 10, 30, 10}));
        EXPECT_EQ(t.rows[0], (Row{"", "Hole Chart", "TOP", ""}));
        EXPECT_EQ(t.rows[1], (Row{"Hole No.", kDiameter, "DEPTH", "QTY"}));
    }
    // Max rows counts the chart's rows: two groups in the first table.
    EXPECT_EQ(item_rows(ts), (Rows{{"A1-A3", "4.000", "&DEPTH:FID_10", "3"},
                                   {"B1, B2", "6.000", "", "2"},
                                   {"C1", "8.000", "&DEPTH:FID_24", "1"}}));
    EXPECT_EQ(ts[0].rows.size(), 4u);
    // In the listing's order: by diameter, the drawing's default for holes.
    EXPECT_EQ(label_texts(s), (std::vector<std::string>{"A1", "A2", "A3", "B1", "B2", "C1"}));
    // Stored as any listing: its record names both tables and the six labels.
    const auto ls = labels(s);
    EXPECT_EQ(slot(s, "L1P"), "0 1 5 911 " + std::to_string(ts[0].id) + " " + std::to_string(ts[1].id) + " " +
                                  std::to_string(ls.front().id) + " " + std::to_string(ls.back().id));
}

TEST(CountedChartsTest, UpdateRecountsAfterThePlateChanged) {
    json add_six = {{"edit", "add_hole"}, {"model", "PLATE"}, {"feature", hole(30, 6.0, 45, -20)}};
    json add_ten = {{"edit", "add_hole"}, {"model", "PLATE"}, {"feature", hole(32, 10.0, 50, 0)}};
    json resize = {{"edit", "set_diameter"}, {"model", "PLATE"}, {"feature", 22}, {"diameter", 8}};
    json remove = {{"edit", "remove_hole"}, {"model", "PLATE"}, {"feature", 24}};
    json depth = {{"edit", "set_param"}, {"model", "PLATE"}, {"feature", 20}, {"param", "DEPTH"}, {"value", 3}};
    struct Case {
        const char* what;
        json edits;
        Rows rows;
        std::vector<std::string> labels;
    } cases[] = {
        {"a hole of a listed size added", {add_six},
         {{"A1-A3", "4.000", "&DEPTH:FID_10", "3"}, {"B1-B3", "6.000", "", "3"}, {"C1", "8.000", "&DEPTH:FID_24", "1"}},
         {"A1", "A2", "A3", "B1", "B2", "B3", "C1"}},
        {"a hole of a new size added: the last table takes the rest", {add_ten},
         {{"A1-A3", "4.000", "&DEPTH:FID_10", "3"}, {"B1, B2", "6.000", "", "2"}, {"C1", "8.000", "&DEPTH:FID_24", "1"},
          {"D1", "10.000", "", "1"}},
         {"A1", "A2", "A3", "B1", "B2", "C1", "D1"}},
        // The 8 mm hole has a DEPTH and the resized one none: two rows of one size.
        {"a hole resized into another group's size", {resize},
         {{"A1-A3", "4.000", "&DEPTH:FID_10", "3"}, {"B1", "6.000", "", "1"}, {"C1", "8.000", "", "1"},
          {"C2", "8.000", "&DEPTH:FID_24", "1"}},
         {"A1", "A2", "A3", "B1", "C1", "C2"}},
        {"a group's only hole removed: its row goes", {remove},
         {{"A1-A3", "4.000", "&DEPTH:FID_10", "3"}, {"B1, B2", "6.000", "", "2"}}, {"A1", "A2", "A3", "B1", "B2"}},
        {"a parameter given to one hole of a group parts it", {depth},
         {{"A1-A3", "4.000", "&DEPTH:FID_10", "3"}, {"B1", "6.000", "&DEPTH:FID_20", "1"}, {"B2", "6.000", "", "1"},
          {"C1", "8.000", "&DEPTH:FID_24", "1"}},
         {"A1", "A2", "A3", "B1", "B2", "C1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = run(concat({created_steps(), c.edits, command("Update", json::array())}));
        EXPECT_RAN_OK(s);
        const auto ts = tables(s);
        ASSERT_EQ(ts.size(), c.rows.size() > 2 ? 2u : 1u);
        EXPECT_EQ(item_rows(ts), c.rows);
        EXPECT_EQ(ts[0].rows.size(), c.rows.size() > 2 ? 4u : 2u + c.rows.size());
        for (const auto& t : ts) EXPECT_EQ(t.rows[1], (Row{"Hole No.", kDiameter, "DEPTH", "QTY"}));
        EXPECT_EQ(label_texts(s), c.labels);
    }
}

// What the drafter exports is what the chart shows: its counted rows and their quantities, the same
// bytes as the emulator's own reading of the chart.
TEST(CountedChartsTest, ExportWritesTheCountedRows) {
    auto s = run(concat({created_steps(),
                         command("Export", json{{{"select", "dwg_table"}, {"table", first_id() + 1}},
                                                {{"answer", "chart.csv"}}}),
                         json::array({{{"file", "chart.csv"}, {"csv_of_listing", 1}}})}));
    EXPECT_RAN_OK(s);
    EXPECT_EQ(lines_starting(s, "message \"USER Chart written to %0w: ").at(0),
              R"(message "USER Chart written to %0w: %0d items.": "Chart written to chart.csv: 3 items.")");
    EXPECT_EQ(lines_starting(s, "file \"chart.csv\": the chart of listing 1").size(), 1u) << addin::transcript_text(s);
    std::string chart;
    for (const auto& [name, text] : s.csv_files())
        if (name.rfind("listing-1-", 0) == 0) chart = text;
    EXPECT_EQ(chart,
              "Hole No.,\xE2\x8C\x80,DEPTH,QTY\r\n"
              "A1-A3,4.000,5,3\r\n"
              "\"B1, B2\",6.000,,2\r\n"
              "C1,8.000,8,1\r\n");
}

TEST(CountedChartsTest, DeleteRemovesTheTablesLabelsAndRecord) {
    auto s = run(concat({created_steps(), command("Delete", json{{{"select", "dwg_table"}, {"table", first_id() + 1}},
                                                                  {{"answer", "y"}}})}));
    EXPECT_RAN_OK(s);
    EXPECT_TRUE(tables(s).empty());
    EXPECT_TRUE(labels(s).empty());
    EXPECT_TRUE(slot(s, "L1P").is_null());
}

}  // namespace counted_charts
