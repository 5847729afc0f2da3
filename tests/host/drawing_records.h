// The records an add-in hands to the host's drawing operations, filled as the interface fixes
// them, for the host's tests to spoil one field at a time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "kelmar/host.h"

namespace hosttest {

// A table creation record of the given counts at (20, 200): fixed columns 10 wide, the others 30.
inline KelTableCreateRecord table_record(int32_t columns, int32_t rows) {
    KelTableCreateRecord r{};
    r.corner[0] = 20;
    r.corner[1] = 200;
    r.columns = columns;
    r.rows = rows;
    // A count the record has no room for is given as it is, with the room filled.
    for (int32_t c = 0; c < std::min(columns, KEL_TABLE_MAX_COLUMNS); ++c) {
        r.column_values[c] = -1;
        r.column_widths[c] = c < 4 ? 10.0 : 30.0;
    }
    r.layout = 1;
    for (int32_t i = 0; i < std::min(rows, KEL_TABLE_MAX_ROWS); ++i) r.row_heights[i] = 1.0;
    return r;
}

inline void put_wide(kel_wchar* field, const std::u16string& text) {
    std::copy(text.begin(), text.end(), field);
    field[text.size()] = 0;
}

// A label note as the add-in builds it, at (105, 155), in records of its own that it may free right
// after.
struct LabelRecords {
    std::unique_ptr<KelNoteText> text = std::make_unique<KelNoteText>();
    std::unique_ptr<KelNoteLine> line = std::make_unique<KelNoteLine>();
    std::unique_ptr<KelNoteRecord> note = std::make_unique<KelNoteRecord>();

    LabelRecords(const std::u16string& label, double height, KelView view) {
        *text = KelNoteText{};
        text->height = height;
        text->width_factor = -1.0;
        put_wide(text->font, u"font");
        put_wide(text->text, label);
        *line = KelNoteLine{1, text.get()};
        *note = KelNoteRecord{};
        note->kind = KEL_NOTE_KIND;
        note->attach = -1;
        note->line_count = 1;
        note->lines = line.get();
        note->visible = 1;
        note->position[0] = 105;
        note->position[1] = 155;
        note->view = view;
    }
};

}  // namespace hosttest
