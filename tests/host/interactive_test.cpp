// The user at a terminal: what is typed becomes a step of the script, the host takes it as a scripted
// step (refusing, asking again, leaving at the end of input), and a session kept with its record plays
// again with the same transcript, through the C++ API and through the kelmar program at a terminal.
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "host/session.h"
#include "host/src/ui/interactive.h"
#include "tests/common/build_paths.h"
#include "tests/host/host_test_util.h"

namespace interactive_tests {

using namespace hosttest;
using ojson = nlohmann::ordered_json;

// An assembly with a coordinate system of its own and two components of one part, which has one too;
// a view of it, an unnamed view of the part alone, and a table.
const json picks_state = json::parse(R"({
  "models": [
    { "name": "NUT", "type": "part",
      "csys": [ { "id": 3, "name": "CS_NUT", "origin": [0, 0, 0], "x": [1, 0, 0], "y": [0, 1, 0], "z": [0, 0, 1] } ] },
    { "name": "ASM", "type": "assembly",
      "csys": [ { "id": 5, "name": "CS0", "origin": [0, 0, 0], "x": [1, 0, 0], "y": [0, 1, 0], "z": [0, 0, 1] } ],
      "components": [ { "id": 7, "model": "NUT" }, { "id": 9, "model": "NUT" } ] } ],
  "drawing": { "name": "ASM_DRW",
               "views": [ { "id": 1, "name": "TOP", "model": "ASM" }, { "id": 2, "model": "NUT" } ],
               "tables": [ { "id": 4, "corner": [20, 200, 0], "widths": [10], "heights": [1], "cells": [[1]] } ],
               "notes": [ { "id": 1, "lines": [[{ "text": "Hole Chart" }]] } ] } })");

// A terminal that reads `input` and keeps what it shows.
struct TypedUser {
    // The whole input is handed over before anything is asked, so a read past its last line meets
    // the end of input, which is how a test makes the user leave.
    explicit TypedUser(const std::string& input) : in(input) {}
    std::istringstream in;
    std::ostringstream transcript, dialogue;
    // Declared after the three streams because members are initialised in the order they are
    // declared, and the terminal is built on these very objects, which cannot be copied.
    kh::Terminal terminal{in, transcript, dialogue};
};

// Fields other than the kind keep their defaults; a test then sets just those its prompt shows or
// checks.
kh::Request request_of(kh::Request::Kind kind) {
    kh::Request r;
    r.kind = kind;
    return r;
}

