// The Kelmar host emulator as a library: a session builds the host from a scenario, runs an add-in
// library in it, and tells how the run went.
//
//   auto s = kelmar::Session::from_file("examples/menus.json");
//   s.run("build/default/lib/holetable.so");
//   if (s.outcome() != kelmar::Outcome::ok) std::cerr << s.error() << "\n";
//   for (const auto& line : s.transcript()) std::cout << line << "\n";
//   std::string drawing = s.drawing_json();
//
// Formats of the scenario, the drawing file and the transcript: host/SCENARIO.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kel::host {
struct ExportSource;
}

namespace kelmar {

// A scenario or drawing file that cannot be used; the message names the file and the field.
class ScenarioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An output file or folder that cannot be written; the message names the path.
class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A listing stored in the current drawing, as the host reads it back from the drawing's "HOLETABLE"
// data. A record the host cannot use is listed with `problem` saying why, and nothing more is read.
struct ListingInfo {
    struct Table {
        int32_t id = 0;
        int32_t rows = 0;
    };
    int32_t number = 0;
    std::string problem;  // empty for a listing that reads
    int32_t item_type = 0;
    std::string kind;  // "holes", "datum points" or "axes"
    int32_t view_id = 0;
    std::string view_name;  // empty for a view without a name
    int32_t csys_id = 0;
    std::string csys_name;  // empty when the view's model lacks it
    // The listing's settings; the defaults where none are stored or their text does not read.
    bool settings_stored = false;
    int32_t decimals = 3;
    double label_height = -1.0;
    int32_t max_rows = -1;
    int32_t naming = 1;
    int32_t sort_order = -1;
    bool count_equal = false;  // a hole chart of a row per group of equal holes (chart_layout's counted headings)
    std::vector<std::string> param_names;
    int32_t first_table = 0, last_table = 0;
    std::vector<Table> tables;  // those of the range the drawing still has, in id order
    int32_t first_label = 0, last_label = 0;
    std::size_t labels = 0;  // notes of the label range the drawing still has
    std::size_t items = 0;   // item rows of its tables
    std::string csv_name;    // the file name write_csv gives its chart
};

enum class Outcome {
    not_run,
    ok,              // the add-in started, ran its entry, and the script fitted to the end
    load_failed,     // the library or one of its entries could not be found
    startup_failed,  // user_initialize_plus answered non-zero
    script_failed,   // the script did not fit what the add-in asked, or steps were left over
    host_misused,    // the run went through, but the add-in misused a host operation or left host
                     // memory behind (see host_misuse())
};

class Session {
public:
    // Throw ScenarioError for a file that cannot be read or a scenario that is not valid.
    static Session from_file(const std::string& path);
    static Session from_json(const std::string& text);

    Session(Session&&) noexcept;
    Session& operator=(Session&&) noexcept;
    ~Session();

    // The language index handed to the add-in at start-up, instead of the scenario's.
    void set_language(int32_t index);
    // The exported entry called after start-up, instead of the scenario's "options.entry". Where
    // neither names one, the session calls UsrHoleTable, the hole-table add-in's; the kelmar program
    // asks for one instead.
    void set_entry(const std::string& name);
    const std::string& entry() const;
    // Whether the scenario's "options.entry" or set_entry named the entry.
    bool entry_named() const;
    // The host call that fails, counted from 1 over the calls host_calls() counts; each operation
    // fails as a host fails it (host/SCENARIO.md, "fault_at_call"). Before the run (throw
    // ScenarioError).
    void set_fault_at_call(int64_t call);
    // Starts from a saved drawing instead of the scenario's models; before the run (throw
    // ScenarioError).
    void load_drawing_file(const std::string& path);
    void load_drawing_json(const std::string& text);

    // Plays the user at a terminal once the scenario's script is used up (host/SCENARIO.md,
    // "Interactive sessions"): each request is shown on `dialogue` with what can be answered, and
    // the answer read from `in` is taken as a script step; the transcript goes to `transcript` as it
    // happens. Before the run (throw ScenarioError); the streams must outlive it.
    void set_interactive(std::istream& in, std::ostream& transcript, std::ostream& dialogue);

    // Plays none of the scenario's script: the user (at a terminal) answers the add-in's first request.
    // Before the run (throw ScenarioError); the record then holds only what was played.
    void leave_out_script();
    // In an interactive session, writes the sheet's SVG to `svg_path` and the charts into `csv_dir`
    // (either may be empty) before every request at the terminal, so that what a person keeps open
    // beside it shows the drawing as it stands. Paths relative to the caller's working folder. Before
    // the run, after set_interactive (throw ScenarioError); a file that cannot be written is told on
    // the dialogue stream.
    void keep_current(const std::string& svg_path, const std::string& csv_dir);

    // Runs the add-in once: load, start-up, its entry, shut-down, unload. A session runs once.
    Outcome run(const std::string& addin_path);

    Outcome outcome() const;
    // The result of user_initialize_plus, when it was called.
    std::optional<int32_t> handshake_result() const;
    // What the add-in wrote into the host's error-text buffer at start-up, as UTF-8.
    std::string startup_error_text() const;
    const std::vector<std::string>& transcript() const;
    // Why the run failed (the script error names the step); empty after a good run.
    std::string error() const;
    // The transcript lines that tell of a host operation the add-in misused ("error OP: ...") or of
    // host memory it left behind ("warning ... not freed"), in order.
    std::vector<std::string> host_misuse() const;
    // Calls the add-in made through the table, of operations that can fail (releases are not counted).
    int64_t host_calls() const;
    // The whole host state as the drawing file holds it.
    std::string drawing_json() const;
    // Writes drawing_json() to a file (throw ScenarioError when it cannot be written).
    void save_drawing(const std::string& path) const;
    // After the run (throw ScenarioError before): the scenario that plays it again, the one run with
    // the models and drawing the run started from (a drawing loaded instead of the scenario's, the
    // language set) and the script as played, every step taken at the terminal included.
    std::string recorded_scenario() const;
    // Writes recorded_scenario() to `path` and the transcript, one line each, beside it:
    // recorded_transcript_path(path). Throws OutputError naming the path it cannot write.
    void record(const std::string& path) const;

    // Views of the result, of the current drawing (before a run: as loaded).
    // The listings stored in it, by number.
    std::vector<ListingInfo> listings() const;
    // The sheet as SVG: views with their holes, datum points and axes, the listings' coordinate
    // systems, labels, tables with their texts as the host shows them, highlights.
    std::string svg() const;
    // A plain-text report of the stored listings.
    std::string report() const;
    // The chart of each listing that reads as CSV: (file name, contents).
    std::vector<std::pair<std::string, std::string>> csv_files() const;
    // Write them (throw OutputError naming the path); write_csv makes the folder if it is missing
    // and answers the paths it wrote.
    void write_svg(const std::string& path) const;
    std::vector<std::string> write_csv(const std::string& dir) const;

private:
    struct State;
    explicit Session(std::unique_ptr<State> state);
    kel::host::ExportSource export_source() const;
    std::unique_ptr<State> state_;
};

// Where record() writes the transcript: the path with the extension ".txt" in place of its own
// ("session.json" gives "session.txt"); empty for a path that ends in ".txt" itself.
std::string recorded_transcript_path(const std::string& scenario_path);

}  // namespace kelmar
