/*
 * Carries out a drafter's edits of a drawing: columns and rows inserted or deleted, cells typed or
 * merged, tables moved or copied, detail notes moved. An edit checks everything the script gave
 * before it changes anything, and returns a message when it refuses, an empty string when it is
 * done. A change of a table's shape goes through its sizes and cells, then its merges, and last
 * the hints and positions of its cell notes. Merges are also read from and written to JSON here,
 * and looked up one cell at a time or through a map of the whole table.
 */
#include "host/src/drawing/hand_edits.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "host/src/core/json_fields.h"
#include "host/src/core/text_util.h"

namespace kel::host {

namespace {

// Checked in insert_column alone: a table that has more columns already keeps them but takes no
// further one.
constexpr std::size_t hand_most_columns = 50;

std::string table_named(int64_t id) { return "table " + std::to_string(id); }

std::string cell_named(std::size_t row, std::size_t column) {
    return "row " + std::to_string(row + 1) + " column " + std::to_string(column + 1);
}

// A table by an id as the script gives it: any integer.
Table* table_by_script_id(DrawingContent& d, int64_t id) {
    // The range is checked before narrowing: cut to 32 bits, 4294967297 would become 1 and name
    // another table.
    if (id < std::numeric_limits<int32_t>::min() || id > std::numeric_limits<int32_t>::max()) return nullptr;
    return d.table(static_cast<int32_t>(id));
}

// `n` from the script as an index below `count` (n from 1), or false.
bool script_index(int64_t n, std::size_t count, std::size_t& index) {
    // The test for n below 1 comes first, so the unsigned cast sees a positive number. With three
    // rows, 3 gives index 2; 0 and 4 are refused and leave `index` as it was.
    if (n < 1 || static_cast<uint64_t>(n) > count) return false;
    index = static_cast<std::size_t>(n - 1);
    return true;
}

bool good_hand_extent(double v) { return std::isfinite(v) && v > 0; }

// Ids are handed out while the counter stays within 32 bits.
bool note_ids_left(const DrawingContent& d, std::size_t count) {
    // Subtracted in 64 bits, so nothing wraps. With the counter at 2147483645 two more ids fit; it
    // then stands at 2147483647, which is not handed out, so raising the counter cannot overflow.
    return static_cast<int64_t>(count) <= int64_t{std::numeric_limits<int32_t>::max()} - d.next_note_id;
}

// Rows run down from the corner while y grows upward, so heights are subtracted. Corner (10, 200),
// widths 30 and 40, heights 8 and 8: the cell at index row 1, column 1 starts at (40, 192).
Vec3 cell_corner(const Table& t, std::size_t row, std::size_t column) {
    Vec3 p = t.corner;
    for (std::size_t c = 0; c < column; ++c) p[0] += t.widths[c];
    for (std::size_t r = 0; r < row; ++r) p[1] -= t.heights[r];
    return p;
}

// After a change of the table's shape: every cell note's hint names its cell again, and the notes
// of the cells at or past (from_row, from_column) move by (dx, dy) with their cells.
void settle_cell_notes(DrawingContent& d, const Table& t, std::size_t from_row, std::size_t from_column, double dx,
                       double dy) {
    for (std::size_t r = 0; r < t.cells.size(); ++r) {
        for (std::size_t c = 0; c < t.cells[r].size(); ++c) {
            Note* n = t.cells[r][c] == kNoNote ? nullptr : d.note(t.cells[r][c]);
            if (n == nullptr) continue;
            n->cell_table = t.id;
            n->cell_row = r;
            n->cell_column = c;
            // Both bounds must hold; a caller whose change runs along one direction passes 0 for
            // the other. The hints above are renewed for cells that stay in place too.
            if (r >= from_row && c >= from_column) {
                n->position[0] += dx;
                n->position[1] += dy;
            }
        }
    }
}

// The note and the cell's id go together, so the cell is not left naming an erased note. Whoever
// still needs the id must read it before this call.
void erase_cell_note(DrawingContent& d, int32_t& cell) {
    if (cell != kNoNote) d.notes.erase(cell);
    cell = kNoNote;
}

// The table holding a note in one of its cells, or null. The note's hint is tried first; a hint
// gone stale (rows moved) costs a look at every table.
const Table* table_holding(DrawingContent& d, const Note& n) {
    if (const Table* t = d.table(n.cell_table)) {
        // The table may have shrunk since the hint was written, so both indices are checked before
        // the cell is read, and the hint counts only if that cell still holds this id.
        if (n.cell_row < t->cells.size() && n.cell_column < t->cells[n.cell_row].size() &&
            t->cells[n.cell_row][n.cell_column] == n.id) {
            return t;
        }
    }
    for (const Table& t : d.tables) {
        for (const auto& row : t.cells) {
            if (std::find(row.begin(), row.end(), n.id) != row.end()) return &t;
        }
    }
    return nullptr;
}

// A merge after an insertion at `at` along one direction (its first index `first`, its span
// `span`): false when the insertion cuts through it.
bool moved_by_insert(std::size_t& first, std::size_t span, std::size_t at) {
    // With a merge at 1 of span 2, inserting at 1 moves it to 2, inserting at 2 cuts it, and
    // inserting at 3 leaves it alone.
    if (at <= first) {
        ++first;
        return true;
    }
    return at >= first + span;
}

// A merge after a deletion at `at`: false when the deleted index lies inside it, its first
// included. With a merge at 2 of span 2, deleting 1 moves it to 1, deleting 2 or 3 ends it,
// deleting 4 leaves it alone.
bool moved_by_delete(std::size_t& first, std::size_t span, std::size_t at) {
    if (at < first) {
        --first;
        return true;
    }
    return at >= first + span;
}

template <class Keep>
void keep_merges(Table& t, Keep keep) {
    t.merged.erase(std::remove_if(t.merged.begin(), t.merged.end(), [&](CellMerge& m) { return !keep(m); }),
                   t.merged.end());
}

}  // namespace

// Merges never overlap, so the first hit is the only one. The pointer leads into t.merged and
// holds only until that list changes.
const CellMerge* merge_holding(const Table& t, std::size_t row, std::size_t column) {
    for (const CellMerge& m : t.merged) {
        if (m.holds(row, column)) return &m;
    }
    return nullptr;
}

bool is_covered(const Table& t, std::size_t row, std::size_t column) {
    const CellMerge* m = merge_holding(t, row, column);
    return m != nullptr && (m->row != row || m->column != column);
}

// Lays the merges out cell by cell, row after row, so that `at` needs no search. The entries point
// into t.merged: build the map again after the merges change, and do not keep it longer than the
// table.
MergeMap::MergeMap(const Table& t) : columns_(t.widths.size()) {
    if (t.merged.empty()) return;
    cells_.assign(t.heights.size() * columns_, nullptr);
    for (const CellMerge& m : t.merged) {
        for (std::size_t r = m.row; r < m.row + m.rows && r < t.heights.size(); ++r) {
            for (std::size_t c = m.column; c < m.column + m.columns && c < columns_; ++c) cells_[r * columns_ + c] = &m;
        }
    }
}

const CellMerge* MergeMap::at(std::size_t row, std::size_t column) const {
    std::size_t i = row * columns_ + column;
    // The column is tested by itself, since one too large would land in the next row: with 4
    // columns, row 0 column 4 gives index 4, which is row 1 column 0. Without merges cells_ is
    // empty and the answer is null.
    return column < columns_ && i < cells_.size() ? cells_[i] : nullptr;
}

// A merge the new row cuts through is dissolved, not stretched: its cells are single again, and
// the top-left one keeps its note.
void merges_after_row_insert(Table& t, std::size_t at) {
    keep_merges(t, [&](CellMerge& m) { return moved_by_insert(m.row, m.rows, at); });
}
// `at` is the index the row had before it was deleted.
void merges_after_row_delete(Table& t, std::size_t at) {
    keep_merges(t, [&](CellMerge& m) { return moved_by_delete(m.row, m.rows, at); });
}
void merges_after_column_insert(Table& t, std::size_t at) {
    keep_merges(t, [&](CellMerge& m) { return moved_by_insert(m.column, m.columns, at); });
}
void merges_after_column_delete(Table& t, std::size_t at) {
    keep_merges(t, [&](CellMerge& m) { return moved_by_delete(m.column, m.columns, at); });
}

// Needs the table's cells and widths filled in already, since each merge is checked against them.
// The merges are returned and not stored in `t`.
std::vector<CellMerge> merges_from_json(const nlohmann::json& value, const Table& t, const std::string& where) {
    if (!value.is_array()) bad(where, "an array of [row, column, rows, columns] is expected");
    const std::size_t rows = t.cells.size(), columns = t.widths.size();
    std::vector<CellMerge> out;
    std::vector<char> taken;  // per cell, row by row: held by a merge read so far
    for (const nlohmann::json& m : value) {
        if (!m.is_array() || m.size() != 4) bad(where, "each merge is [row, column, rows, columns]");
        int64_t n[4];
        for (std::size_t i = 0; i < 4; ++i) n[i] = int32_field(m[i], where);
        const std::string which = "the merge at row " + std::to_string(n[0]) + " column " + std::to_string(n[1]);
        if (n[0] < 1 || n[1] < 1 || n[2] < 1 || n[3] < 1 || n[2] * n[3] < 2) {
            bad(where, which + ": rows and columns count from 1, and a merge takes at least two cells");
        }
        // In a table of 3 rows and 4 columns, [2, 3, 2, 2] just fits: 2 - 1 + 2 is 3 and 3 - 1 + 2
        // is 4. It becomes row 1, column 2 and marks entries 6, 7, 10 and 11 of `taken`.
        if (static_cast<uint64_t>(n[0] - 1 + n[2]) > rows || static_cast<uint64_t>(n[1] - 1 + n[3]) > columns) {
            bad(where, which + " runs out of the table");
        }
        CellMerge merge{static_cast<std::size_t>(n[0] - 1), static_cast<std::size_t>(n[1] - 1),
                        static_cast<std::size_t>(n[2]), static_cast<std::size_t>(n[3])};
        if (taken.empty()) taken.assign(rows * columns, 0);
        for (std::size_t r = merge.row; r < merge.row + merge.rows; ++r) {
            for (std::size_t c = merge.column; c < merge.column + merge.columns; ++c) {
                if (taken[r * columns + c] != 0) bad(where, which + " overlaps another");
                taken[r * columns + c] = 1;
                // Only the top-left cell may hold a note. A file that breaks this is refused,
                // whereas merge_cells erases the notes it covers.
                if ((r != merge.row || c != merge.column) && t.cells[r][c] != kNoNote) {
                    bad(where, which + " covers " + cell_named(r, c) + ", which holds note " +
                                   std::to_string(t.cells[r][c]));
                }
            }
        }
        out.push_back(merge);
    }
    return out;
}

// The reverse of merges_from_json: positions count from 1 again, spans stay as they are. A table
// without merges gives an empty array, not null.
nlohmann::ordered_json merges_to_json(const Table& t) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const CellMerge& m : t.merged) out.push_back({m.row + 1, m.column + 1, m.rows, m.columns});
    return out;
}