TEST(Terminal, WhatIsTypedBecomesAStepOfTheScriptAndWhatCannotBeIsExplained) {
    // Buttons are picked by number, counted from 1, or by their exact name once spaces around it
    // are dropped. With three buttons "4" and "0" are out of range and "Leav" matches none, so the
    // typed "1" is the first line that gives a step.
    kh::Request menu = request_of(kh::Request::Kind::pick);
    menu.menu = "Main";
    // The terminal turns the line into an answer without holding it to the range: "abc" goes on as
    // a text and 99999999999 as a number. Refusing them is left to the read that asked.
    kh::Request integer = request_of(kh::Request::Kind::integer);
    integer.range = "[1, 5]";
    // A number too large for a double, such as 1e999, is kept as the text typed, so the step can
    // still be written as JSON.
    kh::Request number = request_of(kh::Request::Kind::real);
    // Spaces at both ends belong to the answer here. A lone q quits the prompt, so the one-letter
    // text q has to be typed in quotes, as a JSON string.
    kh::Request text = request_of(kh::Request::Kind::text);
    // The limit is told to the user as one less than this value: 32 gives "at most 31 characters".
    text.max_length = 32;
    kh::Request choice = request_of(kh::Request::Kind::choice);
    choice.title = "Params";
    choice.options = {"A", "B", "C"};
    // Two of the three options may be taken: "1 2 3" is refused and asked again, while "3 1" gives
    // C and A in the order typed, not in the order listed.
    choice.max_count = 2;
    // Copied once the title and the options are set, so it differs from the request above in the
    // limit alone and shows how the wording changes when one option may be taken.
    kh::Request single = choice;
    single.max_count = 1;
    // The numbers run on through the views: 1 is CS0 of the assembly in view TOP, 2 and 3 are
    // CS_NUT in components 7 and 9, and 4 is CS_NUT in the unnamed view of the part. Number 3
    // therefore needs the path [9] to tell it from number 2, and number 4 names its view by the id
    // 2.
    kh::Request csys = request_of(kh::Request::Kind::select);
    csys.option = "csys";
    // A table is chosen by its id and not by its place in a list: the one table has the id 4, so
    // "4" picks it and "5" is refused.
    kh::Request table = request_of(kh::Request::Kind::select);
    table.option = "dwg_table";
    // Two finite numbers make a point, with spaces or a comma between them; "1 2 3" and "inf 0"
    // are asked again. Cancelling gives a null point, where a cancelled choice gives a cancel
    // field.
    kh::Request point = request_of(kh::Request::Kind::point);

    struct Case {
        // Points at one of the requests above, which outlive the table.
        const kh::Request* request;
        const char* typed;
        const char* step;   // as recorded; null: the user leaves
        const char* shown;  // a part of the dialogue
    } cases[] = {
        {&menu, "2\n", R"({"menu":"Main","pick":"Sub"})", "  2  Sub\n"},
        {&menu, " Leave \n", R"({"menu":"Main","pick":"Leave"})", "pick> "},
        {&menu, "4\n0\nLeav\n1\n", R"({"menu":"Main","pick":"Ask"})", R"(menu "Main" has no button "Leav")"},
        {&menu, "edit remove_hole {\"model\": \"NUT\", \"feature\": 10}\n",
         R"({"edit":"remove_hole","model":"NUT","feature":10})", "pick> "},
        {&menu, "edit {\"edit\": \"delete_view\", \"view\": \"TOP\"}\n", R"({"edit":"delete_view","view":"TOP"})",
         "pick> "},
        {&menu, "edit [1]\nedit {\"view\": 1}\nedit x {\"edit\": \"y\"}\nedit {\n3\n", R"({"menu":"Main","pick":"Leave"})",
         "an edit step names its edit"},
        {&menu, "edit\n1\n", R"({"menu":"Main","pick":"Ask"})", "  type_cell takes \"table\", \"row\", \"column\", \"text\"\n"},
        {&menu, "edit\n1\n", R"({"menu":"Main","pick":"Ask"})", "  make_folder takes \"folder\"\n"},
        {&menu, "file out.csv\n", R"({"file":"out.csv"})", "\"file NAME\" shows a file of the working folder"},
        {&menu, "file out.csv {\"csv_of_listing\": 1}\n", R"({"file":"out.csv","csv_of_listing":1})", "pick> "},
        {&menu, "file {\"file\": \"a b.csv\"}\n", R"({"file":"a b.csv"})", "pick> "},
        {&menu, "file\n3\n", R"({"menu":"Main","pick":"Leave"})", "compares it with listing 1's chart"},
        {&menu, "file x [1]\nfile {\"csv_of_listing\": 1}\n3\n", R"({"menu":"Main","pick":"Leave"})",
         "after the name, the step's other fields as a JSON object are expected"},
        {&menu, "file {\"csv_of_listing\": 1}\n3\n", R"({"menu":"Main","pick":"Leave"})", "not a file step"},
        {&menu, "", nullptr, "pick> \n"},
        {&integer, "4\n", R"({"answer":4})", "the add-in asks for an integer in [1, 5]"},
        {&integer, "\n", R"({"answer":null})", "an empty line gives no value"},
        {&integer, "  \n", R"({"answer":null})", "integer> "},
        {&integer, "q\n", R"({"quit":true})", "q quits the prompt"},
        {&integer, "abc\n", R"({"answer":"abc"})", "integer> "},
        {&integer, "99999999999\n", R"({"answer":99999999999})", "integer> "},
        {&number, "-2.5\n", R"({"answer":-2.5})", "number> "},
        {&number, "1e999\n", R"({"answer":"1e999"})", "number> "},
        {&text, "  two words \n", R"({"answer":"  two words "})", "a text of at most 31 characters"},
        {&text, "q\n", R"({"quit":true})", "text> "},
        {&text, "\"q\"\n", R"({"answer":"q"})", "text> "},
        {&text, "edit x\n", R"({"answer":"edit x"})", "text> "},
        {&choice, "3 1\n", R"({"choose":["C","A"]})", "  3  C\n"},
        {&choice, "B\n", R"({"choose":"B"})", "choose> "},
        {&choice, "c\n", R"({"cancel":true})", "c cancels"},
        {&choice, "4\nedit x\n\n2,\n", R"({"choose":"B"})", "edits are made between commands"},
        {&choice, "file x\n1\n", R"({"choose":"A"})", "files are looked at between commands"},
        {&choice, "1 2 3\n3 1\n", R"({"choose":["C","A"]})", "at most 2 may be chosen"},
        {&single, "1 2\nB\n", R"({"choose":"B"})", "pick one by its number or its name"},
        {&single, "1 2\n2\n", R"({"choose":"B"})", "at most 1 may be chosen"},
        {&csys, "1\n", R"({"select":"csys","view":"TOP","csys":"CS0"})", "  view \"TOP\" (id 1), model \"ASM\":\n"},
        {&csys, "3\n", R"({"select":"csys","view":"TOP","csys":"CS_NUT","path":[9]})",
         "    3  \"CS_NUT\" (id 3) in \"NUT\" (component 9)\n"},
        {&csys, "4\n", R"({"select":"csys","view":2,"csys":"CS_NUT"})", "  view 2, model \"NUT\":\n"},
        {&csys, "5\nc\n", R"({"select":"csys","cancel":true})", "type the number of a coordinate system, from 1 to 4"},
        {&table, "5\n4\n", R"({"select":"dwg_table","table":4})", "the drawing has no table \"5\""},
        {&table, "c\n", R"({"select":"dwg_table","table":null})", "  table 4 at (20, 200): 1 column, 1 row\n"},
        {&point, "20 200\n", R"({"pick_point":[20,200]})", "type its coordinates"},
        {&point, "x\n1 2 3\ninf 0\n1.5, -.5\n", R"({"pick_point":[1.5,-0.5]})", "type two numbers, x y, or c"},
        {&point, "c\n", R"({"pick_point":null})", "point> "},
    };
    // A new host and a new terminal serve each case, so nothing typed or left unread in one can
    // reach the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        HostUnderTest t(picks_state);
        t.host().menus["Main"] = kh::MenuDef{1, {"Ask", "Sub", "Leave"}, {}};
        TypedUser user(c.typed);
        // One call gives one step: lines that cannot become a step are explained and asked again
        // inside it. That is why a case may hold several lines and still expect a single step.
        std::optional<ojson> step = user.terminal.step(*c.request, t.host());
        if (c.step == nullptr) {
            // The message after the expectation is evaluated when it fails, and then the step
            // holds a value, so dumping it here does not read an empty optional.
            EXPECT_FALSE(step) << step->dump();
        } else {
            ASSERT_TRUE(step) << user.dialogue.str();
            // The step is an ordered JSON object, so the comparison also fixes the order of its
            // fields, which is the order the record keeps.
            EXPECT_EQ(step->dump(), c.step);
        }
        EXPECT_NE(user.dialogue.str().find(c.shown), std::string::npos) << user.dialogue.str();
        EXPECT_EQ(user.dialogue.str().find("unknown edit"), std::string::npos) << "the edits listed are the script's";
    }
}

