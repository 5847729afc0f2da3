// kelmar: runs an add-in library inside the emulated Kelmar host and prints what the user saw.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "host/session.h"

namespace {

// Exit codes.
enum { exit_ok = 0, exit_script = 1, exit_startup = 2, exit_input = 3, exit_output = 3, exit_misuse = 5 };

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Kelmar host emulator: runs a scenario against an add-in library"};
    // Options start with "-" on every platform: "/path/to/scenario.json" is a scenario, also on Windows.
    app.allow_windows_style_options(false);
    std::string scenario;
    std::string addin = kelmar::default_addin_path();
    std::string drawing_in, drawing_out;
    std::optional<int32_t> language;
    std::string svg_out, csv_dir;
    bool report = false;
    bool interactive = false;
    bool no_script = false;
    std::string record;
    app.add_option("scenario", scenario, "scenario file (JSON); without one, the bundled sample runs");
    CLI::Option* addin_option = app.add_option("--addin", addin, "the add-in library")->capture_default_str();
    app.add_option("--drawing-in", drawing_in, "start from this saved drawing instead of the scenario's models");
    app.add_option("--drawing-out", drawing_out, "save the drawing here after a good run");
    app.add_option("--language", language, "language index handed to the add-in at start-up");
    app.add_option("--svg", svg_out,
                   "write the drawing's sheet as SVG here after a good run (interactive: kept current throughout)");
    app.add_option("--csv", csv_dir,
                   "write each stored listing's chart as a CSV file into this folder after a good run "
                   "(interactive: kept current throughout)");
    app.add_flag("--report", report, "print a report of the stored listings after the transcript");
    app.add_flag("--interactive", interactive,
                 "once the scenario's script is used up, ask the user at the terminal (the dialogue goes to the "
                 "error stream, the transcript to the output stream as it happens)");
    app.add_flag("--no-script", no_script,
                 "play none of the scenario's script: with --interactive, the terminal answers from the add-in's "
                 "first request on");
    app.add_option("--record", record,
                   "after a good run, write the scenario that plays it again here, and its transcript beside it "
                   "(.txt in place of the extension)")
        ->check(CLI::Validator(
            [](std::string& path) {
                return kelmar::recorded_transcript_path(path).empty()
                           ? std::string("the transcript goes beside it with the extension .txt: name another file")
                           : std::string();
            },
            "FILE"));
    CLI11_PARSE(app, argc, argv);

    if (scenario.empty()) scenario = kelmar::sample_scenario_path();
    try {
        kelmar::Session session = kelmar::Session::from_file(scenario);
        if (!drawing_in.empty()) session.load_drawing_file(drawing_in);
        if (language) session.set_language(*language);
        // The default is the hole-table add-in beside the program in its own build tree; elsewhere (an
        // installed kit) there is none, and what helps is how to name one.
        if (addin_option->count() == 0 && !std::filesystem::exists(addin)) {
            std::cerr << "kelmar: no add-in to run (none at " << addin
                      << "): name the add-in library with --addin PATH\n";
            return exit_startup;
        }
        if (no_script) session.leave_out_script();
        // Interactive, the transcript is shown as it happens, and the sheet and charts are kept
        // current for a viewer beside the terminal.
        if (interactive) {
            session.set_interactive(std::cin, std::cout, std::cerr);
            session.keep_current(svg_out, csv_dir);
            if (!svg_out.empty()) {
                std::cerr << "the sheet is kept current in " << std::filesystem::absolute(svg_out).string()
                          << ": keep it open in a browser or viewer and reload it after each command\n";
            }
            if (!csv_dir.empty()) {
                std::cerr << "the charts are kept current in " << std::filesystem::absolute(csv_dir).string() << "\n";
            }
        }
        kelmar::Outcome outcome = session.run(addin);
        if (!interactive) {
            for (const std::string& line : session.transcript()) std::cout << line << "\n";
        }
        std::cout.flush();
        int code = exit_ok;
        switch (outcome) {
            case kelmar::Outcome::ok:
                break;
            case kelmar::Outcome::script_failed:
                std::cerr << "kelmar: " << session.error() << "\n";
                return exit_script;
            case kelmar::Outcome::host_misused:
                // The results are written all the same: the run went through.
                std::cerr << "kelmar: " << session.error() << "\n";
                code = exit_misuse;
                break;
            default:
                std::cerr << "kelmar: " << session.error() << "\n";
                return exit_startup;
        }
        if (report) std::cout << session.report() << std::flush;
        // Each output on its own: one that cannot be written does not keep the others from being.
        auto output = [&](auto write) {
            try {
                write();
            } catch (const std::exception& e) {
                std::cerr << "kelmar: " << e.what() << "\n";
                code = exit_output;
            }
        };
        if (!drawing_out.empty()) output([&] { session.save_drawing(drawing_out); });
        if (!svg_out.empty()) output([&] { session.write_svg(svg_out); });
        if (!csv_dir.empty()) output([&] { session.write_csv(csv_dir); });
        if (!record.empty()) output([&] { session.record(record); });
        return code;
    } catch (const kelmar::ScenarioError& e) {
        std::cerr << "kelmar: " << e.what() << "\n";
        return exit_input;
    }
}
