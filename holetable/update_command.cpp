// Update: every stored listing rebuilt in place from the model as it is now.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <kelmar/bindings.hpp>
#include <kelmar/messages.hpp>

#include "commands.h"
#include "csys_transform.h"
#include "extras_store.h"
#include "hole_labels.h"
#include "kept_names.h"
#include "listing_table.h"
#include "storage.h"
#include "stored_listings.h"

namespace {

// Empties and deletes the rows of a table after the last one written.
void remove_rows_after(KelMdl drawing, int32_t table, int32_t last_written, int32_t& rows) {
    for (; rows > last_written; --rows) {
        clear_row_cells(drawing, table, rows);
        keldrw_delete_table_row(drawing, table, rows, 0);
    }
}

// Rewrites the chart's rows into the listing's tables, max_rows a table, the last taking the rest;
// answers the last table used. Every row after a table's heading row is an item row: rows a table has
// beyond its items go, in every table, a row the drafter added among them too, which would otherwise
// keep an item that the next table lists again.
int32_t refill(KelMdl drawing, const ListingSurvey& survey, const std::vector<int32_t>& tables,
               const std::vector<chart_layout::Layout>& layouts, const HoleListing& listing, int32_t items) {
    const int32_t max_rows = listing.settings->max_rows;
    const ChartRows chart(&listing, items);
    const int32_t n = chart.count();
    std::size_t current = 0;
    int32_t c = tables[current];
    int32_t r = survey.table_rows.at(c);
    int32_t w = layouts[current].first_item_row();
    for (int32_t k = 0; k < n; ++k) {
        if (max_rows >= 0 && w >= layouts[current].first_item_row() + max_rows && current + 1 < tables.size()) {
            remove_rows_after(drawing, c, w - 1, r);
            c = tables[++current];
            r = survey.table_rows.at(c);
            w = layouts[current].first_item_row();
        }
        if (w <= r) {
            clear_item_cells(drawing, c, w, layouts[current]);
            chart.write(drawing, c, w, layouts[current], k);
            ++w;
        } else {
            chart.append(drawing, c, layouts[current], k, &r);
            w = r + 1;
        }
    }
    remove_rows_after(drawing, c, w - 1, r);
    return c;
}

void remove_labels(KelMdl drawing, const ListingSurvey& survey, const StoredListing& self) {
    if (self.item_type != kListHoles) return;
    for (int32_t note : own_labels(survey, self)) remove_hole_label(drawing, note);
}

void remove_new_labels(KelMdl drawing, const HoleListing& listing) {
    int32_t count = 0;
    if (listing.items == nullptr || KelArraySizeGet(listing.items, &count) != KEL_TK_NO_ERROR) return;
    const auto* items = static_cast<const ListedItem*>(listing.items);
    for (int32_t k = 0; k < count; ++k)
        if (items[k].label_note >= 0) remove_hole_label(drawing, items[k].label_note);
}

// A listing whose items are collected and whose old labels are gone, waiting for its tables and new
// labels.
struct Rebuild {
    const StoredListing& self;
    ListingSettings settings{};
    HoleListing listing{};
    ListingArrays arrays{listing, settings};
    std::vector<int32_t> tables;
    std::vector<chart_layout::Layout> layouts;  // one per table
    int32_t items = 0;
    // Keep names: the record to store after the listing, and what changed since the last one.
    bool kept_ready = false;
    bool record_read = false;
    KeptNames kept;
    std::vector<ItemChange> changes;
    explicit Rebuild(const StoredListing& stored) : self(stored) {}
};

// Names the items as the listing's kept names say; without a record that reads, they keep the
// ordinary names, which the next record then keeps. False when the host did not answer: the names
// may well be there, and the listing waits for the next Update.
bool keep_names(KelMdl drawing, Rebuild& r) {
    std::string text;
    KeptNames record;
    const KeptRead read = kept_names_text_read(drawing, r.self.number, &text);
    if (read == KeptRead::failed) return false;
    r.record_read = read == KeptRead::read && kept_names_parse(text, r.listing.item_type, r.settings.naming, &record);
    if (r.record_read) {
        r.kept = kept_names_apply(record, &r.listing, &r.changes);
        r.kept_ready = true;
    } else {
        r.kept_ready = kept_names_of(&r.listing, &r.kept) != 0;
    }
    return true;
}

void store_kept_names(KelMdl drawing, const Rebuild& r) {
    if (r.settings.keep_names == 0) return;
    if (r.kept_ready) kept_names_text_write(drawing, r.self.number, kept_names_format(r.kept));
    const std::vector<std::string> report =
        change_report(r.self.number, r.listing.item_type, r.settings.decimals, r.record_read, r.changes);
    if (report.empty()) return;
    const std::string file = "listing-" + std::to_string(r.self.number) + "-changes.txt";
    show_text_file(file.c_str(), report);
}

// Reads, checks and collects one listing; answers it when it is to be rebuilt. A listing passed over
// is left as it is; one whose tables are all gone is forgotten, and its labels with it.
std::unique_ptr<Rebuild> prepare(KelMdl drawing, const ListingSurvey& survey, const StoredListing& self) {
    // A table the host could not count may well be there: the listing waits for the next Update.
    if (survey.unsure.count(self.number) != 0) return nullptr;
    auto r = std::make_unique<Rebuild>(self);
    if (!listing_settings_read(drawing, self.number, &r->settings)) return nullptr;
    KelMdl model = nullptr;
    if (!drawing_view_model_get(drawing, self.view, &model)) return nullptr;
    if (KelModelitemInit(model, self.csys_id, KEL_ITEM_CSYS, &r->listing.csys) != KEL_TK_NO_ERROR) return nullptr;
    if (!check_csys_orientation(drawing, self.view, &r->listing.csys, r->listing.to_csys)) return nullptr;
    r->listing.model = model;
    r->listing.item_type = self.item_type;
    r->listing.settings = &r->settings;
    r->items = collect_order_and_name(&r->listing);
    // A kind no Create makes lists nothing, and its listing is left as it is.
    if (r->items < 0 || r->listing.items == nullptr) return nullptr;

    if (r->settings.keep_names != 0 && !keep_names(drawing, *r)) return nullptr;

    r->tables = own_tables(survey, self);
    // Tables in the range that are not the listing's: its record is damaged, and nothing is touched.
    if (r->tables.empty() && tables_present(survey, self)) return nullptr;
    if (r->tables.empty()) {
        // Every table of the listing is gone: so is the listing, and then its labels.
        if (listing_delete(drawing, self.number)) remove_labels(drawing, survey, self);
        return nullptr;
    }
    // Each table is rewritten by its own layout, told before anything is written. A table whose layout
    // cannot be told would take values under other values' headings: the listing is left as it is,
    // and the drafter told; a cell the host could not read leaves it for the next Update.
    const std::vector<std::u16string> headings = listing_headings(&r->listing);
    for (int32_t id : r->tables) {
        chart_layout::Layout layout;
        if (!table_layout_read(drawing, id, survey.table_rows.at(id), survey.table_columns.at(id), headings, &layout))
            return nullptr;
        if (!layout.told) {
            int32_t number = self.number;
            int32_t table = id;
            show_message("USER Listing %0d not updated: the headings of its table %0d cannot be told.", &number,
                         &table);
            return nullptr;
        }
        r->layouts.push_back(layout);
    }
    remove_labels(drawing, survey, self);
    return r;
}

void rebuild(KelMdl drawing, const ListingSurvey& survey, Rebuild& r) {
    const StoredListing& self = r.self;
    for (std::size_t t = 0; t < r.tables.size(); ++t) write_view_name_cell(drawing, r.tables[t], r.layouts[t], self.view);
    const int32_t last_used = refill(drawing, survey, r.tables, r.layouts, r.listing, r.items);
    for (int32_t id : r.tables) {
        if (id <= last_used) keldrw_display_table(drawing, id, 1);
    }
    if (self.item_type == kListHoles) place_hole_labels(drawing, self.view, &r.listing, r.items);
    // A record the host did not store still names the old tables: they stay for the next Update, and
    // the new labels, which no record names, go.
    if (!listing_record_write(drawing, self.number, self.view, &r.listing, r.tables.front(), last_used)) {
        if (self.item_type == kListHoles) remove_new_labels(drawing, r.listing);
        return;
    }
    // A table leaves the record only with the table itself: one the host would not delete stays the
    // listing's, emptied of the items the tables before it now hold, and goes at the next Update.
    store_kept_names(drawing, r);
    int32_t kept = last_used;
    for (std::size_t t = 0; t < r.tables.size(); ++t) {
        const int32_t id = r.tables[t];
        if (id <= last_used || keldrw_delete_table(drawing, id, 1) >= 0) continue;
        int32_t rows = survey.table_rows.at(id);
        remove_rows_after(drawing, id, r.layouts[t].heading_row, rows);
        kept = id;
    }
    if (kept != last_used) listing_record_write(drawing, self.number, self.view, &r.listing, r.tables.front(), kept);
}

int32_t update_all() {
    KelMdl drawing = nullptr;
    if (KelMdlCurrentGet(&drawing) != KEL_TK_NO_ERROR || drawing == nullptr) return 1;
    const ListingSurvey survey = listings_survey(drawing);
    // Every old label goes before any listing makes a note: a damaged range can then reach no note
    // this Update made, whatever ids the host gives new notes or keeps for rewritten cells.
    std::vector<std::unique_ptr<Rebuild>> rebuilds;
    for (const StoredListing& self : survey.listings)
        if (auto r = prepare(drawing, survey, self)) rebuilds.push_back(std::move(r));
    for (auto& r : rebuilds) rebuild(drawing, survey, *r);
    // The repaint is the last call: every listing's arrays go back to the host before it.
    rebuilds.clear();
    KelWindowRepaint(-1);
    return 1;
}
}  // namespace

int32_t update_command(void*, int32_t) { return run_guarded(update_all); }
