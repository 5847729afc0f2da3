// The kit's fault sweep: how each run is judged, a sweep played in this process, and kelmar's
// --fault-sweep playing each run in a process of its own.
#include <fstream>
#include <set>

#include "host/session.h"
#include "host/src/core/child_process.h"
#include "host/src/core/fault_sweep.h"
#include "tests/common/build_paths.h"
#include "tests/host/host_test_util.h"

namespace {

using namespace hosttest;

// Checks the fault sweep, which plays a scenario once without a fault and then once for each host
// call, failing that call. The judging is tested first on transcripts made by hand, then whole
// sweeps are played with the fixture add-in through play_fixture. A clean run that is already
// wrong ends the sweep, since the other runs are compared with it. Except on Windows, the kelmar
// program is also started, and its printed report must match the one made in this process.
const std::string fixture = build_paths::fixture_addin();

// Makes a finished run by hand. The error is always "why", so an expected problem that ends in
// "why" shows that the run's own error was passed on.
kelmar::SweepRun run_of(int64_t call, kelmar::Outcome outcome, std::vector<std::string> transcript) {
    kelmar::SweepRun run;
    run.call = call;
    run.outcome = outcome;
    run.transcript = std::move(transcript);
    run.error = "why";
    return run;
}

// Each case is judged against the same clean run, in which UsrX returned 1. A script that no
// longer fits or a failed start-up is forgiven when the transcript shows that a fault fired, and
// is a problem when it does not. Misuse, leftover memory and a missing return or shutdown count
// even after a fault.
TEST(FaultSweep, JudgesHowEachRunEnded) {
    using kelmar::Outcome;
    const std::vector<std::string> whole = {"start-up result 0", "call UsrX", "UsrX returned 1", "shut down"};
    const kelmar::SweepRun clean = run_of(0, Outcome::ok, whole);
    // Puts the extra lines after the first one, the start-up result. The lines are taken by value,
    // so whole stays usable for the next case.
    auto with = [&](std::vector<std::string> lines, std::vector<std::string> extra) {
        lines.insert(lines.begin() + 1, extra.begin(), extra.end());
        return lines;
    };
    const std::string fault = "fault KelMenuCreate host call 3: KEL_TK_GENERAL_ERROR";
    // A crashed run has an empty transcript, yet the crash is the sole problem expected: the
    // missing return and shutdown are not listed as well.
    kelmar::SweepRun crashed = run_of(4, Outcome::not_run, {});
    crashed.crash = "the process ended inside the run (signal 11)";
    struct Case {
        const char* what;
        kelmar::SweepRun run;
        std::vector<std::string> problems;
    } cases[] = {
        {"a run that coped", run_of(3, Outcome::ok, with(whole, {fault})), {}},
        {"a script that no longer fits after the fault", run_of(3, Outcome::script_failed, with(whole, {fault})), {}},
        {"a script that does not fit though no fault fired", run_of(90, Outcome::script_failed, whole),
         {"the script did not fit: why"}},
        {"a start-up the fault refused", run_of(1, Outcome::startup_failed, {fault, "start-up result 1"}), {}},
        {"a start-up failed without a fault", run_of(90, Outcome::startup_failed, {"start-up result 1"}),
         {"start-up failed: why"}},
        {"another result from the entry", run_of(3, Outcome::ok, {fault, "call UsrX", "UsrX returned 0", "shut down"}),
         {"UsrX returned 0, and 1 without a fault"}},
        {"an entry that never returned", run_of(3, Outcome::ok, {fault, "call UsrX"}),
         {"UsrX did not return", "the add-in was not shut down"}},
        {"host misuse and host memory left",
         run_of(3, Outcome::host_misused,
                with(whole, {fault, "error KelArraySizeGet: not an array (KEL_TK_INVALID_PTR)",
                             "warning 1 host arrays were not freed"})),
         {"error KelArraySizeGet: not an array (KEL_TK_INVALID_PTR)", "warning 1 host arrays were not freed"}},
        {"a crash", crashed, {"the run did not end: the process ended inside the run (signal 11)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kelmar::sweep_problems(c.run, clean, "UsrX"), c.problems);
    }
}

// Plays the fixture add-in in a fresh session, so no state passes from one run to the next. Call 0
// means no fault and is not handed on, as set_fault_at_call throws for 0. The fault has to be set
// before the run.
kelmar::SweepRun play_fixture(const json& scenario, int64_t call) {
    auto s = kelmar::Session::from_json(scenario.dump());
    if (call > 0) s.set_fault_at_call(call);
    s.run(fixture);
    return kelmar::sweep_run_of(s, call);
}

// Picks "Count" and then "Leave" from the menu "Main". Other tests replace the first pick by
// "Keep", which leaves an element path behind.
const json kWalk = {{"drawing", {{"name", "DRW"}}},
                    {"options", {{"entry", "UsrHoleTable"}}},
                    {"script", {{{"menu", "Main"}, {"pick", "Count"}}, {{"menu", "Main"}, {"pick", "Leave"}}}}};

// The fixture tests none of the results of its menu's set-up: a failed registration, button action or
// creation is followed by calls on the menu it did not get.
TEST(FaultSweep, FailsEachCallOfTheRunWithoutAFault) {
    // Notes which call each run was asked to fail, in order, to compare with what the report
    // claims.
    std::vector<int64_t> played;
    const kelmar::SweepReport report = kelmar::fault_sweep(
        [&](int64_t call) {
            played.push_back(call);
            return play_fixture(kWalk, call);
        },
        "UsrHoleTable");
    // Fatal, because the checks below rely on a ninth call.
    ASSERT_GT(report.host_calls, 9);
    EXPECT_EQ(report.runs, report.host_calls);
    // One more than the host calls, for the run without a fault: 12 calls would mean 13 runs. The
    // report's own count leaves that run out.
    EXPECT_EQ(played.size(), static_cast<std::size_t>(report.host_calls + 1));
    EXPECT_EQ(played.back(), report.host_calls);
    // A set, since one failed call can lead to several problems.
    std::set<int64_t> wrong;
    for (const auto& f : report.found) wrong.insert(f.call);
    EXPECT_EQ(wrong, (std::set<int64_t>{2, 5, 8, 9}));
    // Problems come in the order of the runs, so the last belongs to call 9: the menu is not
    // created, and processing it is then a misuse.
    EXPECT_EQ(report.found.back().fault, "fault KelMenuCreate host call 9: KEL_TK_GENERAL_ERROR");
    EXPECT_EQ(report.found.back().problem, "error KelMenuProcess: menu \"Main\" was not created (KEL_TK_E_NOT_FOUND)");
}

// Host memory left without any fault makes the first run wrong. The sweep must stop after that
// single run and say so, rather than blame each failed call for the same leftover.
TEST(FaultSweep, ARunWrongWithoutAFaultFailsNoCall) {
    json scenario = kWalk;
    scenario["script"][0]["pick"] = "Keep";
    int runs = 0;
    const kelmar::SweepReport report = kelmar::fault_sweep(
        [&](int64_t call) {
            ++runs;
            return play_fixture(scenario, call);
        },
        "UsrHoleTable");
    EXPECT_TRUE(report.clean_run_failed);
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(report.found.size(), 1u);
    EXPECT_EQ(report.found[0].problem, "warning 1 element paths were not freed");
    EXPECT_EQ(kelmar::sweep_report_text(report, "keep.json"),
              "fault sweep of keep.json: the run without a fault is wrong, so no call was failed\n"
              "without a fault: warning 1 element paths were not freed\n");
}

#ifndef _WIN32

kelmar::SweepReport fixture_walk_sweep() {
    return kelmar::fault_sweep([](int64_t call) { return play_fixture(kWalk, call); }, "UsrHoleTable");
}

// kelmar as a test starts it; what it printed on both streams.
struct Printed {
    kel::host::ChildEnd end;
    std::string text;
};
// Runs kelmar to its end with dir as working folder and its output going to a file there, then
// reads that file back in binary so that the text is compared byte for byte.
Printed kelmar_program(const TempDir& dir, const std::vector<std::string>& arguments) {
    const std::string output = dir.path() + "/printed.txt";
    Printed p;
    p.end = kel::host::run_child(build_paths::command(build_paths::kelmar_program(), arguments), dir.path(), output);
    std::ifstream in(output, std::ios::binary);
    p.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return p;
}

// Plays kWalk three ways: once with --host-calls, as a sweep in this process, and as a sweep by
// the program, which must agree on the number of calls and on the report. Exit code 0 is expected
// from the plain run and 5 from both sweeps that find problems.
TEST(FaultSweep, KelmarPlaysEachRunInAProcessOfItsOwn) {
    TempDir dir;
    const std::string scenario = dir.write("walk.json", kWalk.dump());
    const Printed one = kelmar_program(dir, {scenario, "--addin", fixture, "--host-calls"});
    ASSERT_TRUE(one.end.exited && one.end.code == 0) << one.end.how << "\n" << one.text;
    const kelmar::SweepReport report = fixture_walk_sweep();
    // The line break is part of the text searched for, so that a count of 1 could not match a
    // printed 12.
    EXPECT_NE(one.text.find("kelmar: host calls: " + std::to_string(report.host_calls) + "\n"), std::string::npos)
        << one.text;

    // The same sweep as in this process, each run in a process of its own.
    const Printed sweep = kelmar_program(dir, {"--fault-sweep", scenario, "--addin", fixture});
    EXPECT_TRUE(sweep.end.exited && sweep.end.code == 5) << sweep.end.how << "\n" << sweep.text;
    // The report names its scenario, so the text made here must be given the same path as the
    // program was.
    EXPECT_EQ(sweep.text, kelmar::sweep_report_text(report, scenario));
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/kelmar-fault-sweep")) << "the sweep's folder is removed";

    // A run without a fault that leaves host memory: nothing else is played.
    json keep = kWalk;
    keep["script"][0]["pick"] = "Keep";
    const Printed kept = kelmar_program(dir, {"--fault-sweep", dir.write("keep.json", keep.dump()), "--addin", fixture});
    EXPECT_TRUE(kept.end.exited && kept.end.code == 5) << kept.end.how << "\n" << kept.text;
    EXPECT_NE(kept.text.find("without a fault: warning 1 element paths were not freed\n"), std::string::npos)
        << kept.text;
}

#endif

}  // namespace
