/*
 * Creates the drawing tables of a listing and writes, extends and clears their rows through the
 * host. A new table gets a title row and a heading row; item rows are then appended or rewritten
 * in place, with a Layout telling which column takes each value. ChartRows settles at construction
 * whether a row stands for one item or for a group of equal holes, and sends each write to the
 * matching function. Cells count from column 1 and row 1, so a column of 0 from a layout means
 * that the table has none for that value.
 */
#include "listing_table.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <kelmar/bindings.hpp>
#include <kelmar/wide_text.hpp>

namespace {
constexpr double kFixedColumnWidth = 10.0;
// A counted chart's name column holds a group's names ("A1, A3-A5").
constexpr double kGroupNamesColumnWidth = 20.0;
constexpr double kParameterColumnWidth = 30.0;
constexpr double kRowHeight = 1.0;
// The host's drawing-text symbol sequence of the diameter sign.
constexpr char kDiameterSign[] = {1, 'n', 2, 0};

// The items array must exist and the index, counted from 0, must lie within it; neither is checked
// here.
const ListedItem& item_at(const HoleListing* listing, int32_t index) {
    return static_cast<const ListedItem*>(listing->items)[index];
}

const KelName& parameter_name(const ListingSettings* settings, int32_t k) {
    return static_cast<const KelName*>(settings->param_names)[k];
}

// table_layout_read later tells columns by their headings, so a text changed here must change in
// chart_layout::headings too.
const char* name_heading(int32_t item_type) {
    switch (item_type) {
        case kListHoles:
            return "Hole No.";
        case kListDatumPoints:
            return "Point Name";
        default:
            return "Axis Name";
    }
}

void write_number_cell(KelMdl drawing, int32_t table, int32_t column, int32_t row, int32_t decimals, double value) {
    char text[kNumberTextSize];
    format_number(text, decimals, value);
    write_text_cell(drawing, table, column, row, text);
}
}  // namespace

// Works in two steps: the digit count is first printed into a format, which then prints the value.
// With 3 decimals the format is "%0.3f", and 12.5 becomes 12.500.
void format_number(char* out, int32_t decimals, double value) {
    // Decimals come from the settings, kept within 0 to 10 when read; the clamp keeps the format sound
    // whatever a caller passes.
    int32_t d = decimals < 0 ? 0 : decimals > 10 ? 10 : decimals;
    char format[16];
    std::snprintf(format, sizeof format, "%%0.%df", d);
    // The format is built from a number only, never from outside text.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int length = std::snprintf(out, kNumberTextSize, format, value);
#pragma GCC diagnostic pop
    // snprintf answers the length it needed, not the length it wrote, so 44 or more means the text
    // was cut. 1e50 with 2 decimals needs 54 characters and is written as 1.00e+50 instead.
    if (length < 0 || static_cast<std::size_t>(length) >= kNumberTextSize)
        std::snprintf(out, kNumberTextSize, "%.*e", d, value);
}

void parameter_reference_text(kel_wchar* out, const kel_wchar* name, int32_t feature_id) {
    std::size_t n = 0;
    auto put = [&](kel_wchar unit) {
        // Units that no longer fit are dropped, and one place stays free for the terminator
        // written at the end.
        if (n + 1 < kParameterTextSize) out[n++] = unit;
    };
    put(u'&');
    // A null name counts as an empty one: feature 42 then gives "&:FID_42".
    for (const kel_wchar* p = name; p != nullptr && *p != 0; ++p) put(*p);
    char tail[24];
    std::snprintf(tail, sizeof tail, ":FID_%d", feature_id);
    for (const char* p = tail; *p != '\0'; ++p) put(static_cast<kel_wchar>(*p));
    out[n] = 0;
}

int32_t fixed_columns(int32_t item_type) { return item_type == kListDatumAxes ? 3 : 4; }

int32_t parameter_count(const ListingSettings* settings) {
    int32_t count = 0;
    // Null settings, absent names and a failed size query all count as no parameters, so callers
    // can loop over the answer without checks of their own.
    if (settings == nullptr || settings->param_names == nullptr ||
        KelArraySizeGet(settings->param_names, &count) != KEL_TK_NO_ERROR)
        return 0;
    return count < 0 ? 0 : count > kMaxParamNames ? kMaxParamNames : count;
}

int write_text_cell(KelMdl drawing, int32_t table, int32_t column, int32_t row, const char* text) {
    kel_wchar wide[kParameterTextSize];
    narrow_to_wide(wide, kParameterTextSize, text);
    return write_wide_cell(drawing, table, column, row, wide);
}

int write_wide_cell(KelMdl drawing, int32_t table, int32_t column, int32_t row, const kel_wchar* text) {
    const kel_wchar* lines[1] = {text};
    keldrw_write_cell_in_table(drawing, table, column, row, 1, lines);
    return 1;
}

