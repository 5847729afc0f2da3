/*
 * Writes a drawing's stored listings as plain text, one block for each. The records come from
 * stored_listings already checked: one with a problem gets a single line with the reason, the
 * others their view, coordinate system, settings, tables and counts. Small helpers turn stored
 * codes into words.
 */
#include "host/src/export/report.h"

#include "host/src/core/text_util.h"
#include "host/src/export/chart_tables.h"
#include "host/src/export/stored_listings.h"

namespace kel::host {

namespace {

std::string naming_text(int32_t naming) {
    switch (naming) {
        case 0: return "numerical";
        case 1: return "alphanumeric";
        // A code without a word is shown as its number, so an unexpected stored value stays
        // visible.
        default: return std::to_string(naming);
    }
}

std::string sort_text(int32_t order) {
    switch (order) {
        case 0: return "increasing X";
        case 1: return "increasing Y";
        case 2: return "increasing diameter";
        // Unlike the naming, any other code reads as default here and its number is not shown.
        default: return "default";
    }
}

std::string settings_text(const kelmar::ListingInfo& l) {
    std::string out = l.settings_stored ? "" : "(defaults) ";
    out += "decimals " + std::to_string(l.decimals) + ", label height ";
    // A negative height or row limit means that none is set; 0 is printed as a number.
    out += l.label_height < 0 ? std::string("drawing default") : number_text(l.label_height);
    out += ", max rows " + (l.max_rows < 0 ? std::string("none") : std::to_string(l.max_rows));
    out += ", naming " + naming_text(l.naming) + ", sort " + sort_text(l.sort_order) + ", parameters ";
    if (l.param_names.empty()) return out + "none";
    for (std::size_t i = 0; i < l.param_names.size(); ++i) out += (i ? " " : "") + in_quotes(l.param_names[i]);
    return out;
}

}  // namespace

std::string listings_report(const ExportSource& source, const Model* drawing) {
    if (drawing == nullptr || drawing->type != "drawing") return "listings: no current drawing\n";
    const auto listings = stored_listings(source.db, *drawing);
    std::string out = "listings of " + in_quotes(drawing->name) + ": " + std::to_string(listings.size()) + "\n";
    for (const auto& l : listings) {
        out += "listing " + std::to_string(l.number) + ": ";
        if (!l.problem.empty()) {
            out += "skipped, " + l.problem + "\n";
            continue;
        }
        out += l.kind + "\n";
        out += "  view " + std::to_string(l.view_id) + (l.view_name.empty() ? " (no name)" : " " + in_quotes(l.view_name)) + "\n";
        out += "  coordinate system " + std::to_string(l.csys_id) +
               (l.csys_name.empty() ? " (not in the view's model)" : " " + in_quotes(l.csys_name)) + "\n";
        out += "  settings: " + settings_text(l) + "\n";
        // This is the stored range, which can be wider than the tables named after it: for 10 to
        // 12, only 10 and 12 follow if the drawing has no table 11.
        out += "  tables " + std::to_string(l.first_table) + " to " + std::to_string(l.last_table) + ":";
        if (l.tables.empty()) out += " none left";
        for (std::size_t i = 0; i < l.tables.size(); ++i) {
            out += (i ? ", " : " ") + std::to_string(l.tables[i].id) + " (" + std::to_string(l.tables[i].rows) + " rows)";
        }
        // The layouts are worked out again because stored_listings keeps only the item count of
        // its own chart_tables call, not the reason a chart fails.
        if (const std::string why = chart_tables(*drawing, l).problem; !why.empty()) out += "\n  chart: not read, " + why;
        out += "\n  items: " + std::to_string(l.items);
        if (l.item_type == listed_holes) {
            // The range is the stored one; the count leaves out notes that sit in table cells, so
            // it can be smaller than the range suggests.
            out += ", labels: " + std::to_string(l.labels) + " (notes " + std::to_string(l.first_label) + " to " +
                   std::to_string(l.last_label) + ")";
        }
        out += "\n";
    }
    return out;
}

}  // namespace kel::host
