/*
 * Holds the tables and notes of one drawing, hands out and deletes them by id, and converts them
 * from and to JSON. A table's cells store note ids, while each note remembers the table, row and
 * column that hold it as a hint for quick deletion. `from_json` reads the notes before the tables,
 * because each cell is checked against the notes already read, and lets a note sit in one cell at
 * most. The id counters are worked out last, from the highest ids found, and `start_ids_at` can
 * still move a counter that has handed out nothing.
 */
#include "host/src/drawing/content.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "host/src/core/json_fields.h"
#include "host/src/drawing/hand_edits.h"

namespace kel::host {

using nlohmann::json;
using ojson = nlohmann::ordered_json;

// Texts of one line are joined without a separator and lines with a newline: a line of "A" and "B"
// followed by a line of "C" gives "AB\nC".
std::u16string Note::text() const {
    std::u16string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i != 0) out += u'\n';
        for (const NoteText& t : lines[i]) out += t.text;
    }
    return out;
}

// Sums the heights above a row, keeping the partial sums in `tops` so that repeated calls do not
// add them up again. Rows count from 1: with heights 10, 20 and 5, row 3 starts at 30, and row 4,
// one past the last, gives the lower edge at 35. `row` must lie between 1 and the number of rows
// plus 1.
double Table::row_top(int32_t row) {
    const auto index = static_cast<std::size_t>(row - 1);
    if (tops.size() < heights.size() + 1) tops.resize(heights.size() + 1);
    // `tops_valid` is the last index whose sum is current. Code that changes `heights[k]` has to
    // bring it down to k or less, or the rows below keep their old tops.
    for (; tops_valid < index; ++tops_valid) tops[tops_valid + 1] = tops[tops_valid] + heights[tops_valid];
    return tops[index];
}

// The pointer refers to the element inside `tables`, so it must not be kept while tables are added
// or deleted.
Table* DrawingContent::table(int32_t id) {
    for (Table& t : tables) {
        if (t.id == id) return &t;
    }
    return nullptr;
}

Note* DrawingContent::note(int32_t id) {
    auto it = notes.find(id);
    return it == notes.end() ? nullptr : &it->second;
}

bool DrawingContent::delete_note(int32_t id) {
    auto it = notes.find(id);
    if (it == notes.end()) return false;
    // The hints are copied out first, since the note is gone after the erase.
    const int32_t holder = it->second.cell_table;
    const std::size_t r = it->second.cell_row;
    const std::size_t c = it->second.cell_column;
    notes.erase(it);
    // Only the table that holds the note is looked at, at its hinted cell first: clearing the rows of
    // a large table note by note stays linear.
    Table* t = holder == kNoTable ? nullptr : table(holder);
    if (t == nullptr) return true;
    // The hint counts only if that cell still holds this id, as the rows may have changed since it
    // was set.
    if (r < t->cells.size() && c < t->cells[r].size() && t->cells[r][c] == id) {
        t->cells[r][c] = kNoNote;
        return true;
    }
    // With an outdated hint the whole table is searched, so that no cell is left naming a deleted
    // note.
    for (auto& row : t->cells) std::replace(row.begin(), row.end(), id, kNoNote);
    return true;
}

// Takes the notes in its cells along. They are erased directly, without `delete_note`, because the
// cells that name them go with the table. Empty cells need no test, since erasing an absent id
// does nothing.
bool DrawingContent::delete_table(int32_t id) {
    auto it = std::find_if(tables.begin(), tables.end(), [&](const Table& t) { return t.id == id; });
    if (it == tables.end()) return false;
    for (const auto& row : it->cells) {
        for (int32_t note : row) notes.erase(note);
    }
    tables.erase(it);
    return true;
}

// Sets the lowest id for new tables and notes, without going below what the file calls for. With
// nothing in the file, a counter still at 1 becomes `first`; with 8 from the file and `first` 100
// it becomes 100, and with `first` 5 it stays 8.
void DrawingContent::start_ids_at(int32_t first) {
    auto start = [&](int32_t& next, std::optional<int32_t> from_file) {
        // Counters only go up: one still where it started has handed out nothing.
        if (next != std::max(from_file.value_or(first_id), first_id)) return;
        next = std::max(from_file.value_or(first), first);
    };
    start(next_table_id, table_ids_from_file);
    start(next_note_id, note_ids_from_file);
    // Set last, because both calls above compare their counter with the old first id.
    first_id = first;
}

