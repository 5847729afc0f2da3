// Drawing tables of a listing: a title row, a heading row and one row per item.
#pragma once

#include <cstddef>
#include <cstdint>

#include <kelmar/host.h>

#include "listing.h"

// A formatted number holds at most 43 characters and its terminator.
constexpr std::size_t kNumberTextSize = 44;
// A parameter reference holds at most 255 units and its terminator.
constexpr std::size_t kParameterTextSize = 256;

// The value with `decimals` digits after the point, as the C library rounds it. A value whose plain form
// would not fit (far beyond any model's size) is written in exponent form with the same digits.
void format_number(char* out, int32_t decimals, double value);
// "&NAME:FID_42": the host's drawing-text reference to that parameter of that feature, cut to fit.
void parameter_reference_text(kel_wchar* out, const kel_wchar* name, int32_t feature_id);

// Every operation answers 1, except create_listing_table when the host made no table and append_item_row
// when it added no row (a negative answer; any other is success, a table id of 0 included): they
// answer 0 and write nothing. Other table and note statuses are not examined.
int create_listing_table(KelMdl drawing, const double corner[3], const HoleListing* listing, int32_t* table,
                         int32_t* row_count, KelView view);
int write_view_name_cell(KelMdl drawing, int32_t table, KelView view);
int append_item_row(KelMdl drawing, int32_t table, const HoleListing* listing, int32_t index, int32_t* row_count);
int write_item_row(KelMdl drawing, int32_t table, int32_t row, const HoleListing* listing, int32_t index);
int clear_row_cells(KelMdl drawing, int32_t table, int32_t row);
int clear_cell(KelMdl drawing, int32_t table, int32_t column, int32_t row);
int write_text_cell(KelMdl drawing, int32_t table, int32_t column, int32_t row, const char* text);
int write_wide_cell(KelMdl drawing, int32_t table, int32_t column, int32_t row, const kel_wchar* text);

// The title row's column that holds the view name.
constexpr int32_t kViewNameColumn = 3;

// Fixed columns of a kind: 4 for holes and datum points, 3 for datum axes.
int32_t fixed_columns(int32_t item_type);
// The number of parameter names of the settings (0 to 5).
int32_t parameter_count(const ListingSettings* settings);