// A live user that gives steps from a list and keeps what it is told.
class ListedUser : public kh::LiveUser {
public:
    // The steps are copied into a queue, so that they can be taken from the front one by one.
    explicit ListedUser(std::vector<ojson> steps) : steps_(steps.begin(), steps.end()) {}
    // Gives the next step whatever the request is, so that steps that do not fit can be tried too.
    // An empty list stands for a user who left. The call is counted before that check, so a
    // request made after the end would show in the count.
    std::optional<ojson> step(const kh::Request&, kh::Host&) override {
        ++asked;
        if (steps_.empty()) return std::nullopt;
        ojson s = steps_.front();
        steps_.pop_front();
        return s;
    }
    void refused(const std::string& why) override { refusals.push_back(why); }

    int asked = 0;
    std::vector<std::string> refusals;

private:
    std::deque<ojson> steps_;
};

// Hole 10 with diameter 6 is the feature the edits below address, and there is no feature 99, so
// an edit of 99 is one the host cannot take.
const json plate_state = json::parse(R"({
  "models": [ { "name": "PLATE", "type": "part",
                "surfaces": [ { "id": 40, "origin": [0, 0, 10], "normal": [0, 0, 1] } ],
                "features": [ { "id": 10, "type": 911, "diameter": 6, "placement": 40,
                                "axes": [ { "ends": [[5, 5, 10], [5, 5, 0]] } ] } ] } ],
  "drawing": { "name": "DRW", "views": [ { "id": 1, "name": "TOP", "model": "PLATE" } ] } })");

// Passes the two bounds as an array and returns the status, with the number read in value. A
// single call may use up several steps, since edits, refused steps and answers out of range leave
// it waiting for another.
int32_t read_integer(HostUnderTest& t, int32_t& value) {
    const int32_t range[2] = {1, 5};
    return t.call("KelMessageIntegerRead", range, &value);
}

TEST(LiveUser, AStepIsTakenAsTheScriptsAreAfterTheScriptAndOneThatDoesNotFitIsAskedAgain) {
    HostUnderTest t(plate_state, json::array({{{"answer", 2}}}));
    // All six are used by the second read. The first three are turned down before they become
    // steps; the edit of hole 10 is carried out but answers nothing; 9 is a proper step that the
    // read finds outside 1 to 5; 4 ends the read.
    ListedUser user({
        ojson{{"answer", ojson::array({1})}},                                           // not a step
        ojson{{"menu", "Main"}, {"pick", "Ask"}},                                       // not for a read
        ojson{{"edit", "set_diameter"}, {"model", "PLATE"}, {"feature", 99}, {"diameter", 8}},  // no feature 99
        ojson{{"edit", "set_diameter"}, {"model", "PLATE"}, {"feature", 10}, {"diameter", 8}},
        ojson{{"answer", 9}},  // taken, and refused by the read
        ojson{{"answer", 4}},
    });
    t.host().set_live_user(&user);
    int32_t value = 0;
    ASSERT_EQ(read_integer(t, value), KEL_TK_NO_ERROR);
    EXPECT_EQ(value, 2) << "the script's own step comes first";
    ASSERT_EQ(read_integer(t, value), KEL_TK_NO_ERROR);
    EXPECT_EQ(value, 4);
    EXPECT_FALSE(t.host().aborting());
    // Three refusals and not four: 9 fits the request as a step, so the user is not told through
    // refused(), and it is the read that turns it down, in the transcript.
    EXPECT_EQ(user.refusals, (std::vector<std::string>{
                                 "an answer is a number, a text or null",
                                 "the add-in asks for an integer in [1, 5]",
                                 "\"PLATE\" has no feature 99 of its own (a copy of a pattern goes with its pattern)",
                             }));
    // The steps that were not taken leave no line here, so a replay from the kept steps can give
    // the same transcript.
    EXPECT_EQ(t.transcript(), (std::vector<std::string>{
                                  "prompt integer [1, 5]: answer 2",
                                  "edit diameter of hole 10 of \"PLATE\": 8",
                                  "prompt integer [1, 5]: answer 9 refused, out of range",
                                  "prompt integer [1, 5]: answer 4",
                              }));
    // What was taken is kept, numbered on from the script, in the order of its fields as given.
    std::vector<std::string> kept;
    // A refused step takes no number either: of the six given three are kept, as 2 to 4 after the
    // script's own step 1.
    for (const kh::Step& s : t.host().steps()) kept.push_back(std::to_string(s.number) + " " + s.text);
    EXPECT_EQ(kept, (std::vector<std::string>{
                        R"(1 {"answer":2})",
                        R"(2 {"edit":"set_diameter","model":"PLATE","feature":10,"diameter":8})",
                        R"(3 {"answer":9})",
                        R"(4 {"answer":4})",
                    }));
}