namespace {
void write_view_name_at(KelMdl drawing, int32_t table, int32_t column, int32_t row, KelView view) {
    KelName name{};
    if (KelDrawingViewNameGet(drawing, view, name) == KEL_TK_NO_ERROR) {
        // The host's name is outside input: terminated within its 32 units whatever it wrote.
        name[KEL_NAME_SIZE - 1] = 0;
        write_wide_cell(drawing, table, column, row, name);
    } else {
        write_text_cell(drawing, table, column, row, "<No Name>");
    }
}
}  // namespace

int write_view_name_cell(KelMdl drawing, int32_t table, KelView view) {
    // This fixed place holds only for a table just created. Once columns may have moved, the
    // overload that takes a layout must be used.
    write_view_name_at(drawing, table, 3, 1, view);
    return 1;
}

int write_view_name_cell(KelMdl drawing, int32_t table, const chart_layout::Layout& layout, KelView view) {
    const int32_t column = layout.column_of(chart_layout::kViewNameValue);
    // Without a told layout, a title row and a column for the name, nothing is written, so the
    // name cannot land in some other cell.
    if (layout.told && layout.title_row != 0 && column != 0) write_view_name_at(drawing, table, column, layout.title_row, view);
    return 1;
}

chart_layout::Layout created_layout(const HoleListing* listing) {
    const bool counted = chart_counted(listing);
    // The sum is the fixed values, the parameter names and, in a counted chart, one more for the
    // quantity. create_listing_table must arrive at the same number of columns, or rows written by
    // this layout would miss their headings.
    return chart_layout::as_created(chart_layout::fixed_values(listing->item_type, counted) +
                                    static_cast<std::size_t>(parameter_count(listing->settings)) + (counted ? 1 : 0));
}

std::vector<std::u16string> listing_headings(const HoleListing* listing) {
    std::vector<std::u16string> params;
    const int32_t count = parameter_count(listing->settings);
    for (int32_t k = 0; k < count; ++k) {
        KelName name{};
        // The same copy as in create_listing_table, so that the headings looked for match those
        // written.
        wide_copy(name, KEL_NAME_SIZE, parameter_name(listing->settings, k));
        params.emplace_back(name);
    }
    return chart_layout::headings(listing->item_type, params, chart_counted(listing));
}

bool table_layout_read(KelMdl drawing, int32_t table, int32_t rows, int32_t columns,
                       const std::vector<std::u16string>& headings, chart_layout::Layout* layout) {
    // Cleared by the reader below when the host refuses a cell. The reader then returns an empty
    // text, which the search cannot tell from an empty cell, so the flag is needed beside the
    // search's own.
    bool ok = true;
    const auto text = [&](int32_t row, int32_t column) {
        int32_t lines = 0;
        kel_wchar** texts = nullptr;
        std::u16string out;
        // The reader is called with row then column, while the host takes column then row.
        if (keldrw_read_table_cell(drawing, table, column, row, 0, &lines, &texts) != KEL_TK_NO_ERROR) {
            ok = false;
            return out;
        }
        // Lines are joined by line breaks, and a null line still counts as an empty one: "A",
        // null, "C" reads as "A", an empty line, "C".
        for (int32_t i = 0; i < lines && texts != nullptr; ++i) {
            if (i != 0) out += u'\n';
            if (texts[i] != nullptr) out += texts[i];
        }
        return out;
    };
    bool read = true;
    *layout = chart_layout::find(rows, columns, headings, text, read);
    return read && ok;
}

