// The loader and a whole run, with the fixture add-in: the handshake and its values, the entry,
// shut-down, script errors surfacing as the run's error, and a drawing carried from run to run.
#include "host/session.h"
#include "tests/common/build_paths.h"
#include "tests/host/host_test_util.h"

namespace {

using namespace hosttest;

// Path of the add-in library that the tests load. The load failure test appends a suffix to it to
// get a name that can't be loaded.
const std::string fixture = build_paths::fixture_addin();

// Takes the scenario by value because it may add to it: a scenario that names no drawing gets an
// empty one called DRW. A call with empty braces passes a null value, which turns into an object
// when the drawing is inserted. The result is dumped to text, so each scenario passes through the
// parser of from_json.
kelmar::Session session(json scenario) {
    if (!scenario.contains("drawing")) scenario["drawing"] = {{"name", "DRW"}};
    return kelmar::Session::from_json(scenario.dump());
}

// Follows one run from end to end. "Ask" uses up two answers, since 9 lies outside [1, 5] and 4 is
// then taken. "Seven" closes the inner menu with status 7, which the add-in reports in its next
// message, and "Leave" closes the outer one with -1.
TEST(Session, RunsTheEntryBetweenStartUpAndShutDown) {
    auto s = session({{"script",
                       {{{"menu", "Main"}, {"pick", "Ask"}},
                        {{"answer", 9}},
                        {{"answer", 4}},
                        {{"menu", "Main"}, {"pick", "Sub"}},
                        {{"menu", "Sub"}, {"pick", "Seven"}},
                        {{"menu", "Main"}, {"pick", "Leave"}}}},
                      {"handshake", {{"language", 2}}}});
    EXPECT_EQ(s.run(fixture), kelmar::Outcome::ok) << s.error();
    EXPECT_EQ(s.handshake_result(), 0);
    EXPECT_EQ(s.error(), "");
    // The whole transcript is compared, so the order counts too: start-up before the entry is
    // called, and shut-down after it has returned.
    std::vector<std::string> expected = {
        "start-up result 0",
        "call UsrHoleTable",
        R"(message "USER Language %0d": "Language 2")",
        R"(menu "Main" opened: "Ask" "Sub" "Count" "Info" "Keep" "Leave")",
        R"(pick "Main" > "Ask")",
        R"(message "USER Pick from 1 to %0d |||%0d": "Pick from 1 to 5 " default "3")",
        "prompt integer [1, 5]: answer 9 refused, out of range",
        "prompt integer [1, 5]: answer 4",
        R"(message "USER Got %0d": "Got 4")",
        R"(pick "Main" > "Sub")",
        R"(menu "Sub" opened: "Seven" "Back")",
        R"(pick "Sub" > "Seven")",
        R"(menu "Sub" closed, status 7)",
        R"(message "USER Sub ended with %0d": "Sub ended with 7")",
        R"(pick "Main" > "Leave")",
        R"(menu "Main" closed, status -1)",
        "UsrHoleTable returned 1",
        "shut down",
    };
    EXPECT_EQ(s.transcript(), expected);
    EXPECT_THROW(s.run(fixture), kelmar::ScenarioError) << "a session runs once";
}

TEST(Session, LanguageFromTheCallerOverridesTheScenario) {
    auto s = session({{"script", {{{"menu", "Main"}, {"pick", "Leave"}}}}, {"handshake", {{"language", 2}}}});
    s.set_language(7);
    ASSERT_EQ(s.run(fixture), kelmar::Outcome::ok) << s.error();
    EXPECT_EQ(s.transcript()[2], R"(message "USER Language %0d": "Language 7")");
}

// The transcript ends after the two start-up lines, with neither a call of the entry nor a
// shut-down. The unused script step doesn't count as a script error here: the outcome stays
// startup_failed.
TEST(Session, FailedStartUpIsReportedAndTheAddinIsNotCalledAgain) {
    auto s = session({{"script", {{{"menu", "Main"}, {"pick", "Leave"}}}}, {"handshake", {{"pass2", -96}}}});
    EXPECT_EQ(s.run(fixture), kelmar::Outcome::startup_failed);
    EXPECT_EQ(s.handshake_result(), -96);
    EXPECT_EQ(s.startup_error_text(), "Fixture|0");
    EXPECT_EQ(s.error(), "start-up failed: user_initialize_plus answered -96");
    EXPECT_EQ(s.transcript(), (std::vector<std::string>{"start-up result -96", R"(start-up error text "Fixture|0")"}));
}

// Start-up hands the add-in a handle that the host then refuses in its calls. No menu opens, so
// the first step is never used, and this leftover step is what makes the outcome script_failed.
TEST(Session, WrongContextHandleMakesEveryCallFail) {
    auto s = session({{"script", {{{"menu", "Main"}, {"pick", "Leave"}}}}, {"handshake", {{"context", 5}}}});
    EXPECT_EQ(s.run(fixture), kelmar::Outcome::script_failed);
    const auto& lines = s.transcript();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "error KelMenuFileRegister: wrong host context handle 5 (KEL_TK_BAD_CONTEXT)"),
              lines.end());
    EXPECT_EQ(s.error(), R"(script step 1 ({"menu":"Main","pick":"Leave"}): left over: the add-in has returned)");
}

