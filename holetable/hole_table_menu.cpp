// The exported entry and the "Hole Table" menu.
#include <type_traits>

#include <kelmar/addin.hpp>
#include <kelmar/menu.hpp>

#include "commands.h"

// Ties each menu choice to its command. The last entry bears the menu's own title and runs the
// exit action.
KEL_EXPORT int32_t UsrHoleTable() {
    menu_run("Hole Table", "holetable.mnu",
             {
                 {"Set Up", setup_command, nullptr, 0},
                 {"Create", create_command, nullptr, 0},
                 {"Update", update_command, nullptr, 0},
                 {"Delete", delete_command, nullptr, 0},
                 {"Export", export_command, nullptr, 0},
                 {"Hole Table", menu_exit_action, nullptr, 0},
             });
    return 1;
}

// Stops the build if the entry's signature drifts from the type the host calls.
static_assert(std::is_same_v<decltype(&UsrHoleTable), kel_usr_entry_fn>);