int create_listing_table(KelMdl drawing, const double corner[3], const HoleListing* listing, int32_t* table,
                         int32_t* row_count, KelView view, const chart_layout::Layout* counted_layout,
                         int32_t* columns) {
    // The layout passed in, not the listing, decides the form of the table, so a counted chart
    // needs its created_layout made first.
    const bool counted = counted_layout != nullptr;
    const auto fixed = static_cast<int32_t>(chart_layout::fixed_values(listing->item_type, counted));
    // The counted layout holds fixed values, parameters and the quantity, so the parameters are
    // what remains: 6 values of which 2 are fixed leave 3. Taking the number from the layout keeps
    // the table as wide as the layout its rows are written by.
    const int32_t params = counted ? static_cast<int32_t>(counted_layout->columns.size()) - fixed - 1
                                   : parameter_count(listing->settings);
    KelTableCreateRecord record{};
    for (int i = 0; i < 3; ++i) record.corner[i] = corner[i];
    record.columns = fixed + params + (counted ? 1 : 0);
    if (columns != nullptr) *columns = record.columns;
    // Only the title and heading rows are made here; add_table_row adds the others.
    record.rows = 2;
    for (int32_t c = 0; c < record.columns; ++c) {
        record.column_values[c] = -1;
        // Here columns count from 0: with 4 fixed columns and 2 parameters, c of 4 and 5 are the
        // wide ones, which are cells 5 and 6 below. The quantity column after them is narrow
        // again.
        record.column_widths[c] = c < fixed || c >= fixed + params ? kFixedColumnWidth : kParameterColumnWidth;
    }
    if (counted) record.column_widths[0] = kGroupNamesColumnWidth;
    record.layout = 1;
    record.row_heights[0] = kRowHeight;
    record.row_heights[1] = kRowHeight;
    const int32_t id = keldrw_create_table(drawing, &record, 0);
    *table = id;
    *row_count = 0;
    // Only a negative answer is a failure: any other is the new table's id.
    if (id < 0) return 0;

    write_text_cell(drawing, id, 2, 1, "Hole Chart");
    write_view_name_cell(drawing, id, view);
    write_text_cell(drawing, id, 1, 2, name_heading(listing->item_type));
    if (counted) {
        write_text_cell(drawing, id, 2, 2, kDiameterSign);
    } else {
        write_text_cell(drawing, id, 2, 2, "X");
        write_text_cell(drawing, id, 3, 2, "Y");
        // Datum axes get no fourth fixed heading, as their column 4 already belongs to the first
        // parameter.
        if (listing->item_type == kListHoles) write_text_cell(drawing, id, 4, 2, kDiameterSign);
        if (listing->item_type == kListDatumPoints) write_text_cell(drawing, id, 4, 2, "Z");
    }
    for (int32_t k = 0; k < params; ++k) {
        KelName name{};
        wide_copy(name, KEL_NAME_SIZE, parameter_name(listing->settings, k));
        write_wide_cell(drawing, id, fixed + k + 1, 2, name);
    }
    // The quantity stands after the last parameter, in the table's last column.
    if (counted) write_wide_cell(drawing, id, fixed + params + 1, 2, chart_layout::quantity_text());
    *row_count = 2;
    return 1;
}

// The count serves twice: the new row goes after row *row_count, and the raised count is then the
// new row's number. The first item row turns 2 into 3. On failure the count stays, so it still
// names the last row.
int add_table_row(KelMdl drawing, int32_t table, int32_t* row_count) {
    // Legacy operations may answer a positive value on success: only a negative one means no row.
    if (keldrw_add_table_row(drawing, table, *row_count, kRowHeight, 0) < 0) return 0;
    *row_count += 1;
    return 1;
}

int append_item_row(KelMdl drawing, int32_t table, const chart_layout::Layout& layout, const HoleListing* listing,
                    int32_t index, int32_t* row_count) {
    if (!add_table_row(drawing, table, row_count)) return 0;
    return write_item_row(drawing, table, *row_count, layout, listing, index);
}

namespace {
// Parameter k into the column of value first_value + k, as a reference to the item's feature.
void write_parameter_cells(KelMdl drawing, int32_t table, int32_t row, const chart_layout::Layout& layout,
                           const HoleListing* listing, const ListedItem& item, std::size_t first_value,
                           int32_t most = kMaxParamNames) {
    // The cap lets a counted chart pass the number of parameters its layout holds, so that a
    // further name cannot run into the quantity's column.
    const int32_t params = std::min(parameter_count(listing->settings), most);
    for (int32_t k = 0; k < params; ++k) {
        const int32_t c = layout.column_of(first_value + static_cast<std::size_t>(k));
        // A parameter the item lacks leaves its cell as it is. A row that is reused for another
        // item therefore has to be cleared first, or an old reference would remain.
        if (item.param_present[k] == 0 || c == 0) continue;
        KelName param{};
        wide_copy(param, KEL_NAME_SIZE, parameter_name(listing->settings, k));
        kel_wchar text[kParameterTextSize];
        parameter_reference_text(text, param, item.feature.id);
        write_wide_cell(drawing, table, c, row, text);
    }
}
}  // namespace

// The index counts items from 0 and the row counts table rows from 1. The layout must be that of a
// plain chart, as value numbers mean other things in a counted one.
int write_item_row(KelMdl drawing, int32_t table, int32_t row, const chart_layout::Layout& layout,
                   const HoleListing* listing, int32_t index) {
    const ListedItem& item = item_at(listing, index);
    const int32_t decimals = listing->settings != nullptr ? listing->settings->decimals : kDefaultSettings.decimals;
    const auto number = [&](std::size_t value, double v) {
        if (const int32_t c = layout.column_of(value)) write_number_cell(drawing, table, c, row, decimals, v);
    };
    if (const int32_t c = layout.column_of(chart_layout::kName)) {
        KelName name{};
        wide_copy(name, KEL_NAME_SIZE, item.name);
        write_wide_cell(drawing, table, c, row, name);
    }
    number(chart_layout::kX, item.position[0]);
    number(chart_layout::kY, item.position[1]);
    // Value 3 is the diameter of a hole or the Z of a datum point. For a datum axis it is already
    // the first parameter, so neither line may run for one.
    if (listing->item_type == kListHoles) number(3, item.diameter);
    if (listing->item_type == kListDatumPoints) number(3, item.position[2]);

    write_parameter_cells(drawing, table, row, layout, listing, item, static_cast<std::size_t>(fixed_columns(listing->item_type)));
    return 1;
}

