// A host whose table and note ids start at 0 (HostOptions::ids_from_zero): table 0 and note 0 are a
// table and a note like any other, an empty cell holds no id, and the drawing file tells them apart.
#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "tests/host/drawing_records.h"
#include "tests/host/solid_fixture.h"
#include "tests/host/stored_drawing.h"

namespace {

using namespace hosttest;

kh::HostOptions numbered_from_zero(bool from_zero = true) {
    kh::HostOptions o;
    o.ids_from_zero = from_zero;
    return o;
}

class IdsFromZero : public ::testing::Test {
protected:
    explicit IdsFromZero(const json& script = json::array())
        : t_(plate_state, script), drawing_(model_handle(t_, "PLATE_DRW")) {
        t_.host().set_options(numbered_from_zero());
    }

    int32_t create() {
        KelTableCreateRecord r = table_record(4, 2);
        return t_.call("keldrw_create_table", drawing_, &r, 0);
    }
    int32_t write(int32_t table, int32_t column, int32_t row, const kel_wchar* text) {
        const kel_wchar* lines[] = {text};
        return t_.call("keldrw_write_cell_in_table", drawing_, table, column, row, 1,
                       static_cast<const kel_wchar* const*>(lines));
    }
    int32_t cell(int32_t table, int32_t row, int32_t column) {
        return t_.call("keldrw_get_table_cell_note_id", drawing_, table, row, column);
    }
    KelView top() { return reinterpret_cast<KelView>(t_.host().db.model_named("PLATE_DRW")->views.at(0).handle); }
    kh::DrawingContent& content() { return t_.host().db.model_named("PLATE_DRW")->content; }

