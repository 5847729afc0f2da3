// A drafter's hand edits of a finished chart, each followed by Update, by Export, by Delete through each
// of the listing's tables and by Create of another hole listing in the same view. Whatever the edit,
// the stored record decides what is the listing's, the chart's texts decide which row and column holds
// what, what the drafter added stays, and the listing is rebuilt, written, removed or refused as on
// the drawing before the edit; every table is judged as a drafter reads it. Update and Delete again on
// listings that keep their names, which keep them through every edit and go with the listing; all of
// it again on a counted hole chart.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/holetable/listing_drawing.h"
#include "tests/holetable/run_addin.h"

// A namespace of its own: test files are compiled together, and these helpers share names with others'.
namespace drafter_edits {

using namespace listing_drawing;

// Whether the hole chart counts equal holes: the table of edits is played on both charts.
bool counted = false;

// Counts the hole chart of the drawing it plays on while it lives.
class CountedChart {
public:
    CountedChart() { counted = true; }
    ~CountedChart() { counted = false; }
    CountedChart(const CountedChart&) = delete;
    CountedChart& operator=(const CountedChart&) = delete;
};

// The settings of Keep names the edits are played under: both on a plain chart, names given afresh on
// a counted one.
std::vector<bool> keep_settings() { return counted ? std::vector<bool>{false} : std::vector<bool>{false, true}; }

// Five holes in TOP listed over three tables of two item rows with a DEPTH column (tables of five
// columns), a datum-point listing of one table and a datum-axis listing of four (the holes' axes too), and a note of
// the drafter's in TOP. With `keep`, the drawing's listings keep their names; with `counted`, the hole
// chart counts.
json plate(bool keep) {
    json features = json::array();
    for (int k = 0; k < 5; ++k) features.push_back(hole(10 + 2 * k, 4.0, 10.0 * k, 0, {{"DEPTH", 5 + k}}));
    features.push_back({{"id", 300},
                        {"type", 931},
                        {"points", {{{"id", 301}, {"name", "PNT0"}, {"at", {1, 2, 3}}}}}});
    features.push_back({{"id", 310},
                        {"type", 926},
                        {"axes",
                         {{{"id", 311}, {"name", "A_1"}, {"ends", {{0, 0, 0}, {0, 0, 10}}}},
                          {{"id", 312}, {"name", "A_2"}, {"ends", {{5, 5, 0}, {5, 5, 10}}}}}}});
    json extra = {{"notes", {{{"id", 900}, {"lines", {{{{"text", "SEE DETAIL"}}}}}, {"position", {5, 5, 0}},
                              {"view", 1}, {"shown", true}}}}};
    json sc = scenario(features, "0 3 -1.000000 2 1 -1", json::array(), extra);
    for (json& m : sc["models"])
        if (m["type"] == "drawing")
            m["extdata"][0]["slots"].push_back({{"name", "DSP"}, {"id", 2}, {"type", 3}, {"value", "DEPTH "}});
    return with_extras(sc, keep, counted);
}

std::string create_all(bool keep) {
        json sc = plate(keep);
        sc["script"] = leave(concat({create("Holes", "TOP", "CS0", {{20, 400}, {80, 400}, {140, 400}}),
                                     create("Datum Points", "TOP", "CS0", {{200, 400}}),
                                     create("Datum Axes", "TOP", "CS0", {{260, 400}, {320, 400}, {380, 400}, {440, 400}})}));
        auto s = addin::run(sc.dump());
        EXPECT_RAN_OK(s);
        return s.drawing_json();
}

// The drawing with the three listings, made once for each setting of Keep names, and once counted.
const std::string& created(bool keep) {
    if (counted) {
        static const std::string with_counts = create_all(false);
        return with_counts;
    }
    static const std::string drawings[2] = {create_all(false), create_all(true)};
    return drawings[keep ? 1 : 0];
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

// The headings a drafter reads a listing's columns by, as written (the diameter as the host's symbol
// sequence), by listing: 1 holes, 2 datum points, 3 datum axes.
const std::vector<std::string>& headings_of(int listing) {
    static const std::vector<std::string> holes{"Hole No.", "X", "Y", "\x01n\x02", "DEPTH"};
    static const std::vector<std::string> counted_holes{"Hole No.", "\x01n\x02", "DEPTH", "QTY"};
    if (listing == 1 && counted) return counted_holes;
    static const std::vector<std::string> points{"Point Name", "X", "Y", "Z", "DEPTH"};
    static const std::vector<std::string> axes{"Axis Name", "X", "Y", "DEPTH"};
    return listing == 1 ? holes : listing == 2 ? points : axes;
}

// One item row as a drafter reads it: each cell's text under the text of its column's heading.
using Item = std::map<std::string, std::string>;

// Listing n's tables as a drafter reads them: in each, the heading row is the row that names the
// listing's first column ("Hole No." ...; `renamed` maps a heading the drafter typed over to the one it
// stands for); every row after it is an item, read under the headings. `problems` tells a table
// without a heading row, or whose heading row names a column twice.
struct Chart {
    bool stored = false;
    std::vector<Item> items;  // in table order
    std::vector<std::pair<long, int>> places;  // each item's table and row (from 1)
    std::vector<std::string> problems;
    json labels = json::array();
};
Chart read_chart(const json& drawing, int n, const std::map<std::string, std::string>& renamed = {}) {
    Chart out;
    const std::vector<long> f = record_of(drawing, n);
    if (f.size() != 8) return out;
    out.stored = true;
    for (long id = f[4]; id <= f[5]; ++id) {
        const json rows = table_texts(drawing, id);
        if (rows.is_null()) continue;
        std::size_t heading = rows.size();
        for (std::size_t r = 0; r < rows.size() && heading == rows.size(); ++r)
            for (const auto& cell : rows[r]) {
                const std::string text = cell;
                if (text == headings_of(n)[0] || (renamed.count(text) && renamed.at(text) == headings_of(n)[0])) heading = r;
            }
        if (heading == rows.size()) {
            out.problems.push_back("table " + std::to_string(id) + " has no heading row");
            continue;
        }
        std::vector<std::string> names;
        for (const auto& cell : rows[heading]) {
            const std::string text = cell;
            names.push_back(renamed.count(text) ? renamed.at(text) : text);
            if (!text.empty() && std::count(names.begin(), names.end(), names.back()) > 1)
                out.problems.push_back("table " + std::to_string(id) + " names a column " + text + " twice");
        }
        for (std::size_t r = heading + 1; r < rows.size(); ++r) {
            Item item;
            for (std::size_t c = 0; c < names.size(); ++c) item[names[c]] = rows[r][c];
            out.items.push_back(item);
            out.places.push_back({id, static_cast<int>(r + 1)});
        }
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

// Every item of `expected` is listed exactly once, in order, and each of its values stands under its
// own heading wherever the table has that heading; a value under a heading of none of the listing's
// columns is the drafter's, judged apart. Items without a name (the holes' axes) are told apart by
// their order.
void expect_every_value_under_its_heading(const Chart& chart, const Chart& expected, int n,
                                          const std::set<std::tuple<long, int, std::string>>& covered = {}) {
    EXPECT_EQ(chart.problems, std::vector<std::string>{});
    const std::string& name_heading = headings_of(n)[0];
    const auto keys = [&](const std::vector<Item>& items) {
        std::vector<std::string> out;
        std::map<std::string, int> seen;
        for (const Item& item : items) {
            const auto name = item.find(name_heading);
            const std::string text = name == item.end() ? "(no name column)" : name->second;
            out.push_back(text + (seen[text]++ ? "#" + std::to_string(seen[text]) : ""));
        }
        return out;
    };
    const std::vector<std::string> names = keys(chart.items), expected_names = keys(expected.items);
    EXPECT_EQ(names, expected_names) << "listing " << n;
    std::map<std::string, const Item*> by_key;
    for (std::size_t i = 0; i < expected.items.size(); ++i) by_key[expected_names[i]] = &expected.items[i];
    for (std::size_t i = 0; i < chart.items.size(); ++i) {
        const auto want = by_key.find(names[i]);
        if (want == by_key.end()) continue;
        for (const std::string& h : headings_of(n)) {
            const auto got = chart.items[i].find(h);
            if (got == chart.items[i].end() ||
                covered.count({chart.places[i].first, chart.places[i].second, h}) != 0)
                continue;
            EXPECT_EQ(got->second, want->second->at(h)) << names[i] << " under " << h;
        }
    }
}

// What is no listing's: notes in no table and no label range, and tables in no table range.
json drafters_own(const json& drawing) {
    std::vector<std::vector<long>> records;
    for (int n = 1; n <= 3; ++n)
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

kelmar::Session run_on(bool keep, const json& steps) {
    return addin::run(json{{"script", leave(steps)}}.dump(), created(keep));
}

struct Edit {
    std::string what;
    int listing;  // whose table is edited
    json steps;
    // Cells the drafter typed that stay where the drafter put them: table id, row, column, text.
    std::vector<std::tuple<long, int, int, std::string>> stays = {};
    // A heading the drafter typed over, and the heading it stands for.
    std::map<std::string, std::string> renamed = {};
    // Cells a merge covers: table, row, heading.
    std::set<std::tuple<long, int, std::string>> covered = {};
    // Its layout cannot be told any longer: Update leaves the listing as it is and says so, Export
    // writes nothing.
    bool untold = false;
    // The listing's only table is gone, and the listing with it.
    bool forgotten = false;
};

json step(const std::string& edit, json fields) {
    fields["edit"] = edit;
    return json::array({fields});
}
json typed(long table, int row, int column, const std::string& text) {
    return step("type_cell", {{"table", table}, {"row", row}, {"column", column}, {"text", text}});
}

// Every hand edit of a table, in each table of the hole listing (first, middle, last) and in the
// datum-point and datum-axis listings' tables.
std::vector<Edit> edits(bool keep) {
    const json d = drawing_model(created(keep));
    std::vector<std::pair<int, long>> tables;
    const std::vector<long> f = record_of(d, 1);
    for (long t = f[4]; t <= f[5]; ++t) tables.push_back({1, t});
    tables.push_back({2, record_of(d, 2)[4]});
    tables.push_back({3, record_of(d, 3)[4]});
    std::vector<Edit> out;
    for (const auto& [n, t] : tables) {
        const std::string in = " in table " + std::to_string(t) + " of listing " + std::to_string(n);
        const json rows = table_texts(d, t);
        const int last_row = static_cast<int>(rows.size());
        const int last_column = static_cast<int>(rows[0].size());
        const std::string first = rows[2][0];
        // A column of the drafter's, headed and with a note beside the first item.
        const auto column = [&](const std::string& what, int after) {
            out.push_back({what + in, n,
                           concat({step("insert_column", {{"table", t}, {"after", after}}),
                                   typed(t, 2, after + 1, "NOTE"), typed(t, 3, after + 1, "SEE " + first)}),
                           {{t, 2, after + 1, "NOTE"}, {t, 3, after + 1, "SEE " + first}}});
        };
        column("a column in front", 0);
        column("a column between X and Y", 2);
        column("a column after the fixed ones", last_column - 1);
        column("a column at the end", last_column);
        out.push_back({"the parameter column deleted" + in, n, step("delete_column", {{"table", t}, {"column", last_column}})});
        out.push_back({"the X column deleted" + in, n, step("delete_column", {{"table", t}, {"column", 2}})});
        out.push_back({"the Y column deleted" + in, n, step("delete_column", {{"table", t}, {"column", 3}})});
        out.push_back({"a row after the title row" + in, n,
                       concat({step("insert_row", {{"table", t}, {"after", 1}}), typed(t, 2, 1, "REV B")}),
                       {{t, 2, 1, "REV B"}}});
        out.push_back({"a row above the title row" + in, n,
                       concat({step("insert_row", {{"table", t}, {"after", 0}}), typed(t, 1, 1, "REV C")}),
                       {{t, 1, 1, "REV C"}}});
        out.push_back({"a row after the heading row" + in, n, step("insert_row", {{"table", t}, {"after", 2}})});
        out.push_back({"a row after the last item" + in, n, step("insert_row", {{"table", t}, {"after", last_row}})});
        out.push_back({"the title row deleted" + in, n, step("delete_row", {{"table", t}, {"row", 1}})});
        out.push_back({"the heading row deleted" + in, n, step("delete_row", {{"table", t}, {"row", 2}}), {}, {}, {}, true});
        out.push_back({"the title and heading rows deleted" + in, n,
                       concat({step("delete_row", {{"table", t}, {"row", 1}}), step("delete_row", {{"table", t}, {"row", 1}})}),
                       {}, {}, {}, true});
        out.push_back({"an item row deleted" + in, n, step("delete_row", {{"table", t}, {"row", 3}})});
        out.push_back({"text typed into the empty title cell" + in, n, typed(t, 1, 1, "REV B"), {{t, 1, 1, "REV B"}}});
        out.push_back({"the title typed over" + in, n, typed(t, 1, 2, "HOLES"), {{t, 1, 2, "HOLES"}}});
        out.push_back({"the X heading typed over" + in, n, typed(t, 2, 2, "X POS"), {{t, 2, 2, "X POS"}}, {{"X POS", headings_of(n)[1]}}});
        out.push_back({"the X heading typed over and the Y column deleted" + in, n,
                       concat({typed(t, 2, 2, "X POS"), step("delete_column", {{"table", t}, {"column", 3}})}), {}, {}, {},
                       true});
        out.push_back({"an item cell typed over" + in, n, typed(t, 3, 2, "99")});
        out.push_back({"a parameter cell typed over" + in, n, typed(t, 3, last_column, "THRU")});
        out.push_back({"title cells merged" + in, n,
                       step("merge_cells", {{"table", t}, {"row", 1}, {"column", 1}, {"rows", 1}, {"columns", 2}})});
        out.push_back({"item cells merged" + in, n,
                       step("merge_cells", {{"table", t}, {"row", 3}, {"column", 2}, {"rows", 1}, {"columns", 2}}),
                       {}, {}, {{t, 3, headings_of(n)[2]}}});
        out.push_back({"moved" + in, n, step("move_table", {{"table", t}, {"to", {300, 60}}})});
        out.push_back({"copied" + in, n, step("copy_table", {{"table", t}, {"to", {300, 60}}})});
        const std::vector<long> range = record_of(d, n);
        out.push_back({"deleted" + in, n, step("delete_table", {{"table", t}}), {}, {}, {}, false, range[4] == range[5]});
    }
    const json first = *table_in(d, f[4]);
    const json axes = *table_in(d, record_of(d, 3)[4]);
    out.push_back({"a label deleted", 1, step("delete_note", {{"note", f[6] + 1}})});
    out.push_back({"a label moved", 1, step("move_note", {{"note", f[6]}, {"to", {7, 7}}})});
    out.push_back({"the view name deleted", 1, step("delete_note", {{"note", first["cells"][0][2]}})});
    out.push_back({"the datum axes' view name typed over", 3, typed(axes["id"], 1, 3, "OLD")});
    out.push_back({"the drafter's note moved", 1, step("move_note", {{"note", 900}, {"to", {9, 9}}})});
    return out;
}

// After the edit and a moved hole, Update rebuilds every listing as on the drawing before the edit:
// every item once, each value under its own heading, the view name over Y in each title row, the
// labels where the moved plate puts them; the drafter's own tables, notes, rows and columns keep what
// they hold where the drafter put it. A table whose layout cannot be told leaves its listing as it
// is, and Update says so.
void update_rebuilds_the_listing() {
  for (bool keep : keep_settings()) {
    SCOPED_TRACE(keep ? "names kept" : "names not kept");
    const auto clean = run_on(keep, concat({json::array({moved_hole()}), command("Update", json::array())}));
    EXPECT_RAN_OK(clean);
    const json expected = drawing_model(clean.drawing_json());
    for (const Edit& e : edits(keep)) {
        SCOPED_TRACE(e.what);
        const auto edited = run_on(keep, e.steps);
        EXPECT_RAN_OK(edited);
        const json before = drawing_model(edited.drawing_json());
        const auto s = run_on(keep, concat({e.steps, json::array({moved_hole()}), command("Update", json::array())}));
        EXPECT_RAN_OK(s);
        const json after = drawing_model(s.drawing_json());
        const auto told = addin::lines_starting(s, "message \"USER Listing ");
        for (int n = 1; n <= 3; ++n) {
            SCOPED_TRACE("listing " + std::to_string(n));
            if (e.untold && n == e.listing) {
                ASSERT_EQ(told.size(), 1u);
                EXPECT_NE(told[0].find("Listing " + std::to_string(n) + " not updated: the headings of its table "),
                          std::string::npos)
                    << told[0];
                const std::vector<long> f = record_of(before, n);
                EXPECT_EQ(record_of(after, n), f);
                for (long id = f[4]; id <= f[5]; ++id) EXPECT_EQ(table_texts(after, id), table_texts(before, id));
                continue;
            }
            if (e.forgotten && n == e.listing) {
                EXPECT_FALSE(read_chart(after, n).stored);
                continue;
            }
            const Chart chart = read_chart(after, n, n == e.listing ? e.renamed : std::map<std::string, std::string>{});
            expect_every_value_under_its_heading(chart, read_chart(expected, n), n,
                                                 n == e.listing ? e.covered : std::set<std::tuple<long, int, std::string>>{});
            if (n == 1) {
                EXPECT_EQ(chart.labels, read_chart(expected, 1).labels);
            }
            // The view name over the Y column of every title row.
            const std::vector<long> f = record_of(after, n);
            for (long id = f[4]; id <= f[5]; ++id) {
                const json rows = table_texts(after, id);
                if (rows.is_null()) continue;
                for (std::size_t r = 0; r + 1 < rows.size(); ++r) {
                    const auto& row = rows[r];
                    const auto title = std::find(row.begin(), row.end(), "Hole Chart");
                    if (title == row.end()) continue;
                    const auto y = std::find(rows[r + 1].begin(), rows[r + 1].end(), "Y");
                    if (y != rows[r + 1].end()) {
                        EXPECT_EQ(row[static_cast<std::size_t>(y - rows[r + 1].begin())], "TOP") << "table " << id;
                    }
                }
            }
        }
        if (!e.untold) {
            EXPECT_TRUE(told.empty()) << told.front();
        }
        // A listing that keeps names keeps them through every edit: none is named afresh, and each
        // listing still stored still has its names.
        for (const std::string& line : addin::lines_starting(s, "info \"listing-"))
            EXPECT_EQ(line.find("could not be read"), std::string::npos) << line;
        for (int n = 1; n <= 3 && keep; ++n) {
            if (!read_chart(after, n).stored) continue;
            bool names = false;
            for (const auto& cls : after["extdata"])
                for (const auto& sl : cls["slots"]) names = names || sl["name"] == "NAMES" + std::to_string(n);
            EXPECT_TRUE(names) << "listing " << n;
        }
        EXPECT_EQ(drafters_own(after), drafters_own(before));
        for (const auto& [table, row, column, text] : e.stays) {
            const json rows = table_texts(after, table);
            ASSERT_FALSE(rows.is_null());
            EXPECT_EQ(rows[row - 1][column - 1], text) << "table " << table << " row " << row << " column " << column;
        }
    }
  }
}

// A cell's text as the host shows it: the diameter sign, and a DEPTH reference as the plate's value.
std::string shown(const std::string& written) {
    if (written == "\x01n\x02") return "\xe2\x8c\x80";
    const std::string fid = "&DEPTH:FID_";
    if (written.rfind(fid, 0) == 0) return std::to_string(5 + (std::stol(written.substr(fid.size())) - 10) / 2);
    return written;
}

// RFC 4180 lines of a chart file, as written by one piece of code: no field here holds a quote.
std::vector<std::vector<std::string>> csv_lines(const std::string& text) {
    std::vector<std::vector<std::string>> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        std::vector<std::string> fields;
        std::string line = text.substr(at, end - at), field;
        std::istringstream in(line);
        while (std::getline(in, field, ',')) fields.push_back(field);
        if (!line.empty() && line.back() == ',') fields.push_back("");
        out.push_back(fields);
        at = end + 2;
    }
    return out;
}

// Export without an Update writes what the sheet shows, as a drafter reads it: the file is the chart
// kelmar --csv writes for the listing, its heading line names every column the tables have, and each
// item of the sheet is one line holding each of its cells under that cell's heading. A table whose
// layout cannot be told writes nothing, and --csv has no chart for it either.
void export_writes_the_chart_as_the_sheet_shows_it() {
    // Names are kept only by Update: once is enough.
    const bool keep = false;
    for (const Edit& e : edits(keep)) {
        SCOPED_TRACE(e.what);
        const int n = e.listing;
        if (e.forgotten) continue;
        const json d = drawing_model(created(keep));
        // Picked by a table the edit left in place.
        const std::vector<long> range = record_of(d, n);
        const long table = e.steps[0].value("table", 0L) == range[5] ? range[4] : range[5];
        // A chart that cannot be read is said so before anything is asked.
        const json asked = e.untold ? json::array() : json::array({{{"answer", "chart.csv"}}});
        const json checked = e.untold ? json::array() : json::array({{{"file", "chart.csv"}, {"csv_of_listing", n}}});
        const auto s = run_on(keep,
            concat({e.steps, command("Export", concat({json::array({{{"select", "dwg_table"}, {"table", table}}}), asked})),
                    checked}));
        EXPECT_RAN_OK(s);
        std::string chart;
        for (const auto& [name, text] : s.csv_files())
            if (name.rfind("listing-" + std::to_string(n) + "-", 0) == 0) chart = text;
        if (e.untold) {
            EXPECT_EQ(addin::lines_starting(s, "message \"USER Chart of listing ").size(), 1u);
            EXPECT_EQ(addin::lines_starting(s, "message \"USER File name").size(), 0u);
            EXPECT_EQ(chart, "");
            continue;
        }
        EXPECT_EQ(addin::lines_starting(s, "file \"chart.csv\": the chart of listing " + std::to_string(n)).size(), 1u)
            << addin::transcript_text(s);
        const auto lines = csv_lines(chart);
        ASSERT_FALSE(lines.empty());
        const std::vector<std::string>& heading = lines[0];
        const Chart sheet = read_chart(drawing_model(s.drawing_json()), n, e.renamed);
        EXPECT_EQ(sheet.problems, std::vector<std::string>{});
        ASSERT_EQ(lines.size(), sheet.items.size() + 1);
        const std::string items = sheet.items.size() == 1 ? "1 item." : std::to_string(sheet.items.size()) + " items.";
        EXPECT_NE(addin::lines_starting(s, "message \"USER Chart written to %0w: ").at(0).find("chart.csv: " + items),
                  std::string::npos);
        for (std::size_t i = 0; i < sheet.items.size(); ++i) {
            ASSERT_EQ(lines[i + 1].size(), heading.size()) << "line " << i + 2;
            for (const auto& [h, text] : sheet.items[i]) {
                if (h.empty() && text.empty()) continue;
                // The file's heading is the first table's: the one typed over, or the add-in's own.
                auto at = std::find(heading.begin(), heading.end(), shown(h));
                for (const auto& [typed_heading, meant] : e.renamed)
                    if (meant == h && at == heading.end()) at = std::find(heading.begin(), heading.end(), typed_heading);
                if (at == heading.end()) {
                    ADD_FAILURE() << "line " << i + 2 << ": no column " << h;
                    continue;
                }
                EXPECT_EQ(lines[i + 1][static_cast<std::size_t>(at - heading.begin())], shown(text))
                    << "line " << i + 2 << " under " << h;
            }
        }
    }
}

// Delete through any table of the listing removes it whole: every table of its range, every label,
// its record; the other listings and the drafter's own things stay.
void delete_through_any_table_removes_the_listing() {
  for (bool keep : keep_settings()) {
    SCOPED_TRACE(keep ? "names kept" : "names not kept");
    for (const Edit& e : edits(keep)) {
        SCOPED_TRACE(e.what);
        const int n = e.listing;
        const auto edited = run_on(keep, e.steps);
        const json before = drawing_model(edited.drawing_json());
        const std::vector<long> f = record_of(before, n);
        for (long table = f[4]; table <= f[5]; ++table) {
            if (table_in(before, table) == nullptr) continue;
            SCOPED_TRACE("through table " + std::to_string(table));
            const auto s = run_on(keep, concat(
                {e.steps, command("Delete", json{{{"select", "dwg_table"}, {"table", table}}, {{"answer", "y"}}})}));
            EXPECT_RAN_OK(s);
            const json after = drawing_model(s.drawing_json());
            EXPECT_FALSE(read_chart(after, n).stored);
            // Its kept names and settings go with it.
            for (const auto& cls : after["extdata"])
                for (const auto& sl : cls["slots"]) {
                    EXPECT_NE(sl["name"], "NAMES" + std::to_string(n));
                    EXPECT_NE(sl["name"], "SET" + std::to_string(n));
                }
            for (long id = f[4]; id <= f[5]; ++id) EXPECT_EQ(table_in(after, id), nullptr) << "table " << id;
            for (const auto& note : after["notes"]) {
                EXPECT_FALSE(n == 1 && note["id"] >= f[6] && note["id"] <= f[7]) << "label " << note["id"];
            }
            for (int other = 1; other <= 3; ++other) {
                if (other != n) {
                    EXPECT_EQ(read_chart(after, other).items, read_chart(before, other).items);
                }
            }
            EXPECT_EQ(drafters_own(after), drafters_own(before));
        }
    }
  }
}

// The listing is still found: a second hole listing in its view is refused.
void create_still_refuses_a_second_hole_listing_in_the_view() {
    // Names are kept only by Update: once is enough.
    const bool keep = false;
    for (const Edit& e : edits(keep)) {
        SCOPED_TRACE(e.what);
        const auto s = run_on(keep, concat({e.steps, command("Create", json{{{"menu", "List Type"}, {"pick", "Holes"}},
                                                                        {{"select", "csys"}, {"view", "TOP"}, {"csys", "CS0"}},
                                                                        {{"select", "csys"}, {"cancel", true}}})}));
        EXPECT_RAN_OK(s);
        EXPECT_EQ(addin::lines_starting(s, "message \"USER One view may not host").size(), 1u);
    }
}

TEST(DrafterEditsTest, UpdateRebuildsTheListing) { update_rebuilds_the_listing(); }
TEST(DrafterEditsTest, ExportWritesTheChartAsTheSheetShowsIt) { export_writes_the_chart_as_the_sheet_shows_it(); }
TEST(DrafterEditsTest, DeleteThroughAnyTableRemovesTheListing) { delete_through_any_table_removes_the_listing(); }
TEST(DrafterEditsTest, CreateStillRefusesASecondHoleListingInTheView) {
    create_still_refuses_a_second_hole_listing_in_the_view();
}

// The same edits of a counted hole chart (a row per group of equal holes, "QTY" last, no X or Y).
TEST(DrafterEditsTest, UpdateRebuildsACountedChart) {
    const CountedChart chart;
    update_rebuilds_the_listing();
}
TEST(DrafterEditsTest, ExportWritesACountedChartAsTheSheetShowsIt) {
    const CountedChart chart;
    export_writes_the_chart_as_the_sheet_shows_it();
}
TEST(DrafterEditsTest, DeleteThroughAnyTableRemovesACountedChart) {
    const CountedChart chart;
    delete_through_any_table_removes_the_listing();
}

}  // namespace drafter_edits
