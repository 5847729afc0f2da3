// The emulated host: its state, its transcript, the user it plays from the script, and the faults it
// was told to inject. Host operations reach the host of the run in progress through Host::current().
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string_view>
#include <unordered_map>
#include <optional>
#include <string>
#include <vector>

#include "host/src/core/arrays.h"
#include "host/src/core/failures.h"
#include "host/src/core/tracked.h"
#include "host/src/model/database.h"
#include "host/src/model/held.h"
#include "host/src/ui/picks.h"
#include "host/src/ui/script.h"
#include "host/src/ui/text_files.h"
#include "kelmar/host.h"

namespace kel::host {

// The name of a status ("KEL_TK_BAD_INPUTS"), or its number for one the host does not define.
std::string status_text(kel_status status);
// The status of a name as the scenario writes it: a known name or a number.
std::optional<kel_status> status_from_text(const std::string& text);

struct Fault {
    std::string op;
    int32_t call = 1;  // counted from 1
    kel_status status = KEL_TK_GENERAL_ERROR;
};

// What a table count answers for a table the drawing does not hold: 0, or KEL_TK_E_NOT_FOUND.
enum class RemovedTable { zero, status };

// The answers this host gives where the interface leaves them to the host (host/SCENARIO.md,
// "options"); the defaults are the answers it gives unless told otherwise.
struct HostOptions {
    // What KelMenuProcess hands back for a menu ended by a plain KelMenuDelete; none: the caller's
    // variable is left alone.
    std::optional<int32_t> menu_delete_status = -1;
    // Whether a text read from external data comes with its terminator.
    bool extdata_text_terminated = true;
    // Whether writing a cell that holds a note rewrites that note in place, keeping its id, rather
    // than making a new note.
    bool cell_rewrite_keeps_note = false;
    // What the legacy operations that answer a status answer on success: 0 or any positive value
    // (a negative one is a failure, so it is refused).
    int32_t legacy_success = 0;
    // What keldrw_count_table_rows and keldrw_count_table_cols answer for a table the drawing does
    // not hold (never made, or removed).
    RemovedTable removed_table = RemovedTable::zero;
    // Whether table and note ids start at 0 rather than 1: the counters of a drawing that has not
    // set them start there.
    bool ids_from_zero = false;
};

// The answer a scenario declares for an operation the emulator does not model (host/SCENARIO.md,
// "answers"): its result, and the values written through its output parameters.
struct DeclaredOut {
    std::size_t param = 0;  // among the operation's parameters, as the catalogue names them
    int64_t integer = 0;
    double real = 0;
    std::u16string text;
};
struct DeclaredAnswer {
    int32_t status = KEL_TK_NO_ERROR;
    std::vector<DeclaredOut> out;
};

struct Binding {
    KelMenubuttonAction action = nullptr;
    void* data = nullptr;
    int32_t value = 0;
};

struct MenuDef {
    int32_t id = 0;
    std::vector<std::string> buttons;
    std::map<std::string, Binding> bindings;
};

class Host;

// A user who answers when the host asks, once the script is used up: the person at a terminal. What
// the user gives is a step of the script, checked and taken as the script's steps are.
class LiveUser {
public:
    virtual ~LiveUser() = default;
    // The step the user takes at the request, as a script step object; none when the user leaves
    // (the end of the input).
    virtual std::optional<nlohmann::ordered_json> step(const Request& request, Host& host) = 0;
    // The step given last was not taken, for the reason given; the user is asked again.
    virtual void refused(const std::string& why) = 0;
};

struct OpenMenu {
    std::string name;
    uint64_t serial = 0;      // tells this opening apart while the stack changes around it
    bool processing = false;  // inside KelMenuProcess
    bool ended = false;       // deleted; ends when the action in progress returns
    bool has_status = false;
    int32_t status = 0;
};

class Host {
public:
    // The host context handle this host hands out and checks: "KELM".
    static constexpr int32_t default_context = 0x4B454C4D;
    // Requests for the user after the script failed, beyond which the add-in is taken to loop.
    static constexpr int abort_request_limit = 10000;

    Host(Database db, std::vector<Step> script, std::vector<Fault> faults, const HostOptions& options = {});
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;
    ~Host();

    // The host of the run in progress, or null.
    static Host* current();
    // Makes a host the current one for its lifetime.
    class Scope {
    public:
        explicit Scope(Host& host);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Host* previous_;
    };

    int32_t context() const { return context_; }

    // The answers left to the host; set_options throws std::invalid_argument for a negative
    // legacy_success. Setting ids_from_zero starts the id counters of the drawings that have not
    // set theirs at the first id (DrawingContent::start_ids_at).
    void set_options(const HostOptions& options);
    HostOptions options() const;

    // Transcript.
    void note(std::string line) { transcript_.push_back(std::move(line)); }
    const std::vector<std::string>& transcript() const { return transcript_; }
    // A call the host refuses: a transcript line naming the operation in progress, and the status.
    kel_status error(kel_status status, const std::string& what);
    // A value the host reads that is not the one the interface fixes, in a call the host carries
    // out all the same: the same kind of line, ending "(done all the same)".
    void misuse(const std::string& what);

