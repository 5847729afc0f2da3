#include "holetable/stored_listings.h"

#include <algorithm>

#include "holetable/storage.h"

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

bool table_of_another(const std::vector<StoredListing>& all, int32_t number, int32_t table) {
    return std::any_of(all.begin(), all.end(), [&](const StoredListing& l) {
        return l.number != number && l.first_table <= table && table <= l.last_table;
    });
}

bool label_of_another(const std::vector<StoredListing>& all, int32_t number, int32_t note) {
    return std::any_of(all.begin(), all.end(), [&](const StoredListing& l) {
        return l.number != number && l.first_label <= note && note <= l.last_label;
    });
}
