// The drafter's hand edits of a drawing's tables and notes, played from the script: what each does
// to cells, ids and notes, what it refuses, merged cells kept by the drawing file, answered by the
// host's operations and shown by the views of the result.
#include <array>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "host/src/drawing/hand_edits.h"
#include "host/src/export/csv.h"
#include "host/src/export/svg.h"
#include "tests/host/solid_fixture.h"
#include "tests/host/stored_drawing.h"

namespace {

using namespace hosttest;

// Value a cell has when it holds no note. The JSON state below writes such cells as 0, as in table
// 3 row 2 column 2, and the tests compare the loaded cells with this constant.
constexpr int32_t kEmpty = kh::kNoNote;
using HandCells = std::vector<std::vector<int32_t>>;

// Table 3: 3 x 3 cells holding notes 1 to 8 row by row (row 2 column 2 empty), each note at its
// cell's corner; table 4: 2 x 2, its first row merged, holding note 10; table 6: a single cell;
// note 9: a label in view TOP.
const json hand_state = json::parse(R"({
  "drawing": { "name": "D", "views": [ { "id": 1, "name": "TOP" } ],
    "tables": [
      { "id": 3, "corner": [20, 200, 0], "widths": [10, 20, 30], "heights": [1, 2, 3],
        "cells": [[1, 2, 3], [4, 0, 5], [6, 7, 8]], "displayed": true },
      { "id": 4, "corner": [100, 50, 0], "widths": [15, 15], "heights": [1, 1],
        "cells": [[10, 0], [0, 0]], "merged": [[1, 1, 1, 2]] },
      { "id": 6, "corner": [100, 20, 0], "widths": [5], "heights": [1], "cells": [[0]] } ],
    "notes": [
      { "id": 1, "lines": [[{ "text": "a", "height": 1.5, "font": "bold" }]], "position": [20, 200, 0], "shown": true },
      { "id": 2, "lines": [[{ "text": "b" }]], "position": [30, 200, 0], "shown": true },
      { "id": 3, "lines": [[{ "text": "c" }]], "position": [50, 200, 0], "shown": true },
      { "id": 4, "lines": [[{ "text": "d" }]], "position": [20, 199, 0], "shown": true },
      { "id": 5, "lines": [[{ "text": "e" }]], "position": [50, 199, 0], "shown": true },
      { "id": 6, "lines": [[{ "text": "f" }]], "position": [20, 197, 0], "shown": true },
      { "id": 7, "lines": [[{ "text": "g" }]], "position": [30, 197, 0], "shown": true },
      { "id": 8, "lines": [[{ "text": "h" }]], "position": [50, 197, 0], "shown": true },
      { "id": 9, "lines": [[{ "text": "L" }]], "position": [5, 5, 0], "view": 1, "shown": true },
      { "id": 10, "lines": [[{ "text": "Title" }]], "position": [100, 50, 0] } ],
    "next_table_id": 7, "next_note_id": 20 } })");

// The host with the edits as script steps, played: an edit is applied when the host next needs
// the user, here at a point pick after them.
struct HandRun {
    // Plays the whole script before the constructor returns, so the accessors below show the
    // drawing as the edits left it. A refused edit does not throw here; tests read
    // script_failure() before they trust the content.
    explicit HandRun(const std::vector<std::string>& edits, const json& state = hand_state)
        : t(state, with_pick(edits)) {
        int32_t button = 0;
        double point[3];
        // The pick makes the host need the user, which is what gets the queued edits applied.
        // Without this call the tests would look at an untouched drawing.
        t.call("KelMousePickGet", KEL_MOUSE_ANY_BUTTON, &button, static_cast<double*>(point));
    }
    // Static because it runs in the initializer of t, before any member of HandRun exists. The
    // steps keep the order of the given texts, so the first edit is step 1 in a failure message.
    static json with_pick(const std::vector<std::string>& edits) {
        json script = json::array();
        for (const std::string& e : edits) script.push_back(json::parse(e));
        // Ends the script with an answer for the constructor's pick, so the edits are followed by
        // a step that satisfies the call.
        script.push_back({{"pick_point", {0, 0}}});
        return script;
    }
    // Reaches into the host's live database, not a copy. The pointer is not checked, so a state
    // passed to HandRun must have a drawing named D.
    kh::DrawingContent& content() { return t.host().db.model_named("D")->content; }
    // Dereferences the lookup unchecked: ask only for an id the drawing is known to have, such as
    // 3, 4 or 6 from the fixture or the new id of a copy.
    kh::Table& table(int32_t id) { return *content().table(id); }
    // Gives the merges as text, one [row, column, rows, columns] each with rows and columns
    // counted from 1. Table 4 of the fixture reads "[[1,1,1,2]]": from row 1 column 1, one row by
    // two columns.
    std::string merges(int32_t id) { return kh::merges_to_json(table(id)).dump(); }

    HostUnderTest t;
};

