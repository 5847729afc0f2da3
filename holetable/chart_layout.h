// Where a chart's parts are in one of its tables, told from the texts the add-in wrote there (the
// headings and the "Hole Chart" title), not from their places: a drafter's rows and columns move the
// places. One reading for the add-in, which asks the host for the texts, and for the emulator's
// charts, which have them at hand, so that the two never read a table differently.
//
// Header only and of the standard library alone: the emulator includes it as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace chart_layout {

// The values of an item row, in the order a Create writes their columns: name, X, Y, the diameter (holes)
// or Z (datum points), then one per parameter. Datum axes have no third value: parameter k is value 3 + k.
// A counted hole chart has a row per group of equal holes: the group's names, the diameter, the
// parameters and last the quantity ("QTY"); no X or Y.
constexpr std::size_t kName = 0;
constexpr std::size_t kX = 1;
constexpr std::size_t kY = 2;
// The title row holds the view name over the third value's column: Y, or in a counted chart the first
// column after the diameter.
constexpr std::size_t kViewNameValue = 2;
constexpr std::size_t kCountedDiameter = 1;

inline const char16_t* title_text() { return u"Hole Chart"; }
inline const char16_t* quantity_text() { return u"QTY"; }

// The heading of each value of a listing of the kind (911 holes, 931 datum points, 926 datum axes) with
// these parameter names, as the add-in writes them (the diameter as the host's symbol sequence).
inline std::vector<std::u16string> headings(int32_t item_type, const std::vector<std::u16string>& params,
                                            bool counted = false) {
    std::vector<std::u16string> out;
    out.push_back(item_type == 911 ? u"Hole No." : item_type == 931 ? u"Point Name" : u"Axis Name");
    if (!counted) {
        out.push_back(u"X");
        out.push_back(u"Y");
    }
    if (item_type == 911) out.push_back(std::u16string{1, u'n', 2});
    if (item_type == 931) out.push_back(u"Z");
    out.insert(out.end(), params.begin(), params.end());
    if (counted) out.push_back(quantity_text());
    return out;
}

// Values before the parameters: 4, or 3 for datum axes, or 2 in a counted chart.
inline std::size_t fixed_values(int32_t item_type, bool counted = false) {
    return counted ? 2 : item_type == 926 ? 3 : 4;
}

struct Layout {
    // False when the table's parts cannot be told: no row holds two of the headings, or a value whose
    // heading is gone could be in more than one column. Nothing is then to be read or written by place.
    bool told = false;
    int32_t title_row = 0;    // 0: no row above the headings holds the title
    int32_t heading_row = 0;  // items follow it, one a row, to the table's end
    std::vector<int32_t> columns;  // per value, its column (from 1); 0 when the table has none for it

    int32_t first_item_row() const { return heading_row + 1; }
    int32_t column_of(std::size_t value) const { return value < columns.size() ? columns[value] : 0; }
    // The column of no value: a drafter's own.
    bool drafters_column(int32_t column) const {
        for (int32_t c : columns)
            if (c == column) return false;
        return true;
    }
};

// The layout a Create gives a new table of `values` values: the title row, the heading row, each value
// in the column of its place.
inline Layout as_created(std::size_t values) {
    Layout l;
    l.told = true;
    l.title_row = 1;
    l.heading_row = 2;
    for (std::size_t v = 0; v < values; ++v) l.columns.push_back(static_cast<int32_t>(v + 1));
    return l;
}

