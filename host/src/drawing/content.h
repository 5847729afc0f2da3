// What a drawing holds besides its views: tables, whose cells are notes, detail notes, the sheet's
// size and the sheet factor. Table and note ids come from counters of the drawing and are never reused, so tables (and
// notes) made one right after another have consecutive ids.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/src/core/geometry.h"

namespace kel::host {

// What a cell holds when it holds no note: not an id, since a host may number notes from 0.
constexpr int32_t kNoNote = -1;
// The table of a note that is no table's cell: not an id, since a host may number tables from 0.
constexpr int32_t kNoTable = -1;

struct NoteText {
    double height = -1.0;  // negative: the drawing's default height
    std::u16string font;
    std::u16string text;
};

struct Note {
    int32_t id = 0;
    std::vector<std::vector<NoteText>> lines;  // at least one line of at least one text
    Vec3 position{};
    int32_t view = 0;  // the view id that carries it, 0 for a note on the sheet
    bool shown = false;
    // The table whose cell holds it (kNoTable for a detail note), and that cell when it was placed: a
    // hint, checked before use, since rows added or deleted above it move it down or up.
    int32_t cell_table = kNoTable;
    std::size_t cell_row = 0;
    std::size_t cell_column = 0;

    // The texts, a line's texts one after another, lines joined by newlines.
    std::u16string text() const;
};

// Cells a drafter merged into one, shown at its top-left cell; the others are covered and hold no
// note. Counted from 0, as cells are.
struct CellMerge {
    std::size_t row = 0, column = 0, rows = 1, columns = 1;

    bool holds(std::size_t r, std::size_t c) const {
        return r >= row && r - row < rows && c >= column && c - column < columns;
    }
};

struct Table {
    int32_t id = 0;
    Vec3 corner{};
    std::vector<double> widths;               // one per column
    std::vector<double> heights;              // one per row
    std::vector<std::vector<int32_t>> cells;  // [row][column]: the cell's note id, kNoNote when empty
    bool displayed = false;
    std::vector<CellMerge> merged;  // never overlapping (see hand_edits.h)

    int32_t rows() const { return static_cast<int32_t>(heights.size()); }
    int32_t columns() const { return static_cast<int32_t>(widths.size()); }

    // How far below the corner row `row` (from 1) starts. The sums are kept, so that writing every
    // cell of a long table costs no more than the table's length.
    double row_top(int32_t row);
    // Rows were added or removed from row index `index` (from 0) on.
    void rows_changed_from(std::size_t index) { tops_valid = std::min(tops_valid, index); }

private:
    std::vector<double> tops{0.0};  // tops[r]: the heights of rows 0 to r - 1
    std::size_t tops_valid = 0;     // tops[0..tops_valid] hold
};

struct DrawingContent {
    std::vector<Table> tables;      // in creation order
    std::map<int32_t, Note> notes;  // by id: cell notes and detail notes
    int32_t next_table_id = 1;
    int32_t next_note_id = 1;
    std::optional<double> sheet_factor;
    // Width and height in sheet units, as the drawing file gives them; none: the host's default sheet.
    std::optional<std::array<double, 2>> sheet_size;
    // The counters as the drawing file set them, given or past the ids it holds (none: it did not),
    // and the host's first id they started from.
    std::optional<int32_t> table_ids_from_file;
    std::optional<int32_t> note_ids_from_file;
    int32_t first_id = 1;

    // The host's ids start at `first` (1, or 0 for a host that numbers from 0): a counter that has
    // handed out no id starts again, where the drawing file set it, else at `first`, and never below.
    void start_ids_at(int32_t first);

    Table* table(int32_t id);
    Note* note(int32_t id);
    // Removes a note; a cell that held it becomes empty. False when there is no such note.
    bool delete_note(int32_t id);
    // Removes a table with the notes of its cells. False when there is no such table.
    bool delete_table(int32_t id);
    // Removes the notes a view carries (the view is going).
    void drop_view_notes(int32_t view);
    // The sheet's width and height: the drawing's own, or an A3 sheet across (420 by 297).
    std::array<double, 2> size() const { return sheet_size.value_or(std::array<double, 2>{420.0, 297.0}); }

    // The drawing fields of a model object ("tables", "next_table_id", "notes", "next_note_id",
    // "sheet_factor", "sheet_size"); `view_ids` are the drawing's views, which notes may name. Throws
    // std::runtime_error naming the field.
    static DrawingContent from_json(const nlohmann::json& model, const std::vector<int32_t>& view_ids,
                                    const std::string& where);
    // Writes those fields into a model object.
    void to_json(nlohmann::ordered_json& model) const;
    static bool is_field(const std::string& key);
};

}  // namespace kel::host
