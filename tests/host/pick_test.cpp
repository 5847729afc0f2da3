// The user's picks and edits, played from the script: coordinate systems in views (inside
// components too), points, tables, cancels; highlighting and repaint; holes, tables and notes the
// user changes between commands; and steps that do not fit, named in the error.
#include <functional>
#include <string>
#include <vector>

#include "tests/host/solid_fixture.h"

namespace {

using namespace hosttest;

// The ids and names the cases below depend on: view 1 shows ASM, which holds NUT as component 7,
// and view 2 shows no model. CS0 belongs to the assembly itself and CS_NUT is reached through the
// component. Table 4 and notes 1 and 2 are there to be picked, highlighted or deleted.
const json assembly_state = json::parse(R"({
  "models": [
    { "name": "NUT", "type": "part",
      "csys": [ { "id": 3, "name": "CS_NUT", "origin": [0, 0, 0], "x": [1, 0, 0], "y": [0, 1, 0], "z": [0, 0, 1] } ] },
    { "name": "ASM", "type": "assembly",
      "csys": [ { "id": 5, "name": "CS0", "origin": [0, 0, 0], "x": [1, 0, 0], "y": [0, 1, 0], "z": [0, 0, 1] } ],
      "components": [ { "id": 7, "model": "NUT" } ] } ],
  "drawing": { "name": "ASM_DRW",
               "views": [ { "id": 1, "name": "TOP", "model": "ASM" }, { "id": 2, "name": "EMPTY" } ],
               "tables": [ { "id": 4, "corner": [20, 200, 0], "widths": [10], "heights": [1], "cells": [[1]] } ],
               "notes": [ { "id": 1, "lines": [[{ "text": "Hole Chart" }]] },
                          { "id": 2, "lines": [[{ "text": "A1" }]], "view": 1 } ] } })");

KelMdl handle(HostUnderTest& t, const char* name) { return model_handle(t, name); }

// Reads the handle straight from the database, as the expected value to compare with what the
// operations give. The view must exist in ASM_DRW, since the result of the lookup is used
// unchecked.
KelView view_handle(HostUnderTest& t, int32_t id) {
    return reinterpret_cast<KelView>(t.host().db.model_named("ASM_DRW")->view_by_id(id)->handle);
}

// The outputs are references so that a test can set them beforehand and see what the host wrote.
// The four optional arguments are passed as null.
int32_t select_csys(HostUnderTest& t, KelSelection*& selections, int32_t& count) {
    return t.call("KelSelect", "csys", 1, static_cast<void*>(nullptr), static_cast<void*>(nullptr),
                  static_cast<void*>(nullptr), static_cast<void*>(nullptr), &selections, &count);
}

