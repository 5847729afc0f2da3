// Charts as CSV: RFC 4180 fields and lines, the heading once across a listing's tables, cell texts
// as the host shows them; names and cells from the drawing cannot break a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#ifdef _WIN32
#include <process.h>
// Windows spells the call with an underscore; the alias lets the temporary folder name be built
// the same way on each platform.
#define getpid _getpid
#else
#include <unistd.h>
#endif

#include "host/src/export/csv.h"
#include "tests/host/stored_drawing.h"

namespace {

using namespace stored;
using Rows = std::vector<std::vector<std::string>>;

// RFC 4180 read back: CRLF ends a record, a quoted field may hold commas, CR, LF and doubled quotes.
Rows parse_csv(const std::string& text) {
    Rows rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            // The doubled quote must be tested before the single one, or the first of the pair
            // would end the field. Inside quotes, a""b reads as a"b.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(field);
            field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            row.push_back(field);
            rows.push_back(row);
            row.clear();
            field.clear();
            // Steps over the LF, which would otherwise begin the next record's first field.
            ++i;
        } else {
            // A lone CR or LF outside quotes lands here as plain text, so a line break that was
            // written unquoted shows up as a wrong cell.
            field += c;
        }
    }
    // Each record must be closed by CRLF, the last one included; an unclosed quote is caught here
    // too.
    EXPECT_TRUE(row.empty() && field.empty() && !quoted) << "the text ends inside a record";
    return rows;
}

// A hole listing over two tables of at most 2 rows, and a datum-point listing of one table.
Drawing two_listings() {
    Drawing d;
    const std::vector<double> hole_widths{10, 10, 10, 10, 30};
    const std::vector<std::string> title{"", "Hole Chart", "TOP", "", ""};
    // The last heading but one holds control characters around an n, which the chart shows as the
    // diameter sign.
    const std::vector<std::string> heading{"Hole No.", "X", "Y", "\x01n\x02", "DEPTH"};
    d.tables.push_back({{20, 200}, hole_widths, {title, heading, {"A1", "1.000", "2.000", "4.000", "&DEPTH:FID_10"},
                                                 {"A2", "3.000", "4.000", "4.000", ""}}});
    d.tables.push_back({{20, 190}, hole_widths, {title, heading, {"B1", "5.000", "6.000", "6.000", "&DEPTH:FID_99"}}});
    d.tables.push_back({{80, 200}, {10, 10, 10, 10}, {{"", "Hole Chart", "TOP", ""}, {"Point Name", "X", "Y", "Z"},
                                                      {"PNT0", "5.000", "5.000", "0.000"}}});
    // The numbers after 911 and 931 are each listing's first and last table: 1 to 2, and 3 to 3.
    // Tests change slots by position, with L2P at index 4, so keep this order.
    d.slots = {count_slot(2), text_slot("L1SN", "0 3 -1.000000 2 1 -1"), text_slot("L1SP", "DEPTH "),
               text_slot("L1P", "0 1 5 911 1 2 0 -1"), text_slot("L2P", "0 1 5 931 3 3 0 0")};
    return d;
}

TEST(ChartCsv, FieldsAreQuotedOnlyWhenTheyMustBe) {
    // A comma, a quote or a line break forces quotes, and inner quotes are doubled. Outer spaces
    // and non-ASCII text do not.
    struct Case {
        const char* text;
        const char* field;
    } cases[] = {
        {"plain", "plain"},        {"", ""},
        {"a,b", "\"a,b\""},        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""}, {"lf\nonly", "\"lf\nonly\""},
        {" spaced ", " spaced "},  {"\xe2\x8c\x80 6", "\xe2\x8c\x80 6"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kel::host::csv_field(c.text), c.field) << c.text;
    }
}

