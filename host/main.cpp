// kelmar: runs an add-in library inside the emulated Kelmar host and prints what the user saw.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "host/session.h"
#include "host/src/core/child_process.h"
#include "host/src/core/fault_sweep.h"
#include "host/src/core/fault_sweep_child.h"
#include "host/src/ui/translation_check.h"

namespace {

// Exit codes.
enum { exit_ok = 0, exit_script = 1, exit_startup = 2, exit_input = 3, exit_output = 3, exit_misuse = 5 };

// An empty path stays empty, so an option left out is not turned into the working folder.
// Otherwise the path is tidied by its text alone: in /home/u, "a/../b.json" becomes
// "/home/u/b.json", whether or not the file exists.
std::string absolute(const std::string& path) {
    return path.empty() ? path : std::filesystem::absolute(path).lexically_normal().string();
}

// Each run of the sweep as a kelmar process of its own, in a folder of the working folder that the
// sweep removes when it is done.
int sweep(const std::string& scenario, const std::vector<std::string>& run_options, const std::string& entry) {
    // The sweep starts this same program again for its runs, so without its own path there is
    // nothing to play and it stops before touching the disk.
    const std::string program = kel::host::own_program_path();
    if (program.empty()) {
        std::cerr << "kelmar: cannot find its own program to play the sweep's runs\n";
        return exit_startup;
    }
    // The folder has a fixed name below the working folder, and whatever an earlier sweep left in
    // it is deleted first. Only the result of create_directories decides whether to go on, since
    // that call sets ec anew.
    const std::filesystem::path work = std::filesystem::absolute("kelmar-fault-sweep");
    std::error_code ec;
    std::filesystem::remove_all(work, ec);
    std::filesystem::create_directories(work, ec);
    if (ec) {
        std::cerr << "kelmar: cannot make the sweep's folder " << work.string() << ": " << ec.message() << "\n";
        return exit_output;
    }
    // Every child gets the same base command: program, scenario, then the options main picked out.
    // The paths are absolute because they must still hold for a process that works in another
    // folder.
    std::vector<std::string> command{program, absolute(scenario)};
    command.insert(command.end(), run_options.begin(), run_options.end());
    const kelmar::SweepReport report = kelmar::fault_sweep(kelmar::child_player(command, work.string()), entry);
    std::cout << kelmar::sweep_report_text(report, scenario) << std::flush;
    // Cleaning up comes before either return, so a failed sweep leaves no folder behind either.
    // The error goes into ec and is not looked at: a folder that cannot be removed does not change
    // the exit code.
    std::filesystem::remove_all(work, ec);
    // Runs with a fault are judged against the run without one, so when that one is wrong its own
    // problem is the answer. A script that did not fit gives exit_script, any other outcome
    // exit_misuse.
    if (report.clean_run_failed) {
        std::cerr << "kelmar: the run without a fault is wrong: " << report.found.front().problem << "\n";
        return report.clean.outcome == kelmar::Outcome::script_failed ? exit_script : exit_misuse;
    }
    return report.found.empty() ? exit_ok : exit_misuse;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Kelmar host emulator: plays a scenario against an add-in library and prints the transcript of "
                 "what the user saw; the runtime log the add-in writes is the output stream's, the transcript too "
                 "unless --transcript names a file for it.\n"
                 "The scenario format, the options and the exit codes: share/doc/kelmar/SCENARIO.md."};
    // Options start with "-" on every platform: "/path/to/scenario.json" is a scenario, also on Windows.
    app.allow_windows_style_options(false);
    std::string scenario;
    std::string addin;
    std::string entry;
    std::string drawing_in, drawing_out;
    // Optional rather than a number with a default, so that "--language 0" can be told from no
    // option at all, where the scenario's own value stands.
    std::optional<int32_t> language;
    std::optional<int64_t> fault_at_call;
    std::string svg_out, csv_dir;
    std::string transcript_out;
    bool report = false;
    bool interactive = false;
    bool no_script = false;
    bool host_calls = false;
    bool fault_sweep = false;
    std::string record;
    app.add_option("scenario", scenario, "scenario file (JSON)");
    app.add_option("--addin", addin, "the add-in library (.so, or .dll on Windows)");
    app.add_option("--entry", entry, "the add-in's entry called after start-up, instead of the scenario's options.entry");
    app.add_option("--drawing-in", drawing_in, "start from this saved drawing instead of the scenario's models");
    app.add_option("--drawing-out", drawing_out, "save the drawing here after a good run");
    app.add_option("--language", language, "language index handed to the add-in at start-up");
    app.add_option("--transcript", transcript_out,
                   "write the transcript (and the report) to this file instead of the output stream, apart from the "
                   "runtime log");
    app.add_option("--svg", svg_out,
                   "write the drawing's sheet as SVG here after a good run (interactive: kept current throughout)");
    app.add_option("--csv", csv_dir,
                   "write each stored listing's chart as a CSV file into this folder after a good run "
                   "(interactive: kept current throughout)");
    app.add_flag("--report", report,
                 "print a report of the listings the hole-table add-in stored in the drawing after the transcript");
    app.add_flag("--interactive", interactive,
                 "once the scenario's script is used up, ask the user at the terminal (the dialogue goes to the "
                 "error stream, the transcript to the output stream as it happens)");
    app.add_flag("--no-script", no_script,
                 "play none of the scenario's script: with --interactive, the terminal answers from the add-in's "
                 "first request on");
    // The check runs while the command line is parsed, before any run: CLI11 takes a non-empty
    // answer as the error text. "run.json" passes, its transcript going to "run.txt"; "run.txt" is
    // refused, as scenario and transcript would be one file.
    app.add_option("--record", record,
                   "after the run, write the scenario that plays it again here, and its transcript beside it "
                   "(.txt in place of the extension)")
        ->check(CLI::Validator(
            [](std::string& path) {
                return kelmar::recorded_transcript_path(path).empty()
                           ? std::string("the transcript goes beside it with the extension .txt: name another file")
                           : std::string();
            },
            "FILE"));
    app.add_option("--fault-at-call", fault_at_call,
                   "the N-th host call fails as the host fails it, instead of the scenario's fault_at_call");
    std::string check_translation;
    app.add_option("--check-translation", check_translation,
                   "check the language folder LANGUAGE beside the add-in (text/LANGUAGE/) against its English one "
                   "(text/usascii/): every message file with every key, every menu file with its menu and buttons; "
                   "takes --addin and no scenario")
        ->type_name("LANGUAGE");
    app.add_flag("--host-calls", host_calls, "after the run, print on the error stream how many host calls it made");
    CLI::Option* sweep_option =
        app.add_flag("--fault-sweep", fault_sweep,
                     "play the scenario once to count its host calls, then once per call with that call failing, "
                     "each in a process of its own, and report every run in which the add-in misused the host, "
                     "left host memory or runtime memory behind, crashed, or did not end as a failed call allows");
    // These options concern a single run or its outputs, while a sweep plays many. Naming one of
    // them together with --fault-sweep is a parse error, so the sweep branch below need not look
    // at them.
    for (const char* other : {"--interactive", "--record", "--svg", "--csv", "--report", "--drawing-out",
                              "--transcript", "--fault-at-call", "--host-calls", "--no-script"}) {
        sweep_option->excludes(other);
    }
    // On a parse error, and for --help, this macro prints the message and returns from main with
    // CLI11's own exit code, not one of those above.
    CLI11_PARSE(app, argc, argv);

