// The drawing file: the whole state saves and loads with nothing lost; bad states and scenarios are
// refused with a message that names the field.
#include <array>
#include <cmath>
#include <limits>

#include "host/session.h"
#include "host/src/core/json_fields.h"
#include "tests/host/host_test_util.h"

namespace {

using namespace hosttest;

// Turns JSON into a kh::Database or a kelmar::Session and checks either what is written back or
// the text of the exception. The database tests pass json values and expect std::runtime_error;
// the session tests pass raw text, which need not even be JSON, and expect kelmar::ScenarioError.
// Refusals are laid out as tables of cases, where getting past the loading call is itself the
// failure. No session is run here, so whatever is refused is refused while loading.
TEST(DrawingFile, StateSurvivesSaveAndLoad) {
    // Two ways of giving models are mixed: the list under "models" and a single one under
    // "drawing". Slot "H" has no id while next_slot_id is 12, so it is expected to come out as 12;
    // "EMPTY" has neither type nor value.
    json state = {
        {"models",
         {{{"name", "PLATE"}, {"type", "part"}, {"material", {{"name", "STEEL"}}}},
          {{"name", "ASM"}, {"type", "assembly"}}}},
        {"drawing",
         {{"name", "PLATE_DRW"},
          {"views", {{{"id", 3}, {"name", "TOP"}, {"model", "PLATE"}, {"scale", 0.5}, {"origin", {100, 150}}}}},
          {"next_view_id", 9},
          {"extdata",
           {{{"class", "HOLETABLE"},
             {"next_slot_id", 12},
             {"slots",
              {{{"name", "NL"}, {"id", 2}, {"type", 1}, {"value", -3}},
               {{"name", "H"}, {"type", 2}, {"value", 0.1}},
               {{"name", "DSN"}, {"id", 5}, {"type", 3}, {"value", "0 3 -1.000000 -1 1 -1 \u00e9"}},
               {{"name", "EMPTY"}, {"id", 6}}}}}}}}},
        {"current", "PLATE_DRW"}};
    kh::Database db = kh::Database::from_json(state);
    // Values JSON cannot write as numbers or strings.
    kh::Model* drw = db.model_named("PLATE_DRW");
    // Fatal, because the next lines write through the pointer.
    ASSERT_NE(drw, nullptr);
    // Slots added straight to the vector get no id from the counter, so 20 and 21 are written out
    // by hand. Type 2 is checked through double_value and type 3 through text_value.
    drw->classes[0].slots.push_back({u"NAN", 20, 2, 0, std::numeric_limits<double>::quiet_NaN(), u""});
    // 0xD800 is half of a surrogate pair, so this text has no valid UTF-8 form and must be saved
    // in some other way. The z also ends the hex escape, as it is not a hex digit.
    drw->classes[0].slots.push_back({u"LONE", 21, 3, 0, 0.0, std::u16string(u"a\xD800z")});
    // Keeps the counter above the highest id in use, 21.
    drw->classes[0].next_slot_id = 22;

    // Saved texts are compared rather than states, since a NaN is unequal even to itself.
    // Something lost in the first save would be missing from both texts, which is why single
    // fields are checked afterwards.
    std::string saved = db.to_json().dump();
    kh::Database again = kh::Database::from_json(json::parse(saved));
    EXPECT_EQ(again.to_json().dump(), saved);

    kh::Model* d = again.model_named("PLATE_DRW");
    ASSERT_NE(d, nullptr);
    // Compares addresses: the current model must be the one inside the reloaded database, found
    // again from its name.
    EXPECT_EQ(again.current(), d);
    // Working the counter out again from the highest view id, 3, would give 4; 9 shows that the
    // saved value was used.
    EXPECT_EQ(d->next_view_id, 9);
    ASSERT_EQ(d->views.size(), 1u);
    EXPECT_EQ(d->views[0].scale, 0.5);
    EXPECT_EQ(d->views[0].origin, (std::array<double, 2>{100, 150}));
    const kh::ExtClass& c = d->classes.at(0);
    EXPECT_EQ(c.next_slot_id, 22);
    EXPECT_EQ(c.slots[1].id, 12) << "a slot without an id took the next one";
    // An exact comparison: 0.1 has no finite binary form, so the saved digits must be enough to
    // give back the same double.
    EXPECT_EQ(c.slots[1].double_value, 0.1);
    EXPECT_EQ(c.slots[2].text_value, u"0 3 -1.000000 -1 1 -1 \u00e9");
    // No type and no value is a legal slot of type 0, whereas a value without a type is refused in
    // the next test.
    EXPECT_EQ(c.slots[3].type, 0);
    EXPECT_TRUE(std::isnan(c.slots[4].double_value));
    EXPECT_EQ(c.slots[5].text_value, std::u16string(u"a\xD800z"));
    EXPECT_EQ(again.model_named("PLATE")->extra["material"]["name"], "STEEL") << "fields not modelled yet are kept";
}

// Each state carries one mistake, and the message is compared whole, so the path to the field
// counts as much as the reason: model, then view or class, then slot, then the field.
TEST(DrawingFile, BadStatesAreRefusedNamingTheField) {
    struct Case {
        json state;
        const char* message;
    } cases[] = {
        {{{"models", {{{"name", "A"}}, {{"name", "A"}}}}}, "model \"A\": a second model of that name"},
        {{{"models", {{{"name", "A"}, {"type", "sheet"}}}}}, "model \"A\".type: \"part\", \"assembly\" or \"drawing\" is expected"},
        {{{"models", {{{"name", "A"}, {"views", json::array()}}}}}, "model \"A\": only a drawing has views"},
        {{{"drawing", {{"name", "D"}, {"views", {{{"id", 1}, {"name", "X"}}, {{"id", 1}, {"name", "Y"}}}}}}},
         "model \"D\" view \"Y\".id: a second view with that id"},
        {{{"drawing", {{"name", "D"}, {"views", {{{"id", -1}, {"name", "X"}}}}}}}, "model \"D\" view \"X\".id: view ids are positive"},
        {{{"drawing", {{"name", "D"}, {"extdata", {{{"class", "C"}, {"slots", {{{"name", "S"}, {"value", 1}}}}}}}}}},
         "model \"D\" class \"C\" slot \"S\": a value without a type"},
        {{{"drawing", {{"name", "D"}, {"extdata", {{{"class", "C"}, {"slots", {{{"name", "S"}, {"type", 1}, {"value", "x"}}}}}}}}}},
         "model \"D\" class \"C\" slot \"S\".value: an integer is expected"},
        {{{"current", "NOPE"}}, "current: no model \"NOPE\""},
    };
    for (const Case& c : cases) {
        try {
            kh::Database::from_json(c.state);
            // Records a failure without throwing, so the handler below does not run and the
            // remaining cases are still tried.
            ADD_FAILURE() << "accepted " << c.state.dump();
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(Scenarios, MalformedScenariosAreRefusedBeforeAnythingRuns) {
    struct Case {
        // Raw text rather than json, so that a lone brace can be a case.
        const char* text;
        // Null where the refusal matters but its wording is left open; otherwise the whole
        // message.
        const char* message;
    } cases[] = {
        {"{", nullptr},
        {R"({"scrpit": []})", "scenario: unknown field \"scrpit\""},
        {R"({"script": [{"menu": "Hole Table"}]})", nullptr},
        {R"({"script": [{"edit": "explode"}]})", "script step 1 ({\"edit\":\"explode\"}): unknown edit \"explode\""},
        {R"({"faults": [{"op": "KelNope", "call": 1, "status": -1}]})", "faults: the host has no operation \"KelNope\""},
        {R"({"faults": [{"op": "KelMenuCreate", "call": 0, "status": -1}]})", "faults.call: calls are counted from 1"},
        {R"({"faults": [{"op": "KelMenuCreate", "call": 1, "status": "KEL_TK_NOPE"}]})", nullptr},
        {R"({"handshake": {"langauge": 1}})", "handshake: unknown field \"langauge\""},
        {R"({"options": {"omit": "KelMenuCreate"}})", nullptr},
    };
    for (const Case& c : cases) {
        try {
            kelmar::Session::from_json(c.text);
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const kelmar::ScenarioError& e) {
            // A null message must not reach the comparison, which would read it as a C string.
            if (c.message != nullptr) {
                EXPECT_EQ(std::string(e.what()), c.message);
            }
        }
    }
}

// Reading, copying and writing JSON recurse once per level: a deep document (here in a model field the
// host keeps unread) is refused instead of exhausting the stack, and one just within the limit goes
// through whole.
TEST(Scenarios, DocumentsNestedTooDeeplyAreRefused) {
    // Builds a document of exactly the given depth. For 5 levels the value of "kept" is [[]]:
    // object, list and model make three, the two arrays the rest. Fewer than 3 levels would ask
    // for a negative number of brackets.
    const auto nested = [](int levels) {
        const int arrays = levels - 3;  // the file's object, "models" and the model hold the rest
        return R"({"models": [{"name": "P", "kept": )" + std::string(arrays, '[') + std::string(arrays, ']') + "}]}";
    };
    struct Case {
        int levels;
        bool accepted;
    } cases[] = {{kh::kMaxJsonDepth, true}, {kh::kMaxJsonDepth + 1, false}, {20000, false}};
    // The first two cases sit on either side of the limit, so a check that is off by one fails one
    // of them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        const std::string text = nested(c.levels);
        if (c.accepted) {
            // The same text goes in by both doors, as a scenario and as a drawing file loaded into
            // an empty session, and both must end in the same state.
            auto scenario = kelmar::Session::from_json(text);
            auto drawing = kelmar::Session::from_json("{}");
            drawing.load_drawing_json(text);
            EXPECT_EQ(json::parse(drawing.drawing_json())["models"][0]["kept"], json::parse(text)["models"][0]["kept"]);
            EXPECT_EQ(scenario.drawing_json(), drawing.drawing_json());
            continue;
        }
        // The reason is shared by both doors; the word in front of it, "scenario:" or "drawing:",
        // tells which one refused.
        const std::string why = " nested deeper than " + std::to_string(kh::kMaxJsonDepth) + " levels";
        try {
            kelmar::Session::from_json(text);
            ADD_FAILURE() << "scenario accepted";
        } catch (const kelmar::ScenarioError& e) {
            EXPECT_EQ(std::string(e.what()), "scenario:" + why);
        }
        auto session = kelmar::Session::from_json("{}");
        try {
            session.load_drawing_json(text);
            ADD_FAILURE() << "drawing accepted";
        } catch (const kelmar::ScenarioError& e) {
            EXPECT_EQ(std::string(e.what()), "drawing:" + why);
        }
    }
}

// A view without an id gets 1 and moves the counter to 2, and the model under "drawing" becomes
// current without being named so. Loading a drawing file then replaces the state instead of adding
// to it: the first model is now the part P, and the explicit null leaves no current model.
TEST(Scenarios, DrawingOfASessionIsItsStateBeforeARun) {
    auto s = kelmar::Session::from_json(R"({"drawing": {"name": "D", "views": [{"name": "TOP"}]}, "script": []})");
    json d = json::parse(s.drawing_json());
    EXPECT_EQ(d["current"], "D");
    EXPECT_EQ(d["models"][0]["views"][0]["id"], 1);
    EXPECT_EQ(d["models"][0]["next_view_id"], 2);
    s.load_drawing_json(R"({"models": [{"name": "P"}], "current": null})");
    d = json::parse(s.drawing_json());
    EXPECT_TRUE(d["current"].is_null());
    EXPECT_EQ(d["models"][0]["type"], "part");
    EXPECT_THROW(s.load_drawing_json(R"({"script": []})"), kelmar::ScenarioError) << "a drawing file holds no script";
}

}  // namespace