void DrawingContent::drop_view_notes(int32_t view) {
    // The ids are gathered first, because `delete_note` erases from the map this loop walks
    // through.
    std::vector<int32_t> going;
    for (const auto& [id, n] : notes) {
        if (n.view == view) going.push_back(id);
    }
    for (int32_t id : going) delete_note(id);
}

// Has to list the same keys that `from_json` reads and `to_json` writes; a field added there
// belongs here too.
bool DrawingContent::is_field(const std::string& key) {
    return key == "tables" || key == "next_table_id" || key == "notes" || key == "next_note_id" ||
           key == "sheet_factor" || key == "sheet_size";
}

namespace {

// The message for a wrong number of widths spells out the 50, so the two change together.
constexpr int32_t max_columns = 50;
// Never an id: the counters stop before it, so the one after the highest id in a file always exists.
constexpr int32_t kLastId = std::numeric_limits<int32_t>::max();

const json& array_field(const json& obj, const char* key, const std::string& where) {
    // Static because the function returns a reference, which must outlive the call. An absent key
    // reads as an empty array, while a null value is refused.
    static const json empty = json::array();
    if (!obj.contains(key)) return empty;
    if (!obj[key].is_array()) bad(where + "." + key, "an array is expected");
    return obj[key];
}

bool bool_field(const json& obj, const char* key, const std::string& where) {
    if (!obj.contains(key)) return false;
    if (!obj[key].is_boolean()) bad(where + "." + key, "true or false is expected");
    return obj[key].get<bool>();
}

// An empty array passes; whether at least one size is needed is for the caller to decide, as it is
// for widths but not for heights.
std::vector<double> sizes_field(const json& value, const std::string& where) {
    if (!value.is_array()) bad(where, "an array of numbers is expected");
    std::vector<double> out;
    for (const json& v : value) {
        double d = double_from_json(v, where);
        if (!std::isfinite(d) || d <= 0) bad(where, "sizes are finite and above 0");
        out.push_back(d);
    }
    return out;
}

Vec3 point_field(const json& value, const std::string& where) {
    auto p = doubles_field<3>(value, where);
    return {p[0], p[1], p[2]};
}

ojson point_json(const Vec3& p) {
    ojson out = ojson::array();
    for (double v : p) out.push_back(ojson(double_to_json(v)));
    return out;
}

Note note_from_json(const json& n, const std::set<int32_t>& views, const std::string& model_where) {
    std::string list_where = model_where + ".notes";
    if (!n.is_object() || !n.contains("id")) bad(list_where, "objects with \"id\" are expected");
    check_keys(n, list_where, {"id", "lines", "position", "view", "shown"});
    Note note;
    note.id = int32_field(n["id"], list_where + ".id");
    // From here on messages name the note by its id; until the id is read only the list can be
    // named.
    std::string where = model_where + " note " + std::to_string(note.id);
    if (note.id < 0 || note.id == kLastId) bad(where + ".id", "note ids are 0 or above, and below 2147483647");
    if (!n.contains("lines") || !n["lines"].is_array() || n["lines"].empty()) {
        bad(where + ".lines", "at least one line is expected");
    }
    for (const json& line : n["lines"]) {
        if (!line.is_array() || line.empty()) bad(where + ".lines", "a line is an array of at least one text");
        std::vector<NoteText> texts;
        for (const json& t : line) {
            std::string tw = where + ".lines";
            if (!t.is_object() || !t.contains("text")) bad(tw, "texts are objects with \"text\"");
            check_keys(t, tw, {"text", "height", "font"});
            NoteText text;
            text.text = wide_from_json(t["text"], tw + ".text");
            // A height or font left out keeps the default of `NoteText`.
            if (t.contains("height")) text.height = double_from_json(t["height"], tw + ".height");
            if (t.contains("font")) text.font = wide_from_json(t["font"], tw + ".font");
            texts.push_back(std::move(text));
        }
        note.lines.push_back(std::move(texts));
    }
    if (n.contains("position")) note.position = point_field(n["position"], where + ".position");
    if (n.contains("view")) {
        note.view = int32_field(n["view"], where + ".view");
        // Only a view that is written out is checked; without the field the note keeps its default
        // view.
        if (views.count(note.view) == 0) bad(where + ".view", "the drawing has no view " + std::to_string(note.view));
    }
    note.shown = bool_field(n, "shown", where);
    return note;
}

}  // namespace

