// The interface's record initialisers (kelmar/host.h) against the host's checks of the values the
// interface fixes: records set up by them, over whatever the memory held, and completed with only
// what the caller chooses, are taken without an error line.
#include <cstring>
#include <string>

#include "tests/host/drawing_records.h"
#include "tests/host/solid_fixture.h"

namespace {

using namespace hosttest;

// Memory that held something else before: the initialisers must not rely on zeroed records.
template <class Record>
void fill_with_leftovers(Record* record) {
    std::memset(static_cast<void*>(record), 0x5A, sizeof *record);
}

TEST(RecordInitialisers, ANoteOfInitialisedRecordsIsTakenWithoutAnErrorLine) {
    HostUnderTest t(plate_state);
    KelMdl drawing = model_handle(t, "PLATE_DRW");
    KelView top = reinterpret_cast<KelView>(t.host().db.model_named("PLATE_DRW")->views.at(0).handle);
    struct Case {
        const char* what;
        KelView view;
        double height;  // KEL_NOTE_DEFAULT_HEIGHT: left as initialised
        const char* where;
    } cases[] = {
        {"in a view", top, 2.5, "in view \"TOP\""},
        {"on the sheet, of the default height", nullptr, KEL_NOTE_DEFAULT_HEIGHT, "on the sheet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KelNoteText text;
        KelNoteLine line;
        KelNoteRecord note;
        fill_with_leftovers(&text);
        fill_with_leftovers(&line);
        fill_with_leftovers(&note);
        kel_note_text_init(&text);
        kel_note_line_init(&line, &text);
        kel_note_record_init(&note, &line);
        put_wide(text.font, u"font");
        put_wide(text.text, u"A1");
        if (c.height != KEL_NOTE_DEFAULT_HEIGHT) text.height = c.height;
        note.position[0] = 105;
        note.position[1] = 155;
        note.view = c.view;

        const std::size_t before = t.transcript().size();
        const int32_t id = t.call("keldtl_create", drawing, 0, static_cast<const KelNoteRecord*>(&note));
        EXPECT_GE(id, 1);
        ASSERT_EQ(t.transcript().size(), before + 1);
        EXPECT_EQ(t.transcript().back(), "note " + std::to_string(id) + " created \"A1\" at (105, 155) " + c.where);
        EXPECT_EQ(t.host().db.model_named("PLATE_DRW")->content.note(id)->lines[0][0].height, c.height);
    }
    EXPECT_TRUE(t.host_misuse_free());
}

TEST(RecordInitialisers, ATableOfAnInitialisedRecordIsTakenWithoutAnErrorLine) {
    HostUnderTest t(plate_state);
    KelMdl drawing = model_handle(t, "PLATE_DRW");
    // The fixed value is checked for each column the table has: one, a few and the most a record holds.
    for (int32_t columns : {1, 4, KEL_TABLE_MAX_COLUMNS}) {
        SCOPED_TRACE(columns);
        KelTableCreateRecord record;
        fill_with_leftovers(&record);
        kel_table_create_record_init(&record);
        record.corner[0] = 20;
        record.corner[1] = 200;
        record.columns = columns;
        record.rows = 2;
        for (int32_t c = 0; c < columns; ++c) record.column_widths[c] = 10;
        record.row_heights[0] = record.row_heights[1] = 1;
        const int32_t id = t.call("keldrw_create_table", drawing, static_cast<const KelTableCreateRecord*>(&record), 0);
        EXPECT_GE(id, 1);
        EXPECT_EQ(t.call("keldrw_count_table_cols", drawing, id), columns);
    }
    EXPECT_TRUE(t.host_misuse_free());
}

}  // namespace
