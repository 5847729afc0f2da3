// Table cells read back through keldrw_read_table_cell, as an add-in reads them: the lines as written
// or as the host shows them, empty and covered cells, misuse; and the shown lines, joined, are the
// very fields of the chart kelmar --csv writes.
#include <string>
#include <vector>

#include "host/src/core/text_util.h"
#include "host/src/export/csv.h"
#include "tests/host/solid_fixture.h"
#include "tests/host/stored_drawing.h"

namespace read_cell_tests {

using namespace hosttest;
using Texts = std::vector<std::u16string>;

// A hole listing in table 1 (stored_drawing.h's plate, feature 10 with DEPTH 5): a diameter symbol, a
// parameter reference, a note of two lines (the first of two texts), a CR LF inside one line, text
// beyond ASCII. Table 2 belongs to no listing; its first row is merged.
json listing_state() {
    stored::Drawing d;
    d.tables.push_back({{20, 200},
                        {10, 10, 10, 10, 30},
                        {{"", "Hole Chart", "TOP", "", ""},
                         {"Hole No.", "X", "Y", "\x01n\x02", "DEPTH"},
                         {"A1", "10.000", "10.000", "\x01n\x02" "4.000", "&DEPTH:FID_10"},
                         {"\xc3\x84" "2 \xf0\x9f\x99\x82", "TWO LINES", "", "6,35 \"mm\"", "cr\r\nlf &DEPTH:FID_99"}}});
    d.tables.push_back({{80, 200}, {10, 10}, {{"&DEPTH:FID_10", ""}, {"x", "y"}}});
    d.slots = stored::hole_listing_slots("0 1 5 911 1 1 0 0");
    json state = stored::state(d);
    json& drawing = state["models"][1];
    for (json& note : drawing["notes"]) {
        if (note["lines"][0][0]["text"] == "TWO LINES") {
            note["lines"] = json::parse(R"([[{"text": "t"}, {"text": "wo"}], [{"text": "lines"}]])");
        }
    }
    drawing["tables"][1]["merged"] = json::array({json::array({1, 1, 1, 2})});
    return state;
}

struct Read {
    int32_t status = 0;
    int32_t count = -1;
    Texts lines;
    bool null_texts = false;
};

Read read_cell(HostUnderTest& t, KelMdl drawing, int32_t table, int32_t column, int32_t row, int32_t mode) {
    Read r;
    kel_wchar** texts = nullptr;
    r.status = t.call("keldrw_read_table_cell", drawing, table, column, row, mode, &r.count, &texts);
    r.null_texts = texts == nullptr;
    for (int32_t i = 0; r.status == KEL_TK_NO_ERROR && i < r.count; ++i) r.lines.push_back(texts[i]);
    return r;
}

TEST(ReadCell, GivesTheLinesAsWrittenOrAsShownAndNoneForAnEmptyCell) {
    HostUnderTest t(listing_state());
    const KelMdl drawing = model_handle(t, "DRW");
    struct Case {
        int32_t table, column, row, mode;
        Texts lines;
    } cases[] = {
        {1, 1, 2, 0, {u"Hole No."}},
        {1, 4, 2, 0, {u"\x01n\x02"}},
        {1, 4, 2, 1, {u"\u2300"}},
        {1, 5, 3, 0, {u"&DEPTH:FID_10"}},
        {1, 5, 3, 1, {u"5"}},  // in the listing's model
        {1, 4, 3, 1, {u"\u23004.000"}},
        {1, 2, 4, 0, {u"two", u"lines"}},
        {1, 2, 4, 1, {u"two", u"lines"}},
        {1, 5, 4, 0, {u"cr\r\nlf &DEPTH:FID_99"}},
        {1, 5, 4, 1, {u"cr\r", u"lf &DEPTH:FID_99"}},  // split at LF only; no feature 99
        {1, 1, 4, 1, {u"\u00c42 \U0001F642"}},
        {1, 3, 4, 0, {}},
        {1, 3, 4, 1, {}},
        {2, 1, 1, 1, {u"5"}},  // a table of no listing: in the models of the drawing's views
        {2, 2, 1, 0, {}},      // covered by the merge
        {2, 2, 1, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("table " + std::to_string(c.table) + " column " + std::to_string(c.column) + " row " +
                     std::to_string(c.row) + " mode " + std::to_string(c.mode));
        Read r = read_cell(t, drawing, c.table, c.column, c.row, c.mode);
        EXPECT_EQ(r.status, KEL_TK_NO_ERROR);
        EXPECT_EQ(r.count, static_cast<int32_t>(c.lines.size()));
        EXPECT_EQ(r.lines, c.lines);
        EXPECT_EQ(r.null_texts, c.lines.empty());
    }
    // A removed table is an answer the caller may expect.
    ASSERT_EQ(t.call("keldrw_delete_table", drawing, 2, 1), KEL_TK_NO_ERROR);
    const std::size_t before = t.transcript().size();
    for (int32_t table : {2, 9}) EXPECT_EQ(read_cell(t, drawing, table, 1, 1, 1).status, KEL_TK_E_NOT_FOUND) << table;
    EXPECT_EQ(t.transcript().size(), before) << "reads write nothing into the transcript";
    EXPECT_EQ(before, 1u) << ::testing::PrintToString(t.transcript());
}

TEST(ReadCell, MisuseIsRefusedWithAnErrorLine) {
    HostUnderTest t(listing_state());
    const KelMdl drawing = model_handle(t, "DRW"), plate = model_handle(t, "PLATE");
    int32_t count = 0;
    kel_wchar** texts = nullptr;
    struct Case {
        const char* what;
        KelMdl drawing;
        int32_t table, column, row, mode;
        int32_t* count;
        kel_wchar*** texts;
    } cases[] = {
        {"column 0", drawing, 1, 0, 1, 1, &count, &texts},
        {"column 6 of 5", drawing, 1, 6, 1, 1, &count, &texts},
        {"row 0", drawing, 1, 1, 0, 0, &count, &texts},
        {"row 5 of 4", drawing, 1, 1, 5, 0, &count, &texts},
        {"mode 2", drawing, 1, 1, 1, 2, &count, &texts},
        {"mode -1, of a removed table too", drawing, 9, 1, 1, -1, &count, &texts},
        {"no count", drawing, 1, 1, 1, 1, nullptr, &texts},
        {"no texts", drawing, 1, 1, 1, 1, &count, nullptr},
        {"a part", plate, 1, 1, 1, 1, &count, &texts},
        {"no model", nullptr, 1, 1, 1, 1, &count, &texts},
    };
    for (const Case& c : cases) {
        const std::size_t before = t.transcript().size();
        EXPECT_EQ(t.call("keldrw_read_table_cell", c.drawing, c.table, c.column, c.row, c.mode, c.count, c.texts),
                  KEL_TK_BAD_INPUTS)
            << c.what;
        ASSERT_EQ(t.transcript().size(), before + 1) << c.what;
        EXPECT_EQ(t.transcript().back().rfind("error keldrw_read_table_cell: ", 0), 0u) << t.transcript().back();
    }
}

// What an add-in that exports a chart does: every cell of the heading row and the item rows read as
// the host shows it, its lines joined by LF, made a CSV field.
TEST(ReadCell, ShownLinesJoinedAreTheChartsFieldsByteForByte) {
    const json state = listing_state();
    const auto charts = kelmar::Session::from_json(state.dump()).csv_files();
    ASSERT_EQ(charts.size(), 1u);
    HostUnderTest t(state);
    const KelMdl drawing = model_handle(t, "DRW");
    const int32_t rows = t.call("keldrw_count_table_rows", drawing, 1);
    const int32_t columns = t.call("keldrw_count_table_cols", drawing, 1);
    std::string chart;
    for (int32_t row = 2; row <= rows; ++row) {
        for (int32_t column = 1; column <= columns; ++column) {
            Read r = read_cell(t, drawing, 1, column, row, 1);
            ASSERT_EQ(r.status, KEL_TK_NO_ERROR);
            std::u16string field;
            for (std::size_t i = 0; i < r.lines.size(); ++i) field += (i == 0 ? u"" : u"\n") + r.lines[i];
            chart += (column == 1 ? "" : ",") + kh::csv_field(kh::to_utf8(field));
        }
        chart += "\r\n";
    }
    EXPECT_EQ(chart, charts[0].second);
    EXPECT_NE(chart.find("\"cr\r\nlf &DEPTH:FID_99\""), std::string::npos) << "the case the chart quotes is read";
}

}  // namespace read_cell_tests