// `after` counts from 1, with 0 for before the first column, so it is also the index where the new
// column lands. Widths 10, 20, 30 with 5 inserted after 1 become 10, 5, 20, 30, and the notes of
// the last two columns move right by 5.
std::string insert_column(DrawingContent& d, int64_t table, int64_t after, double width) {
    Table* t = table_by_script_id(d, table);
    if (t == nullptr) return "the drawing has no " + table_named(table);
    if (after < 0 || static_cast<uint64_t>(after) > t->widths.size()) {
        return table_named(table) + " has no column " + std::to_string(after) + " to insert after (it has " +
               std::to_string(t->widths.size()) + ")";
    }
    if (t->widths.size() >= hand_most_columns) {
        return table_named(table) + " has " + std::to_string(hand_most_columns) +
               " columns already, the most a table holds";
    }
    if (!good_hand_extent(width)) return "a column width of " + number_text(width) + ": finite and above 0";
    const auto at = static_cast<std::size_t>(after);
    t->widths.insert(t->widths.begin() + static_cast<std::ptrdiff_t>(at), width);
    for (auto& row : t->cells) row.insert(row.begin() + static_cast<std::ptrdiff_t>(at), kNoNote);
    merges_after_column_insert(*t, at);
    settle_cell_notes(d, *t, 0, at + 1, width, 0);
    return {};
}

