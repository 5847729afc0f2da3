#include "stored_listings.h"

#include <algorithm>

#include <kelmar/bindings.hpp>

#include "commands.h"
#include "listing_table.h"
#include "storage.h"

std::vector<StoredListing> stored_listings_read(KelMdl drawing) {
    std::vector<StoredListing> out;
    int32_t count = 0;
    listing_count_get(drawing, &count);
    count = std::min(count, kMaxListingNumbers);
    for (int32_t n = 1; n <= count; ++n) {
        StoredListing l{};
        l.number = n;
        if (listing_record_read(drawing, n, &l.view, &l.csys_id, &l.item_type, &l.first_table, &l.last_table,
                                &l.first_label, &l.last_label))
            out.push_back(l);
    }
    return out;
}

namespace {

// A table as the drawing shows it: its size, and the notes of its title and heading rows.
struct TableLook {
    int32_t rows = 0;
    int32_t columns = 0;
    std::vector<int32_t> heading_notes;
};

TableLook look_at(KelMdl drawing, int32_t id) {
    TableLook t;
    t.rows = keldrw_count_table_rows(drawing, id);
    if (t.rows < 1) return t;
    t.columns = keldrw_count_table_cols(drawing, id);
    for (int32_t r = 1; r <= std::min(t.rows, 2); ++r) {
        for (int32_t c = 1; c <= t.columns; ++c) {
            const int32_t note = keldrw_get_table_cell_note_id(drawing, id, r, c);
            if (note >= 0) t.heading_notes.push_back(note);
        }
    }
    return t;
}

bool has_labels(const StoredListing& l) {
    return l.item_type == kListHoles && !label_range_empty(l.first_label, l.last_label);
}

int64_t table_span(const StoredListing& l) { return int64_t{l.last_table} - l.first_table; }
int64_t label_span(const StoredListing& l) { return int64_t{l.last_label} - l.first_label; }

// The columns a listing's tables have: fixed by its kind, one more per parameter of its settings.
int32_t listing_columns(KelMdl drawing, const StoredListing& l) {
    ListingSettings settings{};
    HoleListing listing{};
    ListingArrays arrays(listing, settings);
    listing_settings_read(drawing, l.number, &settings);
    return fixed_columns(l.item_type) + parameter_count(&settings);
}

// A table goes to the listing of the tightest range that holds it and whose columns it has; two
// listings of equally tight ranges can each be the damaged one, so it goes to neither.
const StoredListing* table_owner_of(const ListingSurvey& survey, const std::vector<int32_t>& columns, int32_t id,
                                    const TableLook& t) {
    const StoredListing* owner = nullptr;
    bool tied = false;
    for (std::size_t k = 0; k < survey.listings.size(); ++k) {
        const StoredListing& l = survey.listings[k];
        if (id < l.first_table || id > l.last_table || t.columns != columns[k]) continue;
        if (owner == nullptr || table_span(l) < table_span(*owner)) {
            owner = &l;
            tied = false;
        } else if (table_span(l) == table_span(*owner)) {
            tied = true;
        }
    }
    return tied ? nullptr : owner;
}

// A label range is trusted when it is bounded, holds no title or heading cell of a listed table, and is
// strictly tighter than every other label range it meets: of two that meet, the wider reaches into
// the other's. A range that two records hold exactly is trusted for both: either may be the damaged
// one, and labels taken from the other are placed again by its next Update, while labels left in
// no range would stay for good.
bool labels_trusted(const ListingSurvey& survey, const StoredListing& self, const std::vector<int32_t>& headings) {
    if (!has_labels(self) || !label_range_sound(self.first_label, self.last_label)) return false;
    auto cell = std::lower_bound(headings.begin(), headings.end(), self.first_label);
    if (cell != headings.end() && *cell <= self.last_label) return false;
    return std::none_of(survey.listings.begin(), survey.listings.end(), [&](const StoredListing& l) {
        const bool meet = l.number != self.number && has_labels(l) && l.first_label <= self.last_label &&
                          self.first_label <= l.last_label;
        const bool same = l.first_label == self.first_label && l.last_label == self.last_label;
        return meet && !same && label_span(l) <= label_span(self);
    });
}

}  // namespace

ListingSurvey listings_survey(KelMdl drawing) {
    ListingSurvey survey;
    survey.listings = stored_listings_read(drawing);
    std::map<int32_t, TableLook> looks;
    std::vector<int32_t> columns;
    std::vector<int32_t> headings;
    for (const StoredListing& l : survey.listings) {
        columns.push_back(listing_columns(drawing, l));
        for (int64_t id = l.first_table; id <= l.last_table; ++id) {
            const auto table = static_cast<int32_t>(id);
            auto it = looks.find(table);
            if (it == looks.end()) {
                it = looks.emplace(table, look_at(drawing, table)).first;
                headings.insert(headings.end(), it->second.heading_notes.begin(), it->second.heading_notes.end());
            }
            if (it->second.rows >= 1) survey.with_present_tables.insert(l.number);
        }
    }
    std::sort(headings.begin(), headings.end());

    for (const auto& [id, t] : looks) {
        if (t.rows < 1) continue;
        if (const StoredListing* owner = table_owner_of(survey, columns, id, t)) {
            survey.table_owner[id] = owner->number;
            survey.table_rows[id] = t.rows;
        }
    }
    for (const StoredListing& l : survey.listings)
        if (labels_trusted(survey, l, headings)) survey.sound_labels.insert(l.number);
    return survey;
}

bool table_of_listing(const ListingSurvey& survey, const StoredListing& self, int32_t table) {
    auto it = survey.table_owner.find(table);
    return it != survey.table_owner.end() && it->second == self.number;
}

std::vector<int32_t> own_tables(const ListingSurvey& survey, const StoredListing& self) {
    std::vector<int32_t> out;
    for (auto it = survey.table_owner.lower_bound(self.first_table);
         it != survey.table_owner.end() && it->first <= self.last_table; ++it)
        if (it->second == self.number) out.push_back(it->first);
    return out;
}

bool tables_present(const ListingSurvey& survey, const StoredListing& self) {
    return survey.with_present_tables.count(self.number) != 0;
}

std::vector<int32_t> own_labels(const ListingSurvey& survey, const StoredListing& self) {
    std::vector<int32_t> out;
    if (survey.sound_labels.count(self.number) == 0) return out;
    for (int64_t id = self.first_label; id <= self.last_label; ++id) out.push_back(static_cast<int32_t>(id));
    return out;
}
