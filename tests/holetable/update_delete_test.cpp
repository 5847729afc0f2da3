// Update and Delete, end to end: the drafter changes the plate or the drawing, then rebuilds or
// removes a listing.
#include <gtest/gtest.h>

#include <functional>

#include "tests/holetable/listing_drawing.h"
#include "tests/holetable/run_addin.h"

namespace {

using namespace listing_drawing;
using addin::lines_starting;
using Names = std::vector<std::vector<std::string>>;

// Runs the Update and Delete commands on scripted drawings and compares the tables, labels and
// stored record slots they leave. Small helpers build the plate, the defaults line and the step
// list; addin::run plays them and returns a session that is read back through tables, labels and
// slot. Where a command must meet a reopened drawing, one session's drawing_json is fed to a
// second run. A listing has to be created before a step can name its table, which is done as
// first_id() plus an offset. In this defaults line the fourth number is the row limit per table,
// and -1 goes with a single table.
std::string defaults_with_rows(int max_rows) { return "0 3 -1.000000 " + std::to_string(max_rows) + " 1 -1"; }

// `count` holes of diameter 4 along X, 10 apart, each a feature of its own (ids 10, 12, ...).
json row_of_holes(int count) {
    // Starting from an explicit array makes a count of 0 give an empty list rather than JSON null.
    json out = json::array();
    // Seven holes get ids 10 to 22 and X from 0 to 60, so ids from 100 up are free for holes that
    // an edit adds.
    for (int k = 0; k < count; ++k) out.push_back(hole(10 + 2 * k, 4.0, 10.0 * k, 0));
    return out;
}

// Takes the fields by value and stamps the edit's name on that copy, so the result can go straight
// into a script between two commands.
json edit(const std::string& what, json fields) {
    fields["edit"] = what;
    return fields;
}

// Plays one session: create a hole listing in TOP through CS0, apply the edits, then run Update. A
// negative max_rows means one table without a limit; 0 is not allowed, since the table count
// divides by it.
kelmar::Session create_edit_update(int holes, int max_rows, const json& edits) {
    json corners = json::array();
    // Division rounded up: 7 holes at 3 rows give (7 + 3 - 1) / 3 = 3 tables, holding 3, 3 and 1
    // items.
    const int tables = max_rows < 0 ? 1 : (holes + max_rows - 1) / max_rows;
    // One corner per expected table, 60 apart along X: 20, 80, 140.
    for (int t = 0; t < tables; ++t) corners.push_back({20 + 60 * t, 400});
    // The edits must sit between the two commands, so that the listing is built from the old state
    // and Update meets the new one.
    json steps = concat({create("Holes", "TOP", "CS0", corners), edits, command("Update", json::array())});
    return addin::run(scenario(row_of_holes(holes), defaults_with_rows(max_rows), leave(steps)).dump());
}

// Update spreads the items over the tables still present, and the last of them takes what is over
// even beyond the row limit. Seven holes at 3 rows start as tables of 3, 3 and 1; with one table
// deleted, the two left hold A1 to A3 and A4 to A7, where the limit alone would ask for a third
// table.
TEST(UpdateTest, RefillsTheTablesThatAreLeft) {
    json remove_last_four = json::array();
    // These are the last four of seven holes, so three remain and fill exactly one table of 3
    // rows.
    for (int id : {16, 18, 20, 22}) remove_last_four.push_back(edit("remove_hole", {{"model", "PLATE"}, {"feature", id}}));
    struct Case {
        const char* what;
        int holes;
        int max_rows;
        json edits;
        Names names;
        // Positions counted from 1 in order of creation. They give the ends of the stored range,
        // which may span a gap: with the middle table of three deleted the range is still 1 to 3.
        int first_table, last_table;
    } cases[] = {
        {"holes added: the last table takes the rest", 6, 3,
         {edit("add_hole", {{"model", "PLATE"}, {"feature", hole(100, 4.0, 60, 0)}}),
          edit("add_hole", {{"model", "PLATE"}, {"feature", hole(102, 4.0, 70, 0)}})},
         {{"A1", "A2", "A3"}, {"A4", "A5", "A6", "A7", "A8"}}, 1, 2},
        {"holes removed: surplus rows and tables go", 7, 3, remove_last_four, {{"A1", "A2", "A3"}}, 1, 1},
        {"the first table deleted", 7, 3, json::array({edit("delete_table", {{"table", first_id()}})}),
         {{"A1", "A2", "A3"}, {"A4", "A5", "A6", "A7"}}, 2, 3},
        {"a middle table deleted", 7, 3, json::array({edit("delete_table", {{"table", first_id() + 1}})}),
         {{"A1", "A2", "A3"}, {"A4", "A5", "A6", "A7"}}, 1, 3},
        {"the second of two tables deleted, and a hole added", 4, 2,
         {edit("delete_table", {{"table", first_id() + 1}}), edit("add_hole", {{"model", "PLATE"}, {"feature", hole(100, 4.0, 40, 0)}})},
         {{"A1", "A2", "A3", "A4", "A5"}}, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = create_edit_update(c.holes, c.max_rows, c.edits);
        EXPECT_RAN_OK(s);
        auto ts = tables(s);
        // Compares the names table by table, so a right set of items split at the wrong place
        // fails too.
        EXPECT_EQ(names_by_table(ts), c.names);
        auto ls = labels(s);
        std::size_t items = 0;
        for (const auto& t : c.names) items += t.size();
        // One label per item is expected. This has to stop the test on a mismatch, because front()
        // and back() below need a label to exist.
        ASSERT_EQ(ls.size(), items);
        const std::string record = slot(s, "L1P").get<std::string>();
        // Table ids as a host numbering from 1 gives them.
        const int base = first_id() - 1;
        // The record ends in four ids: first table, last table, first label, last label. If
        // first_id() were 5, base would be 4 and positions 2 and 3 would read 6 and 7.
        EXPECT_EQ(record, "0 1 5 911 " + std::to_string(c.first_table + base) + " " + std::to_string(c.last_table + base) + " " +
                              std::to_string(ls.front().id) + " " + std::to_string(ls.back().id));
    }
}

TEST(UpdateTest, AListingWhoseTablesAreAllGoneIsForgotten) {
    // Four holes at 2 rows make exactly two tables, and both are deleted before Update runs.
    auto s = create_edit_update(4, 2, {edit("delete_table", {{"table", first_id()}}), edit("delete_table", {{"table", first_id() + 1}})});
    EXPECT_RAN_OK(s);
    EXPECT_TRUE(tables(s).empty());
    EXPECT_TRUE(labels(s).empty());
    EXPECT_EQ(slot(s, "L1P"), nullptr);
    // The listing's own slot is emptied but the count stays at 1, so NL is not a count of the
    // listings still present.
    EXPECT_EQ(slot(s, "NL"), 1);
}

// A listing whose coordinate system is gone or no longer faces the viewer is passed over: its tables,
// labels and record stay exactly as they were, while the other listing is rebuilt.
TEST(UpdateTest, ListingsThatCannotBeRebuiltAreLeftAlone) {
    // The coordinate system's view is gone: the stored listing no longer reads.
    auto s = create_edit_update(2, -1, json::array({edit("delete_view", {{"view", "TOP"}})}));
    // The run itself must succeed: a listing that cannot be read is no error for Update.
    EXPECT_RAN_OK(s);
    EXPECT_EQ(names_by_table(tables(s)), (Names{{"A1", "A2"}}));

    // Listing 1 in FRONT through CS_SIDE lists nothing of the top face, so both listings are of
    // TOP: listing 1 through CS0, listing 2 through CS2, a copy of CS0 that the edits below change.
    json sc = scenario(row_of_holes(3), defaults_with_rows(-1),
                       leave(concat({create("Holes", "TOP", "CS0", {{20, 400}}),
                                     create("Datum Points", "TOP", "CS2", {{80, 400}})})));
    // The built scenario is patched by hand to give the plate a second coordinate system and a
    // datum point for listing 2.
    for (auto& m : sc["models"])
        if (m["name"] == "PLATE") {
            // Id 8 is what the last case below uses to find this system; the hole listing's CS0 is
            // matched by id 5.
            m["csys"].push_back({{"id", 8}, {"name", "CS2"}});
            // The point starts at X 1, so the 7 it is moved to later cannot be mistaken for its
            // old value.
            m["features"].push_back({{"id", 300}, {"type", 931}, {"points", {{{"id", 301}, {"name", "PNT0"}, {"at", {1, 2, 3}}}}}});
        }
    // Both listings are created once, and each case then starts from its own parsed copy of this
    // drawing.
    auto first = addin::run(sc.dump());
    EXPECT_RAN_OK(first);
    struct Case {
        const char* what;
        int csys;  // which coordinate system the edit changes
        // Works on the system in place; setting it to null asks the loop below to drop it.
        std::function<void(json&)> edit;
    } cases[] = {
        {"the hole listing's coordinate system removed", 5,
         [](json& cs) { cs = nullptr; }},
        {"the hole listing's coordinate system turned into the sheet", 5,
         [](json& cs) { cs["x"] = {0, 1, 0}; cs["y"] = {0, 0, 1}; cs["z"] = {1, 0, 0}; }},
        {"the point listing's coordinate system removed", 8, [](json& cs) { cs = nullptr; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        json drawing = json::parse(first.drawing_json());
        for (auto& m : drawing["models"])
            if (m["name"] == "PLATE") {
                json kept = json::array();
                // The loop variable is a copy, so an edit reaches the drawing only through kept.
                // Filling a new array also avoids erasing from the one being walked.
                for (json cs : m["csys"]) {
                    // The edit has to come before the null test, which is how a removed system is
                    // left out.
                    if (cs["id"] == c.csys) c.edit(cs);
                    if (!cs.is_null()) kept.push_back(cs);
                }
                m["csys"] = kept;
                // A moved hole and a moved point: a rebuilt listing shows it.
                for (auto& f : m["features"]) {
                    // Moves the first hole from X 0 to X 5, which a rebuilt hole listing shows as
                    // 5.000.
                    if (f["id"] == 10) f["axes"][0]["ends"] = {{5.0, 5.0, 0.0}, {5.0, 5.0, -5.0}};
                    if (f["id"] == 300) f["points"][0]["at"] = {7, 7, 7};
                }
            }
        // Taken after the edits, so any difference from the later state comes from the Update run
        // alone.
        const json before = drawing;
        // A second session opens the edited drawing with a script that holds nothing but Update.
        auto s2 = addin::run(json{{"script", leave(command("Update", json::array()))}}.dump(), drawing.dump());
        EXPECT_RAN_OK(s2);
        const json after = json::parse(s2.drawing_json());
        // Collects the entries under one key, such as tables or notes, that the predicate accepts,
        // from the drawing models of a saved state. A drawing without the key counts as having
        // none.
        auto part = [](const json& state, const char* key, const std::function<bool(const json&)>& of_listing) {
            json out = json::array();
            for (const auto& m : state["models"])
                if (m["type"] == "drawing")
                    for (const auto& x : m.value(key, json::array()))
                        if (of_listing(x)) out.push_back(x);
            return out;
        };
        // The passed-over listing's tables with their cell notes, its labels and its record.
        const bool holes_passed = c.csys == 5;
        // Each listing has a single table, created in listing order, so listing 2's id is the next
        // one.
        const int table = holes_passed ? first_id() : first_id() + 1;
        auto its_table = [&](const json& t) { return t["id"] == table; };
        // A note belongs to the listing if a cell of its table refers to it. The ids come from the
        // earlier state for both sides of the comparison, so cell notes replaced by new ones would
        // show up as missing.
        auto its_notes = [&](const json& n) {
            for (const auto& t : part(before, "tables", its_table))
                for (const auto& row : t["cells"])
                    for (const auto& id : row)
                        if (id == n["id"]) return true;
            // Notes with a view are the hole labels. The point listing has none, so they are left
            // out when that is the one passed over.
            return holes_passed && n.contains("view");
        };
        EXPECT_EQ(part(after, "tables", its_table), part(before, "tables", its_table));
        EXPECT_EQ(part(after, "notes", its_notes), part(before, "notes", its_notes));
        const char* record = holes_passed ? "L1P" : "L2P";
        EXPECT_EQ(slot(s2, record), slot(first, record));
        // The other listing was rebuilt with the edit.
        const auto ts = tables(s2);
        // Must stop the test when it fails, as the next line indexes the second table.
        ASSERT_EQ(ts.size(), 2u);
        const auto& rebuilt = ts[holes_passed ? 1 : 0];
        // The expected text is that of the rebuilt listing, not the passed-over one: the point's 7
        // when the holes were passed, otherwise the hole's 5.
        const std::string moved = holes_passed ? "7.000" : "5.000";
        bool shown = false;
        // Cell 1 is the X column. Title and heading rows are searched too, but neither can equal a
        // number text.
        for (const auto& row : rebuilt.rows) shown = shown || row[1] == moved;
        EXPECT_TRUE(shown) << "table " << rebuilt.id;
    }
}

// The model loses every item: the tables keep their title and heading rows, the labels go, and the
// listing is still there to be deleted.
TEST(UpdateTest, ListingWithNoItemLeftKeepsItsTablesEmpty) {
    json remove_all = json::array();
    for (int id : {10, 12, 14, 16}) remove_all.push_back(edit("remove_hole", {{"model", "PLATE"}, {"feature", id}}));
    // Four holes at 2 rows start as two tables; with no item left, Update keeps just the first.
    auto s = create_edit_update(4, 2, remove_all);
    EXPECT_RAN_OK(s);
    const auto ts = tables(s);
    ASSERT_EQ(ts.size(), 1u);
    // Row 0 is the title and row 1 the heading, so two rows mean no item rows.
    EXPECT_EQ(ts[0].rows.size(), 2u);
    EXPECT_EQ(ts[0].rows[1][0], "Hole No.");
    EXPECT_TRUE(labels(s).empty());
    const std::string record = slot(s, "L1P").get<std::string>();
    const std::string table = std::to_string(first_id());
    // A search limited to position 0 is a starts-with test. The closing space stops table 1 from
    // matching 10, and the two label ids after it are left open.
    EXPECT_EQ(record.rfind("0 1 5 911 " + table + " " + table + " ", 0), 0u) << record;

    // Deleting from the saved drawing shows that the emptied listing can still be found by its
    // table.
    json steps = command("Delete", json{{{"select", "dwg_table"}, {"table", first_id()}}, {{"answer", "y"}}});
    auto deleted = addin::run(json{{"script", leave(steps)}}.dump(), s.drawing_json());
    EXPECT_RAN_OK(deleted);
    EXPECT_TRUE(tables(deleted).empty());
    EXPECT_TRUE(slot(deleted, "L1P").is_null());
    // With no labels left, Delete has none to highlight.
    EXPECT_TRUE(lines_starting(deleted, "highlight note").empty());
}

// Delete: the listing of a picked table, after a confirmation.
TEST(DeleteTest, AnswersThatConfirmAndThatDecline) {
    // The answers are given in turn. A null answer declines, and "x" is neither yes nor no, so the
    // question is put again and the following "y" decides.
    struct Case {
        json answers;
        bool deleted;
    } cases[] = {
        {{"y"}, true},     {{"Yes"}, true},  {{"YES"}, true}, {{"n"}, false},
        {{"No"}, false},   {{nullptr}, false}, {{"x", "y"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers.dump());
        json steps = {{{"select", "dwg_table"}, {"table", first_id()}}};
        // One step per answer, so a case with two answers needs the command to ask twice.
        for (const auto& a : c.answers) steps.push_back({{"answer", a}});
        auto s = addin::run(scenario(row_of_holes(2), defaults_with_rows(-1),
                                     leave(concat({create("Holes", "TOP", "CS0", {{20, 400}}), command("Delete", steps)})))
                                .dump());
        EXPECT_RAN_OK(s);
        // The table and both labels are highlighted whether or not the user goes on to confirm.
        EXPECT_EQ(lines_starting(s, "highlight table").size(), 1u);
        EXPECT_EQ(lines_starting(s, "highlight note").size(), 2u);
        // The repeated prompt appears once per answer beyond the first: none for "y", one for "x"
        // then "y".
        EXPECT_EQ(lines_starting(s, "message \"USER Answer Y or N:\"").size(), c.answers.size() - 1);
        EXPECT_EQ(tables(s).empty(), c.deleted);
        EXPECT_EQ(labels(s).empty(), c.deleted);
        EXPECT_EQ(slot(s, "L1P").is_null(), c.deleted);
        // Holds in both outcomes, as a deletion does not lower the count.
        EXPECT_EQ(slot(s, "NL"), 1);
        // Declining has to repaint as well.
        EXPECT_FALSE(lines_starting(s, "repaint").empty());
    }
}

// A label the host cannot light up is still the listing's, and goes with it.
TEST(DeleteTest, RemovesEveryLabelWhateverTheHighlightAnswered) {
    json steps = concat({create("Holes", "TOP", "CS0", {{20, 400}}),
                         command("Delete", json{{{"select", "dwg_table"}, {"table", first_id()}}, {{"answer", "y"}}})});
    auto sc = scenario(row_of_holes(3), defaults_with_rows(-1), leave(steps));
    // Call 1 lights up the table, calls 2 to 4 the labels.
    sc["faults"] = {{{"op", "kel_show_select"}, {"call", 3}, {"status", "KEL_TK_E_NOT_FOUND"}},
                    {{"op", "kel_show_select"}, {"call", 4}, {"status", "KEL_TK_GENERAL_ERROR"}}};
    auto s = addin::run(sc.dump());
    EXPECT_RAN_OK(s);
    // Proves that both planned faults were met; without this the test could pass with no highlight
    // failing at all.
    EXPECT_EQ(lines_starting(s, "fault kel_show_select").size(), 2u);
    EXPECT_TRUE(tables(s).empty());
    EXPECT_TRUE(labels(s).empty());
    EXPECT_TRUE(slot(s, "L1P").is_null());
}

TEST(DeleteTest, NothingPickedChangesNothing) {
    // The null table stands for a pick that selects nothing. No answer step follows, because there
    // is nothing to confirm.
    auto s = addin::run(scenario(row_of_holes(2), defaults_with_rows(-1),
                                 leave(concat({create("Holes", "TOP", "CS0", {{20, 400}}),
                                               command("Delete", json{{{"select", "dwg_table"}, {"table", nullptr}}})})))
                            .dump());
    EXPECT_RAN_OK(s);
    EXPECT_EQ(tables(s).size(), 1u);
    EXPECT_FALSE(slot(s, "L1P").is_null());
}

// A drawing edited by hand: listing 2's stored table range reaches over listing 1's table. Deleting
// listing 2 leaves listing 1 whole.
TEST(DeleteTest, NeverTouchesAnotherListingsTables) {
    // One hole and one datum point, so that each listing has one item and one table.
    const json features = {hole(10, 4.0, 0, 0), {{"id", 300}, {"type", 931}, {"points", {{{"id", 301}, {"name", "PNT0"}, {"at", {1, 2, 3}}}}}}};
    auto first = addin::run(scenario(features, defaults_with_rows(-1),
                                     leave(concat({create("Holes", "TOP", "CS0", {{20, 400}}),
                                                   create("Datum Points", "TOP", "CS0", {{80, 400}})})))
                                .dump());
    EXPECT_RAN_OK(first);
    const std::string t1 = std::to_string(first_id()), t2 = std::to_string(first_id() + 1);
    // Pins the starting state: listing 2 covers just its own table, and its label ids are 0 0
    // because points get no labels.
    ASSERT_EQ(slot(first, "L2P"), "0 1 5 931 " + t2 + " " + t2 + " 0 0");
    json drawing = json::parse(first.drawing_json());
    for (auto& m : drawing["models"])
        for (auto& cls : m.value("extdata", json::array()))
            for (auto& sl : cls["slots"])
                if (sl["name"] == "L2P") sl["value"] = "0 1 5 931 " + t1 + " " + t2 + " 0 0";
    // Picks the second table, which belongs to listing 2.
    json steps = command("Delete", json{{{"select", "dwg_table"}, {"table", first_id() + 1}}, {{"answer", "y"}}});
    auto second = addin::run(json{{"script", leave(steps)}}.dump(), drawing.dump());
    EXPECT_RAN_OK(second);
    auto ts = tables(second);
    ASSERT_EQ(ts.size(), 1u);
    EXPECT_EQ(ts[0].id, first_id());
    // The label left is the one of listing 1's single hole.
    EXPECT_EQ(labels(second).size(), 1u);
    EXPECT_EQ(slot(second, "L2P"), nullptr);
    EXPECT_FALSE(slot(second, "L1P").is_null());
}

}  // namespace
