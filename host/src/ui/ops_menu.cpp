// Menus: read from the add-in's menu files, modal and nested. KelMenuProcess runs a menu until it
// is deleted, taking the user's picks from the script and calling the bound actions inside it.
#include <string>

#include "host/src/core/host.h"
#include "host/src/core/ops.h"
#include "host/src/core/text_util.h"
#include "host/src/ui/text_files.h"

namespace kel::host::impl {

namespace {

// Keeps a stack of open menus in the host, innermost last, and works on it through free functions
// the add-in calls. A menu is registered, its buttons are bound to actions, it is created, and
// then it is processed; each stage looks up what the one before stored and reports an error if it
// is not there. Processing asks the host for one step at a time and calls the bound action, which
// may itself create, process or end menus on the same stack. Ending a menu that is being processed
// only marks it, and the processing loop removes it once the action returns.
OpenMenu* innermost_live(Host& h) {
    for (auto it = h.open_menus.rbegin(); it != h.open_menus.rend(); ++it) {
        if (!it->ended) return &*it;
    }
    return nullptr;
}

// An ended menu that is still being processed does not count, so an action that has deleted its
// own menu may register or create one of the same name before it returns.
bool is_open(Host& h, const std::string& name) {
    for (const OpenMenu& m : h.open_menus) {
        if (m.name == name && !m.ended) return true;
    }
    return false;
}

std::string button_list(const MenuDef& def) {
    std::string out;
    for (const std::string& b : def.buttons) out += " " + in_quotes(b);
    return out;
}

void close_note(Host& h, const OpenMenu& m) {
    h.note("menu " + in_quotes(m.name) + " closed" +
           (m.has_status ? ", status " + std::to_string(m.status) : ""));
}

// Takes no name: the innermost menu not yet ended is the one meant, so two calls from one action
// end two menus, the inner one first.
kel_status end_menu(bool with_status, int32_t status) {
    Host& h = *Host::current();
    OpenMenu* m = innermost_live(h);
    if (m == nullptr) return h.error(KEL_TK_E_NOT_FOUND, "no menu is open");
    m->ended = true;
    m->has_status = with_status;
    m->status = status;
    // A processing menu must stay in the list, since KelMenuProcess still looks it up by serial
    // after the action returns.
    if (!m->processing) {
        // Created but never run: it goes at once.
        close_note(h, *m);
        // The note comes before this because m points into the vector. The menu need not be the
        // last one: an ended menu still processing can lie above it, and moves down one place
        // here.
        h.open_menus.erase(h.open_menus.begin() + (m - h.open_menus.data()));
    }
    return KEL_TK_NO_ERROR;
}

}  // namespace

kel_status KelMenuFileRegister(const char* menu, const char* file, int32_t* id, const char* menu_dir) {
    Host& h = *Host::current();
    if (menu == nullptr || file == nullptr || menu_dir == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null name");
    if (is_open(h, menu)) return h.error(KEL_TK_E_IN_USE, "menu " + in_quotes(menu) + " is open");
    std::string path = join_path(menu_dir, file);
    std::string content;
    if (!read_file(path, content)) {
        // The folder too: a language folder of the add-in's replaces the English one whole.
        return h.error(KEL_TK_CANT_OPEN,
                       "cannot read the menu file " + in_quotes(file) + " in the folder " + in_quotes(menu_dir));
    }
    FileProblem problem;
    auto parsed = parse_menu_file(content, problem);
    if (!parsed) return h.error(KEL_TK_INVALID_FILE, "menu file " + in_quotes(file) + ", " + problem.text);
    // The name inside the file must equal the one asked for. All checks come before the host's
    // menus are touched, so a failed registration leaves an earlier one and the caller's id as
    // they were.
    if (parsed->menu != menu) {
        return h.error(KEL_TK_E_NOT_FOUND,
                       "menu file " + in_quotes(file) + " defines " + in_quotes(parsed->menu) + ", not " + in_quotes(menu));
    }
    MenuDef def;
    def.id = h.next_menu_id++;
    def.buttons = std::move(parsed->buttons);
    // Replaces the whole definition, bindings included: after registering a menu again its actions
    // have to be set again.
    h.menus[menu] = std::move(def);
    if (id != nullptr) *id = h.menus[menu].id;
    return KEL_TK_NO_ERROR;
}

kel_status KelMenubuttonActionSet(const char* menu, const char* button, KelMenubuttonAction action, void* data,
                                  int32_t value) {
    Host& h = *Host::current();
    if (menu == nullptr || button == nullptr || action == nullptr) {
        return h.error(KEL_TK_BAD_INPUTS, "a null name or action");
    }
    auto it = h.menus.find(menu);
    if (it == h.menus.end()) return h.error(KEL_TK_E_NOT_FOUND, "menu " + in_quotes(menu) + " is not registered");
    MenuDef& def = it->second;
    bool known = false;
    for (const std::string& b : def.buttons) known = known || b == button;
    if (!known) return h.error(KEL_TK_E_NOT_FOUND, "menu " + in_quotes(menu) + " has no button " + in_quotes(button));
    // Setting a button a second time replaces its action. The data pointer is handed to the action
    // as given, so what it points to must live as long as the menu can be picked from.
    def.bindings[button] = Binding{action, data, value};
    return KEL_TK_NO_ERROR;
}

kel_status KelMenuCreate(int32_t kind, const char* menu, int32_t id) {
    Host& h = *Host::current();
    if (menu == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null menu name");
    if (kind != 0) return h.error(KEL_TK_NOT_IMPLEMENTED, "menu kind " + std::to_string(kind));
    auto it = h.menus.find(menu);
    if (it == h.menus.end()) return h.error(KEL_TK_E_NOT_FOUND, "menu " + in_quotes(menu) + " is not registered");
    // Each registration draws a new id, so one kept from before the menu was registered again is
    // refused here.
    if (it->second.id != id) {
        return h.error(KEL_TK_BAD_INPUTS, "menu " + in_quotes(menu) + " is registered as " +
                                              std::to_string(it->second.id) + ", not " + std::to_string(id));
    }
    if (is_open(h, menu)) return h.error(KEL_TK_E_IN_USE, "menu " + in_quotes(menu) + " is open");
    OpenMenu opened;
    opened.name = menu;
    // The name alone cannot tell entries apart, as a menu that has ended but is still processing
    // can share the list with a new one of its name.
    opened.serial = h.next_menu_serial++;
    h.open_menus.push_back(opened);
    h.note("menu " + in_quotes(menu) + " opened:" + button_list(it->second));
    return KEL_TK_NO_ERROR;
}

kel_status KelMenuProcess(const char* menu, int32_t* status) {
    Host& h = *Host::current();
    if (menu == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null menu name");
    const std::string name = menu;
    // Only the last menu created can be run, and only once: one already processing or ended is
    // refused like one never created.
    if (h.open_menus.empty() || h.open_menus.back().name != name || h.open_menus.back().processing ||
        h.open_menus.back().ended) {
        return h.error(KEL_TK_E_NOT_FOUND, "menu " + in_quotes(name) + " was not created");
    }
    // Actions open menus above this one and may end menus below it: it is found anew by its serial.
    const uint64_t serial = h.open_menus.back().serial;
    // Computed anew at each use. With A at 0 and B processing at 1, an action of B that deletes
    // twice ends B and then removes A, which puts B at 0.
    auto position = [&h, serial] {
        std::size_t i = 0;
        while (h.open_menus[i].serial != serial) ++i;  // a processing menu stays until it returns
        return i;
    };
    h.open_menus.back().processing = true;
    bool aborted = false;

    while (!h.open_menus[position()].ended) {
        Request req;
        req.kind = Request::Kind::pick;
        req.menu = name;
        const Step* step = h.next_step(req);
        if (step == nullptr) {
            aborted = true;
            break;
        }
        if (step->menu != name) {
            h.script_error(step, req.describe() + ", not in menu " + in_quotes(step->menu));
            aborted = true;
            break;
        }
        auto def = h.menus.find(name);
        bool known = false;
        if (def != h.menus.end()) {
            for (const std::string& b : def->second.buttons) known = known || b == step->button;
        }
        if (!known) {
            h.script_error(step, "menu " + in_quotes(name) + " has no button " + in_quotes(step->button));
            aborted = true;
            break;
        }
        h.note("pick " + in_quotes(name) + " > " + in_quotes(step->button));
        auto bound = def->second.bindings.find(step->button);
        // A button without an action is reported, and the menu stays open for the next step.
        if (bound == def->second.bindings.end()) {
            h.error(KEL_TK_E_NOT_FOUND, "button " + in_quotes(step->button) + " of menu " + in_quotes(name) +
                                            " has no action");
            continue;
        }
        Binding b = bound->second;  // the action may register this menu anew
        b.action(b.data, b.value);
        // Menus the action created and left behind end with it.
        while (h.open_menus.size() > position() + 1) {
            h.error(KEL_TK_GENERAL_ERROR, "menu " + in_quotes(h.open_menus.back().name) + " was left open");
            h.open_menus.pop_back();
        }
        // Checked after the leftover menus are dropped, so that an abort raised inside the action
        // stops this menu, and each one around it in turn, without asking for another step.
        if (h.aborting()) {
            aborted = true;
            break;
        }
    }

    const std::size_t index = position();
    OpenMenu done = h.open_menus[index];
    // Copied first, then erased with whatever lies above it, so the list ends just below this menu
    // and the enclosing KelMenuProcess finds its own as the last one.
    h.open_menus.erase(h.open_menus.begin() + static_cast<std::ptrdiff_t>(index), h.open_menus.end());
    // A menu deleted without a status, or aborted, gets the host's substitute if one is set;
    // otherwise the caller's status is left unwritten.
    if (!done.has_status && h.status_without_choice) {
        done.status = *h.status_without_choice;
        done.has_status = true;
    }
    close_note(h, done);
    if (status != nullptr && done.has_status) *status = done.status;
    return aborted ? KEL_TK_ABORT : KEL_TK_NO_ERROR;
}

kel_status KelMenuDelete() { return end_menu(false, 0); }

kel_status KelMenuDeleteWithStatus(int32_t status) { return end_menu(true, status); }

}  // namespace kel::host::impl
