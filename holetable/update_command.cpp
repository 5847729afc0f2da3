// Update: every stored listing rebuilt in place from the model as it is now.
#include <vector>

#include "holetable/commands.h"
#include "holetable/csys_transform.h"
#include "holetable/hole_labels.h"
#include "holetable/listing_table.h"
#include "holetable/storage.h"
#include "holetable/stored_listings.h"
#include "runtime/bindings/bindings.h"

namespace {

// A table of this listing that is still in the drawing: the user may have removed some, and ids that a
// damaged record shares with another listing are never this listing's.
// `rows` receives the row count the presence was judged by.
bool table_present(KelMdl drawing, const std::vector<StoredListing>& all, const StoredListing& self, int32_t id,
                   int32_t* rows = nullptr) {
    if (table_of_another(all, self.number, id)) return false;
    const int32_t count = keldrw_count_table_rows(drawing, id);
    if (rows != nullptr) *rows = count;
    return count >= 1;
}

// The first present table from `from` up to the listing's last, or last + 1 when there is none.
int32_t next_present_table(KelMdl drawing, const std::vector<StoredListing>& all, const StoredListing& self,
                           int32_t from, int32_t* rows = nullptr) {
    int32_t id = from;
    while (id <= self.last_table && !table_present(drawing, all, self, id, rows)) ++id;
    return id;
}

// Rewrites the items into the listing's present tables from `first` on, max_rows items a table, the
// last present table taking the rest; answers the last table used.
int32_t refill(KelMdl drawing, const std::vector<StoredListing>& all, const StoredListing& self,
               const HoleListing& listing, int32_t first, int32_t first_rows, int32_t n) {
    const int32_t max_rows = listing.settings->max_rows;
    // Row counts are those that found each table present: the host is not asked twice.
    int32_t c = first;
    int32_t r = first_rows;
    int32_t w = 3;
    for (int32_t k = 0; k < n; ++k) {
        if (max_rows >= 0 && w > max_rows + 2 && c < self.last_table) {
            int32_t rows = 0;
            const int32_t next = next_present_table(drawing, all, self, c + 1, &rows);
            if (next <= self.last_table) {
                c = next;
                r = rows;
                w = 3;
            }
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

void remove_labels(KelMdl drawing, const std::vector<StoredListing>& all, const StoredListing& self) {
    for (int64_t id = self.first_label; id <= self.last_label; ++id) {
        const auto note = static_cast<int32_t>(id);
        if (note >= 1 && !label_of_another(all, self.number, note)) remove_hole_label(drawing, note);
    }
}

void remove_new_labels(KelMdl drawing, const HoleListing& listing) {
    int32_t count = 0;
    if (listing.items == nullptr || KelArraySizeGet(listing.items, &count) != KEL_TK_NO_ERROR) return;
    const auto* items = static_cast<const ListedItem*>(listing.items);
    for (int32_t k = 0; k < count; ++k)
        if (items[k].label_note >= 1) remove_hole_label(drawing, items[k].label_note);
}

void update_listing(KelMdl drawing, const std::vector<StoredListing>& all, const StoredListing& self) {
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

    int32_t first_rows = 0;
    const int32_t first = next_present_table(drawing, all, self, self.first_table, &first_rows);
    if (first > self.last_table) {
        // Every table of the listing is gone: so is the listing, and then its labels.
        if (listing_delete(drawing, self.number) && self.item_type == kListHoles) remove_labels(drawing, all, self);
        return;
    }
    for (int32_t id = first; id <= self.last_table; ++id)
        if (table_present(drawing, all, self, id)) write_view_name_cell(drawing, id, self.view);
    const int32_t last_used = refill(drawing, all, self, listing, first, first_rows, n);
    for (int32_t id = first; id <= last_used; ++id)
        if (table_present(drawing, all, self, id)) keldrw_display_table(drawing, id, 1);
    if (self.item_type == kListHoles) place_hole_labels(drawing, self.view, &listing, n);
    // The old labels and the surplus tables go once the new record holds: a record the host did not
    // store still names them, so they stay, and the new labels, which no record names, go instead.
    if (!listing_record_write(drawing, self.number, self.view, &listing, first, last_used)) {
        if (self.item_type == kListHoles) remove_new_labels(drawing, listing);
        return;
    }
    if (self.item_type == kListHoles) remove_labels(drawing, all, self);
    for (int32_t id = last_used + 1; id <= self.last_table; ++id)
        if (table_present(drawing, all, self, id)) keldrw_delete_table(drawing, id, 1);
}

int32_t update_all() {
    KelMdl drawing = nullptr;
    if (KelMdlCurrentGet(&drawing) != KEL_TK_NO_ERROR || drawing == nullptr) return 1;
    const std::vector<StoredListing> all = stored_listings_read(drawing);
    for (const StoredListing& self : all) update_listing(drawing, all, self);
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
