/*
 * Holds the state of one run: the database, the user's scripted steps, the faults to inject and
 * what was lent to the add-in. When an operation needs the user, next_step hands out the script's
 * steps in order, makes the edits that lie between them and turns to a live user once the script
 * is used up. fault_due counts the calls and decides whether the present one has to fail. What
 * happens is written down through note, and after the first script error later requests are
 * answered as if the user had left.
 */
#include "host/src/core/host.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>

#include "host/src/core/text_util.h"
#include "host/src/ui/edits.h"
#include "host/src/ui/work_files.h"

namespace kel::host {

namespace {

// Set and put back by Host::Scope; null while no scope is open.
Host* g_current = nullptr;

struct StatusName {
    kel_status code;
    const char* name;
};

// Pairs a constant with its own spelling, so code and name cannot drift apart.
#define KEL_S(x) {x, #x}
constexpr StatusName status_names[] = {
    KEL_S(KEL_TK_NO_ERROR), KEL_S(KEL_TK_GENERAL_ERROR), KEL_S(KEL_TK_BAD_INPUTS), KEL_S(KEL_TK_USER_ABORT),
    KEL_S(KEL_TK_E_NOT_FOUND), KEL_S(KEL_TK_E_FOUND), KEL_S(KEL_TK_LINE_TOO_LONG), KEL_S(KEL_TK_CONTINUE),
    KEL_S(KEL_TK_BAD_CONTEXT), KEL_S(KEL_TK_NOT_IMPLEMENTED), KEL_S(KEL_TK_OUT_OF_MEMORY),
    KEL_S(KEL_TK_COMM_ERROR), KEL_S(KEL_TK_NO_CHANGE), KEL_S(KEL_TK_SUPP_PARENTS), KEL_S(KEL_TK_PICK_ABOVE),
    KEL_S(KEL_TK_INVALID_DIR), KEL_S(KEL_TK_INVALID_FILE), KEL_S(KEL_TK_CANT_WRITE), KEL_S(KEL_TK_INVALID_TYPE),
    KEL_S(KEL_TK_INVALID_PTR), KEL_S(KEL_TK_UNAV_SEC), KEL_S(KEL_TK_INVALID_MATRIX), KEL_S(KEL_TK_INVALID_NAME),
    KEL_S(KEL_TK_NOT_EXIST), KEL_S(KEL_TK_CANT_OPEN), KEL_S(KEL_TK_ABORT), KEL_S(KEL_TK_NOT_VALID),
    KEL_S(KEL_TK_INVALID_ITEM), KEL_S(KEL_TK_MSG_NOT_FOUND), KEL_S(KEL_TK_MSG_NO_TRANS),
    KEL_S(KEL_TK_MSG_FMT_ERROR), KEL_S(KEL_TK_MSG_USER_QUIT), KEL_S(KEL_TK_MSG_TOO_LONG),
    KEL_S(KEL_TK_CANT_ACCESS), KEL_S(KEL_TK_OBSOLETE_FUNC), KEL_S(KEL_TK_NO_COORD_SYSTEM),
    KEL_S(KEL_TK_E_AMBIGUOUS), KEL_S(KEL_TK_E_DEADLOCK), KEL_S(KEL_TK_E_BUSY), KEL_S(KEL_TK_E_IN_USE),
    KEL_S(KEL_TK_BSPL_UNSUITABLE_DEGREE), KEL_S(KEL_TK_BSPL_NON_STD_END_KNOTS),
    KEL_S(KEL_TK_BSPL_MULTI_INNER_KNOTS), KEL_S(KEL_TK_BAD_SRF_CRV), KEL_S(KEL_TK_EMPTY),
    KEL_S(KEL_TK_BAD_DIM_ATTACH), KEL_S(KEL_TK_NOT_DISPLAYED), KEL_S(KEL_TK_CANT_MODIFY),
    KEL_S(KEL_TK_CHECKOUT_CONFLICT), KEL_S(KEL_TK_CRE_VIEW_BAD_SHEET), KEL_S(KEL_TK_CRE_VIEW_BAD_MODEL),
    KEL_S(KEL_TK_CRE_VIEW_BAD_PARENT), KEL_S(KEL_TK_CRE_VIEW_BAD_TYPE), KEL_S(KEL_TK_CRE_VIEW_BAD_EXPLODE),
    KEL_S(KEL_TK_UNATTACHED_FEATS), KEL_S(KEL_TK_REGEN_AGAIN), KEL_S(KEL_TK_DWGCREATE_ERRORS),
};
#undef KEL_S

}  // namespace

// A status that is not in the table is shown as its decimal number.
std::string status_text(kel_status status) {
    for (const StatusName& s : status_names) {
        if (s.code == status) return s.name;
    }
    return std::to_string(status);
}

// Takes exact names only; a number, as status_text writes for an unlisted status, is not read
// back.
std::optional<kel_status> status_from_text(const std::string& text) {
    for (const StatusName& s : status_names) {
        if (text == s.name) return s.code;
    }
    return std::nullopt;
}

Host::Host(Database database, std::vector<Step> script, std::vector<Fault> faults, const HostOptions& options)
    : db(std::move(database)), script_(std::make_move_iterator(script.begin()), std::make_move_iterator(script.end())) {
    // Faults are keyed by operation and by that operation's own call number; when two name the
    // same call, the later one in the list replaces the earlier.
    for (const Fault& f : faults) faults_[f.op][f.call] = f.status;
    set_options(options);
}

void Host::set_options(const HostOptions& options) {
    // Checked before anything is assigned, so refused options leave the host as it was.
    if (options.legacy_success < 0) {
        throw std::invalid_argument("legacy_success " + std::to_string(options.legacy_success) +
                                    ": a negative answer is a failure");
    }
    status_without_choice = options.menu_delete_status;
    extdata_text_terminated = options.extdata_text_terminated;
    cell_rewrite_keeps_note = options.cell_rewrite_keeps_note;
    legacy_success = options.legacy_success;
    removed_table = options.removed_table;
    ids_from_zero = options.ids_from_zero;
    // Applies to the drawings that are in the database at this moment; models of other types keep
    // their numbering.
    for (const auto& m : db.models()) {
        if (m->type == "drawing") m->content.start_ids_at(ids_from_zero ? 0 : 1);
    }
}

// Reads back the fields set_options assigns, so a new option has to be added in both.
HostOptions Host::options() const {
    HostOptions o;
    o.menu_delete_status = status_without_choice;
    o.extdata_text_terminated = extdata_text_terminated;
    o.cell_rewrite_keeps_note = cell_rewrite_keeps_note;
    o.legacy_success = legacy_success;
    o.removed_table = removed_table;
    o.ids_from_zero = ids_from_zero;
    return o;
}

Host::~Host() {
    // Keeps current() from answering a host that is gone.
    if (g_current == this) g_current = nullptr;
}

Host* Host::current() { return g_current; }

// Scopes may nest: each remembers the host before it and puts it back, so they must end in the
// reverse order of their making.
Host::Scope::Scope(Host& host) : previous_(g_current) { g_current = &host; }
Host::Scope::~Scope() { g_current = previous_; }

// Hands the status back so that a caller can note the error and answer it in one statement.
kel_status Host::error(kel_status status, const std::string& what) {
    note(std::string("error ") + op() + ": " + what + " (" + status_text(status) + ")");
    return status;
}

void Host::misuse(const std::string& what) {
    note(std::string("error ") + op() + ": " + what + " (done all the same)");
}

bool Host::check_context(kel_word word) {
    // Narrowed to 32 bits before comparing, so higher bits of the word play no part.
    int32_t given = static_cast<int32_t>(static_cast<intptr_t>(word));
    if (given == context_) return true;
    error(KEL_TK_BAD_CONTEXT, "wrong host context handle " + std::to_string(given));
    return false;
}

// Keeps two counts: one per operation, which the listed faults use, and one over all operations
// that can fail, which fault_at_call_ uses. For an allocation, a KelArrayFree and a second
// allocation, the allocation's own count reaches 2 and the overall count also 2, as the free is
// left out. A status in the answer is the failure to report; no value means the operation goes on.
std::optional<kel_status> Host::fault_due(const char* op) {
    last_call_ = op;
    auto [entry, first] = calls_.try_emplace(op);
    OpCalls& calls = entry->second;
    // Looked up at the operation's first call and kept, as failure_of searches its table from the
    // start.
    if (first) calls.can_fail = failure_of(op).kind != Failure::Kind::cannot_fail;
    const int32_t call = ++calls.count;
    if (calls.can_fail) ++host_calls_;
    // Listed faults come first and apply even to an operation that otherwise cannot fail.
    if (!faults_.empty()) {
        auto it = faults_.find(op);
        if (it != faults_.end()) {
            auto f = it->second.find(call);
            if (f != it->second.end()) {
                note(std::string("fault ") + op + " call " + std::to_string(call) + ": " + status_text(f->second));
                return f->second;
            }
        }
    }
    // The can_fail test matters beyond the counting: a free right after the chosen call finds
    // host_calls_ unchanged and would otherwise be failed as well.
    if (!calls.can_fail || fault_at_call_ != host_calls_) return std::nullopt;
    const Failure failure = failure_of(op);
    const std::string line = std::string("fault ") + op + " host call " + std::to_string(host_calls_) + ": ";
    if (failure.kind == Failure::Kind::user_leaves) {
        note(line + "the user leaves");
        // The operation itself goes on; its next request for the user at this depth is the one
        // left unanswered.
        user_leaves_at_ = depth_;
        return std::nullopt;
    }
    // Legacy operations answer a value: 0 is "none" for them, not a status.
    note(line + (failure.status == KEL_TK_NO_ERROR ? "0" : status_text(failure.status)));
    return failure.status;
}

const Step* Host::next_step(const Request& request) {
    // Zero means that no leave is pending. A request at another depth does not use the leave up.
    if (user_leaves_at_ != 0 && user_leaves_at_ == depth_) {
        // An injected fault: the user leaves this request alone, and the script goes on afterwards.
        user_leaves_at_ = 0;
        return nullptr;
    }
    if (aborting()) {
        // The run is lost; the add-in is answered "the user left" until it returns. One that keeps
        // asking regardless would never return, so the host stops it.
        if (++abort_requests_ > abort_request_limit) {
            std::fprintf(stderr, "kelmar: the add-in keeps asking after the script failed (%s); stopping\n",
                         script_failure_.c_str());
            // Ends the process at once, without destructors or exit handlers; the fault sweep
            // recognises the code 4.
            std::_Exit(4);
        }
        return nullptr;
    }
    // Copied because the request is const and the current prompt has to be added before it is
    // matched or described.
    Request req = request;
    req.prompt = prompt_;
    // Edits and file steps answer no request, so they are carried out on the way until a step for
    // the user turns up. A step that does not fit is not consumed.
    while (position_ < script_.size()) {
        const Step& step = script_[position_];
        if (step.kind == Step::Kind::edit || step.kind == Step::Kind::file) {
            ++position_;
            std::string problem = apply_edit(step);
            if (!problem.empty()) {
                script_error(&step, problem);
                return nullptr;
            }
            continue;
        }
        if (!req.fits(step)) {
            script_error(&step, req.describe());
            return nullptr;
        }
        ++position_;
        return &step;
    }
    if (live_user_ != nullptr) return live_step(req);
    script_error(nullptr, req.describe());
    return nullptr;
}

const Step* Host::live_step(const Request& req) {
    for (;;) {
        // Loops until the user gives a step that fits or leaves; a refused one is explained to the
        // user and leaves the script unchanged.
        std::optional<nlohmann::ordered_json> given = live_user_->step(req, *this);
        if (!given) {
            // The user leaves, as after a script error: every request from here on is left alone.
            script_failure_ = "end of input: " + req.describe();
            note("script error: " + script_failure_);
            return nullptr;
        }
        // Read as the script's steps are read, so that it takes the same checks.
        const std::string text = given->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        // Invalid UTF-8 was replaced while writing the text, so it cannot make the dump throw.
        const nlohmann::json as_read = nlohmann::json::parse(text);
        Step step;
        try {
            step = std::move(parse_script(nlohmann::json::array({as_read})).front());
        } catch (const std::runtime_error& e) {
            std::string why = e.what();
            // parse_script gets an array of one, so its message would speak of step 1 whatever the
            // real number; the prefix is cut to leave the reason alone.
            const std::string prefix = "script step 1 (" + as_read.dump() + "): ";
            if (why.rfind(prefix, 0) == 0) why.erase(0, prefix.size());
            live_user_->refused(why);
            continue;
        }
        step.number = script_.size() + 1;
        step.text = text;
        if (step.kind == Step::Kind::edit || step.kind == Step::Kind::file) {
            // An edit that cannot be made changes nothing and is not kept; the request still waits.
            std::string problem = apply_edit(step);
            if (!problem.empty()) {
                live_user_->refused(problem);
                continue;
            }
            // Accepted steps join the script, and position_ moves along with its end, so the
            // script also records what the live user did.
            script_.push_back(std::move(step));
            ++position_;
            continue;
        }
        if (!req.fits(step)) {
            live_user_->refused(req.describe());
            continue;
        }
        script_.push_back(std::move(step));
        // The script was used up before, so position_ is the index of the step just added.
        return &script_[position_++];
    }
}

// Answers an empty string once the step is done, otherwise the reason it could not be done.
std::string Host::apply_edit(const Step& step) {
    std::string problem;
    if (step.kind == Step::Kind::file) {
        // Listing 0 notes the file's lines one by one; any other value notes a comparison made
        // from the database instead.
        if (step.listing != 0) {
            note(chart_comparison(db, step.file, step.listing));
        } else {
            for (std::string& line : file_lines(step.file)) note(std::move(line));
        }
        return {};
    }
    if (step.edit == "delete_view") {
        // The stand-by text is needed because an empty answer would pass for success.
        if (!db.delete_view(step.target, problem)) return problem.empty() ? "the view cannot be deleted" : problem;
        note("edit delete view " + (step.target.is_string() ? in_quotes(step.target.get<std::string>())
                                                             : step.target.dump()));
        return {};
    }
    if (is_user_edit(step.edit)) {
        std::string done;
        if (!apply_user_edit(db, step.target, done, problem)) return problem.empty() ? "the edit cannot be made" : problem;
        note("edit " + done);
        return {};
    }
    return "unknown edit";
}

void Host::script_error(const Step* step, const std::string& what) {
    // Keeps the first failure; later ones tend to be its consequences.
    if (aborting()) return;
    // No step means that the script ran out before the add-in stopped asking.
    if (step != nullptr) {
        script_failure_ = "script step " + std::to_string(step->number) + " (" + step->text + "): " + what;
    } else {
        script_failure_ = "script ended after " + std::to_string(script_.size()) + " steps: " + what;
    }
    note("script error: " + script_failure_);
}

void Host::release_leftovers() {
    selections.clear();
    read_cell = {};
    // All four stores are emptied while this list is built, before the first warning is noted. The
    // fault sweep looks for the ending " not freed", so the wording matters beyond the transcript.
    for (auto [count, what] : {std::pair{arrays.release_all(), "host arrays"},
                               std::pair{paths.release_all(), "element paths"}, std::pair{values.release_all(), "values"},
                               std::pair{geometry.release_all(), "geometry data"}}) {
        if (count != 0) note("warning " + std::to_string(count) + " " + what + " were not freed");
    }
}

void Host::finish_script() {
    // Edits are made when a request comes, so an edit after the last request is also left over and
    // reported. A run that has already failed is not blamed for its unused steps.
    if (aborting() || position_ >= script_.size()) return;
    script_error(&script_[position_], "left over: the add-in has returned");
}

}  // namespace kel::host