// The cases come in pairs: a step may name the view, the coordinate system and the components by
// name or by id, and both forms must give the same item and the same transcript line, which uses
// names.
TEST(CsysPicks, ASelectionGivesItsViewItsComponentPathAndTheCsysOfTheModelHoldingIt) {
    struct Case {
        json step;
        const char* model;  // holding the csys
        int32_t csys;
        std::vector<int32_t> path;
        const char* line;
    } cases[] = {
        {{{"select", "csys"}, {"view", "TOP"}, {"csys", "CS0"}}, "ASM", 5, {}, "select csys \"CS0\" in view \"TOP\""},
        {{{"select", "csys"}, {"view", 1}, {"csys", 5}}, "ASM", 5, {}, "select csys \"CS0\" in view \"TOP\""},
        {{{"select", "csys"}, {"view", "TOP"}, {"csys", "CS_NUT"}, {"path", {"NUT"}}}, "NUT", 3, {7},
         "select csys \"CS_NUT\" in view \"TOP\", components \"NUT\""},
        {{{"select", "csys"}, {"view", "TOP"}, {"csys", 3}, {"path", {7}}}, "NUT", 3, {7},
         "select csys \"CS_NUT\" in view \"TOP\", components \"NUT\""},
    };
    for (const Case& c : cases) {
        // A new host for each case, with a script of one step, so that the step under test is the
        // one the selection consumes.
        HostUnderTest t(assembly_state, json::array({c.step}));
        KelSelection* selections = nullptr;
        int32_t count = -1;
        ASSERT_EQ(select_csys(t, selections, count), KEL_TK_NO_ERROR) << c.step.dump();
        ASSERT_EQ(count, 1);
        ASSERT_NE(selections, nullptr);
        KelModelitem item{};
        EXPECT_EQ(t.call("KelSelectionModelitemGet", selections[0], &item), KEL_TK_NO_ERROR);
        EXPECT_EQ(item.type, KEL_ITEM_CSYS);
        EXPECT_EQ(item.id, c.csys) << c.step.dump();
        // For CS_NUT the owner is NUT, the model that holds it, and not the ASM shown in the view.
        EXPECT_EQ(item.owner, handle(t, c.model)) << c.step.dump();
        KelView view = nullptr;
        EXPECT_EQ(t.call("KelSelectionViewGet", selections[0], &view), KEL_TK_NO_ERROR);
        EXPECT_EQ(view, view_handle(t, 1));
        KelAsmcomppath path;
        EXPECT_EQ(t.call("KelSelectionAsmcomppathGet", selections[0], &path), KEL_TK_NO_ERROR);
        // The path starts at the model of the view, so its owner is ASM in all cases. For CS0 the
        // path is empty; for CS_NUT it holds the single component id 7.
        EXPECT_EQ(path.owner, handle(t, "ASM"));
        // Ends the test on a wrong length, because the loop below would otherwise read ids the
        // host did not set.
        ASSERT_EQ(path.comp_id_count, static_cast<int32_t>(c.path.size())) << c.step.dump();
        for (std::size_t i = 0; i < c.path.size(); ++i) EXPECT_EQ(path.comp_ids[i], c.path[i]);
        EXPECT_EQ(t.transcript().back(), c.line);
        EXPECT_TRUE(t.host_misuse_free());
    }
}

// A cancelled KelSelect ends the selections of the one before it as well, so an add-in must finish
// with a selection before it asks again.
TEST(CsysPicks, ACancelAnswersUserAbortAndASelectionLivesUntilTheNextSelect) {
    HostUnderTest t(assembly_state, json::parse(R"([{"select": "csys", "view": "TOP", "csys": "CS0"},
                                                    {"select": "csys", "cancel": true}])"));
    KelSelection* selections = nullptr;
    int32_t count = 0;
    ASSERT_EQ(select_csys(t, selections, count), KEL_TK_NO_ERROR);
    // Copied out now, because the second call overwrites selections.
    KelSelection first = selections[0];
    EXPECT_EQ(select_csys(t, selections, count), KEL_TK_USER_ABORT);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(t.transcript().back(), "select csys: cancelled");
    // Checked before the stale selection is used, since that use is itself a misuse and would be
    // counted.
    EXPECT_TRUE(t.host_misuse_free());
    KelModelitem item{};
    EXPECT_EQ(t.call("KelSelectionModelitemGet", first, &item), KEL_TK_INVALID_PTR) << "the next KelSelect ended it";
}

// With nothing in the drawing to pick, the host answers as for a cancel and does not consult the
// script. The pick_point step is there to prove it: it would not fit either selection, and it is
// still available at the end.
TEST(Picks, ADrawingWithNothingToPickEndsTheSelectionWithoutAStep) {
    // Views of no model or of a model without coordinate systems, and no tables.
    HostUnderTest t(json::parse(R"({"models": [{"name": "BARE"}],
        "drawing": {"name": "D", "views": [{"name": "A"}, {"name": "B", "model": "BARE"}]}})"),
                    json::parse(R"([{"pick_point": [1, 2]}])"));
    KelSelection* selections = nullptr;
    int32_t count = -1;
    EXPECT_EQ(select_csys(t, selections, count), KEL_TK_USER_ABORT);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(t.transcript().back(), "select csys: nothing to select");
    KelSelectRecord* records = nullptr;
    // kel_select returns the number of items picked, so 0 means none and is not a status.
    EXPECT_EQ(t.call("kel_select", "dwg_table", 1, &records, 0, 0), 0);
    EXPECT_EQ(t.transcript().back(), "select table: nothing to select");
    int32_t b = 0;
    double p[3];
    // Had one of the selections taken the step, the script would be used up and this call would
    // fail.
    EXPECT_EQ(t.call("KelMousePickGet", KEL_MOUSE_ANY_BUTTON, &b, static_cast<double*>(p)), KEL_TK_NO_ERROR)
        << "the pick step is still the next one";
    EXPECT_EQ(t.host().script_failure(), "");
}

