#include "holetable/menu.h"

#include "holetable/messages.h"
#include "runtime/bindings/bindings.h"

int32_t menu_run(const char* menu, const char* file, std::initializer_list<MenuButton> buttons) {
    int32_t id = 0;
    KelMenuFileRegister(menu, file, &id);
    for (const MenuButton& b : buttons) KelMenubuttonActionSet(menu, b.name, b.action, b.data, b.integer);
    KelMenuCreate(0, menu, id);
    // A menu left without a status reports none: the variable keeps a value that no button uses.
    int32_t status = -1;
    KelMenuProcess(menu, &status);
    return status;
}

// KelMenuDelete takes no arguments while the host calls actions with two; the adaptor keeps the call
// well-typed.
int32_t menu_exit_action(void*, int32_t) {
    return KelMenuDelete();
}

int32_t menu_end_with_status(void*, int32_t status) {
    if (status == 0) {
        show_message("USER Any further hole labels will be displayed in numerical format.");
    } else if (status == 1) {
        show_message("USER Any further hole lables will be displayed in alphanumeric format.");
    }
    KelMenuDeleteWithStatus(status);
    return 1;
}
