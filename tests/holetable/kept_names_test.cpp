// Keep names, end to end: a revision of the plate keeps every hole's name, and Update says what changed.
#include <gtest/gtest.h>

#include "tests/holetable/listing_drawing.h"
#include "tests/holetable/run_addin.h"

namespace {

using namespace listing_drawing;
using addin::lines_starting;
using Lines = std::vector<std::string>;

// The fifth field picks the naming: 1 here gives letter-and-number names such as A1, and the
// numerical case further down has 0 in its place and gets plain numbers.
constexpr const char* kKeptDefaults = "0 3 -1.000000 -1 1 -1";

// A script step that edits the plate itself. Placed between two commands, it makes the next Update
// find a model that differs from the one last listed.
json kept_edit(const std::string& what, json fields) {
    fields["edit"] = what;
    fields["model"] = "PLATE";
    return fields;
}

// Holes of diameter 4 at X 10, 20, 30 (features 10, 12, 14) and of diameter 6 at X 40 (feature 16).
json plate_holes() {
    // A new listing names these by diameter group, then by X: A1, A2 and A3 for the 4.0 holes and
    // B1 for the 6.0 one. The expected names below start from that.
    return json::array({hole(10, 4.0, 10, 0), hole(12, 4.0, 20, 0), hole(14, 4.0, 30, 0), hole(16, 6.0, 40, 0)});
}

// Count equal stays off here. With keep false as well, with_extras returns the scenario untouched,
// so the drawing carries no LISTING_EXTRAS class.
json with_keep_names(json sc, bool keep) { return with_extras(std::move(sc), keep, false); }

// Update asks nothing in these stories, so the step is the menu pick alone.
json kept_update() { return command("Update", json::array()); }

// Adds the step that leaves the menu, so callers pass steps without it. The scenario is built
// first because with_extras attaches its record to the drawing model found in it.
kelmar::Session run_story(const json& features, bool keep, const json& steps, const std::string& dsn = kKeptDefaults) {
    json sc = with_keep_names(scenario(features, dsn, leave(steps)), keep);
    return addin::run(sc.dump());
}

// Every listing of holes here is made this way, on view TOP with one corner picked. Coordinates in
// the change lines are thus the plate's own X and Y.
json create_kept_listing() { return create("Holes", "TOP", "CS0", {{20, 400}}); }

// The chart's names and the text of each label, row by row and label by label.
std::vector<std::string> chart_names(const kelmar::Session& s) {
    // A run that left no table gives an empty list, which fails the comparison instead of calling
    // front() on an empty vector. names_by_table skips the two heading rows.
    const auto ts = tables(s);
    return ts.empty() ? std::vector<std::string>{} : names_by_table(ts).front();
}

// Label texts by X, left to right.
std::vector<std::string> label_names(const kelmar::Session& s) {
    // The labels come in the order of the drawing's notes, so they are sorted by X to compare with
    // the holes' positions. The stories that use this have holes of distinct X, which leaves no
    // ties.
    auto ls = labels(s);
    std::sort(ls.begin(), ls.end(), [](const Label& a, const Label& b) { return a.x < b.x; });
    std::vector<std::string> out;
    for (const auto& l : ls) out.push_back(l.text);
    return out;
}

// Collects the change lines of the whole run: after two Updates that both report, the two reports
// follow one another in one list.
Lines info_lines(const kelmar::Session& s) { return lines_starting(s, "info \"listing-1-changes.txt\""); }

// Builds an expected line with the prefix info_lines searches for; the two must name the same
// file.
std::string info(const std::string& line) { return "info \"listing-1-changes.txt\" | " + line; }

TEST(KeptNamesTest, AHoleAddedAtTheLeftKeepsEveryOtherNameOnlyWithKeepNames) {
    // The new hole at X 0 sorts before all others of diameter 4. With kept names it takes the next
    // free number, A4, and still heads the chart; with ordinary names the row is renumbered, so
    // the old A1 becomes A2.
    const json steps = concat({create_kept_listing(),
                               json::array({kept_edit("add_hole", {{"feature", hole(100, 4.0, 0, 0)}})}), kept_update()});
    struct Case {
        bool keep;
        std::vector<std::string> names;   // in the chart's order: diameter, then X
        std::vector<std::string> labels;  // left to right
        // Empty for ordinary names: an Update without kept names writes no change report even
        // though a hole was added.
        Lines info;
    } cases[] = {
        {true, {"A4", "A1", "A2", "A3", "B1"}, {"A4", "A1", "A2", "A3", "B1"},
         {info("Changes to listing 1 since it was last written"), info("added    A4  dia 4.000  at X 0.000 Y 0.000")}},
        {false, {"A1", "A2", "A3", "A4", "B1"}, {"A1", "A2", "A3", "A4", "B1"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keep ? "keep names" : "ordinary names");
        auto s = run_story(plate_holes(), c.keep, steps);
        EXPECT_RAN_OK(s);
        EXPECT_EQ(chart_names(s), c.names);
        EXPECT_EQ(label_names(s), c.labels);
        EXPECT_EQ(info_lines(s), c.info);
    }
}

TEST(KeptNamesTest, ARemovedNameIsNeverGivenAgain) {
    // The Update between the two edits matters: it writes the record once with A3 gone, so the
    // second Update must know from the stored record, not from a listed hole, that number 3 was
    // used.
    const json steps = concat({create_kept_listing(), json::array({kept_edit("remove_hole", {{"feature", 14}})}), kept_update(),
                               json::array({kept_edit("add_hole", {{"feature", hole(100, 4.0, 50, 0)}})}), kept_update()});
    struct Case {
        const char* naming;
        const char* dsn;
        // Rows stay in order of diameter, then X. Numerical names run on through all diameters, 1
        // to 3 for 4.0 and 4 for 6.0, so the added hole becomes 5 yet stands before 4.
        std::vector<std::string> names;
        std::string removed, added;
    } cases[] = {
        {"alphanumeric", kKeptDefaults, {"A1", "A2", "A4", "B1"}, "A3", "A4"},
        {"numerical", "0 3 -1.000000 -1 0 -1", {"1", "2", "5", "4"}, "3", "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.naming);
        auto s = run_story(plate_holes(), true, steps, c.dsn);
        EXPECT_RAN_OK(s);
        EXPECT_EQ(chart_names(s), c.names);
        // Each of the two Updates found a change, so the heading appears twice, the removal under
        // the first and the addition under the second.
        EXPECT_EQ(info_lines(s), (Lines{info("Changes to listing 1 since it was last written"),
                                        info("removed  " + c.removed + "  dia 4.000  at X 30.000 Y 0.000"),
                                        info("Changes to listing 1 since it was last written"),
                                        info("added    " + c.added + "  dia 4.000  at X 50.000 Y 0.000")}));
    }
}

TEST(KeptNamesTest, AResizedHoleTakesANameOfItsNewGroup) {
    // A resized hole gives up its name, since the letter stands for the diameter. At 6.0 it joins
    // the group holding B1 and becomes B2; at 8.0 it opens a group and becomes C1. A3 is not moved
    // up to fill the gap.
    struct Case {
        const char* what;
        double diameter;
        // Chart order again: B2 at X 20 comes before B1 at X 40.
        std::vector<std::string> names;
        std::string line;
    } cases[] = {
        {"to a diameter listed", 6.0, {"A1", "A3", "B2", "B1"}, "resized  A2 -> B2  dia 4.000 -> 6.000"},
        {"to a new diameter", 8.0, {"A1", "A3", "B1", "C1"}, "resized  A2 -> C1  dia 4.000 -> 8.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = run_story(plate_holes(), true,
                           concat({create_kept_listing(),
                                   json::array({kept_edit("set_diameter", {{"feature", 12}, {"diameter", c.diameter}})}),
                                   kept_update()}));
        EXPECT_RAN_OK(s);
        EXPECT_EQ(chart_names(s), c.names);
        EXPECT_EQ(info_lines(s), (Lines{info("Changes to listing 1 since it was last written"), info(c.line)}));
    }
}

TEST(KeptNamesTest, AMoveShowsOnlyWhenTheDecimalsShowIt) {
    // The first move takes X from 10 to 10.0004, still shown as 10.000, so that Update reports
    // nothing. The second takes it to 35.0004, shown as 35.000, and is the only one to produce a
    // heading and a line.
    auto s = run_story(plate_holes(), true,
                       concat({create_kept_listing(), json::array({kept_edit("move_hole", {{"feature", 10}, {"by", {0.0004, 0, 0}}})}),
                               kept_update(), json::array({kept_edit("move_hole", {{"feature", 10}, {"by", {25, 0, 0}}})}), kept_update()}));
    EXPECT_RAN_OK(s);
    // Now right of A2 and A3, and still A1.
    EXPECT_EQ(chart_names(s), (std::vector<std::string>{"A2", "A3", "A1", "B1"}));
    EXPECT_EQ(info_lines(s), (Lines{info("Changes to listing 1 since it was last written"),
                                    info("moved    A1  from X 10.000 Y 0.000 to X 35.000 Y 0.000")}));
}

TEST(KeptNamesTest, UpdatesThatChangeNothingShowNothing) {
    auto s = run_story(plate_holes(), true, concat({create_kept_listing(), kept_update(), kept_update()}));
    EXPECT_RAN_OK(s);
    // Searches for any info window, not just listing 1's, so not even a heading may appear.
    EXPECT_TRUE(lines_starting(s, "info ").empty());
    EXPECT_EQ(chart_names(s), (std::vector<std::string>{"A1", "A2", "A3", "B1"}));
}

TEST(KeptNamesTest, DatumPointsKeepTheirNamesWhereverTheyMove) {
    // One feature holding two points; the edit below reaches PNT0 as the first point of the first
    // feature.
    json features = json::array({{{"id", 300},
                                  {"type", 931},
                                  {"points",
                                   {{{"id", 301}, {"name", "PNT0"}, {"at", {10, 0, 0}}},
                                    {{"id", 302}, {"name", "PNT1"}, {"at", {20, 0, 0}}}}}}});
    auto first = run_story(features, true, create("Datum Points", "TOP", "CS0", {{20, 400}}));
    EXPECT_RAN_OK(first);
    // The move is made in the saved state between two sessions, so the names must come back from
    // what the drawing stored, not from memory.
    json drawing = json::parse(first.drawing_json());
    for (auto& m : drawing["models"])
        if (m["name"] == "PLATE") m["features"][0]["points"][0]["at"] = {30, 0, 0};
    // The second argument supplies the drawing, so the scenario needs only the script.
    auto s = addin::run(json{{"script", leave(kept_update())}}.dump(), drawing.dump());
    EXPECT_RAN_OK(s);
    // Points are listed by name: each row keeps its point, wherever it went.
    const auto rows = tables(s).front().rows;
    // Two heading rows and two points; the assertion guards the indexing below.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ((std::vector<std::string>{rows[2][0], rows[2][1]}), (std::vector<std::string>{"PNT0", "30.000"}));
    EXPECT_EQ((std::vector<std::string>{rows[3][0], rows[3][1]}), (std::vector<std::string>{"PNT1", "20.000"}));
    // Points report Z as well, where the holes' lines stop at Y.
    EXPECT_EQ(info_lines(s), (Lines{info("Changes to listing 1 since it was last written"),
                                    info("moved    PNT0  from X 10.000 Y 0.000 Z 0.000 to X 30.000 Y 0.000 Z 0.000")}));
}

// The kept names are outside input: a record that does not read falls back to the ordinary names for
// that Update, says so, and is written again from them.
TEST(KeptNamesTest, ADamagedRecordFallsBackAndSaysSo) {
    auto first = run_story(plate_holes(), true, create_kept_listing());
    EXPECT_RAN_OK(first);
    // Reading a slot that is not text as a string would throw, so the test stops here if the
    // record was not stored.
    ASSERT_TRUE(slot(first, "NAMES1").is_string());
    const std::string good = slot(first, "NAMES1").get<std::string>();
    // Each value replaces the good record in one way. Null drops the slot, a string is stored as
    // text, and an object brings its own slot type. The later cases are well-formed lines that
    // contradict themselves: A1 held by two items, or number 2 in a group whose count stands at 1.
    struct Case {
        const char* what;
        json value;
    } cases[] = {
        {"missing", nullptr},
        {"not a record", "A1 A2 A3"},
        {"cut short", good.substr(0, good.size() - 3)},
        {"a name given twice", good + "I 100 0 0 1 4 0 0 0 A1\n"},
        {"a number its group never gave", "KEPT 1 911 1\nG 4 1\nI 10 0 0 2 4 0 0 0 A2\n"},
        {"an integer slot", json{{"type", 1}, {"value", 7}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        json drawing = json::parse(first.drawing_json());
        for (auto& m : drawing["models"]) {
            if (m["type"] != "drawing") continue;
            for (auto& cls : m["extdata"])
                if (cls["class"] == "LISTING_EXTRAS") {
                    // The slots are copied into a new array so that the missing case can leave one
                    // out by skipping it.
                    json slots = json::array();
                    for (auto sl : cls["slots"]) {
                        if (sl["name"] == "NAMES1") {
                            if (c.value.is_null()) continue;
                            const bool typed = c.value.is_object();
                            // Type 3 is the text type the other slots use; only the integer case
                            // replaces it.
                            sl["type"] = typed ? c.value["type"] : json(3);
                            sl["value"] = typed ? c.value["value"] : c.value;
                        }
                        slots.push_back(sl);
                    }
                    cls["slots"] = slots;
                }
        }
        auto s = addin::run(json{{"script", leave(kept_update())}}.dump(), drawing.dump());
        EXPECT_RAN_OK(s);
        EXPECT_EQ(chart_names(s), (std::vector<std::string>{"A1", "A2", "A3", "B1"}));
        // The plate has not changed, so the ordinary names equal the kept ones and the chart alone
        // could not show the fallback. The report line does.
        EXPECT_EQ(info_lines(s),
                  (Lines{info("Changes to listing 1 since it was last written"),
                         info("The names kept for listing 1 could not be read: its items are named as a new listing's.")}));
        // The rewritten record must match the first one exactly, which holds because the same
        // holes get the same names.
        EXPECT_EQ(slot(s, "NAMES1"), good);
    }
}

// A listing of more holes than one slot's text holds: its names are stored in parts, each record's in
// the parts of its own generation, and Delete takes every part.
TEST(KeptNamesTest, ALongRecordIsStoredInPartsAndRemovedWhole) {
    // Coordinates of 17 digits, as a listing's often are.
    const json many = json::array({hole_row(1000, 4.0, 0, 0, 2500, 1.1), hole(10, 6.0, 0, 30)});
    // Gathers the index slot NAMES1 and its parts alike; rfind with position 0 is a starts-with
    // test.
    auto names_slots = [](const kelmar::Session& s) {
        std::vector<std::string> out;
        for (const auto& cls : drawing_of(s).value("extdata", json::array()))
            for (const auto& sl : cls["slots"])
                if (sl["name"].get<std::string>().rfind("NAMES", 0) == 0) out.push_back(sl["name"]);
        std::sort(out.begin(), out.end());
        return out;
    };
    auto created = run_story(many, true, create_kept_listing());
    EXPECT_RAN_OK(created);
    const std::string index = slot(created, "NAMES1").get<std::string>();
    // A long record leaves only an index in NAMES1: PARTS, the generation, then the number of
    // parts. The prefix has 8 characters, so the count is read from there.
    ASSERT_EQ(index.rfind("PARTS 1 ", 0), 0u) << index;
    const int parts = std::stoi(index.substr(8));
    // One slot for each part, plus the index.
    EXPECT_EQ(names_slots(created).size(), static_cast<std::size_t>(parts) + 1);

    // A hole added at the left: every name kept, the record in the other generation's parts.
    json steps = concat({json::array({kept_edit("add_hole", {{"feature", hole(90000, 4.0, -10, 0)}})}), kept_update()});
    auto updated = addin::run(json{{"script", leave(steps)}}.dump(), created.drawing_json());
    EXPECT_RAN_OK(updated);
    const auto names = chart_names(updated);
    // 2500 holes in the row, the added one and the single 6.0 hole make 2502. The new hole at X
    // -10 comes first as A2501, which shifts A1 to A2500 down to indexes 1 to 2500.
    ASSERT_EQ(names.size(), 2502u);
    EXPECT_EQ(names[0], "A2501");
    EXPECT_EQ(names[1], "A1");
    EXPECT_EQ(names[2500], "A2500");
    EXPECT_EQ(names[2501], "B1");
    EXPECT_EQ(slot(updated, "NAMES1").get<std::string>().rfind("PARTS 2 ", 0), 0u);
    // No part of generation 1 may remain once the index points to generation 2.
    for (const std::string& name : names_slots(updated)) EXPECT_EQ(name.rfind("NAMES1_1_", 0), std::string::npos) << name;
    EXPECT_EQ(info_lines(updated), (Lines{info("Changes to listing 1 since it was last written"),
                                          info("added    A2501  dia 4.000  at X -10.000 Y 0.000")}));

    // The table is picked by first_id() because a host variant may number from 0.
    json remove = command("Delete", json{{{"select", "dwg_table"}, {"table", first_id()}}, {{"answer", "y"}}});
    auto deleted = addin::run(json{{"script", leave(remove)}}.dump(), updated.drawing_json());
    EXPECT_RAN_OK(deleted);
    EXPECT_TRUE(names_slots(deleted).empty());
}

TEST(KeptNamesTest, DeleteRemovesTheListingWithItsKeptNames) {
    auto s = run_story(plate_holes(), true,
                       concat({create_kept_listing(), command("Delete", json{{{"select", "dwg_table"}, {"table", first_id()}},
                                                                      {{"answer", "y"}}})}));
    EXPECT_RAN_OK(s);
    EXPECT_TRUE(tables(s).empty());
    EXPECT_TRUE(slot(s, "L1P").is_null());
    EXPECT_TRUE(slot(s, "SET1").is_null());
    EXPECT_TRUE(slot(s, "NAMES1").is_null());
    // The defaults belong to the drawing, not to the listing, so they outlive its deletion.
    EXPECT_EQ(slot(s, "DEFAULTS"), "1 0");
}

TEST(KeptNamesTest, SetUpStoresTheSettingsOnlyOnceAsked) {
    const json open = json::array({{{"menu", "Hole Table"}, {"pick", "Set Up"}}});
    // Picking the menu's own title leaves it, as leave() does for the Hole Table menu.
    const json close = json::array({{{"menu", "List Setup"}, {"pick", "List Setup"}}});
    struct Case {
        const char* what;
        json steps;
        json defaults;  // the "DEFAULTS" slot afterwards; null for no extras class at all
    } cases[] = {
        {"never asked", json::array(), nullptr},
        {"asked and left off", json::array({{{"menu", "List Setup"}, {"pick", "Keep Names"}}, {{"answer", "n"}}}), nullptr},
        {"keep names", json::array({{{"menu", "List Setup"}, {"pick", "Keep Names"}}, {{"answer", "y"}}}), "1 0"},
        {"count equal, kept on a read without text",
         json::array({{{"menu", "List Setup"}, {"pick", "Count Equal"}}, {{"answer", "Yes"}},
                      {{"menu", "List Setup"}, {"pick", "Count Equal"}}, {{"answer", nullptr}}}),
         "0 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Uses scenario directly, not run_story, so that the drawing starts with no extras and
        // whatever is found afterwards was stored by Set Up.
        auto s = addin::run(scenario(plate_holes(), kKeptDefaults, leave(concat({open, c.steps, close}))).dump());
        EXPECT_RAN_OK(s);
        EXPECT_EQ(slot(s, "DEFAULTS"), c.defaults);
        // slot() gives null both for a missing slot and for a missing class, so the class is
        // looked for separately.
        bool extras = false;
        for (const auto& cls : drawing_of(s).value("extdata", json::array())) extras = extras || cls["class"] == "LISTING_EXTRAS";
        EXPECT_EQ(extras, !c.defaults.is_null());
    }
}

}  // namespace
