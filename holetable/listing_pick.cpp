#include "listing_pick.h"

#include <algorithm>

#include <kelmar/bindings.hpp>

#include "listing.h"

const StoredListing* listing_of_picked_table(const ListingSurvey& survey, int32_t table) {
    const bool tied = survey.tied_tables.count(table) != 0;
    for (const StoredListing& l : survey.listings) {
        if (l.first_table <= table && table <= l.last_table && (tied || table_of_listing(survey, l, table))) {
            return &l;
        }
    }
    return nullptr;
}

std::vector<int32_t> tables_of_picked_listing(const ListingSurvey& survey, const StoredListing& self) {
    std::vector<int32_t> out = own_tables(survey, self);
    const std::vector<int32_t> shared = tied_tables(survey, self);
    out.insert(out.end(), shared.begin(), shared.end());
    std::sort(out.begin(), out.end());
    return out;
}

void highlight_listing(const std::vector<int32_t>& tables, const ListingSurvey& survey, const StoredListing& self,
                       const KelSelectRecord& picked) {
    KelSelectRecord record = picked;
    record.following = 0;
    for (int32_t id : tables) {
        record.item_id = id;
        kel_show_select(&record, 1);
    }
    if (self.item_type != kListHoles) return;
    record.item_type = KEL_SELECT_NOTE;
    for (int32_t id : own_labels(survey, self)) {
        record.item_id = id;
        kel_show_select(&record, 1);
    }
}