std::string delete_column(DrawingContent& d, int64_t table, int64_t column) {
    Table* t = table_by_script_id(d, table);
    if (t == nullptr) return "the drawing has no " + table_named(table);
    std::size_t at = 0;
    if (!script_index(column, t->widths.size(), at)) {
        return table_named(table) + " has no column " + std::to_string(column) + " (it has " +
               std::to_string(t->widths.size()) + ")";
    }
    if (t->widths.size() == 1) {
        return "column 1 is the only column of " + table_named(table) + ": a table keeps at least one";
    }
    // Read before the width is erased, since the columns to the right move left by it.
    const double width = t->widths[at];
    for (auto& row : t->cells) {
        erase_cell_note(d, row[at]);
        row.erase(row.begin() + static_cast<std::ptrdiff_t>(at));
    }
    t->widths.erase(t->widths.begin() + static_cast<std::ptrdiff_t>(at));
    merges_after_column_delete(*t, at);
    // The later columns have closed up by now, so the first one to move stands at `at` itself.
    settle_cell_notes(d, *t, 0, at, -width, 0);
    return {};
}

std::string insert_row(DrawingContent& d, int64_t table, int64_t after, double height) {
    Table* t = table_by_script_id(d, table);
    if (t == nullptr) return "the drawing has no " + table_named(table);
    if (after < 0 || static_cast<uint64_t>(after) > t->heights.size()) {
        return table_named(table) + " has no row " + std::to_string(after) + " to insert after (it has " +
               std::to_string(t->heights.size()) + ")";
    }
    if (!good_hand_extent(height)) return "a row height of " + number_text(height) + ": finite and above 0";
    const auto at = static_cast<std::size_t>(after);
    t->heights.insert(t->heights.begin() + static_cast<std::ptrdiff_t>(at), height);
    // The new row gets one empty cell per column, as the code that indexes cells by row and column
    // relies on.
    t->cells.insert(t->cells.begin() + static_cast<std::ptrdiff_t>(at),
                    std::vector<int32_t>(t->widths.size(), kNoNote));
    // The new row starts where the old one at this index did, so the sums up to `at` still hold;
    // later ones must be worked out again.
    t->rows_changed_from(at);
    merges_after_row_insert(*t, at);
    settle_cell_notes(d, *t, at + 1, 0, 0, -height);
    return {};
}

