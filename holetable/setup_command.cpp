// Set Up: edits the drawing's default listing settings through the "List Setup" menu tree.
#include <cstdio>
#include <vector>

#include <kelmar/bindings.hpp>
#include <kelmar/menu.hpp>
#include <kelmar/messages.hpp>
#include <kelmar/wide_text.hpp>

#include "commands.h"
#include "settings.h"
#include "storage.h"

namespace {
// Lets the user edit a drawing's default listing settings through nested menus. setup_command
// reads the settings into one local struct and gives its address to the menu buttons; the actions
// cast that pointer back here and change the struct in place, and submenus pass it on. The drawing
// is written once, after the main menu has ended. Prompts read into a separate variable, so a read
// that fails leaves the setting as it was.
ListingSettings& settings_of(void* data) { return *static_cast<ListingSettings*>(data); }

// A null array, or a size query that leaves n alone, counts as no names.
int32_t param_count(const ListingSettings& s) {
    int32_t n = 0;
    if (s.param_names != nullptr) KelArraySizeGet(s.param_names, &n);
    return n;
}

KelName* param_list(const ListingSettings& s) { return static_cast<KelName*>(s.param_names); }

constexpr const char* kParamReport = "param.txt";
}  // namespace

int32_t setup_command(void*, int32_t) {
    KelMdl drawing = nullptr;
    if (KelMdlCurrentGet(&drawing) != KEL_TK_NO_ERROR || drawing == nullptr) return 1;
    ListingSettings settings;
    listing_settings_read(drawing, 0, &settings);
    // Settings whose names the host could not hold would store fewer columns than the drawing has.
    if (settings.param_names == nullptr) return 1;
    // The buttons hold the address of a local variable. That works because menu_run returns only
    // after the menu has been processed, while settings is still in scope.
    menu_run("List Setup", "listfmt.mnu",
             {
                 {"Num Decimals", setup_num_decimals, &settings, 0},
                 {"Param Column", setup_param_column, &settings, 0},
                 {"Label Size", setup_label_size, &settings, 0},
                 {"Max Rows", setup_max_rows, &settings, 0},
                 {"Hole Naming", setup_hole_naming, &settings, 0},
                 {"Sort Setup", setup_sort_setup, &settings, 0},
                 {"Keep Names", setup_keep_names, &settings, 0},
                 {"Count Equal", setup_count_equal, &settings, 0},
                 {"List Setup", menu_exit_action, nullptr, 0},
             });
    // The menu's status is not looked at, so the settings are written however the menu was left.
    // The names array is freed only afterwards, because the struct being written still points to
    // it.
    listing_settings_write(drawing, &settings, 0);
    KelArrayFree(&settings.param_names);
    return 1;
}

namespace {
// A yes/no setting: the message shows the current answer, which a read without text keeps.
void ask_setting(const char* message, int32_t* setting) {
    // Four units hold the longer answer, "Yes", and its terminator.
    kel_wchar current[4] = {};
    narrow_to_wide(current, 4, *setting != 0 ? "Yes" : "No");
    show_message(message, current);
    int answer = 0;
    if (ask_yes_no(message_file(), *setting != 0 ? "yes" : "no", &answer) == KEL_TK_NO_ERROR) *setting = answer;
}
}  // namespace

int32_t setup_keep_names(void* data, int32_t) {
    ask_setting("USER Keep each item's name at Update? |||%0w", &settings_of(data).keep_names);
    return 1;
}

int32_t setup_count_equal(void* data, int32_t) {
    ask_setting("USER Count equal holes in one chart row? |||%0w", &settings_of(data).count_equal);
    return 1;
}

int32_t setup_num_decimals(void* data, int32_t) {
    ListingSettings& s = settings_of(data);
    show_message("USER Number of decimal places : |||%0d", &s.decimals);
    const int32_t range[2] = {0, 10};
    int32_t value = 0;
    if (KelMessageIntegerRead(range, &value) == KEL_TK_NO_ERROR) s.decimals = value;
    return 1;
}

int32_t setup_label_size(void* data, int32_t) {
    ListingSettings& s = settings_of(data);
    show_message("USER Text height for hole labels in drawing units (< 0 = drawing default) : |||%0(5.3)f",
                 &s.label_height);
    const double range[2] = {-100.0, 100.0};
    double value = 0.0;
    // Zero, negative and tiny heights are all stored as the one value -1.0, which stands for the
    // drawing's default. Typing -5 stores -1.0; typing 2.5 stores 2.5.
    if (KelMessageDoubleRead(range, &value) == KEL_TK_NO_ERROR) s.label_height = value < 1e-9 ? -1.0 : value;
    return 1;
}

int32_t setup_max_rows(void* data, int32_t) {
    ListingSettings& s = settings_of(data);
    show_message("USER Maximum number of table rows (0 = no maximum) : |||%0d", &s.max_rows);
    const int32_t range[2] = {0, 9999};
    int32_t value = 0;
    // The user types 0 for no maximum, but the settings mark that with -1, so 0 is translated
    // before it is stored.
    if (KelMessageIntegerRead(range, &value) == KEL_TK_NO_ERROR) s.max_rows = value == 0 ? -1 : value;
    return 1;
}