    // Operation boundary: the name of the operation in progress, the context check and faults.
    class OpScope {
    public:
        OpScope(Host& host, const char* op) : host_(host), previous_(host.op_) {
            host.op_ = op;
            ++host.depth_;
        }
        ~OpScope() {
            // A user who was to leave at this call's request leaves no later one.
            if (host_.user_leaves_at_ == host_.depth_) host_.user_leaves_at_ = 0;
            --host_.depth_;
            host_.op_ = previous_;
        }
        OpScope(const OpScope&) = delete;
        OpScope& operator=(const OpScope&) = delete;

    private:
        Host& host_;
        const char* previous_;
    };
    const char* op() const { return op_ ? op_ : "host"; }
    bool check_context(kel_word word);
    // Counts a call of the operation; the status it must answer when a fault is due. A fault on an
    // operation that asks the user answers nothing here: the user leaves at its request instead.
    std::optional<kel_status> fault_due(const char* op);
    // The host call (counted from 1 over every operation that can fail) that fails, as its operation
    // fails (failure_of); before the run.
    void set_fault_at_call(int64_t call) { fault_at_call_ = call; }
    // Calls so far of operations that can fail, as set_fault_at_call counts them.
    int64_t host_calls() const { return host_calls_; }
    // The operation called last, releases included ("" before any call): what an add-in did last.
    std::string_view last_call() const { return last_call_; }

    // The user. next_step applies the model edits and file steps in front of the next step and
    // returns the step if it fits the request; otherwise it records the script error and returns null.
    const Step* next_step(const Request& request);
    // Records the first script error; from then on the user answers every request by leaving.
    void script_error(const Step* step, const std::string& what);
    bool aborting() const { return !script_failure_.empty(); }
    const std::string& script_failure() const { return script_failure_; }
    // After the add-in returned: steps left over are an error.
    void finish_script();
    void set_prompt(std::string prompt) { prompt_ = std::move(prompt); }
    // Once the script is used up, the live user answers instead of the script ending (none: it ends).
    void set_live_user(LiveUser* user) { live_user_ = user; }
    // The steps taken so far, the script's and then the live user's, in order.
    const std::deque<Step>& steps() const { return script_; }
    const std::string& prompt() const { return prompt_; }

    // At the end of a run: host memory the add-in left behind is released and reported.
    void release_leftovers();

    ArrayStore arrays;
    Tracked<HeldPath> paths;
    Tracked<HeldValue> values;
    Tracked<KelGeomitemdata> geometry;
    // Live selections: those owned by values, and the one of the last KelSelect.
    std::map<const void*, const Selection*> selections;
    PickState picks;
    ItemHandles item_handles;
    Database db;
    std::map<std::string, MenuDef> menus;  // registered, by menu name
    std::vector<OpenMenu> open_menus;      // created menus, innermost last
    int32_t next_menu_id = 1;
    uint64_t next_menu_serial = 1;
    std::map<std::string, MessageFile> message_files;  // read once per run, by path
    // The answers left to the host (HostOptions, whose fields they are; set_options sets them all).
    std::optional<int32_t> status_without_choice = -1;
    bool extdata_text_terminated = true;
    bool cell_rewrite_keeps_note = false;
    int32_t legacy_success = 0;
    RemovedTable removed_table = RemovedTable::zero;
    bool ids_from_zero = false;
    // The answers the scenario declares for operations the emulator does not model, by name; an
    // operation not modelled and not declared answers as a host without it would, with an error line.
    std::map<std::string, DeclaredAnswer> answers;
    // What KelMenuStringsSelect handed out last: valid until its next call.
    std::vector<std::u16string> selected_texts;
    std::vector<kel_wchar*> selected;
    // What keldrw_read_table_cell handed out last: valid until its next call.
    struct ReadCell {
        std::vector<std::u16string> texts;
        std::vector<kel_wchar*> lines;
    } read_cell;

private:
    // Makes an edit step, or shows what a file step asks for; the problem, or an empty text once
    // it is done.
    std::string apply_edit(const Step& step);
    const Step* live_step(const Request& request);

    int32_t context_ = default_context;
    const char* op_ = nullptr;
    std::vector<std::string> transcript_;
    std::deque<Step> script_;  // grows with the live user's steps: a step taken stays where it is
    std::size_t position_ = 0;
    LiveUser* live_user_ = nullptr;
    std::string script_failure_;
    int abort_requests_ = 0;
    std::string prompt_;
    std::map<std::string, std::map<int32_t, kel_status>> faults_;
    // Calls per operation, by the operation's name (the table's own, static strings): counted on every
    // call, so a hash of the name rather than an ordered map of copies.
    struct OpCalls {
        int32_t count = 0;
        bool can_fail = true;
    };
    std::unordered_map<std::string_view, OpCalls> calls_;
    int64_t host_calls_ = 0;
    std::string_view last_call_;
    std::optional<int64_t> fault_at_call_;
    int depth_ = 0;           // operations in progress, nested through actions and visits
    int user_leaves_at_ = 0;  // the depth of the call at whose request the user leaves; 0: none
};

}  // namespace kel::host