// What every edit keeps true: each cell's note is in the drawing, sits at its cell's top-left
// corner and is hinted there; covered cells are empty.
void expect_cells_settled(kh::DrawingContent& c) {
    // Recomputes each cell's corner from the table's own corner, widths and heights, so it holds
    // after any edit without expected positions. Columns go right and rows go down: in table 3,
    // row 3 column 2 starts at x = 20 + 10 = 30 and y = 200 - 1 - 2 = 197, where note 7 sits.
    for (const kh::Table& t : c.tables) {
        double y = t.corner[1];
        for (std::size_t r = 0; r < t.cells.size(); ++r) {
            double x = t.corner[0];
            for (std::size_t col = 0; col < t.cells[r].size(); ++col) {
                const int32_t id = t.cells[r][col];
                const std::string where =
                    "table " + std::to_string(t.id) + " [" + std::to_string(r) + "][" + std::to_string(col) + "]";
                // The indexes here count from 0, unlike the rows and columns of script steps and
                // messages. The top-left cell of a merge is not covered, so it may hold a note.
                if (kh::is_covered(t, r, col)) {
                    EXPECT_EQ(id, kEmpty) << where << " is covered";
                }
                if (id != kEmpty) {
                    const kh::Note* n = c.note(id);
                    // Records the failure and goes on instead of asserting, so the remaining cells
                    // are still checked and the missing note is not dereferenced.
                    if (n == nullptr) {
                        ADD_FAILURE() << where << " holds note " << id << ", which is gone";
                    } else {
                        // Exact comparison of doubles works because the corners and sizes in these
                        // tests are small values that add up without rounding.
                        EXPECT_EQ(n->position, (kh::Vec3{x, y, t.corner[2]})) << where << " note " << id;
                        // The note carries its own record of table, row and column, which has to
                        // follow when rows or columns shift. The row and column in it count from
                        // 0.
                        EXPECT_EQ(n->cell_table, t.id) << where;
                        EXPECT_EQ(n->cell_row, r) << where;
                        EXPECT_EQ(n->cell_column, col) << where;
                    }
                }
                // Advances for empty and covered cells too; otherwise the notes to their right
                // would be expected too far left.
                x += t.widths[col];
            }
            y -= t.heights[r];
        }
    }
}

// Collects the ids as a set, so a test can name the surviving notes without caring how the drawing
// stores them.
std::set<int32_t> note_ids(const kh::DrawingContent& c) {
    std::set<int32_t> out;
    for (const auto& [id, n] : c.notes) out.insert(id);
    return out;
}

// The "after" of an insertion counts from 0 to the number of rows or columns: 0 puts the new one
// first, 3 puts it last in table 3. When the size is left out, the new column is 10 wide and the
// new row 1 high in these cases, even next to the 30 wide last column.
TEST(HandEdits, RowsAndColumnsComeAndGoAndTheOtherCellsKeepTheirNotes) {
    const int32_t E = kEmpty;
    struct Case {
        const char* edit;
        const char* line;
        HandCells cells;
        std::vector<double> widths, heights;
        // Notes deleted along with their row or column. Deleting column 2 lists just 2 and 7,
        // because the middle cell of that column is empty.
        std::set<int32_t> gone;
    } cases[] = {
        {R"({"edit": "insert_column", "table": 3, "after": 1, "width": 5})",
         "edit insert column after column 1 of table 3",
         {{1, E, 2, 3}, {4, E, E, 5}, {6, E, 7, 8}}, {10, 5, 20, 30}, {1, 2, 3}, {}},
        {R"({"edit": "insert_column", "table": 3, "after": 0})", "edit insert column after column 0 of table 3",
         {{E, 1, 2, 3}, {E, 4, E, 5}, {E, 6, 7, 8}}, {10, 10, 20, 30}, {1, 2, 3}, {}},
        {R"({"edit": "insert_column", "table": 3, "after": 3})", "edit insert column after column 3 of table 3",
         {{1, 2, 3, E}, {4, E, 5, E}, {6, 7, 8, E}}, {10, 20, 30, 10}, {1, 2, 3}, {}},
        {R"({"edit": "delete_column", "table": 3, "column": 2})", "edit delete column 2 of table 3",
         {{1, 3}, {4, 5}, {6, 8}}, {10, 30}, {1, 2, 3}, {2, 7}},
        {R"({"edit": "delete_column", "table": 3, "column": 1})", "edit delete column 1 of table 3",
         {{2, 3}, {E, 5}, {7, 8}}, {20, 30}, {1, 2, 3}, {1, 4, 6}},
        {R"({"edit": "insert_row", "table": 3, "after": 0, "height": 4})", "edit insert row after row 0 of table 3",
         {{E, E, E}, {1, 2, 3}, {4, E, 5}, {6, 7, 8}}, {10, 20, 30}, {4, 1, 2, 3}, {}},
        {R"({"edit": "insert_row", "table": 3, "after": 2})", "edit insert row after row 2 of table 3",
         {{1, 2, 3}, {4, E, 5}, {E, E, E}, {6, 7, 8}}, {10, 20, 30}, {1, 2, 1, 3}, {}},
        {R"({"edit": "insert_row", "table": 3, "after": 3})", "edit insert row after row 3 of table 3",
         {{1, 2, 3}, {4, E, 5}, {6, 7, 8}, {E, E, E}}, {10, 20, 30}, {1, 2, 3, 1}, {}},
        {R"({"edit": "delete_row", "table": 3, "row": 1})", "edit delete row 1 of table 3",
         {{4, E, 5}, {6, 7, 8}}, {10, 20, 30}, {2, 3}, {1, 2, 3}},
        {R"({"edit": "delete_row", "table": 3, "row": 3})", "edit delete row 3 of table 3",
         {{1, 2, 3}, {4, E, 5}}, {10, 20, 30}, {1, 2}, {6, 7, 8}},
    };
    for (const Case& c : cases) {
        HandRun run({c.edit});
        // Stops the test at the first refused edit, since comparing an unchanged table with the
        // expected cells would only add misleading failures.
        ASSERT_EQ(run.t.host().script_failure(), "") << c.edit;
        EXPECT_TRUE(run.t.transcript_has(c.line)) << c.line;
        const kh::Table& t = run.table(3);
        EXPECT_EQ(t.cells, c.cells) << c.edit;
        EXPECT_EQ(t.widths, c.widths) << c.edit;
        EXPECT_EQ(t.heights, c.heights) << c.edit;
        const std::set<int32_t> left = note_ids(run.content());
        // Covers notes 9 and 10 as well, which lie outside table 3, so an edit that removed a note
        // elsewhere in the drawing would be caught.
        for (int32_t id = 1; id <= 10; ++id) {
            EXPECT_EQ(left.count(id), c.gone.count(id) == 0 ? 1u : 0u) << c.edit << " note " << id;
        }
        // New rows and columns start with empty cells, so inserting must not use up note ids, and
        // deleting must not hand any back.
        EXPECT_EQ(run.content().next_note_id, 20) << "no id is taken";
        expect_cells_settled(run.content());
    }
}

