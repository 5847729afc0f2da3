// The host reads the listings stored in a drawing back for its report and charts. The records are
// outside input: a damaged one is reported with the reason and skipped, and its id ranges are never
// walked.
#include <gtest/gtest.h>

#include "tests/host/stored_drawing.h"

namespace {

using namespace stored;

TEST(StoredListings, ASoundRecordReadsWithItsViewCoordinateSystemSettingsTablesAndLabels) {
    auto listings = session(hole_chart()).listings();
    ASSERT_EQ(listings.size(), 1u);
    const kelmar::ListingInfo& l = listings[0];
    EXPECT_EQ(l.problem, "");
    EXPECT_EQ(l.number, 1);
    EXPECT_EQ(l.kind, "holes");
    EXPECT_EQ(l.view_id, 1);
    EXPECT_EQ(l.view_name, "TOP");
    EXPECT_EQ(l.csys_id, 5);
    EXPECT_EQ(l.csys_name, "CS0");
    EXPECT_TRUE(l.settings_stored);
    EXPECT_EQ(l.param_names, std::vector<std::string>{"DEPTH"});
    ASSERT_EQ(l.tables.size(), 1u);
    EXPECT_EQ(l.tables[0].id, 1);
    EXPECT_EQ(l.tables[0].rows, 3);
    EXPECT_EQ(l.items, 1u);
    EXPECT_EQ(l.labels, 1u);
    EXPECT_EQ(l.csv_name, "listing-1-TOP.csv");
}

TEST(StoredListings, DamagedRecordsAreReportedAndSkipped) {
    struct Case {
        const char* what;
        json slots;
        std::string problem;
    } cases[] = {
        {"too few numbers", hole_listing_slots("0 1 5 911"), "the record \"0 1 5 911\" has fewer than 8 numbers"},
        {"a word among the numbers", hole_listing_slots("0 1 5 911 1 x 13 13"),
         "the record \"0 1 5 911 1 x 13 13\" has fewer than 8 numbers"},
        {"a number beyond 32 bits", hole_listing_slots("0 1 5 911 1 1 13 99999999999"),
         "the record \"0 1 5 911 1 1 13 99999999999\" has fewer than 8 numbers"},
        {"an empty record", hole_listing_slots(""), "the record \"\" has fewer than 8 numbers"},
        {"a view that is gone", hole_listing_slots("0 9 5 911 1 1 13 13"), "its view 9 is gone"},
        {"an item type of no kind", hole_listing_slots("0 1 5 912 1 1 13 13"), "unknown item type 912"},
        // Beyond the count and the numbers the add-in looks past it: the add-in does not see it.
        {"a number far above the count", {count_slot(0), text_slot("L17P", "0 1 5 911 1 1 13 13")},
         "beyond the listings in use (1 to 0)"},
        {"a record that is no text", {count_slot(1), {{"name", "L1P"}, {"type", 1}, {"value", 7}}},
         "the record is not a text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Drawing d = hole_chart();
        d.slots = c.slots;
        auto listings = session(d).listings();
        ASSERT_EQ(listings.size(), 1u);
        EXPECT_EQ(listings[0].problem, c.problem);
        EXPECT_TRUE(listings[0].tables.empty());
        EXPECT_EQ(session(d).csv_files().size(), 0u);
    }
}

// Ranges that reach over every id the drawing could have cost no more than the drawing's own tables
// and notes: a loop over them would not end within the test's time.
TEST(StoredListings, HugeRangesAreNotWalked) {
    Drawing d = hole_chart();
    d.slots = json::array({count_slot(2147483647), text_slot("L1P", "0 1 5 911 -2147483648 2147483647 -2147483648 2147483647"),
                           text_slot("L2147483647P", "0 1 5 931 1 1 0 0")});
    auto listings = session(d).listings();
    ASSERT_EQ(listings.size(), 2u);
    EXPECT_EQ(listings[0].problem, "");
    EXPECT_EQ(listings[0].tables.size(), 1u);
    EXPECT_EQ(listings[0].labels, 1u);
    // A count no Create writes is damaged: the listings run to the highest number stored within 10000.
    EXPECT_EQ(listings[1].number, 2147483647);
    EXPECT_EQ(listings[1].problem, "beyond the listings in use (1 to 1)");
}

// The listings the add-in sees, whatever the count says: the count when a Create can have written it,
// else the highest number stored. The report, the charts and the sheet show those and no others.
TEST(StoredListings, TheListingsInUseAreTheAddinsWhateverTheCount) {
    struct Case {
        const char* what;
        json count;
        std::vector<int> numbers;
        std::vector<int> seen;
    } cases[] = {
        {"a sound count with a gap", count_slot(3), {1, 3}, {1, 3}},
        {"the number after the count stored", count_slot(1), {1, 2}, {1, 2}},
        {"a listing past a free number after the count", count_slot(1), {1, 3}, {1, 3}},
        {"a listing 16 past the count", count_slot(1), {1, 17}, {1, 17}},
        {"a listing 17 past the count", count_slot(1), {1, 18}, {1}},
        {"a negative count", count_slot(-4), {1, 2}, {1, 2}},
        {"no count", nullptr, {1, 2}, {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Drawing d = hole_chart();
        d.slots = json::array();
        if (!c.count.is_null()) d.slots.push_back(c.count);
        for (int n : c.numbers) d.slots.push_back(text_slot("L" + std::to_string(n) + "P", "0 1 5 931 1 1 0 0"));
        std::vector<int> seen;
        for (const auto& l : session(d).listings())
            if (l.problem.empty()) seen.push_back(l.number);
        EXPECT_EQ(seen, c.seen);
    }
}

TEST(StoredListings, SettingsTextsAsTheAddinReadsThem) {
    struct Case {
        const char* sn;
        const char* sp;
        bool stored;
        int decimals, max_rows;
        double height;
        std::vector<std::string> names;
    } cases[] = {
        {"0 5 2.500000 20 0 1", "A B ", true, 5, 20, 2.5, {"A", "B"}},
        {"0 5 2.5 20 0", "A B", false, 3, -1, -1.0, {"A"}},          // five fields: the defaults; no last blank
        {"0 5 nope 20 0 1", "", false, 3, -1, -1.0, {}},
        {"0 0 -1.000000 -1 1 -1", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ", true, 0, -1, -1.0,
         {"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"}},                        // a name keeps 31 characters
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sn);
        Drawing d = hole_chart();
        d.slots = {count_slot(1), text_slot("L1SN", c.sn), text_slot("L1SP", c.sp), text_slot("L1P", "0 1 5 911 1 1 13 13")};
        auto l = session(d).listings().at(0);
        EXPECT_EQ(l.settings_stored, c.stored);
        EXPECT_EQ(l.decimals, c.decimals);
        EXPECT_EQ(l.max_rows, c.max_rows);
        EXPECT_EQ(l.label_height, c.height);
        EXPECT_EQ(l.param_names, c.names);
    }
}

TEST(StoredListings, ChartFileNamesSayTheListingAndItsView) {
    struct Case {
        std::string view;
        std::string file;
    } cases[] = {
        {"TOP", "listing-1-TOP.csv"},
        {"A/B\\C:D <x>", "listing-1-A_B_C_D__x_.csv"},
        {"..", "listing-1-__.csv"},
        {"Vue_\xc3\xa9-2", "listing-1-Vue__-2.csv"},  // one character, one '_'
        {"", "listing-1-view-1.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        Drawing d = hole_chart();
        d.view_name = c.view;
        EXPECT_EQ(session(d).listings().at(0).csv_name, c.file);
    }
}

TEST(StoredListings, TheReportTellsEachListingAndWhyOneIsSkipped) {
    Drawing d = hole_chart();
    d.slots.push_back(text_slot("L2P", "0 1"));
    d.slots[0]["value"] = 2;
    const std::string report = session(d).report();
    EXPECT_EQ(report,
              "listings of \"DRW\": 2\n"
              "listing 1: holes\n"
              "  view 1 \"TOP\"\n"
              "  coordinate system 5 \"CS0\"\n"
              "  settings: decimals 3, label height drawing default, max rows none, naming alphanumeric, sort default, "
              "parameters \"DEPTH\"\n"
              "  tables 1 to 1: 1 (3 rows)\n"
              "  items: 1, labels: 1 (notes 13 to 13)\n"
              "listing 2: skipped, the record \"0 1\" has fewer than 8 numbers\n");
}

}  // namespace