TEST(LiveUser, FileStepsAreTakenBetweenRequestsAndKept) {
    TempDir dir;
    // Declared after the temporary folder and so destroyed before it: the process has left the
    // folder by the time it is removed.
    InFolder in(dir.path());
    HostUnderTest t(plate_state);
    ListedUser user({
        ojson{{"file", "../x.csv"}},
        ojson{{"edit", "write_file"}, {"file", "x.csv"}, {"text", "1,2"}},
        ojson{{"file", "x.csv"}},
        ojson{{"answer", 4}},
    });
    t.host().set_live_user(&user);
    int32_t value = 0;
    // One read takes the whole list: the path with ".." is refused, the file is written, the same
    // file is shown, and the answer 4 ends the read.
    ASSERT_EQ(read_integer(t, value), KEL_TK_NO_ERROR);
    EXPECT_EQ(value, 4);
    EXPECT_EQ(user.refusals,
              (std::vector<std::string>{R"("../x.csv" is not inside the working folder: it has a ".." component)"}));
    // Showing a file gives a line with its size and then its content, line by line: "1,2" is one
    // line of three bytes.
    EXPECT_EQ(t.transcript(), (std::vector<std::string>{
                                  R"(edit write file "x.csv": 3 bytes)",
                                  R"(file "x.csv": 1 line, 3 bytes)",
                                  R"(file "x.csv" | 1,2)",
                                  "prompt integer [1, 5]: answer 4",
                              }));
    EXPECT_EQ(t.host().steps().size(), 3u) << "the steps taken are kept for the record";
}

TEST(LiveUser, AtTheEndOfInputTheUserLeavesEverythingAsAfterAScriptError) {
    HostUnderTest t(plate_state);
    ListedUser user({});
    t.host().set_live_user(&user);
    // The prompt is quoted in the failure with its trailing space, so the user can tell which
    // question was left open.
    t.host().set_prompt("Pick from 1 to 5 ");
    int32_t value = 0;
    EXPECT_EQ(read_integer(t, value), KEL_TK_MSG_USER_QUIT);
    // The second read returns the same status from what the host remembers, without turning to the
    // user; the count below proves it.
    EXPECT_EQ(read_integer(t, value), KEL_TK_MSG_USER_QUIT);
    EXPECT_EQ(user.asked, 1) << "a user who left is not asked again";
    EXPECT_EQ(t.host().script_failure(),
              R"(end of input: the add-in asks for an integer in [1, 5] after the prompt "Pick from 1 to 5 ")");
    // Still the last line after two reads, so the second one added nothing to the transcript.
    EXPECT_EQ(t.transcript().back(), "script error: " + t.host().script_failure());
}

// The fixture add-in, with a part to edit and the drawing it counts its runs in.
const char* fixture_scenario = R"({
  "description": "The fixture add-in at a terminal.",
  "models": [ { "name": "PLATE", "type": "part",
                "surfaces": [ { "id": 40, "origin": [0, 0, 10], "normal": [0, 0, 1] } ],
                "features": [ { "id": 10, "type": 911, "diameter": 6, "placement": 40,
                                "axes": [ { "ends": [[5, 5, 10], [5, 5, 0]] } ] } ] } ],
  "drawing": { "name": "DRW", "views": [ { "id": 1, "name": "TOP", "model": "PLATE" } ] },
  "script": [ { "menu": "Main", "pick": "Ask" }, { "answer": 9 } ]
})";