// Typing into a filled cell keeps the note's id and the look of its text: note 1 starts as one
// line at height 1.5 in bold, and after "X\nY" both lines have that height and font. Typing
// nothing deletes the note, and typing into an empty cell takes the next free id, 20.
TEST(HandEdits, TypingRewritesACellsNoteInPlaceOrMakesOneOrEmptiesTheCell) {
    struct Case {
        const char* edit;
        const char* line;
        int32_t note;  // the cell's note afterwards
        std::vector<std::u16string> lines;
        // Height and font expected on each line's text. -1 and an empty font are what a text has
        // when none was given, as for the new note 20 and for note 10, whose fixture entry names
        // neither.
        double height;
        std::u16string font;
    } cases[] = {
        {R"({"edit": "type_cell", "table": 3, "row": 1, "column": 1, "text": "X\nY"})",
         "edit type \"X\\nY\" in table 3 row 1 column 1 (note 1, rewritten)", 1, {u"X", u"Y"}, 1.5, u"bold"},
        {R"({"edit": "type_cell", "table": 3, "row": 2, "column": 2, "text": "new"})",
         "edit type \"new\" in table 3 row 2 column 2 (note 20)", 20, {u"new"}, -1, u""},
        {R"({"edit": "type_cell", "table": 3, "row": 1, "column": 2, "text": ""})",
         "edit type \"\" in table 3 row 1 column 2 (note 2 deleted)", kEmpty, {}, 0, u""},
        {R"({"edit": "type_cell", "table": 3, "row": 2, "column": 2, "text": ""})",
         "edit type \"\" in table 3 row 2 column 2 (empty)", kEmpty, {}, 0, u""},
        {R"({"edit": "type_cell", "table": 4, "row": 1, "column": 1, "text": "T"})",
         "edit type \"T\" in table 4 row 1 column 1 (note 10, rewritten)", 10, {u"T"}, -1, u""},
    };
    for (const Case& c : cases) {
        // The step is parsed here a second time so that the cell to look at comes from the edit
        // itself and cannot drift from it.
        const json step = json::parse(c.edit);
        HandRun run({c.edit});
        ASSERT_EQ(run.t.host().script_failure(), "") << c.edit;
        EXPECT_TRUE(run.t.transcript_has(c.line)) << c.line;
        // Script rows and columns count from 1 and the cell vectors from 0, hence the subtraction.
        const auto r = step["row"].get<std::size_t>() - 1, col = step["column"].get<std::size_t>() - 1;
        const int32_t table = step["table"].get<int32_t>();
        // The run has already applied the edit, so the cell's earlier note is read from a fresh
        // load of the fixture. The id is copied out before that temporary database goes away.
        const int32_t before = kh::Database::from_json(hand_state).model_named("D")->content.table(table)->cells[r][col];
        EXPECT_EQ(run.table(table).cells[r][col], c.note) << c.edit;
        if (c.note == kEmpty) {
            // Emptying a cell that was already empty has no note to look for; row 2 column 2 of
            // table 3 is that case.
            if (before != kEmpty) {
                EXPECT_EQ(run.content().note(before), nullptr) << "the cell's note is deleted";
            }
        } else {
            const kh::Note& n = *run.content().note(c.note);
            // Asserted before the loop, which indexes the note's lines by the expected count and
            // would run past the end if there were fewer.
            ASSERT_EQ(n.lines.size(), c.lines.size()) << c.edit;
            for (std::size_t i = 0; i < c.lines.size(); ++i) {
                ASSERT_EQ(n.lines[i].size(), 1u);
                EXPECT_EQ(n.lines[i][0].text, c.lines[i]) << c.edit;
                EXPECT_EQ(n.lines[i][0].height, c.height) << c.edit;
                EXPECT_EQ(n.lines[i][0].font, c.font) << c.edit;
            }
            // Tells the two tables apart: table 3 is displayed, while table 4 is not, so note 10
            // has to stay hidden after it is rewritten.
            EXPECT_EQ(n.shown, run.table(table).displayed) << "a new note is shown as its table is";
        }
        // Only making a note moves the counter on; rewriting and deleting leave it at 20.
        EXPECT_EQ(run.content().next_note_id, c.note == 20 ? 21 : 20) << c.edit;
        expect_cells_settled(run.content());
    }
}

