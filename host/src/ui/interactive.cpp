/*
 * Lets a person answer the host's requests at a terminal by turning each typed line into the JSON
 * step a script would hold. Terminal::step writes the new transcript lines, shows the request and
 * reads lines until read_answer makes a step of one, or the input ends. The lists a person picks
 * from are built afresh by the same helpers for showing and for answering, so a number means the
 * same item in both as long as the host does not change in between. Two members carry over between
 * calls: shown_, how far the transcript has been written, and asked_again_, which keeps a request
 * from being shown twice.
 */
#include "host/src/ui/interactive.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host/src/core/json_fields.h"
#include "host/src/core/text_util.h"

namespace kel::host {

namespace interactive {

using ojson = nlohmann::ordered_json;

// The edits a step can make (host/SCENARIO.md, "Script steps"); the script's reader says what each takes.
constexpr const char* edit_names[] = {
    "delete_view", "delete_table",  "delete_note", "add_hole",   "move_hole",   "remove_hole",
    "suppress",    "set_diameter",  "set_param",   "insert_column", "delete_column", "insert_row",
    "delete_row",  "type_cell",     "merge_cells", "move_table", "copy_table",  "move_note",
    "write_file",  "make_folder",
};

// Takes off spaces and tabs only. For "  a b " the first other character is at 2 and the last at
// 4, so 3 characters are kept; a line of blanks gives an empty text.
std::string trimmed(const std::string& s) {
    const char* blanks = " \t";
    std::size_t b = s.find_first_not_of(blanks);
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

// A number from 1 to `count` written with digits only.
std::optional<std::size_t> index_in(const std::string& s, std::size_t count) {
    // Nine digits at most keep the value within what std::stoul can hold, so it cannot throw for
    // range; an empty text would make it throw as well.
    if (s.empty() || s.size() > 9) return std::nullopt;
    for (char c : s) {
        // Signs, points and letters are refused. The cast is needed because isdigit is undefined
        // for a negative char, which a byte of UTF-8 can be.
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    }
    std::size_t n = std::stoul(s);
    // The result counts from 1, so callers subtract 1 to index. With a count of 0 no number is
    // accepted.
    if (n < 1 || n > count) return std::nullopt;
    return n;
}

// Words separated by blanks or commas.
std::vector<std::string> words_of(const std::string& s) {
    std::vector<std::string> out;
    std::string word;
    // The blank added at the end closes the last word, so it needs no handling after the loop.
    for (char c : s + " ") {
        if (c == ' ' || c == '\t' || c == ',') {
            // Separators in a row give no empty words: "1, 3" yields "1" and "3". A moved-from
            // string has no known content, so the clear() that follows is needed.
            if (!word.empty()) out.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    return out;
}

// The number a line holds when it is one as JSON writes it; the host judges the rest of what is typed.
std::optional<ojson> json_number(const std::string& s) {
    // The first character rules out true, null, quoted texts and arrays before the parser sees
    // them.
    if (s.empty() || !(s[0] == '-' || std::isdigit(static_cast<unsigned char>(s[0])))) return std::nullopt;
    // Parsing without exceptions gives a discarded value for what is not JSON, such as "+5", ".5"
    // or "05". An integer stays an integer: 20 is not turned into 20.0.
    ojson v = ojson::parse(s, nullptr, false);
    if (v.is_discarded() || !v.is_number()) return std::nullopt;
    return v;
}

// The text of a line in JSON quotes, which is how a text that reads as a command is typed.
std::optional<std::string> json_text(const std::string& s) {
    // A lone quote is too short to be a quoted text. Anything after the closing quote makes the
    // parse fail, so such a line is not taken as quoted.
    if (s.size() < 2 || s.front() != '"') return std::nullopt;
    ojson v = ojson::parse(s, nullptr, false);
    if (v.is_discarded() || !v.is_string()) return std::nullopt;
    return v.get<std::string>();
}

// One coordinate system the user can select, as the step that selects it.
struct CsysChoice {
    // The complete answer, built together with the label, so that choosing needs nothing more than
    // returning it.
    ojson step;
    std::string label;
};

// The choices of one view. The groups serve the display; the numbers a person types run on through
// all the views.
struct ViewChoices {
    std::string heading;
    std::vector<CsysChoice> choices;
};

// Items are named by their name where that finds them (the first of the name), else by their id.
ojson view_ref(const Model& drawing, const View& view) {
    // Compares addresses, so `view` must be an element of drawing.views and not a copy. Of two
    // views named alike, the first is given by its name and the second by its id, since the name
    // would find the first.
    for (const View& v : drawing.views) {
        if (v.named && v.name == view.name) return &v == &view ? ojson(view.name) : ojson(view.id);
    }
    return view.id;
}

ojson csys_ref(const Model& m, const Csys& cs) {
    // The same rule as for views, with `cs` an element of the model's own list; one without a name
    // goes by its id.
    if (cs.name.empty()) return cs.id;
    for (const Csys& c : m.solid.csys) {
        if (c.name == cs.name) return &c == &cs ? ojson(to_utf8(cs.name)) : ojson(cs.id);
    }
    return cs.id;
}

// Stricter than the two above: a model used by two components names neither of them, and both go
// by their ids.
ojson component_ref(const Model& m, const Component& comp) {
    int same_model = 0;
    for (const Component& c : m.solid.components) same_model += c.model == comp.model ? 1 : 0;
    return same_model == 1 ? ojson(comp.model) : ojson(comp.id);
}

// A host's selection path holds at most this many components.
constexpr std::size_t max_path = 25;

// Walks the assembly depth first: the model's own coordinate systems, then those of each component
// in turn. `path` holds the component references from the view's model down, and `through` the
// same way in words for the label. The order of `out` is the numbering the person sees.
void collect_csys(Host& h, const Model& m, const ojson& view, const ojson& path, const std::string& through,
                  std::vector<CsysChoice>& out) {
    for (const Csys& cs : m.solid.csys) {
        ojson step = {{"select", "csys"}, {"view", view}, {"csys", csys_ref(m, cs)}};
        // A coordinate system of the view's own model has no "path" field at all, rather than an
        // empty one.
        if (!path.empty()) step["path"] = path;
        std::string label = (cs.name.empty() ? std::string("(no name)") : in_quotes(to_utf8(cs.name))) + " (id " +
                            std::to_string(cs.id) + ")" + through;
        out.push_back({std::move(step), std::move(label)});
    }
    // Tested after the model's own systems are listed, so a path of exactly 25 components still
    // counts. The limit also ends the descent into an assembly that contains itself.
    if (path.size() >= max_path) return;
    for (const Component& comp : m.solid.components) {
        const Model* inner = h.db.model_named(comp.model);
        // A component whose model the database does not have offers nothing to select.
        if (inner == nullptr) continue;
        // A fresh copy for each component keeps its reference out of the paths of its siblings.
        ojson deeper = path;
        deeper.push_back(component_ref(m, comp));
        // Two levels down the label ends like: in SUB (component 3) > PLATE (component 7).
        collect_csys(h, *inner, view, deeper,
                     through + (through.empty() ? " in " : " > ") + in_quotes(comp.model) + " (component " +
                         std::to_string(comp.id) + ")",
                     out);
    }
}

// The coordinate systems the current drawing's views show, view by view.
std::vector<ViewChoices> csys_choices(Host& h) {
    // Empty when no drawing is current, which leaves the person with cancelling as the only
    // answer.
    std::vector<ViewChoices> out;
    Model* drawing = h.db.current();
    if (drawing == nullptr || drawing->type != "drawing") return out;
    for (const View& v : drawing->views) {
        // A view that shows no model, or one the database does not have, is left out. A view whose
        // model has no coordinate systems stays, so that show_request can say so.
        const Model* m = v.shown_model.empty() ? nullptr : h.db.model_named(v.shown_model);
        if (m == nullptr) continue;
        ViewChoices vc;
        vc.heading = "view " + (v.named ? in_quotes(v.name) + " (id " + std::to_string(v.id) + ")" : std::to_string(v.id)) +
                     ", model " + in_quotes(m->name);
        collect_csys(h, *m, view_ref(*drawing, v), ojson::array(), "", vc.choices);
        out.push_back(std::move(vc));
    }
    return out;
}

// The pointers lead into the drawing's own list and are good only until its tables change, so they
// are used at once and not kept.
std::vector<const Table*> drawing_tables(Host& h) {
    std::vector<const Table*> out;
    Model* drawing = h.db.current();
    if (drawing == nullptr || drawing->type != "drawing") return out;
    for (const Table& t : drawing->content.tables) out.push_back(&t);
    return out;
}

std::string count_of(int32_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// Returns a reference, so an unknown menu needs an empty list that outlives the call; hence the
// static one.
const std::vector<std::string>& menu_buttons(Host& h, const std::string& menu) {
    static const std::vector<std::string> none;
    auto it = h.menus.find(menu);
    return it == h.menus.end() ? none : it->second.buttons;
}

const char* prompt_word(const Request& r) {
    switch (r.kind) {
        case Request::Kind::pick: return "pick";
        case Request::Kind::integer: return "integer";
        case Request::Kind::real: return "number";
        case Request::Kind::text: return "text";
        case Request::Kind::choice: return "choose";
        // An option other than "csys" counts as picking a table, here as in show_request and
        // read_answer.
        case Request::Kind::select: return r.option == "csys" ? "select" : "table";
        case Request::Kind::point: return "point";
    }
    return "";
}

// An edit typed at a menu: `edit {"edit": NAME, ...}`, or `edit NAME {...}` for short.
std::optional<ojson> edit_step(const std::string& rest, std::string& why) {
    // Without a name in front the whole rest is the JSON. An object starts with a brace, so a
    // letter or underscore at the start is enough to tell the short form.
    std::string json_text = rest;
    std::string name;
    if (!rest.empty() && (std::isalpha(static_cast<unsigned char>(rest[0])) || rest[0] == '_')) {
        // The brace ends the name too, so no blank is needed before it: suppress{...} works.
        std::size_t end = rest.find_first_of(" \t{");
        name = rest.substr(0, end);
        // A name alone stands for a step with no other fields.
        json_text = end == std::string::npos ? "{}" : trimmed(rest.substr(end));
    }
    ojson step;
    try {
        // Read with the depth limit of every document the host reads, then again keeping the order
        // of the fields as typed.
        (void)parse_document(json_text, "edit");
        step = ojson::parse(json_text);
    } catch (const std::exception& e) {
        // Both parses above end here, so a text too deep and a text that is not JSON get the same
        // kind of message.
        why = std::string("not an edit: ") + e.what() + "; \"edit\" alone lists the edits";
        return std::nullopt;
    }
    if (!step.is_object()) {
        why = "an edit is a JSON object, {\"edit\": name, ...}; \"edit\" alone lists the edits";
        return std::nullopt;
    }
    if (!name.empty()) {
        // Taking one of the two names silently could make an edit the person did not mean.
        if (step.contains("edit")) {
            why = "the edit is named twice";
            return std::nullopt;
        }
        // Starting from the name and adding the fields puts "edit" first in the step, with the
        // rest in the order typed.
        ojson named = {{"edit", name}};
        named.update(step);
        step = std::move(named);
    }
    // Only the long form can get here without a name. Whether the name is known and its fields fit
    // is not tested in this function.
    if (!step.contains("edit")) {
        why = "an edit step names its edit: {\"edit\": name, ...}; \"edit\" alone lists the edits";
        return std::nullopt;
    }
    return step;
}

// A file step typed at a menu: `file NAME`, `file NAME {"csv_of_listing": 1}`, or the step as JSON,
// `file {"file": NAME, ...}`.
std::optional<ojson> file_step(const std::string& rest, std::string& why) {
    const std::string help = "; \"file\" alone tells how to show a file";
    // Read with the depth limit of every document the host reads, keeping the order of the fields.
    auto object = [](const std::string& text) -> std::optional<ojson> {
        // Text that does not parse and JSON that is not an object both give nothing, since the
        // callers have one message for the two.
        try {
            (void)parse_document(text, "file");
            ojson v = ojson::parse(text);
            if (v.is_object()) return v;
        } catch (const std::exception&) {
        }
        return std::nullopt;
    };
    // A brace first means the whole step is given as JSON, the form that can hold a name with
    // blanks or a brace in it.
    if (!rest.empty() && rest[0] == '{') {
        std::optional<ojson> step = object(rest);
        if (!step || !step->contains("file")) {
            why = "not a file step: {\"file\": name, ...} is expected" + help;
            return std::nullopt;
        }
        return step;
    }
    const std::size_t end = rest.find_first_of(" \t{");
    // The name ends at the first blank or brace: a.csv {"csv_of_listing": 1} becomes {"file":
    // "a.csv", "csv_of_listing": 1}.
    ojson step = {{"file", rest.substr(0, end)}};
    const std::string more = end == std::string::npos ? "" : trimmed(rest.substr(end));
    if (more.empty()) return step;
    std::optional<ojson> fields = object(more);
    // A second "file" would replace the typed name in the update below, so it is refused.
    if (!fields || fields->contains("file")) {
        why = "after the name, the step's other fields as a JSON object are expected" + help;
        return std::nullopt;
    }
    step.update(*fields);
    return step;
}

}  // namespace interactive

using interactive::ojson;

// shown_ counts the lines already written, so repeated calls write each line once; this relies on
// the transcript only growing. The flush makes the lines visible before the person is asked.
void Terminal::show_transcript(const Host& host) {
    const auto& lines = host.transcript();
    for (; shown_ < lines.size(); ++shown_) transcript_ << lines[shown_] << '\n';
    transcript_.flush();
}

// Setting asked_again_ makes the next step() prompt straight away, so the reason stays the last
// thing on the screen instead of being pushed up by the whole request.
void Terminal::refused(const std::string& why) {
    dialogue_ << "  not taken: " << why << "\n";
    asked_again_ = true;
}

void Terminal::show_edits() {
    dialogue_ << "edits of the drawing and the models, typed as one line, for example\n"
                 "  edit {\"edit\": \"remove_hole\", \"model\": \"PLATE\", \"feature\": 10}\n"
                 "  edit remove_hole {\"model\": \"PLATE\", \"feature\": 10}\n";
    // The field lists are not kept here: each name is read as a step without fields, and the
    // complaint is printed. An edit the reader accepted in that form would not be listed.
    for (const char* name : interactive::edit_names) {
        // What the script's reader says of an edit without its fields is what the edit takes.
        const nlohmann::json bare = {{"edit", name}};
        try {
            (void)parse_script(nlohmann::json::array({bare}));
        } catch (const std::runtime_error& e) {
            std::string what = e.what();
            // Must match the start of parse_script's message word for word, with the step dumped
            // without blanks, as in {"edit":"suppress"}. If it does not match, the message is
            // printed whole.
            const std::string prefix = "script step 1 (" + bare.dump() + "): ";
            if (what.rfind(prefix, 0) == 0) what.erase(0, prefix.size());
            dialogue_ << "  " << what << "\n";
        }
    }
    dialogue_ << "(the scenario format, SCENARIO.md, \"Script steps\", tells what each one does)\n";
}

void Terminal::show_file_steps() {
    dialogue_ << "a file of the working folder, typed as one line:\n"
                 "  file NAME                           shows its bytes, line by line, in the transcript\n"
                 "  file NAME {\"csv_of_listing\": 1}    compares it with listing 1's chart as --csv writes it\n"
                 "  file {\"file\": \"a name\"}            the step as JSON, for a name with blanks\n";
}

// The numbers printed here are the ones read_answer accepts, so the two must go through the same
// lists in the same order, counting from 1.
void Terminal::show_request(const Request& r, Host& h) {
    const std::string empty_and_quit = "an empty line gives no value; q quits the prompt";
    switch (r.kind) {
        case Request::Kind::pick: {
            dialogue_ << "menu " << in_quotes(r.menu) << ":\n";
            const auto& buttons = interactive::menu_buttons(h, r.menu);
            for (std::size_t i = 0; i < buttons.size(); ++i) dialogue_ << "  " << i + 1 << "  " << buttons[i] << "\n";
            dialogue_ << "type a button's number or name; \"edit\" lists the edits of the drawing and the models; "
                         "\"file NAME\" shows a file of the working folder; ? shows this again\n";
            break;
        }
        case Request::Kind::integer:
        case Request::Kind::real:
            dialogue_ << r.describe() << "\ntype it; " << empty_and_quit << "\n";
            break;
        case Request::Kind::text:
            dialogue_ << r.describe() << "\ntype it; " << empty_and_quit
                      << " (a text in JSON quotes is taken as that text: \"q\")\n";
            break;
        case Request::Kind::choice:
            dialogue_ << "the add-in offers a choice from " << in_quotes(r.title) << ":\n";
            for (std::size_t i = 0; i < r.options.size(); ++i) dialogue_ << "  " << i + 1 << "  " << r.options[i] << "\n";
            if (r.max_count > 1) {
                dialogue_ << "pick up to " << r.max_count << " by their numbers (1 3), or one by its name; c cancels\n";
            } else {
                dialogue_ << "pick one by its number or its name; c cancels\n";
            }
            break;
        case Request::Kind::select:
            if (r.option == "csys") {
                dialogue_ << "the add-in asks to select a coordinate system:\n";
                // Counted across the views and not within one: if the first view offers 3, the
                // second starts at 4.
                std::size_t n = 0;
                for (const auto& view : interactive::csys_choices(h)) {
                    // A view with nothing to offer shows its heading and uses up no number.
                    dialogue_ << "  " << view.heading << (view.choices.empty() ? ": no coordinate systems\n" : ":\n");
                    for (const auto& c : view.choices) dialogue_ << "    " << ++n << "  " << c.label << "\n";
                }
                dialogue_ << "pick one by its number; c cancels\n";
            } else {
                dialogue_ << "the add-in asks to select a drawing table:\n";
                // Tables are picked by their own id, not by their place in this list, so no
                // counter is printed.
                for (const Table* t : interactive::drawing_tables(h)) {
                    dialogue_ << "  table " << t->id << " at (" << number_text(t->corner[0]) << ", "
                              << number_text(t->corner[1]) << "): " << interactive::count_of(t->columns(), "column")
                              << ", " << interactive::count_of(t->rows(), "row") << "\n";
                }
                dialogue_ << "type a table's id; c picks nothing\n";
            }
            break;
        case Request::Kind::point:
            dialogue_ << "the add-in asks for a point on the sheet\n";
            // The callback is optional; without it the request is shown with no help on places.
            if (sheet_.places) dialogue_ << sheet_.places();
            dialogue_ << "type its coordinates, x y; c cancels\n";
            break;
    }
}

// Returns the step, or nothing in two cases: with `why` filled in when the line was refused, and
// with `why` empty when the line only asked for help. The caller prompts again in both.
std::optional<ojson> Terminal::read_answer(const Request& r, Host& h, const std::string& typed, std::string& why) {
    // Bytes that are not UTF-8 do not come back the same from the round trip. They must not get
    // into a step, because writing JSON with such bytes throws.
    if (to_utf8(to_utf16(typed)) != typed) {
        why = "the line is not UTF-8 text";
        return std::nullopt;
    }
    // Commands and numbers are read from the trimmed line; `typed` is kept for a text answer,
    // where blanks count.
    const std::string line = interactive::trimmed(typed);
    // Holds for every kind of request, so a text that is just a question mark has to be typed in
    // JSON quotes.
    if (line == "?") {
        show_request(r, h);
        return std::nullopt;
    }
    // A name offered is taken as that name, before anything else the line could mean.
    const std::vector<std::string>& offered =
        r.kind == Request::Kind::pick ? interactive::menu_buttons(h, r.menu) : r.options;
    if (r.kind == Request::Kind::pick || r.kind == Request::Kind::choice) {
        // Coming first, this lets a choice named "c" win over cancelling and a button named "2"
        // win over the second button. The match is exact and against the trimmed line, so a name
        // with blanks at its ends can be picked only by number.
        for (const std::string& o : offered) {
            if (o != line) continue;
            if (r.kind == Request::Kind::pick) return ojson{{"menu", r.menu}, {"pick", o}};
            return ojson{{"choose", o}};
        }
    }
    // Where a value is typed, "edit" and "file" are ordinary input and must reach the answer
    // unchanged.
    const bool read = r.kind == Request::Kind::integer || r.kind == Request::Kind::real || r.kind == Request::Kind::text;
    if (!read && (line == "edit" || line.rfind("edit ", 0) == 0 || line.rfind("edit{", 0) == 0)) {
        // A menu is the one place where no command is waiting for an answer, so a change cannot
        // get in the middle of one.
        if (r.kind != Request::Kind::pick) {
            why = "edits are made between commands, while the add-in waits on a menu";
            return std::nullopt;
        }
        // Cuts off the four letters of the command word, with or without a blank after it.
        const std::string rest = interactive::trimmed(line.substr(4));
        if (rest.empty() || rest == "?") {
            show_edits();
            return std::nullopt;
        }
        return interactive::edit_step(rest, why);
    }
    if (!read && (line == "file" || line.rfind("file ", 0) == 0 || line.rfind("file{", 0) == 0)) {
        if (r.kind != Request::Kind::pick) {
            why = "files are looked at between commands, while the add-in waits on a menu";
            return std::nullopt;
        }
        const std::string rest = interactive::trimmed(line.substr(4));
        if (rest.empty() || rest == "?") {
            show_file_steps();
            return std::nullopt;
        }
        return interactive::file_step(rest, why);
    }
    switch (r.kind) {
        case Request::Kind::pick: {
            if (auto i = interactive::index_in(line, offered.size())) {
                return ojson{{"menu", r.menu}, {"pick", offered[*i - 1]}};
            }
            why = "menu " + in_quotes(r.menu) + " has no button " + in_quotes(line) + ": type a number from 1 to " +
                  std::to_string(offered.size()) + " or a button's name";
            return std::nullopt;
        }
        case Request::Kind::integer:
        case Request::Kind::real:
        case Request::Kind::text: {
            // The order matters: an empty line and q are taken before anything else, and a quoted
            // text before a number, so "q" in quotes is an answer and q is not.
            if (line.empty()) return ojson{{"answer", nullptr}};
            if (line == "q") return ojson{{"quit", true}};
            if (auto text = interactive::json_text(line)) return ojson{{"answer", *text}};
            if (r.kind != Request::Kind::text) {
                // Whether the number suits the request is not judged here: 2.5 at an integer
                // prompt goes through as 2.5, and a line such as 1/2 goes through as text.
                if (auto number = interactive::json_number(line)) return ojson{{"answer", *number}};
                return ojson{{"answer", line}};
            }
            // A text is taken as typed, blanks around it included.
            return ojson{{"answer", typed}};
        }
        case Request::Kind::choice: {
            if (line == "c") return ojson{{"cancel", true}};
            ojson chosen = ojson::array();
            // One word that is not a valid number refuses the whole line. A name of several words
            // gets this far only if it is not offered exactly so, as the match by name came
            // earlier.
            for (const std::string& w : interactive::words_of(line)) {
                auto i = interactive::index_in(w, r.options.size());
                if (!i) {
                    why = "no choice " + in_quotes(w) + ": type numbers from 1 to " + std::to_string(r.options.size()) +
                          ", one name as offered, or c";
                    return std::nullopt;
                }
                chosen.push_back(r.options[*i - 1]);
            }
            // Reached with an empty line or one of nothing but commas.
            if (chosen.empty()) {
                why = "type the numbers of the choices, one name as offered, or c";
                return std::nullopt;
            }
            // A number typed twice is counted twice here.
            if (chosen.size() > static_cast<std::size_t>(r.max_count)) {
                why = "at most " + std::to_string(r.max_count) + " may be chosen";
                return std::nullopt;
            }
            // A single choice is written as a plain text, several as an array in the order typed.
            return chosen.size() == 1 ? ojson{{"choose", chosen[0]}} : ojson{{"choose", chosen}};
        }
        case Request::Kind::select:
            if (r.option == "csys") {
                if (line == "c") return ojson{{"select", "csys"}, {"cancel", true}};
                // Puts the views' choices into one list in the order they were shown, which makes
                // the running number an index into it.
                std::vector<interactive::CsysChoice> all;
                for (auto& view : interactive::csys_choices(h)) {
                    for (auto& c : view.choices) all.push_back(std::move(c));
                }
                if (auto i = interactive::index_in(line, all.size())) return all[*i - 1].step;
                why = "type the number of a coordinate system, from 1 to " + std::to_string(all.size()) + ", or c";
                return std::nullopt;
            } else {
                // Declining a table is written as a null table, while declining a coordinate
                // system is a "cancel" field.
                if (line == "c") return ojson{{"select", "dwg_table"}, {"table", nullptr}};
                for (const Table* t : interactive::drawing_tables(h)) {
                    // Compared as text, so the id has to be typed as it is listed: 07 does not
                    // find table 7.
                    if (line == std::to_string(t->id)) return ojson{{"select", "dwg_table"}, {"table", t->id}};
                }
                why = "the drawing has no table " + in_quotes(line) + ": type the id of one listed, or c";
                return std::nullopt;
            }
        case Request::Kind::point: {
            if (line == "c") return ojson{{"pick_point", nullptr}};
            const auto words = interactive::words_of(line);
            ojson point = ojson::array();
            // With any other count of words the loop does not run, and the size test after it
            // refuses the line.
            for (std::size_t i = 0; words.size() == 2 && i < 2; ++i) {
                // Written as typed where JSON writes it so (20, not 20.0).
                if (auto n = interactive::json_number(words[i])) {
                    point.push_back(*n);
                    continue;
                }
                // Takes the forms JSON does not have, such as .5 or +3. words_of gives no empty
                // words, so an end at the terminator means the whole word was a number; "nan",
                // "inf" and values too large are stopped by isfinite.
                char* end = nullptr;
                double v = std::strtod(words[i].c_str(), &end);
                if (*end != '\0' || !std::isfinite(v)) break;
                point.push_back(v);
            }
            if (point.size() != 2) {
                why = "type two numbers, x y, or c";
                return std::nullopt;
            }
            return ojson{{"pick_point", point}};
        }
    }
    return std::nullopt;
}

// Gives the person's next step, or nothing when the input has ended; a refused line does not end
// the call. The transcript comes before the request, so the results of the last command can be
// read before answering.
std::optional<ojson> Terminal::step(const Request& request, Host& host) {
    show_transcript(host);
    // Every command the add-in finished, and every edit, is in the files before the person answers.
    if (sheet_.write) sheet_.write();
    if (!asked_again_) show_request(request, host);
    // Holds for one call: the next request is shown in full unless this call, or refused(), sets
    // it again.
    asked_again_ = false;
    for (;;) {
        // The prompt has no line end, so without the flush it could stay in the buffer while the
        // program waits.
        dialogue_ << interactive::prompt_word(request) << "> " << std::flush;
        std::string line;
        if (!std::getline(in_, line)) {
            // Ends the line the prompt was left on.
            dialogue_ << "\n" << std::flush;
            return std::nullopt;
        }
        // Input with Windows line ends leaves a carriage return that getline keeps; trimmed()
        // would not remove it, and q would not be recognised.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string why;
        std::optional<ojson> answer = read_answer(request, host, line, why);
        if (answer) {
            // After an edit or a file step the same request waits: what it offers is not shown again.
            asked_again_ = answer->contains("edit") || answer->contains("file");
            return answer;
        }
        // An empty `why` means help was printed, so there is nothing to add before the next
        // prompt.
        if (!why.empty()) dialogue_ << "  " << why << "\n";
    }
}

}  // namespace kel::host
