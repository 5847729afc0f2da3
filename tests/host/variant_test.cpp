// Where the interface leaves an answer to the host, the host plays each allowed answer as told
// (HostOptions, the scenario's "options"); and the record fields a host reads are checked against the
// values the interface fixes: another value is an error line, and the call is carried out.
#include <algorithm>
#include <cctype>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/session.h"
#include "tests/common/build_paths.h"
#include "tests/host/drawing_records.h"
#include "tests/host/solid_fixture.h"

namespace {

using namespace hosttest;

// The plate's drawing, with a host that answers as the options say.
class Variant : public ::testing::Test {
protected:
    // The script defaults to an empty array, for tests in which the host never has to play a
    // user's pick. A derived fixture passes its own steps.
    explicit Variant(const json& script = json::array())
        : t_(plate_state, script), drawing_(model_handle(t_, "PLATE_DRW")) {}

    // Tests start from a default HostOptions and change only the field they examine, so the other
    // answers stay at their defaults.
    void answer(const kh::HostOptions& options) { t_.host().set_options(options); }
    // Answers what the call answers: the new table's id, counted from 1 in these tests, or a
    // negative status if the record is refused. The defaults give a table of 4 columns and 2 rows.
    int32_t create(int32_t columns = 4, int32_t rows = 2) {
        KelTableCreateRecord r = table_record(columns, rows);
        return t_.call("keldrw_create_table", drawing_, &r, 0);
    }
    // Takes the column before the row, while cell() takes the row before the column: what write(1,
    // 2, 1, ...) writes is looked up with cell(1, 1, 2). The text goes in as a single line, and
    // the cast passes the array as the pointer to const pointers.
    int32_t write(int32_t table, int32_t column, int32_t row, const kel_wchar* text) {
        const kel_wchar* lines[] = {text};
        return t_.call("keldrw_write_cell_in_table", drawing_, table, column, row, 1,
                       static_cast<const kel_wchar* const*>(lines));
    }
    // Gives the id of the note that holds the cell's text, or KEL_TK_E_NOT_FOUND for a cell
    // without one. Comparing ids before and after a write tells a rewritten note from a replaced
    // one.
    int32_t cell(int32_t table, int32_t row, int32_t column) {
        return t_.call("keldrw_get_table_cell_note_id", drawing_, table, row, column);
    }
    // Reads the handle from the host's own database, so the note records built with it name a view
    // the host knows. at() throws if the drawing has no view.
    KelView top() { return reinterpret_cast<KelView>(t_.host().db.model_named("PLATE_DRW")->views.at(0).handle); }
    // A reference into the host's live database: a test sees the effect of a call at once, without
    // going through another interface call.
    kh::DrawingContent& content() { return t_.host().db.model_named("PLATE_DRW")->content; }
    // The transcript lines from `from` on.
    std::vector<std::string> lines_from(std::size_t from) const {
        // Callers take the transcript's size just before a call and pass it here, so the result
        // holds only what that call wrote. `from` must not be above the current size. The result
        // is a copy and stays as it was when later calls add lines.
        return {t_.transcript().begin() + static_cast<std::ptrdiff_t>(from), t_.transcript().end()};
    }

