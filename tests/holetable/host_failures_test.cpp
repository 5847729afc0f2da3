// A host that fails once, or numbers its tables and notes from 0: no listing is lost, split or left
// behind for it.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "holetable/commands.h"
#include "tests/holetable/in_process_host.h"
#include "tests/holetable/listing_drawing.h"
#include "tests/holetable/run_addin.h"

// A namespace of its own: test files are compiled together, and these helpers share names with others'.
namespace host_failures {

using namespace listing_drawing;

// Three holes listed in TOP over two tables of two item rows, and two datum points in TOP over one.
std::string created(const json& options = json::object()) {
    json features = {hole(10, 4.0, 0, 0), hole(12, 4.0, 10, 0), hole(14, 6.0, 20, 0),
                     {{"id", 300},
                      {"type", 931},
                      {"points", {{{"id", 301}, {"name", "PNT0"}, {"at", {1, 2, 3}}},
                                  {{"id", 302}, {"name", "PNT1"}, {"at", {4, 5, 6}}}}}}};
    json sc = scenario(features, "0 3 -1.000000 2 1 -1",
                       leave(concat({create("Holes", "TOP", "CS0", {{20, 400}, {80, 400}}),
                                     create("Datum Points", "TOP", "CS0", {{140, 400}})})));
    if (!options.empty()) sc["options"] = options;
    auto s = addin::run(sc.dump());
    EXPECT_RAN_OK(s);
    return s.drawing_json();
}

// Listing n as the drafter sees it: its record, its tables' texts and its labels (text and place);
// null when it is not stored.
json listing_of(const json& drawing, int n) {
    const std::vector<long> f = record_of(drawing, n);
    if (f.size() != 8) return nullptr;
    std::map<long, json> notes;
    for (const auto& note : drawing["notes"]) notes[note["id"].get<long>()] = note;
    // The record's ids of new labels change with every rebuild; what it lists does not.
    json out = {{"record", {f[1], f[2], f[3]}}, {"tables", json::array()}, {"labels", json::array()}};
    std::set<long> cells;
    for (const auto& t : drawing["tables"]) {
        json rows = json::array();
        for (const auto& row : t["cells"]) {
            json texts = json::array();
            for (const auto& c : row) {
                if (c.is_number_integer()) cells.insert(c.get<long>());
                texts.push_back(c.is_number_integer() ? note_text(notes[c.get<long>()]) : "");
            }
            rows.push_back(texts);
        }
        if (t["id"] >= f[4] && t["id"] <= f[5]) out["tables"].push_back(rows);
    }
    for (const auto& [id, note] : notes)
        if (f[3] == 911 && id >= f[6] && id <= f[7] && cells.count(id) == 0)
            out["labels"].push_back({note_text(note), note["position"]});
    return out;
}

kelmar::Session run_on(const std::string& drawing, const json& steps, const json& options = json::object()) {
    json sc = {{"script", leave(steps)}};
    if (!options.empty()) sc["options"] = options;
    auto s = addin::run(sc.dump(), drawing);
    EXPECT_RAN_OK(s);
    return s;
}

json moved_hole() { return {{"edit", "move_hole"}, {"model", "PLATE"}, {"feature", 10}, {"by", {1, 1, 0}}}; }
json update() { return concat({json::array({moved_hole()}), command("Update", json::array())}); }

// A row count the host fails to give is no removed table: the drawing still lists the table, so the
// listing is passed over this once, whole, and the next Update rebuilds it. Under either answer a
// host may give for a table that is really gone.
TEST(HostFailuresTest, AFailedRowCountPassesTheListingOverOnce) {
    for (const char* removed : {"zero", "status"}) {
        SCOPED_TRACE(std::string("removed tables answer ") + removed);
        const json options = {{"removed_table", removed}};
        const std::string drawing = created(options);
        const json before = drawing_model(drawing);
        const json clean = drawing_model(run_on(drawing, update(), options).drawing_json());
        // The survey counts the listings' tables in the order of their records: the holes' two, then
        // the points' one.
        struct Case {
            const char* what;
            int call;
            int passed_over;
        } cases[] = {{"the holes' first table", 1, 1}, {"the holes' second table", 2, 1}, {"the points' table", 3, 2}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            json sc = {{"script", leave(update())},
                       {"options", options},
                       {"faults", {{{"op", "keldrw_count_table_rows"}, {"call", c.call}, {"status", "KEL_TK_GENERAL_ERROR"}}}}};
            auto s = addin::run(sc.dump(), drawing);
            EXPECT_RAN_OK(s);
            const json after = drawing_model(s.drawing_json());
            for (int n : {1, 2}) {
                const json expected = n == c.passed_over ? listing_of(before, n) : listing_of(clean, n);
                EXPECT_EQ(listing_of(after, n), expected) << "listing " << n;
            }
            const json again = drawing_model(run_on(s.drawing_json(), command("Update", json::array()), options).drawing_json());
            for (int n : {1, 2}) EXPECT_EQ(listing_of(again, n), listing_of(clean, n)) << "listing " << n << " later";
        }
        // A table that is gone ends its listing's part in it as ever.
        const long first = record_of(before, 1)[4];
        const json gone = drawing_model(
            run_on(drawing, concat({json::array({{{"edit", "delete_table"}, {"table", first}},
                                                 {{"edit", "delete_table"}, {"table", first + 1}}}),
                                    update()}),
                   options)
                .drawing_json());
        EXPECT_TRUE(listing_of(gone, 1).is_null());
        EXPECT_EQ(listing_of(gone, 2), listing_of(clean, 2));
    }
}

// Labels go with their listing's record: when the host keeps the record of a listing whose tables are
// all gone, the labels stay with it for the next Update.
// A column count the host fails to give (a negative answer) is no count of zero columns: Export writes
// nothing, says why before it asks anything, and the file the drafter has stays as it was.
TEST(HostFailuresTest, AFailedColumnCountWritesNoChart) {
    const std::string drawing = created();
    json sc = {{"script", leave(concat({json::array({{{"edit", "write_file"}, {"file", "chart.csv"}, {"text", "older\r\n"}}}),
                                         command("Export", json{{{"select", "dwg_table"}, {"table", first_id()}}}),
                                         json::array({{{"file", "chart.csv"}}})}))},
               {"faults", json::array({{{"op", "keldrw_count_table_cols"}, {"call", 1}, {"status", "KEL_TK_GENERAL_ERROR"}}})}};
    auto s = addin::run(sc.dump(), drawing);
    EXPECT_RAN_OK(s);
    const auto said = addin::lines_starting(s, "message \"USER Chart of listing %0d not written");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("Chart of listing 1 not written: the host could not count the columns of table"), std::string::npos)
        << said[0];
    EXPECT_TRUE(addin::lines_starting(s, "message \"USER File name").empty());
    EXPECT_EQ(addin::lines_starting(s, "file \"chart.csv\": 1 line, 7 bytes").size(), 1u) << addin::transcript_text(s);
}

