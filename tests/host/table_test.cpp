// Drawing tables, notes, the sheet and view names through the table, word by word as the add-in
// calls them; and the drawing file keeping them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/host/drawing_records.h"
#include "tests/host/solid_fixture.h"

namespace {

using namespace hosttest;

// A host loaded from plate_state with the handle of its drawing. The helpers call the host's
// functions by name, as an add-in does, while content() looks straight into the database, so a
// test can compare what the host answers with what it stored.
class Drawing : public ::testing::Test {
protected:
    Drawing() : t_(plate_state), drawing_(model_handle(t_, "PLATE_DRW")) {}

    // Gives the new table's id on success. A refusal's status comes back through the same integer,
    // so compare the result with the id expected.
    int32_t create(int32_t columns = 4, int32_t rows = 2) {
        KelTableCreateRecord r = table_record(columns, rows);
        return t_.call("keldrw_create_table", drawing_, &r, 0);
    }
    // Takes the column before the row, the reverse of cell(). It passes a single line of text, in
    // an array that is gone once the call returns.
    int32_t write(int32_t table, int32_t column, int32_t row, const kel_wchar* text) {
        const kel_wchar* lines[] = {text};
        return t_.call("keldrw_write_cell_in_table", drawing_, table, column, row, 1,
                       static_cast<const kel_wchar* const*>(lines));
    }
    // Takes the row before the column, the reverse of write(). Gives the id of the cell's note, or
    // KEL_TK_E_NOT_FOUND when the cell is empty.
    int32_t cell(int32_t table, int32_t row, int32_t column) {
        return t_.call("keldrw_get_table_cell_note_id", drawing_, table, row, column);
    }
    int32_t rows(int32_t table) { return t_.call("keldrw_count_table_rows", drawing_, table); }
    int32_t columns(int32_t table) { return t_.call("keldrw_count_table_cols", drawing_, table); }
    // The database keeps a view's handle as a number; the cast turns it into the type that the
    // calls take.
    KelView top() { return reinterpret_cast<KelView>(t_.host().db.model_named("PLATE_DRW")->views.at(0).handle); }
    // Looks the drawing up at each use, so the checks read its present state and not an earlier
    // copy.
    kh::DrawingContent& content() { return t_.host().db.model_named("PLATE_DRW")->content; }

    // Must be declared before drawing_: members are initialised in the order of declaration, and
    // the handle is taken from this host.
    HostUnderTest t_;
    KelMdl drawing_;
};

TEST_F(Drawing, TablesTakeConsecutiveIdsThatAreNeverReused) {
    EXPECT_EQ(create(), 1);
    EXPECT_EQ(create(6, 2), 2);
    // Deletes the table with the highest id. An id computed as the highest one held plus 1 would
    // give 2 again; the drawing's counter gives 3.
    EXPECT_EQ(t_.call("keldrw_delete_table", drawing_, 2, 1), KEL_TK_NO_ERROR);
    EXPECT_EQ(create(), 3) << "the id of a deleted table is not given again";
    EXPECT_EQ(columns(1), 4);
    EXPECT_EQ(rows(1), 2);
    EXPECT_EQ(content().table(3)->corner, (kh::Vec3{20, 200, 0}));
    EXPECT_TRUE(t_.transcript_has("table 1 created at (20, 200): 4 columns, 2 rows"));
    EXPECT_TRUE(t_.host_misuse_free());
}

// Probing a missing table is an ordinary question: the counts are 0, the other calls answer
// KEL_TK_E_NOT_FOUND, and none is logged as misuse. The ids cover a deleted table, one never made,
// zero and a negative number.
TEST_F(Drawing, ATableTheDrawingLacksAnswersNoRowsAndNotFoundQuietly) {
    ASSERT_EQ(create(), 1);
    ASSERT_EQ(t_.call("keldrw_delete_table", drawing_, 1, 1), KEL_TK_NO_ERROR);
    for (int32_t id : {1, 2, 0, -5}) {
        EXPECT_EQ(rows(id), 0) << id;
        EXPECT_EQ(columns(id), 0) << id;
        EXPECT_EQ(cell(id, 1, 1), KEL_TK_E_NOT_FOUND) << id;
        EXPECT_EQ(t_.call("keldrw_display_table", drawing_, id, 1), KEL_TK_E_NOT_FOUND) << id;
        EXPECT_EQ(t_.call("keldrw_delete_table", drawing_, id, 1), KEL_TK_E_NOT_FOUND) << id;
    }
    EXPECT_TRUE(t_.host_misuse_free()) << "callers probe removed tables on purpose";
}

// The drawing's list of tables walked as a caller walks it: the first, then the next of each until
// KEL_TK_E_NOT_FOUND.
std::vector<int32_t> walk_tables(HostUnderTest& t, KelMdl drawing) {
    std::vector<int32_t> ids;
    int32_t id = t.call("keldrw_get_first_table_id", drawing);
    // The size limit ends the walk after 11 ids if the list runs in a circle, so a fault shows up
    // as a wrong list and not as a test that hangs.
    while (id != KEL_TK_E_NOT_FOUND && ids.size() <= 10) {
        ids.push_back(id);
        id = t.call("keldrw_get_next_table_id", drawing, id);
    }
    return ids;
}

TEST_F(Drawing, TheListOfTablesGoesInCreationOrderOverWhatTheDrawingStillHolds) {
    EXPECT_EQ(walk_tables(t_, drawing_), std::vector<int32_t>{}) << "no table";
    for (int32_t id = 1; id <= 4; ++id) ASSERT_EQ(create(), id);
    EXPECT_EQ(walk_tables(t_, drawing_), (std::vector<int32_t>{1, 2, 3, 4}));
    // Removes the first table and one in the middle, so the walk must start at a later table and
    // step over a gap: 2, 4, and then the new 5.
    ASSERT_EQ(t_.call("keldrw_delete_table", drawing_, 1, 1), KEL_TK_NO_ERROR);
    ASSERT_EQ(t_.call("keldrw_delete_table", drawing_, 3, 1), KEL_TK_NO_ERROR);
    ASSERT_EQ(create(), 5);
    EXPECT_EQ(walk_tables(t_, drawing_), (std::vector<int32_t>{2, 4, 5}));
    // After the last, and after an id the drawing does not hold (deleted, never made): none.
    for (int32_t id : {5, 3, 1, 9, 0, -1}) {
        EXPECT_EQ(t_.call("keldrw_get_next_table_id", drawing_, id), KEL_TK_E_NOT_FOUND) << id;
    }
    EXPECT_TRUE(t_.host_misuse_free()) << "the end of the list is an answer";
}

TEST(DrawingTableList, TablesOfADrawingFileGoInTheFilesOrderNotByTheirIds) {
    // The ids neither rise nor fall, so a walk that sorts them or looks for the next higher id
    // fails: after 7 comes 2. The tables also show that a file may leave out heights and cells.
    HostUnderTest t(json::parse(R"({"drawing": {"name": "D", "tables": [
        {"id": 7, "widths": [1]}, {"id": 2, "widths": [1]}, {"id": 5, "widths": [1]}]}})"));
    EXPECT_EQ(walk_tables(t, model_handle(t, "D")), (std::vector<int32_t>{7, 2, 5}));
}

