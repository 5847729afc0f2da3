// The sheet as SVG: what the drawing holds is where the drawing has it, after the one flip of y;
// texts from the drawing cannot break the file; a real renderer draws it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#ifdef KELMAR_TEST_PNG
#include <png.h>
#endif
#ifndef _WIN32
#include <unistd.h>
#endif

#include "host/src/export/svg.h"
#include "tests/host/stored_drawing.h"

namespace {

using namespace stored;

// Holds the picture's viewBox in SVG terms, where y grows downward, so a point given to contains
// must already have its sheet y negated. Points on the edge count as inside.
struct ViewBox {
    double x = 0, y = 0, w = 0, h = 0;
    bool contains(double px, double py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
};

// Reads the four numbers from the root element. Both at() calls throw when the element or the
// attribute is missing, so a test stops there instead of going on with a box of zeros. The stream
// splits at white space only, so the numbers must not be parted by commas.
ViewBox view_box(const std::string& svg) {
    auto root = elements(svg, "svg").at(0);
    std::istringstream in(root.attributes.at("viewBox"));
    ViewBox b;
    in >> b.x >> b.y >> b.w >> b.h;
    return b;
}

// The hole chart with a second label of its own height, on a drawing whose sheet texts are all known.
Drawing chart_with_two_labels() {
    Drawing d = hole_chart();
    d.labels.push_back({"B7", 130, 90, 2.5});
    return d;
}

TEST(SheetSvg, LabelsSitAtTheirNotePositionsWithTheirHeights) {
    const std::string svg = session(chart_with_two_labels()).svg();
    auto labels = with(elements(svg, "text"), "class", "label");
    struct Case {
        std::string text;
        double x, y, size;
    } cases[] = {{"A1", 112, 112, 0.7}, {"B7", 130, 90, 2.5}};  // 0.7: the drawing's default height
    // The loop indexes cases by the number of labels found, so a surplus label would read past the
    // array if the test went on.
    ASSERT_EQ(labels.size(), std::size(cases));
    const ViewBox box = view_box(svg);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(cases[i].text);
        EXPECT_EQ(labels[i].content, cases[i].text);
        EXPECT_NEAR(labels[i].number("x"), cases[i].x, 1e-3);
        // The sheet's y grows upward and SVG's downward, so the label placed at y 112 is written
        // at -112.
        EXPECT_NEAR(labels[i].number("y"), -cases[i].y, 1e-3);
        EXPECT_DOUBLE_EQ(labels[i].number("font-size"), cases[i].size);
        EXPECT_TRUE(box.contains(labels[i].number("x"), labels[i].number("y")));
    }
}

// Walks the table as it should look, keeping the left edge of the current cell in step with the
// widths, and looks up each text by the row and column written on it. The bounds are strict: a
// text on a grid line fails.
TEST(SheetSvg, EveryNonEmptyCellIsInItsCellAsTheHostShowsIt) {
    const std::string svg = session(hole_chart()).svg();
    const auto cells = with(elements(svg, "text"), "data-table", "1");
    const Drawing chart = hole_chart();
    const TableSpec& t = chart.tables[0];
    const std::vector<std::vector<std::string>> shown = {
        {"", "Hole Chart", "TOP", "", ""},
        {"Hole No.", "X", "Y", "\u2300", "DEPTH"},  // the symbol sequence is the diameter sign
        {"A1", "10.000", "10.000", "4.000", "5"}};   // the reference is the hole's DEPTH
    // Counts the cells that have text: 2 in the first row and 5 in each of the others, 12 in all.
    std::size_t expected = 0;
    for (std::size_t r = 0; r < shown.size(); ++r) {
        double left = t.corner[0];
        for (std::size_t c = 0; c < shown[r].size(); ++c) {
            // Rows go down from the corner, 1 sheet unit each. With the corner at y 200, the third
            // row (r = 2) has its top at 198 and its text between 197 and 198.
            const double top = t.corner[1] - static_cast<double>(r), right = left + t.widths[c];
            auto found = with(with(cells, "data-row", std::to_string(r + 1)), "data-column", std::to_string(c + 1));
            if (shown[r][c].empty()) {
                EXPECT_TRUE(found.empty()) << r + 1 << "," << c + 1;
            } else {
                SCOPED_TRACE(shown[r][c]);
                ++expected;
                // Exactly one text per filled cell: none would make found[0] invalid, and two
                // would mean the cell is drawn twice.
                ASSERT_EQ(found.size(), 1u);
                EXPECT_EQ(found[0].content, shown[r][c]);
                // Negating y brings the text back to sheet coordinates, where top is the larger
                // value.
                const double x = found[0].number("x"), y = -found[0].number("y");
                EXPECT_GT(x, left);
                EXPECT_LT(x, right);
                EXPECT_LT(y, top);
                EXPECT_GT(y, top - 1);
            }
            // Moves on for empty cells too; otherwise the cells to the right of one would be
            // looked for a column too far left.
            left = right;
        }
    }
    // The loop sees only the cells it asks for; this total also catches a text in a row or column
    // beyond them.
    EXPECT_EQ(cells.size(), expected);
    // The grid: one box per cell, the first at the corner, all 1 high.
    auto boxes = with(elements(svg, "rect"), "class", "grid");
    // 3 rows of 5 columns; empty cells have their box as well.
    ASSERT_EQ(boxes.size(), 15u);
    EXPECT_EQ(boxes[0].number("x"), 20);
    EXPECT_EQ(boxes[0].number("y"), -200);
    // Boxes come row by row: index 4 is the last column of the first row, and index 14 the last
    // cell of the table.
    EXPECT_EQ(boxes[4].number("width"), 30);
    EXPECT_EQ(boxes[14].number("height"), 1);
}

TEST(SheetSvg, TheViewFramesItsHoleDatumPointAndAxisAndIsNamedBelow) {
    const std::string svg = session(hole_chart()).svg();
    auto frames = with(elements(svg, "rect"), "class", "frame");
    ASSERT_EQ(frames.size(), 1u);
    // In SVG a rectangle's x and y are its upper left corner, so y0 is the frame's top edge and
    // y1, the larger number, its bottom edge.
    const double x0 = frames[0].number("x"), y0 = frames[0].number("y");
    const double x1 = x0 + frames[0].number("width"), y1 = y0 + frames[0].number("height");
    auto inside = [&](double x, double y) { return x > x0 && x < x1 && y > y0 && y < y1; };
    // The hole's axis runs along the line of sight: a circle of its diameter at (100 + 10, 100 + 10).
    auto holes = elements(svg, "circle");
    holes = with(holes, "class", "hole");
    ASSERT_EQ(holes.size(), 1u);
    EXPECT_EQ(holes[0].number("cx"), 110);
    EXPECT_EQ(holes[0].number("cy"), -110);
    // Half the diameter of 4.000 that the chart shows for this hole.
    EXPECT_EQ(holes[0].number("r"), 2);
    EXPECT_TRUE(inside(110, -110));
    auto axes = with(elements(svg, "line"), "class", "axis");
    ASSERT_EQ(axes.size(), 1u);
    EXPECT_EQ(axes[0].number("x1"), 100);
    EXPECT_EQ(axes[0].number("x2"), 120);
    EXPECT_EQ(axes[0].number("y1"), -120);
    EXPECT_TRUE(inside(100, -120) && inside(120, -120));
    EXPECT_EQ(with(elements(svg, "path"), "class", "point").size(), 1u);
    // The listing's coordinate system is drawn as a triad at its origin, the view's model origin.
    auto triads = with(elements(svg, "g"), "class", "csys");
    ASSERT_EQ(triads.size(), 1u);
    EXPECT_EQ(triads[0].attributes.at("data-csys"), "5");
    auto names = with(elements(svg, "text"), "class", "view-name");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].content, "TOP");
    // A larger y is lower on the picture, so this places the name under the frame.
    EXPECT_GT(names[0].number("y"), y1);
    EXPECT_GT(names[0].number("x"), x0);
    EXPECT_LT(names[0].number("x"), x1);
}