    // Must stay declared before drawing_: members are initialized in declaration order, and
    // drawing_ is looked up in this host.
    HostUnderTest t_;
    KelMdl drawing_;
};

TEST_F(Variant, ACellWrittenAgainKeepsItsNoteWhenTheHostSaysSo) {
    kh::HostOptions keeps;
    // With this set, a second write to a cell changes the text of the note already there, so its
    // id, and whether it is shown, must survive.
    keeps.cell_rewrite_keeps_note = true;
    answer(keeps);
    ASSERT_EQ(create(), 1);
    ASSERT_EQ(write(1, 2, 1, u"Hole Chart"), KEL_TK_NO_ERROR);
    ASSERT_EQ(cell(1, 1, 2), 1);
    ASSERT_EQ(t_.call("keldrw_display_table", drawing_, 1, 1), KEL_TK_NO_ERROR);
    // Hides the note while its table stays displayed. A new note in a displayed table is shown, so
    // a note still hidden after the rewrite proves that it was not replaced.
    ASSERT_EQ(t_.call("keldtl_display", drawing_, KEL_NOTE_KIND, 1, KEL_NOTE_HIDE), KEL_TK_NO_ERROR);

    ASSERT_EQ(write(1, 2, 1, u"Chart"), KEL_TK_NO_ERROR);
    EXPECT_EQ(cell(1, 1, 2), 1) << "the same note";
    EXPECT_EQ(content().note(1)->text(), u"Chart");
    EXPECT_FALSE(content().note(1)->shown) << "only its text changes";
    EXPECT_EQ(content().next_note_id, 2) << "no id was taken";
    EXPECT_EQ(t_.transcript().back(), "table 1 row 1 column 2: \"Chart\" (note 1, rewritten)");

    // An empty cell, and one whose note was deleted, get a new note.
    ASSERT_EQ(write(1, 1, 2, u"Hole No."), KEL_TK_NO_ERROR);
    EXPECT_EQ(cell(1, 2, 1), 2);
    // Deletes the note behind the table's back, so the cell is left pointing at nothing. The next
    // write cannot reuse note 2 and takes id 3: ids of deleted notes are not given out again.
    ASSERT_EQ(t_.call("keldtl_delete", drawing_, 0, KEL_NOTE_KIND, 2), KEL_TK_NO_ERROR);
    ASSERT_EQ(write(1, 1, 2, u"Point Name"), KEL_TK_NO_ERROR);
    EXPECT_EQ(cell(1, 2, 1), 3);
    EXPECT_TRUE(content().note(3)->shown) << "a new note in a displayed table is shown";

    // A row added on top moves the note down; rewritten, it sits at its cell's corner.
    ASSERT_EQ(t_.call("keldrw_add_table_row", drawing_, 1, 0, 2.0, 0), KEL_TK_NO_ERROR);
    // Column 2, row 2 is the cell that was in row 1 before the new top row pushed it down, so the
    // note found there must still be note 1.
    ASSERT_EQ(write(1, 2, 2, u"Again"), KEL_TK_NO_ERROR);
    EXPECT_EQ(cell(1, 2, 2), 1);
    // The table's corner is at (20, 200). The cell starts 10 to the right, past column 1, and 2
    // down, the height given to the added row: 20 + 10 = 30 and 200 - 2 = 198.
    EXPECT_EQ(content().note(1)->position, (kh::Vec3{30, 198, 0}));
    EXPECT_EQ(content().note(1)->text(), u"Again");
    EXPECT_TRUE(t_.host_misuse_free());
}

// The counterpart of the test above: without the option the second write removes note 1 from the
// drawing and makes note 2, and the transcript line lacks the word \"rewritten\".
TEST_F(Variant, ByDefaultACellWrittenAgainGetsANewNote) {
    EXPECT_FALSE(t_.host().options().cell_rewrite_keeps_note);
    ASSERT_EQ(create(), 1);
    ASSERT_EQ(write(1, 2, 1, u"Hole Chart"), KEL_TK_NO_ERROR);
    ASSERT_EQ(write(1, 2, 1, u"Chart"), KEL_TK_NO_ERROR);
    EXPECT_EQ(cell(1, 1, 2), 2);
    // The old note has to go, or the drawing would keep a text that belongs to no cell.
    EXPECT_EQ(content().note(1), nullptr);
    EXPECT_EQ(t_.transcript().back(), "table 1 row 1 column 2: \"Chart\" (note 2)");
}

TEST_F(Variant, LegacyOperationsAnswerTheGivenValueOnSuccessAndTheirFailuresAsBefore) {
    kh::HostOptions positive;
    // 7 is neither 0 nor one of the ids and counts this test meets, so an operation that answers
    // it can only have taken it from the option.
    positive.legacy_success = 7;
    answer(positive);
    ASSERT_EQ(create(), 1) << "an id is no status";
    ASSERT_EQ(create(), 2);
    // Adds a third row after row 2. The test writes to it, reads it and deletes it again, which is
    // why the count further down is back at 2.
    EXPECT_EQ(t_.call("keldrw_add_table_row", drawing_, 1, 2, 1.0, 0), 7);
    EXPECT_EQ(write(1, 1, 3, u"A1"), 7);
    int32_t lines = 0;
    kel_wchar** texts = nullptr;
    EXPECT_EQ(t_.call("keldrw_read_table_cell", drawing_, 1, 1, 3, 1, &lines, &texts), KEL_TK_NO_ERROR)
        << "its interface fixes its success at 0";
    // There is no table 9. The failure must keep its own status and not be replaced by the
    // option's value.
    EXPECT_EQ(t_.call("keldrw_read_table_cell", drawing_, 9, 1, 3, 1, &lines, &texts), KEL_TK_E_NOT_FOUND);
    EXPECT_EQ(t_.call("keldrw_display_table", drawing_, 1, 1), 7);
    EXPECT_EQ(t_.call("keldrw_delete_table_row", drawing_, 1, 3, 0), 7);
    EXPECT_EQ(t_.call("keldrw_delete_table", drawing_, 2, 1), 7);
    // The same call a second time: table 2 is gone now, so success and failure of one operation
    // are seen side by side.
    EXPECT_EQ(t_.call("keldrw_delete_table", drawing_, 2, 1), KEL_TK_E_NOT_FOUND);
    EXPECT_EQ(t_.call("keldrw_display_table", drawing_, 2, 1), KEL_TK_E_NOT_FOUND);
    EXPECT_EQ(t_.call("keldrw_count_table_rows", drawing_, 1), 2) << "a count is no status";
    // Nothing was ever written to row 1, column 2, so there is no note to name.
    EXPECT_EQ(cell(1, 1, 2), KEL_TK_E_NOT_FOUND);

    LabelRecords label(u"A1", -1.0, top());
    // The id is 2 because the text written to the deleted row had already taken note 1.
    ASSERT_EQ(t_.call("keldtl_create", drawing_, 0, label.note.get()), 2) << "an id is no status";
    EXPECT_EQ(t_.call("keldtl_display", drawing_, KEL_NOTE_KIND, 2, KEL_NOTE_SHOW), 7);
    EXPECT_EQ(t_.call("keldtl_delete", drawing_, 0, KEL_NOTE_KIND, 2), 7);
    EXPECT_EQ(t_.call("keldtl_delete", drawing_, 0, KEL_NOTE_KIND, 2), KEL_TK_E_NOT_FOUND);

    // The model's origin is sent through view 1, which puts it at x = 100 on the sheet. Checking
    // the output shows that the point is still filled in when success is answered as 7.
    double model_point[3] = {0, 0, 0}, sheet_point[3] = {};
    EXPECT_EQ(t_.call("kel_transform_to_draw", static_cast<const double*>(model_point), drawing_, 1,
                      static_cast<double*>(sheet_point)),
              7);
    EXPECT_EQ(sheet_point[0], 100);
    EXPECT_EQ(t_.call("kel_transform_to_draw", static_cast<const double*>(model_point), drawing_, 9,
                      static_cast<double*>(sheet_point)),
              KEL_TK_E_NOT_FOUND);

    // The third value is the following field. It has to be 0 for a highlight, or the host would
    // report the record and the misuse check at the end would fail.
    KelSelectRecord r{KEL_SELECT_TABLE, 1, 0, 0, {0, 0, 0}};
    EXPECT_EQ(t_.call("kel_show_select", static_cast<const KelSelectRecord*>(&r), 1), 7);
    KelSheetRecord sheet{};
    double data[KEL_SHEET_DATA_VALUES] = {};
    EXPECT_EQ(t_.call("keldb_drawing_sheet_info", drawing_, &sheet, static_cast<double*>(data)), 0)
        << "1 or 0, no status";
    EXPECT_EQ(t_.call("KelWindowRepaint", -1), KEL_TK_NO_ERROR) << "not a legacy operation";
    EXPECT_TRUE(t_.host_misuse_free());
}

// The legacy operations are sorted once: each one the host implements either answers a status or
// answers something else, so a new one must be placed.
TEST(LegacySuccess, EveryImplementedLegacyOperationIsPlaced) {
    // The operations whose answer is an id, a count or another value. Replacing that answer with
    // the option's value would corrupt it, so none of them may be listed as answering a legacy
    // status.
    const std::set<std::string> not_a_status = {
        "kel_element_info",         "kel_select",          "keldb_drawing_sheet_info", "keldev_pass_version_info",
        "keldrw_count_table_cols",  "keldrw_count_table_rows", "keldrw_create_table",  "keldrw_get_table_cell_note_id",
        "keldrw_get_view_model",    "keldtl_create",       "keldrw_get_first_table_id", "keldrw_get_next_table_id",
        "keldrw_read_table_cell",  // a status, but one whose success the interface fixes at 0
    };
    std::set<std::string> implemented;
    for (const kh::HostOp& op : kh::implemented_ops()) {
        std::string name = op.name;
        implemented.insert(name);
        // A name that starts with a capital, such as KelWindowRepaint, is not a legacy operation
        // and needs no place. The cast is needed because islower is undefined for a negative char.
        if (!std::islower(static_cast<unsigned char>(name[0]))) continue;
        // The two sides must differ, so each legacy name is in exactly one of the lists. A new
        // operation in neither gives false against false and fails, and one in both gives true
        // against true and fails too.
        EXPECT_NE(kh::answers_legacy_status(name), not_a_status.count(name) == 1) << name;
    }
    // The other direction: a listed name that the host does not implement would go unnoticed by
    // the loop above. The set holds std::string, so the view is converted for the lookup.
    for (std::string_view name : kh::legacy_status_ops) EXPECT_EQ(implemented.count(std::string(name)), 1u) << name;
}

// A negative answer means failure, so it cannot stand for success. Both ways of giving a host its
// options are tried: setting them later and passing them to the constructor.
TEST(LegacySuccess, ANegativeValueIsRefused) {
    HostUnderTest t;
    kh::HostOptions negative;
    negative.legacy_success = -1;
    EXPECT_THROW(t.host().set_options(negative), std::invalid_argument);
    // The check comes before the value is taken over, so a refused set leaves the host as it was.
    EXPECT_EQ(t.host().legacy_success, 0) << "nothing was set";
    EXPECT_THROW(kh::Host(kh::Database::from_json(json::object()), {}, {}, negative), std::invalid_argument);
}

TEST(HostOptions, ScenariosSetThemAndBadValuesAreRefused) {
    // from_json only reads the scenario here and nothing is run, so these lines test the reading
    // of the options and not their effect.
    EXPECT_NO_THROW(kelmar::Session::from_json(
        R"({"options": {"cell_rewrite_keeps_note": true, "legacy_success": 1, "menu_delete_status": "keep",
                        "extdata_text_terminated": false}})"));
    EXPECT_NO_THROW(
        kelmar::Session::from_json(R"({"options": {"cell_rewrite_keeps_note": false, "legacy_success": 0}})"));
    EXPECT_NO_THROW(kelmar::Session::from_json(R"({"options": {"removed_table": "status", "ids_from_zero": true}})"));
    EXPECT_NO_THROW(kelmar::Session::from_json(R"({"options": {"removed_table": "zero", "ids_from_zero": false}})"));
    // Each message starts with the path of the option at fault. The number 4294967296 is 2 to the
    // power of 32, just too large for 32 bits, and must be refused rather than cut down to 0,
    // which would be a valid value.
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {R"({"options": {"legacy_success": -1}})",
         "options.legacy_success: 0 or above is expected: a negative answer is a failure"},
        {R"({"options": {"legacy_success": "1"}})", "options.legacy_success: an integer is expected"},
        {R"({"options": {"legacy_success": 4294967296}})", "options.legacy_success: out of the 32-bit range"},
        {R"({"options": {"cell_rewrite_keeps_note": 1}})",
         "options.cell_rewrite_keeps_note: true or false is expected"},
        {R"({"options": {"removed_table": "none"}})", "options.removed_table: \"zero\" or \"status\" is expected"},
        {R"({"options": {"removed_table": -1}})", "options.removed_table: \"zero\" or \"status\" is expected"},
        {R"({"options": {"ids_from_zero": 0}})", "options.ids_from_zero: true or false is expected"},
    };
    for (const Case& c : cases) {
        try {
            kelmar::Session::from_json(c.text);
            // Without this line a bad value that was accepted would pass unseen, since the message
            // is compared only in the handler.
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const kelmar::ScenarioError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// The scenario's options reach the host of the run, with those the fixture add-in shows.
TEST(HostOptions, ASessionHandsTheScenariosOptionsToItsHost) {
    // The status 5 is given only in the options, so finding it in the line of the closed menu
    // proves that they reached the host.
    auto s = kelmar::Session::from_json(R"({"drawing": {"name": "DRW"},
        "script": [{"menu": "Main", "pick": "Leave"}],
        "options": {"menu_delete_status": 5, "legacy_success": 1, "cell_rewrite_keeps_note": true}})");
    ASSERT_EQ(s.run(build_paths::fixture_addin()), kelmar::Outcome::ok) << s.error();
    const std::vector<std::string>& lines = s.transcript();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "menu \"Main\" closed, status 5"), lines.end());

    // The drawing's counters start where the run's host numbers from.
    for (bool from_zero : {false, true}) {
        // Parsed anew on each pass, so that nothing set for one run is left over in the next.
        json scenario = json::parse(R"({"drawing": {"name": "DRW"}, "script": [{"menu": "Main", "pick": "Leave"}]})");
        scenario["options"]["ids_from_zero"] = from_zero;
        auto run = kelmar::Session::from_json(scenario.dump());
        ASSERT_EQ(run.run(build_paths::fixture_addin()), kelmar::Outcome::ok) << run.error();
        // Read after the run. The script only leaves the menu and makes no table or note, so both
        // counters still hold the number they started from.
        const json drawing = json::parse(run.drawing_json())["models"][0];
        EXPECT_EQ(drawing["next_table_id"], from_zero ? 0 : 1);
        EXPECT_EQ(drawing["next_note_id"], from_zero ? 0 : 1);
    }
}

