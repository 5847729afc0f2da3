// Solids as the scenario and the drawing file give them: references checked where they are made,
// patterns expanded, components placed, and the file written back as it was read.
#include <string>

#include "host/session.h"
#include "tests/host/solid_fixture.h"

namespace {

using namespace hosttest;

// Turns both outcomes of loading a state into one string, so a test compares a single value and a
// failure prints the message that came instead. Only a ScenarioError counts as a refusal; an
// exception of another type passes through and fails the calling test.
std::string refusal(const json& state) {
    try {
        kelmar::Session::from_json(state.dump());
    } catch (const kelmar::ScenarioError& e) {
        return e.what();
    }
    // Stands for a load that threw nothing, so a case that expects a refusal fails with this text
    // beside the message it wanted.
    return "(accepted)";
}

// Each message is compared whole, so the path to the offending field is pinned along with the
// reason. The ids in the pattern case follow from the numbering: feature 12 has one axis without
// an id, which takes 13, so copy 1 starts at 14, where a feature already stands. In the axis and
// datum point case the two ids belong to different features of one model, and still collide.
TEST(SolidReferences, SomethingMissingOrTakenIsRefusedWhereItIsNamed) {
    // The models of each case; "P" is a part with one surface, 40.
    struct Case {
        const char* what;
        // The JSON text of the "models" array alone; the loop wraps it into a whole state.
        const char* models;
        std::string message;
    } cases[] = {
        {"placement on a surface that is not there",
         R"([{"name": "P", "surfaces": [{"id": 40, "normal": [0, 0, 1]}],
              "features": [{"id": 10, "type": 911, "placement": 99}]}])",
         R"(model "P" feature 10.placement: the model has no surface 99)"},
        {"selection element of a surface that is not there",
         R"([{"name": "P", "surfaces": [{"id": 40, "normal": [0, 0, 1]}],
              "features": [{"id": 10, "type": 911, "elements": {"1340/1341": {"type": 6, "value": 41}}}]}])",
         R"(model "P" feature 10.elements.1340/1341: the model has no surface 41)"},
        {"view of an unknown model",
         R"([{"name": "D", "type": "drawing", "views": [{"id": 1, "name": "TOP", "model": "NOPE"}]}])",
         R"(model "D" view "TOP".model: no model "NOPE")"},
        {"view of a drawing",
         R"([{"name": "D", "type": "drawing", "views": [{"id": 1, "name": "TOP", "model": "D"}]}])",
         R"(model "D" view "TOP".model: "D" is a drawing, not a solid)"},
        {"coordinate system of an unknown feature", R"([{"name": "P", "csys": [{"id": 5, "feature": 77}]}])",
         R"(model "P" coordinate system 5.feature: the model has no feature 77)"},
        {"coordinate system of an axis, not a feature",
         R"([{"name": "P", "features": [{"id": 30, "type": 926, "axes": [{"id": 31, "ends": [[0, 0, 0], [0, 0, 1]]}]}],
              "csys": [{"id": 5, "feature": 31}]}])",
         R"(model "P" coordinate system 5.feature: the model has no feature 31)"},
        {"component of an unknown model",
         R"([{"name": "A", "type": "assembly", "components": [{"id": 7, "model": "GONE"}]}])",
         R"(model "A" component 7.model: no model "GONE")"},
        {"an assembly inside itself",
         R"([{"name": "A", "type": "assembly", "components": [{"id": 7, "model": "B"}]},
             {"name": "B", "type": "assembly", "components": [{"id": 8, "model": "A"}]}])",
         R"(model "B" component 8.model: "A" contains "B": an assembly cannot contain itself)"},
        {"components of a part", R"([{"name": "P", "components": [{"id": 7, "model": "P"}]}])",
         R"(model "P": only an assembly has components)"},
        {"features of a drawing", R"([{"name": "D", "type": "drawing", "features": []}])",
         R"(model "D": a drawing has no features: its views show models that do)"},
        {"a feature id taken by a coordinate system",
         R"([{"name": "P", "features": [{"id": 10, "type": 926}], "csys": [{"id": 10}]}])",
         R"(model "P" coordinate system 10: id 10 is already the id of feature 10)"},
        {"an axis id taken by a datum point",
         R"([{"name": "P", "features": [
              {"id": 10, "type": 926, "axes": [{"id": 11, "ends": [[0, 0, 0], [0, 0, 1]]}]},
              {"id": 20, "type": 931, "points": [{"id": 11, "at": [0, 0, 0]}]}]}])",
         R"(model "P" feature 20.points[0]: id 11 is already the id of axis 11 of feature 10)"},
        {"a pattern copy on an id in use",
         R"([{"name": "P", "features": [
              {"id": 14, "type": 931},
              {"id": 12, "type": 926, "axes": [{"ends": [[0, 0, 0], [0, 0, 1]]}], "pattern": {"count": 2, "pitch": [5, 0, 0]}}]}])",
         R"(model "P" feature 12 (pattern copy 1): id 14 is already the id of feature 14)"},
        {"a second surface with an id",
         R"([{"name": "P", "surfaces": [{"id": 40, "normal": [0, 0, 1]}, {"id": 40, "normal": [0, 0, 1]}]}])",
         R"(model "P" surface 40: a second surface with that id)"},
        {"a misspelt field", R"([{"name": "P", "features": [{"id": 10, "type": 911, "diameters": 3}]}])",
         R"(model "P".features[0]: unknown field "diameters")"},
        {"a pointer element value",
         R"([{"name": "P", "features": [{"id": 10, "type": 911, "elements": {"1/2": {"type": 3, "value": 0}}}]}])",
         R"(model "P" feature 10.elements.1/2.type: value types 1 (int), 2 (double), 4 (string), 5 (wide string), 6 (selection) or 8 (boolean) are known)"},
        {"an element path that is not ids",
         R"([{"name": "P", "features": [{"id": 10, "type": 911, "elements": {"1671.82": {"type": 2, "value": 1}}}]}])",
         R"(model "P" feature 10.elements.1671.82: the path "1671.82" is not element ids joined by /)"},
        {"a view orientation of no known name",
         R"([{"name": "P"}, {"name": "D", "type": "drawing",
              "views": [{"id": 1, "name": "V", "model": "P", "orientation": "left"}]}])",
         R"(model "D" view "V".orientation: "top", "front", "right" or 3 rows of 3 numbers are expected)"},
    };
    for (const Case& c : cases) {
        // The case text is parsed before refusal() is entered, outside its try block, so a typo in
        // the JSON of a case ends the test with a parse error and is not taken for a refusal.
        // EXPECT lets the remaining cases run after a mismatch.
        EXPECT_EQ(refusal({{"models", json::parse(c.models)}}), c.message) << c.what;
    }
}