// Names with markup, entities, quotes and control characters stay texts of the file.
TEST(SheetSvg, TextsFromTheDrawingAreEscaped) {
    const std::string cases[] = {"a<b>c", "R&D", "say \"hi\"", "it's", "x,y", "&amp;", "]]>", "</text>"};
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        Drawing d = hole_chart();
        d.view_name = text;
        // The third row and first column, counted from 0 here and from 1 in data-row and
        // data-column below.
        d.tables[0].rows[2][0] = text;
        // The label is later compared with the bare text, so the two control characters must be
        // dropped, not replaced by something visible.
        d.labels[0].text = text + "\x01\x1f";  // control characters have no place in XML
        const std::string svg = session(d).svg();
        auto texts = elements(svg, "text");
        EXPECT_EQ(with(texts, "class", "view-name").at(0).content, text);
        EXPECT_EQ(with(with(texts, "data-row", "3"), "data-column", "1").at(0).content, text);
        EXPECT_EQ(with(texts, "class", "label").at(0).content, text);
        EXPECT_EQ(svg.find('\x01'), std::string::npos);
        EXPECT_EQ(elements(svg, "text").size(), texts.size());
    }
}

// What Delete lights up before it asks stays lit until the next repaint.
TEST(SheetSvg, HighlightedTablesAndNotesAreSetApart) {
    kel::host::Database db = kel::host::Database::from_json(state(hole_chart()));
    // Each entry is a kind and an id, so a table and a note with the same number stay distinct.
    const std::set<std::pair<int32_t, int32_t>> lit = {{KEL_SELECT_TABLE, 1}, {KEL_SELECT_NOTE, 13}};
    struct Case {
        // A null pointer stands for nothing highlighted; the set itself must outlive the cases
        // that point to it.
        const std::set<std::pair<int32_t, int32_t>>* highlighted;
        bool table, label;
    } cases[] = {{&lit, true, true}, {nullptr, false, false}};
    for (const auto& c : cases) {
        const std::string svg = kel::host::sheet_svg({db, c.highlighted}, db.current());
        auto tables = with(elements(svg, "g"), "data-table", "1");
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(tables[0].attributes.at("class") == "table hl", c.table);
        auto label = with(elements(svg, "text"), "data-note", "13");
        ASSERT_EQ(label.size(), 1u);
        EXPECT_EQ(label[0].attributes.at("class") == "label hl", c.label);
        // A lit table is marked on its group alone. Its cell texts do not carry the mark, so the
        // one lit text is the label.
        EXPECT_EQ(with(elements(svg, "text"), "class", "label hl").size() + with(elements(svg, "text"), "class", "cell hl").size(),
                  c.label ? 1u : 0u);
    }
}