// A table the drawing does not hold, removed or never made, counts as the host answers it; the
// tables it holds count as ever.
TEST_F(Variant, ATableTheDrawingDoesNotHoldCountsAsTheHostAnswers) {
    // The two tables differ in both counts, so an answer taken from the wrong table, or rows mixed
    // up with columns, would show.
    ASSERT_EQ(create(4, 2), 1);
    ASSERT_EQ(create(3, 5), 2);
    ASSERT_EQ(t_.call("keldrw_delete_table", drawing_, 1, 1), KEL_TK_NO_ERROR);
    EXPECT_EQ(t_.host().options().removed_table, kh::RemovedTable::zero) << "by default";
    struct Case {
        kh::RemovedTable answer;
        int32_t count;
    } cases[] = {{kh::RemovedTable::status, KEL_TK_E_NOT_FOUND}, {kh::RemovedTable::zero, 0}};
    // The status comes first and zero second, so the loop also shows that the option can be turned
    // back on a host already in use.
    for (const Case& c : cases) {
        kh::HostOptions o;
        o.removed_table = c.answer;
        answer(o);
        EXPECT_EQ(t_.host().options().removed_table, c.answer);
        // Table 1 was removed, 7 was never made, and -2 could not be an id. All three must be
        // answered alike.
        for (int32_t id : {1, 7, -2}) {
            EXPECT_EQ(t_.call("keldrw_count_table_rows", drawing_, id), c.count) << id;
            EXPECT_EQ(t_.call("keldrw_count_table_cols", drawing_, id), c.count) << id;
        }
        EXPECT_EQ(t_.call("keldrw_count_table_rows", drawing_, 2), 5);
        EXPECT_EQ(t_.call("keldrw_count_table_cols", drawing_, 2), 3);
    }
    EXPECT_TRUE(t_.host_misuse_free()) << "an answer, not an error";
}

