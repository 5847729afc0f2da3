/*
 * Loads an add-in library, drives it against an emulated host as a JSON scenario directs, and can
 * write the run back out as a new scenario. Parsing fills one State, which the setters and drawing
 * loaders may adjust before the run. The run then moves the database, script and faults into a
 * kh::Host, checks the library's exports, does the start-up handshake, calls the entry and the
 * terminate function, and settles an Outcome. From then on the host holds the live drawing and
 * transcript, so the accessors read those from it, and several setters refuse because it exists.
 */
#include "host/session.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <climits>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "host/src/core/host.h"
#include "host/src/core/json_fields.h"
#include "host/src/core/optable.h"
#include "host/src/core/text_util.h"
#include "host/src/core/unmodelled.h"
#include "host/src/export/export_source.h"
#include "host/src/export/svg.h"
#include "host/src/ui/interactive.h"
#include "host/src/ui/text_files.h"

namespace kelmar {

using nlohmann::json;
namespace kh = kel::host;

namespace {

// The fourteen values of the start-up handshake, as the scenario may set them.
struct Handshake {
    int64_t pass1 = 0;
    int64_t pass2 = 0;
    std::string version = "24";
    std::string build = "2026503";
    int64_t unused5 = 0;
    std::optional<std::string> base_dir;         // default: the add-in library's folder
    std::optional<std::string> marker_lib_name;  // default: the add-in library's file name
    std::optional<std::string> marker_lib_path;  // default: none
    int32_t context = kh::Host::default_context;
    int64_t unused11 = 0;
    bool table = true;
    std::optional<int32_t> table_count;  // default: every entry
    int32_t language = 0;
};

// Puts the place before the message, so a caller reads for example "handshake.context: an integer
// is expected". It does not return, which lets the checks below use the value straight after it.
[[noreturn]] void bad(const std::string& where, const std::string& what) {
    throw ScenarioError(where + ": " + what);
}

int32_t int32_of(const json& v, const std::string& where) {
    if (!v.is_number_integer()) bad(where, "an integer is expected");
    // Unsigned and signed values are compared separately. Read as int64_t, 18446744073709551615
    // would wrap to -1 and pass for a valid 32-bit number, while as uint64_t it is seen to exceed
    // INT32_MAX.
    if (v.is_number_unsigned() ? v.get<uint64_t>() > uint64_t(INT32_MAX)
                               : (v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX)) {
        bad(where, "out of the 32-bit range");
    }
    return static_cast<int32_t>(v.get<int64_t>());
}

// Keeps the 64 bits rather than the numeric value: 18446744073709551615 comes back as -1. A
// scenario may so write a word either as signed or as unsigned; a fraction such as 1.0 is refused.
int64_t word_of(const json& v, const std::string& where) {
    if (!v.is_number_integer()) bad(where, "an integer is expected");
    return v.is_number_unsigned() ? static_cast<int64_t>(v.get<uint64_t>()) : v.get<int64_t>();
}

std::string text_of(const json& v, const std::string& where) {
    if (!v.is_string()) bad(where, "a text is expected");
    return v.get<std::string>();
}

// Fields that the scenario leaves out keep the defaults of Handshake, and an unknown key is an
// error, so a misspelt field cannot quietly run with a default. A null marker_lib_path is accepted
// and means the same as leaving it out.
Handshake parse_handshake(const json& j) {
    Handshake hs;
    if (!j.is_object()) bad("handshake", "an object is expected");
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const json& v = *it;
        std::string where = "handshake." + k;
        if (k == "pass1") hs.pass1 = word_of(v, where);
        else if (k == "pass2") hs.pass2 = word_of(v, where);
        else if (k == "version") hs.version = text_of(v, where);
        else if (k == "build") hs.build = text_of(v, where);
        else if (k == "unused5") hs.unused5 = word_of(v, where);
        else if (k == "base_dir") hs.base_dir = text_of(v, where);
        else if (k == "marker_lib_name") hs.marker_lib_name = text_of(v, where);
        else if (k == "marker_lib_path") hs.marker_lib_path = v.is_null() ? std::nullopt : std::optional(text_of(v, where));
        else if (k == "context") hs.context = int32_of(v, where);
        else if (k == "unused11") hs.unused11 = word_of(v, where);
        else if (k == "table") {
            if (!v.is_boolean()) bad(where, "true or false is expected");
            hs.table = v.get<bool>();
        } else if (k == "table_count") hs.table_count = int32_of(v, where);
        else if (k == "language") hs.language = int32_of(v, where);
        else bad("handshake", "unknown field \"" + k + "\"");
    }
    return hs;
}

}  // namespace

