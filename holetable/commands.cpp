// Create, Update and Delete.
#include "holetable/commands.h"
#include "holetable/menu.h"
#include "holetable/messages.h"

namespace {
// The kind of item the new listing holds (911, 931 or 926), or a negative status when the user left.
int32_t ask_item_type() {
    show_message("USER Select type of item to list");
    return menu_run("List Type", "listitemtype.mnu",
                    {
                        {"Holes", menu_end_with_status, nullptr, 911},
                        {"Datum Points", menu_end_with_status, nullptr, 931},
                        {"Datum Axes", menu_end_with_status, nullptr, 926},
                        {"List Type", menu_end_with_status, nullptr, -1},
                    });
}
}  // namespace

int32_t create_command(void*, int32_t) {
    int32_t item_type = ask_item_type();
    if (item_type < 0) return 0;
    return 1;
}

int32_t update_command(void*, int32_t) { return 1; }
int32_t delete_command(void*, int32_t) { return 0; }