DrawingContent DrawingContent::from_json(const json& m, const std::vector<int32_t>& view_ids,
                                         const std::string& where) {
    DrawingContent c;
    std::set<int32_t> views(view_ids.begin(), view_ids.end());
    // -1 stands for no notes at all, which `counter` below tells apart from a highest id of 0.
    int32_t max_note = -1;
    for (const json& n : array_field(m, "notes", where)) {
        Note note = note_from_json(n, views, where);
        if (c.notes.count(note.id) != 0) bad(where + " note " + std::to_string(note.id), "a second note with that id");
        max_note = std::max(max_note, note.id);
        c.notes.emplace(note.id, std::move(note));
    }

    int32_t max_table = -1;
    // Shared by all tables of the drawing, so a note in cells of two different tables is refused
    // as well.
    std::set<int32_t> cell_notes;
    // Older drawing files mark an empty cell 0: a 0 is one unless the drawing holds note 0.
    const bool zero_is_empty = c.notes.count(0) == 0;
    for (const json& t : array_field(m, "tables", where)) {
        std::string lw = where + ".tables";
        if (!t.is_object() || !t.contains("id")) bad(lw, "objects with \"id\" are expected");
        check_keys(t, lw, {"id", "corner", "widths", "heights", "cells", "displayed", "merged"});
        Table table;
        table.id = int32_field(t["id"], lw + ".id");
        std::string tw = where + " table " + std::to_string(table.id);
        if (table.id < 0 || table.id == kLastId) bad(tw + ".id", "table ids are 0 or above, and below 2147483647");
        if (c.table(table.id) != nullptr) bad(tw, "a second table with that id");
        if (t.contains("corner")) table.corner = point_field(t["corner"], tw + ".corner");
        if (!t.contains("widths")) bad(tw, "\"widths\" is missing");
        table.widths = sizes_field(t["widths"], tw + ".widths");
        if (table.widths.empty() || table.widths.size() > max_columns) bad(tw + ".widths", "1 to 50 columns");
        if (t.contains("heights")) table.heights = sizes_field(t["heights"], tw + ".heights");
        const json& cells = array_field(t, "cells", tw);
        if (cells.size() != table.heights.size()) bad(tw + ".cells", "one row of cells per row height");
        for (const json& row : cells) {
            if (!row.is_array() || row.size() != table.widths.size()) {
                bad(tw + ".cells", "each row has one note id (or null) per column");
            }
            std::vector<int32_t> ids;
            for (const json& id : row) {
                int32_t note = id.is_null() ? kNoNote : int32_field(id, tw + ".cells");
                // Has to come before the test for a missing note, which would otherwise refuse the
                // 0 of an empty cell.
                if (!id.is_null() && note == 0 && zero_is_empty) {
                    note = kNoNote;
                } else if (!id.is_null() && c.notes.count(note) == 0) {
                    bad(tw + ".cells", "no note " + std::to_string(note));
                }
                if (note != kNoNote && !cell_notes.insert(note).second) {
                    bad(tw + ".cells", "note " + std::to_string(note) + " is in a second cell");
                }
                if (note != kNoNote) {
                    Note& held = c.notes.at(note);
                    held.cell_table = table.id;
                    // Neither the row nor the id has been added yet, so the two sizes are the
                    // zero-based indices of this cell: the third id of the second row gets row 1
                    // and column 2.
                    held.cell_row = table.cells.size();
                    held.cell_column = ids.size();
                }
                ids.push_back(note);
            }
            table.cells.push_back(std::move(ids));
        }
        table.displayed = bool_field(t, "displayed", tw);
        // Read after sizes and cells, because the merges are read against the table as filled so
        // far.
        if (t.contains("merged")) table.merged = merges_from_json(t["merged"], table, tw + ".merged");
        max_table = std::max(max_table, table.id);
        c.tables.push_back(std::move(table));
    }

    // The counters start from the host's first id, 1 until a host says otherwise (start_ids_at).
    auto counter = [&](const char* key, int32_t max_id, std::optional<int32_t>& from_file) {
        if (m.contains(key)) {
            // A counter that lags behind the ids is raised: with highest id 7 and a stored 5 it
            // becomes 8. The addition cannot overflow, because the largest 32-bit value is refused
            // as an id.
            from_file = std::max(int32_field(m[key], where + "." + key), max_id + 1);
        } else if (max_id >= 0) {
            from_file = max_id + 1;
        }
        // `from_file` keeps the value before it is raised to the first id, so that `start_ids_at`
        // can work from it again. A stored 0 with no ids gives a counter of 1 now, and 0 if the
        // host then starts at 0.
        return std::max(from_file.value_or(c.first_id), c.first_id);
    };
    c.next_table_id = counter("next_table_id", max_table, c.table_ids_from_file);
    c.next_note_id = counter("next_note_id", max_note, c.note_ids_from_file);
    if (m.contains("sheet_factor")) {
        double f = double_from_json(m["sheet_factor"], where + ".sheet_factor");
        // A negative factor is accepted; only 0 and values that are not finite are refused.
        if (!std::isfinite(f) || f == 0) bad(where + ".sheet_factor", "a finite number other than 0 is expected");
        c.sheet_factor = f;
    }
    if (m.contains("sheet_size")) {
        const auto size = doubles_field<2>(m["sheet_size"], where + ".sheet_size");
        for (double d : size) {
            if (!std::isfinite(d) || d <= 0) bad(where + ".sheet_size", "a width and a height, finite and above 0");
        }
        c.sheet_size = size;
    }
    return c;
}

