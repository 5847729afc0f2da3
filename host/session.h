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

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelmar {

// A scenario or drawing file that cannot be used; the message names the file and the field.
class ScenarioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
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
    // The host call that fails, counted from 1 over the calls host_calls() counts; each operation
    // fails as a host fails it (host/SCENARIO.md, "fault_at_call"). Before the run (throw
    // ScenarioError).
    void set_fault_at_call(int64_t call);
    // Starts from a saved drawing instead of the scenario's models; before the run (throw
    // ScenarioError).
    void load_drawing_file(const std::string& path);
    void load_drawing_json(const std::string& text);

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

private:
    struct State;
    explicit Session(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// Where the program finds its neighbours: the add-in library and the bundled examples, from the
// directory of the running program (its bin/ folder).
std::string default_addin_path();
std::string sample_scenario_path();

}  // namespace kelmar