// Every line gets its line feed, the last one too, which makes the result comparable with the
// transcript file and with what the terminal showed.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// Read in binary so that line ends are compared as they were written. A file that cannot be opened
// gives an empty text, which shows up as a failed comparison.
std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(InteractiveSession, TheRecordPlaysTheSessionAgainWithTheSameTranscript) {
    // The script picks Ask and answers 9, which is outside 1 to 5, so its prompt is still open and
    // takes the 4. Then Sub, the first button of that menu, the edit, Count and Leave follow: six
    // typed steps after the script's two.
    const std::string typed =
        "4\n"  // the prompt the script left open
        "Sub\n1\n"
        "edit set_diameter {\"model\": \"PLATE\", \"feature\": 10, \"diameter\": 8}\n"
        "Count\nLeave\n";
    struct Case {
        const char* name;
        bool from_drawing_file;  // the models and the language set by the caller, not the scenario
    } cases[] = {{"scenario", false}, {"drawing file", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto s = kelmar::Session::from_json(fixture_scenario);
        if (c.from_drawing_file) {
            // The same models under another drawing name and without a script: the name shows in
            // the record which drawing was used, and the script still comes from the scenario
            // loaded first.
            json drawing = json::parse(fixture_scenario);
            drawing.erase("script");
            drawing["drawing"]["name"] = "OTHER_DRW";
            s.load_drawing_json(drawing.dump());
            s.set_language(3);
        }
        TypedUser user(typed);
        // Has to come before the run; once the session has run it throws. The streams belong to
        // the user object, which outlives the run.
        s.set_interactive(user.in, user.transcript, user.dialogue);
        ASSERT_EQ(s.run(build_paths::fixture_addin()), kelmar::Outcome::ok) << s.error() << "\n" << user.dialogue.str();
        EXPECT_EQ(user.transcript.str(), joined(s.transcript())) << "each line is shown once, as it happens";

        const std::string path = dir.path() + "/session.json";
        s.record(path);
        EXPECT_EQ(file_text(dir.path() + "/session.txt"), joined(s.transcript()));
        const json recorded = json::parse(file_text(path));
        // Two steps of the script and six typed ones. Index 4 below is the fifth: Ask, 9, 4, Sub,
        // and then the "1" typed in menu Sub, recorded by its button's name and not by its number.
        EXPECT_EQ(recorded["script"].size(), 8u);
        EXPECT_EQ(recorded["script"][4], json::parse(R"({"menu": "Sub", "pick": "Seven"})"));
        EXPECT_EQ(recorded["drawing"]["name"], c.from_drawing_file ? "OTHER_DRW" : "DRW");
        // The language set by the caller is in neither the scenario nor the drawing, so the record
        // needs this field for a replay to greet with it; a plain scenario gets none.
        EXPECT_EQ(recorded.contains("handshake"), c.from_drawing_file);

        // Neither a terminal, a drawing nor a language is set this time: the record alone has to
        // bring them all back.
        auto again = kelmar::Session::from_file(path);
        ASSERT_EQ(again.run(build_paths::fixture_addin()), kelmar::Outcome::ok) << again.error();
        EXPECT_EQ(again.transcript(), s.transcript());
        EXPECT_NE(joined(s.transcript()).find(c.from_drawing_file ? "\"Language 3\"" : "\"Language 0\""),
                  std::string::npos);
    }
}

TEST(InteractiveSession, AtTheEndOfInputTheAddInReturnsAndTheRunFails) {
    auto s = kelmar::Session::from_json(fixture_scenario);
    EXPECT_THROW((void)s.recorded_scenario(), kelmar::ScenarioError) << "nothing is recorded before the run";
    // The script's 9 is refused and leaves the prompt open, so the first thing asked of the user
    // meets the end of input.
    TypedUser user("");
    s.set_interactive(user.in, user.transcript, user.dialogue);
    EXPECT_EQ(s.run(build_paths::fixture_addin()), kelmar::Outcome::script_failed);
    EXPECT_EQ(s.error(), R"(end of input: the add-in asks for an integer in [1, 5] after the prompt "Pick from 1 to 5 ")");
    EXPECT_EQ(s.transcript().back(), "shut down") << "the add-in returned and was shut down";
    EXPECT_THROW(s.set_interactive(user.in, user.transcript, user.dialogue), kelmar::ScenarioError);
}

TEST(InteractiveSession, TheTranscriptIsRecordedBesideTheScenarioWithTheExtensionTxt) {
    struct Case {
        // Only the extension of the last path component is replaced, so the dot in "a.b" stays,
        // and a name without an extension gets one. "session.txt" is refused because the
        // transcript would fall on the scenario itself, and "rec/" because it names no file.
        const char* scenario;
        const char* transcript;  // empty: refused
    } cases[] = {
        {"rec/session.json", "rec/session.txt"},
        {"session", "session.txt"},
        {"a.b/session.scenario", "a.b/session.txt"},
        {"session.txt", ""},
        {"rec/", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kelmar::recorded_transcript_path(c.scenario), c.transcript) << c.scenario;
    }
    // The session has to have run before it can be recorded, so a script that leaves at once is
    // played; the errors below then come from the paths.
    auto s = kelmar::Session::from_json(R"({"drawing": {"name": "DRW"}, "script": [{"menu": "Main", "pick": "Leave"}]})");
    ASSERT_EQ(s.run(build_paths::fixture_addin()), kelmar::Outcome::ok) << s.error();
    EXPECT_THROW(s.record("session.txt"), kelmar::OutputError);
    TempDir dir;
    // The folder is not made for the caller: a record into one that does not exist fails.
    EXPECT_THROW(s.record(dir.path() + "/missing/session.json"), kelmar::OutputError);
}

#ifndef _WIN32

// A program at a pseudo-terminal, as a person runs it: what it writes (echo included) is read back
// with CR LF made LF.
class AtTerminal {
public:
    // Starts a program of this build with its arguments, as the build runs its programs.
    AtTerminal(const std::string& program, const std::vector<std::string>& arguments) {
        const std::vector<std::string> argv = build_paths::command(program, arguments);
        // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test
        // process.
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        // Leaving early keeps the process id at -1, so started() is false; the destructor still
        // closes a terminal that was opened.
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        const char* name = ptsname(master_);
        if (name == nullptr) return;
        // Copied at once, since ptsname may return a buffer that a later call overwrites.
        const std::string slave = name;
        std::vector<char*> args;
        // The pointers lead into argv, which lives until the constructor ends. Building the list
        // before the fork also spares the child any allocation between fork and exec.
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            // The terminal becomes the child's controlling terminal and its three streams.
            setsid();
            // Opened after setsid on purpose: on Linux a session leader without a controlling
            // terminal takes the first one it opens.
            int fd = open(slave.c_str(), O_RDWR);
            // _exit ends the child without running the exit handlers or flushing the buffers it
            // copied from the test process.
            if (fd < 0) _exit(126);
            dup2(fd, 0);
            dup2(fd, 1);
            dup2(fd, 2);
            // The descriptor may itself be 0, 1 or 2 when one of those was closed before, and then
            // it has to stay open.
            if (fd > 2) close(fd);
            // The child drops its copy of the master side, so that the test process alone holds
            // that end.
            close(master_);
            execvp(args[0], args.data());
            // Reached when the program could not be started, which the test then sees as exit code
            // 127.
            _exit(127);
        }
    }
    ~AtTerminal() {
        // A test that fails halfway leaves the program running, so it is killed and waited for
        // here. Once an exit code is stored the child has been collected, and its id may belong to
        // another process.
        if (pid_ > 0 && !exit_code_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }
    AtTerminal(const AtTerminal&) = delete;
    AtTerminal& operator=(const AtTerminal&) = delete;

    // Tells that the fork worked, not that the program could be run.
    bool started() const { return pid_ > 0; }
    const std::string& output() const { return output_; }

    // Reads until the output after `from` ends with `text`, the program then waiting for a line;
    // false when the program ends or nothing fitting comes in time.
    bool wait_for(const std::string& text, std::size_t from = 0) {
        // One deadline covers the whole call, however many pieces the output arrives in, and the
        // steady clock does not move with changes of the system time.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Both tests are needed. With 100 characters read before typing, "pick> " needs at least
        // 106, so the prompt that was already there does not count as the new one.
        while (output_.size() < from + text.size() || !ends_with(text)) {
            if (!read_some(until)) return false;
        }
        return true;
    }
    void type(const std::string& text) {
        // A write may take just a part of the text, so the rest is sent in further rounds. When
        // writing fails the loop gives up, and the caller's next wait shows it.
        for (std::size_t done = 0; done < text.size();) {
            ssize_t n = write(master_, text.data() + done, text.size() - done);
            if (n <= 0) return;
            done += static_cast<std::size_t>(n);
        }
    }
    // Reads to the end of the output, then the exit code (-1 when the program did not end by itself).
    int exit_code() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // The output is read to its end before waiting, because a program with a full terminal
        // buffer would block in its write and not end.
        while (read_some(until)) {
        }
        int status = 0;
        if (waitpid(pid_, &status, 0) != pid_) return -1;
        // A program ended by a signal gives -1. Storing the code also tells the destructor that
        // the child has been collected.
        exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return *exit_code_;
    }

private:
    bool ends_with(const std::string& text) const {
        // The size is compared first, since the subtraction would wrap around for an output
        // shorter than the text.
        return output_.size() >= text.size() && output_.compare(output_.size() - text.size(), text.size(), text) == 0;
    }
    // False at the end of the output (the terminal's other side closed) or at the deadline.
    bool read_some(std::chrono::steady_clock::time_point until) {
        // Worked out anew on each call, so a wait made of many short reads still ends at the
        // shared deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        char buf[4096];
        ssize_t n = read(master_, buf, sizeof buf);
        // Covers both ways the output ends: on Linux a read from the master side reports an error,
        // not zero bytes, once the other side is closed.
        if (n <= 0) return false;
        for (ssize_t i = 0; i < n; ++i) {
            // Dropped character by character, so a CR and its LF may arrive in different reads.
            if (buf[i] != '\r') output_ += buf[i];
        }
        return true;
    }

    int master_ = -1;
    pid_t pid_ = -1;
    std::string output_;
    // Empty until the child has been waited for.
    std::optional<int> exit_code_;
};

