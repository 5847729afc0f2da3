#include <kelmar/menu.hpp>

#include <kelmar/addin.hpp>
#include <kelmar/bindings.hpp>
#include <kelmar/log.hpp>

namespace {
// Whether a choice button ended the menu being run. What KelMenuProcess hands back for a menu ended
// by a plain KelMenuDelete is the host's affair, so an exit is told from a choice here. Menus nest,
// and everything runs on the host's one thread.
bool g_choice_made = false;
}  // namespace

int32_t menu_run(const char* menu, const char* file, std::initializer_list<MenuButton> buttons) {
    // A menu the host could not register, bind in full or create is not run: its buttons would do
    // nothing, or the host would be asked to run a menu it does not have. It reads as left unchosen.
    int32_t id = 0;
    const kel_status registered = KelMenuFileRegister(menu, file, &id);
    if (registered == KEL_TK_CANT_OPEN) {
        // The host looks in one folder only, the language's when the add-in has one: a file beside it
        // in another folder is not found.
        log_printf("menu_run: cannot open the menu file \"%s\" of menu \"%s\" in the folder \"%s\"\n", file, menu,
                   startup_menu_dir());
    }
    if (registered != KEL_TK_NO_ERROR) return kNoChoice;
    for (const MenuButton& b : buttons)
        if (KelMenubuttonActionSet(menu, b.name, b.action, b.data, b.integer) != KEL_TK_NO_ERROR) return kNoChoice;
    if (KelMenuCreate(0, menu, id) != KEL_TK_NO_ERROR) return kNoChoice;
    const bool outer_choice = g_choice_made;
    g_choice_made = false;
    int32_t status = -1;
    KelMenuProcess(menu, &status);
    const bool chosen = g_choice_made;
    g_choice_made = outer_choice;
    // A menu left without a choice reports none: a value that no button uses.
    return chosen ? status : kNoChoice;
}

// KelMenuDelete takes no arguments while the host calls actions with two; the adaptor keeps the call
// well-typed.
int32_t menu_exit_action(void*, int32_t) {
    return KelMenuDelete();
}

int32_t menu_end_with_status(void*, int32_t status) {
    // A menu the host did not end goes on; the choice counts only once it ends the menu.
    if (KelMenuDeleteWithStatus(status) == KEL_TK_NO_ERROR) g_choice_made = true;
    return 1;
}
