#include "host/src/export/csv.h"

#include "host/src/export/shown_text.h"
#include "host/src/export/stored_listings.h"

namespace kel::host {

namespace {

void append_row(std::string& out, const Table& t, std::size_t row, const Model& drawing,
                const std::vector<const Model*>& models) {
    for (std::size_t c = 0; c < t.cells[row].size(); ++c) {
        if (c != 0) out += ',';
        auto note = drawing.content.notes.find(t.cells[row][c]);
        if (t.cells[row][c] != kNoNote && note != drawing.content.notes.end()) {
            out += csv_field(shown_text(note->second.text(), models));
        }
    }
    out += "\r\n";
}

}  // namespace

std::string csv_field(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::vector<std::pair<std::string, std::string>> listing_charts(const ExportSource& source, const Model* drawing) {
    std::vector<std::pair<std::string, std::string>> out;
    if (drawing == nullptr || drawing->type != "drawing") return out;
    Model& d = const_cast<Model&>(*drawing);
    for (const kelmar::ListingInfo& l : stored_listings(source.db, *drawing)) {
        if (!l.problem.empty() || l.tables.empty()) continue;
        const std::vector<const Model*> models{listing_model(source.db, *drawing, l)};
        std::string text;
        bool heading = false;
        for (const auto& ref : l.tables) {
            const Table* t = d.content.table(ref.id);
            if (t == nullptr) continue;
            // Every table repeats the heading row; the chart has it once.
            if (!heading && t->cells.size() >= 2) {
                append_row(text, *t, 1, *drawing, models);
                heading = true;
            }
            for (std::size_t r = 2; r < t->cells.size(); ++r) append_row(text, *t, r, *drawing, models);
        }
        out.emplace_back(l.csv_name, std::move(text));
    }
    return out;
}

}  // namespace kel::host