// Four steps are played in order, a pick followed by a cancel for points and then for tables.
TEST(Picks, PointsAndTablesArePickedOrCancelled) {
    HostUnderTest t(assembly_state, json::parse(R"([{"pick_point": [20.5, 200]}, {"pick_point": null},
                                                    {"select": "dwg_table", "table": 4},
                                                    {"select": "dwg_table", "table": null}])"));
    int32_t button = 0;
    // Preset to -1 so that the third coordinate is seen to be written: the script gives x and y,
    // and the host must set z to 0.
    double point[3] = {-1, -1, -1};
    EXPECT_EQ(t.call("KelMousePickGet", KEL_MOUSE_ANY_BUTTON, &button, static_cast<double*>(point)), KEL_TK_NO_ERROR);
    EXPECT_EQ(button, 1);
    EXPECT_EQ(point[0], 20.5);
    EXPECT_EQ(point[1], 200);
    EXPECT_EQ(point[2], 0);
    EXPECT_EQ(t.transcript().back(), "pick point (20.5, 200)");
    EXPECT_EQ(t.call("KelMousePickGet", KEL_MOUSE_ANY_BUTTON, &button, static_cast<double*>(point)), KEL_TK_USER_ABORT);
    EXPECT_EQ(t.transcript().back(), "pick point: cancelled");

    KelSelectRecord* records = nullptr;
    // Ends the test if there is not exactly one pick, as records[0] is read below.
    ASSERT_EQ(t.call("kel_select", "dwg_table", 1, &records, 0, 0), 1);
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(records[0].item_type, KEL_SELECT_TABLE);
    EXPECT_EQ(records[0].item_id, 4);
    EXPECT_EQ(records[0].following, 1) << "the pick's number: a record to highlight needs 0 set there";
    // The point of the pick is compared with the table's corner in the state, (20, 200, 0); the
    // script step gives no position.
    EXPECT_EQ(records[0].point[1], 200);
    EXPECT_EQ(t.transcript().back(), "select table 4");
    EXPECT_EQ(t.call("kel_select", "dwg_table", 1, &records, 0, 0), 0);
    EXPECT_EQ(t.transcript().back(), "select table: cancelled");
    EXPECT_TRUE(t.host_misuse_free());
}

// Highlighting something that no longer exists is an ordinary answer without a line, whereas an
// item type the host cannot highlight is a misuse. The rows cover the first kind and the record
// after the loop the second.
TEST(Picks, HighlightsLastUntilARepaint) {
    HostUnderTest t(assembly_state);
    struct Case {
        int32_t type, id;
        kel_status status;
        const char* line;  // null: none
    } cases[] = {
        {KEL_SELECT_TABLE, 4, KEL_TK_NO_ERROR, "highlight table 4"},
        {KEL_SELECT_NOTE, 2, KEL_TK_NO_ERROR, "highlight note 2"},
        {KEL_SELECT_TABLE, 5, KEL_TK_E_NOT_FOUND, nullptr},  // removed by the user
        {KEL_SELECT_NOTE, 9, KEL_TK_E_NOT_FOUND, nullptr},
    };
    for (const Case& c : cases) {
        // The members after the id are all zero, following included, as a record to be highlighted
        // needs; a record taken from a pick would carry the pick's number there.
        KelSelectRecord r{c.type, c.id, 0, 0, {0, 0, 0}};
        std::size_t before = t.transcript().size();
        EXPECT_EQ(t.call("kel_show_select", static_cast<const KelSelectRecord*>(&r), 1), c.status) << c.id;
        if (c.line != nullptr) {
            EXPECT_EQ(t.transcript().back(), c.line);
        } else {
            EXPECT_EQ(t.transcript().size(), before);
        }
    }
    // Two of the four rows name items that exist, and just those two were added.
    EXPECT_EQ(t.host().picks.highlighted.size(), 2u);
    EXPECT_EQ(t.call("KelWindowRepaint", -1), KEL_TK_NO_ERROR);
    EXPECT_EQ(t.transcript().back(), "repaint");
    EXPECT_TRUE(t.host().picks.highlighted.empty());
    // Must come before the record of type 23, which is meant to be reported as a misuse.
    EXPECT_TRUE(t.host_misuse_free());

    KelSelectRecord face{23, 4, 0, 0, {0, 0, 0}};
    EXPECT_EQ(t.call("kel_show_select", static_cast<const KelSelectRecord*>(&face), 1), KEL_TK_BAD_INPUTS);
    EXPECT_FALSE(t.host_misuse_free()) << "an item type the host does not highlight";
}