// The first merge covers row 1 column 2, row 2 column 1 and row 2 column 2, so notes 2 and 4 go
// and the empty middle cell loses nothing. The second covers row 3 column 3 and takes note 8. Both
// stay in the list because their regions do not touch the same cells.
TEST(HandEdits, MergedCellsKeepTheTopLeftNoteAndDropTheOthers) {
    HandRun run({R"({"edit": "merge_cells", "table": 3, "row": 1, "column": 1, "rows": 2, "columns": 2})",
                 R"({"edit": "merge_cells", "table": 3, "row": 3, "column": 2, "rows": 1, "columns": 2})"});
    ASSERT_EQ(run.t.host().script_failure(), "");
    EXPECT_TRUE(run.t.transcript_has("edit merge table 3 row 1 column 1: 2 rows by 2 columns"));
    const int32_t E = kEmpty;
    // The grid keeps its 3 by 3 shape: merging empties the covered cells but does not remove them,
    // so column numbers to the right stay valid.
    EXPECT_EQ(run.table(3).cells, (HandCells{{1, E, 3}, {E, E, 5}, {6, 7, E}}));
    EXPECT_EQ(note_ids(run.content()), (std::set<int32_t>{1, 3, 5, 6, 7, 9, 10}));
    EXPECT_EQ(run.merges(3), "[[1,1,2,2],[3,2,1,2]]");
    expect_cells_settled(run.content());
}

TEST(HandEdits, TablesAndNotesMoveWithTheirIdsAndACopyTakesNewOnes) {
    {
        HandRun run({R"({"edit": "move_table", "table": 3, "to": [0, 100]})",
                     R"({"edit": "move_note", "note": 9, "to": [1.5, -2]})"});
        ASSERT_EQ(run.t.host().script_failure(), "");
        EXPECT_TRUE(run.t.transcript_has("edit move table 3 to (0, 100)"));
        EXPECT_TRUE(run.t.transcript_has("edit move note 9 to (1.5, -2)"));
        EXPECT_EQ(run.table(3).corner, (kh::Vec3{0, 100, 0}));
        EXPECT_EQ(run.table(3).cells, (HandCells{{1, 2, 3}, {4, kEmpty, 5}, {6, 7, 8}}));
        EXPECT_EQ(run.content().note(9)->position, (kh::Vec3{1.5, -2, 0}));
        expect_cells_settled(run.content());  // the cell notes moved with the table
    }
    {
        // The three copies run in one script to show the id counters carrying on from one to the
        // next: table 3 has eight notes and takes 20 to 27, table 4 takes 28, and table 6 has none
        // to copy.
        HandRun run({R"({"edit": "copy_table", "table": 3, "to": [0, 100]})",
                     R"({"edit": "copy_table", "table": 4, "to": [5, 5]})",
                     R"({"edit": "copy_table", "table": 6, "to": [9, 9]})"});
        ASSERT_EQ(run.t.host().script_failure(), "");
        EXPECT_TRUE(run.t.transcript_has("edit copy table 3 to (0, 100): table 7, notes 20 to 27"));
        EXPECT_TRUE(run.t.transcript_has("edit copy table 4 to (5, 5): table 8, note 28"));
        EXPECT_TRUE(run.t.transcript_has("edit copy table 6 to (9, 9): table 9, no notes"));
        const kh::Table& copy = run.table(7);
        EXPECT_EQ(copy.cells, (HandCells{{20, 21, 22}, {23, kEmpty, 24}, {25, 26, 27}})) << "row by row, left to right";
        EXPECT_EQ(copy.widths, run.table(3).widths);
        EXPECT_EQ(copy.heights, run.table(3).heights);
        EXPECT_TRUE(copy.displayed);
        EXPECT_EQ(run.table(3).cells, (HandCells{{1, 2, 3}, {4, kEmpty, 5}, {6, 7, 8}})) << "the original stays";
        // Note 22 is the third one copied, so it has the text of note 3. This ties the new ids to
        // the right contents, which the cell numbers alone would not show.
        EXPECT_EQ(run.content().note(22)->text(), u"c");
        EXPECT_EQ(run.content().note(20)->lines[0][0].font, u"bold");
        EXPECT_TRUE(run.content().note(20)->shown);
        EXPECT_FALSE(run.table(8).displayed) << "table 4 was not displayed";
        EXPECT_FALSE(run.content().note(28)->shown);
        EXPECT_EQ(run.merges(8), "[[1,1,1,2]]") << "merges are copied";
        // Tables 7, 8 and 9 were handed out, so the next is 10; nine notes from 20 on leave 29 as
        // the next note id.
        EXPECT_EQ(run.content().next_table_id, 10);
        EXPECT_EQ(run.content().next_note_id, 29);
        expect_cells_settled(run.content());
    }
}

