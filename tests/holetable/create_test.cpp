// Create, end to end: a drafter lists the holes, points or axes of a plate in a drawing view.
#include <gtest/gtest.h>

#include "tests/holetable/listing_drawing.h"
#include "tests/holetable/run_addin.h"

namespace {

using namespace listing_drawing;
using addin::lines_starting;
using Lines = std::vector<std::string>;
using Names = std::vector<std::vector<std::string>>;

// The letter n ends the first hex escape because it is no hex digit. A letter from a to f in its
// place would be read as part of the number.
const std::string kDiameterSign = "\x01n\x02";

// Defaults with the given maximum of rows: 3 decimals, no parameters, default height, alphanumeric
// names, default order.
std::string defaults_with_rows(int max_rows) { return "0 3 -1.000000 " + std::to_string(max_rows) + " 1 -1"; }

// Plays the scenario's script to its end and returns the session, from which the checks read the
// messages, tables, labels and stored slots.
kelmar::Session run(const json& sc, const std::string& drawing = "") { return addin::run(sc.dump(), drawing); }

// Seven items at three rows to a table make tables of 3, 3 and 1, so the script needs three
// corners. The first is asked for with another message, which is why two prompts are expected
// below and not three.
TEST(CreateTest, SevenHolesOverTablesOfThreeRows) {
    auto s = run(scenario({hole_row(10, 4.0, 0, 0, 7, 10)}, defaults_with_rows(3),
                          leave(create("Holes", "TOP", "CS0", {{20, 400}, {80, 400}, {140, 400}}))));
    EXPECT_RAN_OK(s);
    EXPECT_EQ(lines_starting(s, "message \"USER Select top left corner for table %0d\""),
              (Lines{R"(message "USER Select top left corner for table %0d": "Select top left corner for table 2")",
                     R"(message "USER Select top left corner for table %0d": "Select top left corner for table 3")"}));
    auto ts = tables(s);
    ASSERT_EQ(ts.size(), 3u);
    // Names run on from table to table and do not start again at A1.
    EXPECT_EQ(names_by_table(ts), (Names{{"A1", "A2", "A3"}, {"A4", "A5", "A6"}, {"A7"}}));
    for (const auto& t : ts) {
        EXPECT_TRUE(t.displayed);
        EXPECT_EQ(t.widths, (std::vector<double>{10, 10, 10, 10}));
        EXPECT_EQ(t.rows[0], (std::vector<std::string>{"", "Hole Chart", "TOP", ""}));
        EXPECT_EQ(t.rows[1], (std::vector<std::string>{"Hole No.", "X", "Y", kDiameterSign}));
    }
    // The fourth hole lies three steps of 10 along the row, hence X 30.000.
    EXPECT_EQ(ts[1].rows[2], (std::vector<std::string>{"A4", "30.000", "0.000", "4.000"}));

    // One label per hole, up and right of it by the radius, in item order.
    auto ls = labels(s);
    ASSERT_EQ(ls.size(), 7u);
    for (std::size_t k = 0; k < ls.size(); ++k) {
        EXPECT_EQ(ls[k].text, "A" + std::to_string(k + 1));
        // The view puts the model's origin at 100, 100 on the sheet. For k = 3 that gives 100 + 30
        // + 2 = 132, the 2 being the radius of a 4 mm hole.
        EXPECT_DOUBLE_EQ(ls[k].x, 100 + 10.0 * k + 2);
        EXPECT_DOUBLE_EQ(ls[k].y, 100 + 2);
        EXPECT_EQ(ls[k].view, 1);
        // The defaults carry a height of -1, and a negative height stands for the drawing's own
        // default.
        EXPECT_LT(ls[k].height, 0);
    }
    EXPECT_EQ(slot(s, "NL"), 1);
    EXPECT_EQ(slot(s, "L1SN"), defaults_with_rows(3));
    // The record ends with two ranges: first and last table, then first and last label. The middle
    // table is not named in it.
    EXPECT_EQ(slot(s, "L1P"), "0 1 5 911 " + std::to_string(ts[0].id) + " " + std::to_string(ts[2].id) + " " +
                                  std::to_string(ls.front().id) + " " + std::to_string(ls.back().id));
}

// A maximum of -1 sets no limit, so the single corner in the script is enough for all seven holes.
TEST(CreateTest, WithoutAMaximumOneTableHoldsEveryItem) {
    auto s = run(scenario({hole_row(10, 4.0, 0, 0, 7, 10)}, defaults_with_rows(-1),
                          leave(create("Holes", "TOP", "CS0", {{20, 400}}))));
    EXPECT_RAN_OK(s);
    EXPECT_EQ(names_by_table(tables(s)), (Names{{"A1", "A2", "A3", "A4", "A5", "A6", "A7"}}));
}

// The null corner is a cancelled pick. By then two tables have been placed, so the cancel has to
// take back work already in the drawing, not merely stop.
TEST(CreateTest, CancellingALaterTableRemovesTheTablesAndStoresNothing) {
    auto s = run(scenario({hole_row(10, 4.0, 0, 0, 7, 10)}, defaults_with_rows(3),
                          leave(create("Holes", "TOP", "CS0", {{20, 400}, {80, 400}, nullptr}))));
    EXPECT_RAN_OK(s);
    EXPECT_TRUE(tables(s).empty());
    EXPECT_TRUE(labels(s).empty());
    // A slot that was never written reads as null.
    EXPECT_EQ(slot(s, "NL"), nullptr);
    EXPECT_EQ(slot(s, "L1P"), nullptr);
}

// Each case stops Create at another point before a listing exists. The steps must end in a cancel
// or a refusal, since the checks after the loop's messages expect no table, label or slot.
TEST(CreateTest, CancelsAndRefusalsLeaveTheDrawingAsItWas) {
    // The plate has holes, so the hole cases cannot end early for want of items. Datum points are
    // what it lacks.
    const json holes = {hole_row(10, 4.0, 0, 0, 3, 10)};
    struct Case {
        const char* what;
        json steps;
        Lines messages;  // shown after the coordinate-system prompt
    } cases[] = {
        {"the coordinate system not picked",
         command("Create", json{{{"menu", "List Type"}, {"pick", "Holes"}}, {{"select", "csys"}, {"cancel", true}}}),
         {}},
        {"the first corner not picked", create("Holes", "TOP", "CS0", {nullptr}), {"Select top left corner of table"}},
        {"a coordinate system inside a component, then a cancel",
         command("Create", json{{{"menu", "List Type"}, {"pick", "Holes"}},
                                {{"select", "csys"}, {"view", "ASM_TOP"}, {"csys", "CS0"}, {"path", {7}}},
                                {{"select", "csys"}, {"cancel", true}}}),
         {"Please pick a csys in the root assembly"}},
        {"a coordinate system lying in the sheet, then a cancel",
         command("Create", json{{{"menu", "List Type"}, {"pick", "Holes"}},
                                {{"select", "csys"}, {"view", "TOP"}, {"csys", "CS_SIDE"}},
                                {{"select", "csys"}, {"cancel", true}}}),
         {"Coord sys CS_SIDE has incorrect orientation. Select again"}},
        {"no datum points in the plate", create("Datum Points", "TOP", "CS0", json::array()), {"No items found"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = run(scenario(holes, defaults_with_rows(-1), leave(c.steps)));
        EXPECT_RAN_OK(s);
        Lines shown;
        // Stays true once set, so a second showing of the prompt after a rejected pick would be
        // recorded and fail the comparison.
        bool after_prompt = false;
        for (const auto& line : lines_starting(s, "message ")) {
            // A line has the form message "key": "shown text". The search from the right finds the
            // separator before the shown text, and 3 is the length of that separator; the closing
            // quote is then taken off.
            auto text = line.substr(line.rfind(": \"") + 3);
            text.pop_back();
            if (after_prompt) shown.push_back(text);
            // Follows the push so that the first prompt is itself left out of the list.
            after_prompt = after_prompt || text == "Select coord sys datum for listing";
        }
        EXPECT_EQ(shown, c.messages);
        EXPECT_TRUE(tables(s).empty());
        EXPECT_TRUE(labels(s).empty());
        EXPECT_EQ(slot(s, "NL"), nullptr);
    }
}

// Three Create commands run in one session. The holes and the datum points of TOP are both
// accepted, but a second hole listing in TOP is refused at the pick of the coordinate system, and
// the command then ends in a cancel.
TEST(CreateTest, AViewHostsOneSetOfHoleLabels) {
    const json features = {hole_row(10, 4.0, 0, 0, 2, 10),
                           {{"id", 300}, {"type", 931}, {"points", {{{"id", 301}, {"name", "PNT0"}, {"at", {1, 2, 3}}}}}}};
    auto s = run(scenario(
        features, defaults_with_rows(-1),
        leave(concat({create("Holes", "TOP", "CS0", {{20, 400}}), create("Datum Points", "TOP", "CS0", {{80, 400}}),
                      command("Create", json{{{"menu", "List Type"}, {"pick", "Holes"}},
                                             {{"select", "csys"}, {"view", "TOP"}, {"csys", "CS0"}},
                                             {{"select", "csys"}, {"view", "FRONT"}, {"csys", "CS_SIDE"}},
                                             {{"select", "csys"}, {"cancel", true}}})}))));
    EXPECT_RAN_OK(s);
    EXPECT_EQ(lines_starting(s, "message \"USER One view").size(), 1u);
    auto ts = tables(s);
    ASSERT_EQ(ts.size(), 2u);
    // For datum points the fourth fixed column is Z, where a hole listing has the diameter.
    EXPECT_EQ(ts[1].rows[1], (std::vector<std::string>{"Point Name", "X", "Y", "Z"}));
    EXPECT_EQ(ts[1].rows[2], (std::vector<std::string>{"PNT0", "1.000", "2.000", "3.000"}));
    EXPECT_EQ(slot(s, "NL"), 2);
    // Both labels belong to the two holes; the datum point adds none.
    EXPECT_EQ(labels(s).size(), 2u);
}

// A host that cannot make the array of items has failed: Create stops without telling the drafter
// that the model has none, and draws nothing.
TEST(CreateTest, ItemsTheHostCannotHoldStopQuietly) {
    auto sc = scenario(hole_row(10, 4.0, 0, 0, 2, 10), defaults_with_rows(-1),
                       leave(command("Create", json{{{"menu", "List Type"}, {"pick", "Holes"}},
                                                    {{"select", "csys"}, {"view", "TOP"}, {"csys", "CS0"}}})));
    // The first array is the default settings' parameter names, the second the items.
    sc["faults"] = {{{"op", "KelArrayAlloc"}, {"call", 2}, {"status", "KEL_TK_OUT_OF_MEMORY"}}};
    auto s = run(sc);
    EXPECT_RAN_OK(s);
    // Shows that the fault really struck. Without it the checks for absent messages could pass on
    // a run that failed in some other way.
    EXPECT_FALSE(lines_starting(s, "fault KelArrayAlloc").empty());
    EXPECT_TRUE(lines_starting(s, "message \"USER No items found").empty());
    EXPECT_TRUE(lines_starting(s, "message \"USER Select top left corner").empty());
    EXPECT_TRUE(tables(s).empty());
    EXPECT_TRUE(slot(s, "NL").is_null());
}

// Only hole listings carry labels: a view holding a datum-point listing takes a hole listing.
TEST(CreateTest, AViewWithADatumListingTakesAHoleListing) {
    // The same model as in AViewHostsOneSetOfHoleLabels, with the two listings made in the
    // opposite order.
    const json features = {hole_row(10, 4.0, 0, 0, 2, 10),
                           {{"id", 300}, {"type", 931}, {"points", {{{"id", 301}, {"name", "PNT0"}, {"at", {1, 2, 3}}}}}}};
    auto s = run(scenario(features, defaults_with_rows(-1),
                          leave(concat({create("Datum Points", "TOP", "CS0", {{80, 400}}),
                                        create("Holes", "TOP", "CS0", {{20, 400}})}))));
    EXPECT_RAN_OK(s);
    EXPECT_TRUE(lines_starting(s, "message \"USER One view").empty());
    EXPECT_EQ(slot(s, "NL"), 2);
    EXPECT_EQ(labels(s).size(), 2u);
}

// With no decimals the cells are rounded: 12.7 reads 13, 0.4 reads 0, -1.6 reads -2 and 6.35 reads
// 6. The fifth setting is 0 here instead of 1, and the holes are named 1 and 2 instead of A1 and
// A2.
TEST(CreateTest, CellsOfParametersDecimalsAndViewNames) {
    // Two parameter columns; the second hole lacks DIA2. No decimals. A view without a name.
    const json features = {hole(10, 6.35, 12.7, 0.4, {{"DEPTH", 5.0}, {"DIA2", 3.0}}), hole(12, 10.0, 30.2, -1.6, {{"DEPTH", 7.0}})};
    // Gives the view no name, so Create has to pick it by its id, 1, and the title row shows <No
    // Name>.
    json drawing_extra = {{"views", {{{"id", 1}, {"model", "PLATE"}, {"origin", {100, 100}}}}}};
    auto sc = scenario(features, "0 0 -1.000000 -1 0 0", leave(create("Holes", 1, "CS0", {{20, 400}})), drawing_extra);
    // Parameter names are stored in one string, each followed by a space. The indices rely on the
    // order in which scenario() lays out the models and their data.
    sc["models"][2]["extdata"][0]["slots"].push_back({{"name", "DSP"}, {"id", 2}, {"type", 3}, {"value", "DEPTH DIA2 "}});
    auto s = run(sc);
    EXPECT_RAN_OK(s);
    auto ts = tables(s);
    ASSERT_EQ(ts.size(), 1u);
    // Fixed columns are 10 wide and parameter columns 30.
    EXPECT_EQ(ts[0].widths, (std::vector<double>{10, 10, 10, 10, 30, 30}));
    EXPECT_EQ(ts[0].rows[0], (std::vector<std::string>{"", "Hole Chart", "<No Name>", "", "", ""}));
    EXPECT_EQ(ts[0].rows[1], (std::vector<std::string>{"Hole No.", "X", "Y", kDiameterSign, "DEPTH", "DIA2"}));
    // A parameter cell holds a reference to the parameter of the hole's feature, not its value:
    // &DEPTH:FID_10 rather than 5.
    EXPECT_EQ(ts[0].rows[2], (std::vector<std::string>{"1", "13", "0", "6", "&DEPTH:FID_10", "&DIA2:FID_10"}));
    // Feature 12 has no DIA2, so the cell is left empty instead of referring to a parameter that
    // does not exist.
    EXPECT_EQ(ts[0].rows[3], (std::vector<std::string>{"2", "30", "-2", "10", "&DEPTH:FID_12", ""}));
}

// The stored height is divided by the sheet factor: 3.5 over 2 is 1.75. The default of -1 is
// divided too, and its -0.5 still means the default because only the sign matters.
TEST(CreateTest, LabelHeightsOverTheSheetFactor) {
    struct Case {
        const char* dsn;
        // Null leaves the factor out of the scenario, and the height is then used as stored.
        json sheet_factor;
        double height;
    } cases[] = {
        {"0 3 3.500000 -1 1 -1", 2.0, 1.75},
        {"0 3 3.500000 -1 1 -1", nullptr, 3.5},
        {"0 3 -1.000000 -1 1 -1", 2.0, -0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dsn);
        json extra = c.sheet_factor.is_null() ? json::object() : json{{"sheet_factor", c.sheet_factor}};
        auto s = run(scenario({hole(10, 10.0, 0, 0)}, c.dsn, leave(create("Holes", "TOP", "CS0", {{20, 400}})), extra));
        EXPECT_RAN_OK(s);
        auto ls = labels(s);
        ASSERT_EQ(ls.size(), 1u);
        EXPECT_DOUBLE_EQ(ls[0].height, c.height);
        // A hole of diameter 10 at the origin: the label at (5, 5) in listing terms, through the view.
        EXPECT_DOUBLE_EQ(ls[0].x, 105);
        EXPECT_DOUBLE_EQ(ls[0].y, 105);
    }
}

// Run once without and once with a parameter column, since an axis has no fourth fixed column and
// parameters therefore start one place further left than for holes.
TEST(CreateTest, DatumAxesHaveThreeFixedColumnsAndNoLabels) {
    using Row = std::vector<std::string>;
    struct Case {
        const char* dsp;
        std::vector<double> widths;
        Row title, heading, item;
    } cases[] = {
        {"", {10, 10, 10}, {"", "Hole Chart", "TOP"}, {"Axis Name", "X", "Y"}, {"A_1", "5.000", "6.000"}},
        // The first parameter column is the fourth.
        {"DEPTH ", {10, 10, 10, 30}, {"", "Hole Chart", "TOP", ""}, {"Axis Name", "X", "Y", "DEPTH"},
         {"A_1", "5.000", "6.000", "&DEPTH:FID_310"}},
    };
    // Parallel to Z, so both ends give the same X and Y.
    json axis = {{"id", 311}, {"name", "A_1"}, {"ends", {{5, 6, 0}, {5, 6, 10}}}};
    // The parameter belongs to the feature, so the cell refers to 310 and not to the axis, 311.
    json feature = {{"id", 310}, {"type", 926}, {"params", {{"DEPTH", 5.0}}}, {"axes", json::array({axis})}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dsp);
        auto sc = scenario(json::array({feature}), defaults_with_rows(-1),
                           leave(create("Datum Axes", "TOP", "CS0", {{20, 400}})));
        sc["models"][2]["extdata"][0]["slots"].push_back({{"name", "DSP"}, {"id", 2}, {"type", 3}, {"value", c.dsp}});
        auto s = run(sc);
        EXPECT_RAN_OK(s);
        auto ts = tables(s);
        ASSERT_EQ(ts.size(), 1u);
        EXPECT_EQ(ts[0].widths, c.widths);
        // Title, heading and the single axis.
        ASSERT_EQ(ts[0].rows.size(), 3u);
        EXPECT_EQ(ts[0].rows[0], c.title);
        EXPECT_EQ(ts[0].rows[1], c.heading);
        EXPECT_EQ(ts[0].rows[2], c.item);
        EXPECT_TRUE(labels(s).empty());
    }
}

// A label sits on the sheet, whatever the depth of the hole's end in the view.
TEST(CreateTest, LabelsLieOnTheSheet) {
    json raised = hole(10, 10.0, 0, 0);
    // Neither end is at depth 0, so a label that took its depth from the hole would show 7 or 2.
    raised["axes"][0]["ends"] = {{0.0, 0.0, 7.0}, {0.0, 0.0, 2.0}};
    auto s = run(scenario(raised, defaults_with_rows(-1), leave(create("Holes", "TOP", "CS0", {{20, 400}}))));
    EXPECT_RAN_OK(s);
    auto ls = labels(s);
    ASSERT_EQ(ls.size(), 1u);
    EXPECT_DOUBLE_EQ(ls[0].x, 105);
    EXPECT_DOUBLE_EQ(ls[0].y, 105);
    // The position is read from the drawing itself because its third coordinate, the depth, is
    // what matters here.
    const json drawing = drawing_of(s);
    for (const auto& note : drawing["notes"]) {
        // The drawing holds other notes as well, such as those of the table cells, so the label is
        // found by its id.
        if (note["id"] != ls[0].id) continue;
        EXPECT_EQ(note["position"][2], 0.0);
    }
}

// Set Up takes a label size from 1e-9 up, but the stored settings keep six decimals: a size below
// 5e-7 comes back as 0, and the labels are then drawn at the drawing's default height, not at none.
TEST(CreateTest, LabelSizeTooSmallToStoreGivesTheDefaultHeight) {
    struct Case {
        // Typed by the drafter as the answer to the Label Size prompt.
        const char* size;
        const char* stored;
        double height;  // negative: the drawing's default
    } cases[] = {
        {"1e-9", "0 3 0.000000 -1 1 -1", -1},
        {"4e-7", "0 3 0.000000 -1 1 -1", -1},
        {"0.5", "0 3 0.500000 -1 1 -1", 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        // Runs in the same session ahead of Create, so the listing is made with the settings as
        // they were stored, after the rounding to six decimals: 4e-7 becomes 0.000000.
        const json set_up = command("Set Up", json{{{"menu", "List Setup"}, {"pick", "Label Size"}},
                                                   {{"answer", c.size}},
                                                   {{"menu", "List Setup"}, {"pick", "List Setup"}}});
        auto s = run(scenario({hole(10, 10.0, 0, 0)}, defaults_with_rows(-1),
                              leave(concat({set_up, create("Holes", "TOP", "CS0", {{20, 400}})}))));
        EXPECT_RAN_OK(s);
        EXPECT_EQ(slot(s, "L1SN"), c.stored);
        auto ls = labels(s);
        ASSERT_EQ(ls.size(), 1u);
        // For the default only the sign is checked, as its size carries no meaning.
        if (c.height < 0) {
            EXPECT_LT(ls[0].height, 0);
        } else {
            EXPECT_DOUBLE_EQ(ls[0].height, c.height);
        }
    }
}

// The host refuses the first label: the stored range covers the labels that exist, never the cell
// notes of the table made just before them.
TEST(CreateTest, ARefusedLabelIsLeftOutOfTheStoredRange) {
    auto sc = scenario({hole_row(10, 4.0, 0, 0, 3, 10)}, defaults_with_rows(-1),
                       leave(create("Holes", "TOP", "CS0", {{20, 400}})));
    // Only the first call fails, which is the label of A1; the calls for A2 and A3 go through.
    sc["faults"] = {{{"op", "keldtl_create"}, {"call", 1}, {"status", -1}}};
    auto s = run(sc);
    EXPECT_RAN_OK(s);
    auto ls = labels(s);
    ASSERT_EQ(ls.size(), 2u);
    // The refused label does not shift the names: the labels that remain still match the rows of
    // the table.
    EXPECT_EQ(ls[0].text, "A2");
    const std::string record = slot(s, "L1P").get<std::string>();
    // The table is the first thing the run creates, so it has the first id. Being the only table,
    // it stands in the record as both first and last.
    const std::string table = std::to_string(first_id());
    EXPECT_EQ(record, "0 1 5 911 " + table + " " + table + " " + std::to_string(ls[0].id) + " " + std::to_string(ls[1].id));
}

}  // namespace
