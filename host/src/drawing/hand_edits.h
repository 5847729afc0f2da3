// The edits a drafter makes by hand on a drawing's tables and notes: columns and rows inserted and
// deleted, cells typed into and merged, tables moved and copied, notes moved. And the rules merged
// cells keep under every change of a table, the host's own operations included.
//
// Ids: every table and note an edit leaves keeps its id; a note an edit deletes takes its id with
// it (ids are never reused); a table or note an edit makes takes the drawing's next id.
//
// Merges: a merged region shows as one cell at its top-left cell; the cells it covers hold no note,
// are never written and answer as empty. A row or column inserted or deleted beyond a merge moves
// it; one inserted inside it (between its first and last row or column) or deleting one of its rows
// or columns drops it: its cells become cells of their own again, the top-left one with its note
// (unless that goes with its row or column), the others empty. Merges never overlap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/src/drawing/content.h"

namespace kel::host {

// The merge that holds a cell (from 0), its top-left cell included; null for none.
const CellMerge* merge_holding(const Table& t, std::size_t row, std::size_t column);
// A cell a merge covers: in a merged region, and not its top-left cell.
bool is_covered(const Table& t, std::size_t row, std::size_t column);

// The merge holding each cell of a table, found once, so that going over every cell of a large
// table stays linear. Valid while the table's cells and merges stay as they are.
class MergeMap {
public:
    explicit MergeMap(const Table& t);
    const CellMerge* at(std::size_t row, std::size_t column) const;

private:
    std::size_t columns_ = 0;
    std::vector<const CellMerge*> cells_;  // row by row; empty for a table without merges
};

// A row or column was inserted at index `at` (from 0, the new one's index), or the one at `at`
// was deleted: the table's merges move or are dropped (above).
void merges_after_row_insert(Table& t, std::size_t at);
void merges_after_row_delete(Table& t, std::size_t at);
void merges_after_column_insert(Table& t, std::size_t at);
void merges_after_column_delete(Table& t, std::size_t at);

// A table's "merged" field in the drawing file: [row, column, rows, columns] per merge, row and
// column from 1. A merge of fewer than two cells, out of the table, overlapping another or
// covering a cell that holds a note is refused with std::runtime_error naming the field.
std::vector<CellMerge> merges_from_json(const nlohmann::json& value, const Table& t, const std::string& where);
nlohmann::ordered_json merges_to_json(const Table& t);

// What typing into a cell did.
struct TypedCell {
    enum class Effect { made, rewritten, deleted, stays_empty };
    Effect effect = Effect::stays_empty;
    int32_t note = kNoNote;  // the cell's note, made, rewritten or deleted
};

// What copying a table made.
struct CopiedTable {
    int32_t table = 0;
    std::vector<int32_t> notes;  // the copies' ids, row by row, left to right
};

// The edits, with ids, rows and columns as the script gives them (rows and columns from 1, `after`
// from 0). Each checks everything before it changes anything, and answers what makes it
// impossible, or an empty text when it was made.
std::string insert_column(DrawingContent& d, int64_t table, int64_t after, double width);
std::string delete_column(DrawingContent& d, int64_t table, int64_t column);
std::string insert_row(DrawingContent& d, int64_t table, int64_t after, double height);
std::string delete_row(DrawingContent& d, int64_t table, int64_t row);
// A cell holding a note has its text replaced (lines split at '\n'), keeping the note's id, text
// height and font; an empty cell gets a new note; an empty text empties the cell.
std::string type_cell(DrawingContent& d, int64_t table, int64_t row, int64_t column, const std::u16string& text,
                      TypedCell& typed);
std::string merge_cells(DrawingContent& d, int64_t table, int64_t row, int64_t column, int64_t rows,
                        int64_t columns);
// The table's top-left corner goes to (x, y), its cell notes with it.
std::string move_table(DrawingContent& d, int64_t table, double x, double y);
std::string copy_table(DrawingContent& d, int64_t table, double x, double y, CopiedTable& copy);
// Moves a note that is no table's cell: a cell's note moves with its table.
std::string move_note(DrawingContent& d, int64_t note, double x, double y);

}  // namespace kel::host