struct Session::State {
    // Moved into the host when the run starts, like the script and the faults; after that the
    // host's copy is the one to read.
    kh::Database db;
    std::vector<kh::Step> script;
    std::vector<kh::Fault> faults;
    // Counted from 1; both ways of setting it refuse anything lower. Without a value no such fault
    // is set.
    std::optional<int64_t> fault_at_call;
    Handshake handshake;
    std::string entry = "UsrHoleTable";
    // Tells a name chosen by the scenario or the caller from the default above, which callers can
    // ask through entry_named().
    bool entry_named = false;
    std::set<std::string> omit;
    std::map<std::string, kh::DeclaredAnswer> answers;  // of operations the emulator does not model
    std::string working_dir;  // empty: the process's own
    kh::HostOptions options;  // the answers left to the host

    // For the record: the scenario's text, the drawing file's when one was loaded instead of its
    // models, and whether the caller set the language.
    std::string source;
    // Recording needs this text because the scenario's own source still holds the models that the
    // drawing file replaced.
    std::optional<std::string> drawing_source;
    bool language_set = false;
    bool script_left_out = false;
    std::unique_ptr<kh::Terminal> terminal;  // the user at a terminal, once the script is used up
    std::string current_svg, current_csv;   // absolute; kept current for the person at the terminal
    std::string last_output_error;          // told once, not at every request

    // Null until run creates it and not reset afterwards, so its presence means that the run has
    // begun. It is declared after terminal and therefore destroyed before it, which matters
    // because run hands the host a plain pointer to the terminal.
    std::unique_ptr<kh::Host> host;
    Outcome outcome = Outcome::not_run;
    // Empty as long as user_initialize_plus has not been called, which sets a run that failed
    // earlier apart from a start-up that answered 0.
    std::optional<int32_t> handshake_result;
    // What the add-in wrote into the error buffer during start-up; it is kept even when the
    // start-up answered 0.
    std::string startup_error;
    std::string error;
    std::vector<std::string> transcript;  // before a run: nothing
};

// The constructor, moves and destructor are defined here because unique_ptr can destroy a State
// only where the type is complete. A moved-from Session has a null state_, so no other method may
// be called on it until it is assigned again.
Session::Session(std::unique_ptr<State> state) : state_(std::move(state)) {}
Session::Session(Session&&) noexcept = default;
Session& Session::operator=(Session&&) noexcept = default;
Session::~Session() = default;

