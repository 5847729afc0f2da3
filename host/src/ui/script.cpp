/*
 * Turns the JSON script into a list of Steps and matches those steps to what the add-in asks for.
 * parse_script tells the kind of each step from its keys, delegating picks, user edits and working
 * file names to their own checks, and throws at the first bad step, so a caller gets a whole list
 * or none. A Request describes a wait for the user: `fits` decides whether a step can answer it,
 * and `describe` words it for messages.
 */
#include "host/src/ui/script.h"

#include <cstdint>
#include <stdexcept>

#include "host/src/core/text_util.h"
#include "host/src/ui/edits.h"
#include "host/src/ui/pick_steps.h"
#include "host/src/ui/work_files.h"

namespace kel::host {

using nlohmann::json;

std::string Request::describe() const {
    std::string out;
    switch (kind) {
        case Kind::pick:
            return "the add-in waits for a pick in menu " + in_quotes(menu);
        case Kind::integer:
            out = "the add-in asks for an integer" + (range.empty() ? "" : " in " + range);
            break;
        case Kind::real:
            out = "the add-in asks for a number" + (range.empty() ? "" : " in " + range);
            break;
        case Kind::text:
            // max_length counts the terminator, so a limit of 10 is worded as 9 characters; a
            // length of 0 or less gives 0 instead of a negative number.
            out = "the add-in asks for a text of at most " + std::to_string(max_length > 0 ? max_length - 1 : 0) +
                  " characters";
            break;
        case Kind::select:
            out = "the add-in asks to select " + (option == "csys" ? std::string("a coordinate system") : "a drawing table");
            break;
        case Kind::point:
            out = "the add-in asks for a point";
            break;
        case Kind::choice: {
            out = "the add-in offers a choice from " + in_quotes(title) + ":";
            for (const std::string& o : options) out += " " + in_quotes(o);
            // Returns without the prompt, as the menu pick does: the title already says what is
            // being asked.
            return out;
        }
    }
    if (!prompt.empty()) out += " after the prompt " + in_quotes(prompt);
    return out;
}

// Answers are matched by kind only; whether a number is in range or a text short enough is decided
// by the read itself. Edit and file steps fit no request.
bool Request::fits(const Step& step) const {
    switch (kind) {
        case Kind::pick:
            return step.kind == Step::Kind::pick;
        case Kind::integer:
        case Kind::real:
        case Kind::text:
            return step.kind == Step::Kind::answer || step.kind == Step::Kind::no_answer ||
                   step.kind == Step::Kind::quit;
        case Kind::choice:
            return step.kind == Step::Kind::choose || step.kind == Step::Kind::cancel;
        case Kind::select:
            // The option must match too, so a step selecting a drawing table does not answer a
            // request for a coordinate system.
            return step.kind == Step::Kind::select && step.option == option;
        case Kind::point:
            return step.kind == Step::Kind::point;
    }
    return false;
}

namespace {

// Needs the step's number and text, which is why parse_script sets both before its first check.
[[noreturn]] void bad(const Step& step, const std::string& what) {
    throw std::runtime_error("script step " + std::to_string(step.number) + " (" + step.text + "): " + what);
}

// True when the object has exactly these keys. The size test rejects extra keys and the loop finds
// absent ones; this relies on `keys` holding no duplicates.
bool only(const json& s, std::initializer_list<const char*> keys) {
    if (s.size() != keys.size()) return false;
    for (const char* k : keys) {
        if (!s.contains(k)) return false;
    }
    return true;
}

}  // namespace

std::vector<Step> parse_script(const json& script) {
    if (!script.is_array()) throw std::runtime_error("script: an array of steps is expected");
    std::vector<Step> steps;
    for (std::size_t i = 0; i < script.size(); ++i) {
        const json& s = script[i];
        Step step;
        step.number = i + 1;
        step.text = s.dump();
        if (!s.is_object()) bad(step, "a step is an object");
        // The simple steps are recognised by their exact keys, so one with an extra key falls
        // through to the final "not a step". Edits, files and picks are recognised by a single key
        // and checked afterwards, which gives a more specific message.
        if (only(s, {"menu", "pick"})) {
            if (!s["menu"].is_string() || !s["pick"].is_string()) bad(step, "menu and pick are names");
            step.kind = Step::Kind::pick;
            step.menu = s["menu"].get<std::string>();
            step.button = s["pick"].get<std::string>();
        } else if (only(s, {"answer"})) {
            const json& v = s["answer"];
            // An empty text counts as pressing return without typing. A text of blanks is still an
            // answer, which a number read then refuses.
            if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) {
                step.kind = Step::Kind::no_answer;
            } else if (v.is_number() || v.is_string()) {
                step.kind = Step::Kind::answer;
                step.value = v;
            } else {
                bad(step, "an answer is a number, a text or null");
            }
        } else if (only(s, {"quit"})) {
            if (s["quit"] != true) bad(step, "\"quit\" takes true");
            step.kind = Step::Kind::quit;
        } else if (only(s, {"choose"})) {
            const json& v = s["choose"];
            if (v.is_string()) {
                // A single text becomes a list of one. As an empty list is refused, a choose step
                // holds at least one choice; choosing nothing is written as "cancel".
                step.choices.push_back(v.get<std::string>());
            } else if (v.is_array() && !v.empty()) {
                for (const json& c : v) {
                    if (!c.is_string()) bad(step, "choices are texts");
                    step.choices.push_back(c.get<std::string>());
                }
            } else {
                bad(step, "\"choose\" takes a text or a list of texts");
            }
            step.kind = Step::Kind::choose;
        } else if (only(s, {"cancel"})) {
            if (s["cancel"] != true) bad(step, "\"cancel\" takes true");
            step.kind = Step::Kind::cancel;
        } else if (s.contains("edit")) {
            if (!s["edit"].is_string()) bad(step, "\"edit\" names the edit");
            step.kind = Step::Kind::edit;
            step.edit = s["edit"].get<std::string>();
            if (step.edit == "delete_view") {
                if (!only(s, {"edit", "view"}) || !(s["view"].is_string() || s["view"].is_number_integer())) {
                    bad(step, "delete_view takes \"view\": a name or an id");
                }
                // delete_view keeps just the view's name or id, while the other edits keep the
                // whole step object, so the meaning of `target` depends on `edit`.
                step.target = s["view"];
            } else if (is_user_edit(step.edit)) {
                std::string why = check_user_edit(s);
                if (!why.empty()) bad(step, why);
                step.target = s;
            } else {
                bad(step, "unknown edit \"" + step.edit + "\"");
            }
        } else if (s.contains("file")) {
            if (!only(s, {"file"}) && !only(s, {"file", "csv_of_listing"})) {
                bad(step, "a file step takes \"file\", and may take \"csv_of_listing\"");
            }
            if (!s["file"].is_string()) bad(step, "\"file\" is a name in the working folder");
            step.kind = Step::Kind::file;
            step.file = s["file"].get<std::string>();
            std::string why = check_working_name(step.file);
            if (!why.empty()) bad(step, why);
            if (s.contains("csv_of_listing")) {
                const json& n = s["csv_of_listing"];
                // The type is tested before the value is read. The limits make the cast to int32_t
                // below lossless and keep out 0, which in a Step means no listing. An unsigned
                // value too big for int64_t converts to a negative one and is refused as well.
                if (!n.is_number_integer() || n.get<int64_t>() < 1 || n.get<int64_t>() > INT32_MAX) {
                    bad(step, "\"csv_of_listing\" is a listing's number, from 1");
                }
                step.listing = static_cast<int32_t>(n.get<int64_t>());
            }
        } else if (s.contains("select") || s.contains("pick_point")) {
            // parse_pick sets the kind itself, unlike the branches above, because the same call
            // serves both select and point steps.
            std::string why = parse_pick(s, step);
            if (!why.empty()) bad(step, why);
        } else {
            bad(step, "not a step: a pick, answer, quit, choose, cancel, select, pick_point, edit or file is expected");
        }
        steps.push_back(std::move(step));
    }
    return steps;
}

}  // namespace kel::host
