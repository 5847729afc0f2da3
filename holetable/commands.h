// The commands of the "Hole Table" menu, bound as menu actions.
#pragma once

#include <cstdint>

int32_t setup_command(void* data, int32_t integer);
int32_t create_command(void* data, int32_t integer);
int32_t update_command(void* data, int32_t integer);
int32_t delete_command(void* data, int32_t integer);

// The actions of the "List Setup" menu and its sub-menus; data is the ListingSettings being edited.
int32_t setup_num_decimals(void* settings, int32_t integer);
int32_t setup_param_column(void* settings, int32_t integer);
int32_t setup_label_size(void* settings, int32_t integer);
int32_t setup_max_rows(void* settings, int32_t integer);
int32_t setup_hole_naming(void* settings, int32_t integer);
int32_t setup_sort_setup(void* settings, int32_t integer);
int32_t setup_sort_order(void* settings, int32_t order);
int32_t setup_param_add(void* settings, int32_t integer);
int32_t setup_param_delete(void* settings, int32_t integer);
int32_t setup_param_list(void* settings, int32_t integer);