TEST_F(Variant, ATableRecordWithOtherFixedValuesIsMadeAndReported) {
    // Each case spoils a good record. Column values start at offset 32 and take 4 bytes each, so
    // index 2, column 3, is at 32 + 2 * 4 = 40. Index 4 would be a fifth column, which a table of
    // 4 columns does not use, so nothing is reported for it.
    struct Case {
        const char* what;
        std::function<void(KelTableCreateRecord&)> spoil;
        const char* line;  // null: none
    } cases[] = {
        {"a column value of 0", [](KelTableCreateRecord& r) { r.column_values[2] = 0; },
         "error keldrw_create_table: column 3's value (offset 40) is 0, -1 is expected (done all the same)"},
        {"the integer after the columns 0", [](KelTableCreateRecord& r) { r.layout = 0; },
         "error keldrw_create_table: offset 232 is 0, 1 is expected (done all the same)"},
        {"both, every column",
         [](KelTableCreateRecord& r) {
             // Every column is wrong, but the report names only the first, followed by the other
             // field in the same line.
             for (int32_t& v : r.column_values) v = 1;
             r.layout = 2;
         },
         "error keldrw_create_table: column 1's value (offset 32) is 1, -1 is expected; offset 232 is 2, 1 is "
         "expected (done all the same)"},
        {"a value beyond the columns", [](KelTableCreateRecord& r) { r.column_values[4] = 5; }, nullptr},
    };
    // Rises with each case, because a reported record still makes its table and takes an id.
    int32_t expected_id = 1;
    for (const Case& c : cases) {
        KelTableCreateRecord r = table_record(4, 2);
        c.spoil(r);
        std::size_t before = t_.transcript().size();
        EXPECT_EQ(t_.call("keldrw_create_table", drawing_, &r, 0), expected_id) << c.what << ": the table is made";
        std::vector<std::string> lines = lines_from(before);
        std::vector<std::string> expected;
        // The report comes before the line of the created table, and the whole list is compared,
        // so an extra line fails as well.
        if (c.line != nullptr) expected.push_back(c.line);
        expected.push_back("table " + std::to_string(expected_id) + " created at (20, 200): 4 columns, 2 rows");
        EXPECT_EQ(lines, expected) << c.what;
        ++expected_id;
    }
    // Two faults of different weight: the layout value alone would only be reported, but a row
    // height of 0 gets the record refused. The refusal must then be the only line.
    KelTableCreateRecord both_bad = table_record(4, 2);
    both_bad.layout = 0;
    both_bad.row_heights[0] = 0;
    std::size_t before = t_.transcript().size();
    EXPECT_EQ(t_.call("keldrw_create_table", drawing_, &both_bad, 0), KEL_TK_BAD_INPUTS);
    EXPECT_EQ(lines_from(before).size(), 1u) << "a refused record tells its refusal only";
}