// The two functions take row and column in opposite orders. The cells written mirror each other,
// (row 1, column 2) and (row 2, column 1), so mixing up the order in one function swaps notes 1
// and 2 and is seen.
TEST_F(Drawing, ACellIsAskedByRowThenColumnAndWrittenByColumnThenRow) {
    ASSERT_EQ(create(), 1);
    ASSERT_EQ(write(1, 2, 1, u"Hole Chart"), KEL_TK_NO_ERROR);  // column 2, row 1
    ASSERT_EQ(write(1, 1, 2, u"Hole No."), KEL_TK_NO_ERROR);    // column 1, row 2
    EXPECT_EQ(cell(1, 1, 2), 1) << "row 1, column 2";
    EXPECT_EQ(cell(1, 2, 1), 2) << "row 2, column 1";
    // An empty cell within the table is not found, whereas a row outside the table is a bad input.
    EXPECT_EQ(cell(1, 2, 2), KEL_TK_E_NOT_FOUND) << "an empty cell";
    EXPECT_EQ(content().note(1)->text(), u"Hole Chart");
    EXPECT_TRUE(t_.transcript_has("table 1 row 1 column 2: \"Hole Chart\" (note 1)"));

    // Writing a cell again replaces its note by a new one.
    ASSERT_EQ(write(1, 2, 1, u"Chart"), KEL_TK_NO_ERROR);
    EXPECT_EQ(cell(1, 1, 2), 3);
    EXPECT_EQ(content().note(1), nullptr);
    EXPECT_TRUE(t_.host_misuse_free());
}