// Reads the scenario in one pass over its fields, then the declared answers, then the database
// from the same document. Parser failures are turned into ScenarioError on the way, so callers
// have one type to catch. Nothing is returned unless the whole text is accepted.
Session Session::from_json(const std::string& text) {
    json j;
    try {
        j = kh::parse_document(text, "scenario");
    } catch (const std::runtime_error& e) {
        throw ScenarioError(e.what());
    }
    if (!j.is_object()) bad("scenario", "an object is expected");
    auto st = std::make_unique<State>();
    st->source = text;
    const json* answers = nullptr;  // read once the omitted operations are known
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        // The drawing's fields are passed over here because Database::from_json gets the whole
        // document at the end. They must still be named, or the last branch would refuse them as
        // unknown.
        if (k == "models" || k == "drawing" || k == "current" || k == "kelmar_drawing" || k == "description") continue;
        // Written by recorded_scenario when a script failed. It is checked to be a text and
        // otherwise has no effect on the run.
        if (k == "unfinished") {
            text_of(*it, "unfinished");
            continue;
        }
        if (k == "script") {
            try {
                st->script = kh::parse_script(*it);
            } catch (const std::runtime_error& e) {
                throw ScenarioError(e.what());
            }
        } else if (k == "handshake") {
            st->handshake = parse_handshake(*it);
        } else if (k == "faults") {
            if (!it->is_array()) bad("faults", "an array is expected");
            std::set<std::string> known;
            for (const auto& op : kh::implemented_ops()) known.insert(op.name);
            for (const json& f : *it) {
                // Three required names together with a size of exactly three leave no room for an
                // extra or misspelt field.
                if (!f.is_object() || !f.contains("op") || !f.contains("call") || !f.contains("status") || f.size() != 3) {
                    bad("faults", "each is {\"op\": name, \"call\": n, \"status\": status}");
                }
                kh::Fault fault;
                fault.op = text_of(f["op"], "faults.op");
                // This check must come before the general one below: an operation that the
                // catalogue knows but the emulator does not implement gets the hint to use
                // "answers", and only a name unknown to both is reported as no operation at all.
                if (known.count(fault.op) == 0 && kh::catalogue_op(fault.op) != nullptr) {
                    bad("faults", "the emulator does not model \"" + fault.op +
                                      "\": \"answers\" declares what it answers");
                }
                if (known.count(fault.op) == 0) bad("faults", "the host has no operation \"" + fault.op + "\"");
                fault.call = int32_of(f["call"], "faults.call");
                if (fault.call < 1) bad("faults.call", "calls are counted from 1");
                // A status may be given by name or by number. A name is looked up and must be
                // known, while a number needs only to fit 32 bits.
                if (f["status"].is_string()) {
                    auto s = kh::status_from_text(f["status"].get<std::string>());
                    if (!s) bad("faults.status", "unknown status " + f["status"].dump());
                    fault.status = *s;
                } else {
                    fault.status = int32_of(f["status"], "faults.status");
                }
                st->faults.push_back(fault);
            }
        } else if (k == "answers") {
            answers = &*it;
        } else if (k == "fault_at_call") {
            // A number beyond the signed 64-bit range comes out of word_of negative, so the
            // comparison with 1 refuses it too.
            if (!it->is_number_integer() || word_of(*it, "fault_at_call") < 1) {
                bad("fault_at_call", "a host call, counted from 1, is expected");
            }
            st->fault_at_call = word_of(*it, "fault_at_call");
        } else if (k == "options") {
            const json& o = *it;
            if (!o.is_object()) bad("options", "an object is expected");
            for (auto ot = o.begin(); ot != o.end(); ++ot) {
                if (ot.key() == "entry") {
                    st->entry = text_of(*ot, "options.entry");
                    st->entry_named = true;
                } else if (ot.key() == "working_dir") {
                    st->working_dir = text_of(*ot, "options.working_dir");
                } else if (ot.key() == "menu_delete_status") {
                    // "keep" empties the option, while an integer becomes the status itself.
                    if (ot->is_string() && ot->get<std::string>() == "keep") {
                        st->options.menu_delete_status.reset();
                    } else if (ot->is_number_integer()) {
                        st->options.menu_delete_status = int32_of(*ot, "options.menu_delete_status");
                    } else {
                        bad("options.menu_delete_status", "an integer or \"keep\" is expected");
                    }
                } else if (ot.key() == "extdata_text_terminated") {
                    if (!ot->is_boolean()) bad("options.extdata_text_terminated", "true or false is expected");
                    st->options.extdata_text_terminated = ot->get<bool>();
                } else if (ot.key() == "cell_rewrite_keeps_note") {
                    if (!ot->is_boolean()) bad("options.cell_rewrite_keeps_note", "true or false is expected");
                    st->options.cell_rewrite_keeps_note = ot->get<bool>();
                } else if (ot.key() == "legacy_success") {
                    int32_t v = int32_of(*ot, "options.legacy_success");
                    if (v < 0) bad("options.legacy_success", "0 or above is expected: a negative answer is a failure");
                    st->options.legacy_success = v;
                } else if (ot.key() == "removed_table") {
                    const std::string v = ot->is_string() ? ot->get<std::string>() : "";
                    if (v != "zero" && v != "status") {
                        bad("options.removed_table", "\"zero\" or \"status\" is expected");
                    }
                    st->options.removed_table = v == "status" ? kh::RemovedTable::status : kh::RemovedTable::zero;
                } else if (ot.key() == "ids_from_zero") {
                    if (!ot->is_boolean()) bad("options.ids_from_zero", "true or false is expected");
                    st->options.ids_from_zero = ot->get<bool>();
                } else if (ot.key() == "omit") {
                    if (!ot->is_array()) bad("options.omit", "an array of operation names is expected");
                    for (const json& n : *ot) st->omit.insert(text_of(n, "options.omit"));
                } else {
                    bad("options", "unknown field \"" + ot.key() + "\"");
                }
            }
        } else {
            bad("scenario", "unknown field \"" + k + "\"");
        }
    }
    // Fields may stand in any order, so "answers" can come before "options" in the text. Waiting
    // until the loop is over means that omit is complete when the conflict check below looks at
    // it. The pointer stays valid because j is not changed in between.
    if (answers != nullptr) {
        if (!answers->is_object()) bad("answers", "an object of operation names and their answers is expected");
        for (auto it = answers->begin(); it != answers->end(); ++it) {
            const std::string where = "answers." + it.key();
            const kh::CatalogueOp* op = kh::catalogue_op(it.key());
            if (op == nullptr) bad("answers", "the catalogue has no operation \"" + it.key() + "\"");
            // Declared answers are for operations the emulator does not model, apart from those
            // modelled ones for which declared_answer_stands says otherwise.
            if (kh::is_modelled(it.key()) && !kh::declared_answer_stands(it.key())) {
                bad(where, "the emulator models this operation (docs/emulator-operations.md); \"faults\" play "
                           "its other answers");
            }
            if (st->omit.count(it.key()) != 0) bad(where, "the operation is omitted (options.omit)");
            // The handler here takes std::invalid_argument, which does not derive from
            // std::runtime_error, so the kind of handler used for the other parsers would not
            // catch it.
            try {
                st->answers[it.key()] = kh::parse_declared_answer(*op, *it, where);
            } catch (const std::invalid_argument& e) {
                throw ScenarioError(e.what());
            }
        }
    }
    try {
        st->db = kh::Database::from_json(j);
    } catch (const std::runtime_error& e) {
        throw ScenarioError(e.what());
    }
    return Session(std::move(st));
}