TEST_F(Variant, ANoteRecordWithOtherFixedValuesIsMadeAndReported) {
    // Zeroed first, so its angle and slant have the values the interface fixes. With the width
    // factor at -1 this text gives no report of its own when it is used as a second one below.
    KelNoteText second_text{};
    second_text.width_factor = -1.0;
    put_wide(second_text.font, u"font");
    put_wide(second_text.text, u"B");
    struct Case {
        const char* what;
        // Takes the whole bundle, since some cases change the note's record and others the text
        // record it leads to.
        std::function<void(LabelRecords&)> spoil;
        const char* found;  // null: none
    } cases[] = {
        {"as the add-in fills it", [](LabelRecords&) {}, nullptr},
        {"offset 4", [](LabelRecords& r) { r.note->attach = 0; }, "offset 4 is 0, -1 is expected"},
        {"offset 24", [](LabelRecords& r) { r.note->leaders = 2; }, "offset 24 is 2, 0 is expected"},
        {"offset 56", [](LabelRecords& r) { r.note->visible = 0; }, "offset 56 is 0, 1 is expected"},
        {"z", [](LabelRecords& r) { r.note->position[2] = 5; }, "the position's z is 5, 0 is expected"},
        {"offset 320", [](LabelRecords& r) { r.note->reserved320 = 1; }, "offset 320 is 1, 0 is expected"},
        {"offset 324", [](LabelRecords& r) { r.note->reserved324 = -1; }, "offset 324 is -1, 0 is expected"},
        {"text offset 8", [](LabelRecords& r) { r.text->width_factor = 1.0; },
         "line 1 text 1 offset 8 is 1, -1 is expected"},
        {"text offset 16", [](LabelRecords& r) { r.text->angle = 90; }, "line 1 text 1 offset 16 is 90, 0 is expected"},
        {"text offset 24", [](LabelRecords& r) { r.text->slant = 0.5; },
         "line 1 text 1 offset 24 is 0.5, 0 is expected"},
        {"two fields", [](LabelRecords& r) { r.note->attach = 0, r.text->slant = 0.5; },
         "offset 4 is 0, -1 is expected; line 1 text 1 offset 24 is 0.5, 0 is expected"},
    };
    int32_t expected_id = 1;
    for (const Case& c : cases) {
        // Built anew for each case, so one case's wrong field cannot show up in the next one's
        // report.
        LabelRecords r(u"A1", 1.0, top());
        c.spoil(r);
        std::size_t before = t_.transcript().size();
        EXPECT_EQ(t_.call("keldtl_create", drawing_, 0, r.note.get()), expected_id) << c.what << ": the note is made";
        std::vector<std::string> expected;
        if (c.found != nullptr) {
            expected.push_back(std::string("error keldtl_create: ") + c.found + " (done all the same)");
        }
        // The same place is expected in every case: the z value, even when it is 5, is reported
        // but is not part of this line.
        expected.push_back("note " + std::to_string(expected_id) + " created \"A1\" at (105, 155) in view \"TOP\"");
        EXPECT_EQ(lines_from(before), expected) << c.what;
        ++expected_id;
    }

    // A note of several lines or texts is one a host takes: it is made whole, and reported since the
    // label note the interface fixes has one line of one text.
    {
        LabelRecords r(u"A1", 1.0, top());
        KelNoteText texts[2] = {*r.text, second_text};
        KelNoteLine lines[2] = {{2, texts}, {1, &second_text}};
        r.note->lines = lines;
        r.note->line_count = 2;
        std::size_t before = t_.transcript().size();
        ASSERT_EQ(t_.call("keldtl_create", drawing_, 0, r.note.get()), expected_id);
        EXPECT_EQ(lines_from(before).front(),
                  "error keldtl_create: the line count (offset 8) is 2, 1 is expected; line 1's text count is 2, 1 is "
                  "expected (done all the same)");
        const kh::Note* n = content().note(expected_id);
        // Stops the test here if the note was not made, since the lines below read through the
        // pointer.
        ASSERT_NE(n, nullptr);
        ASSERT_EQ(n->lines.size(), 2u);
        EXPECT_EQ(n->lines[0].size(), 2u);
        // Texts of one line are joined directly and lines are parted by a line feed: \"A1\" and
        // \"B\", then \"B\", give \"A1B\\nB\".
        EXPECT_EQ(n->text(), u"A1B\nB");
    }

    // A record refused as no note tells its refusal only.
    LabelRecords refused(u"A1", 1.0, top());
    // The wrong kind gets the record refused. The wrong attach value, which alone would be
    // reported, must then not be mentioned.
    refused.note->kind = 100;
    refused.note->attach = 0;
    std::size_t before = t_.transcript().size();
    EXPECT_EQ(t_.call("keldtl_create", drawing_, 0, refused.note.get()), -1);
    EXPECT_EQ(lines_from(before).size(), 1u);
}