// When the script does not match the request, the add-in sees no more than a user who cancels:
// KEL_TK_USER_ABORT, or 0 from kel_select. The reason is kept in script_failure for the test to
// read.
TEST(Picks, AStepThatDoesNotFitFailsTheRunNamingIt) {
    using Ask = std::function<int32_t(HostUnderTest&)>;
    // The three requests are given one signature, so that a step can be paired in the table with a
    // request it does not fit.
    Ask csys = [](HostUnderTest& t) {
        KelSelection* s = nullptr;
        int32_t n = 0;
        return select_csys(t, s, n);
    };
    Ask point = [](HostUnderTest& t) {
        int32_t b = 0;
        double p[3];
        return t.call("KelMousePickGet", KEL_MOUSE_ANY_BUTTON, &b, static_cast<double*>(p));
    };
    Ask table = [](HostUnderTest& t) {
        KelSelectRecord* r = nullptr;
        return t.call("kel_select", "dwg_table", 1, &r, 0, 0);
    };
    // In the failure texts the keys of a step are in alphabetical order, because the step is
    // quoted as the JSON library prints it: "csys" comes before "select" although the step was
    // written the other way round.
    struct Case {
        const char* step;  // null: none
        Ask ask;
        int32_t status;
        const char* failure;
    } cases[] = {
        {R"({"pick_point": [1, 2]})", csys, KEL_TK_USER_ABORT,
         "script step 1 ({\"pick_point\":[1,2]}): the add-in asks to select a coordinate system"},
        {R"({"select": "csys", "view": "TOP", "csys": "CS9"})", csys, KEL_TK_USER_ABORT,
         "script step 1 ({\"csys\":\"CS9\",\"select\":\"csys\",\"view\":\"TOP\"}): \"ASM\" has no coordinate system \"CS9\""},
        {R"({"select": "csys", "view": "SIDE", "csys": "CS0"})", csys, KEL_TK_USER_ABORT,
         "script step 1 ({\"csys\":\"CS0\",\"select\":\"csys\",\"view\":\"SIDE\"}): the drawing has no view \"SIDE\""},
        {R"({"select": "csys", "view": "EMPTY", "csys": "CS0"})", csys, KEL_TK_USER_ABORT,
         "script step 1 ({\"csys\":\"CS0\",\"select\":\"csys\",\"view\":\"EMPTY\"}): view \"EMPTY\" shows no model"},
        {R"({"select": "csys", "view": "TOP", "csys": "CS0", "path": ["BOLT"]})", csys, KEL_TK_USER_ABORT,
         "script step 1 ({\"csys\":\"CS0\",\"path\":[\"BOLT\"],\"select\":\"csys\",\"view\":\"TOP\"}): \"ASM\" has no component \"BOLT\""},
        {R"({"select": "csys", "cancel": true})", point, KEL_TK_USER_ABORT,
         "script step 1 ({\"cancel\":true,\"select\":\"csys\"}): the add-in asks for a point"},
        {R"({"select": "dwg_table", "table": 9})", table, 0, "script step 1 ({\"select\":\"dwg_table\",\"table\":9}): the drawing has no table 9"},
        {R"({"select": "csys", "cancel": true})", table, 0,
         "script step 1 ({\"cancel\":true,\"select\":\"csys\"}): the add-in asks to select a drawing table"},
        {nullptr, point, KEL_TK_USER_ABORT, "script ended after 0 steps: the add-in asks for a point"},
    };
    for (const Case& c : cases) {
        // A null step gives an empty script, for which the message reports 0 steps and quotes
        // none.
        json script = c.step != nullptr ? json::array({json::parse(c.step)}) : json::array();
        HostUnderTest t(assembly_state, script);
        EXPECT_EQ(c.ask(t), c.status) << c.failure;
        EXPECT_EQ(t.host().script_failure(), c.failure);
        // Asked a second time with the run already failed: the answer must stay the same, so that
        // the add-in can unwind through its normal cancel path.
        EXPECT_EQ(c.ask(t), c.status) << "after the error the user leaves every request";
    }
}

