// The user's picks: a coordinate system in a drawing view, a point on the sheet, a drawing table;
// the highlighting of tables and notes and the repaint that clears it. What a pick hands out is the
// host's and lives until the next pick of its kind.
#include <string>

#include "host/src/core/host.h"
#include "host/src/core/ops.h"
#include "host/src/core/text_util.h"
#include "host/src/drawing/drawing_of.h"

namespace kel::host::impl {

namespace {

// Answers the add-in's requests for picks from the steps the host supplies, and keeps the results
// in the host's pick state. A request is first checked for bad arguments, and selections also for
// whether the drawing has anything to pick; only then is a step asked for, resolved against the
// current drawing and noted in the transcript. A coordinate system becomes a selection whose
// handle the getter functions look up later, while a table becomes a record the caller reads
// directly. Highlights are collected separately, from records the caller passes in, until a
// repaint empties them.
std::string name_or_id_text(const nlohmann::json& v) {
    return v.is_string() ? in_quotes(v.get<std::string>()) : v.dump();
}

// A text matches named views only and a number matches the id, so `which` must be one or the
// other: the json conversion throws on other types. The first match wins.
const View* step_view(Model& drawing, const nlohmann::json& which) {
    for (const View& v : drawing.views) {
        if (which.is_string() ? v.named && v.name == which.get<std::string>() : v.id == which.get<int64_t>()) return &v;
    }
    return nullptr;
}

// The csys pick of a step, into `sel`; the problem with it, or an empty text.
std::string resolve_csys(Host& h, const Step& step, Selection& sel, std::string& seen) {
    Model* drawing = h.db.current();
    if (drawing == nullptr || drawing->type != "drawing") return "there is no current drawing";
    const View* view = step_view(*drawing, step.view);
    if (view == nullptr) return "the drawing has no view " + name_or_id_text(step.view);
    const Model* m = view->shown_model.empty() ? nullptr : h.db.model_named(view->shown_model);
    if (m == nullptr) return "view " + name_or_id_text(step.view) + " shows no model";
    sel.view = reinterpret_cast<KelView>(view->handle);
    // The root stays the model the view shows, while m moves down the component path below.
    sel.root = h.db.handle_of(*m);
    seen = " in view " + (view->named ? in_quotes(view->name) : std::to_string(view->id));
    // KelSelectionAsmcomppathGet copies the ids with no check of its own, so this limit is what
    // bounds them: 25 pass, 26 are refused.
    if (step.path.size() > 25) return "a component path holds at most 25 components";
    std::string through;
    for (const nlohmann::json& c : step.path) {
        const Component* found = nullptr;
        // Counted rather than stopped at the first match, because a component given by its model's
        // name is ambiguous when that model is placed twice: matches is then 2 and the step must
        // give the id.
        int matches = 0;
        for (const Component& comp : m->solid.components) {
            if (c.is_string() ? comp.model == c.get<std::string>() : comp.id == c.get<int64_t>()) {
                found = &comp;
                ++matches;
            }
        }
        if (matches != 1) {
            return in_quotes(m->name) + (matches == 0 ? " has no component " : " has more than one component ") +
                   name_or_id_text(c) + (matches == 0 ? "" : ": name it by its id");
        }
        // Ids are gathered from the outermost component inwards, and each one is looked up in the
        // model reached by the one before it.
        sel.components.push_back(found->id);
        m = h.db.model_named(found->model);
        through += " " + in_quotes(found->model);
    }
    const Csys* cs = nullptr;
    for (const Csys& candidate : m->solid.csys) {
        if (step.item.is_string() ? to_utf8(candidate.name) == step.item.get<std::string>()
                                  : candidate.id == step.item.get<int64_t>()) {
            cs = &candidate;
            break;
        }
    }
    if (cs == nullptr) return in_quotes(m->name) + " has no coordinate system " + name_or_id_text(step.item);
    // The owner is the model at the end of the path, not the root, unless the path is empty and
    // both are the same.
    sel.item = {KEL_ITEM_CSYS, cs->id, h.db.handle_of(*m)};
    // Put in front of the view text written earlier. Coordinate system A picked in unnamed view 3
    // through a component of model B reads: "A" in view 3, components "B".
    seen = (cs->name.empty() ? std::to_string(cs->id) : in_quotes(to_utf8(cs->name))) + seen;
    if (!through.empty()) seen += ", components" + through;
    return {};
}

// Whether a model, or a component of it, has a coordinate system (assemblies never contain
// themselves: the drawing file is refused otherwise).
bool holds_csys(Host& h, const Model& m) {
    // The model's own coordinate systems end the search early; otherwise it goes down through the
    // components, skipping those whose model is not in the database.
    if (!m.solid.csys.empty()) return true;
    for (const Component& c : m.solid.components) {
        const Model* placed = h.db.model_named(c.model);
        if (placed != nullptr && holds_csys(h, *placed)) return true;
    }
    return false;
}

// A selection of something the drawing does not show ends at once: the user has nothing to pick.
bool csys_to_select(Host& h) {
    Model* drawing = h.db.current();
    if (drawing == nullptr || drawing->type != "drawing") return false;
    for (const View& v : drawing->views) {
        const Model* m = v.shown_model.empty() ? nullptr : h.db.model_named(v.shown_model);
        if (m != nullptr && holds_csys(h, *m)) return true;
    }
    return false;
}

bool table_to_select(Host& h) {
    Model* drawing = h.db.current();
    return drawing != nullptr && drawing->type == "drawing" && !drawing->content.tables.empty();
}

// Looks the handle up as a key without reading through it, so one left from an ended selection
// gives an error. The status is written only when null is returned, and callers read it only then.
const Selection* live_selection(Host& h, KelSelection selection, kel_status& status) {
    auto it = h.selections.find(selection);
    if (it != h.selections.end()) return it->second;
    status = h.error(KEL_TK_INVALID_PTR, "not a live selection");
    return nullptr;
}

}  // namespace

kel_status KelSelect(const char* option, int32_t max_count, void* unused1, void* unused2, void* unused3,
                     void* unused4, KelSelection** selections, int32_t* count) {
    Host& h = *Host::current();
    (void)unused1, (void)unused2, (void)unused3, (void)unused4;
    if (option == nullptr || selections == nullptr || count == nullptr || max_count < 1) {
        return h.error(KEL_TK_BAD_INPUTS, "a null option or output, or no selection allowed");
    }
    if (std::string(option) != "csys") return h.error(KEL_TK_BAD_INPUTS, "the host plays selections of \"csys\" only");
    // The previous selection ends here.
    if (h.picks.selection) h.selections.erase(h.picks.selection.get());
    h.picks.selection.reset();
    *selections = nullptr;
    *count = 0;
    // Skipped while the host is aborting, so the call goes on to next_step and is not noted as
    // having nothing to select.
    if (!h.aborting() && !csys_to_select(h)) {
        h.note("select csys: nothing to select");
        return KEL_TK_USER_ABORT;
    }
    Request req;
    req.kind = Request::Kind::select;
    req.option = option;
    const Step* step = h.next_step(req);
    if (step == nullptr) return KEL_TK_USER_ABORT;
    if (step->cancelled) {
        h.note("select csys: cancelled");
        return KEL_TK_USER_ABORT;
    }
    // Built apart from the host's state: when resolving fails half way, the partly filled
    // selection is dropped and no handle to it gets out.
    auto sel = std::make_unique<Selection>();
    std::string seen;
    std::string problem = resolve_csys(h, *step, *sel, seen);
    if (!problem.empty()) {
        h.script_error(step, problem);
        return KEL_TK_USER_ABORT;
    }
    h.picks.selection = std::move(sel);
    // Moving the unique_ptr does not move the object, so the address serves as the key here and as
    // the handle given to the caller. One selection is handed out whatever max_count allows.
    h.selections[h.picks.selection.get()] = h.picks.selection.get();
    h.picks.selections[0] = reinterpret_cast<KelSelection>(h.picks.selection.get());
    *selections = h.picks.selections.data();
    *count = 1;
    h.note("select csys " + seen);
    return KEL_TK_NO_ERROR;
}

kel_status KelSelectionViewGet(KelSelection selection, KelView* view) {
    Host& h = *Host::current();
    kel_status status;
    const Selection* sel = live_selection(h, selection, status);
    if (sel == nullptr) return status;
    if (view == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null output");
    if (sel->view == nullptr) return KEL_TK_E_NOT_FOUND;  // not picked in a view
    *view = sel->view;
    return KEL_TK_NO_ERROR;
}

kel_status KelSelectionAsmcomppathGet(KelSelection selection, KelAsmcomppath* path) {
    Host& h = *Host::current();
    kel_status status;
    const Selection* sel = live_selection(h, selection, status);
    if (sel == nullptr) return status;
    if (path == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null output");
    *path = KelAsmcomppath{};
    // The path starts at the model shown in the view; without a root, the item's own model stands
    // as the owner.
    path->owner = sel->root != nullptr ? sel->root : sel->item.owner;
    for (std::size_t i = 0; i < sel->components.size(); ++i) path->comp_ids[i] = sel->components[i];
    // Zero when the coordinate system belongs to the shown model itself.
    path->comp_id_count = static_cast<int32_t>(sel->components.size());
    return KEL_TK_NO_ERROR;
}

kel_status KelMousePickGet(int32_t button_mask, int32_t* button, double* point) {
    Host& h = *Host::current();
    (void)button_mask;  // every button the script plays is button 1
    // Checked before a step is asked for. On a cancelled pick neither output is written.
    if (button == nullptr || point == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null output");
    Request req;
    req.kind = Request::Kind::point;
    const Step* step = h.next_step(req);
    if (step == nullptr) return KEL_TK_USER_ABORT;
    if (step->cancelled) {
        h.note("pick point: cancelled");
        return KEL_TK_USER_ABORT;
    }
    *button = 1;
    point[0] = step->x;
    point[1] = step->y;
    // The sheet is flat, so z is 0, but the caller's array still needs room for three values.
    point[2] = 0.0;
    h.note("pick point " + sheet_point_text(point));
    return KEL_TK_NO_ERROR;
}

// Returns the number of tables picked, 1 or 0, except on bad arguments, when the status from
// h.error comes back in its place.
int32_t kel_select(const char* option, int32_t max_count, KelSelectRecord** records, int32_t unused1, int32_t unused2) {
    Host& h = *Host::current();
    (void)unused1, (void)unused2;
    if (option == nullptr || records == nullptr || max_count < 1) {
        return h.error(KEL_TK_BAD_INPUTS, "a null option or output, or no pick allowed");
    }
    if (std::string(option) != "dwg_table") return h.error(KEL_TK_BAD_INPUTS, "the host plays picks of \"dwg_table\" only");
    *records = nullptr;
    if (!h.aborting() && !table_to_select(h)) {
        h.note("select table: nothing to select");
        return 0;
    }
    Request req;
    req.kind = Request::Kind::select;
    req.option = option;
    const Step* step = h.next_step(req);
    if (step == nullptr) return 0;
    if (step->cancelled) {
        h.note("select table: cancelled");
        return 0;
    }
    Model* drawing = h.db.current();
    int64_t id = step->item.get<int64_t>();
    // The range is checked before narrowing: 4294967301 cut to 32 bits would be 5, and the step
    // would pick table 5 instead of being refused.
    const Table* t = drawing != nullptr && id >= 0 && id <= INT32_MAX ? drawing->content.table(static_cast<int32_t>(id))
                                                                       : nullptr;
    if (t == nullptr) {
        h.script_error(step, "the drawing has no table " + std::to_string(id));
        return 0;
    }
    // The same record is filled again at each table pick, so a caller that needs the earlier
    // values must copy them first.
    KelSelectRecord& r = h.picks.records[0];
    r = KelSelectRecord{};
    r.item_type = KEL_SELECT_TABLE;
    r.item_id = t->id;
    // The host marks a record it hands out with the pick's number, counted from 1 in the run; a
    // record to highlight stands alone, with 0 there, so a caller that forgets to set it is seen.
    r.following = ++h.picks.table_picks;
    for (std::size_t i = 0; i < 3; ++i) r.point[i] = t->corner[i];
    *records = h.picks.records.data();
    h.note("select table " + std::to_string(t->id));
    return 1;
}

kel_status kel_show_select(const KelSelectRecord* record, int32_t mode) {
    Host& h = *Host::current();
    (void)mode;  // the add-in passes 1
    if (record == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null record");
    if (record->item_type != KEL_SELECT_TABLE && record->item_type != KEL_SELECT_NOTE) {
        return h.error(KEL_TK_BAD_INPUTS, "item type " + std::to_string(record->item_type) +
                                              ": tables (22) and notes (24) are highlighted");
    }
    Model* drawing = h.db.current();
    if (drawing == nullptr || drawing->type != "drawing") return h.error(KEL_TK_BAD_INPUTS, "there is no current drawing");
    // Carried out all the same: what a host makes of another value is unknown.
    if (record->following != 0) {
        h.misuse("the record's following field (offset 8) is " + std::to_string(record->following) +
                 ", 0 is expected");
    }
    bool table = record->item_type == KEL_SELECT_TABLE;
    // Tables and notes are looked up separately, as the id alone does not tell which kind is
    // meant; the type is kept beside the id below for the same reason.
    bool present = table ? drawing->content.table(record->item_id) != nullptr
                         : drawing->content.note(record->item_id) != nullptr;
    // An id of a range whose item the user removed: nothing to light up.
    if (!present) return KEL_TK_E_NOT_FOUND;
    h.picks.highlighted.insert({record->item_type, record->item_id});
    h.note(std::string(table ? "highlight table " : "highlight note ") + std::to_string(record->item_id));
    return KEL_TK_NO_ERROR;
}

kel_status KelWindowRepaint(int32_t window) {
    Host& h = *Host::current();
    (void)window;  // -1: the current window
    // Clears the highlights of tables and notes alike, whichever window is named.
    h.picks.highlighted.clear();
    h.note("repaint");
    return KEL_TK_NO_ERROR;
}

}  // namespace kel::host::impl