int write_counted_row(KelMdl drawing, int32_t table, int32_t row, const chart_layout::Layout& layout,
                      const HoleListing* listing, const CountedRow& group) {
    // The group must have at least one member; its first hole stands for the others in diameter
    // and parameters.
    const ListedItem& first = item_at(listing, group.members.front());
    if (const int32_t c = layout.column_of(chart_layout::kName)) {
        std::vector<std::u16string> names;
        for (int32_t m : group.members) {
            KelName name{};
            wide_copy(name, KEL_NAME_SIZE, item_at(listing, m).name);
            names.emplace_back(name);
        }
        write_wide_cell(drawing, table, c, row, group_names_text(names).c_str());
    }
    if (const int32_t c = layout.column_of(chart_layout::kCountedDiameter)) {
        const int32_t decimals = listing->settings != nullptr ? listing->settings->decimals : kDefaultSettings.decimals;
        write_number_cell(drawing, table, c, row, decimals, first.diameter);
    }
    // The quantity is the layout's last value, whatever the host answers for the parameter names now.
    const std::size_t fixed = chart_layout::fixed_values(kListHoles, true);
    // With 6 values of which 2 are fixed, the quantity is value 5 and 3 parameters may be written.
    // A layout with nothing beyond its fixed values gives a cap of 0, so no parameter is written.
    const std::size_t quantity = layout.columns.size() > fixed ? layout.columns.size() - 1 : fixed;
    write_parameter_cells(drawing, table, row, layout, listing, first, fixed, static_cast<int32_t>(quantity - fixed));
    if (const int32_t c = layout.column_of(quantity))
        write_text_cell(drawing, table, c, row, std::to_string(group.members.size()).c_str());
    return 1;
}

int clear_item_cells(KelMdl drawing, int32_t table, int32_t row, const chart_layout::Layout& layout) {
    for (int32_t c : layout.columns)
        if (c != 0) clear_cell(drawing, table, c, row);
    return 1;
}

int clear_row_cells(KelMdl drawing, int32_t table, int32_t row) {
    // The host's own column count is used, so the drafter's columns are emptied too, unlike in
    // clear_item_cells. A negative answer clears nothing.
    const int32_t columns = keldrw_count_table_cols(drawing, table);
    for (int32_t c = 1; c <= columns; ++c) clear_cell(drawing, table, c, row);
    return 1;
}

int clear_cell(KelMdl drawing, int32_t table, int32_t column, int32_t row) {
    // This call takes row before column, the reverse of the calls that read and write cells.
    const int32_t note = keldrw_get_table_cell_note_id(drawing, table, row, column);
    // An empty cell has no note (a negative answer); 0 is a note like any other.
    if (note < 0) return 1;
    // Hiding needs a note that still exists, so it comes before the deletion.
    keldtl_display(drawing, KEL_NOTE_KIND, note, KEL_NOTE_HIDE);
    keldtl_delete(drawing, 0, KEL_NOTE_KIND, note);
    return 1;
}

// Only the pointer to the listing is kept, so the listing must outlive this object. The groups
// hold indexes into its items, which must not be reordered or removed while the object is in use.
ChartRows::ChartRows(const HoleListing* listing, int32_t items)
    : listing_(listing), items_(items), counted_(chart_counted(listing)) {
    // Parameter values are read and compared for a counted chart alone; a plain one leaves the
    // groups empty.
    if (counted_)
        groups_ = count_equal_holes(static_cast<const ListedItem*>(listing->items), items,
                                    parameter_count(listing->settings), parameter_values_read(listing, items));
}

// k runs from 0 to count() - 1: ten holes in three groups allow 0 to 2. The layout must be of the
// same kind, counted or plain, as the chart.
int ChartRows::write(KelMdl drawing, int32_t table, int32_t row, const chart_layout::Layout& layout, int32_t k) const {
    if (!counted_) return write_item_row(drawing, table, row, layout, listing_, k);
    return write_counted_row(drawing, table, row, layout, listing_, groups_[static_cast<std::size_t>(k)]);
}

// k chooses what is written, not where: the row always goes to the end, so calls must come in
// rising k to keep the chart's order.
int ChartRows::append(KelMdl drawing, int32_t table, const chart_layout::Layout& layout, int32_t k,
                      int32_t* row_count) const {
    if (!add_table_row(drawing, table, row_count)) return 0;
    return write(drawing, table, *row_count, layout, k);
}