// The sample's plate without its script: the terminal plays the user from the start.
std::string sample_base(const TempDir& dir) {
    // The scenario is copied without its script into the test's own folder, so the example stays
    // untouched and every step in a record is one that was typed.
    json base = json::parse(file_text(std::string(build_paths::examples_dir()) + "/addin-sample/scenarios/plate.json"));
    base.erase("script");
    return dir.write("base.json", base.dump(2));
}

TEST(InteractiveProgram, ASessionAtATerminalIsRecordedAndPlaysAgainWithTheSameTranscript) {
    const std::string addin = build_paths::sample_addin();
    TempDir dir;
    const std::string record = dir.path() + "/session.json";
    // The object shares its name with the namespace. In kelmar::Session the name before the colons
    // is looked up among namespaces and types, so both can be used in this test.
    AtTerminal kelmar(build_paths::kelmar_program(), {sample_base(dir), "--addin", addin, "--interactive", "--record", record});
    ASSERT_TRUE(kelmar.started());

    // Each answer, and the dialogue that must come before the program asks again.
    const std::pair<const char*, const char*> session[] = {
        {"1\n", R"(message "USER Holes in all: %0d": "Holes in all: 10")"},
        {"Lst Views\n", R"(menu "Hole Count" has no button "Lst Views")"},
        {"edit remove_hole {\"model\": \"PLATE\", \"feature\": 99}\n", "not taken: \"PLATE\" has no feature 99"},
        {"edit remove_hole {\"model\": \"PLATE\", \"feature\": 200}\n", R"(edit remove hole 200 from "PLATE")"},
        {"edit {\"edit\": \"delete_view\", \"view\": \"FRONT\"}\n", R"(edit delete view "FRONT")"},
        {"Count Holes\n", R"(message "USER Holes in all: %0d": "Holes in all: 9")"},
        {"List Views\n", R"(message "USER View %0d has no name": "View 4 has no name")"},
    };
    ASSERT_TRUE(kelmar.wait_for("pick> ")) << kelmar.output();
    // The order matters: the count is 10 at first, the refused edit of feature 99 changes nothing,
    // and removing hole 200 makes the next count 9. View FRONT is deleted before the views are
    // listed.
    for (const auto& [typed, then] : session) {
        // Taken before typing, so that the wait and the search below see what this answer brought
        // and not the same words from an earlier one.
        const std::size_t from = kelmar.output().size();
        kelmar.type(typed);
        ASSERT_TRUE(kelmar.wait_for("pick> ", from)) << kelmar.output();
        EXPECT_NE(kelmar.output().find(then, from), std::string::npos) << typed << kelmar.output().substr(from);
    }
    kelmar.type("Hole Count\n");
    ASSERT_EQ(kelmar.exit_code(), 0) << kelmar.output();

    const std::string transcript = file_text(dir.path() + "/session.txt");
    // The lines have to follow one another directly, which shows that no view is listed between 1
    // and 4 once FRONT is deleted.
    EXPECT_NE(transcript.find("pick \"Hole Count\" > \"List Views\"\nmessage \"USER View %0d: %0w\": \"View 1: TOP\"\n"
                              "message \"USER View %0d has no name\": \"View 4 has no name\"\n"),
              std::string::npos)
        << transcript;
    auto again = kelmar::Session::from_file(record);
    ASSERT_EQ(again.run(addin), kelmar::Outcome::ok) << again.error();
    EXPECT_EQ(joined(again.transcript()), transcript);
}