TEST_F(Drawing, RowsAreInsertedAfterTheRowGivenAndDeletedWithTheirNotes) {
    ASSERT_EQ(create(), 1);
    ASSERT_EQ(write(1, 1, 2, u"head"), KEL_TK_NO_ERROR);  // note 1 in row 2
    // The table has 2 rows, so adding after row 2 appends one at the bottom.
    ASSERT_EQ(t_.call("keldrw_add_table_row", drawing_, 1, 2, 1.0, 0), KEL_TK_NO_ERROR);
    ASSERT_EQ(t_.call("keldrw_add_table_row", drawing_, 1, 0, 2.5, 0), KEL_TK_NO_ERROR);  // on top
    EXPECT_EQ(rows(1), 4);
    EXPECT_EQ(cell(1, 3, 1), 1) << "the heading moved down under the new top row";
    // The heights go from {1, 1} to {1, 1, 1} and then, with the new row after row 0, to {2.5, 1,
    // 1, 1}. The note written in row 2 has moved to row 3 and kept its id.
    EXPECT_EQ(content().table(1)->heights, (std::vector<double>{2.5, 1, 1, 1}));
    ASSERT_EQ(write(1, 1, 4, u"A1"), KEL_TK_NO_ERROR);  // note 2
    ASSERT_EQ(t_.call("keldrw_delete_table_row", drawing_, 1, 4, 0), KEL_TK_NO_ERROR);
    EXPECT_EQ(rows(1), 3);
    EXPECT_EQ(content().note(2), nullptr) << "the notes of a deleted row go with it";
    // The note of a row that stays must survive the deletion of another row.
    EXPECT_NE(content().note(1), nullptr);
    EXPECT_TRUE(t_.transcript_has("table 1 row added after row 2"));
    EXPECT_TRUE(t_.transcript_has("table 1 row 4 deleted"));
    EXPECT_TRUE(t_.host_misuse_free());
}

TEST_F(Drawing, DeletingATableTakesItsCellNotesAndDisplayShowsThem) {
    ASSERT_EQ(create(), 1);
    ASSERT_EQ(write(1, 2, 1, u"Hole Chart"), KEL_TK_NO_ERROR);
    // Writing a cell does not show its note; displaying the table shows the table and its cell
    // notes together.
    EXPECT_FALSE(content().note(1)->shown);
    ASSERT_EQ(t_.call("keldrw_display_table", drawing_, 1, 1), KEL_TK_NO_ERROR);
    EXPECT_TRUE(content().table(1)->displayed);
    EXPECT_TRUE(content().note(1)->shown);
    ASSERT_EQ(t_.call("keldrw_delete_table", drawing_, 1, 1), KEL_TK_NO_ERROR);
    // The map of notes itself is empty: the cell's note was removed with the table, not merely
    // hidden.
    EXPECT_TRUE(content().notes.empty());
    EXPECT_TRUE(t_.transcript_has("table 1 displayed"));
    EXPECT_TRUE(t_.transcript_has("table 1 deleted"));
}

// Each call here is a mistake of the caller, so beside its status it must leave one error line.
// Adding a row to a missing table or writing in one belongs here, although counting, displaying or
// deleting a missing table stays quiet.
TEST_F(Drawing, TableMisuseIsRefusedWithAnErrorLine) {
    ASSERT_EQ(create(), 1);
    KelTableCreateRecord wide = table_record(51, 2), none = table_record(4, 0), flat = table_record(4, 2);
    flat.row_heights[1] = 0.0;
    KelTableCreateRecord nan_width = table_record(4, 2);
    // NaN compares false with any number, so a check that only asks whether a width is 0 or less
    // would let it through.
    nan_width.column_widths[2] = std::nan("");
    const kel_wchar* null_line[] = {nullptr};
    KelMdl plate = model_handle(t_, "PLATE");
    // The calls run later, in the loop, and capture by reference, so the records above must live
    // until the loop ends.
    struct Case {
        const char* what;
        std::function<int32_t()> call;
        int32_t status;
    } cases[] = {
        {"51 columns", [&] { return t_.call("keldrw_create_table", drawing_, &wide, 0); }, KEL_TK_BAD_INPUTS},
        {"no rows", [&] { return t_.call("keldrw_create_table", drawing_, &none, 0); }, KEL_TK_BAD_INPUTS},
        {"a row of no height", [&] { return t_.call("keldrw_create_table", drawing_, &flat, 0); }, KEL_TK_BAD_INPUTS},
        {"a width that is no number", [&] { return t_.call("keldrw_create_table", drawing_, &nan_width, 0); },
         KEL_TK_BAD_INPUTS},
        {"a null record",
         [&] { return t_.call("keldrw_create_table", drawing_, static_cast<const KelTableCreateRecord*>(nullptr), 0); },
         KEL_TK_BAD_INPUTS},
        {"a part for the drawing", [&] { return t_.call("keldrw_count_table_rows", plate, 1); }, KEL_TK_BAD_INPUTS},
        {"the first table of a part", [&] { return t_.call("keldrw_get_first_table_id", plate); }, KEL_TK_BAD_INPUTS},
        {"the next table of no model",
         [&] { return t_.call("keldrw_get_next_table_id", static_cast<KelMdl>(nullptr), 1); }, KEL_TK_BAD_INPUTS},
        {"a row after row 3 of 2", [&] { return t_.call("keldrw_add_table_row", drawing_, 1, 3, 1.0, 0); },
         KEL_TK_BAD_INPUTS},
        {"a row in a table not there", [&] { return t_.call("keldrw_add_table_row", drawing_, 9, 0, 1.0, 0); },
         KEL_TK_E_NOT_FOUND},
        {"deleting row 0", [&] { return t_.call("keldrw_delete_table_row", drawing_, 1, 0, 0); }, KEL_TK_BAD_INPUTS},
        {"column 5 of 4", [&] { return write(1, 5, 1, u"x"); }, KEL_TK_BAD_INPUTS},
        {"writing to a table not there", [&] { return write(9, 1, 1, u"x"); }, KEL_TK_E_NOT_FOUND},
        {"a null line",
         [&] {
             // The array of lines is valid and its one entry is null, so the host has to check the
             // entries as well as the array.
             return t_.call("keldrw_write_cell_in_table", drawing_, 1, 1, 1, 1,
                            static_cast<const kel_wchar* const*>(null_line));
         },
         KEL_TK_BAD_INPUTS},
        {"asking row 3 of 2", [&] { return cell(1, 3, 1); }, KEL_TK_BAD_INPUTS},
    };
    for (const Case& c : cases) {
        std::size_t before = t_.transcript().size();
        EXPECT_EQ(c.call(), c.status) << c.what;
        // Exactly one new line, which also makes sure that back() below is the line written by
        // this call.
        ASSERT_EQ(t_.transcript().size(), before + 1) << c.what;
        // rfind with position 0 can match only at the start, so this checks that the line begins
        // with "error ".
        EXPECT_EQ(t_.transcript().back().rfind("error ", 0), 0u) << c.what << ": " << t_.transcript().back();
    }
    // The refused row changes left the table at 2 rows, and the five refused creations did not
    // move the counter: the next table is 2.
    EXPECT_EQ(rows(1), 2);
    EXPECT_EQ(create(), 2) << "refused tables took no id";
}