TEST(SheetSvg, NoCurrentDrawingGivesAnEmptySheet) {
    // The current model is a part: there is a current model, but no drawing to show. The answer is
    // still a well-formed root element, with no texts in it.
    auto s = kelmar::Session::from_json(R"({"models": [{"name": "P", "type": "part"}], "current": "P"})");
    const std::string svg = s.svg();
    EXPECT_TRUE(elements(svg, "text").empty());
    EXPECT_EQ(elements(svg, "svg").size(), 1u);
    EXPECT_TRUE(s.listings().empty());
    EXPECT_EQ(s.report(), "listings: no current drawing\n");
}

#ifndef _WIN32
// Gives each test a directory for the SVG it writes and the PNG made from it, and removes it
// afterwards.
class Rendered : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's files.
        dir_ = std::filesystem::temp_directory_path() / ("kelmar_svg_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        // With an error code, remove_all reports a failed removal there instead of throwing out of
        // TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    // Converts the SVG with rsvg-convert; the PNG's path, or empty when it fails.
    std::filesystem::path render(const std::string& svg, const std::string& name) {
        auto in = dir_ / (name + ".svg"), out = dir_ / (name + ".png");
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the converter reads it.
        std::ofstream(in) << svg;
        std::string command = "rsvg-convert -o '" + out.string() + "' '" + in.string() + "' 2>&1";
        int status = std::system(command.c_str());
        if (status != 0) {
            // ASSERT macros return without a value and cannot be used in a function that returns a
            // path. The failure is recorded here, and the caller must stop on the empty path.
            ADD_FAILURE() << command << " failed (" << status << "); scripts/setup.sh installs rsvg-convert";
            return {};
        }
        return out;
    }
    std::filesystem::path dir_;
};