TEST(Session, MissingOperationsAndEntriesAreReported) {
    auto omitted = session({{"script", {{{"menu", "Main"}, {"pick", "Leave"}}}},
                            {"options", {{"omit", {"KelMessageDisplay"}}}}});
    EXPECT_EQ(omitted.run(fixture), kelmar::Outcome::ok) << omitted.error();
    // A search from position 0 matches only at the start of the line, so no line may begin with
    // "message". The run itself must still end well without the operation.
    for (const std::string& line : omitted.transcript()) EXPECT_EQ(line.rfind("message", 0), std::string::npos);

    auto no_entry = session({{"options", {{"entry", "UsrNothing"}}}});
    EXPECT_EQ(no_entry.run(fixture), kelmar::Outcome::load_failed);
    EXPECT_EQ(no_entry.error(),
              "the add-in does not export UsrNothing (the entry that \"options.entry\" of the scenario, or kelmar's "
              "--entry, names)");
    // The entry is looked up before the handshake, so there is no result at all, which differs
    // from a result of 0.
    EXPECT_FALSE(no_entry.handshake_result().has_value());

    auto no_library = session({});
    EXPECT_EQ(no_library.run(fixture + ".missing"), kelmar::Outcome::load_failed);
    // Only the fixed beginning is compared; the text after it is left open.
    EXPECT_EQ(no_library.error().rfind("cannot load the add-in: ", 0), 0u) << no_library.error();
}

// "Ask" wants an integer, but the next step is a menu pick. The failed read lets the add-in
// return, so shut-down still takes place and the error can name both the step and the last prompt
// shown.
TEST(Session, ScriptErrorEndsTheRunWithoutHanging) {
    auto s = session({{"script", {{{"menu", "Main"}, {"pick", "Ask"}}, {{"menu", "Main"}, {"pick", "Leave"}}}}});
    EXPECT_EQ(s.run(fixture), kelmar::Outcome::script_failed);
    EXPECT_EQ(s.error(),
              R"(script step 2 ({"menu":"Main","pick":"Leave"}): the add-in asks for an integer in [1, 5] after the prompt "Pick from 1 to 5 ")");
    EXPECT_EQ(s.transcript().back(), "shut down") << "the add-in unwound and was shut down";
}

// "Keep" is picked twice and the warning must say 2, so leftovers are counted over the whole run.
// The script itself fits, and the outcome is host_misused for the leftovers alone.
TEST(Session, HostMemoryLeftBehindMakesTheRunAMisuse) {
    auto s = session({{"script", {{{"menu", "Main"}, {"pick", "Keep"}}, {{"menu", "Main"}, {"pick", "Keep"}},
                                  {{"menu", "Main"}, {"pick", "Leave"}}}}});
    EXPECT_EQ(s.run(fixture), kelmar::Outcome::host_misused);
    EXPECT_EQ(s.host_misuse(), std::vector<std::string>{"warning 2 element paths were not freed"});
    EXPECT_EQ(s.transcript().back(), "warning 2 element paths were not freed") << "told after the add-in shut down";
}

// The working directory belongs to the whole process, so the run must put the old one back, or
// later tests would resolve relative paths elsewhere. The add-in uses the bare name note.txt, and
// finding the file in the temporary directory shows where it ran.
TEST(Session, RunsInItsOwnWorkingDirectory) {
    TempDir dir;
    auto before = std::filesystem::current_path();
    auto s = session({{"script", {{{"menu", "Main"}, {"pick", "Info"}}, {{"menu", "Main"}, {"pick", "Leave"}}}},
                      {"options", {{"working_dir", dir.path()}}}});
    ASSERT_EQ(s.run(fixture), kelmar::Outcome::ok) << s.error();
    EXPECT_NE(std::find(s.transcript().begin(), s.transcript().end(), R"(info "note.txt" | written by the fixture)"),
              s.transcript().end());
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir.path()) / "note.txt"));
    EXPECT_EQ(std::filesystem::current_path(), before);
}

// The add-in keeps its run count in the drawing. The second session starts from the same scenario
// and would count 1 again if the first one's drawing were not loaded into it before the run.
TEST(Session, DrawingGoesOnFromOneRunToTheNext) {
    json scenario = {{"script", {{{"menu", "Main"}, {"pick", "Count"}}, {{"menu", "Main"}, {"pick", "Leave"}}}}};
    auto first = session(scenario);
    ASSERT_EQ(first.run(fixture), kelmar::Outcome::ok) << first.error();
    EXPECT_NE(std::find(first.transcript().begin(), first.transcript().end(), R"(message "USER Runs %0d": "Runs 1")"),
              first.transcript().end());

    auto second = session(scenario);
    second.load_drawing_json(first.drawing_json());
    ASSERT_EQ(second.run(fixture), kelmar::Outcome::ok) << second.error();
    EXPECT_NE(std::find(second.transcript().begin(), second.transcript().end(), R"(message "USER Runs %0d": "Runs 2")"),
              second.transcript().end());
    // Checks the stored slot as well as the message: the drawing written after the second run must
    // hold the count 2, ready for a third.
    json drawing = json::parse(second.drawing_json());
    EXPECT_EQ(drawing["models"][0]["extdata"][0]["slots"][0],
              json({{"name", "RUNS"}, {"id", 1}, {"type", 1}, {"value", 2}}));
}

}  // namespace
