// Drawing tables of a listing: a title row, a heading row and one row per item.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <kelmar/host.h>

#include "chart_layout.h"
#include "counted_rows.h"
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
// A counted chart's table is made with the columns of its layout (created_layout), which its rows are
// then written by. `columns`, when asked, is the number of columns the table was made with.
int create_listing_table(KelMdl drawing, const double corner[3], const HoleListing* listing, int32_t* table,
                         int32_t* row_count, KelView view, const chart_layout::Layout* counted_layout = nullptr,
                         int32_t* columns = nullptr);
int write_view_name_cell(KelMdl drawing, int32_t table, KelView view);
// Item rows are written by the table's layout: each value into its column, none where the table has no
// column for it, and nothing into a column of the drafter's.
int append_item_row(KelMdl drawing, int32_t table, const chart_layout::Layout& layout, const HoleListing* listing,
                    int32_t index, int32_t* row_count);
int write_item_row(KelMdl drawing, int32_t table, int32_t row, const chart_layout::Layout& layout,
                   const HoleListing* listing, int32_t index);
// A counted chart's row of a group: its names, the first hole's diameter and parameters, the count.
int write_counted_row(KelMdl drawing, int32_t table, int32_t row, const chart_layout::Layout& layout,
                      const HoleListing* listing, const CountedRow& group);
// Adds a row after the last; 0 when the host added none.
int add_table_row(KelMdl drawing, int32_t table, int32_t* row_count);
// Empties the cells of the listing's values in the row; a drafter's column keeps its cell.
int clear_item_cells(KelMdl drawing, int32_t table, int32_t row, const chart_layout::Layout& layout);
int clear_row_cells(KelMdl drawing, int32_t table, int32_t row);
int clear_cell(KelMdl drawing, int32_t table, int32_t column, int32_t row);
int write_text_cell(KelMdl drawing, int32_t table, int32_t column, int32_t row, const char* text);
int write_wide_cell(KelMdl drawing, int32_t table, int32_t column, int32_t row, const kel_wchar* text);

// The view name stands in the title row over the Y column (a counted chart's third column).
int write_view_name_cell(KelMdl drawing, int32_t table, const chart_layout::Layout& layout, KelView view);

// The layout of a table create_listing_table made for the listing: a counted chart's when chart_counted.
chart_layout::Layout created_layout(const HoleListing* listing);
// The headings of the listing's values, as create_listing_table writes them.
std::vector<std::u16string> listing_headings(const HoleListing* listing);
// The layout of a table of `rows` rows and `columns` columns, told from its texts by the listing's
// headings (chart_layout::find); false when the host could not read a cell, the layout then not to be used.
bool table_layout_read(KelMdl drawing, int32_t table, int32_t rows, int32_t columns,
                       const std::vector<std::u16string>& headings, chart_layout::Layout* layout);

// Fixed columns of a kind: 4 for holes and datum points, 3 for datum axes.
int32_t fixed_columns(int32_t item_type);
// The number of parameter names of the settings (0 to 5).
int32_t parameter_count(const ListingSettings* settings);

// The rows of a listing's chart, from the first item row on: one per item, or in a counted chart one
// per group of equal holes (count_equal_holes). Row k is written into an existing row or appended.
class ChartRows {
public:
    ChartRows(const HoleListing* listing, int32_t items);
    int32_t count() const { return counted_ ? static_cast<int32_t>(groups_.size()) : items_; }
    int write(KelMdl drawing, int32_t table, int32_t row, const chart_layout::Layout& layout, int32_t k) const;
    int append(KelMdl drawing, int32_t table, const chart_layout::Layout& layout, int32_t k, int32_t* row_count) const;

private:
    const HoleListing* listing_;
    int32_t items_;
    bool counted_;
    std::vector<CountedRow> groups_;
};