TEST_F(Drawing, ANoteCopiesItsRecordsSoTheCallerMayFreeThemAtOnce) {
    int32_t id;
    {
        // The block ends the life of the records before any check, so a note that kept pointers
        // into them would be reading freed memory.
        LabelRecords label(u"A1", 1.75, top());
        id = t_.call("keldtl_create", drawing_, 0, label.note.get());
    }  // the records are gone here, as the add-in's may be
    ASSERT_EQ(id, 1);
    const kh::Note* n = content().note(1);
    ASSERT_NE(n, nullptr);
    ASSERT_EQ(n->lines.size(), 1u);
    ASSERT_EQ(n->lines[0].size(), 1u);
    EXPECT_EQ(n->lines[0][0].text, u"A1");
    EXPECT_EQ(n->lines[0][0].font, u"font");
    EXPECT_EQ(n->lines[0][0].height, 1.75);
    EXPECT_EQ(n->position, (kh::Vec3{105, 155, 0}));
    // The record names the view by handle; the note stores the view's id, which still means
    // something after the drawing is saved and loaded.
    EXPECT_EQ(n->view, 1);
    EXPECT_FALSE(n->shown);
    EXPECT_TRUE(t_.transcript_has("note 1 created \"A1\" at (105, 155) in view \"TOP\""));

    LabelRecords sheet(u"S", -1.0, nullptr);
    EXPECT_EQ(t_.call("keldtl_create", drawing_, 0, sheet.note.get()), 2) << "a note on the sheet";
    // A null view handle puts the note on the sheet itself, stored as view 0.
    EXPECT_EQ(content().note(2)->view, 0);
    ASSERT_EQ(create(), 1);
    ASSERT_EQ(write(1, 1, 1, u"x"), KEL_TK_NO_ERROR);
    EXPECT_EQ(cell(1, 1, 1), 3) << "cell notes and detail notes share one counter";
    EXPECT_TRUE(t_.host_misuse_free());
}