// Finds the layout of a table of `rows` rows and `columns` columns. `text(row, column)` is a cell's text
// as written (lines joined by LF; empty for an empty cell); rows are asked from the top, and none below
// the heading row. `ok` is cleared, and reading stops, when a text could not be had.
//
// The heading row is the first row holding two of the headings. Headings are matched left to right in
// their order; a value whose heading is not found (typed over, or its column deleted) takes the
// columns between its found neighbours when there are exactly as many as such values: none means its
// column was deleted, as many means their headings were typed over; any other number cannot be told.
// The title row is the nearest row above the heading row that holds the title.
template <class Text>
Layout find(int32_t rows, int32_t columns, const std::vector<std::u16string>& heads, Text&& text, bool& ok) {
    Layout out;
    ok = true;
    std::vector<std::vector<std::u16string>> seen;
    const auto is_heading = [&](const std::u16string& t) {
        for (const auto& h : heads)
            if (t == h) return true;
        return false;
    };
    for (int32_t r = 1; r <= rows && out.heading_row == 0; ++r) {
        std::vector<std::u16string> row;
        int found = 0;
        for (int32_t c = 1; c <= columns; ++c) {
            row.push_back(text(r, c));
            if (!ok) return out;
            if (is_heading(row.back())) ++found;
        }
        seen.push_back(std::move(row));
        if (found >= 2) out.heading_row = r;
    }
    if (out.heading_row == 0) return out;
    for (int32_t r = out.heading_row - 1; r >= 1 && out.title_row == 0; --r)
        for (const auto& t : seen[static_cast<std::size_t>(r - 1)])
            if (t == title_text()) out.title_row = r;

    const std::vector<std::u16string>& heading = seen.back();
    out.columns.assign(heads.size(), 0);
    int32_t next = 1;
    for (std::size_t v = 0; v < heads.size(); ++v)
        for (int32_t c = next; c <= columns; ++c)
            if (heading[static_cast<std::size_t>(c - 1)] == heads[v]) {
                out.columns[v] = c;
                next = c + 1;
                break;
            }
    // Runs of values not found, between found neighbours (or the table's edges).
    for (std::size_t v = 0; v < heads.size();) {
        if (out.columns[v] != 0) {
            ++v;
            continue;
        }
        std::size_t end = v;
        while (end < heads.size() && out.columns[end] == 0) ++end;
        const int32_t left = v == 0 ? 0 : out.columns[v - 1];
        const int32_t right = end == heads.size() ? columns + 1 : out.columns[end];
        const auto between = static_cast<std::size_t>(right - left - 1);
        if (between == end - v) {
            for (std::size_t k = v; k < end; ++k) out.columns[k] = left + static_cast<int32_t>(k - v) + 1;
        } else if (between != 0) {
            return out;
        }
        v = end;
    }
    out.told = true;
    return out;
}

// The columns of a chart file made of several tables: the first table's columns in their order, then
// any column another table has and the ones before lack. A value goes under its own heading; a
// drafter's column under the first drafter's column of the same heading text that the table has not
// used yet.
struct FileColumns {
    std::vector<std::string> headings;           // the file's heading line
    std::vector<std::vector<int32_t>> of_table;  // per table, per column (from 0): file column, from 0
};

struct TableHeadings {
    const Layout* layout;
    std::vector<std::string> texts;  // the heading row's cells as shown
};

inline FileColumns file_columns(const std::vector<TableHeadings>& tables) {
    FileColumns out;
    // Per file column: the value it holds, or -1 for a drafter's column.
    std::vector<long> value_of;
    for (const TableHeadings& t : tables) {
        std::vector<int32_t> map(t.texts.size(), -1);
        std::vector<bool> used(out.headings.size(), false);
        for (std::size_t c = 0; c < t.texts.size(); ++c) {
            long value = -1;
            for (std::size_t v = 0; v < t.layout->columns.size(); ++v)
                if (t.layout->columns[v] == static_cast<int32_t>(c + 1)) value = static_cast<long>(v);
            for (std::size_t f = 0; f < out.headings.size() && map[c] < 0; ++f) {
                if (used[f] || value_of[f] != value) continue;
                if (value < 0 && out.headings[f] != t.texts[c]) continue;
                map[c] = static_cast<int32_t>(f);
                used[f] = true;
            }
            if (map[c] < 0) {
                map[c] = static_cast<int32_t>(out.headings.size());
                out.headings.push_back(t.texts[c]);
                value_of.push_back(value);
                used.push_back(true);
            }
        }
        out.of_table.push_back(std::move(map));
    }
    return out;
}

}  // namespace chart_layout