class FollowingField : public Variant {
protected:
    // Queues two table picks, one for each kel_select call of the test, in that order.
    FollowingField()
        : Variant(json::parse(R"([{"select": "dwg_table", "table": 1}, {"select": "dwg_table", "table": 2}])")) {}
};

TEST_F(FollowingField, PickedRecordsAreMarkedAndAHighlightWantsZeroThere) {
    ASSERT_EQ(create(), 1);
    ASSERT_EQ(create(), 2);
    KelSelectRecord* records = nullptr;
    ASSERT_EQ(t_.call("kel_select", "dwg_table", 1, &records, 0, 0), 1);
    EXPECT_EQ(records[0].following, 1) << "the pick's number";
    // Copied by value, because the second select is given the same pointer variable and the first
    // pick is still needed after it.
    const KelSelectRecord first = records[0];
    ASSERT_EQ(t_.call("kel_select", "dwg_table", 1, &records, 0, 0), 1);
    EXPECT_EQ(records[0].following, 2);
    // Checked at this point because the calls above are correct use, while the next one is meant
    // to be reported.
    EXPECT_TRUE(t_.host_misuse_free());

    // As picked: highlighted, and reported.
    std::size_t before = t_.transcript().size();
    EXPECT_EQ(t_.call("kel_show_select", static_cast<const KelSelectRecord*>(&first), 1), KEL_TK_NO_ERROR);
    EXPECT_EQ(lines_from(before),
              (std::vector<std::string>{
                  "error kel_show_select: the record's following field (offset 8) is 1, 0 is expected (done all "
                  "the same)",
                  "highlight table 1"}));
    // Of a table the user removed: nothing to light up, and reported all the same.
    KelSelectRecord gone = first;
    // Table 9 does not exist and the following field is still 1. The single line expected is the
    // report, with no highlight after it.
    gone.item_id = 9;
    before = t_.transcript().size();
    EXPECT_EQ(t_.call("kel_show_select", static_cast<const KelSelectRecord*>(&gone), 1), KEL_TK_E_NOT_FOUND);
    EXPECT_EQ(lines_from(before).size(), 1u);
    // Set to 0, as Delete does.
    KelSelectRecord alone = first;
    // With the field at 0 the highlight is the only line, which shows that the reports above came
    // from this field and not from the pick itself.
    alone.following = 0;
    alone.item_id = 2;
    before = t_.transcript().size();
    EXPECT_EQ(t_.call("kel_show_select", static_cast<const KelSelectRecord*>(&alone), 1), KEL_TK_NO_ERROR);
    EXPECT_EQ(lines_from(before), (std::vector<std::string>{"highlight table 2"}));
}

}  // namespace
