/*
 * Plays a scenario through the caller's `play`, first without a fault and then with one host call
 * failing at a time, and collects what was wrong with each run. The run without a fault has to
 * come first: its count of host calls bounds the loop, and its entry result is what the later runs
 * are compared with. sweep_problems judges a run largely by the wording of its transcript lines,
 * so the notes the host writes and the texts looked for here must change together.
 * sweep_report_text then turns the findings into printed text.
 */
#include "host/src/core/fault_sweep.h"

#include <algorithm>

namespace kelmar {

namespace {

bool starts_with(const std::string& line, const std::string& prefix) { return line.rfind(prefix, 0) == 0; }

bool has_line(const SweepRun& run, const std::string& prefix) {
    return std::any_of(run.transcript.begin(), run.transcript.end(),
                       [&](const std::string& line) { return starts_with(line, prefix); });
}

// The entry's "<entry> returned N" line, or empty.
std::string entry_result(const SweepRun& run, const std::string& entry) {
    // The 10 is the length of " returned ", so what is left is the bare result; the first matching
    // line counts.
    for (const std::string& line : run.transcript)
        if (starts_with(line, entry + " returned ")) return line.substr(entry.size() + 10);
    return {};
}

std::string fault_line(const SweepRun& run) {
    for (const std::string& line : run.transcript)
        if (starts_with(line, "fault ")) return line;
    return run.call == 0 ? "no fault" : "no fault fired";
}

}  // namespace

// `crash` and `more_problems` stay empty: a caller that has something to add fills them in
// afterwards.
SweepRun sweep_run_of(const Session& session, int64_t call) {
    SweepRun run;
    run.call = call;
    run.outcome = session.outcome();
    run.error = session.error();
    run.transcript = session.transcript();
    run.host_calls = session.host_calls();
    return run;
}

std::vector<std::string> sweep_problems(const SweepRun& run, const SweepRun& clean, const std::string& entry) {
    std::vector<std::string> out;
    // A run that crashed may have no usable transcript, so the crash is its one finding and the
    // other checks are skipped.
    if (!run.crash.empty()) {
        out.push_back("the run did not end: " + run.crash);
        return out;
    }
    const bool fired = run.call > 0 && has_line(run, "fault ");
    const bool entered = has_line(run, "call " + entry);
    switch (run.outcome) {
        case Outcome::ok:
        case Outcome::host_misused:  // its lines follow
            break;
        case Outcome::script_failed:
            // The add-in went another way after the fault; that alone is no fault of it.
            if (!fired) out.push_back("the script did not fit: " + run.error);
            break;
        case Outcome::startup_failed:
            // A refused start-up is excused only if the fault really fired and the entry had not
            // been called yet.
            if (!fired || entered) out.push_back("start-up failed: " + run.error);
            break;
        default:
            out.push_back("the run did not go through: " + run.error);
    }
    // Checked only while the outcome brought no problem, so that one cause is not reported again
    // as a missing return. A script failure excused by the fault still gets here: the entry must
    // return the same result and the add-in must be shut down.
    if (run.outcome != Outcome::startup_failed && out.empty()) {
        const std::string result = entry_result(run, entry);
        const std::string expected = entry_result(clean, entry);
        if (result.empty()) {
            out.push_back(entry + " did not return");
        } else if (result != expected) {
            out.push_back(entry + " returned " + result + ", and " + expected + " without a fault");
        }
        if (!has_line(run, "shut down")) out.push_back("the add-in was not shut down");
    }
    for (const std::string& line : run.transcript) {
        const std::string unfreed = " not freed";
        // The size test comes first because the subtraction is unsigned and would wrap on a short
        // line. A line such as "warning 2 values were not freed" matches.
        const bool left = starts_with(line, "warning ") && line.size() >= unfreed.size() &&
                          line.compare(line.size() - unfreed.size(), unfreed.size(), unfreed) == 0;
        if (starts_with(line, "error ") || left) out.push_back(line);
    }
    out.insert(out.end(), run.more_problems.begin(), run.more_problems.end());
    return out;
}

SweepReport fault_sweep(const std::function<SweepRun(int64_t call)>& play, const std::string& entry, int64_t stride) {
    SweepReport report;
    report.clean = play(0);
    report.host_calls = report.clean.host_calls;
    // Judged against itself, this run cannot differ in its result, but it can lack one.
    for (std::string& p : sweep_problems(report.clean, report.clean, entry))
        report.found.push_back({0, fault_line(report.clean), std::move(p)});
    // A run that fails without a fault says nothing of how the add-in copes with one.
    report.clean_run_failed = !report.found.empty();
    if (report.clean_run_failed) return report;
    // With 10 host calls and a stride of 4, calls 1, 5 and 9 are failed. A stride below 1 counts
    // as 1, or the loop would not move on.
    for (int64_t call = 1; call <= report.host_calls; call += std::max<int64_t>(stride, 1)) {
        const SweepRun run = play(call);
        ++report.runs;
        for (std::string& p : sweep_problems(run, report.clean, entry))
            report.found.push_back({call, fault_line(run), std::move(p)});
    }
    return report;
}

std::string sweep_report_text(const SweepReport& report, const std::string& scenario) {
    std::string text = "fault sweep of " + scenario + ": ";
    if (report.clean_run_failed) {
        text += "the run without a fault is wrong, so no call was failed\n";
    } else {
        int64_t wrong = 0;
        int64_t last = -1;
        for (const SweepFinding& f : report.found) {
            // Findings of one run lie next to each other, so each change of the call number marks
            // another run: findings at calls 3, 3 and 7 make two wrong runs. The -1 start matches
            // no call.
            if (f.call != last) ++wrong;
            last = f.call;
        }
        text += std::to_string(report.host_calls) + " host calls, " + std::to_string(report.runs) + " runs, " +
                std::to_string(wrong) + (wrong == 1 ? " run" : " runs") + " wrong\n";
    }
    for (const SweepFinding& f : report.found) {
        text += (f.call == 0 ? std::string("without a fault") : "host call " + std::to_string(f.call) + " (" + f.fault + ")") +
                ": " + f.problem + "\n";
    }
    return text;
}

}  // namespace kelmar