// Adds the path in front of a parse error, since from_json sees only the text and cannot say which
// file it came from.
Session Session::from_file(const std::string& path) {
    std::string text;
    if (!kh::read_file(path, text)) throw ScenarioError("cannot read the scenario " + path);
    try {
        return from_json(text);
    } catch (const ScenarioError& e) {
        throw ScenarioError(path + ": " + e.what());
    }
}

// Overrides the scenario's handshake.language. The flag makes recorded_scenario write the value
// out, as the source text it starts from does not have it.
void Session::set_language(int32_t index) {
    state_->handshake.language = index;
    state_->language_set = true;
}

void Session::set_entry(const std::string& name) {
    state_->entry = name;
    state_->entry_named = true;
}

const std::string& Session::entry() const { return state_->entry; }
bool Session::entry_named() const { return state_->entry_named; }

// Replaces a fault_at_call that the scenario may have set. It is refused once the host exists
// because run passes the value on only at its start.
void Session::set_fault_at_call(int64_t call) {
    if (state_->host) throw ScenarioError("a fault is set before the run");
    if (call < 1) throw ScenarioError("fault_at_call: a host call, counted from 1, is expected");
    state_->fault_at_call = call;
}

// Replaces the scenario's drawing as a whole; nothing is merged. The fields are checked first,
// because Database::from_json is not relied on to refuse fields that belong to a scenario, such as
// "script".
void Session::load_drawing_json(const std::string& text) {
    if (state_->host) throw ScenarioError("a drawing is loaded before the run");
    json j;
    try {
        j = kh::parse_document(text, "drawing");
    } catch (const std::runtime_error& e) {
        throw ScenarioError(e.what());
    }
    if (!j.is_object()) bad("drawing", "an object is expected");
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k != "models" && k != "drawing" && k != "current" && k != "kelmar_drawing" && k != "description") {
            bad("drawing file", "unknown field \"" + k + "\"");
        }
    }
    try {
        state_->db = kh::Database::from_json(j);
    } catch (const std::runtime_error& e) {
        throw ScenarioError(e.what());
    }
    // Set last: if the text was refused above, both the old database and the record of where it
    // came from are still in place.
    state_->drawing_source = text;
}

void Session::load_drawing_file(const std::string& path) {
    std::string text;
    if (!kh::read_file(path, text)) throw ScenarioError("cannot read the drawing " + path);
    try {
        load_drawing_json(text);
    } catch (const ScenarioError& e) {
        throw ScenarioError(path + ": " + e.what());
    }
}

namespace {

#ifdef _WIN32
// The host loads an add-in as Windows does: LoadLibrary, then GetProcAddress for each entry.
class Library {
public:
    explicit Library(const std::string& path) {
        // A library on a drive without a medium must not ask the user to insert one.
        DWORD previous = 0;
        BOOL quiet = SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previous);
        handle_ = LoadLibraryA(path.c_str());
        // The error code is read before the error mode is put back, since another system call in
        // between may change it.
        DWORD code = handle_ == nullptr ? GetLastError() : 0;
        if (quiet) SetThreadErrorMode(previous, nullptr);
        if (handle_ == nullptr) error_ = "LoadLibrary failed with error " + std::to_string(code);
    }
    ~Library() {
        if (handle_ != nullptr) FreeLibrary(handle_);
    }
    // A copy would free the same handle a second time.
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    const std::string& error() const { return error_; }
    // Call it only after loaded() has said yes. The address it gives is good only while this
    // object lives, because the destructor unloads the library.
    void* symbol(const std::string& name) const {
        return reinterpret_cast<void*>(GetProcAddress(handle_, name.c_str()));
    }

private:
    HMODULE handle_ = nullptr;
    std::string error_;
};
#else
class Library {
public:
    // RTLD_NOW resolves the library's functions at load, so a missing one shows up as a load error
    // and not in the middle of a run. RTLD_LOCAL keeps its names from satisfying references of
    // libraries loaded later.
    explicit Library(const std::string& path) : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        if (handle_ == nullptr) {
            // dlerror clears its message once it is read, so it is called once and the result
            // kept; it may also be null.
            const char* e = dlerror();
            error_ = e ? e : "unknown error";
        }
    }
    ~Library() {
        if (handle_ != nullptr) dlclose(handle_);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    const std::string& error() const { return error_; }
    void* symbol(const std::string& name) const { return dlsym(handle_, name.c_str()); }

private:
    void* handle_;
    std::string error_;
};
#endif

