// The fault sweep: a scenario played once to count its host calls, then once for each of them, that
// call failing as the host fails it. Whatever failed, an add-in must use the host rightly, hand back
// the host's memory, not crash, and end the run as a failed call allows: it returns from its entry as
// it did without the fault and is shut down (a script that no longer fits after the fault is allowed,
// and so is a start-up the fault refused). `kelmar --fault-sweep` plays each run in a process of its
// own; the hole-table add-in's tests play them in theirs and judge the drawing too.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/session.h"

namespace kelmar {

// One run of a sweep, as it is judged.
struct SweepRun {
    int64_t call = 0;  // the host call that failed; 0 for the run without a fault
    Outcome outcome = Outcome::not_run;
    std::string error;  // why the run failed
    std::vector<std::string> transcript;
    int64_t host_calls = 0;
    // How the run's process ended when it did not end as a run ends (a crash, a serious stop, memory
    // the sanitizer found leaked), with the last lines it printed; empty otherwise.
    std::string crash;
    // What the player found wrong beside what the sweep judges (the hole-table tests: the drawing).
    std::vector<std::string> more_problems;
};

// The run as a session in this process played it.
SweepRun sweep_run_of(const Session& session, int64_t call);

// What is wrong with one run, judged beside the run without a fault (`clean`, itself judged with
// itself) of the entry `entry`.
std::vector<std::string> sweep_problems(const SweepRun& run, const SweepRun& clean, const std::string& entry);

struct SweepFinding {
    int64_t call = 0;   // 0: the run without a fault
    std::string fault;  // the transcript's fault line, or "no fault fired"
    std::string problem;
};

struct SweepReport {
    int64_t host_calls = 0;  // of the run without a fault
    int64_t runs = 0;        // runs with a fault
    bool clean_run_failed = false;  // the run without a fault was wrong: no call was failed
    SweepRun clean;
    std::vector<SweepFinding> found;
};

// play(call) plays the scenario once with host call `call` failing (0: none). Calls 1, 1 + stride, ...
// up to the run without a fault's count are failed.
SweepReport fault_sweep(const std::function<SweepRun(int64_t call)>& play, const std::string& entry,
                        int64_t stride = 1);

// The report as kelmar prints it: a line for the sweep, then one per problem found.
std::string sweep_report_text(const SweepReport& report, const std::string& scenario);

}  // namespace kelmar
