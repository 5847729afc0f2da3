/*
 * Looks up each of a listing's tables in the drawing and has its layout found from its cell texts
 * and the headings that the listing's type and parameters call for. Tables and layouts grow
 * together, so one index serves both. The first layout that cannot be told sets the problem, yet
 * that table is still stored and the loop goes on.
 */
#include "host/src/export/chart_tables.h"

#include "host/src/core/text_util.h"
#include "host/src/export/shown_text.h"

namespace kel::host {

ChartTables chart_tables(const Model& drawing, const kelmar::ListingInfo& listing) {
    ChartTables out;
    std::vector<std::u16string> params;
    for (const std::string& name : listing.param_names) params.push_back(to_utf16(name));
    const std::vector<std::u16string> headings =
        chart_layout::headings(listing.item_type, params, listing.count_equal && listing.item_type == 911);
    Model& d = const_cast<Model&>(drawing);
    for (const auto& ref : listing.tables) {
        const Table* t = d.content.table(ref.id);
        if (t == nullptr) continue;
        const auto text = [&](int32_t row, int32_t column) {
            // The layout code counts rows and columns from 1, cell_note from 0.
            const Note* note = cell_note(drawing, *t, static_cast<std::size_t>(row - 1), static_cast<std::size_t>(column - 1));
            return note != nullptr ? note->text() : std::u16string();
        };
        bool read = true;
        chart_layout::Layout layout = chart_layout::find(t->rows(), t->columns(), headings, text, read);
        if (!layout.told && out.problem.empty())
            out.problem = "the headings of table " + std::to_string(t->id) + " cannot be told";
        // With 5 rows and the heading in row 2 this adds 3 items.
        if (layout.told) out.items += static_cast<std::size_t>(t->rows() - layout.heading_row);
        out.tables.push_back(t);
        out.layouts.push_back(std::move(layout));
    }
    return out;
}

}  // namespace kel::host