template <class Fn>
Fn entry_of(void* address) {
    // A null address stays null through the cast, so run can test the typed pointers for missing
    // exports.
    return reinterpret_cast<Fn>(address);
}

}  // namespace

// Has to come before keep_current, which refuses a session without a terminal.
void Session::set_interactive(std::istream& in, std::ostream& transcript, std::ostream& dialogue) {
    if (state_->host) throw ScenarioError("a session is made interactive before the run");
    state_->terminal = std::make_unique<kh::Terminal>(in, transcript, dialogue);
}

// Clears the parsed steps, and the flag makes recorded_scenario drop the script from the source
// text as well. The recording then counts no scripted steps, only typed ones.
void Session::leave_out_script() {
    if (state_->host) throw ScenarioError("a script is left out before the run");
    state_->script.clear();
    state_->script_left_out = true;
}

void Session::keep_current(const std::string& svg_path, const std::string& csv_dir) {
    State& st = *state_;
    if (!st.terminal) throw ScenarioError("files are kept current in an interactive session");
    if (st.host) throw ScenarioError("files are kept current from the start of the run");
    // The run works in its own folder: a path given relative to the caller's must stay the caller's.
    auto absolute = [](const std::string& p) {
        // An empty path stays empty, because run takes that to mean that the file is not wanted.
        return p.empty() ? p : std::filesystem::absolute(p).lexically_normal().string();
    };
    st.current_svg = absolute(svg_path);
    st.current_csv = absolute(csv_dir);
}

