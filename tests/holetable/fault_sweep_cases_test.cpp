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

std::string two_hole_listing() {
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
    const std::string start = two_hole_listing();
    json steps = leave(command("Delete", {{{"select", "dwg_table"}, {"table", 1}}, {{"answer", "y"}}}));
    auto s = addin::run(with_fault(scenario(three_holes(), kTwoRows, steps), "KelExtdataSlotDelete", 1).dump(), start);
    EXPECT_RAN_OK(s);
    EXPECT_EQ(tables(s).size(), 2u);
    EXPECT_EQ(labels(s).size(), 3u);
    EXPECT_FALSE(slot(s, "L1P").is_null());
    EXPECT_TRUE(drawing_invariants::problems(start, s.drawing_json()).empty());
}

// The stored record of listing 1 in a drawing file.
json stored_record(const std::string& drawing) {
    const auto listings = drawing_invariants::stored_listings(drawing_invariants::current_drawing(json::parse(drawing)));
    if (listings.empty()) return nullptr;
    const auto& l = listings.front();
    return {l.view, l.csys, l.item_type, l.first_table, l.last_table, l.first_label, l.last_label};
}

std::vector<std::string> label_texts(const kelmar::Session& s) {
    std::vector<std::string> out;
    for (const auto& l : labels(s)) out.push_back(l.text);
    return out;
}

// The old labels go before the new ones are made; when the host then refuses the record, the new
// labels go too, the record still names the old tables, and the next Update rebuilds it all.
TEST(RefusedStorageTest, UpdateWithoutItsRecordLeavesWhatTheNextUpdateRebuilds) {
    const std::string start = two_hole_listing();
    const json edit = json::array({{{"edit", "remove_hole"}, {"model", "PLATE"}, {"feature", 14}}});
    json steps = leave(concat({edit, command("Update", json::array())}));
    auto s = addin::run(with_fault(scenario(three_holes(), kTwoRows, steps), "KelExtdataSlotWrite", 1).dump(), start);
    EXPECT_RAN_OK(s);
    EXPECT_EQ(tables(s).size(), 2u);
    EXPECT_TRUE(labels(s).empty());
    EXPECT_EQ(stored_record(s.drawing_json()), stored_record(start));
    EXPECT_TRUE(drawing_invariants::problems(start, s.drawing_json(), true).empty());

    auto again = addin::run(json{{"script", leave(command("Update", json::array()))}}.dump(), s.drawing_json());
    auto clean = addin::run(json{{"script", steps}}.dump(), start);
    EXPECT_RAN_OK(again);
    EXPECT_EQ(names_by_table(tables(again)), names_by_table(tables(clean)));
    EXPECT_EQ(label_texts(again), label_texts(clean));
    EXPECT_EQ(label_texts(again), (std::vector<std::string>{"A1", "A2"}));
    EXPECT_TRUE(drawing_invariants::problems(s.drawing_json(), again.drawing_json()).empty());
}

}  // namespace