std::string delete_row(DrawingContent& d, int64_t table, int64_t row) {
    Table* t = table_by_script_id(d, table);
    if (t == nullptr) return "the drawing has no " + table_named(table);
    std::size_t at = 0;
    if (!script_index(row, t->heights.size(), at)) {
        return table_named(table) + " has no row " + std::to_string(row) + " (it has " +
               std::to_string(t->heights.size()) + ")";
    }
    if (t->heights.size() == 1) {
        return "row 1 is the only row of " + table_named(table) + ": a table keeps at least one (delete the table)";
    }
    const double height = t->heights[at];
    // The notes go while the row still names them; with the row erased first they would stay in
    // the drawing without a cell.
    for (int32_t& cell : t->cells[at]) erase_cell_note(d, cell);
    t->cells.erase(t->cells.begin() + static_cast<std::ptrdiff_t>(at));
    t->heights.erase(t->heights.begin() + static_cast<std::ptrdiff_t>(at));
    t->rows_changed_from(at);
    merges_after_row_delete(*t, at);
    settle_cell_notes(d, *t, at, 0, 0, height);
    return {};
}

// Empty text clears the cell; other text rewrites the note it holds or makes a new one. `typed`
// says which and names the note, and is left untouched on a refusal.
std::string type_cell(DrawingContent& d, int64_t table, int64_t row, int64_t column, const std::u16string& text,
                      TypedCell& typed) {
    Table* t = table_by_script_id(d, table);
    if (t == nullptr) return "the drawing has no " + table_named(table);
    std::size_t r = 0, c = 0;
    if (!script_index(row, t->heights.size(), r) || !script_index(column, t->widths.size(), c)) {
        return table_named(table) + " has no cell at row " + std::to_string(row) + " column " + std::to_string(column) +
               " (it has " + std::to_string(t->heights.size()) + " rows, " + std::to_string(t->widths.size()) +
               " columns)";
    }
    if (const CellMerge* m = merge_holding(*t, r, c); m != nullptr && (m->row != r || m->column != c)) {
        return table_named(table) + " " + cell_named(r, c) + " is covered by the merged cell at " +
               cell_named(m->row, m->column);
    }
    int32_t& cell = t->cells[r][c];
    Note* held = cell == kNoNote ? nullptr : d.note(cell);
    if (text.empty()) {
        // Filled in before erase_cell_note, which sets `cell` to kNoNote and would lose the id of
        // the deleted note.
        typed = {held != nullptr ? TypedCell::Effect::deleted : TypedCell::Effect::stays_empty, cell};
        erase_cell_note(d, cell);
        return {};
    }
    if (held == nullptr && !note_ids_left(d, 1)) return "the drawing has no note ids left";
    // The drafter types plain text: every line takes the note's first text height and font.
    NoteText style;
    if (held != nullptr && !held->lines.empty() && !held->lines[0].empty()) {
        style.height = held->lines[0][0].height;
        style.font = held->lines[0][0].font;
    }
    std::vector<std::vector<NoteText>> lines;
    // What follows the last newline is a line too: "a" and a newline give two lines, the second
    // empty. So there is at least one line, as a note requires.
    for (std::size_t start = 0;;) {
        std::size_t end = text.find(u'\n', start);
        NoteText line = style;
        line.text = text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
        lines.push_back({std::move(line)});
        if (end == std::u16string::npos) break;
        start = end + 1;
    }
    if (held != nullptr) {
        // Only the lines change: the note keeps its id, position and whether it is shown.
        held->lines = std::move(lines);
        typed = {TypedCell::Effect::rewritten, held->id};
        return {};
    }
    Note n;
    n.id = d.next_note_id++;
    n.lines = std::move(lines);
    n.position = cell_corner(*t, r, c);
    n.shown = t->displayed;
    n.cell_table = t->id;
    n.cell_row = r;
    n.cell_column = c;
    cell = n.id;
    typed = {TypedCell::Effect::made, n.id};
    d.notes.emplace(n.id, std::move(n));
    return {};
}