// A change before the region shifts it, one beyond it leaves it alone, and one that cuts through
// it drops the merge instead of resizing it. With the region on rows 2 to 3, a row inserted after
// row 1 moves it to row 3, one after row 2 would split it, and one after row 3 changes nothing.
// Columns follow the same rule.
TEST(HandEdits, MergesMoveWithRowsAndColumnsAndAChangeThroughOneDropsIt) {
    // Table 3 with rows 2 to 3 and columns 2 to 3 merged (notes 5, 7 and 8 go), then a change made
    // by the drafter or by the add-in through the host.
    const std::string merge = R"({"edit": "merge_cells", "table": 3, "row": 2, "column": 2, "rows": 2, "columns": 2})";
    using Op = std::function<int32_t(HostUnderTest&, KelMdl)>;
    auto add_row = [](int32_t after) -> Op {
        // Captures the row by value, because the returned operation runs long after add_row has
        // returned.
        return [after](HostUnderTest& t, KelMdl d) { return t.call("keldrw_add_table_row", d, 3, after, 1.0, 0); };
    };
    // Rows count from 1 here as in the script: deleting row 1 moves the merge from row 2 up to row
    // 1, while deleting row 2 or 3 takes away part of it.
    auto delete_row = [](int32_t row) -> Op {
        return [row](HostUnderTest& t, KelMdl d) { return t.call("keldrw_delete_table_row", d, 3, row, 0); };
    };
    struct Case {
        const char* edit;  // null: the host operation
        Op op;
        // Merges expected afterwards in the text form of HandRun::merges; "[]" means the merge was
        // dropped.
        const char* merged;
    } cases[] = {
        {R"({"edit": "insert_row", "table": 3, "after": 1})", nullptr, "[[3,2,2,2]]"},
        {R"({"edit": "insert_row", "table": 3, "after": 2})", nullptr, "[]"},
        {R"({"edit": "insert_row", "table": 3, "after": 3})", nullptr, "[[2,2,2,2]]"},
        {R"({"edit": "delete_row", "table": 3, "row": 1})", nullptr, "[[1,2,2,2]]"},
        {R"({"edit": "delete_row", "table": 3, "row": 3})", nullptr, "[]"},
        {R"({"edit": "insert_column", "table": 3, "after": 1})", nullptr, "[[2,3,2,2]]"},
        {R"({"edit": "insert_column", "table": 3, "after": 2})", nullptr, "[]"},
        {R"({"edit": "insert_column", "table": 3, "after": 3})", nullptr, "[[2,2,2,2]]"},
        {R"({"edit": "delete_column", "table": 3, "column": 1})", nullptr, "[[2,1,2,2]]"},
        {R"({"edit": "delete_column", "table": 3, "column": 2})", nullptr, "[]"},
        {nullptr, add_row(0), "[[3,2,2,2]]"},
        {nullptr, add_row(2), "[]"},
        {nullptr, delete_row(1), "[[1,2,2,2]]"},
        {nullptr, delete_row(2), "[]"},
        {nullptr, delete_row(3), "[]"},
    };
    for (const Case& c : cases) {
        // The merge is always the first step, so each change meets a region that is already
        // merged. A host operation is called later, once HandRun has played the script.
        std::vector<std::string> edits{merge};
        if (c.edit != nullptr) edits.push_back(c.edit);
        HandRun run(edits);
        ASSERT_EQ(run.t.host().script_failure(), "") << c.merged;
        // A null in the table makes an empty std::function, which tests as false, so this picks
        // the cases made through the host.
        if (c.op) {
            EXPECT_EQ(c.op(run.t, model_handle(run.t, "D")), KEL_TK_NO_ERROR) << c.merged;
        } else {
            // Checked for the drafter's edits only. A row added or deleted through the host can
            // leave the notes' cell hints stale, so the positions and hints need not agree there.
            expect_cells_settled(run.content());
        }
        EXPECT_EQ(run.merges(3), c.merged) << (c.edit != nullptr ? c.edit : "host operation");
        EXPECT_TRUE(run.t.host_misuse_free());
    }
}