// Adds its fields to an object the caller passes in and leaves other keys as they are. The cell
// hints of the notes are not written, since `from_json` sets them again from the cells.
void DrawingContent::to_json(ojson& m) const {
    if (sheet_factor) m["sheet_factor"] = ojson(double_to_json(*sheet_factor));
    if (sheet_size) m["sheet_size"] = {ojson(double_to_json((*sheet_size)[0])), ojson(double_to_json((*sheet_size)[1]))};
    ojson jt = ojson::array();
    for (const Table& t : tables) {
        ojson widths = ojson::array(), heights = ojson::array(), cells = ojson::array();
        for (double w : t.widths) widths.push_back(ojson(double_to_json(w)));
        for (double h : t.heights) heights.push_back(ojson(double_to_json(h)));
        for (const auto& row : t.cells) {
            ojson ids = ojson::array();
            // Null is read back as an empty cell in any drawing, whereas a 0 would name note 0 if
            // there is one.
            for (int32_t id : row) ids.push_back(id == kNoNote ? ojson(nullptr) : ojson(id));
            cells.push_back(std::move(ids));
        }
        jt.push_back({{"id", t.id}, {"corner", point_json(t.corner)}, {"widths", widths}, {"heights", heights},
                      {"cells", cells}, {"displayed", t.displayed}});
        if (!t.merged.empty()) jt.back()["merged"] = merges_to_json(t);
    }
    m["tables"] = std::move(jt);
    // Written even when it is just one above the highest id, so ids of deleted tables are not
    // given out again: after deleting table 3 of 3, the stored 4 outweighs the 3 that the
    // remaining ids suggest.
    m["next_table_id"] = next_table_id;
    ojson jn = ojson::array();
    for (const auto& [id, n] : notes) {
        ojson lines = ojson::array();
        for (const auto& line : n.lines) {
            ojson texts = ojson::array();
            for (const NoteText& t : line) {
                texts.push_back({{"text", ojson(wide_to_json(t.text))},
                                 {"height", ojson(double_to_json(t.height))},
                                 {"font", ojson(wide_to_json(t.font))}});
            }
            lines.push_back(std::move(texts));
        }
        ojson note = {{"id", id}, {"lines", lines}, {"position", point_json(n.position)}};
        // View 0 is left out, because a view that is written must be among the drawing's views
        // when it is read back.
        if (n.view != 0) note["view"] = n.view;
        note["shown"] = n.shown;
        jn.push_back(std::move(note));
    }
    m["notes"] = std::move(jn);
    m["next_note_id"] = next_note_id;
}

}  // namespace kel::host
