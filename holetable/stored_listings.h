// The listings stored in a drawing, read once at the start of a command.
#pragma once

#include <cstdint>
#include <vector>

#include "kelmar/host.h"

struct StoredListing {
    int32_t number;
    KelView view;
    int32_t csys_id;
    int32_t item_type;
    int32_t first_table, last_table;
    int32_t first_label, last_label;
};

// Listing numbers are counted by "NL", which is outside input: a count past this is read only this far.
constexpr int32_t kMaxListingNumbers = 100000;

// Every listing whose record reads, in number order.
std::vector<StoredListing> stored_listings_read(KelMdl drawing);

// Whether a table id, or a note id, lies in the range of a stored listing other than `number`: such ids
// are never touched for `number`, whatever its own stored range says.
bool table_of_another(const std::vector<StoredListing>& all, int32_t number, int32_t table);
bool label_of_another(const std::vector<StoredListing>& all, int32_t number, int32_t note);
