// The host refuses to store or remove a listing's record: the drawing keeps every listing whole and
// nothing without one.
#include <gtest/gtest.h>

#include "tests/holetable/drawing_invariants.h"
#include "tests/holetable/listing_drawing.h"
#include "tests/holetable/run_addin.h"

namespace {

using namespace listing_drawing;

json three_holes() { return {hole(10, 4.0, 0, 0), hole(12, 4.0, 10, 0), hole(14, 4.0, 20, 0)}; }

// Maximum two rows: two tables.
constexpr const char* kTwoRows = "0 3 -1.000000 2 1 -1";

json with_fault(json scenario, const std::string& op, int call) {
    scenario["faults"] = json::array({{{"op", op}, {"call", call}, {"status", "KEL_TK_GENERAL_ERROR"}}});
    return scenario;
}

std::string created() {
    json steps = leave(create("Holes", "TOP", "CS0", json::array({{20, 400}, {80, 400}})));
    auto s = addin::run(scenario(three_holes(), kTwoRows, steps).dump());
    EXPECT_RAN_OK(s);
    return s.drawing_json();
}

TEST(RefusedStorageTest, CreateTakesBackWhatItMadeWhenTheListingIsNotStored) {
    // The writes of a first Create: L1SN, L1SP, NL, L1P.
    for (int call : {1, 3, 4}) {
        SCOPED_TRACE("refused write " + std::to_string(call));
        json steps = leave(create("Holes", "TOP", "CS0", json::array({{20, 400}, {80, 400}})));
        json sc = with_fault(scenario(three_holes(), kTwoRows, steps), "KelExtdataSlotWrite", call);
        const std::string before = kelmar::Session::from_json(sc.dump()).drawing_json();
        auto s = addin::run(sc.dump());
        EXPECT_RAN_OK(s);
        EXPECT_TRUE(tables(s).empty());
        EXPECT_TRUE(labels(s).empty());
        EXPECT_TRUE(slot(s, "L1P").is_null());
        EXPECT_TRUE(slot(s, "L1SN").is_null());
        EXPECT_TRUE(drawing_invariants::problems(before, s.drawing_json()).empty());
    }
}

TEST(RefusedStorageTest, DeleteLeavesTheListingWholeWhenItsRecordStays) {
    const std::string start = created();
    json steps = leave(command("Delete", {{{"select", "dwg_table"}, {"table", 1}}, {{"answer", "y"}}}));
    auto s = addin::run(with_fault(scenario(three_holes(), kTwoRows, steps), "KelExtdataSlotDelete", 1).dump(), start);
    EXPECT_RAN_OK(s);
    EXPECT_EQ(tables(s).size(), 2u);
    EXPECT_EQ(labels(s).size(), 3u);
    EXPECT_FALSE(slot(s, "L1P").is_null());
    EXPECT_TRUE(drawing_invariants::problems(start, s.drawing_json()).empty());
}

TEST(RefusedStorageTest, UpdateKeepsTheLabelsAndTablesItsStoredRecordNames) {
    const std::string start = created();
    json steps = leave(concat({json::array({{{"edit", "remove_hole"}, {"model", "PLATE"}, {"feature", 14}}}),
                               command("Update", json::array())}));
    auto s = addin::run(with_fault(scenario(three_holes(), kTwoRows, steps), "KelExtdataSlotWrite", 1).dump(), start);
    EXPECT_RAN_OK(s);
    // The record still names tables 1 and 2 and the three old labels: they are all there, and no new
    // label is left beside them.
    EXPECT_EQ(tables(s).size(), 2u);
    std::vector<int> ids;
    for (const auto& l : labels(s)) ids.push_back(l.id);
    const auto stored = drawing_invariants::stored_listings(drawing_invariants::current_drawing(json::parse(start)));
    ASSERT_EQ(stored.size(), 1u);
    std::vector<int> named;
    for (int id = stored[0].first_label; id <= stored[0].last_label; ++id) named.push_back(id);
    EXPECT_EQ(ids, named);
    EXPECT_TRUE(drawing_invariants::problems(start, s.drawing_json()).empty());
}

}  // namespace