// Runs both kinds of note, a detail note (1) and a cell note (2), through the same calls. The
// cases go in order, since note 1 is first shown and then hidden.
TEST_F(Drawing, NotesAreShownHiddenAndDeletedAndAnUnknownOneIsNotFoundQuietly) {
    LabelRecords label(u"A1", -1.0, top());
    ASSERT_EQ(t_.call("keldtl_create", drawing_, 0, label.note.get()), 1);
    ASSERT_EQ(create(), 1);
    ASSERT_EQ(write(1, 1, 1, u"x"), KEL_TK_NO_ERROR);  // note 2
    struct Case {
        int32_t note, mode;
        kel_status status;
        bool shown;
    } cases[] = {
        {1, KEL_NOTE_SHOW, KEL_TK_NO_ERROR, true},
        {1, KEL_NOTE_HIDE, KEL_TK_NO_ERROR, false},
        {2, KEL_NOTE_SHOW, KEL_TK_NO_ERROR, true},
        {7, KEL_NOTE_HIDE, KEL_TK_E_NOT_FOUND, false},
        {-4, KEL_NOTE_HIDE, KEL_TK_E_NOT_FOUND, false},  // what an empty cell answered
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t_.call("keldtl_display", drawing_, KEL_NOTE_KIND, c.note, c.mode), c.status) << c.note;
        // A note that was not found has no record to look at, so the flag is checked after a
        // success only.
        if (c.status == KEL_TK_NO_ERROR) {
            EXPECT_EQ(content().note(c.note)->shown, c.shown) << c.note;
        }
    }
    EXPECT_TRUE(t_.transcript_has("note 1 shown"));
    EXPECT_TRUE(t_.transcript_has("note 1 hidden"));

    EXPECT_EQ(t_.call("keldtl_delete", drawing_, 0, KEL_NOTE_KIND, 2), KEL_TK_NO_ERROR);
    // The cell must lose its reference with the note; otherwise it would go on answering an id
    // that leads nowhere.
    EXPECT_EQ(cell(1, 1, 1), KEL_TK_E_NOT_FOUND) << "a cell note deleted leaves its cell empty";
    EXPECT_EQ(t_.call("keldtl_delete", drawing_, 0, KEL_NOTE_KIND, 2), KEL_TK_E_NOT_FOUND);
    EXPECT_TRUE(t_.transcript_has("note 2 deleted"));
    EXPECT_TRUE(t_.host_misuse_free());

    // An unknown mode or kind is a bad input, not a missing note. These calls come after the
    // misuse check above, and note 1 must still be there after them.
    EXPECT_EQ(t_.call("keldtl_display", drawing_, KEL_NOTE_KIND, 1, 504), KEL_TK_BAD_INPUTS);
    EXPECT_EQ(t_.call("keldtl_delete", drawing_, 0, 100, 1), KEL_TK_BAD_INPUTS);
    EXPECT_NE(content().note(1), nullptr);
}

TEST_F(Drawing, ANoteRecordThatIsNotANoteIsRefused) {
    struct Case {
        const char* what;
        // Each function breaks one field of an otherwise good record, so a refusal can have no
        // other cause. The text without its end fills the whole array with x, so the host must
        // stop reading at the array's size.
        std::function<void(LabelRecords&)> spoil;
        // An unknown view is refused without an error line; the malformed records each leave one.
        bool error_line;
    } cases[] = {
        {"another kind", [](LabelRecords& r) { r.note->kind = 100; }, true},
        {"no lines", [](LabelRecords& r) { r.note->line_count = 0; }, true},
        {"a null line array", [](LabelRecords& r) { r.note->lines = nullptr; }, true},
        {"a line of no texts", [](LabelRecords& r) { r.line->text_count = 0; }, true},
        {"a null text array", [](LabelRecords& r) { r.line->texts = nullptr; }, true},
        {"a text without its end",
         [](LabelRecords& r) { std::fill(std::begin(r.text->text), std::end(r.text->text), u'x'); }, true},
        {"a view the drawing lacks", [](LabelRecords& r) { r.note->view = reinterpret_cast<KelView>(0x999); }, false},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so that what one case spoiled does not reach the next.
        LabelRecords r(u"A1", 1.0, top());
        c.spoil(r);
        std::size_t before = t_.transcript().size();
        // Creation reports failure as -1 and not as a status, since its result is otherwise a note
        // id.
        EXPECT_EQ(t_.call("keldtl_create", drawing_, 0, r.note.get()), -1) << c.what;
        EXPECT_EQ(t_.transcript().size(), before + (c.error_line ? 1 : 0)) << c.what;
    }
    EXPECT_EQ(t_.call("keldtl_create", drawing_, 0, static_cast<const KelNoteRecord*>(nullptr)), -1);
    LabelRecords good(u"A1", 1.0, top());
    // Eight refusals came before, the seven cases and the null record, and the first good note
    // still gets id 1.
    EXPECT_EQ(t_.call("keldtl_create", drawing_, 0, good.note.get()), 1) << "refused notes took no id";
}

TEST(DrawingSheet, TheSheetFactorIsAnsweredOnlyWhenTheDrawingHasOne) {
    for (bool with_factor : {true, false}) {
        json state = plate_state;
        // Changes a copy of the shared state; the drawing must stay the second model in
        // plate_state for this index to hold.
        if (with_factor) state["models"][1]["sheet_factor"] = 2.0;
        HostUnderTest t(state);
        KelSheetRecord sheet;
        // Filled with a pattern that is not zero, so that the 0.0 expected without a factor must
        // have been written by the host.
        std::memset(&sheet, 0x5A, sizeof sheet);
        // The value -7 marks what the host left alone: without a factor the call answers 0 and
        // data[0] must still be -7.
        double data[KEL_SHEET_DATA_VALUES] = {-7, -7, -7, -7, -7, -7, -7, -7};
        EXPECT_EQ(t.call("keldb_drawing_sheet_info", model_handle(t, "PLATE_DRW"), &sheet, data), with_factor ? 1 : 0);
        EXPECT_EQ(data[0], with_factor ? 2.0 : -7.0);
        EXPECT_EQ(sheet.values[0], with_factor ? 2.0 : 0.0);
    }
}