int32_t setup_hole_naming(void* data, int32_t) {
    // The choice buttons carry the naming constants as their integers and get no settings pointer;
    // the choice comes back as the menu's status and is stored below.
    int32_t status = menu_run("Hole Naming", "hnaming.mnu",
                              {
                                  {"Numerical", end_choice_menu, nullptr, kNamingNumerical},
                                  {"Alphanum", end_choice_menu, nullptr, kNamingAlphanumeric},
                                  {"HOle Naming", menu_exit_action, nullptr, 0},
                              });
    // Leaving through the exit button makes no choice.
    if (status == kNamingNumerical || status == kNamingAlphanumeric) settings_of(data).naming = status;
    return 1;
}

int32_t setup_sort_setup(void* data, int32_t) {
    // Each button's integer is the sort_order value it stores. The action does not end the menu
    // itself, so a later choice replaces an earlier one.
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
        // The Default button's -1 lands here.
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

int32_t setup_param_add(void* data, int32_t) {
    ListingSettings& s = settings_of(data);
    // The limit is tested before the prompt, so nobody types a name that could not be added.
    if (param_count(s) >= kMaxParamNames) {
        // show_message takes its values by address, so the constant needs a variable.
        int32_t limit = kMaxParamNames;
        show_message("USER Aleady specified maximum no. of parameters (%0d)", &limit);
        return 1;
    }
    show_message("USER Parameter name : ");
    // One unit more than the limit handed to the host, so that a host counting the limit without the
    // terminator cannot write past the buffer; the stored name keeps at most 31 characters.
    kel_wchar typed[KEL_NAME_SIZE + 1] = {};
    if (KelMessageStringRead(KEL_NAME_SIZE, typed) != KEL_TK_NO_ERROR) return 1;
    KelName name{};
    wide_copy(name, KEL_NAME_SIZE, typed);
    // Only a to z are changed; digits, other letters and the zero units after the text stay as
    // they are. "dia_1" becomes "DIA_1".
    for (kel_wchar& c : name)
        if (c >= u'a' && c <= u'z') c = static_cast<kel_wchar>(c - u'a' + u'A');
    KelArrayObjectAdd(&s.param_names, -1, 1, name);
    return 1;
}

int32_t setup_param_delete(void* data, int32_t) {
    ListingSettings& s = settings_of(data);
    // The host's list ends at an empty string, so an empty name (a stored text that starts with a
    // blank) cannot be offered: only the names that can be chosen are.
    int32_t n = param_count(s);
    // The entries point into the settings' own names array, not to copies, so the array must stay
    // unchanged until the selection has been made.
    std::vector<kel_wchar*> list;
    for (int32_t i = 0; i < n; ++i)
        if (param_list(s)[i][0] != 0) list.push_back(param_list(s)[i]);
    if (list.empty()) {
        show_message("USER No parameters set");
        return 0;
    }
    // This is the empty string that ends the host's list; it is added after the test above, so
    // that list.empty() still means there is nothing to choose.
    kel_wchar empty[1] = {0};
    list.push_back(empty);

    kel_wchar** selected = nullptr;
    int32_t selected_count = 0;
    kel_status status =
        KelMenuStringsSelect(u"Params", list.data(), 1, list.data(), &selected, &selected_count);
    // An abort, or a menu closed with nothing selected, removes no name.
    if (status == KEL_TK_USER_ABORT || selected_count < 1 || selected == nullptr) return 1;
    for (int32_t i = 0; i < n; ++i) {
        // The name is looked up by its text because positions in the list and the array can
        // differ: with the names "", "A", "B", choosing "B" is entry 1 of the list but element 2
        // of the array. Of two equal names the first is removed.
        if (compare_wide_strings(param_list(s)[i], selected[0]) == 0) {
            KelArrayObjectRemove(&s.param_names, i, 1);
            // The loop must stop here: after the removal the array is one shorter than n, and the
            // names behind element i have moved.
            break;
        }
    }
    return 1;
}

int32_t setup_param_list(void* data, int32_t) {
    ListingSettings& s = settings_of(data);
    // The heading is put in first, so with no names set the report still shows this one line.
    std::vector<std::string> lines{"Parameters set for columns in hole listing.."};
    int32_t n = param_count(s);
    for (int32_t i = 0; i < n; ++i) {
        // Leaves four bytes for each wide unit and one for the terminator, as a character outside
        // ASCII can take several bytes in narrow text.
        char narrow[4 * KEL_NAME_SIZE + 1];
        wide_to_narrow(narrow, sizeof narrow, param_list(s)[i]);
        lines.push_back(std::string("    ") + narrow);
    }
    show_text_file(kParamReport, lines);
    return 1;
}
