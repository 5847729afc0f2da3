// Update: every stored listing rebuilt in place from the model as it is now.
#include <cstdint>
#include <vector>

#include "holetable/commands.h"
#include "holetable/csys_transform.h"
#include "holetable/hole_labels.h"
#include "holetable/listing_table.h"
#include "holetable/storage.h"
#include "holetable/stored_listings.h"
#include "runtime/bindings/bindings.h"

namespace {

// Rewrites the items into the listing's tables, max_rows items a table, the last taking the rest;
// answers the last table used.
int32_t refill(KelMdl drawing, const ListingSurvey& survey, const std::vector<int32_t>& tables,
               const HoleListing& listing, int32_t n) {
    const int32_t max_rows = listing.settings->max_rows;
    std::size_t current = 0;
    int32_t c = tables[current];
    int32_t r = survey.table_rows.at(c);
    int32_t w = 3;
    for (int32_t k = 0; k < n; ++k) {
        if (max_rows >= 0 && w > max_rows + 2 && current + 1 < tables.size()) {
            c = tables[++current];
            r = survey.table_rows.at(c);
            w = 3;
        }
        if (w <= r) {
            clear_row_cells(drawing, c, w);
            write_item_row(drawing, c, w, &listing, k);
            ++w;
        } else {
            append_item_row(drawing, c, &listing, k, &r);
            w = r + 1;
        }
    }
    const int32_t last_written = w - 1;
    for (; r > last_written; --r) {
        clear_row_cells(drawing, c, r);
        keldrw_delete_table_row(drawing, c, r, 0);
    }
    return c;
}

// Notes from `first_new` up were made by this Update, after every stored label: none is a label to
// remove, whatever a damaged range says.
void remove_labels(KelMdl drawing, const ListingSurvey& survey, const StoredListing& self, int32_t first_new) {
    for (int64_t id = self.first_label; id <= self.last_label && id < first_new; ++id) {
        const auto note = static_cast<int32_t>(id);
        if (label_of_listing(survey, self, note)) remove_hole_label(drawing, note);
    }
}

void remove_new_labels(KelMdl drawing, const HoleListing& listing) {
    int32_t count = 0;
    if (listing.items == nullptr || KelArraySizeGet(listing.items, &count) != KEL_TK_NO_ERROR) return;
    const auto* items = static_cast<const ListedItem*>(listing.items);
    for (int32_t k = 0; k < count; ++k)
        if (items[k].label_note >= 1) remove_hole_label(drawing, items[k].label_note);
}

void update_listing(KelMdl drawing, const ListingSurvey& survey, const StoredListing& self, int32_t* first_new) {
    ListingSettings settings{};
    HoleListing listing{};
    ListingArrays arrays(listing, settings);
    if (!listing_settings_read(drawing, self.number, &settings)) return;
    KelMdl model = nullptr;
    if (!drawing_view_model_get(drawing, self.view, &model)) return;
    if (KelModelitemInit(model, self.csys_id, KEL_ITEM_CSYS, &listing.csys) != KEL_TK_NO_ERROR) return;
    if (!check_csys_orientation(drawing, self.view, &listing.csys, listing.to_csys)) return;
    listing.model = model;
    listing.item_type = self.item_type;
    listing.settings = &settings;
    const int32_t n = collect_order_and_name(&listing);
    if (listing.items == nullptr) return;

    const std::vector<int32_t> tables = own_tables(survey, self);
    // Tables in the range that are not the listing's: its record is damaged, and nothing is touched.
    if (tables.empty() && tables_present(survey, self)) return;
    if (tables.empty()) {
        // Every table of the listing is gone: so is the listing, and then its labels.
        if (listing_delete(drawing, self.number) && self.item_type == kListHoles)
            remove_labels(drawing, survey, self, *first_new);
        return;
    }
    for (int32_t id : tables) write_view_name_cell(drawing, id, self.view);
    // The first note this Update made is the first table's view name, unless an earlier listing's was.
    const int32_t name_note = keldrw_get_table_cell_note_id(drawing, tables.front(), 1, 3);
    if (name_note > 0 && name_note < *first_new) *first_new = name_note;
    const int32_t last_used = refill(drawing, survey, tables, listing, n);
    for (int32_t id : tables) {
        if (id <= last_used) keldrw_display_table(drawing, id, 1);
    }
    if (self.item_type == kListHoles) place_hole_labels(drawing, self.view, &listing, n);
    // The old labels and the surplus tables go once the new record holds: a record the host did not
    // store still names them, so they stay, and the new labels, which no record names, go instead.
    if (!listing_record_write(drawing, self.number, self.view, &listing, tables.front(), last_used)) {
        if (self.item_type == kListHoles) remove_new_labels(drawing, listing);
        return;
    }
    if (self.item_type == kListHoles) remove_labels(drawing, survey, self, *first_new);
    for (int32_t id : tables) {
        if (id > last_used) keldrw_delete_table(drawing, id, 1);
    }
}

int32_t update_all() {
    KelMdl drawing = nullptr;
    if (KelMdlCurrentGet(&drawing) != KEL_TK_NO_ERROR || drawing == nullptr) return 1;
    const ListingSurvey survey = listings_survey(drawing);
    int32_t first_new = INT32_MAX;
    for (const StoredListing& self : survey.listings) update_listing(drawing, survey, self, &first_new);
    KelWindowRepaint(-1);
    return 1;
}
}  // namespace

int32_t update_command(void*, int32_t) {
    try {
        return update_all();
    } catch (...) {
        return 0;
    }
}