    HostUnderTest t_;
    KelMdl drawing_;
};

TEST_F(IdsFromZero, TableZeroAndNoteZeroAreATableAndANoteLikeAnyOther) {
    ASSERT_EQ(create(), 0);
    ASSERT_EQ(write(0, 2, 1, u"Hole Chart"), KEL_TK_NO_ERROR);
    EXPECT_EQ(cell(0, 1, 2), 0) << "note 0";
    EXPECT_EQ(cell(0, 1, 1), KEL_TK_E_NOT_FOUND) << "an empty cell";
    EXPECT_EQ(t_.call("keldrw_count_table_rows", drawing_, 0), 2);
    EXPECT_EQ(t_.call("keldrw_count_table_cols", drawing_, 0), 4);
    ASSERT_EQ(create(), 1);
    LabelRecords label(u"A1", 1.0, top());
    EXPECT_EQ(t_.call("keldtl_create", drawing_, 0, label.note.get()), 1);
    EXPECT_EQ(t_.call("keldrw_get_first_table_id", drawing_), 0);
    EXPECT_EQ(t_.call("keldrw_get_next_table_id", drawing_, 0), 1);
    ASSERT_EQ(t_.call("keldrw_display_table", drawing_, 0, 1), KEL_TK_NO_ERROR);
    EXPECT_TRUE(content().note(0)->shown) << "the cell's note is shown with its table";

    // A host that rewrites a cell's note in place keeps note 0 too.
    kh::HostOptions keeps = numbered_from_zero();
    keeps.cell_rewrite_keeps_note = true;
    t_.host().set_options(keeps);
    ASSERT_EQ(write(0, 2, 1, u"Chart"), KEL_TK_NO_ERROR);
    EXPECT_EQ(cell(0, 1, 2), 0);
    EXPECT_EQ(content().note(0)->text(), u"Chart");
    EXPECT_EQ(content().next_note_id, 2) << "no id was taken";

    // Note 0 deleted empties its cell; table 0 deleted takes its notes and leaves the list.
    ASSERT_EQ(write(0, 1, 2, u"Hole No."), KEL_TK_NO_ERROR);  // note 2
    ASSERT_EQ(t_.call("keldtl_delete", drawing_, 0, KEL_NOTE_KIND, 0), KEL_TK_NO_ERROR);
    EXPECT_EQ(cell(0, 1, 2), KEL_TK_E_NOT_FOUND);
    EXPECT_EQ(cell(0, 2, 1), 2);
    ASSERT_EQ(t_.call("keldrw_delete_table", drawing_, 0, 1), KEL_TK_NO_ERROR);
    EXPECT_EQ(content().note(2), nullptr);
    EXPECT_NE(content().note(1), nullptr) << "a detail note stays";
    EXPECT_EQ(t_.call("keldrw_count_table_rows", drawing_, 0), 0);
    EXPECT_EQ(t_.call("keldrw_get_first_table_id", drawing_), 1);
    EXPECT_EQ(create(), 2) << "ids are never reused";

    EXPECT_TRUE(t_.transcript_has("table 0 created at (20, 200): 4 columns, 2 rows"));
    EXPECT_TRUE(t_.transcript_has("table 0 row 1 column 2: \"Hole Chart\" (note 0)"));
    EXPECT_TRUE(t_.transcript_has("note 0 deleted"));
    EXPECT_TRUE(t_.host_misuse_free());
}

class IdsFromZeroUser : public IdsFromZero {
protected:
    IdsFromZeroUser()
        : IdsFromZero(json::parse(R"([{"edit": "delete_note", "note": 0}, {"select": "dwg_table", "table": 0},
                                      {"edit": "delete_table", "table": 0},
                                      {"select": "dwg_table", "table": null}])")) {}
};

TEST_F(IdsFromZeroUser, TheUserPicksAndDeletesTableZeroAndNoteZero) {
    ASSERT_EQ(create(), 0);
    ASSERT_EQ(write(0, 1, 1, u"x"), KEL_TK_NO_ERROR);  // note 0
    KelSelectRecord* records = nullptr;
    ASSERT_EQ(t_.call("kel_select", "dwg_table", 1, &records, 0, 0), 1);
    EXPECT_EQ(records[0].item_id, 0);
    EXPECT_EQ(cell(0, 1, 1), KEL_TK_E_NOT_FOUND) << "note 0 was deleted before the pick";
    ASSERT_EQ(t_.call("kel_select", "dwg_table", 1, &records, 0, 0), 0);
    EXPECT_TRUE(content().tables.empty());
    EXPECT_FALSE(t_.host().aborting()) << t_.host().script_failure();
    EXPECT_TRUE(t_.transcript_has("edit delete note 0"));
    EXPECT_TRUE(t_.transcript_has("edit delete table 0"));
}

// Where a drawing's counters start: at the host's first id unless the drawing file set them, given
// or past the ids it holds; and a host that numbers from 1 hands out no 0.
TEST(IdsFromZeroCounters, StartAtTheHostsFirstIdUnlessTheDrawingFileSetsThem) {
    struct Case {
        const char* what;
        const char* fields;  // of the drawing model
        bool from_zero;
        int32_t table, note;  // the ids of the first table and the first note made
    } cases[] = {
        {"a fresh drawing", "", true, 0, 0},
        {"a fresh drawing, numbered from 1", "", false, 1, 1},
        {"counters given", R"(, "next_table_id": 4, "next_note_id": 1)", true, 4, 1},
        {"counters given as 0", R"(, "next_table_id": 0, "next_note_id": 0)", true, 0, 0},
        {"counters given as 0 and below, numbered from 1", R"(, "next_table_id": 0, "next_note_id": -3)", false, 1,
         1},
        {"a table 0 and a note 3 held",
         R"(, "tables": [{"id": 0, "widths": [1]}], "notes": [{"id": 3, "lines": [[{"text": "a"}]]}])", true, 1, 4},
        {"notes held, no table", R"(, "notes": [{"id": 0, "lines": [[{"text": "a"}]]}])", true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostUnderTest t(json::parse(std::string(R"({"models": [{"name": "D", "type": "drawing")") + c.fields +
                                    R"(}], "current": "D"})"));
        t.host().set_options(numbered_from_zero(c.from_zero));
        KelMdl drawing = model_handle(t, "D");
        KelTableCreateRecord r = table_record(1, 1);
        EXPECT_EQ(t.call("keldrw_create_table", drawing, &r, 0), c.table);
        LabelRecords label(u"A1", 1.0, nullptr);
        EXPECT_EQ(t.call("keldtl_create", drawing, 0, label.note.get()), c.note);
    }

    // Told once ids were handed out, the host goes on from where the counters are.
    HostUnderTest t(json::parse(R"({"drawing": {"name": "D"}})"));
    KelMdl drawing = model_handle(t, "D");
    KelTableCreateRecord r = table_record(1, 1);
    ASSERT_EQ(t.call("keldrw_create_table", drawing, &r, 0), 1);
    ASSERT_EQ(t.call("keldrw_delete_table", drawing, 1, 1), KEL_TK_NO_ERROR);
    t.host().set_options(numbered_from_zero());
    EXPECT_EQ(t.host().options().ids_from_zero, true);
    EXPECT_EQ(t.call("keldrw_create_table", drawing, &r, 0), 2);
    LabelRecords label(u"A1", 1.0, nullptr);
    EXPECT_EQ(t.call("keldtl_create", drawing, 0, label.note.get()), 0) << "no note was made yet";
}

// An empty cell is written null; a 0 is note 0, but an empty cell in a file that holds no note 0, as
// older files write it.
TEST(IdsFromZeroDrawingFile, CellsOfNoteZeroAndEmptyCellsAreToldApart) {
    const int32_t none = kh::kNoNote;
    struct Case {
        const char* what;
        const char* notes;  // ids
        const char* cells;  // one row of three
        std::vector<int32_t> read;
        const char* written;
    } cases[] = {
        {"null is empty, 0 is note 0", "[0, 1, 2]", "[null, 0, 1]", {none, 0, 1}, "[[null,0,1]]"},
        {"0 without a note 0 is empty", "[1]", "[0, 1, 0]", {none, 1, none}, "[[null,1,null]]"},
        {"0 with a note 0 is that note", "[0]", "[0, null, null]", {0, none, none}, "[[0,null,null]]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json notes = json::array();
        for (const json& id : json::parse(c.notes)) notes.push_back({{"id", id}, {"lines", {{{{"text", "n"}}}}}});
        json table = {{"id", 0}, {"widths", {1, 1, 1}}, {"heights", {1}}, {"cells", {json::parse(c.cells)}}};
        json state = {{"drawing", {{"name", "D"}, {"notes", notes}, {"tables", {table}}}}};
        kh::Database db = kh::Database::from_json(state);
        const kh::DrawingContent& content = db.model_named("D")->content;
        ASSERT_EQ(content.tables.size(), 1u);
        EXPECT_EQ(content.tables[0].cells[0], c.read);
        for (const auto& [id, note] : content.notes) {
            const bool in_cell = std::count(c.read.begin(), c.read.end(), id) != 0;
            EXPECT_EQ(note.cell_table, in_cell ? 0 : kh::kNoTable) << "note " << id;
        }
        const json saved = json::parse(db.to_json().dump());
        EXPECT_EQ(saved["models"][0]["tables"][0]["cells"].dump(), c.written);
        EXPECT_EQ(json::parse(kh::Database::from_json(saved).to_json().dump()), saved) << "saved, it loads the same";
    }
}

// The hole chart's drawing numbered from 0: table 0, and its cell notes 0 to 11 from the heading's
// first cell on, so that note 0 is charted; the label is note 12.
stored::json numbered_from_zero_state(stored::json state) {
    auto renumbered = [](int id) { return id == 13 ? 12 : (id + 9) % 12; };
    for (auto& m : state["models"]) {
        if (m["type"] != "drawing") continue;
        for (auto& n : m["notes"]) n["id"] = renumbered(n["id"].get<int>());
        for (auto& t : m["tables"]) {
            t["id"] = t["id"].get<int>() - 1;
            for (auto& row : t["cells"])
                for (auto& id : row)
                    if (!id.is_null()) id = renumbered(id.get<int>());
        }
        for (auto& s : m["extdata"][0]["slots"])
            if (s["name"] == "L1P") s["value"] = "0 1 5 911 0 0 12 12";
    }
    return state;
}

// Its tables, cells and labels are shown, charted and reported as those of the same drawing
// numbered from 1.
TEST(IdsFromZeroExports, AListingNumberedFromZeroIsShownChartedAndReportedAlike) {
    const stored::Drawing d = stored::hole_chart();
    auto from_one = stored::session(d);
    auto from_zero = kelmar::Session::from_json(numbered_from_zero_state(stored::state(d)).dump());

    EXPECT_EQ(from_zero.csv_files(), from_one.csv_files());
    std::string report = from_one.report();
    report = std::regex_replace(report, std::regex("tables 1 to 1: 1 "), "tables 0 to 0: 0 ");
    report = std::regex_replace(report, std::regex("notes 13 to 13"), "notes 12 to 12");
    EXPECT_EQ(from_zero.report(), report);

    // The same picture but for the ids it carries; note 0 is a cell of table 0.
    const std::regex ids(" data-(table|note)=\"\\d+\"");
    const std::string svg = from_zero.svg();
    EXPECT_EQ(std::regex_replace(svg, ids, ""), std::regex_replace(from_one.svg(), ids, ""));
    const auto note_zero = stored::with(stored::elements(svg, "text"), "data-note", "0");
    ASSERT_EQ(note_zero.size(), 1u);
    EXPECT_EQ(note_zero[0].attributes.at("class"), "cell");
    EXPECT_EQ(note_zero[0].attributes.at("data-table"), "0");
    EXPECT_EQ(note_zero[0].content, "Hole No.");
}

}  // namespace