    // Handled before the checks for a missing scenario, because this mode starts no session and
    // would otherwise be turned away for lacking one.
    if (!check_translation.empty()) {
        if (addin.empty() || !scenario.empty()) {
            std::cerr << "kelmar: --check-translation takes the add-in library (--addin PATH) and no scenario\n";
            return exit_input;
        }
        // The text folder is looked for beside the library: "/opt/k/lib/holetable.so" gives
        // "/opt/k/lib/text".
        const std::string text_dir = (std::filesystem::path(absolute(addin)).parent_path() / "text").string();
        const std::vector<std::string> problems = kel::host::translation_problems(text_dir, check_translation);
        for (const std::string& p : problems) std::cout << p << "\n";
        // The summary line is printed either way, after the problems if there are some, for
        // example "translation german: 2 problems".
        std::cout << "translation " << check_translation << ": "
                  << (problems.empty() ? std::string("every message and menu of usascii") : std::to_string(problems.size()) + " problems")
                  << "\n";
        return problems.empty() ? exit_ok : exit_misuse;
    }
    // Called with neither file, the program shows its help and counts that as success; an add-in
    // without a scenario falls through to the error below.
    if (scenario.empty() && addin.empty()) {
        std::cout << app.help();
        return exit_ok;
    }
    if (scenario.empty()) {
        std::cerr << "kelmar: no scenario: name the scenario file to play\n";
        return exit_input;
    }
    try {
        // Reads and checks the scenario first, so a bad file ends in the catch below with
        // exit_input even when --addin is missing too.
        kelmar::Session session = kelmar::Session::from_file(scenario);
        if (addin.empty()) {
            std::cerr << "kelmar: no add-in to run: name the add-in library with --addin PATH\n";
            return exit_startup;
        }
        if (!entry.empty()) session.set_entry(entry);
        // Asked after set_entry, so either source will do. Without this test the session would
        // fall back to its built-in UsrHoleTable, which another add-in need not export.
        if (!session.entry_named()) {
            std::cerr << "kelmar: no entry to call: name the add-in's entry with \"options.entry\" in the scenario "
                         "or with --entry NAME\n";
            return exit_startup;
        }
        // The drawing, language and failing call are settings of the start, so they have to be in
        // place before run.
        if (!drawing_in.empty()) session.load_drawing_file(drawing_in);
        if (language) session.set_language(*language);
        if (fault_at_call) session.set_fault_at_call(*fault_at_call);
        // In a sweep this session never runs: it has proved that the scenario and drawing load,
        // and it supplies the entry's name. The settings given on the command line are handed on
        // as options, since each child builds its own session.
        if (fault_sweep) {
            std::vector<std::string> run_options{"--addin", absolute(addin), "--entry", session.entry()};
            if (!drawing_in.empty()) run_options.insert(run_options.end(), {"--drawing-in", absolute(drawing_in)});
            if (language) run_options.insert(run_options.end(), {"--language", std::to_string(*language)});
            return sweep(scenario, run_options, session.entry());
        }
        // Comes after the sweep branch, which --no-script cannot be combined with, and before run,
        // as leave_out_script demands.
        if (no_script) session.leave_out_script();

        // The transcript goes to its file, or to the output stream, where the runtime log goes too.
        std::ofstream transcript_file;
        if (!transcript_out.empty()) {
            // Opened before the run, so a path that cannot be written is reported before the
            // add-in has done anything. Binary mode keeps line ends as "\n" on Windows too.
            transcript_file.open(transcript_out, std::ios::binary);
            if (!transcript_file) {
                std::cerr << "kelmar: cannot write the transcript " << transcript_out << "\n";
                return exit_output;
            }
        }
        std::ostream& transcript = transcript_out.empty() ? std::cout : transcript_file;
        // Interactive, the transcript is shown as it happens, and the sheet and charts are kept
        // current for a viewer beside the terminal.
        if (interactive) {
            // The dialogue goes to the error stream so that the transcript can be redirected
            // without the prompts in it. keep_current has to follow this call, as it applies to
            // interactive sessions only.
            session.set_interactive(std::cin, transcript, std::cerr);
            session.keep_current(svg_out, csv_dir);
            if (!svg_out.empty()) {
                std::cerr << "the sheet is kept current in " << std::filesystem::absolute(svg_out).string()
                          << ": keep it open in a browser or viewer and reload it after each command\n";
            }
            if (!csv_dir.empty()) {
                std::cerr << "the charts are kept current in " << std::filesystem::absolute(csv_dir).string() << "\n";
            }
        }
        // A session runs once, so everything below reads the results of this one call.
        kelmar::Outcome outcome = session.run(addin);
        // An interactive run has already written its transcript line by line; printing it here
        // would give it twice.
        if (!interactive) {
            for (const std::string& line : session.transcript()) transcript << line << "\n";
        }
        // Flushed before the messages that follow on the error stream, so the transcript is out
        // even when the switch below returns early.
        transcript.flush();
        if (host_calls) std::cerr << "kelmar: host calls: " << session.host_calls() << "\n";
        int code = exit_ok;
        // Each output on its own: one that cannot be written does not keep the others from being.
        auto output = [&](auto write) {
            try {
                write();
            } catch (const std::exception& e) {
                std::cerr << "kelmar: " << e.what() << "\n";
                code = exit_output;
            }
        };
        switch (outcome) {
            case kelmar::Outcome::ok:
                break;
            case kelmar::Outcome::script_failed:
                std::cerr << "kelmar: " << session.error() << "\n";
                // A session at the terminal ends with the end of its input: what was played is kept,
                // marked unfinished.
                if (interactive && !record.empty()) output([&] { session.record(record); });
                // A record that could not be written has set code to exit_output, and that wins
                // over exit_script.
                return code == exit_ok ? exit_script : code;
            case kelmar::Outcome::host_misused:
                // The results are written all the same: the run went through.
                std::cerr << "kelmar: " << session.error() << "\n";
                // Kept in code rather than returned, so the outputs below are still written. If
                // one of them fails, exit_output replaces this value.
                code = exit_misuse;
                break;
            // The add-in did not load or did not start, so there is no result to write and none of
            // the output options is acted on.
            default:
                std::cerr << "kelmar: " << session.error() << "\n";
                return exit_startup;
        }
        if (report) transcript << session.report() << std::flush;
        if (!drawing_out.empty()) output([&] { session.save_drawing(drawing_out); });
        // Needed after an interactive session too: the kept-current files are written before each
        // request, so what the add-in drew after the last answer reaches the disk only here.
        if (!svg_out.empty()) output([&] { session.write_svg(svg_out); });
        if (!csv_dir.empty()) output([&] { session.write_csv(csv_dir); });
        if (!record.empty()) output([&] { session.record(record); });
        return code;
    } catch (const kelmar::ScenarioError& e) {
        // Input that cannot be used ends here, whether it is the scenario or the saved drawing;
        // the exception's text already names the file and the field.
        std::cerr << "kelmar: " << e.what() << "\n";
        return exit_input;
    }
}