TEST(HandEdits, TheHostAnswersACoveredCellAsEmptyAndRefusesToWriteItWithoutAnErrorLine) {
    // Uses the host without a script, as the merge in table 4 comes with the fixture's state.
    HostUnderTest t(hand_state);
    KelMdl d = model_handle(t, "D");
    // The host function takes the column before the row, the reverse of the script's usual
    // wording: write(2, 1) aims at row 1 column 2, as the transcript line below confirms.
    auto write = [&](int32_t column, int32_t row) {
        const kel_wchar* lines[] = {u"x"};
        return t.call("keldrw_write_cell_in_table", d, 4, column, row, 1, static_cast<const kel_wchar* const*>(lines));
    };
    EXPECT_EQ(t.call("keldrw_get_table_cell_note_id", d, 4, 1, 1), 10) << "the top-left cell holds the note";
    // The covered cell gives the same answer as an empty one, so the caller is not told of the
    // merge.
    EXPECT_EQ(t.call("keldrw_get_table_cell_note_id", d, 4, 1, 2), KEL_TK_E_NOT_FOUND);
    EXPECT_EQ(t.call("keldrw_count_table_cols", d, 4), 2) << "covered cells are still the table's";

    EXPECT_EQ(write(2, 1), KEL_TK_CANT_WRITE);
    EXPECT_EQ(t.transcript().back(), "table 4 row 1 column 2: not written, covered by the merged cell at row 1 column 1");
    // The refusal has to come before a note is made; otherwise a rejected write would still use up
    // an id.
    EXPECT_EQ(t.host().db.model_named("D")->content.next_note_id, 20) << "no note was made";
    EXPECT_EQ(t.call("keldrw_get_table_cell_note_id", d, 4, 1, 2), KEL_TK_E_NOT_FOUND);
    // Must stay ahead of the write outside the table further down, which does count as a misuse
    // and would make this check fail.
    EXPECT_TRUE(t.host_misuse_free()) << "the drafter merged the cell: no misuse of the add-in";

    EXPECT_EQ(write(1, 1), KEL_TK_NO_ERROR) << "the merged cell is written at its top-left cell";
    // Writing through the host puts a new note, 20, in the cell in place of 10, whereas typing by
    // hand rewrites note 10 and keeps its id.
    EXPECT_EQ(t.call("keldrw_get_table_cell_note_id", d, 4, 1, 1), 20);
    EXPECT_EQ(write(2, 2), KEL_TK_NO_ERROR);
    EXPECT_EQ(write(3, 1), KEL_TK_BAD_INPUTS) << "a cell out of the table is still a misuse";
    EXPECT_FALSE(t.host_misuse_free());
}

// The numbers at the edges are chosen to catch narrowing and overflow. 4294967299 is 2^32 + 3 and
// would turn into the existing table 3 if cut to 32 bits; 9223372036854775807 rows is the largest
// signed 64-bit value, so adding the start row to it would overflow. Messages must also repeat the
// number as it was given.
TEST(HandEdits, AnEditThatCannotBeMadeFailsTheRunNamingWhatIsWrongAndChangesNothing) {
    struct Case {
        const char* edit;
        const char* problem;
    } cases[] = {
        {R"({"edit": "insert_column", "table": 9, "after": 0})", "the drawing has no table 9"},
        {R"({"edit": "copy_table", "table": 4294967299, "to": [0, 0]})", "the drawing has no table 4294967299"},
        {R"({"edit": "insert_column", "table": 3, "after": 4})", "table 3 has no column 4 to insert after (it has 3)"},
        {R"({"edit": "insert_row", "table": 3, "after": -1})", "table 3 has no row -1 to insert after (it has 3)"},
        {R"({"edit": "delete_column", "table": 3, "column": 0})", "table 3 has no column 0 (it has 3)"},
        {R"({"edit": "delete_column", "table": 6, "column": 1})",
         "column 1 is the only column of table 6: a table keeps at least one"},
        {R"({"edit": "delete_row", "table": 3, "row": 4})", "table 3 has no row 4 (it has 3)"},
        {R"({"edit": "delete_row", "table": 6, "row": 1})",
         "row 1 is the only row of table 6: a table keeps at least one (delete the table)"},
        {R"({"edit": "type_cell", "table": 3, "row": 4, "column": 1, "text": "x"})",
         "table 3 has no cell at row 4 column 1 (it has 3 rows, 3 columns)"},
        {R"({"edit": "type_cell", "table": 4, "row": 1, "column": 2, "text": "x"})",
         "table 4 row 1 column 2 is covered by the merged cell at row 1 column 1"},
        {R"({"edit": "merge_cells", "table": 3, "row": 1, "column": 1, "rows": 1, "columns": 1})",
         "a merge takes at least two cells: 1 rows by 1 columns"},
        {R"({"edit": "merge_cells", "table": 3, "row": 3, "column": 1, "rows": 2, "columns": 1})",
         "the cells from row 3 column 1, 2 rows by 1 columns, run out of table 3 (it has 3 rows, 3 columns)"},
        {R"({"edit": "merge_cells", "table": 3, "row": 2, "column": 1, "rows": 9223372036854775807, "columns": 2})",
         "the cells from row 2 column 1, 9223372036854775807 rows by 2 columns, run out of table 3 (it has 3 rows, 3 columns)"},
        {R"({"edit": "merge_cells", "table": 4, "row": 1, "column": 2, "rows": 2, "columns": 1})",
         "the cells overlap the merged cell at row 1 column 1 of table 4"},
        {R"({"edit": "move_note", "note": 5, "to": [0, 0]})", "note 5 is in a cell of table 3: it moves with its table"},
        {R"({"edit": "move_note", "note": 99, "to": [0, 0]})", "the drawing has no note 99"},
    };
    for (const Case& c : cases) {
        // The fixture is loaded and written out again, so both sides of the later comparison have
        // the same form; the raw JSON of the fixture need not match what the database saves.
        const std::string before = kh::Database::from_json(hand_state).to_json().dump();
        HandRun run({c.edit});
        // The step is parsed and dumped again because the message quotes it in the library's
        // compact form with keys sorted, not in the spacing and order typed above.
        EXPECT_EQ(run.t.host().script_failure(), "script step 1 (" + json::parse(c.edit).dump() + "): " + c.problem);
        EXPECT_EQ(run.t.host().db.to_json().dump(), before) << "nothing changed: " << c.edit;
    }
    // A cell note whose cell the add-in moved down (its hint gone stale) does not pass for a label.
    HostUnderTest t(hand_state, json::parse(R"([{"edit": "move_note", "note": 8, "to": [0, 0]}, {"pick_point": [0, 0]}])"));
    // The new first row pushes note 8 from row 3 to row 4 while the edit is still waiting. The
    // refusal then shows that cell membership is not decided by the note's recorded row alone.
    ASSERT_EQ(t.call("keldrw_add_table_row", model_handle(t, "D"), 3, 0, 1.0, 0), KEL_TK_NO_ERROR);
    int32_t button = 0;
    double point[3];
    // This pick applies the waiting move, so the failure can be read only after it.
    t.call("KelMousePickGet", KEL_MOUSE_ANY_BUTTON, &button, static_cast<double*>(point));
    EXPECT_EQ(t.host().script_failure(), "script step 1 ({\"edit\":\"move_note\",\"note\":8,\"to\":[0,0]}): "
                                         "note 8 is in a cell of table 3: it moves with its table");
}