// Failures to load or start the add-in, a failed script and misuse of the host come back as an
// Outcome with a text in error(). A second call throws instead, since the first one has moved the
// database and script away.
Outcome Session::run(const std::string& addin_path) {
    State& st = *state_;
    if (st.outcome != Outcome::not_run || st.host) throw ScenarioError("a session runs once");
    st.host = std::make_unique<kh::Host>(std::move(st.db), std::move(st.script), std::move(st.faults), st.options);
    kh::Host& host = *st.host;
    host.answers = st.answers;
    kh::Host::Scope scope(host);
    if (st.fault_at_call) host.set_fault_at_call(*st.fault_at_call);
    if (st.terminal) {
        host.set_live_user(st.terminal.get());
        kh::Terminal::Sheet sheet;
        // The source is fetched anew at each call, so the places follow the drawing as the add-in
        // changes it. A current model that is not of type "drawing" is passed on as null.
        sheet.places = [this] {
            kh::ExportSource src = export_source();
            const kh::Model* m = src.db.current();
            return kh::sheet_places(src, m != nullptr && m->type == "drawing" ? m : nullptr);
        };
        if (!st.current_svg.empty() || !st.current_csv.empty()) {
            sheet.write = [this, &dialogue = st.terminal->dialogue()] {
                State& s = *state_;
                std::string why;
                try {
                    if (!s.current_svg.empty()) write_svg(s.current_svg);
                    if (!s.current_csv.empty()) (void)write_csv(s.current_csv);
                } catch (const OutputError& e) {
                    why = e.what();
                }
                // A failed write does not stop the run. The same message twice in a row is told
                // once, but a successful write clears the remembered text, so a failure that comes
                // back later is told again.
                if (!why.empty() && why != s.last_output_error) dialogue << "  " << why << "\n";
                s.last_output_error = why;
            };
        }
        st.terminal->show_sheet(std::move(sheet));
    }

    // The returns below pass through here. Leftovers are released before the terminal shows the
    // transcript, so lines added by the release are shown too. The sheet is emptied because its
    // functions capture this, and a Session may be moved after the run.
    auto finish = [&](Outcome outcome, std::string error) {
        host.release_leftovers();
        if (st.terminal) {
            st.terminal->show_transcript(host);
            st.terminal->show_sheet({});  // its functions are this run's
        }
        st.outcome = outcome;
        st.error = std::move(error);
        return outcome;
    };

    // Resolved before the working directory changes below; a relative add-in path would otherwise
    // be looked up in the run's folder instead of the caller's.
    std::filesystem::path path = std::filesystem::absolute(addin_path).lexically_normal();
    kh::OpTable table(st.omit);
    // For an add-in at /opt/tools/hole.so the defaults are the folder /opt/tools and the name
    // hole.so.
    std::string base_dir = st.handshake.base_dir.value_or(path.parent_path().string());
    std::u16string marker_name = kh::to_utf16(st.handshake.marker_lib_name.value_or(path.filename().string()));
    std::vector<kel_wchar> error_text(256, 0);
    // Without a table the count defaults to 0, and no other value passes the check. With a table
    // it may be any number from 0 to the full count, so a scenario can present a shortened table
    // but not one that reaches past its end.
    int32_t count = st.handshake.table_count.value_or(st.handshake.table ? table.count() : 0);
    if (count < 0 || count > (st.handshake.table ? table.count() : 0)) {
        host.note("error handshake: table_count " + std::to_string(count) + " is outside the table");
        return finish(Outcome::startup_failed, "handshake.table_count is outside the table");
    }

    // Files the add-in writes by a bare name land in the working directory, where the host reads
    // them back; a run may have its own so that runs side by side do not share them.
    struct WorkingDir {
        // The working directory belongs to the whole process, so it is put back on each way out of
        // run. The flag is set only after the change has succeeded. The destructor uses the
        // error_code form so that a folder that has vanished does not throw from it.
        std::filesystem::path previous;
        bool changed = false;
        ~WorkingDir() {
            std::error_code ec;
            if (changed) std::filesystem::current_path(previous, ec);
        }
    } working;
    if (!st.working_dir.empty()) {
        std::error_code ec;
        working.previous = std::filesystem::current_path(ec);
        std::filesystem::current_path(st.working_dir, ec);
        if (ec) {
            host.note("error working directory " + kh::in_quotes(st.working_dir) + ": " + ec.message());
            return finish(Outcome::load_failed, "cannot work in " + st.working_dir + ": " + ec.message());
        }
        working.changed = true;
    }

    {
        // The inner block unloads the library before the outcome of a completed run is settled.
        // What the add-in does while it is unloaded still falls within the host's scope and comes
        // before leftovers are released.
        Library lib(path.string());
        if (!lib.loaded()) {
            host.note("error loading the add-in: " + lib.error());
            return finish(Outcome::load_failed, "cannot load the add-in: " + lib.error());
        }
        auto init = entry_of<kel_user_initialize_plus_fn>(lib.symbol("user_initialize_plus"));
        auto term = entry_of<kel_user_terminate_plus_fn>(lib.symbol("user_terminate_plus"));
        auto entry = entry_of<kel_usr_entry_fn>(lib.symbol(st.entry));
        // The three exports are looked up before any is called, so an add-in without
        // user_terminate_plus is not started in the first place. The first one missing, in this
        // order, is the one reported.
        for (auto [found, name] : {std::pair{init != nullptr, std::string("user_initialize_plus")},
                                   std::pair{term != nullptr, std::string("user_terminate_plus")},
                                   std::pair{entry != nullptr, st.entry}}) {
            if (!found) {
                host.note("error loading the add-in: it does not export " + name);
                // The entry is the one thing the caller names: say where.
                const std::string hint = name == st.entry ? " (the entry that \"options.entry\" of the scenario, or "
                                                            "kelmar's --entry, names)"
                                                          : "";
                return finish(Outcome::load_failed, "the add-in does not export " + name + hint);
            }
        }

        const Handshake& hs = st.handshake;
        st.handshake_result = init(static_cast<kel_word>(hs.pass1), static_cast<kel_word>(hs.pass2),
                                   hs.version.c_str(), hs.build.c_str(), static_cast<kel_word>(hs.unused5),
                                   error_text.data(), base_dir.c_str(), marker_name.c_str(),
                                   hs.marker_lib_path ? hs.marker_lib_path->c_str() : nullptr, hs.context,
                                   static_cast<kel_word>(hs.unused11), hs.table ? table.data() : nullptr, count,
                                   hs.language);
        // The add-in may have filled the whole buffer of 256 units. Ending it here costs at most
        // the last unit and gives to_utf8 a terminator to stop at.
        error_text.back() = 0;
        st.startup_error = kh::to_utf8(error_text.data());
        host.note("start-up result " + std::to_string(*st.handshake_result));
        if (!st.startup_error.empty()) host.note("start-up error text " + kh::in_quotes(st.startup_error));
        if (*st.handshake_result != 0) {
            // A failed start-up: the add-in is not called again.
            return finish(Outcome::startup_failed,
                          "start-up failed: user_initialize_plus answered " + std::to_string(*st.handshake_result));
        }
        host.note("call " + st.entry);
        // The entry's result is noted in the transcript and has no part in the outcome.
        int32_t result = entry();
        host.note(st.entry + " returned " + std::to_string(result));
        host.finish_script();
        // Called whatever the entry returned and even when the script has failed; host.aborting()
        // is asked only after the library is unloaded.
        term();
        host.note("shut down");
    }
    if (host.aborting()) return finish(Outcome::script_failed, host.script_failure());
    // Finishing comes before the misuse check so that lines added while leftovers are released are
    // counted. A run can therefore turn from ok to host_misused here. A failed script has returned
    // already and keeps its own outcome.
    finish(Outcome::ok, "");
    std::vector<std::string> misuse = host_misuse();
    if (!misuse.empty()) {
        st.outcome = Outcome::host_misused;
        st.error = "the add-in misused the host: " + misuse.front();
    }
    return st.outcome;
}