TEST(InteractiveProgram, TheEndOfInputKeepsWhatWasPlayedMarkedUnfinished) {
    TempDir dir;
    const std::string record = dir.path() + "/session.json";
    AtTerminal kelmar(build_paths::kelmar_program(),
                      {sample_base(dir), "--addin", build_paths::sample_addin(), "--interactive", "--record", record});
    ASSERT_TRUE(kelmar.started());
    ASSERT_TRUE(kelmar.wait_for("pick> ")) << kelmar.output();
    kelmar.type("List Views\n");
    ASSERT_TRUE(kelmar.wait_for("pick> ", kelmar.output().find("List Views"))) << kelmar.output();
    // Sent where a new line begins, this byte is not passed on as text; the terminal's line mode
    // lets the program's read return nothing. The master side stays open, so what the program
    // writes while it ends can still be read.
    kelmar.type("\x04");  // the terminal's end of input
    EXPECT_EQ(kelmar.exit_code(), 1) << kelmar.output();
    const std::string why = "end of input: the add-in waits for a pick in menu \"Hole Count\"";
    EXPECT_NE(kelmar.output().find("kelmar: " + why), std::string::npos) << kelmar.output();
    // The add-in is not cut off: it returns from its menu and is shut down as in a finished
    // session.
    EXPECT_NE(kelmar.output().find("UsrHoleCount returned 1\nshut down\n"), std::string::npos) << kelmar.output();

    const json kept = json::parse(file_text(record));
    // The script was taken out of the base scenario, hence 0 steps from it, and "List Views" is
    // the one typed.
    EXPECT_EQ(kept["description"],
              "A session of UsrHoleCount recorded by kelmar: 0 steps of the scenario's script, 1 typed at the "
              "terminal; unfinished.");
    EXPECT_EQ(kept["unfinished"], why);
    EXPECT_EQ(kept["script"], json::parse(R"([{"menu": "Hole Count", "pick": "List Views"}])"));
    EXPECT_FALSE(kept.contains("kelmar_drawing"));
    // Played again, it ends where the session did.
    auto again = kelmar::Session::from_file(record);
    EXPECT_EQ(again.run(build_paths::sample_addin()), kelmar::Outcome::script_failed);
    // The replay stops at the same request but for another reason: here the script has run out,
    // while in the session the input had ended.
    EXPECT_EQ(again.error(), "script ended after 1 steps: the add-in waits for a pick in menu \"Hole Count\"");
    const std::string recorded = file_text(kelmar::recorded_transcript_path(record));
    const std::string replayed = joined(again.transcript());
    EXPECT_NE(recorded.find("script error: " + why + "\n"), std::string::npos) << recorded;
    // The two transcripts differ in the wording of the error, so they are compared up to that
    // line.
    EXPECT_EQ(recorded.substr(0, recorded.find("script error: ")), replayed.substr(0, replayed.find("script error: ")));
}