// These steps are wrong in form, which needs no drawing to notice: parse_script gets the step
// alone. Missing or unexpected fields, wrong types, sizes not above 0 and points without exactly
// two numbers are refused here, while a well-formed step naming an unknown table is refused only
// when played. 18446744073709551615 does not fit a signed 64-bit integer and so fails already at
// this stage.
TEST(HandEdits, MalformedStepsAreRefusedBeforeAnythingRuns) {
    struct Case {
        const char* step;
        const char* message;
    } cases[] = {
        {R"({"edit": "insert_column", "table": 3})", "insert_column takes \"table\", \"after\", and may take \"width\""},
        {R"({"edit": "insert_row", "table": 3, "after": 0, "width": 2})",
         "insert_row takes \"table\", \"after\", and may take \"height\""},
        {R"({"edit": "merge_cells", "table": 3, "row": 1, "column": 1, "rows": 2})",
         "merge_cells takes \"table\", \"row\", \"column\", \"rows\", \"columns\""},
        {R"({"edit": "insert_column", "table": 3, "after": "1"})", "\"after\" is an integer"},
        {R"({"edit": "merge_cells", "table": 3, "row": 1, "column": 1, "rows": 1.5, "columns": 1})",
         "\"rows\" is an integer"},
        {R"({"edit": "delete_row", "table": 18446744073709551615, "row": 1})", "\"table\" is an integer"},
        {R"({"edit": "insert_column", "table": 3, "after": 0, "width": 0})", "\"width\" is a number above 0"},
        {R"({"edit": "insert_row", "table": 3, "after": 0, "height": "1"})", "\"height\" is a number above 0"},
        {R"({"edit": "type_cell", "table": 3, "row": 1, "column": 1, "text": 5})", "\"text\" is a text"},
        {R"({"edit": "move_table", "table": 3, "to": [1]})", "\"to\" is [x, y]"},
        {R"({"edit": "copy_table", "table": 3, "to": [1, 2, 3]})", "\"to\" is [x, y]"},
        {R"({"edit": "move_note", "note": "9", "to": [1, 2]})", "\"note\" is a note id"},
    };
    for (const Case& c : cases) {
        try {
            kh::parse_script(json::array({json::parse(c.step)}));
            // Reached only if the parser accepted the step; without it a lost check would let the
            // case pass silently.
            ADD_FAILURE() << "accepted " << c.step;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "script step 1 (" + json::parse(c.step).dump() + "): " + c.message);
        }
    }
}