// The drawing names A and A names P, each ahead of its definition, so a model name cannot be
// judged unknown while the list is still being read in order.
TEST(SolidReferences, AModelMayBeShownOrPlacedBeforeItIsDefined) {
    json state = {{"models", json::parse(R"([
        {"name": "D", "type": "drawing", "views": [{"id": 1, "name": "TOP", "model": "A"}]},
        {"name": "A", "type": "assembly", "components": [{"id": 7, "model": "P"}]},
        {"name": "P"}])")}};
    EXPECT_EQ(refusal(state), "(accepted)");
}

TEST(Patterns, CopiesTakeConsecutiveIdsAndMoveByThePitch) {
    // The axis and the point carry no ids, so they are numbered on from their feature: 101 and 102
    // after 100. The pitch has two nonzero parts of different sign, which shows up a swapped or
    // dropped coordinate.
    json state = {{"models", json::parse(R"([{"name": "P", "surfaces": [{"id": 40, "normal": [0, 0, 1]}],
        "features": [{"id": 100, "type": 911, "diameter": 3, "placement": 40,
                      "axes": [{"name": "A", "ends": [[1, 2, 0], [1, 2, -5]]}], "points": [{"at": [0, 0, 1]}],
                      "pattern": {"count": 3, "pitch": [5, -1, 0]}}]}])")}};
    kh::Database db = kh::Database::from_json(state);
    const kh::Solid& s = db.model_named("P")->solid;
    // Has to stop the test on a mismatch, since the loop indexes three features.
    ASSERT_EQ(s.features.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        const kh::Feature& f = s.features[static_cast<std::size_t>(k)];
        SCOPED_TRACE("copy " + std::to_string(k));
        // One copy takes three ids: the feature, its axis, its point.
        EXPECT_EQ(f.id, 100 + 3 * k);
        ASSERT_EQ(f.axes.size(), 1u);
        EXPECT_EQ(f.axes[0].id, 101 + 3 * k);
        EXPECT_EQ(f.axes[0].name, u"A");
        // Copy 0 stays where the file puts it and copy k moves by k times the pitch: for k = 2 the
        // first end (1, 2, 0) becomes (11, 0, 0).
        EXPECT_EQ(f.axes[0].end1, (kh::Vec3{1.0 + 5 * k, 2.0 - k, 0}));
        EXPECT_EQ(f.axes[0].end2, (kh::Vec3{1.0 + 5 * k, 2.0 - k, -5}));
        ASSERT_EQ(f.points.size(), 1u);
        EXPECT_EQ(f.points[0].id, 102 + 3 * k);
        EXPECT_EQ(f.points[0].at, (kh::Vec3{5.0 * k, -1.0 * k, 1}));
        // The plain fields "diameter" and "placement" are read back through element paths here,
        // for the copies as well as the first feature. The hole type was not given, so its default
        // must have been filled in.
        EXPECT_EQ(f.elements.at(kh::diameter_path).real, 3.0);
        EXPECT_EQ(f.elements.at(kh::placement_path).integer, 40);
        EXPECT_EQ(f.elements.at(kh::hole_type_path).integer, kh::default_hole_type);
        // Compares addresses: looking up an axis by id must lead to the very axis held in the
        // feature, also for the ids given to copies.
        EXPECT_EQ(s.axis(101 + 3 * k), &f.axes[0]);
    }
    EXPECT_EQ(db.to_json()["models"][0]["features"].size(), 1u) << "the file keeps the pattern as one feature";
}

// The matrices act on row vectors, with the move in the fourth row. The inner transform has to
// come first: (1, 0, 0) becomes (0, 1, 5) in SUB and (100, 1, 5) in ASM, while the opposite order
// would give (0, 101, 5).
TEST(Components, AnItemDownAComponentPathIsPlacedThroughEachTransform) {
    json state = {{"models", json::parse(R"([
        {"name": "ASM", "type": "assembly",
         "components": [{"id": 7, "model": "SUB", "transform": [[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [100, 0, 0, 1]]}]},
        {"name": "SUB", "type": "assembly",
         "components": [{"id": 8, "model": "P", "transform": [[0, 1, 0, 0], [-1, 0, 0, 0], [0, 0, 1, 0], [0, 0, 5, 1]]}]},
        {"name": "P"}])")}};
    kh::Database db = kh::Database::from_json(state);
    const kh::Model& asm_model = *db.model_named("ASM");
    kh::Matrix4 to_top{};
    // The path runs from the top down: 7 is looked up in ASM, then 8 in the model that 7 places.
    // The combined transform comes back in to_top.
    const kh::Model* inner = db.component_model(asm_model, {7, 8}, to_top);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->name, "P");
    // (1, 0, 0) in P: turned a quarter about Z and lifted in SUB, then moved along X in ASM.
    EXPECT_EQ(kh::transform_point({1, 0, 0}, to_top), (kh::Vec3{100, 1, 5}));
    // An empty path means the starting model itself.
    EXPECT_EQ(db.component_model(asm_model, {}, to_top), &asm_model);
    EXPECT_EQ(db.component_model(asm_model, {8}, to_top), nullptr) << "8 is a component of SUB, not of ASM";
}

TEST(DrawingFile, SolidsAndViewPlacementsAreWrittenBackAsRead) {
    // A copy, because plate_state is shared by the tests and const. Its models keep their places,
    // PLATE at 0 and PLATE_DRW at 1, which the indexes below rely on.
    json state = plate_state;
    state["models"].push_back(json::parse(R"({"name": "ASM", "type": "assembly",
        "components": [{"id": 7, "model": "PLATE", "transform": [[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]}]})"));
    // With its one axis each copy takes two ids, so four copies fill 50 to 57, which nothing else
    // in PLATE uses.
    state["models"][0]["features"].push_back(json::parse(R"({"id": 50, "type": 911, "placement": 40,
        "axes": [{"ends": [[0, 0, 0], [0, 0, -1]]}], "elements": {"1671/1672": {"type": 2, "value": 16.0}},
        "pattern": {"count": 4, "pitch": [0, 3, 0]}})"));
    state["models"][1]["views"].push_back(
        json::parse(R"({"id": 2, "name": "SIDE", "model": "ASM", "orientation": "right", "note": "kept"})"));
    state["models"][1]["views"].push_back(json::parse(
        R"({"id": 3, "name": "TILT", "model": "PLATE", "orientation": [[0, 1, 0], [-1, 0, 0], [0, 0, 1]]})"));
    auto session = kelmar::Session::from_json(state.dump());
    json written = json::parse(session.drawing_json());
    // Models are matched by name, so their order in the written file is not checked. Only the keys
    // of the input are looked up, so an added key at the top of a model passes, but each value is
    // compared whole, and an addition or loss deeper down fails.
    for (const json& m : state["models"]) {
        const json* out = nullptr;
        for (const json& w : written["models"]) {
            if (w["name"] == m["name"]) out = &w;
        }
        ASSERT_NE(out, nullptr) << m["name"];
        for (auto it = m.begin(); it != m.end(); ++it) {
            EXPECT_EQ((*out)[it.key()], *it) << m["name"] << "." << it.key();
        }
    }
    // Reading the written file and writing it again must give the same text, which also covers
    // whatever the writer added that the loop above does not look at.
    auto again = kelmar::Session::from_json(session.drawing_json());
    EXPECT_EQ(again.drawing_json(), session.drawing_json());
}

}  // namespace