// Judges by the wording of the transcript: lines starting with "error ", and lines starting with
// "warning " that end in " not freed". So "warning handle 3 not freed" counts and "warning handle
// 3 reused" does not. Changing how the host words these lines changes the outcome of runs.
std::vector<std::string> Session::host_misuse() const {
    std::vector<std::string> out;
    for (const std::string& line : transcript()) {
        bool error = line.rfind("error ", 0) == 0;
        const std::string unfreed = " not freed";
        // The length test keeps the subtraction below from wrapping: "warning " has 8 characters
        // and the ending has 10, so a line can match the start and still be too short.
        bool left = line.rfind("warning ", 0) == 0 && line.size() >= unfreed.size() &&
                    line.compare(line.size() - unfreed.size(), unfreed.size(), unfreed) == 0;
        if (error || left) out.push_back(line);
    }
    return out;
}

Outcome Session::outcome() const { return state_->outcome; }
std::optional<int32_t> Session::handshake_result() const { return state_->handshake_result; }
std::string Session::startup_error_text() const { return state_->startup_error; }

// The reference points into the host or into State, so it is good only as long as the Session's
// state lives; before a run it is an empty list.
const std::vector<std::string>& Session::transcript() const {
    return state_->host ? state_->host->transcript() : state_->transcript;
}

std::string Session::error() const { return state_->error; }

int64_t Session::host_calls() const { return state_->host ? state_->host->host_calls() : 0; }

// Before a run this is the drawing as loaded, afterwards the drawing as the add-in left it.
std::string Session::drawing_json() const {
    const kh::Database& db = state_->host ? state_->host->db : state_->db;
    return db.to_json().dump(2) + "\n";
}

void Session::save_drawing(const std::string& path) const {
    std::ofstream out(path, std::ios::binary);
    out << drawing_json();
    // Closing before the test flushes the buffer, so a disk that fills up at the last moment is
    // noticed as well.
    out.close();
    if (!out) throw ScenarioError("cannot write the drawing " + path);
}

namespace {

using ojson = nlohmann::ordered_json;

// A value on one line, spaced as a person writes it.
std::string flat_text(const ojson& v) {
    // Plain values and empty containers go through dump, which gives "{}" or "[]". Others are
    // spaced by hand: {"a":[1,2]} becomes {"a": [1, 2]}. Keys go through dump too, for their
    // quotes and escapes.
    if (!v.is_structured() || v.empty()) return v.dump();
    std::string out = v.is_object() ? "{" : "[";
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (it != v.begin()) out += ", ";
        if (v.is_object()) out += ojson(it.key()).dump() + ": ";
        out += flat_text(*it);
    }
    return out + (v.is_object() ? "}" : "]");
}

// JSON as a person writes a scenario: a value that fits on a line stays on one.
void write_readable(std::string& out, const ojson& v, std::size_t indent) {
    // The limit applies to the indent plus the value's own text: at indent 2 a value of 118
    // characters stays on one line and one of 119 is broken up. A key in front of it is not
    // counted, and a plain value is not broken whatever its length.
    constexpr std::size_t width = 120;
    std::string flat = flat_text(v);
    if (!v.is_structured() || v.empty() || indent + flat.size() <= width) {
        out += flat;
        return;
    }
    const bool object = v.is_object();
    out += object ? "{\n" : "[\n";
    std::size_t i = 0;
    for (auto it = v.begin(); it != v.end(); ++it, ++i) {
        out.append(indent + 2, ' ');
        if (object) out += ojson(it.key()).dump() + ": ";
        write_readable(out, *it, indent + 2);
        out += i + 1 < v.size() ? ",\n" : "\n";
    }
    out.append(indent, ' ');
    out += object ? "}" : "]";
}

}  // namespace