// A table the listing no longer needs, which the host will not delete, stays the listing's, emptied of
// the items the tables before it now hold; the next Update deletes it.
TEST(HostFailuresTest, ASurplusTableTheHostKeepsStaysInItsListing) {
    const std::string drawing = created();
    const json fewer = {{"edit", "remove_hole"}, {"model", "PLATE"}, {"feature", 14}};
    json sc = {{"script", leave(concat({json::array({fewer}), command("Update", json::array())}))},
               {"faults", json::array({{{"op", "keldrw_delete_table"}, {"call", 1}, {"status", "KEL_TK_GENERAL_ERROR"}}})}};
    auto s = addin::run(sc.dump(), drawing);
    EXPECT_RAN_OK(s);
    const json after = drawing_of(s);
    const std::vector<long> f = record_of(after, 1);
    ASSERT_EQ(f.size(), 8u);
    EXPECT_EQ(f[5] - f[4], 1) << "the kept table left the record";
    const std::vector<Table> ts = tables(s);
    ASSERT_GE(ts.size(), 2u);
    EXPECT_EQ(names_by_table(ts)[0], (std::vector<std::string>{"A1", "A2"}));
    EXPECT_EQ(names_by_table(ts)[1], std::vector<std::string>{});
    auto again = run_on(s.drawing_json(), command("Update", json::array()));
    EXPECT_EQ(record_of(drawing_of(again), 1)[5], f[4]);
    EXPECT_EQ(tables(again).size(), ts.size() - 1);
}

// A count below a stored listing is damaged even where the number after it is free: the hole listing
// stored as listing 3 beside a count of 1 is seen, so a second hole listing in its view is refused.
TEST(HostFailuresTest, AListingStoredAboveTheCountIsSeen) {
    json state = json::parse(created());
    for (json& m : state["models"]) {
        if (m["type"] != "drawing") continue;
        for (json& sl : m["extdata"][0]["slots"]) {
            std::string name = sl["name"];
            if (name == "NL") sl["value"] = 1;
            // The hole listing becomes listing 3, the datum points listing 1.
            else if (name.rfind("L1", 0) == 0) sl["name"] = "L3" + name.substr(2);
            else if (name.rfind("L2", 0) == 0) sl["name"] = "L1" + name.substr(2);
        }
    }
    auto s = run_on(state.dump(), command("Create", json{{{"menu", "List Type"}, {"pick", "Holes"}},
                                                       {{"select", "csys"}, {"view", "TOP"}, {"csys", "CS0"}},
                                                       {{"select", "csys"}, {"cancel", true}}}));
    EXPECT_EQ(addin::lines_starting(s, "message \"USER One view may not host").size(), 1u);
    for (const auto& l : s.listings()) EXPECT_EQ(l.problem, "") << "listing " << l.number;
}