// These steps are wrong in form whatever the drawing holds, so parse_script refuses them by itself
// and no host is made. Steps that are well formed but name something absent fail later, when they
// are played.
TEST(Picks, MalformedPickStepsAreRefusedBeforeAnythingRuns) {
    struct Case {
        const char* step;
        const char* message;
    } cases[] = {
        {R"({"select": "edge"})", "\"select\" is \"csys\" or \"dwg_table\""},
        {R"({"select": "csys", "view": "TOP"})", "select csys takes \"view\" and \"csys\", and may take \"path\""},
        {R"({"select": "csys", "cancel": false})", "a cancelled selection is {\"select\": \"csys\", \"cancel\": true}"},
        {R"({"select": "dwg_table", "table": "3"})", "select dwg_table takes \"table\": an id, or null to pick nothing"},
        {R"({"pick_point": [1]})", "pick_point takes [x, y] or null"},
        {R"({"edit": "move_hole", "model": "PLATE", "feature": 10})", "move_hole takes \"model\", \"feature\", \"by\""},
        {R"({"edit": "set_diameter", "model": "PLATE", "feature": 10, "diameter": "8"})", "\"diameter\" is a number"},
    };
    for (const Case& c : cases) {
        // parse_script reports by throwing, so coming past the call means that the step was
        // accepted and the case has failed.
        try {
            kh::parse_script(json::array({json::parse(c.step)}));
            ADD_FAILURE() << "accepted " << c.step;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "script step 1 (" + json::parse(c.step).dump() + "): " + c.message);
        }
    }
}

// An edit step is applied when the host next needs the user: here at the pick after it.
void play_edit(HostUnderTest& t) {
    // The script must have a pick_point behind its edits, or the request itself would fail. The
    // status is ignored because the callers look at script_failure and the database.
    int32_t b = 0;
    double p[3];
    t.call("KelMousePickGet", KEL_MOUSE_ANY_BUTTON, &b, static_cast<double*>(p));
}

// Plays one edit per case on a fresh plate and checks the solid twice, directly and after a round
// trip through JSON.
TEST(Edits, TheUserChangesHolesBetweenCommands) {
    // Two results need a calculation. Moving hole 10 by (1, -2, 0) puts an axis end at (11, 18,
    // 10), so it was at (10, 20, 10) before. The added hole 50 gives no id for its axis, which is
    // expected under the next number, 51, just as hole 10 has axis 11.
    struct Case {
        const char* edit;
        const char* line;
        std::function<void(const kh::Solid&)> check;
    } cases[] = {
        {R"({"edit": "add_hole", "model": "PLATE", "feature": {"id": 50, "type": 911, "diameter": 4, "placement": 40,
             "axes": [{"ends": [[5, 5, 10], [5, 5, 0]]}]}})",
         "edit add hole 50 to \"PLATE\"",
         [](const kh::Solid& s) {
             // An ASSERT in a lambda leaves the lambda alone, not the test, so the second check
             // below still runs.
             ASSERT_NE(s.feature(50), nullptr);
             EXPECT_NE(s.axis(51), nullptr);
         }},
        {R"({"edit": "move_hole", "model": "PLATE", "feature": 10, "by": [1, -2, 0]})",
         "edit move hole 10 of \"PLATE\" by (1, -2, 0)",
         [](const kh::Solid& s) { EXPECT_EQ(s.axis(11)->end1, (kh::Vec3{11, 18, 10})); }},
        {R"({"edit": "remove_hole", "model": "PLATE", "feature": 10})", "edit remove hole 10 from \"PLATE\"",
         [](const kh::Solid& s) {
             // Removing a hole takes its axis with it; an axis left behind would still be offered
             // to the add-in.
             EXPECT_EQ(s.feature(10), nullptr);
             EXPECT_EQ(s.axis(11), nullptr);
         }},
        {R"({"edit": "suppress", "model": "PLATE", "feature": 20})", "edit suppress feature 20 of \"PLATE\"",
         [](const kh::Solid& s) { EXPECT_NE(s.feature(20)->status, 0); }},
        {R"({"edit": "set_diameter", "model": "PLATE", "feature": 10, "diameter": 8})",
         "edit diameter of hole 10 of \"PLATE\": 8",
         [](const kh::Solid& s) { EXPECT_EQ(s.feature(10)->elements.at(kh::diameter_path).real, 8.0); }},
        {R"({"edit": "set_param", "model": "PLATE", "feature": 10, "param": "DEPTH", "value": 7.5})",
         "edit parameter \"DEPTH\" of feature 10 of \"PLATE\": 7.5",
         [](const kh::Solid& s) { EXPECT_EQ(s.feature(10)->params.at(u"DEPTH"), 7.5); }},
    };
    for (const Case& c : cases) {
        HostUnderTest t(plate_state, json::array({json::parse(c.edit), {{"pick_point", {1, 2}}}}));
        play_edit(t);
        EXPECT_EQ(t.host().script_failure(), "");
        EXPECT_TRUE(t.transcript_has(c.line)) << c.line;
        const kh::Model& plate = *t.host().db.model_named("PLATE");
        c.check(plate.solid);
        // The edit is the model's now: the drawing file keeps it.
        kh::Database again = kh::Database::from_json(json::parse(t.host().db.to_json().dump()));
        // The second database is built from printed text and shares nothing with the first, so an
        // edit that to_json leaves out would show up here.
        c.check(again.model_named("PLATE")->solid);
    }
}