// A drafter at the terminal keeps the sheet open beside it: the scenario's own script is left out, the
// point is asked with the places of the views, and the sheet and the charts show the chart of a Create
// as soon as the add-in is back at its menu, long before the session ends.
TEST(InteractiveProgram, TheSheetAndChartsAreCurrentAfterEachCommand) {
    TempDir dir;
    const std::string svg = dir.path() + "/sheet.svg", charts = dir.path() + "/charts";
    const std::string record = dir.path() + "/session.json";
    AtTerminal kelmar(build_paths::kelmar_program(),
                      {std::string(build_paths::examples_dir()) + "/plate.json", "--addin", build_paths::holetable_addin(),
                       "--entry", "UsrHoleTable", "--no-script", "--interactive", "--svg", svg, "--csv", charts, "--record", record});
    ASSERT_TRUE(kelmar.started());
    ASSERT_TRUE(kelmar.wait_for("pick> ")) << kelmar.output();
    EXPECT_NE(kelmar.output().find("the sheet is kept current in " + svg), std::string::npos) << kelmar.output();
    EXPECT_EQ(kelmar.output().find("pick \"Hole Table\""), std::string::npos) << "nothing played yet";
    EXPECT_EQ(file_text(svg).find("Hole Chart"), std::string::npos);
    EXPECT_NE(file_text(svg).find("data-view=\"1\""), std::string::npos) << "the sheet is there from the start";

    // Each line is paired with the prompt it must lead to: the command opens a menu, then asks for
    // a coordinate system or the like by number, then for a point, and comes back to the menu.
    const std::pair<const char*, const char*> create[] = {
        {"Create\n", "pick> "}, {"Holes\n", "select> "}, {"1\n", "point> "}, {"160 215\n", "pick> "}};
    for (const auto& [typed, then] : create) {
        const std::size_t from = kelmar.output().size();
        kelmar.type(typed);
        ASSERT_TRUE(kelmar.wait_for(then, from)) << typed << kelmar.output().substr(from);
        // Made a std::string because comparing two character pointers would compare addresses and
        // not the text.
        if (std::string(then) == "point> ") {
            EXPECT_NE(kelmar.output().find("  view \"TOP\" (id 1): x ", from), std::string::npos)
                << kelmar.output().substr(from);
            EXPECT_NE(kelmar.output().find("  the sheet, 420 by 297: x 0 to 420, y 0 to 297\n", from), std::string::npos)
                << kelmar.output().substr(from);
        }
    }
    // Read while the program waits at its menu again, with the session still running, so the files
    // cannot owe their content to a final write at exit.
    EXPECT_NE(file_text(svg).find("Hole Chart"), std::string::npos) << "the Create is on the sheet at the next request";
    EXPECT_NE(file_text(charts + "/listing-1-TOP.csv").find("Hole No."), std::string::npos);

    kelmar.type("Hole Table\n");
    ASSERT_EQ(kelmar.exit_code(), 0) << kelmar.output();
    const json recorded = json::parse(file_text(record));
    // Asserted before the first step is read, since indexing an empty constant array is undefined.
    ASSERT_FALSE(recorded["script"].empty());
    EXPECT_EQ(recorded["script"][0], json::parse(R"({"menu": "Hole Table", "pick": "Create"})"))
        << "the scenario's own script was left out, and is not in the record";
    // Played again without a terminal or any of the program's options; the record has to carry the
    // drawing and the steps by itself.
    auto again = kelmar::Session::from_file(record);
    ASSERT_EQ(again.run(build_paths::holetable_addin()), kelmar::Outcome::ok) << again.error();
    EXPECT_EQ(joined(again.transcript()), file_text(dir.path() + "/session.txt"));
}

#else

// Bears the name of the test played at a terminal, so that on Windows it is reported as skipped
// and does not vanish from the list.
TEST(InteractiveProgram, ASessionAtATerminalIsRecordedAndPlaysAgainWithTheSameTranscript) {
    GTEST_SKIP() << "the session is played through a POSIX pseudo-terminal";
}

#endif

}  // namespace interactive_tests
