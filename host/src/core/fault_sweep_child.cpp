/*
 * Makes the function that plays one sweep run as a process of its own and rebuilds a SweepRun from
 * what the process leaves behind: its exit code, its printed lines and its transcript file. The
 * checks go from the earliest failure to the latest: not started, ended without a transcript, then
 * the exit code. A run gets either an outcome or a crash text, not both. The runs of one player
 * share the same paths under `work`, so they must not overlap.
 */
#include "host/src/core/fault_sweep_child.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/src/core/child_process.h"

namespace kelmar {

namespace {

namespace fs = std::filesystem;

// The exit codes of a run that ended (host/SCENARIO.md, "Exit codes").
enum { exit_ok = 0, exit_script = 1, exit_startup = 2, exit_misuse = 5, exit_endless = 4 };

std::vector<std::string> lines_of(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        // The file is read as binary, so a Windows line end leaves a carriage return that would
        // spoil comparisons with the line's end.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

// The last lines a process printed, to show why it ended.
std::string tail(const std::vector<std::string>& lines) {
    constexpr std::size_t shown = 6;
    std::string out;
    // Compared before subtracting, as the sizes are unsigned: 10 lines start at index 4, 4 lines
    // at index 0.
    for (std::size_t i = lines.size() > shown ? lines.size() - shown : 0; i < lines.size(); ++i)
        out += "\n    " + lines[i];
    return out;
}

bool mentions(const std::vector<std::string>& lines, const std::string& what) {
    for (const std::string& line : lines)
        if (line.find(what) != std::string::npos) return true;
    return false;
}

}  // namespace

std::function<SweepRun(int64_t call)> child_player(std::vector<std::string> command, std::string work) {
    return [command = std::move(command), work = fs::path(work)](int64_t call) {
        SweepRun run;
        run.call = call;
        const fs::path folder = work / "run";
        const fs::path transcript = work / "transcript.txt";
        const fs::path output = work / "output.txt";
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        // The presence of this file is the sign that a run was completed, so one left by the
        // previous run would hide a crash.
        fs::remove(transcript, ignored);
        fs::create_directories(folder);
        std::vector<std::string> args = command;
        args.insert(args.end(), {"--transcript", transcript.string(), "--host-calls"});
        if (call > 0) args.insert(args.end(), {"--fault-at-call", std::to_string(call)});
        const kel::host::ChildEnd end = kel::host::run_child(args, folder.string(), output.string());
        const std::vector<std::string> printed = lines_of(output);
        if (!end.started) {
            run.crash = "kelmar could not be started: " + end.how;
            return run;
        }
        // The count line is tested first because it begins with "kelmar: " as well. "kelmar: host
        // calls: 42" gives 42; of the other such lines the first is kept as the error, without its
        // 8-character prefix.
        for (const std::string& line : printed) {
            const std::string calls = "kelmar: host calls: ";
            if (line.rfind(calls, 0) == 0) run.host_calls = std::stoll(line.substr(calls.size()));
            else if (line.rfind("kelmar: ", 0) == 0 && run.error.empty()) run.error = line.substr(8);
        }
        // kelmar writes the transcript once the run is over: without it the process ended inside the run.
        if (!fs::exists(transcript)) {
            // Host::next_step ends the process with this code when an add-in goes on asking after
            // the script has failed.
            run.crash = end.exited && end.code == exit_endless
                            ? "the add-in went on asking the user after the user left, and the host stopped it"
                            : "the process ended inside the run (" + end.how + ")" + tail(printed);
            return run;
        }
        run.transcript = lines_of(transcript);
        // One exit code stands for two failures: with a start-up result in the transcript the
        // start-up failed, without one the add-in did not load.
        const bool started = mentions(run.transcript, "start-up result ");
        // A signal or any other exit code counts as a crash although the transcript was written,
        // and a leak report is told apart by the name LeakSanitizer in the printed lines.
        if (end.exited && end.code == exit_ok) run.outcome = Outcome::ok;
        else if (end.exited && end.code == exit_script) run.outcome = Outcome::script_failed;
        else if (end.exited && end.code == exit_misuse) run.outcome = Outcome::host_misused;
        else if (end.exited && end.code == exit_startup) run.outcome = started ? Outcome::startup_failed : Outcome::load_failed;
        else if (mentions(printed, "LeakSanitizer"))
            run.crash = "memory was left allocated at the end of the run (" + end.how + ")" + tail(printed);
        else
            run.crash = "the process failed after the run (" + end.how + ")" + tail(printed);
        return run;
    };
}

}  // namespace kelmar
