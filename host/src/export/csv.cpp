#include "host/src/export/csv.h"

#include "host/src/export/shown_text.h"
#include "host/src/export/stored_listings.h"

namespace kel::host {

namespace {

void append_row(std::string& out, const Table& t, std::size_t row, const Model& drawing,
                const std::vector<const Model*>& models) {
    for (std::size_t c = 0; c < t.cells[row].size(); ++c) {
        if (c != 0) out += ',';
        if (auto text = shown_cell_text(drawing, t, row, c, models)) out += csv_field(*text);
    }
    out += "\r\n";
}

}  // namespace

std::optional<std::string> listing_chart(Database& db, const Model& drawing,
                                         const std::vector<kelmar::ListingInfo>& listings,
                                         const kelmar::ListingInfo& listing) {
    if (!listing.problem.empty() || listing.tables.empty()) return std::nullopt;
    Model& d = const_cast<Model&>(drawing);
    std::string text;
    bool heading = false;
    for (const auto& ref : listing.tables) {
        const Table* t = d.content.table(ref.id);
        if (t == nullptr) continue;
        const std::vector<const Model*> models = table_reference_models(db, drawing, listings, t->id);
        // Every table repeats the heading row; the chart has it once.
        if (!heading && t->cells.size() >= 2) {
            append_row(text, *t, 1, drawing, models);
            heading = true;
        }
        for (std::size_t r = 2; r < t->cells.size(); ++r) append_row(text, *t, r, drawing, models);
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
