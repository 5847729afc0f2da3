// Drawing tables: made from the creation record, rows added and deleted, cells written as notes and
// read back, shown and deleted, and the drawing's list of them walked. A table the user removed
// answers 0 rows and columns (or KEL_TK_E_NOT_FOUND, HostOptions::removed_table), and showing,
// reading or deleting it is answered KEL_TK_E_NOT_FOUND without an error line: callers go over id
// ranges on purpose.
// The record's per-column values and the integer after them mean something to a host only as the
// interface fixes them (-1 each, and 1); other values are reported, and the table is made all
// the same, since what a host would make of them is unknown.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "host/src/core/host.h"
#include "host/src/core/ops.h"
#include "host/src/core/text_util.h"
#include "host/src/drawing/drawing_of.h"
#include "host/src/drawing/hand_edits.h"
#include "host/src/export/shown_text.h"
#include "host/src/export/stored_listings.h"

namespace kel::host::impl {

namespace {

bool good_size(double v) { return std::isfinite(v) && v > 0; }

std::string table_text(int32_t id) { return "table " + std::to_string(id); }

// A table the add-in writes to: one it does not know is a misuse.
Table* known_table(Host& h, KelMdl drawing, int32_t id, kel_status& status) {
    Model* m = drawing_of(h, drawing, status);
    if (m == nullptr) return nullptr;
    Table* t = m->content.table(id);
    if (t == nullptr) status = h.error(KEL_TK_E_NOT_FOUND, "the drawing has no " + table_text(id));
    return t;
}

// The count of rows or columns of a table the drawing does not hold, as this host answers it.
int32_t removed_table_count(const Host& h) {
    return h.removed_table == RemovedTable::status ? KEL_TK_E_NOT_FOUND : 0;
}

}  // namespace

int32_t keldrw_create_table(KelMdl drawing, const KelTableCreateRecord* rec, int32_t flag) {
    Host& h = *Host::current();
    (void)flag;  // the add-in passes 0; no other use is known
    kel_status status;
    Model* m = drawing_of(h, drawing, status);
    if (m == nullptr) return status;
    if (rec == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null creation record");
    if (rec->columns < 1 || rec->columns > KEL_TABLE_MAX_COLUMNS) {
        return h.error(KEL_TK_BAD_INPUTS, std::to_string(rec->columns) + " columns: 1 to 50 are allowed");
    }
    if (rec->rows < 1 || rec->rows > KEL_TABLE_MAX_ROWS) {
        return h.error(KEL_TK_BAD_INPUTS, std::to_string(rec->rows) + " rows: 1 to 100 are allowed");
    }
    Table t;
    for (int32_t c = 0; c < rec->columns; ++c) {
        if (!good_size(rec->column_widths[c])) {
            return h.error(KEL_TK_BAD_INPUTS, "column " + std::to_string(c + 1) + " width " +
                                                  number_text(rec->column_widths[c]) + ": finite and above 0");
        }
        t.widths.push_back(rec->column_widths[c]);
    }
    for (int32_t r = 0; r < rec->rows; ++r) {
        if (!good_size(rec->row_heights[r])) {
            return h.error(KEL_TK_BAD_INPUTS, "row " + std::to_string(r + 1) + " height " +
                                                  number_text(rec->row_heights[r]) + ": finite and above 0");
        }
        t.heights.push_back(rec->row_heights[r]);
    }
    // A record refused above is reported once; these values of a sound one in one line beside the table.
    std::string unexpected;
    for (int32_t c = 0; c < rec->columns; ++c) {
        if (rec->column_values[c] != -1) {
            unexpected = "column " + std::to_string(c + 1) + "'s value (offset " + std::to_string(32 + 4 * c) +
                         ") is " + std::to_string(rec->column_values[c]) + ", -1 is expected";
            break;  // the first one tells
        }
    }
    if (rec->layout != 1) {
        unexpected += (unexpected.empty() ? "" : "; ") + std::string("offset 232 is ") + std::to_string(rec->layout) +
                      ", 1 is expected";
    }
    if (!unexpected.empty()) h.misuse(unexpected);
    t.corner = {rec->corner[0], rec->corner[1], rec->corner[2]};
    t.cells.assign(t.heights.size(), std::vector<int32_t>(t.widths.size(), kNoNote));
    // The last id is never handed out: past it the counter could not go on. A host out of ids fails.
    if (m->content.next_table_id == std::numeric_limits<int32_t>::max()) return KEL_TK_GENERAL_ERROR;
    t.id = m->content.next_table_id++;
    h.note(table_text(t.id) + " created at " + sheet_point_text(rec->corner) + ": " + std::to_string(rec->columns) +
           " columns, " + std::to_string(rec->rows) + " rows");
    m->content.tables.push_back(std::move(t));
    return m->content.tables.back().id;
}

kel_status keldrw_add_table_row(KelMdl drawing, int32_t table, int32_t after_row, double height, int32_t flag) {
    Host& h = *Host::current();
    (void)flag;
    kel_status status;
    Table* t = known_table(h, drawing, table, status);
    if (t == nullptr) return status;
    if (after_row < 0 || after_row > t->rows()) {
        return h.error(KEL_TK_BAD_INPUTS, "no row " + std::to_string(after_row) + " to add after in " + table_text(table));
    }
    if (!good_size(height)) return h.error(KEL_TK_BAD_INPUTS, "row height " + number_text(height) + ": finite and above 0");
    t->heights.insert(t->heights.begin() + after_row, height);
    t->rows_changed_from(static_cast<std::size_t>(after_row));
    t->cells.insert(t->cells.begin() + after_row, std::vector<int32_t>(t->widths.size(), kNoNote));
    merges_after_row_insert(*t, static_cast<std::size_t>(after_row));
    h.note(table_text(table) + " row added after row " + std::to_string(after_row));
    return KEL_TK_NO_ERROR;
}

kel_status keldrw_delete_table_row(KelMdl drawing, int32_t table, int32_t row, int32_t flag) {
    Host& h = *Host::current();
    (void)flag;
    kel_status status;
    Model* m = drawing_of(h, drawing, status);
    if (m == nullptr) return status;
    Table* t = known_table(h, drawing, table, status);
    if (t == nullptr) return status;
    if (row < 1 || row > t->rows()) return h.error(KEL_TK_BAD_INPUTS, table_text(table) + " has no row " + std::to_string(row));
    std::vector<int32_t> notes = t->cells[static_cast<std::size_t>(row - 1)];
    t->heights.erase(t->heights.begin() + (row - 1));
    t->rows_changed_from(static_cast<std::size_t>(row - 1));
    t->cells.erase(t->cells.begin() + (row - 1));
    merges_after_row_delete(*t, static_cast<std::size_t>(row - 1));
    for (int32_t note : notes) m->content.notes.erase(note);
    h.note(table_text(table) + " row " + std::to_string(row) + " deleted");
    return KEL_TK_NO_ERROR;
}

int32_t keldrw_count_table_rows(KelMdl drawing, int32_t table) {
    Host& h = *Host::current();
    kel_status status;
    Model* m = drawing_of(h, drawing, status);
    if (m == nullptr) return status;
    const Table* t = m->content.table(table);
    return t == nullptr ? removed_table_count(h) : t->rows();
}

int32_t keldrw_count_table_cols(KelMdl drawing, int32_t table) {
    Host& h = *Host::current();
    kel_status status;
    Model* m = drawing_of(h, drawing, status);
    if (m == nullptr) return status;
    const Table* t = m->content.table(table);
    return t == nullptr ? removed_table_count(h) : t->columns();
}

kel_status keldrw_write_cell_in_table(KelMdl drawing, int32_t table, int32_t column, int32_t row, int32_t lines,
                                      const kel_wchar* const* texts) {
    Host& h = *Host::current();
    kel_status status;
    Model* m = drawing_of(h, drawing, status);
    if (m == nullptr) return status;
    Table* t = known_table(h, drawing, table, status);
    if (t == nullptr) return status;
    if (column < 1 || column > t->columns() || row < 1 || row > t->rows()) {
        return h.error(KEL_TK_BAD_INPUTS, table_text(table) + " has no cell at column " + std::to_string(column) +
                                              ", row " + std::to_string(row));
    }
    if (lines < 1 || texts == nullptr) return h.error(KEL_TK_BAD_INPUTS, "no text lines");
    Note note;
    for (int32_t i = 0; i < lines; ++i) {
        NoteText text;
        if (!read_wide(texts[i], max_wide_read, text.text)) {
            return h.error(KEL_TK_BAD_INPUTS, "line " + std::to_string(i + 1) + " is null or has no end");
        }
        note.lines.push_back({std::move(text)});
    }
    const auto at_row = static_cast<std::size_t>(row - 1), at_column = static_cast<std::size_t>(column - 1);
    if (is_covered(*t, at_row, at_column)) {
        // The drafter merged the cell away, which the add-in cannot know: a refusal, not a misuse.
        const CellMerge& merge = *merge_holding(*t, at_row, at_column);
        h.note(table_text(table) + " row " + std::to_string(row) + " column " + std::to_string(column) +
               ": not written, covered by the merged cell at row " + std::to_string(merge.row + 1) + " column " +
               std::to_string(merge.column + 1));
        return KEL_TK_CANT_WRITE;
    }
    // The note sits at the cell's top-left corner.
    note.position = t->corner;
    for (int32_t c = 1; c < column; ++c) note.position[0] += t->widths[static_cast<std::size_t>(c - 1)];
    note.position[1] -= t->row_top(row);
    note.cell_table = table;
    note.cell_row = static_cast<std::size_t>(row - 1);
    note.cell_column = static_cast<std::size_t>(column - 1);
    int32_t& cell = t->cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
    std::string cell_text = table_text(table) + " row " + std::to_string(row) + " column " + std::to_string(column);
    if (Note* held = cell != kNoNote && h.cell_rewrite_keeps_note ? m->content.note(cell) : nullptr) {
        // The host rewrites the cell's note: its id and whether it is shown stay.
        held->lines = std::move(note.lines);
        held->position = note.position;
        held->cell_row = note.cell_row;
        held->cell_column = note.cell_column;
        h.note(cell_text + ": " + in_quotes(to_utf8(held->text())) + " (note " + std::to_string(held->id) +
               ", rewritten)");
        return KEL_TK_NO_ERROR;
    }
    note.shown = t->displayed;
    if (m->content.next_note_id == std::numeric_limits<int32_t>::max()) return KEL_TK_GENERAL_ERROR;
    note.id = m->content.next_note_id++;
    if (cell != kNoNote) m->content.notes.erase(cell);
    cell = note.id;
    h.note(cell_text + ": " + in_quotes(to_utf8(note.text())) + " (note " + std::to_string(note.id) + ")");
    m->content.notes.emplace(note.id, std::move(note));
    return KEL_TK_NO_ERROR;
}

int32_t keldrw_get_table_cell_note_id(KelMdl drawing, int32_t table, int32_t row, int32_t column) {
    Host& h = *Host::current();
    kel_status status;
    Model* m = drawing_of(h, drawing, status);
    if (m == nullptr) return status;
    const Table* t = m->content.table(table);
    if (t == nullptr) return KEL_TK_E_NOT_FOUND;
    if (column < 1 || column > t->columns() || row < 1 || row > t->rows()) {
        return h.error(KEL_TK_BAD_INPUTS, table_text(table) + " has no cell at row " + std::to_string(row) +
                                              ", column " + std::to_string(column));
    }
    int32_t note = t->cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
    return note != kNoNote ? note : KEL_TK_E_NOT_FOUND;
}

kel_status keldrw_read_table_cell(KelMdl drawing, int32_t table, int32_t column, int32_t row, int32_t mode,
                                  int32_t* lines, kel_wchar*** texts) {
    Host& h = *Host::current();
    // Whatever this call answers, what the last one handed out is gone.
    h.read_cell = {};
    kel_status status;
    Model* m = drawing_of(h, drawing, status);
    if (m == nullptr) return status;
    if (mode != 0 && mode != 1) {
        return h.error(KEL_TK_BAD_INPUTS, "mode " + std::to_string(mode) + ": 0 (as written) or 1 (as shown)");
    }
    if (lines == nullptr || texts == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null output");
    const Table* t = m->content.table(table);
    if (t == nullptr) return KEL_TK_E_NOT_FOUND;
    if (column < 1 || column > t->columns() || row < 1 || row > t->rows()) {
        return h.error(KEL_TK_BAD_INPUTS, table_text(table) + " has no cell at column " + std::to_string(column) +
                                              ", row " + std::to_string(row));
    }
    const auto at_row = static_cast<std::size_t>(row - 1), at_column = static_cast<std::size_t>(column - 1);
    std::vector<std::u16string>& out = h.read_cell.texts;
    if (mode == 0) {
        if (const Note* note = cell_note(*m, *t, at_row, at_column)) {
            for (const auto& line : note->lines) {
                out.emplace_back();
                for (const NoteText& text : line) out.back() += text.text;
            }
        }
    } else {
        // Exactly the text the chart's field holds, so that what an add-in exports from it matches.
        const auto models = table_reference_models(h.db, *m, stored_listings(h.db, *m), table);
        if (auto shown = shown_cell_text(*m, *t, at_row, at_column, models)) {
            const std::u16string wide = to_utf16(*shown);
            std::size_t start = 0;
            for (std::size_t lf = wide.find(u'\n'); lf != std::u16string::npos; lf = wide.find(u'\n', start)) {
                out.push_back(wide.substr(start, lf - start));
                start = lf + 1;
            }
            out.push_back(wide.substr(start));
        }
    }
    for (std::u16string& text : out) h.read_cell.lines.push_back(text.data());
    *lines = static_cast<int32_t>(out.size());
    *texts = out.empty() ? nullptr : h.read_cell.lines.data();
    return KEL_TK_NO_ERROR;
}

kel_status keldrw_display_table(KelMdl drawing, int32_t table, int32_t flag) {
    Host& h = *Host::current();
    (void)flag;  // the add-in passes 1
    kel_status status;
    Model* m = drawing_of(h, drawing, status);
    if (m == nullptr) return status;
    Table* t = m->content.table(table);
    if (t == nullptr) return KEL_TK_E_NOT_FOUND;
    t->displayed = true;
    for (const auto& cells : t->cells) {
        for (int32_t id : cells) {
            if (Note* n = m->content.note(id)) n->shown = true;
        }
    }
    h.note(table_text(table) + " displayed");
    return KEL_TK_NO_ERROR;
}

kel_status keldrw_delete_table(KelMdl drawing, int32_t table, int32_t flag) {
    Host& h = *Host::current();
    (void)flag;
    kel_status status;
    Model* m = drawing_of(h, drawing, status);
    if (m == nullptr) return status;
    if (!m->content.delete_table(table)) return KEL_TK_E_NOT_FOUND;
    h.picks.highlighted.erase({KEL_SELECT_TABLE, table});
    h.note(table_text(table) + " deleted");
    return KEL_TK_NO_ERROR;
}

// The list walk: the end of the list, and an id the drawing does not hold, are answers a caller
// walking the list expects, not misuse.
int32_t keldrw_get_first_table_id(KelMdl drawing) {
    Host& h = *Host::current();
    kel_status status;
    Model* m = drawing_of(h, drawing, status);
    if (m == nullptr) return status;
    const std::vector<Table>& tables = m->content.tables;
    return tables.empty() ? KEL_TK_E_NOT_FOUND : tables.front().id;
}

int32_t keldrw_get_next_table_id(KelMdl drawing, int32_t table) {
    Host& h = *Host::current();
    kel_status status;
    Model* m = drawing_of(h, drawing, status);
    if (m == nullptr) return status;
    const std::vector<Table>& tables = m->content.tables;
    auto it = std::find_if(tables.begin(), tables.end(), [&](const Table& t) { return t.id == table; });
    if (it == tables.end() || ++it == tables.end()) return KEL_TK_E_NOT_FOUND;
    return it->id;
}

}  // namespace kel::host::impl