std::string merge_cells(DrawingContent& d, int64_t table, int64_t row, int64_t column, int64_t rows,
                        int64_t columns) {
    Table* t = table_by_script_id(d, table);
    if (t == nullptr) return "the drawing has no " + table_named(table);
    // Past this check both counts are positive, so the unsigned casts below keep their values.
    if (rows < 1 || columns < 1 || (rows == 1 && columns == 1)) {
        return "a merge takes at least two cells: " + std::to_string(rows) + " rows by " + std::to_string(columns) +
               " columns";
    }
    std::size_t r = 0, c = 0;
    // Counted without a sum that could overflow: `rows` may be any integer.
    if (!script_index(row, t->heights.size(), r) || !script_index(column, t->widths.size(), c) ||
        static_cast<uint64_t>(rows) > t->heights.size() - r || static_cast<uint64_t>(columns) > t->widths.size() - c) {
        return "the cells from row " + std::to_string(row) + " column " + std::to_string(column) + ", " +
               std::to_string(rows) + " rows by " + std::to_string(columns) + " columns, run out of " +
               table_named(table) + " (it has " + std::to_string(t->heights.size()) + " rows, " +
               std::to_string(t->widths.size()) + " columns)";
    }
    const CellMerge merge{r, c, static_cast<std::size_t>(rows), static_cast<std::size_t>(columns)};
    for (const CellMerge& m : t->merged) {
        // Two merges are apart when one ends at or before the other's start in either direction:
        // columns 0 to 1 and 2 to 3 are, as 2 >= 0 + 2.
        const bool apart = m.row >= merge.row + merge.rows || merge.row >= m.row + m.rows ||
                           m.column >= merge.column + merge.columns || merge.column >= m.column + m.columns;
        if (!apart) {
            return "the cells overlap the merged cell at " + cell_named(m.row, m.column) + " of " + table_named(table);
        }
    }
    // Covered cells hold no note, so these are erased for good; hence the overlap check comes
    // first.
    for (std::size_t i = r; i < r + merge.rows; ++i) {
        for (std::size_t j = c; j < c + merge.columns; ++j) {
            if (i != r || j != c) erase_cell_note(d, t->cells[i][j]);
        }
    }
    t->merged.push_back(merge);
    return {};
}

