/*
 * Keeps the models of a session, finds them by name or handle and carries them from and to JSON.
 * from_json reads models one at a time through add_model, which checks each by itself and gives
 * out ids and handles. check_references then runs over all of them, since a view or component may
 * name a model read later. Models refer to one another by name rather than by pointer, and a
 * lookup is made at each use. Bad input ends in bad, on which the code relies not to return.
 */
#include "host/src/model/database.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <limits>
#include <set>
#include <stdexcept>

#include "host/src/core/json_fields.h"
#include "host/src/core/text_util.h"

namespace kel::host {

using nlohmann::json;

namespace {

// Kept in the low four bits of a handle, so a tag has to stay below 16.
enum : unsigned { tag_model = 1, tag_view = 2 };

}  // namespace

// Slot names must match exactly, case included, unlike the names of classes. Null means there is
// no such slot. The pointer leads into slots and should not be kept across a change to that list.
Slot* ExtClass::find(const std::u16string& slot) {
    for (Slot& s : slots) {
        if (s.name == slot) return &s;
    }
    return nullptr;
}

namespace {

// Folds only a to z, without a locale, so accented and other letters still have to match exactly.
char16_t fold(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

}  // namespace

// Class names are one name whatever the case of their letters: a class stored as "holetable" is the
// class an add-in addresses as "HOLETABLE" once it has found it by listing the names.
ExtClass* Model::find_class(const std::u16string& cls) {
    // Comparing the lengths first lets one index run over both names. add_model looks for doubles
    // through this too, so two classes whose names differ only in the case of these letters are
    // refused in one model.
    for (ExtClass& c : classes) {
        if (c.name.size() != cls.size()) continue;
        bool same = true;
        for (std::size_t i = 0; same && i < cls.size(); ++i) same = fold(c.name[i]) == fold(cls[i]);
        if (same) return &c;
    }
    return nullptr;
}

// Null when no view has the id. The pointer leads into the list of views, so it may not be used
// after a view is added or erased.
View* Model::view_by_id(int32_t id) {
    for (View& v : views) {
        if (v.id == id) return &v;
    }
    return nullptr;
}

View* Model::view_by_handle(const void* h) {
    for (View& v : views) {
        if (reinterpret_cast<const void*>(v.handle) == h) return &v;
    }
    return nullptr;
}

// The counter only goes up, so the handle of a deleted view is not given to a later one. With
// next_handle_ at 5 a view gets 0x10052: 0x1005 moved up four bits, with the tag 2 below.
uintptr_t Database::new_handle(unsigned tag) {
    // Handles are numbers, not addresses: the host compares them and never follows one, so a
    // stale or foreign handle is found out instead of read.
    uintptr_t h = ((0x1000 + next_handle_++) << 4) | tag;
    return h;
}

Model* Database::model_of(KelMdl handle) {
    for (auto& m : models_) {
        if (reinterpret_cast<KelMdl>(m->handle) == handle) return m.get();
    }
    return nullptr;
}

// Names are compared exactly, case included. add_model refuses a second model of the same name, so
// the first hit is the only one.
Model* Database::model_named(const std::string& name) {
    for (auto& m : models_) {
        if (m->name == name) return m.get();
    }
    return nullptr;
}

const Model* Database::find(const std::string& name) const {
    for (const auto& m : models_) {
        if (m->name == name) return m.get();
    }
    return nullptr;
}

// Works in two passes whose order matters: the first makes sure that each name leads to a model
// that is not a drawing, and the second follows the components by those names without testing them
// again.
void Database::check_references() const {
    for (const auto& m : models_) {
        std::string where = "model \"" + m->name + "\"";
        for (const View& v : m->views) {
            if (v.shown_model.empty()) continue;
            const Model* shown = find(v.shown_model);
            if (shown == nullptr) bad(where + " view \"" + v.name + "\".model", "no model \"" + v.shown_model + "\"");
            // Follows the pointer without a test, since bad has ended the check if no model was
            // found.
            if (shown->type == "drawing") {
                bad(where + " view \"" + v.name + "\".model", "\"" + v.shown_model + "\" is a drawing, not a solid");
            }
        }
        for (const Component& c : m->solid.components) {
            std::string cw = where + " component " + std::to_string(c.id) + ".model";
            const Model* placed = find(c.model);
            if (placed == nullptr) bad(cw, "no model \"" + c.model + "\"");
            if (placed->type == "drawing") bad(cw, "\"" + c.model + "\" is a drawing, not a solid");
        }
    }
    // An assembly that contains itself, directly or further down, has no end.
    std::map<const Model*, int> state;  // 1 being walked, 2 done
    // Goes depth first. Meeting a model in state 1 means it is on the path down to here, a loop;
    // one in state 2 is merely used more than once. If A holds B and C and both hold D, D is
    // walked once. It is a std::function because the lambda has to call itself by name.
    std::function<void(const Model&)> walk = [&](const Model& m) {
        state[&m] = 1;
        for (const Component& c : m.solid.components) {
            const Model* placed = find(c.model);
            // The map gives 0 for a model not met before, which is the state that starts a walk.
            int s = state[placed];
            if (s == 1) {
                // Names the component that closes the loop: if A holds B and B holds A, the walk
                // from A reports the component in B.
                bad("model \"" + m.name + "\" component " + std::to_string(c.id) + ".model",
                    "\"" + c.model + "\" contains \"" + m.name + "\": an assembly cannot contain itself");
            }
            if (s == 0) walk(*placed);
        }
        state[&m] = 2;
    };
    // Each model not yet reached starts a walk of its own, as a loop may lie among models that no
    // earlier one leads to.
    for (const auto& m : models_) {
        if (state[m.get()] == 0) walk(*m);
    }
}

// Follows the ids from the top down, one level for each. An empty path gives top itself and the
// identity. to_top is written only on success, so a null result leaves the caller's matrix as it
// was.
const Model* Database::component_model(const Model& top, const std::vector<int32_t>& path, Matrix4& to_top) const {
    const Model* m = &top;
    // Row vectors: a point of the innermost component goes through its own transform first.
    Matrix4 total = identity4();
    for (int32_t id : path) {
        const Component* c = m->solid.component(id);
        if (c == nullptr) return nullptr;
        const Model* placed = find(c->model);
        if (placed == nullptr) return nullptr;
        // The deeper transform goes in front of those gathered so far: for the path 3, 7 a point
        // goes through that of 7, then that of 3.
        total = compose(c->transform, total);
        m = placed;
    }
    to_top = total;
    return m;
}

// The current model is kept by name and looked up at each call; an empty name means there is none.
Model* Database::current() { return current_.empty() ? nullptr : model_named(current_); }

// Builds the model apart and adds it to models_ as the last step, so input refused half way leaves
// the list as it was. The names of other models are not looked up here, as they may not have been
// read yet.
void Database::add_model(const json& m, const std::string& default_type) {
    std::string where = "model";
    if (!m.is_object()) bad(where, "an object is expected");
    if (!m.contains("name")) bad(where, "\"name\" is missing");
    auto model = std::make_unique<Model>();
    model->name = string_field(m["name"], where + ".name");
    where = "model \"" + model->name + "\"";
    if (model_named(model->name)) bad(where, "a second model of that name");
    model->type = m.contains("type") ? string_field(m["type"], where + ".type") : default_type;
    if (model->type != "part" && model->type != "assembly" && model->type != "drawing") {
        bad(where + ".type", "\"part\", \"assembly\" or \"drawing\" is expected");
    }
    model->handle = new_handle(tag_model);

    // This pass only tests whether the known fields fit the type of the model; they are read
    // further down. An unknown field is kept in extra, from which to_json writes it back.
    for (auto it = m.begin(); it != m.end(); ++it) {
        const std::string& key = it.key();
        if (key == "name" || key == "type") continue;
        if (key == "surfaces" || key == "csys" || key == "features" || key == "components") {
            if (model->type == "drawing") bad(where, "a drawing has no " + key + ": its views show models that do");
        } else if (key == "views") {
            if (model->type != "drawing") bad(where, "only a drawing has views");
            if (!it->is_array()) bad(where + ".views", "an array is expected");
        } else if (key == "next_view_id") {
            if (model->type != "drawing") bad(where, "only a drawing has views");
        } else if (key == "extdata") {
            if (!it->is_array()) bad(where + ".extdata", "an array is expected");
        } else if (DrawingContent::is_field(key)) {
            if (model->type != "drawing") bad(where, "only a drawing has " + key);
        } else {
            model->extra[key] = *it;
        }
    }

    // Runs for a drawing as well, for which the loop above has already refused surfaces, csys,
    // features and components.
    model->solid = Solid::from_json(m, model->type == "assembly", where);

    int32_t max_id = 0;
    if (m.contains("views")) {
        for (const json& v : m["views"]) {
            std::string vw = where + ".views";
            if (!v.is_object()) bad(vw, "objects are expected");
            View view;
            // A view may have no name: the host then has none to give.
            if (v.contains("name")) {
                view.name = string_field(v["name"], vw + ".name");
                view.named = true;
                vw = where + " view \"" + view.name + "\"";
            } else {
                // A view without a name is told by its index, which is the number of views read
                // before it.
                vw = where + ".views[" + std::to_string(model->views.size()) + "]";
            }
            // 0 marks a view that still needs an id. The input cannot give that mark itself, as a
            // stated id below 1 is refused.
            view.id = v.contains("id") ? int32_field(v["id"], vw + ".id") : 0;
            if (v.contains("id") && view.id < 1) bad(vw + ".id", "view ids are positive");
            if (v.contains("model")) {
                view.shown_model = string_field(v["model"], vw + ".model");
            }
            view.read_placement(v, vw);
            for (auto it = v.begin(); it != v.end(); ++it) {
                const std::string& k = it.key();
                // The last three are left to read_placement. What is not named here goes to extra,
                // so that a view keeps its unknown fields when written back.
                if (k != "name" && k != "id" && k != "model" && k != "orientation" && k != "scale" && k != "origin") {
                    view.extra[k] = *it;
                }
            }
            // Views still waiting for an id all hold 0 and would count as doubles without the
            // first test.
            if (view.id != 0 && model->view_by_id(view.id)) bad(vw + ".id", "a second view with that id");
            if (view.id > max_id) max_id = view.id;
            model->views.push_back(std::move(view));
        }
    }
    int32_t next = m.contains("next_view_id") ? int32_field(m["next_view_id"], where + ".next_view_id") : 1;
    // A stored number higher than needed is kept, so the ids of deleted views stay unused; one too
    // low is raised. Views 2 and 5 with a stored 3 go on from 6, with a stored 9 from 9.
    model->next_view_id = std::max(next, max_id + 1);
    for (View& v : model->views) {
        // Missing ids can be given only now that the highest stated one is known. With no stored
        // next id, a view with id 4 and two without become 4, 5 and 6.
        if (v.id == 0) v.id = model->next_view_id++;
        v.handle = new_handle(tag_view);
    }
    if (model->type == "drawing") {
        // Gathered after the numbering, so that the content is read against the final ids of the
        // views.
        std::vector<int32_t> view_ids;
        for (const View& v : model->views) view_ids.push_back(v.id);
        model->content = DrawingContent::from_json(m, view_ids, where);
    }

    if (m.contains("extdata")) {
        for (const json& c : m["extdata"]) {
            std::string cw = where + ".extdata";
            if (!c.is_object() || !c.contains("class")) bad(cw, "objects with \"class\" are expected");
            // Unlike a model or a view, a class has nowhere to keep an unknown field, so its keys
            // are checked against the full list. The same holds for slots.
            check_keys(c, cw, {"class", "next_slot_id", "slots"});
            ExtClass cls;
            cls.name = wide_from_json(c["class"], cw + ".class");
            // The length counts UTF-16 units and must stay below KEL_NAME_SIZE. The 31 in the
            // message is written out by hand and has to follow if that constant changes.
            if (cls.name.empty() || cls.name.size() >= KEL_NAME_SIZE) bad(cw + ".class", "1 to 31 characters");
            if (model->find_class(cls.name)) bad(cw + ".class", "a second class of that name");
            cw = where + " class \"" + to_utf8(cls.name) + "\"";
            int32_t max_slot = 0;
            if (c.contains("slots")) {
                if (!c["slots"].is_array()) bad(cw + ".slots", "an array is expected");
                for (const json& s : c["slots"]) {
                    std::string sw = cw + ".slots";
                    if (!s.is_object() || !s.contains("name")) bad(sw, "objects with \"name\" are expected");
                    check_keys(s, sw, {"name", "id", "type", "value"});
                    Slot slot;
                    slot.name = wide_from_json(s["name"], sw + ".name");
                    if (slot.name.empty() || slot.name.size() >= KEL_NAME_SIZE) bad(sw + ".name", "1 to 31 characters");
                    if (cls.find(slot.name)) bad(sw + ".name", "a second slot of that name");
                    sw = cw + " slot \"" + to_utf8(slot.name) + "\"";
                    // Works as for views: 0 until all slots are read, then a number above the
                    // highest stated one.
                    slot.id = s.contains("id") ? int32_field(s["id"], sw + ".id") : 0;
                    if (s.contains("id") && slot.id < 1) bad(sw + ".id", "slot ids are positive");
                    slot.type = s.contains("type") ? int32_field(s["type"], sw + ".type") : 0;
                    // Type 1 is an integer, 2 a double and 3 a text, and each of these must come
                    // with a value. Type 0 must come without one.
                    if (slot.type < 0 || slot.type > 3) bad(sw + ".type", "0 (no value), 1, 2 or 3 is expected");
                    if (slot.type == 0 && s.contains("value")) bad(sw, "a value without a type");
                    if (slot.type != 0 && !s.contains("value")) bad(sw, "\"value\" is missing");
                    if (slot.type == 1) slot.int_value = int32_field(s["value"], sw + ".value");
                    if (slot.type == 2) slot.double_value = double_from_json(s["value"], sw + ".value");
                    if (slot.type == 3) slot.text_value = wide_from_json(s["value"], sw + ".value");
                    if (slot.id > max_slot) max_slot = slot.id;
                    cls.slots.push_back(std::move(slot));
                }
            }
            int32_t next_slot = c.contains("next_slot_id") ? int32_field(c["next_slot_id"], cw + ".next_slot_id") : 1;
            // Slots 1 and 7 with a stored next id of 4 go on from 8.
            cls.next_slot_id = std::max(next_slot, max_slot + 1);
            for (Slot& s : cls.slots) {
                if (s.id == 0) s.id = cls.next_slot_id++;
            }
            model->classes.push_back(std::move(cls));
        }
    }
    models_.push_back(std::move(model));
}

Database Database::from_json(const json& state) {
    Database db;
    if (!state.is_object()) bad("state", "an object is expected");
    if (state.contains("models")) {
        if (!state["models"].is_array()) bad("models", "an array is expected");
        for (const json& m : state["models"]) db.add_model(m, "part");
    }
    if (state.contains("drawing")) {
        db.add_model(state["drawing"], "drawing");
        // "drawing" is only the default type and a type in the input overrides it, so it is tested
        // after reading.
        if (db.models_.back()->type != "drawing") bad("drawing", "its type is \"drawing\"");
        db.current_ = db.models_.back()->name;
    }
    db.check_references();
    // An explicit null means no current model and stays so. If the field is missing, the model
    // under "drawing" is current, or else the first drawing in the list. to_json writes null for
    // none, so that state survives a reload.
    if (state.contains("current") && state["current"].is_null()) {
        db.current_.clear();
    } else if (state.contains("current")) {
        // The name may be that of a part or assembly too, which is why delete_view tests the type
        // of the current model.
        db.current_ = string_field(state["current"], "current");
        if (!db.model_named(db.current_)) bad("current", "no model \"" + db.current_ + "\"");
    } else if (db.current_.empty() && !state.contains("current")) {
        for (auto& m : db.models_) {
            if (m->type == "drawing") {
                db.current_ = m->name;
                break;
            }
        }
    }
    return db;
}

// Writes what from_json reads. The ordered JSON type keeps the fields in the order they are set
// here instead of sorting them by name.
nlohmann::ordered_json Database::to_json() const {
    using ojson = nlohmann::ordered_json;
    ojson models = ojson::array();
    for (const auto& m : models_) {
        ojson jm = ojson::object();
        jm["name"] = m->name;
        jm["type"] = m->type;
        // The fields of the solid come from its kept source, not from the parsed features, so a
        // change made to those alone would not be written.
        for (auto it = m->solid.source.begin(); it != m->solid.source.end(); ++it) jm[it.key()] = ojson(*it);
        for (auto it = m->extra.begin(); it != m->extra.end(); ++it) jm[it.key()] = ojson(*it);
        if (m->type == "drawing") {
            ojson views = ojson::array();
            for (const View& v : m->views) {
                ojson jv = ojson::object();
                jv["id"] = v.id;
                // A view without a name is written without the field and comes back unnamed, while
                // an empty name that was given is kept as a name.
                if (v.named) jv["name"] = v.name;
                if (!v.shown_model.empty()) jv["model"] = v.shown_model;
                for (auto it = v.placement.begin(); it != v.placement.end(); ++it) jv[it.key()] = ojson(*it);
                for (auto it = v.extra.begin(); it != v.extra.end(); ++it) jv[it.key()] = ojson(*it);
                views.push_back(std::move(jv));
            }
            jm["views"] = std::move(views);
            jm["next_view_id"] = m->next_view_id;
            m->content.to_json(jm);
        }
        if (!m->classes.empty()) {
            ojson classes = ojson::array();
            for (const ExtClass& c : m->classes) {
                ojson slots = ojson::array();
                for (const Slot& s : c.slots) {
                    ojson js = {{"name", ojson(wide_to_json(s.name))}, {"id", s.id}, {"type", s.type}};
                    // A slot of type 0 is written without a value, since add_model refuses a value
                    // that has no type.
                    if (s.type == 1) js["value"] = s.int_value;
                    // Doubles and texts go through the counterparts of the functions add_model
                    // reads them with, so both sides have to change together.
                    if (s.type == 2) js["value"] = ojson(double_to_json(s.double_value));
                    if (s.type == 3) js["value"] = ojson(wide_to_json(s.text_value));
                    slots.push_back(std::move(js));
                }
                classes.push_back({{"class", ojson(wide_to_json(c.name))}, {"next_slot_id", c.next_slot_id}, {"slots", slots}});
            }
            jm["extdata"] = std::move(classes);
        }
        models.push_back(std::move(jm));
    }
    ojson out = ojson::object();
    out["kelmar_drawing"] = 1;
    out["current"] = current_.empty() ? ojson(nullptr) : ojson(current_);
    out["models"] = std::move(models);
    return out;
}

// A string is taken as a name and an integer as an id; anything else matches no view. Matches are
// counted before anything is changed, since names may repeat: two views named FRONT are refused by
// name, but either can be deleted by its id. On refusal, problem holds the reason and the drawing
// is as it was.
bool Database::delete_view(const json& which, std::string& problem) {
    Model* drawing = current();
    if (drawing == nullptr || drawing->type != "drawing") {
        problem = "there is no current drawing";
        return false;
    }
    auto& views = drawing->views;
    std::size_t found = views.size();
    int matches = 0;
    for (std::size_t i = 0; i < views.size(); ++i) {
        // The id is compared in 64 bits, so a number too large for 32 bits does not wrap round to
        // the id of some view.
        bool hit = which.is_string() ? views[i].named && views[i].name == which.get<std::string>()
                                     : which.is_number_integer() && views[i].id == which.get<int64_t>();
        if (hit) {
            found = i;
            ++matches;
        }
    }
    if (matches != 1) {
        problem = matches == 0 ? "the drawing has no view " + which.dump()
                               : "more than one view is named " + which.dump();
        return false;
    }
    // The notes the view carries go with it.
    drawing->content.drop_view_notes(views[found].id);
    // Comes after the notes are dropped, because found no longer leads to this view once the later
    // ones have moved down. next_view_id is left alone, so the id is not given out again.
    views.erase(views.begin() + static_cast<std::ptrdiff_t>(found));
    return true;
}

}  // namespace kel::host
