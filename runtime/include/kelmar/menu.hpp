// Host menus run from a table of buttons: the menu is registered from its menu file, each button is
// bound to its action, and the menu is created and run until an action deletes it.
//     int32_t status = menu_run("Sample", "sample.mnu",
//                               {{"Count", count_holes, nullptr, 0},
//                                {"Sample", menu_exit_action, nullptr, 0}});
// An action receives the button's data and integer and returns 1; the menu file names the buttons.
#pragma once

#include <cstdint>
#include <initializer_list>

#include <kelmar/host.h>

struct MenuButton {
    const char* name;
    KelMenubuttonAction action;
    void* data;
    int32_t integer;
};

// What menu_run answers for a menu left through its exit, whatever the host hands back then.
constexpr int32_t kNoChoice = -1;

// Registers the menu anew, binds the buttons in order, creates and runs it; returns the status of the
// choice button that ended it, or kNoChoice (also when the host refused to set the menu up).
int32_t menu_run(const char* menu, const char* file, std::initializer_list<MenuButton> buttons);

// The action of exit buttons: ends the current menu without a status.
int32_t menu_exit_action(void* data, int32_t integer);

// The action of choice buttons: ends the current menu with the button's integer as its status, which
// menu_run then answers.
int32_t menu_end_with_status(void* data, int32_t status);