// Starts from the scenario's source text, lays over it what was changed through the setters and
// the drawing loader, and adds the steps typed at the terminal. It needs the host, which holds
// those steps.
std::string Session::recorded_scenario() const {
    const State& st = *state_;
    if (!st.host) throw ScenarioError("a session is recorded after its run");
    // The scenario as written, fields in their order: it was read once, so it reads again.
    ojson out = ojson::parse(st.source);
    if (st.drawing_source) {
        const ojson drawing = ojson::parse(*st.drawing_source);
        // All four are erased first, so that a field the scenario had and the drawing file lacks
        // does not survive and mix two drawings.
        for (const char* k : {"models", "drawing", "current", "kelmar_drawing"}) out.erase(k);
        for (const char* k : {"models", "drawing", "current", "kelmar_drawing"}) {
            if (drawing.contains(k)) out[k] = drawing[k];
        }
    }
    // Indexing creates the handshake object when the scenario had none.
    if (st.language_set) out["handshake"]["language"] = st.handshake.language;
    if (st.fault_at_call) out["fault_at_call"] = *st.fault_at_call;
    if (st.script_left_out) out.erase("script");
    // A drawing file's mark is no field of a scenario.
    out.erase("kelmar_drawing");
    ojson script = out.contains("script") ? out["script"] : ojson::array();
    const std::size_t scripted = script.size();
    const auto& steps = st.host->steps();
    // The host's steps begin with the scripted ones, so those past the script's length were typed.
    // With 3 scripted and 5 in total, the steps at index 3 and 4 are appended and typed is 2. When
    // there are no more steps than the script has, nothing is added.
    for (std::size_t i = script.size(); i < steps.size(); ++i) script.push_back(ojson::parse(steps[i].text));
    const std::size_t typed = script.size() - scripted;
    out["script"] = std::move(script);
    // The record tells what it is, not what the scenario it started from was.
    std::string description = "A session of " + st.entry + " recorded by kelmar: " + std::to_string(scripted) +
                              " steps of the scenario's script, " + std::to_string(typed) + " typed at the terminal";
    if (st.drawing_source) description += ", from a saved drawing";
    // Both are erased because new ones are set in head. An old "unfinished" would otherwise carry
    // over into the recording of a run that completed.
    out.erase("unfinished");
    out.erase("description");
    ojson head = {{"description", description + (st.outcome == Outcome::script_failed ? "; unfinished." : ".")}};
    if (st.outcome == Outcome::script_failed) head["unfinished"] = st.error;
    // Inserting the rest behind head puts the description, and the reason if the script failed, at
    // the top, followed by the other fields in their order.
    head.insert(out.begin(), out.end());
    out = std::move(head);

    // One step a line, as the script is read.
    std::string text = "{\n";
    std::size_t field = 0;
    for (auto it = out.begin(); it != out.end(); ++it, ++field) {
        text += "  " + ojson(it.key()).dump() + ": ";
        // Each step gets a line of its own however long it is, unlike values under the width rule
        // of write_readable. An empty script takes the other branch and comes out as "[]".
        if (it.key() == "script" && !it->empty()) {
            text += "[\n";
            for (std::size_t i = 0; i < it->size(); ++i) {
                text += "    " + flat_text((*it)[i]) + (i + 1 < it->size() ? ",\n" : "\n");
            }
            text += "  ]";
        } else {
            write_readable(text, *it, 2);
        }
        text += field + 1 < out.size() ? ",\n" : "\n";
    }
    return text + "}\n";
}

void Session::record(const std::string& path) const {
    const std::string transcript_path = recorded_transcript_path(path);
    if (transcript_path.empty()) {
        throw OutputError("cannot record into " + path + ": its transcript goes beside it with the extension .txt");
    }
    std::string transcript;
    for (const std::string& line : this->transcript()) transcript += line + "\n";
    // Both texts are complete before the first file is opened, so an error while composing the
    // scenario leaves no file behind. The scenario is written first and stays in place if the
    // transcript cannot be written.
    for (const auto& [file, content] : {std::pair{path, recorded_scenario()}, std::pair{transcript_path, transcript}}) {
        std::ofstream out(file, std::ios::binary);
        out << content;
        out.close();
        if (!out) throw OutputError("cannot write the recording " + file);
    }
}

std::string recorded_transcript_path(const std::string& scenario_path) {
    std::filesystem::path p(scenario_path);
    // For run.json the answer is run.txt. A scenario named run.txt would be overwritten by its own
    // transcript, and a path ending in a separator names no file; both give an empty answer, which
    // record turns into an error.
    if (p.extension() == ".txt" || !p.has_filename()) return {};
    return p.replace_extension(".txt").string();
}

kh::ExportSource Session::export_source() const {
    // During and after a run this hands out the host's drawing with what is highlighted in it;
    // before a run nothing can be highlighted, hence the null.
    if (state_->host) return {state_->host->db, &state_->host->picks.highlighted};
    return {state_->db, nullptr};
}

}  // namespace kelmar
