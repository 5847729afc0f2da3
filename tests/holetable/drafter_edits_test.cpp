// A drafter's hand edits of a finished chart, each followed by Update, by Delete through each of the
// listing's tables and by Create of another hole listing in the same view. Whatever the edit, the
// stored record decides what is the listing's, what the drafter added stays, and the listing is
// rebuilt, removed or refused as on the drawing before the edit.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/holetable/listing_drawing.h"
#include "tests/holetable/run_addin.h"

// A namespace of its own: test files are compiled together, and these helpers share names with others'.
namespace drafter_edits {

using namespace listing_drawing;

// Five holes in TOP listed over three tables of two item rows with a DEPTH column (tables of five
// columns), a datum-point listing beside them, and a note of the drafter's in TOP.
json plate() {
    json features = json::array();
    for (int k = 0; k < 5; ++k) features.push_back(hole(10 + 2 * k, 4.0, 10.0 * k, 0, {{"DEPTH", 5 + k}}));
    features.push_back({{"id", 300},
                        {"type", 931},
                        {"points", {{{"id", 301}, {"name", "PNT0"}, {"at", {1, 2, 3}}}}}});
    json extra = {{"notes", {{{"id", 900}, {"lines", {{{{"text", "SEE DETAIL"}}}}}, {"position", {5, 5, 0}},
                              {"view", 1}, {"shown", true}}}}};
    json sc = scenario(features, "0 3 -1.000000 2 1 -1", json::array(), extra);
    for (json& m : sc["models"])
        if (m["type"] == "drawing")
            m["extdata"][0]["slots"].push_back({{"name", "DSP"}, {"id", 2}, {"type", 3}, {"value", "DEPTH "}});
    return sc;
}

const std::string& created() {
    static const std::string drawing = [] {
        json sc = plate();
        sc["script"] = leave(concat({create("Holes", "TOP", "CS0", {{20, 400}, {80, 400}, {140, 400}}),
                                     create("Datum Points", "TOP", "CS0", {{200, 400}})}));
        auto s = addin::run(sc.dump());
        EXPECT_RAN_OK(s);
        return s.drawing_json();
    }();
    return drawing;
}

const json* table_in(const json& drawing, long id) {
    for (const auto& t : drawing["tables"])
        if (t["id"] == id) return &t;
    return nullptr;
}

std::string text_of(const json& drawing, const json& cell) {
    if (!cell.is_number_integer()) return "";
    for (const auto& n : drawing["notes"])
        if (n["id"] == cell) return note_text(n);
    return "";
}

// Every cell text of a table, row by row.
json table_texts(const json& drawing, long id) {
    const json* t = table_in(drawing, id);
    if (t == nullptr) return nullptr;
    json rows = json::array();
    for (const auto& row : (*t)["cells"]) {
        json texts = json::array();
        for (const auto& cell : row) texts.push_back(text_of(drawing, cell));
        rows.push_back(texts);
    }
    return rows;
}

// Listing n as the drafter reads it: the names in its tables' item rows (row 3 on, column 1), in table
// order, and its labels (text and place), from its record.
struct Seen {
    bool stored = false;
    std::vector<std::string> names;
    json labels = json::array();
};
Seen seen(const json& drawing, int n) {
    Seen out;
    const std::vector<long> f = record_of(drawing, n);
    if (f.size() != 8) return out;
    out.stored = true;
    for (long id = f[4]; id <= f[5]; ++id) {
        const json rows = table_texts(drawing, id);
        if (rows.is_null()) continue;
        for (std::size_t r = 2; r < rows.size(); ++r) out.names.push_back(rows[r][0]);
    }
    std::set<long> cells;
    for (const auto& t : drawing["tables"])
        for (const auto& row : t["cells"])
            for (const auto& c : row)
                if (c.is_number_integer()) cells.insert(c.get<long>());
    for (const auto& note : drawing["notes"]) {
        const long id = note["id"];
        if (id >= f[6] && id <= f[7] && cells.count(id) == 0)
            out.labels.push_back({note_text(note), note["position"], note.value("view", 0)});
    }
    return out;
}

// What is no listing's: notes in no table and no label range, and tables in no table range.
json drafters_own(const json& drawing) {
    std::vector<std::vector<long>> records;
    for (int n = 1; n <= 2; ++n)
        if (auto f = record_of(drawing, n); f.size() == 8) records.push_back(f);
    json out = {{"tables", json::array()}, {"notes", json::array()}};
    std::set<long> cells;
    for (const auto& t : drawing["tables"]) {
        bool listed = false;
        for (const auto& f : records) listed = listed || (t["id"] >= f[4] && t["id"] <= f[5]);
        for (const auto& row : t["cells"])
            for (const auto& c : row)
                if (c.is_number_integer()) cells.insert(c.get<long>());
        if (!listed) out["tables"].push_back(table_texts(drawing, t["id"]));
    }
    for (const auto& note : drawing["notes"]) {
        const long id = note["id"];
        bool labelled = false;
        for (const auto& f : records) labelled = labelled || (f[3] == 911 && id >= f[6] && id <= f[7]);
        if (cells.count(id) == 0 && !labelled) out["notes"].push_back(note_text(note));
    }
    return out;
}

json moved_hole() { return {{"edit", "move_hole"}, {"model", "PLATE"}, {"feature", 10}, {"by", {1, 1, 0}}}; }

kelmar::Session run_on(const json& steps) {
    return addin::run(json{{"script", leave(steps)}}.dump(), created());
}

struct Edit {
    std::string what;
    json steps;
    // Cells the drafter typed that Update leaves as they are: table (0 first, 1 middle, 2 last),
    // row, column, text.
    std::vector<std::tuple<int, int, int, std::string>> stays = {};
};

json step(const std::string& edit, json fields) {
    fields["edit"] = edit;
    return json::array({fields});
}

std::vector<Edit> edits() {
    const json d = drawing_model(created());
    const std::vector<long> f = record_of(d, 1);
    const long tables[] = {f[4], f[4] + 1, f[4] + 2};
    const char* places[] = {"first", "middle", "last"};
    std::vector<Edit> out;
    for (int i = 0; i < 3; ++i) {
        const long t = tables[i];
        const std::string in = std::string(" in the ") + places[i] + " table";
        const json rows = table_texts(d, t);
        const int last_row = static_cast<int>(rows.size());
        out.push_back({"a column in front" + in, step("insert_column", {{"table", t}, {"after", 0}})});
        out.push_back({"a column among the fixed ones" + in, step("insert_column", {{"table", t}, {"after", 2}})});
        out.push_back({"a column at the end" + in, step("insert_column", {{"table", t}, {"after", 5}})});
        out.push_back({"the parameter column deleted" + in, step("delete_column", {{"table", t}, {"column", 5}})});
        out.push_back({"the X column deleted" + in, step("delete_column", {{"table", t}, {"column", 2}})});
        out.push_back({"a row after the title row" + in, step("insert_row", {{"table", t}, {"after", 1}})});
        out.push_back({"a row after the heading row" + in, step("insert_row", {{"table", t}, {"after", 2}})});
        out.push_back({"a row after the last item" + in, step("insert_row", {{"table", t}, {"after", last_row}})});
        out.push_back({"the title row deleted" + in, step("delete_row", {{"table", t}, {"row", 1}})});
        out.push_back({"the heading row deleted" + in, step("delete_row", {{"table", t}, {"row", 2}})});
        out.push_back({"an item row deleted" + in, step("delete_row", {{"table", t}, {"row", 3}})});
        out.push_back({"text typed into the empty title cell" + in,
                       step("type_cell", {{"table", t}, {"row", 1}, {"column", 1}, {"text", "REV B"}}),
                       {{i, 1, 1, "REV B"}}});
        out.push_back({"the title typed over" + in,
                       step("type_cell", {{"table", t}, {"row", 1}, {"column", 2}, {"text", "HOLES"}}),
                       {{i, 1, 2, "HOLES"}}});
        out.push_back({"a heading typed over" + in,
                       step("type_cell", {{"table", t}, {"row", 2}, {"column", 2}, {"text", "X POS"}}),
                       {{i, 2, 2, "X POS"}}});
        out.push_back({"an item cell typed over" + in,
                       step("type_cell", {{"table", t}, {"row", 3}, {"column", 2}, {"text", "99"}})});
        out.push_back({"a parameter cell typed over" + in,
                       step("type_cell", {{"table", t}, {"row", 3}, {"column", 5}, {"text", "THRU"}})});
        out.push_back({"title cells merged" + in,
                       step("merge_cells", {{"table", t}, {"row", 1}, {"column", 1}, {"rows", 1}, {"columns", 2}})});
        out.push_back({"item cells merged" + in,
                       step("merge_cells", {{"table", t}, {"row", 3}, {"column", 2}, {"rows", 1}, {"columns", 2}})});
        out.push_back({"moved" + in, step("move_table", {{"table", t}, {"to", {300, 60}}})});
        out.push_back({"copied" + in, step("copy_table", {{"table", t}, {"to", {300, 60}}})});
        out.push_back({"deleted" + in, step("delete_table", {{"table", t}})});
    }
    const json first = *table_in(d, tables[0]);
    out.push_back({"a label deleted", step("delete_note", {{"note", f[6] + 1}})});
    out.push_back({"a label moved", step("move_note", {{"note", f[6]}, {"to", {7, 7}}})});
    out.push_back({"the view name deleted", step("delete_note", {{"note", first["cells"][0][2]}})});
    out.push_back({"the drafter's note moved", step("move_note", {{"note", 900}, {"to", {9, 9}}})});
    return out;
}

// The listing is rebuilt as on the drawing before the edit: every hole once, in order, with its
// label where the moved plate puts it; the datum listing is rebuilt as ever; the drafter's own
// tables and notes, and the cells the drafter typed outside the item rows, stay.
TEST(DrafterEditsTest, UpdateRebuildsTheListing) {
    const auto clean = run_on(concat({json::array({moved_hole()}), command("Update", json::array())}));
    EXPECT_RAN_OK(clean);
    const json expected = drawing_model(clean.drawing_json());
    for (const Edit& e : edits()) {
        SCOPED_TRACE(e.what);
        const auto edited = run_on(e.steps);
        EXPECT_RAN_OK(edited);
        const json before = drawing_model(edited.drawing_json());
        const auto s = run_on(concat({e.steps, json::array({moved_hole()}), command("Update", json::array())}));
        EXPECT_RAN_OK(s);
        const json after = drawing_model(s.drawing_json());
        const Seen holes = seen(after, 1);
        EXPECT_EQ(holes.names, (std::vector<std::string>{"A1", "A2", "A3", "A4", "A5"}));
        EXPECT_EQ(holes.labels, seen(expected, 1).labels);
        EXPECT_EQ(seen(after, 2).names, seen(expected, 2).names);
        EXPECT_EQ(drafters_own(after), drafters_own(before));
        for (const auto& [table, row, column, text] : e.stays) {
            const json rows = table_texts(after, record_of(before, 1)[4] + table);
            ASSERT_FALSE(rows.is_null());
            EXPECT_EQ(rows[row - 1][column - 1], text);
        }
    }
}

// Delete through any table of the listing removes it whole: every table of its range, every label,
// its record; the datum listing and the drafter's own things stay.
TEST(DrafterEditsTest, DeleteThroughAnyTableRemovesTheListing) {
    for (const Edit& e : edits()) {
        SCOPED_TRACE(e.what);
        const auto edited = run_on(e.steps);
        const json before = drawing_model(edited.drawing_json());
        const std::vector<long> f = record_of(before, 1);
        for (long table = f[4]; table <= f[5]; ++table) {
            if (table_in(before, table) == nullptr) continue;
            SCOPED_TRACE("through table " + std::to_string(table));
            const auto s = run_on(concat(
                {e.steps, command("Delete", json{{{"select", "dwg_table"}, {"table", table}}, {{"answer", "y"}}})}));
            EXPECT_RAN_OK(s);
            const json after = drawing_model(s.drawing_json());
            EXPECT_FALSE(seen(after, 1).stored);
            for (long id = f[4]; id <= f[5]; ++id) EXPECT_EQ(table_in(after, id), nullptr) << "table " << id;
            for (const auto& note : after["notes"])
                EXPECT_FALSE(note["id"] >= f[6] && note["id"] <= f[7]) << "label " << note["id"];
            EXPECT_EQ(seen(after, 2).names, seen(before, 2).names);
            EXPECT_EQ(drafters_own(after), drafters_own(before));
        }
    }
}

// The listing is still found: a second hole listing in its view is refused.
TEST(DrafterEditsTest, CreateStillRefusesASecondHoleListingInTheView) {
    for (const Edit& e : edits()) {
        SCOPED_TRACE(e.what);
        const auto s = run_on(concat({e.steps, command("Create", json{{{"menu", "List Type"}, {"pick", "Holes"}},
                                                                        {{"select", "csys"}, {"view", "TOP"}, {"csys", "CS0"}},
                                                                        {{"select", "csys"}, {"cancel", true}}})}));
        EXPECT_RAN_OK(s);
        EXPECT_EQ(addin::lines_starting(s, "message \"USER One view may not host").size(), 1u);
    }
}

}  // namespace drafter_edits