TEST(DrawingSheet, TheOneSheetGivesItsSizeOrTheDefaultOne) {
    for (bool sized : {true, false}) {
        json state = plate_state;
        // Without this field the drawing answers the default size, 420 by 297.
        if (sized) state["models"][1]["sheet_size"] = {297, 210.5};
        HostUnderTest t(state);
        const KelMdl drawing = model_handle(t, "PLATE_DRW");
        // Both start at 0, so the 1 expected below must come from the host; the sheet number is
        // then used to ask for the size.
        int32_t count = 0, sheet = 0;
        EXPECT_EQ(t.call("KelDrawingSheetsCount", drawing, &count), KEL_TK_NO_ERROR);
        EXPECT_EQ(t.call("KelDrawingCurrentSheetGet", drawing, &sheet), KEL_TK_NO_ERROR);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(sheet, 1);
        // One element more than the call should fill; the last must keep its -7.
        double size[3] = {-7, -7, -7};
        EXPECT_EQ(t.call("KelDrawingSheetInfoGet", drawing, sheet, size), KEL_TK_NO_ERROR);
        EXPECT_EQ(size[0], sized ? 297.0 : 420.0);
        EXPECT_EQ(size[1], sized ? 210.5 : 297.0);
        EXPECT_EQ(size[2], -7) << "two values";
        // A caller that goes over sheets by number finds no other.
        for (int32_t other : {0, 2, -1}) {
            EXPECT_EQ(t.call("KelDrawingSheetInfoGet", drawing, other, size), KEL_TK_E_NOT_FOUND) << other;
        }
        // Asking for a sheet that is not there counts as an ordinary question, so the loop above
        // leaves no error lines.
        EXPECT_TRUE(t.transcript().empty());
    }
}

// Each call has one thing wrong and the rest valid. The transcript is compared as a whole, so the
// order, the wording and the absence of further lines all count.
TEST(DrawingSheet, SheetsAreAskedOfADrawingIntoAnOutput) {
    HostUnderTest t(plate_state);
    const KelMdl plate = model_handle(t, "PLATE"), drawing = model_handle(t, "PLATE_DRW");
    double size[2];
    int32_t n = 0;
    EXPECT_EQ(t.call("KelDrawingSheetInfoGet", plate, 1, size), KEL_TK_BAD_INPUTS);
    EXPECT_EQ(t.call("KelDrawingSheetInfoGet", drawing, 1, static_cast<double*>(nullptr)), KEL_TK_BAD_INPUTS);
    EXPECT_EQ(t.call("KelDrawingCurrentSheetGet", static_cast<KelMdl>(nullptr), &n), KEL_TK_BAD_INPUTS);
    EXPECT_EQ(t.call("KelDrawingSheetsCount", drawing, static_cast<int32_t*>(nullptr)), KEL_TK_BAD_INPUTS);
    EXPECT_EQ(t.transcript(), (std::vector<std::string>{
                                  "error KelDrawingSheetInfoGet: model \"PLATE\" is not a drawing (KEL_TK_BAD_INPUTS)",
                                  "error KelDrawingSheetInfoGet: a null output (KEL_TK_BAD_INPUTS)",
                                  "error KelDrawingCurrentSheetGet: not a model handle (KEL_TK_BAD_INPUTS)",
                                  "error KelDrawingSheetsCount: a null output (KEL_TK_BAD_INPUTS)",
                              }));
}