// Saving and loading must keep merges exactly, and loading checks them more strictly than a hand
// edit treats them: a hand merge deletes the notes it covers, but a stored merge that covers a
// note is refused.
TEST(HandEdits, MergesAreSavedAndLoadedWithTheDrawingAndABadOneIsRefusedNamingIt) {
    HandRun run({R"({"edit": "merge_cells", "table": 3, "row": 2, "column": 1, "rows": 2, "columns": 3})"});
    ASSERT_EQ(run.t.host().script_failure(), "");
    const std::string saved = run.t.host().db.to_json().dump();
    kh::Database again = kh::Database::from_json(json::parse(saved));
    // Compares the whole saved text, so anything else lost or altered on the way through would
    // show up as well.
    EXPECT_EQ(again.to_json().dump(), saved);
    EXPECT_EQ(kh::merges_to_json(*again.model_named("D")->content.table(3)).dump(), "[[2,1,2,3]]");
    EXPECT_EQ(kh::merges_to_json(*again.model_named("D")->content.table(4)).dump(), "[[1,1,1,2]]");
    // Position 2 in the list is table 6. A table without merges is saved with no "merged" key
    // instead of an empty list.
    EXPECT_FALSE(json::parse(saved)["models"][0]["tables"][2].contains("merged")) << "a table of no merges";

    // The first argument is a position in the fixture's list, not a table id: 0 is table 3 and 1
    // is table 4. It replaces that table's merges in a copy, so the shared fixture stays as it is
    // for the next case.
    auto with_merged = [](std::size_t table, const char* merged) {
        json state = hand_state;
        state["drawing"]["tables"][table]["merged"] = json::parse(merged);
        return state;
    };
    // Start of the messages about table 4, naming the model, the table and the key so that a bad
    // merge can be found in the file.
    const std::string at = "model \"D\" table 4.merged: ";
    struct Case {
        json state;
        std::string message;
    } cases[] = {
        {with_merged(1, "5"), at + "an array of [row, column, rows, columns] is expected"},
        {with_merged(1, "[[1, 1, 2]]"), at + "each merge is [row, column, rows, columns]"},
        {with_merged(1, "[[1, 1, 1, 1]]"),
         at + "the merge at row 1 column 1: rows and columns count from 1, and a merge takes at least two cells"},
        {with_merged(1, "[[0, 1, 1, 2]]"),
         at + "the merge at row 0 column 1: rows and columns count from 1, and a merge takes at least two cells"},
        {with_merged(1, "[[2, 1, 2, 1]]"), at + "the merge at row 2 column 1 runs out of the table"},
        {with_merged(1, "[[1, 1, 1, 2], [1, 2, 2, 1]]"), at + "the merge at row 1 column 2 overlaps another"},
        {with_merged(0, "[[1, 1, 1, 2]]"),
         "model \"D\" table 3.merged: the merge at row 1 column 1 covers row 1 column 2, which holds note 2"},
    };
    for (const Case& c : cases) {
        try {
            // Loading has to throw. In the overlap case, [1, 1, 1, 2] and [1, 2, 2, 1] both take
            // row 1 column 2, and the message names the second one.
            kh::Database::from_json(c.state);
            ADD_FAILURE() << "accepted " << c.message;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(HandEdits, TheViewsShowAMergedRegionAsOneCellWithTheTopLeftText) {
    // The hole chart's title row: "Hole Chart" (note 1) and "TOP" (note 2) in columns 2 and 3; its
    // item row: A1 at X 10.000 (note 9), Y 10.000 (note 10).
    kh::Database db = kh::Database::from_json(stored::state(stored::hole_chart()));
    kh::DrawingContent& c = db.current()->content;
    // Arguments after the content are table, row, column, rows and columns. An empty string means
    // the merge was made; otherwise the text would say why not.
    ASSERT_EQ(kh::merge_cells(c, 1, 1, 2, 1, 2), "");
    // The same region in the item row drops the Y value, note 10, which is what leaves the empty
    // field in the listing at the end.
    ASSERT_EQ(kh::merge_cells(c, 1, 3, 2, 1, 2), "");

    const std::string svg = kh::sheet_svg({db}, db.current());
    const auto grid = stored::with(stored::elements(svg, "rect"), "class", "grid");
    // The chart has 15 cells and each merge of two covers one, so 13 boxes remain.
    EXPECT_EQ(grid.size(), 15u - 2u) << "the covered cells have no box of their own";
    const auto boxes_at = [&](double x, double y) {
        std::vector<stored::Element> out;
        for (const auto& e : grid) {
            // The drawing's y axis points up and the SVG's points down, so the y of a box is the
            // negated drawing value: the title at y 200 is looked for at -200.
            if (e.number("x") == x && e.number("y") == -y) out.push_back(e);
        }
        return out;
    };
    const auto title = boxes_at(30, 200);
    // Exactly one box at the region's corner; the size checks below then show that it spans the
    // region and is not just the first column's own box.
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0].number("width"), 20) << "one box over columns 2 and 3";
    EXPECT_EQ(title[0].number("height"), 1);
    // Texts are found by the table and note ids they carry, so the check does not depend on where
    // the text is drawn.
    const auto cells = stored::with(stored::elements(svg, "text"), "data-table", "1");
    EXPECT_EQ(stored::with(cells, "data-note", "1").size(), 1u);
    EXPECT_TRUE(stored::with(cells, "data-note", "2").empty()) << "the covered cell's note is gone";

    const auto charts = kh::listing_charts({db}, db.current());
    ASSERT_EQ(charts.size(), 1u);
    // A covered cell still takes its place between commas, so 4.000 and 5 stay under their own
    // headings. Leaving the field out would shift them one column to the left.
    EXPECT_EQ(charts[0].second, "Hole No.,X,Y,\xe2\x8c\x80,DEPTH\r\nA1,10.000,,4.000,5\r\n")
        << "the covered cell is an empty field";
}

}  // namespace