TEST_F(Rendered, ConvertsToAPicture) {
    // The second name has markup and quotes, so an XML reader other than the tests' own must also
    // accept the file.
    const std::string names[] = {"plain", "a<b&c \"d\""};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        Drawing d = chart_with_two_labels();
        d.view_name = name;
        auto png = render(session(d).svg(), "sheet");
        ASSERT_FALSE(png.empty());
        std::ifstream in(png, std::ios::binary);
        // A PNG file starts with eight signature bytes, of which the second to fourth spell PNG.
        // The zeros make a file that is too short compare unequal.
        char signature[8] = {};
        in.read(signature, 8);
        EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    }
}

#ifdef KELMAR_TEST_PNG
// Ink (a pixel darker than the white sheet) in a small square of sheet units around a point.
bool ink_near(const png_image& image, const std::vector<unsigned char>& pixels, const ViewBox& box, double x,
              double y, double half) {
    // Pixels per sheet unit, in each direction. With a box 200 wide and a picture of 800 pixels,
    // sx is 4, and a half of 0.3 spans 2.4 pixels around the point.
    const double sx = image.width / box.w, sy = image.height / box.h;
    for (double py = (y - half - box.y) * sy; py <= (y + half - box.y) * sy; ++py) {
        for (double px = (x - half - box.x) * sx; px <= (x + half - box.x) * sx; ++px) {
            // Must come before the casts below: a negative double has no defined value as an
            // unsigned index.
            if (px < 0 || py < 0 || px >= image.width || py >= image.height) continue;
            // Pixels lie row after row without padding, three bytes each.
            const unsigned char* p = &pixels[(static_cast<std::size_t>(py) * image.width + static_cast<std::size_t>(px)) * 3];
            // The three channels must all be dark, so a bright colour such as pure red is not ink.
            if (p[0] < 128 && p[1] < 128 && p[2] < 128) return true;
        }
    }
    return false;
}

TEST_F(Rendered, LabelsHolesAndCellsLeaveInkWhereTheyAre) {
    const std::string svg = session(chart_with_two_labels()).svg();
    auto png = render(svg, "ink");
    ASSERT_FALSE(png.empty());
    png_image image{};
    // libpng's simplified reader refuses an image whose version is not set beforehand.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, png.string().c_str()));
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which computes the buffer from it.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    const ViewBox box = view_box(svg);
    // Points are in sheet coordinates, y upward; the loop negates y for ink_near. The circle is
    // probed at its rightmost point, 110 + 2, and its centre must be blank, so a filled hole
    // fails. The cell's x is the corner 20, the first column's 10 and 1.5 more.
    struct Case {
        const char* what;
        double x, y, half;  // a square of sheet units
        bool ink;
    } cases[] = {
        {"label A1, just right of and above its position", 112 + 0.4, 112 + 0.3, 0.3, true},
        {"label B7", 130 + 1.2, 90 + 0.9, 0.6, true},
        {"the hole's circle", 110 + 2, 110, 0.3, true},
        {"the centre of the hole", 110, 110, 0.5, false},
        {"the text of row 1, column 2", 20 + 10 + 1.5, 200 - 0.5, 0.3, true},
        {"far from anything", 60, 150, 0.5, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ink_near(image, pixels, box, c.x, -c.y, c.half), c.ink) << c.what;
    }
}
#endif
#endif

}  // namespace