TEST(DrawingViews, AViewGivesItsNameCutTo31CharactersAndItsModel) {
    // Longer than the 31 characters a name may give; the answer must be cut there and still end in
    // a zero, since it is read back as a string.
    std::string long_name(40, 'V');
    HostUnderTest t(json::parse(R"({"models": [{"name": "PLATE"}],
        "drawing": {"name": "D", "views": [{"id": 1, "name": "TOP", "model": "PLATE"}, {"id": 2, "name": ""},
                                           {"id": 3}, {"id": 4, "name": ")" + long_name + R"("}]}})"));
    kh::Model* d = t.host().db.model_named("D");
    KelMdl drawing = t.host().db.handle_of(*d);
    // A view with an empty name and one without the field answer alike: not found, with the
    // caller's buffer left as it was.
    struct Case {
        int32_t view;
        kel_status status;
        std::u16string name;
    } cases[] = {
        {1, KEL_TK_NO_ERROR, u"TOP"},
        {2, KEL_TK_E_NOT_FOUND, u"unchanged"},
        {3, KEL_TK_E_NOT_FOUND, u"unchanged"},
        {4, KEL_TK_NO_ERROR, std::u16string(31, u'V')},
    };
    for (const Case& c : cases) {
        KelName name;
        put_wide(name, u"unchanged");
        KelView v = reinterpret_cast<KelView>(d->view_by_id(c.view)->handle);
        EXPECT_EQ(t.call("KelDrawingViewNameGet", drawing, v, static_cast<kel_wchar*>(name)), c.status) << c.view;
        EXPECT_EQ(std::u16string(name), c.name) << c.view;
    }
    // Two mistakes at once, an unknown view and a null output. The answer is KEL_TK_BAD_INPUTS, so
    // the output is checked before the view is looked up.
    EXPECT_EQ(t.call("KelDrawingViewNameGet", drawing, reinterpret_cast<KelView>(0x999), static_cast<kel_wchar*>(nullptr)),
              KEL_TK_BAD_INPUTS);

    KelMdl plate = model_handle(t, "PLATE");
    // Calls the table's entry directly, word by word: the host's context comes first, then the
    // drawing, then the view's id rather than its handle. The result is read back from a whole
    // word, because it is a handle.
    auto model_of = [&](int32_t view) {
        kel_word w = kel::words::invoke<3>(
            reinterpret_cast<kel::words::fn<3>>(t.table().find("keldrw_get_view_model_v")),
            std::array<kel_word, 3>{kel::words::to_word(t.host().context()), kel::words::to_word(drawing),
                                     kel::words::to_word(view)});
        return kel::words::from_word<KelMdl>(w);
    };
    // The handle must equal the one the model is known by elsewhere, so that callers can compare
    // handles.
    EXPECT_EQ(model_of(1), plate);
    EXPECT_EQ(model_of(2), nullptr) << "a view of no model";
    EXPECT_EQ(model_of(9), nullptr) << "no such view";
    // Views without a name or a model, and an unknown view id, were answered without a line.
    EXPECT_TRUE(t.transcript().size() == 1) << "only the null output was a misuse";
}

TEST(DrawingFile, TablesNotesAndCountersSurviveSaveAndLoad) {
    HostUnderTest t(plate_state);
    KelMdl drawing = model_handle(t, "PLATE_DRW");
    KelTableCreateRecord r = table_record(5, 2);
    ASSERT_EQ(t.call("keldrw_create_table", drawing, &r, 0), 1);
    const kel_wchar* title[] = {u"Hole Chart"};
    // Control characters within a text must survive the trip through JSON, where they have to be
    // written as escapes.
    const kel_wchar* sign[] = {u"\x01n\x02"};
    ASSERT_EQ(t.call("keldrw_write_cell_in_table", drawing, 1, 2, 1, 1, static_cast<const kel_wchar* const*>(title)), 0);
    ASSERT_EQ(t.call("keldrw_write_cell_in_table", drawing, 1, 4, 2, 1, static_cast<const kel_wchar* const*>(sign)), 0);
    ASSERT_EQ(t.call("keldrw_display_table", drawing, 1, 1), 0);
    // A second table is made and deleted so that the counter is ahead of the tables still held: it
    // must be saved, as it cannot be worked out from table 1 alone.
    ASSERT_EQ(t.call("keldrw_create_table", drawing, &r, 0), 2);
    ASSERT_EQ(t.call("keldrw_delete_table", drawing, 2, 1), 0);
    LabelRecords label(u"A1", 1.75, reinterpret_cast<KelView>(t.host().db.model_named("PLATE_DRW")->views[0].handle));
    // The two cell texts took notes 1 and 2.
    ASSERT_EQ(t.call("keldtl_create", drawing, 0, label.note.get()), 3);
    ASSERT_EQ(t.call("keldtl_display", drawing, KEL_NOTE_KIND, 3, KEL_NOTE_SHOW), 0);
    // Set in the database directly, so that the file also carries the fields of the sheet.
    t.host().db.model_named("PLATE_DRW")->content.sheet_factor = 0.5;
    t.host().db.model_named("PLATE_DRW")->content.sheet_size = std::array<double, 2>{594, 420};

    std::string saved = t.host().db.to_json().dump();
    kh::Database again = kh::Database::from_json(json::parse(saved));
    // Saving what was loaded must give the same text. That alone would not notice a field left out
    // of both files, so the checks below look at the loaded content itself.
    EXPECT_EQ(again.to_json().dump(), saved);
    const kh::DrawingContent& c = again.model_named("PLATE_DRW")->content;
    EXPECT_EQ(c.next_table_id, 3) << "the deleted table's id stays used";
    EXPECT_EQ(c.next_note_id, 4);
    EXPECT_EQ(c.sheet_factor, 0.5);
    EXPECT_EQ(c.size(), (std::array<double, 2>{594, 420}));
    ASSERT_EQ(c.tables.size(), 1u);
    EXPECT_EQ(c.tables[0].widths, (std::vector<double>{10, 10, 10, 10, 30}));
    // The file's cells are counted from 0, row first: column 2 of row 1 is cells[0][1], and column
    // 4 of row 2 is cells[1][3].
    EXPECT_EQ(c.tables[0].cells[0][1], 1);
    EXPECT_EQ(c.tables[0].cells[1][3], 2);
    EXPECT_TRUE(c.tables[0].displayed);
    EXPECT_EQ(c.notes.at(2).text(), u"\x01n\x02");
    EXPECT_EQ(c.notes.at(3).view, 1);
    EXPECT_TRUE(c.notes.at(3).shown);
    EXPECT_EQ(c.notes.at(3).lines[0][0].height, 1.75);
}

