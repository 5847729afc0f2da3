/*
 * Carries out an edit given as a JSON step, in two stages that must run in order: check_user_edit
 * tests the step's fields against a table of shapes, then apply_user_edit makes the change. The
 * second stage reads the fields without testing them again. Edits of a part or assembly change a
 * copy of its source JSON and read the whole solid again from it, while edits of tables and notes
 * act on the current drawing's content, and two more write into the working folder. Each path
 * reports failure as a text in `problem` and its transcript words in `done`.
 */
#include "host/src/ui/edits.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "host/src/core/json_fields.h"
#include "host/src/core/text_util.h"
#include "host/src/drawing/hand_edits.h"
#include "host/src/ui/work_files.h"

namespace kel::host {

using nlohmann::json;

namespace {

// The fields one edit takes. The same entry decides whether the name is an edit, which fields must
// be there and, through by_hand, which function applies it.
struct EditShape {
    const char* name;
    std::initializer_list<const char*> keys;  // besides "edit"
    // Fields that may be left out. check_user_edit counts those present, so a step with a field
    // from neither list is refused.
    std::initializer_list<const char*> optional = {};
    // delete_table and delete_note act on the drawing too but leave this false: apply_user_edit
    // has its own path for them.
    bool by_hand = false;  // an edit of the drawing's tables and notes (hand_edits.h)
    // Read by check_user_edit alone; apply_user_edit tells the folder edits by their names.
    bool in_folder = false;  // what another program leaves in the working folder (work_files.h)
};

// A row added here is accepted at once, so it needs its own branch as well: the last branch of
// edit_by_hand takes whatever name is left as move_note, and the last one of edit_model as
// move_hole.
const EditShape shapes[] = {
    {"add_hole", {"model", "feature"}},
    {"move_hole", {"model", "feature", "by"}},
    {"remove_hole", {"model", "feature"}},
    {"suppress", {"model", "feature"}},
    {"set_diameter", {"model", "feature", "diameter"}},
    {"set_param", {"model", "feature", "param", "value"}},
    {"delete_table", {"table"}},
    {"delete_note", {"note"}},
    {"insert_column", {"table", "after"}, {"width"}, true},
    {"delete_column", {"table", "column"}, {}, true},
    {"insert_row", {"table", "after"}, {"height"}, true},
    {"delete_row", {"table", "row"}, {}, true},
    {"type_cell", {"table", "row", "column", "text"}, {}, true},
    {"merge_cells", {"table", "row", "column", "rows", "columns"}, {}, true},
    {"move_table", {"table", "to"}, {}, true},
    {"copy_table", {"table", "to"}, {}, true},
    {"move_note", {"note", "to"}, {}, true},
    {"write_file", {"file", "text"}, {}, false, true},
    {"make_folder", {"folder"}, {}, false, true},
};

// Returns a pointer into the static table, or null for an unknown name.
const EditShape* shape_of(const std::string& edit) {
    for (const EditShape& s : shapes) {
        if (edit == s.name) return &s;
    }
    return nullptr;
}

// The type test comes first because get<double>() throws on a value that is not a number or
// boolean.
bool finite_number(const json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

// Builds the end of the "takes ..." message. For insert_row it gives: "table", "after", and may
// take "height".
std::string keys_text(const EditShape& shape) {
    std::string out;
    for (const char* k : shape.keys) out += (out.empty() ? "\"" : ", \"") + std::string(k) + "\"";
    for (const char* k : shape.optional) out += ", and may take \"" + std::string(k) + "\"";
    return out;
}

// An integer of the script that fits 64 bits with its sign.
bool whole_number(const json& v) {
    // is_number_integer() holds for unsigned values too, and one above INT64_MAX, such as
    // 9223372036854775808, would turn negative when read as int64_t.
    return v.is_number_integer() && !(v.is_number_unsigned() && v.get<uint64_t>() > uint64_t{INT64_MAX});
}

// Needs an array of two numbers, which check_user_edit has made sure of for "to".
std::string point_words(const json& to) {
    return "(" + number_text(to[0].get<double>()) + ", " + number_text(to[1].get<double>()) + ")";
}

// The edits of the drawing's tables and notes a drafter makes by hand.
bool edit_by_hand(DrawingContent& d, const json& s, std::string& done, std::string& problem) {
    // The step is const, and operator[] on a const json requires the key to exist, so each branch
    // may read just the fields its shape lists as required; optional ones go through value() with
    // a default.
    const std::string edit = s["edit"].get<std::string>();
    // Both helpers look the key up when called, not here, so defining them for an edit without
    // that key does no harm.
    auto number = [&](const char* key) { return s[key].get<int64_t>(); };
    auto words = [&](const char* key) { return std::to_string(number(key)); };
    // move_note has no "table" field, hence the test before reading it.
    const std::string table = s.contains("table") ? "table " + words("table") : "";
    if (edit == "insert_column") {
        // A column inserted without a "width" gets 10.0; a row without a "height" gets 1.0 below.
        problem = insert_column(d, number("table"), number("after"), s.value("width", 10.0));
        done = "insert column after column " + words("after") + " of " + table;
    } else if (edit == "delete_column") {
        problem = delete_column(d, number("table"), number("column"));
        done = "delete column " + words("column") + " of " + table;
    } else if (edit == "insert_row") {
        problem = insert_row(d, number("table"), number("after"), s.value("height", 1.0));
        done = "insert row after row " + words("after") + " of " + table;
    } else if (edit == "delete_row") {
        problem = delete_row(d, number("table"), number("row"));
        done = "delete row " + words("row") + " of " + table;
    } else if (edit == "type_cell") {
        const std::string text = s["text"].get<std::string>();
        TypedCell typed;
        problem = type_cell(d, number("table"), number("row"), number("column"), to_utf16(text), typed);
        // The effect is worded from what type_cell reported: a rewritten note 7 reads "note 7,
        // rewritten". An empty cell that stays empty has no note to name, so that case replaces
        // the text instead of adding to it.
        std::string effect = "note " + std::to_string(typed.note);
        switch (typed.effect) {
            case TypedCell::Effect::made: break;
            case TypedCell::Effect::rewritten: effect += ", rewritten"; break;
            case TypedCell::Effect::deleted: effect += " deleted"; break;
            case TypedCell::Effect::stays_empty: effect = "empty"; break;
        }
        done = "type " + in_quotes(text) + " in " + table + " row " + words("row") + " column " + words("column") +
               " (" + effect + ")";
    } else if (edit == "merge_cells") {
        problem = merge_cells(d, number("table"), number("row"), number("column"), number("rows"), number("columns"));
        done = "merge " + table + " row " + words("row") + " column " + words("column") + ": " + words("rows") +
               " rows by " + words("columns") + " columns";
    } else if (edit == "move_table") {
        problem = move_table(d, number("table"), s["to"][0].get<double>(), s["to"][1].get<double>());
        done = "move " + table + " to " + point_words(s["to"]);
    } else if (edit == "copy_table") {
        CopiedTable copy;
        problem = copy_table(d, number("table"), s["to"][0].get<double>(), s["to"][1].get<double>(), copy);
        // Several notes are given by the first and last id of the list: 12, 13 and 14 read "notes
        // 12 to 14".
        std::string notes = "no notes";
        if (copy.notes.size() == 1) notes = "note " + std::to_string(copy.notes.front());
        if (copy.notes.size() > 1) {
            notes = "notes " + std::to_string(copy.notes.front()) + " to " + std::to_string(copy.notes.back());
        }
        done = "copy " + table + " to " + point_words(s["to"]) + ": table " + std::to_string(copy.table) + ", " + notes;
    } else {  // move_note
        problem = move_note(d, number("note"), s["to"][0].get<double>(), s["to"][1].get<double>());
        done = "move note " + words("note") + " to " + point_words(s["to"]);
    }
    // The operations return an empty text for success. `done` has been filled in either way, so it
    // means something only when this returns true.
    return problem.empty();
}

// The feature object the scenario gave for an id (not a pattern copy), or null.
json* source_feature(json& features, int32_t id) {
    // The result points into the array, so it is good only until the array grows or loses an
    // element. The first feature with the id wins, and entries without an integer id are passed
    // over.
    if (!features.is_array()) return nullptr;
    for (json& f : features) {
        if (f.is_object() && f.contains("id") && f["id"].is_number_integer() && f["id"].get<int64_t>() == id) return &f;
    }
    return nullptr;
}

// Changes a copy of the model's source and replaces the solid only if the changed copy reads back
// without error; a refused edit leaves the model as it was.
bool edit_model(Database& db, const json& s, std::string& done, std::string& problem) {
    const std::string edit = s["edit"].get<std::string>();
    const std::string name = s["model"].get<std::string>();
    Model* m = db.model_named(name);
    if (m == nullptr || m->type == "drawing") {
        problem = "there is no part or assembly " + in_quotes(name);
        return false;
    }
    // A copy, not a reference: the branches below may change it freely before it is known to be
    // acceptable.
    json fields = m->solid.source;
    // A source without features gets an empty list, so that add_hole has an array to append to and
    // a lookup finds nothing.
    if (!fields.contains("features")) fields["features"] = json::array();
    json& features = fields["features"];
    std::string of = " of " + in_quotes(name);

    if (edit == "add_hole") {
        // An id already in use is not looked for here; reading the solid again below refuses it.
        features.push_back(s["feature"]);
        done = "add hole " + std::to_string(s["feature"]["id"].get<int64_t>()) + " to " + in_quotes(name);
    } else {
        int32_t id = static_cast<int32_t>(s["feature"].get<int64_t>());
        json* f = source_feature(features, id);
        if (f == nullptr) {
            problem = in_quotes(name) + " has no feature " + std::to_string(id) +
                      " of its own (a copy of a pattern goes with its pattern)";
            return false;
        }
        bool hole = (*f)["type"] == KEL_FEAT_HOLE;
        // Suppressing and setting a parameter work on a feature of any type; the other edits need
        // a hole.
        if (!hole && edit != "suppress" && edit != "set_param") {
            problem = "feature " + std::to_string(id) + of + " is not a hole";
            return false;
        }
        std::string feature = "feature " + std::to_string(id) + of;
        if (edit == "remove_hole") {
            // erase() takes an index while source_feature gives a pointer, so the element is found
            // again by its address. After the erase `f` no longer stands for this feature, which
            // is why the loop stops and the text below uses `id`.
            for (std::size_t i = 0; i < features.size(); ++i) {
                if (&features[i] == f) {
                    features.erase(i);
                    break;
                }
            }
            done = "remove hole " + std::to_string(id) + " from " + in_quotes(name);
        } else if (edit == "suppress") {
            (*f)["status"] = 1;
            done = "suppress " + feature;
        } else if (edit == "set_diameter") {
            (*f)["diameter"] = s["diameter"];
            // A raw diameter value given beside it would hide the change.
            if (f->contains("elements") && (*f)["elements"].is_object()) (*f)["elements"].erase("1671/82");
            done = "diameter of hole " + std::to_string(id) + of + ": " + number_text(s["diameter"].get<double>());
        } else if (edit == "set_param") {
            const std::string param = s["param"].get<std::string>();
            // Writing by key into an array or a text would throw, so anything but an object is
            // replaced by an empty one first.
            if (!f->contains("params") || !(*f)["params"].is_object()) (*f)["params"] = json::object();
            (*f)["params"][param] = s["value"];
            // dump() keeps the JSON form, so the number 5 and the text "5" look different in the
            // transcript.
            done = "parameter " + in_quotes(param) + " of " + feature + ": " + s["value"].dump();
        } else {  // move_hole
            // Adds the same shift to both ends of an axis, so its direction and length stay. Ends
            // [0,0,0] and [0,0,10] moved by [5,0,0] become [5,0,0] and [5,0,10]. Entries of
            // another form are left as they are for the reading below to judge.
            const json& by = s["by"];
            if (f->contains("axes") && (*f)["axes"].is_array()) {
                for (json& a : (*f)["axes"]) {
                    if (!a.is_object() || !a.contains("ends") || !a["ends"].is_array()) continue;
                    for (json& end : a["ends"]) {
                        if (!end.is_array() || end.size() != 3) continue;
                        for (std::size_t i = 0; i < 3; ++i) {
                            if (end[i].is_number()) end[i] = end[i].get<double>() + by[i].get<double>();
                        }
                    }
                }
            }
            done = "move hole " + std::to_string(id) + of + " by (" + number_text(by[0].get<double>()) + ", " +
                   number_text(by[1].get<double>()) + ", " + number_text(by[2].get<double>()) + ")";
        }
    }
    // The model is read again from its changed text, so an edit is checked as a scenario is.
    try {
        // from_json throws before the assignment takes place, so the old solid survives a failure.
        m->solid = Solid::from_json(fields, m->type == "assembly", "model " + in_quotes(name));
    } catch (const std::runtime_error& e) {
        problem = e.what();
        return false;
    }
    return true;
}

}  // namespace

// Must be asked first for a name from outside: the two functions below use the result of shape_of
// without a null test.
bool is_user_edit(const std::string& edit) { return shape_of(edit) != nullptr; }

// Expects "edit" to be a known edit's name. The set of fields is tested first, then their values,
// so the later tests can use contains() to tell which fields this edit has.
std::string check_user_edit(const json& s) {
    const std::string edit = s["edit"].get<std::string>();
    const EditShape& shape = *shape_of(edit);
    // Starts at 1 for "edit" itself. insert_row with table, after and height has 4 fields, and 2 +
    // 2 fits; with a "width" in place of the height the sum is 2 + 1, and the step is refused.
    std::size_t given = 1;
    for (const char* k : shape.optional) given += s.contains(k) ? 1 : 0;
    bool fits = s.size() == shape.keys.size() + given;
    for (const char* k : shape.keys) fits = fits && s.contains(k);
    if (!fits) return edit + " takes " + keys_text(shape);
    // Folder edits are finished here, with the verdict of check_working_name as the result.
    if (shape.in_folder) {
        const char* key = edit == "write_file" ? "file" : "folder";
        if (!s[key].is_string()) return "\"" + std::string(key) + "\" is a name in the working folder";
        if (s.contains("text") && !s["text"].is_string()) return "\"text\" is a text";
        return check_working_name(s[key].get<std::string>());
    }
    if (s.contains("model") && !s["model"].is_string()) return "\"model\" is a model's name";
    // In add_hole "feature" is a whole object, in the other model edits it is an id, so the two
    // are tested apart.
    if (edit == "add_hole") {
        const json& f = s["feature"];
        if (!f.is_object() || !f.contains("id") || !f["id"].is_number_integer()) {
            return "add_hole takes the hole's feature as a model gives it, with its \"id\"";
        }
        if (f.contains("type") && f["type"] != KEL_FEAT_HOLE) return "add_hole adds a feature of type 911";
    } else if (s.contains("feature") && !s["feature"].is_number_integer()) {
        return "\"feature\" is a feature id";
    }
    // The size is tested before the elements are read, since indexing a const array past its end
    // is undefined.
    if (s.contains("by") && (!s["by"].is_array() || s["by"].size() != 3 || !finite_number(s["by"][0]) ||
                             !finite_number(s["by"][1]) || !finite_number(s["by"][2]))) {
        return "\"by\" is [dx, dy, dz]";
    }
    if (s.contains("diameter") && !finite_number(s["diameter"])) return "\"diameter\" is a number";
    if (s.contains("param") && !(s["param"].is_string() && !s["param"].get<std::string>().empty())) {
        return "\"param\" is a parameter's name";
    }
    // Null, arrays and objects are refused as parameter values.
    if (s.contains("value") && !s["value"].is_number() && !s["value"].is_string() && !s["value"].is_boolean()) {
        return "\"value\" is a number, a text or true/false";
    }
    if (s.contains("table") && !s["table"].is_number_integer()) return "\"table\" is a table id";
    if (s.contains("note") && !s["note"].is_number_integer()) return "\"note\" is a note id";
    // The model edits, delete_table and delete_note end here; what follows concerns the hand
    // edits.
    if (!shape.by_hand) return {};
    // These are read as int64_t by edit_by_hand, hence the stricter test than the one above.
    for (const char* k : {"table", "note", "row", "column", "after", "rows", "columns"}) {
        if (s.contains(k) && !whole_number(s[k])) return "\"" + std::string(k) + "\" is an integer";
    }
    for (const char* k : {"width", "height"}) {
        if (s.contains(k) && !(finite_number(s[k]) && s[k].get<double>() > 0)) {
            return "\"" + std::string(k) + "\" is a number above 0";
        }
    }
    if (s.contains("text") && !s["text"].is_string()) return "\"text\" is a text";
    if (s.contains("to") && (!s["to"].is_array() || s["to"].size() != 2 || !finite_number(s["to"][0]) ||
                             !finite_number(s["to"][1]))) {
        return "\"to\" is [x, y]";
    }
    return {};
}

bool apply_user_edit(Database& db, const json& s, std::string& done, std::string& problem) {
    const std::string edit = s["edit"].get<std::string>();
    const bool by_hand = shape_of(edit)->by_hand;
    // The folder edits come first because they need neither a model nor a drawing.
    if (edit == "write_file") {
        const std::string name = s["file"].get<std::string>(), text = s["text"].get<std::string>();
        if (!write_working_file(name, text, problem)) return false;
        done = "write file " + in_quotes(name) + ": " + std::to_string(text.size()) +
               (text.size() == 1 ? " byte" : " bytes");
        return true;
    }
    if (edit == "make_folder") {
        const std::string name = s["folder"].get<std::string>();
        if (!make_working_folder(name, problem)) return false;
        done = "make folder " + in_quotes(name);
        return true;
    }
    // Whatever is not an edit of the drawing is one of a model, which the step names itself, so no
    // drawing has to be current.
    if (edit != "delete_table" && edit != "delete_note" && !by_hand) return edit_model(db, s, done, problem);
    Model* drawing = db.current();
    if (drawing == nullptr || drawing->type != "drawing") {
        problem = "there is no current drawing";
        return false;
    }
    if (by_hand) return edit_by_hand(drawing->content, s, done, problem);
    bool table = edit == "delete_table";
    int64_t id = s[table ? "table" : "note"].get<int64_t>();
    // The delete functions take a 32-bit id. Narrowing 4294967299 would give 3 and delete table 3,
    // so an id out of range is refused before that.
    bool known = id >= 0 && id <= INT32_MAX;
    int32_t id32 = known ? static_cast<int32_t>(id) : 0;
    // When the id is out of range the test stops at `!known`, and the 0 put in id32 is not passed
    // on.
    if (!known || !(table ? drawing->content.delete_table(id32) : drawing->content.delete_note(id32))) {
        problem = "the drawing has no " + std::string(table ? "table " : "note ") + std::to_string(id);
        return false;
    }
    done = std::string(table ? "delete table " : "delete note ") + std::to_string(id);
    return true;
}

}  // namespace kel::host
