/*
 * Turns each listing that reads into one CSV text, paired with the file name the listing carries.
 * A first pass over its tables collects the texts of their heading rows, from which one common set
 * of file columns is settled. A second pass writes the item rows of the tables under those
 * columns, with the reference models found in the first pass.
 */
#include "host/src/export/csv.h"

#include "host/src/export/chart_tables.h"
#include "host/src/export/shown_text.h"
#include "host/src/export/stored_listings.h"

namespace kel::host {

namespace {

// An empty cell gives an empty string, so positions in the result stay equal to column numbers.
std::vector<std::string> row_texts(const Table& t, std::size_t row, const Model& drawing,
                                   const std::vector<const Model*>& models) {
    std::vector<std::string> out;
    for (std::size_t c = 0; c < t.cells[row].size(); ++c) out.push_back(shown_cell_text(drawing, t, row, c, models).value_or(""));
    return out;
}

}  // namespace

std::optional<std::string> listing_chart(Database& db, const Model& drawing,
                                         const std::vector<kelmar::ListingInfo>& listings,
                                         const kelmar::ListingInfo& listing) {
    if (!listing.problem.empty() || listing.tables.empty()) return std::nullopt;
    const ChartTables chart = chart_tables(drawing, listing);
    if (!chart.problem.empty() || chart.tables.empty()) return std::nullopt;
    std::vector<std::vector<const Model*>> models;
    std::vector<chart_layout::TableHeadings> headings;
    for (std::size_t i = 0; i < chart.tables.size(); ++i) {
        const Table& t = *chart.tables[i];
        models.push_back(table_reference_models(db, drawing, listings, t.id));
        // heading_row counts from 1, the cells from 0. The layouts here have all been told, since
        // a chart with a problem has returned above.
        const auto heading = static_cast<std::size_t>(chart.layouts[i].heading_row - 1);
        headings.push_back({&chart.layouts[i], row_texts(t, heading, drawing, models.back())});
    }
    const chart_layout::FileColumns file = chart_layout::file_columns(headings);
    std::string text;
    csv_line_append(text, file.headings);
    std::vector<std::string> line;
    for (std::size_t i = 0; i < chart.tables.size(); ++i) {
        const Table& t = *chart.tables[i];
        for (auto r = static_cast<std::size_t>(chart.layouts[i].first_item_row() - 1); r < t.cells.size(); ++r) {
            std::vector<std::string> fields = row_texts(t, r, drawing, models[i]);
            // The line has the file's full width, so a column this table lacks stays an empty
            // field.
            line.assign(file.headings.size(), std::string());
            // of_table[i][c] is the file column for column c of this table: if it is 2, the text
            // goes into the third field.
            for (std::size_t c = 0; c < fields.size(); ++c) line[static_cast<std::size_t>(file.of_table[i][c])] = std::move(fields[c]);
            csv_line_append(text, line);
        }
    }
    return text;
}

std::vector<std::pair<std::string, std::string>> listing_charts(const ExportSource& source, const Model* drawing) {
    std::vector<std::pair<std::string, std::string>> out;
    if (drawing == nullptr || drawing->type != "drawing") return out;
    const std::vector<kelmar::ListingInfo> listings = stored_listings(source.db, *drawing);
    for (const kelmar::ListingInfo& l : listings) {
        if (auto chart = listing_chart(source.db, *drawing, listings, l)) {
            out.emplace_back(l.csv_name, std::move(*chart));
        }
    }
    return out;
}

}  // namespace kel::host
