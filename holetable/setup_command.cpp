// Set Up: edits the drawing's default listing settings through the "List Setup" menu tree.
#include "holetable/commands.h"
#include "holetable/menu.h"
#include "holetable/messages.h"
#include "holetable/settings.h"

namespace {
ListingSettings& settings_of(void* data) { return *static_cast<ListingSettings*>(data); }
}  // namespace

int32_t setup_command(void*, int32_t) {
    ListingSettings settings = kDefaultSettings;
    menu_run("List Setup", "listfmt.mnu",
             {
                 {"Num Decimals", setup_num_decimals, &settings, 0},
                 {"Param Column", setup_param_column, &settings, 0},
                 {"Label Size", setup_label_size, &settings, 0},
                 {"Max Rows", setup_max_rows, &settings, 0},
                 {"Hole Naming", setup_hole_naming, &settings, 0},
                 {"Sort Setup", setup_sort_setup, &settings, 0},
                 {"List Setup", menu_exit_action, nullptr, 0},
             });
    return 1;
}

int32_t setup_num_decimals(void*, int32_t) { return 1; }
int32_t setup_label_size(void*, int32_t) { return 1; }
int32_t setup_max_rows(void*, int32_t) { return 1; }

int32_t setup_hole_naming(void* data, int32_t) {
    int32_t status = menu_run("Hole Naming", "hnaming.mnu",
                              {
                                  {"Numerical", menu_end_with_status, nullptr, kNamingNumerical},
                                  {"Alphanum", menu_end_with_status, nullptr, kNamingAlphanumeric},
                                  {"HOle Naming", menu_exit_action, nullptr, 0},
                              });
    // Leaving through the exit button makes no choice.
    if (status == kNamingNumerical || status == kNamingAlphanumeric) settings_of(data).naming = status;
    return 1;
}

int32_t setup_sort_setup(void* data, int32_t) {
    menu_run("Sort Setup", "sortfmt.mnu",
             {
                 {"X", setup_sort_order, data, 0},
                 {"Y", setup_sort_order, data, 1},
                 {"Diameter", setup_sort_order, data, 2},
                 {"Default", setup_sort_order, data, -1},
                 {"Sort Setup", menu_exit_action, nullptr, 0},
             });
    return 1;
}

int32_t setup_sort_order(void* data, int32_t order) {
    settings_of(data).sort_order = order;
    switch (order) {
        case 0:
            show_message("USER All further tables will display holes in order of increasing X.");
            break;
        case 1:
            show_message("USER All further tables will display holes in order of increasing Y.");
            break;
        case 2:
            show_message("USER All further tables will display holes in order of increasing diameter.");
            break;
        default:
            show_message("USER All further tables will display holes using the default sorting protocol.");
            break;
    }
    return 1;
}

int32_t setup_param_column(void* data, int32_t) {
    menu_run("List Cols", "hcpcol.mnu",
             {
                 {"Add", setup_param_add, data, 0},
                 {"Delete", setup_param_delete, data, 0},
                 {"List", setup_param_list, data, 0},
                 {"List Cols", menu_exit_action, data, 0},
             });
    return 1;
}

int32_t setup_param_add(void*, int32_t) { return 1; }
int32_t setup_param_delete(void*, int32_t) { return 1; }
int32_t setup_param_list(void*, int32_t) { return 1; }
