// Export: the chart of a picked table's listing written to a CSV file the drafter names, as the
// listing's tables show it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <kelmar/bindings.hpp>
#include <kelmar/csv.hpp>
#include <kelmar/messages.hpp>

#include "chart_file.h"
#include "commands.h"
#include "listing_pick.h"
#include "listing_table.h"
#include "storage.h"
#include "stored_listings.h"

namespace {

// Longest file name taken, in units, its terminator included.
constexpr int32_t kFileNameUnits = 260;

// A name of the host's (a drawing's, a view's) as part of a file name: outside input, so nothing but
// ASCII letters, digits, '-' and '_' is kept as it is: a '/' or '..' must not choose the folder.
std::u16string file_name_part(const kel_wchar* name) {
    std::u16string out;
    for (std::size_t i = 0; name[i] != 0 && out.size() < 64; ++i) {
        const char16_t c = name[i];
        const bool kept = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
                          c == u'-' || c == u'_';
        out += kept ? c : u'_';
    }
    return out;
}

// The typed name as the system's path: UTF-16 as it is on Windows, UTF-8 elsewhere (a unit that is half of
// no pair as U+FFFD, where a conversion of the library's would throw).
std::filesystem::path path_of(const std::u16string& name) {
#ifdef _WIN32
    return std::filesystem::path(std::wstring(name.begin(), name.end()));
#else
    return std::filesystem::path(utf8_of(name));
#endif
}

std::u16string ascii16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// "<drawing>-listing-<n>-<view>.csv" in the working folder, the view named by its id when it has no name.
std::u16string default_file_name(KelMdl drawing, const StoredListing& self) {
    KelName name{};
    std::u16string out;
    if (KelMdlNameGet(drawing, name) == KEL_TK_NO_ERROR) {
        name[KEL_NAME_SIZE - 1] = 0;
        out = file_name_part(name);
    }
    if (out.empty()) out = u"drawing";
    out += ascii16("-listing-" + std::to_string(self.number) + "-");
    KelName view{};
    std::u16string view_part;
    if (KelDrawingViewNameGet(drawing, self.view, view) == KEL_TK_NO_ERROR) {
        view[KEL_NAME_SIZE - 1] = 0;
        view_part = file_name_part(view);
    }
    if (view_part.empty()) {
        int32_t id = 0;
        view_part = ascii16("view-" + (drawing_view_id_get(drawing, self.view, &id) ? std::to_string(id) : "0"));
    }
    return out + view_part + u".csv";
}

// One row's cells as the host shows them, lines joined by LF; false when the host cannot read one.
bool read_row(KelMdl drawing, int32_t table, int32_t row, int32_t columns, std::vector<std::string>& fields) {
    fields.clear();
    for (int32_t c = 1; c <= columns; ++c) {
        int32_t lines = 0;
        kel_wchar** texts = nullptr;
        const kel_status status = keldrw_read_table_cell(drawing, table, c, row, 1, &lines, &texts);
        if (status != KEL_TK_NO_ERROR) return false;
        std::string field;
        for (int32_t i = 0; i < lines && texts != nullptr; ++i) {
            if (i != 0) field += '\n';
            field += utf8_of(texts[i] != nullptr ? std::u16string_view(texts[i]) : std::u16string_view());
        }
        fields.push_back(std::move(field));
    }
    return true;
}

struct Chart {
    std::string bytes;
    int32_t items = 0;
    std::string unread;  // why the chart cannot be read whole, if it cannot
};

// One table of the chart: its size and layout, and its heading row as shown.
struct ChartTable {
    int32_t id = 0;
    int32_t rows = 0;
    int32_t columns = 0;
    chart_layout::Layout layout;
};

// The heading line, then every table's item rows, each value under its own heading
// (chart_layout::file_columns).
Chart read_chart(KelMdl drawing, const ListingSurvey& survey, const StoredListing& self,
                 const std::vector<int32_t>& tables) {
    Chart chart;
    if (survey.unsure.count(self.number) != 0) {
        // A table the host could not count may be missing from the chart.
        chart.unread = "the host could not count the rows of a table of the listing";
        return chart;
    }
    ListingSettings settings{};
    HoleListing listing{};
    ListingArrays arrays(listing, settings);
    listing_settings_read(drawing, self.number, &settings);
    listing.item_type = self.item_type;
    listing.settings = &settings;
    // Without its parameter names a listing's parameter columns would read as the drafter's.
    if (settings.param_names == nullptr) {
        chart.unread = "the host could not hold the listing's settings";
        return chart;
    }
    const std::vector<std::u16string> names = listing_headings(&listing);

    std::vector<ChartTable> charted;
    std::vector<chart_layout::TableHeadings> headings;
    std::vector<std::string> fields;
    for (int32_t id : tables) {
        const auto rows = survey.table_rows.find(id);
        const auto columns = survey.table_columns.find(id);
        if (rows == survey.table_rows.end() || columns == survey.table_columns.end() || columns->second < 0) {
            chart.unread = "the host could not count the columns of table " + std::to_string(id);
            return chart;
        }
        ChartTable t{id, rows->second, columns->second, {}};
        if (!table_layout_read(drawing, id, t.rows, t.columns, names, &t.layout) ||
            (t.layout.told && !read_row(drawing, id, t.layout.heading_row, t.columns, fields))) {
            chart.unread = "the host could not read table " + std::to_string(id);
            return chart;
        }
        if (!t.layout.told) {
            chart.unread = "the headings of table " + std::to_string(id) + " cannot be told";
            return chart;
        }
        charted.push_back(t);
        headings.push_back({nullptr, fields});
    }
    for (std::size_t i = 0; i < charted.size(); ++i) headings[i].layout = &charted[i].layout;
    const chart_layout::FileColumns file = chart_layout::file_columns(headings);
    csv_line_append(chart.bytes, file.headings);
    std::vector<std::string> line;
    for (std::size_t i = 0; i < charted.size(); ++i) {
        const ChartTable& t = charted[i];
        for (int32_t r = t.layout.first_item_row(); r <= t.rows; ++r) {
            if (!read_row(drawing, t.id, r, t.columns, fields)) {
                chart.unread = "the host could not read table " + std::to_string(t.id);
                return chart;
            }
            line.assign(file.headings.size(), std::string());
            for (std::size_t c = 0; c < fields.size(); ++c) line[static_cast<std::size_t>(file.of_table[i][c])] = std::move(fields[c]);
            csv_line_append(chart.bytes, line);
            ++chart.items;
        }
    }
    return chart;
}

void not_written(const std::u16string& file, const std::string& reason) {
    const std::u16string why = ascii16(reason);
    show_message("USER Chart not written to %0w: %0w.", file.c_str(), why.c_str());
}

int32_t export_listing() {
    const PickedListing pick = pick_listing("USER Select table to export");
    if (pick.outcome == PickedListing::Outcome::none) return 0;
    if (pick.outcome == PickedListing::Outcome::no_listing) {
        show_message("USER The picked table belongs to no listing.");
        return 1;
    }
    const KelMdl drawing = pick.drawing;
    const ListingSurvey& survey = pick.survey;
    const StoredListing& self = pick.listing;
    const std::vector<int32_t>& tables = pick.tables;

    // What cannot be read whole is said before anything is asked.
    const Chart chart = read_chart(drawing, survey, self, tables);
    if (!chart.unread.empty()) {
        int32_t number = self.number;
        const std::u16string why = ascii16(chart.unread);
        show_message("USER Chart of listing %0d not written: %0w.", &number, why.c_str());
        KelWindowRepaint(-1);
        return 1;
    }

    const std::u16string offered = default_file_name(drawing, self);
    show_message("USER File name for the chart : |||%0w", offered.c_str());
    // One unit more than the limit handed to the host, which keeps the terminator whatever it writes.
    kel_wchar typed[kFileNameUnits + 1] = {};
    const kel_status read = KelMessageStringRead(kFileNameUnits, typed);
    if (read == KEL_TK_MSG_USER_QUIT) {
        KelWindowRepaint(-1);
        return 0;
    }
    typed[kFileNameUnits] = 0;
    const std::u16string file = read == KEL_TK_NO_ERROR && typed[0] != 0 ? std::u16string(typed) : offered;
    const std::filesystem::path path = path_of(file);

    if (file_state(path) == FileState::file) {
        show_message("USER %0w exists. Replace it? |||No", file.c_str());
        int answer = 0;
        if (ask_yes_no(message_file(), "no", &answer) == KEL_TK_MSG_USER_QUIT || answer == 0) {
            KelWindowRepaint(-1);
            return 0;
        }
    }

    if (const std::string why = write_file_replacing(path, chart.bytes); !why.empty()) {
        not_written(file, why);
    } else if (chart.items == 1) {
        show_message("USER Chart written to %0w: 1 item.", file.c_str());
    } else {
        int32_t items = chart.items;
        show_message("USER Chart written to %0w: %0d items.", file.c_str(), &items);
    }
    KelWindowRepaint(-1);
    return 1;
}

}  // namespace

int32_t export_command(void*, int32_t) { return run_guarded(export_listing); }