std::string move_table(DrawingContent& d, int64_t table, double x, double y) {
    Table* t = table_by_script_id(d, table);
    if (t == nullptr) return "the drawing has no " + table_named(table);
    // Taken before the corner is overwritten. The row sums count from the corner, so moving the
    // table leaves them valid.
    const double dx = x - t->corner[0], dy = y - t->corner[1];
    t->corner[0] = x;
    t->corner[1] = y;
    settle_cell_notes(d, *t, 0, 0, dx, dy);
    return {};
}

std::string copy_table(DrawingContent& d, int64_t table, double x, double y, CopiedTable& copy) {
    const Table* t = table_by_script_id(d, table);
    if (t == nullptr) return "the drawing has no " + table_named(table);
    // Counted with the same test as the copying loop below, so the ids cannot run out halfway
    // through the copy.
    std::size_t filled = 0;
    for (const auto& row : t->cells) {
        for (int32_t id : row) filled += id != kNoNote && d.note(id) != nullptr ? 1 : 0;
    }
    if (d.next_table_id == std::numeric_limits<int32_t>::max()) return "the drawing has no table ids left";
    if (!note_ids_left(d, filled)) return "the drawing has no note ids left";
    Table made = *t;  // sizes, merges and whether it is displayed, as the original's
    made.id = d.next_table_id++;
    made.corner[0] = x;
    made.corner[1] = y;
    // From corner (10, 200) to (110, 180) this gives (100, -20), and a note at (30, 190) is copied
    // to (130, 170).
    const double dx = x - t->corner[0], dy = y - t->corner[1];
    copy = {made.id, {}};
    for (std::size_t r = 0; r < made.cells.size(); ++r) {
        for (std::size_t c = 0; c < made.cells[r].size(); ++c) {
            int32_t& cell = made.cells[r][c];
            const Note* original = cell == kNoNote ? nullptr : d.note(cell);
            if (original == nullptr) {
                // The copied cell still has the original's id; where that names no note, the
                // copy's cell is emptied.
                cell = kNoNote;
                continue;
            }
            Note n = *original;
            n.id = d.next_note_id++;
            n.position[0] += dx;
            n.position[1] += dy;
            n.cell_table = made.id;
            n.cell_row = r;
            n.cell_column = c;
            cell = n.id;
            copy.notes.push_back(n.id);
            d.notes.emplace(n.id, std::move(n));
        }
    }
    d.tables.push_back(std::move(made));  // `t` is not used past here: the tables may move
    return {};
}

std::string move_note(DrawingContent& d, int64_t note, double x, double y) {
    Note* n = note < std::numeric_limits<int32_t>::min() || note > std::numeric_limits<int32_t>::max()
                  ? nullptr
                  : d.note(static_cast<int32_t>(note));
    if (n == nullptr) return "the drawing has no note " + std::to_string(note);
    // settle_cell_notes moves cell notes by differences, so one moved alone would stay out of its
    // cell through later edits.
    if (const Table* t = table_holding(d, *n)) {
        return "note " + std::to_string(note) + " is in a cell of table " + std::to_string(t->id) +
               ": it moves with its table";
    }
    n->position[0] = x;
    n->position[1] = y;
    return {};
}

}  // namespace kel::host