// All three edits stand in front of a single pick, so one request plays them in order before it
// takes the point.
TEST(Edits, TheUserDeletesTablesAndNotesOfTheDrawing) {
    HostUnderTest t(assembly_state, json::parse(R"([{"edit": "delete_note", "note": 1},
        {"edit": "delete_table", "table": 4}, {"edit": "delete_note", "note": 2}, {"pick_point": [0, 0]}])"));
    play_edit(t);
    EXPECT_EQ(t.host().script_failure(), "");
    const kh::DrawingContent& c = t.host().db.model_named("ASM_DRW")->content;
    EXPECT_TRUE(c.tables.empty());
    EXPECT_TRUE(c.notes.empty());
    for (const char* line : {"edit delete note 1", "edit delete table 4", "edit delete note 2"}) {
        EXPECT_TRUE(t.transcript_has(line)) << line;
    }
}

// A failed edit must change nothing: the database is compared as printed JSON before and after.
// The failure names the step, and the pick behind it does not hide it.
TEST(Edits, AnEditThatCannotBeMadeFailsTheRunNamingTheStep) {
    struct Case {
        const char* edit;
        const char* problem;
    } cases[] = {
        {R"({"edit": "remove_hole", "model": "PLATE", "feature": 20})", "feature 20 of \"PLATE\" is not a hole"},
        {R"({"edit": "suppress", "model": "PLATE", "feature": 99})",
         "\"PLATE\" has no feature 99 of its own (a copy of a pattern goes with its pattern)"},
        {R"({"edit": "suppress", "model": "PLATE_DRW", "feature": 10})", "there is no part or assembly \"PLATE_DRW\""},
        {R"({"edit": "add_hole", "model": "PLATE", "feature": {"id": 10, "type": 911}})", nullptr},
        {R"({"edit": "delete_table", "table": 1})", "the drawing has no table 1"},
        {R"({"edit": "delete_note", "note": 3})", "the drawing has no note 3"},
    };
    // The case without a problem text adds a hole under id 10, which the plate already uses; for
    // it the test checks that the failure names the step and leaves the wording open.
    for (const Case& c : cases) {
        HostUnderTest t(plate_state, json::array({json::parse(c.edit), {{"pick_point", {1, 2}}}}));
        std::string before = t.host().db.to_json().dump();
        play_edit(t);
        std::string prefix = "script step 1 (" + json::parse(c.edit).dump() + "): ";
        // rfind with position 0 can match at the very start alone, so a result of 0 means that the
        // text begins with the prefix.
        EXPECT_EQ(t.host().script_failure().rfind(prefix, 0), 0u) << t.host().script_failure();
        if (c.problem != nullptr) {
            EXPECT_EQ(t.host().script_failure(), prefix + c.problem);
        }
        EXPECT_EQ(t.host().db.to_json().dump(), before) << "nothing changed: " << c.edit;
    }
}

}  // namespace
