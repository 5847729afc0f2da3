#include "holetable/stored_listings.h"

#include <algorithm>
#include <tuple>

#include "holetable/commands.h"
#include "holetable/listing_table.h"
#include "holetable/storage.h"
#include "runtime/bindings/bindings.h"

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

// A table as the drawing shows it.
struct TableLook {
    int32_t rows = 0;
    int32_t columns = 0;
    bool corner_empty = false;  // row 1, column 1: a listing's title row leaves it empty
    int32_t highest_note = 0;   // of its cells
};

TableLook look_at(KelMdl drawing, int32_t id, std::vector<int32_t>* cell_notes) {
    TableLook t;
    t.rows = keldrw_count_table_rows(drawing, id);
    if (t.rows < 1) return t;
    t.columns = keldrw_count_table_cols(drawing, id);
    t.corner_empty = keldrw_get_table_cell_note_id(drawing, id, 1, 1) <= 0;
    for (int32_t r = 1; r <= t.rows; ++r) {
        for (int32_t c = 1; c <= t.columns; ++c) {
            const int32_t note = keldrw_get_table_cell_note_id(drawing, id, r, c);
            if (note <= 0) continue;
            cell_notes->push_back(note);
            t.highest_note = std::max(t.highest_note, note);
        }
    }
    return t;
}

bool has_labels(const StoredListing& l) { return l.item_type == kListHoles && l.first_label <= l.last_label && l.last_label > 0; }

// The columns a listing's tables have: fixed by its kind, one more per parameter of its settings.
int32_t listing_columns(KelMdl drawing, const StoredListing& l) {
    ListingSettings settings{};
    HoleListing listing{};
    ListingArrays arrays(listing, settings);
    listing_settings_read(drawing, l.number, &settings);
    return fixed_columns(l.item_type) + parameter_count(&settings);
}

bool contains(const std::vector<int32_t>& list, int32_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

ListingSurvey listings_survey(KelMdl drawing) {
    ListingSurvey survey;
    survey.listings = stored_listings_read(drawing);
    std::map<int32_t, TableLook> looks;
    std::vector<int32_t> cell_notes;
    std::vector<int32_t> columns;
    for (const StoredListing& l : survey.listings) {
        columns.push_back(listing_columns(drawing, l));
        bool present = false;
        for (int64_t id = l.first_table; id <= l.last_table; ++id) {
            const auto table = static_cast<int32_t>(id);
            auto it = looks.find(table);
            if (it == looks.end()) it = looks.emplace(table, look_at(drawing, table, &cell_notes)).first;
            present = present || it->second.rows >= 1;
        }
        if (present) survey.with_present_tables.push_back(l.number);
    }
    std::sort(cell_notes.begin(), cell_notes.end());

    auto shaped_as = [&](std::size_t k, const TableLook& t) {
        return t.rows >= 1 && t.corner_empty && t.columns == columns[k];
    };
    // A listing's labels are made after the cells of its tables, one after another: a label range that
    // holds a cell, or that starts below a cell of a table it would own, is damaged.
    for (std::size_t k = 0; k < survey.listings.size(); ++k) {
        const StoredListing& l = survey.listings[k];
        if (!has_labels(l)) continue;
        auto cell = std::lower_bound(cell_notes.begin(), cell_notes.end(), l.first_label);
        bool sound = cell == cell_notes.end() || *cell > l.last_label;
        for (int64_t id = l.first_table; sound && id <= l.last_table; ++id) {
            const TableLook& t = looks[static_cast<int32_t>(id)];
            if (shaped_as(k, t) && t.highest_note >= l.first_label) sound = false;
        }
        if (sound) survey.sound_labels.insert(l.number);
    }

    // A table claimed by several ranges goes to the tightest range, then to a hole listing whose labels
    // came after its cells, then to the lowest number. A hole listing whose labels did not come after
    // the table's cells never made it.
    for (const auto& [id, t] : looks) {
        const StoredListing* owner = nullptr;
        std::tuple<int64_t, int, int32_t> best{};
        for (std::size_t k = 0; k < survey.listings.size(); ++k) {
            const StoredListing& l = survey.listings[k];
            if (id < l.first_table || id > l.last_table || !shaped_as(k, t)) continue;
            const bool vouched = survey.sound_labels.count(l.number) != 0 && t.highest_note < l.first_label;
            if (has_labels(l) && !vouched) continue;
            const std::tuple<int64_t, int, int32_t> rank{int64_t{l.last_table} - l.first_table, vouched ? 0 : 1,
                                                         l.number};
            if (owner == nullptr || rank < best) {
                owner = &l;
                best = rank;
            }
        }
        if (owner != nullptr) {
            survey.table_owner[id] = owner->number;
            survey.table_rows[id] = t.rows;
        }
    }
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
    return contains(survey.with_present_tables, self.number);
}

bool label_of_listing(const ListingSurvey& survey, const StoredListing& self, int32_t note) {
    if (note < 1 || survey.sound_labels.count(self.number) == 0) return false;
    return std::none_of(survey.listings.begin(), survey.listings.end(), [&](const StoredListing& l) {
        return l.number != self.number && l.first_label <= note && note <= l.last_label &&
               survey.sound_labels.count(l.number) != 0;
    });
}