TEST(HostFailuresTest, LabelsStayWhileTheRecordDoes) {
    const std::string drawing = created();
    const std::vector<long> f = record_of(drawing_model(drawing), 1);
    const json edits = {{{"edit", "delete_table"}, {"table", f[4]}}, {{"edit", "delete_table"}, {"table", f[4] + 1}}};
    json sc = {{"script", leave(concat({edits, command("Update", json::array())}))},
               {"faults", {{{"op", "KelExtdataSlotDelete"}, {"call", 1}, {"status", "KEL_TK_GENERAL_ERROR"}}}}};
    auto s = addin::run(sc.dump(), drawing);
    EXPECT_RAN_OK(s);
    const json kept = listing_of(drawing_model(s.drawing_json()), 1);
    ASSERT_FALSE(kept.is_null());
    EXPECT_EQ(kept["labels"], listing_of(drawing_model(drawing), 1)["labels"]);
    const json later = drawing_model(run_on(s.drawing_json(), command("Update", json::array())).drawing_json());
    EXPECT_TRUE(listing_of(later, 1).is_null());
    for (const auto& note : later["notes"]) EXPECT_FALSE(note["id"] >= f[6] && note["id"] <= f[7]) << note["id"];
}

// A host that numbers from 0: the label range starts at note 0, and Update and Delete treat note 0 as
// the label it is. The drawing is renumbered so that the holes' labels are notes 0 to 2.
TEST(HostFailuresTest, NoteZeroIsALabelLikeAnyOther) {
    json state = json::parse(created({{"ids_from_zero", true}}));
    json* drawing = nullptr;
    for (auto& m : state["models"])
        if (m["type"] == "drawing") drawing = &m;
    ASSERT_NE(drawing, nullptr);
    const std::vector<long> f = record_of(*drawing, 1);
    std::map<long, long> renumbered;
    long next = 1000;
    for (const auto& note : (*drawing)["notes"]) {
        const long id = note["id"];
        renumbered[id] = id >= f[6] && id <= f[7] ? id - f[6] : next++;
    }
    for (auto& note : (*drawing)["notes"]) note["id"] = renumbered[note["id"].get<long>()];
    for (auto& t : (*drawing)["tables"])
        for (auto& row : t["cells"])
            for (auto& c : row)
                if (c.is_number_integer()) c = renumbered[c.get<long>()];
    (*drawing)["next_note_id"] = next;
    for (auto& cls : (*drawing)["extdata"])
        for (auto& sl : cls["slots"])
            if (sl["name"] == "L1P")
                sl["value"] = "0 " + std::to_string(f[1]) + " " + std::to_string(f[2]) + " 911 " + std::to_string(f[4]) +
                              " " + std::to_string(f[5]) + " 0 " + std::to_string(f[7] - f[6]);
    const std::string zeroed = state.dump();
    const json labels_before = listing_of(*drawing, 1)["labels"];
    ASSERT_EQ(labels_before.size(), 3u);

    auto ids = [](const json& d) {
        std::set<long> out;
        for (const auto& note : d["notes"]) out.insert(note["id"].get<long>());
        return out;
    };
    const json updated = drawing_model(run_on(zeroed, command("Update", json::array())).drawing_json());
    for (long id : {0L, 1L, 2L}) EXPECT_EQ(ids(updated).count(id), 0u) << "old label " << id;
    EXPECT_EQ(listing_of(updated, 1)["labels"].size(), 3u);
    const json deleted =
        drawing_model(run_on(zeroed, command("Delete", json{{{"select", "dwg_table"}, {"table", f[4]}}, {{"answer", "y"}}}))
                          .drawing_json());
    EXPECT_TRUE(listing_of(deleted, 1).is_null());
    for (long id : {0L, 1L, 2L}) EXPECT_EQ(ids(deleted).count(id), 0u) << "label " << id;
}

// Update's repaint is its last call: the arrays of every rebuilt listing go back to the host before it.
TEST(HostFailuresTest, UpdateRepaintsLast) {
    InProcessHost host(json::parse(created()));
    EXPECT_EQ(update_command(nullptr, 0), 1);
    EXPECT_EQ(host.host().last_call(), "KelWindowRepaint");
}

}  // namespace host_failures
