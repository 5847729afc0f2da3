// The commands of the "Hole Table" menu, bound as menu actions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <kelmar/host.h>

#include "listing.h"

// Runs a command's body so that nothing thrown (memory running out, above all) unwinds into the host's
// menu processing: the command then ends as a refusal, 0.
int32_t run_guarded(int32_t (*body)());

int32_t setup_command(void* data, int32_t integer);
int32_t create_command(void* data, int32_t integer);
int32_t update_command(void* data, int32_t integer);
int32_t delete_command(void* data, int32_t integer);
int32_t export_command(void* data, int32_t integer);

// The action of the "Hole Naming" and "List Type" choices: announces a naming choice (statuses 0 and
// 1), then ends the menu with the status.
int32_t end_choice_menu(void* data, int32_t status);

// The actions of the "List Setup" menu and its sub-menus; data is the ListingSettings being edited.
int32_t setup_num_decimals(void* settings, int32_t integer);
int32_t setup_param_column(void* settings, int32_t integer);
int32_t setup_label_size(void* settings, int32_t integer);
int32_t setup_max_rows(void* settings, int32_t integer);
int32_t setup_hole_naming(void* settings, int32_t integer);
int32_t setup_sort_setup(void* settings, int32_t integer);
int32_t setup_sort_order(void* settings, int32_t order);
int32_t setup_keep_names(void* settings, int32_t integer);
int32_t setup_count_equal(void* settings, int32_t integer);
int32_t setup_param_add(void* settings, int32_t integer);
int32_t setup_param_delete(void* settings, int32_t integer);
int32_t setup_param_list(void* settings, int32_t integer);

// The model shown in a drawing view: 1, or 0 when the view has no id or shows no model.
int drawing_view_model_get(KelMdl drawing, KelView view, KelMdl* model);
// Asks until the answer starts with Y or N (any case); a read without text takes the default answer.
// 0 with *answer 1 for yes and 0 for no, or KEL_TK_MSG_USER_QUIT when the user quits the prompt.
kel_status ask_yes_no(const kel_wchar* message_file, const char* default_answer, int* answer);

// Writes the lines to a file of the working folder and shows it in the host's information window;
// nothing is shown when the file cannot be written.
void show_text_file(const char* file, const std::vector<std::string>& lines);

// Collects, orders and names the listing's items by its kind; the number of items (0 when none, or for
// a kind that lists nothing), or -1 when the host could not hold them.
int32_t collect_order_and_name(HoleListing* listing);

// The arrays a command's listing owns, released when the command leaves by any path.
class ListingArrays {
public:
    ListingArrays(HoleListing& listing, ListingSettings& settings) : listing_(listing), settings_(settings) {}
    ~ListingArrays();
    ListingArrays(const ListingArrays&) = delete;
    ListingArrays& operator=(const ListingArrays&) = delete;

private:
    HoleListing& listing_;
    ListingSettings& settings_;
};