TEST(DrawingFile, BadTablesAndNotesAreRefusedNamingTheField) {
    // Puts the fields into a drawing with one view, id 1, so that each case shows only the part
    // that is wrong and a reference to view 4 has nothing to point to.
    auto drawing = [](const char* fields) {
        return json::parse(std::string(R"({"drawing": {"name": "D", "views": [{"id": 1, "name": "TOP"}], )") + fields + "}}");
    };
    // The message is compared in full: it must name the model, the table or note, and the field,
    // so that someone who edits the file by hand can find the place.
    struct Case {
        json state;
        const char* message;
    } cases[] = {
        {drawing(R"("tables": [{"id": 1, "widths": [10], "heights": [1], "cells": [[5]]}])"),
         "model \"D\" table 1.cells: no note 5"},
        {drawing(R"("tables": [{"id": 1, "widths": [10, 10], "heights": [1], "cells": [[0]]}])"),
         "model \"D\" table 1.cells: each row has one note id (or null) per column"},
        {drawing(R"("tables": [{"id": 1, "widths": [10], "heights": [1, 1], "cells": [[0]]}])"),
         "model \"D\" table 1.cells: one row of cells per row height"},
        {drawing(R"("tables": [{"id": 1, "widths": [0], "heights": [], "cells": []}])"),
         "model \"D\" table 1.widths: sizes are finite and above 0"},
        {drawing(R"("tables": [{"id": 2, "widths": [1]}, {"id": 2, "widths": [1]}])"),
         "model \"D\" table 2: a second table with that id"},
        {drawing(R"("notes": [{"id": 1, "lines": [[{"text": "a"}]], "view": 4}])"),
         "model \"D\" note 1.view: the drawing has no view 4"},
        {drawing(R"("notes": [{"id": 1, "lines": []}])"), "model \"D\" note 1.lines: at least one line is expected"},
        {drawing(R"("notes": [{"id": 1, "lines": [[{"text": "a"}]]}],
                    "tables": [{"id": 1, "widths": [1, 1], "heights": [1], "cells": [[1, 1]]}])"),
         "model \"D\" table 1.cells: note 1 is in a second cell"},
        {drawing(R"("tables": [{"id": -1, "widths": [1]}])"),
         "model \"D\" table -1.id: table ids are 0 or above, and below 2147483647"},
        {drawing(R"("notes": [{"id": -1, "lines": [[{"text": "a"}]]}])"),
         "model \"D\" note -1.id: note ids are 0 or above, and below 2147483647"},
        // The highest id would leave the counter nowhere to go.
        {drawing(R"("tables": [{"id": 2147483647, "widths": [1]}])"),
         "model \"D\" table 2147483647.id: table ids are 0 or above, and below 2147483647"},
        {drawing(R"("notes": [{"id": 2147483647, "lines": [[{"text": "a"}]]}])"),
         "model \"D\" note 2147483647.id: note ids are 0 or above, and below 2147483647"},
        {drawing(R"("tables": [{"id": 1, "widths": [10], "heights": [1], "cells": [[-1]]}])"),
         "model \"D\" table 1.cells: no note -1"},
        {drawing(R"("tables": [{"id": 1, "widths": [10], "heights": [1], "cells": [["1"]]}])"),
         "model \"D\" table 1.cells: an integer is expected"},
        {drawing(R"("sheet_factor": 0)"), "model \"D\".sheet_factor: a finite number other than 0 is expected"},
        {drawing(R"("sheet_size": [420])"), "model \"D\".sheet_size: 2 numbers are expected"},
        {drawing(R"("sheet_size": [420, 0])"), "model \"D\".sheet_size: a width and a height, finite and above 0"},
        {drawing(R"("sheet_size": [-420, 297])"), "model \"D\".sheet_size: a width and a height, finite and above 0"},
        {json::parse(R"({"models": [{"name": "P", "sheet_size": [1, 1]}]})"), "model \"P\": only a drawing has sheet_size"},
        {json::parse(R"({"models": [{"name": "P", "tables": []}]})"), "model \"P\": only a drawing has tables"},
    };
    for (const Case& c : cases) {
        try {
            kh::Database::from_json(c.state);
            // Reached only when loading did not throw; the state is printed because the cases have
            // no names.
            ADD_FAILURE() << "accepted " << c.state.dump();
        } catch (const std::runtime_error& e) {
            // Only std::runtime_error is caught, so an exception of an unrelated type, such as one
            // from the JSON library, fails the test.
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

}  // namespace