TEST(ChartCsv, OneFilePerListingWithTheHeadingOnceAndTheItemsInTableOrder) {
    auto files = session(two_listings()).csv_files();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].first, "listing-1-TOP.csv");
    // The title rows are dropped and the second table's heading is not repeated, so B1 follows A2
    // directly. The reference to feature 10 is shown as its value, 5.
    EXPECT_EQ(files[0].second,
              "Hole No.,X,Y,\xe2\x8c\x80,DEPTH\r\n"
              "A1,1.000,2.000,4.000,5\r\n"
              "A2,3.000,4.000,4.000,\r\n"
              "B1,5.000,6.000,6.000,&DEPTH:FID_99\r\n");  // a reference to no feature is shown as written
    EXPECT_EQ(files[1].first, "listing-2-TOP.csv");
    EXPECT_EQ(parse_csv(files[1].second), (Rows{{"Point Name", "X", "Y", "Z"}, {"PNT0", "5.000", "5.000", "0.000"}}));
}

TEST(ChartCsv, ATableTheUserRemovedIsLeftOutAndAListingWithNoneLeftHasNoChart) {
    Drawing d = two_listings();
    d.slots[4]["value"] = "0 1 5 931 8 9 0 0";  // tables that were never there
    json state = stored::state(d);
    json& tables = state["models"][1]["tables"];
    // Table 1 is still inside listing 1's stored range of 1 to 2, so the export has to skip the
    // gap and take the heading from table 2.
    tables.erase(tables.begin());  // the user removed table 1
    auto files = kelmar::Session::from_json(state.dump()).csv_files();
    // Listing 2's range 8 to 9 matches no table, so it yields no file rather than an empty one.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(parse_csv(files[0].second),
              (Rows{{"Hole No.", "X", "Y", "\u2300", "DEPTH"}, {"B1", "5.000", "6.000", "6.000", "&DEPTH:FID_99"}}));
}

TEST(ChartCsv, CellTextsFromTheDrawingReadBackAsWritten) {
    const std::string cases[] = {"a,b", "say \"hi\"", "\"", "line\nbreak", "cr\rlf\r\n", "<x>&amp;", ",,,"};
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        Drawing d = two_listings();
        // Row 2 is the first item, under the title and heading. The text goes into an item cell
        // here and into a heading cell next, as both come from the drawing.
        d.tables[0].rows[2][0] = text;
        d.tables[0].rows[1][4] = text;
        auto rows = parse_csv(session(d).csv_files().at(0).second);
        // The heading plus A1, A2 and B1. A line break that escaped its quotes would change this
        // count, and a stray comma the five columns checked below.
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(rows[0][4], text);
        EXPECT_EQ(rows[1][0], text);
        for (const auto& row : rows) EXPECT_EQ(row.size(), 5u);
    }
}

TEST(ChartCsv, WrittenIntoAFolderThatIsMadeWhenMissing) {
    namespace fs = std::filesystem;
    // The process id keeps parallel runs apart, and nesting a second folder makes the writer
    // create two levels.
    const fs::path dir = fs::temp_directory_path() / ("kelmar_csv_" + std::to_string(getpid())) / "charts";
    auto written = session(two_listings()).write_csv(dir.string());
    ASSERT_EQ(written.size(), 2u);
    // Binary mode keeps CRLF from being turned into LF on Windows, which would spoil the exact
    // comparison.
    std::ifstream in(dir / "listing-1-TOP.csv", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), session(two_listings()).csv_files().at(0).second);
    // A file where the folder should be.
    const fs::path blocked = dir / "listing-1-TOP.csv" / "inner";
    try {
        session(two_listings()).write_csv(blocked.string());
        // Reached only if the write did not throw.
        ADD_FAILURE() << "no error";
    } catch (const kelmar::OutputError& e) {
        // The message has to name the path that failed.
        EXPECT_NE(std::string(e.what()).find(blocked.string()), std::string::npos) << e.what();
    }
    // The overload with an error code does not throw, so a failed clean-up cannot fail the test.
    std::error_code ignored;
    fs::remove_all(dir.parent_path(), ignored);
}

}  // namespace
