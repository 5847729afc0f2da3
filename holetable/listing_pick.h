// What Delete and Export share: the listing of a table the drafter picked, and showing it highlighted.
#pragma once

#include <cstdint>
#include <vector>

#include <kelmar/host.h>

#include "stored_listings.h"

// The first listing whose range holds the picked table and that owns it, or that another record claims
// it with alike; null when none does. A damaged range that merely reaches another listing's table does
// not count.
const StoredListing* listing_of_picked_table(const ListingSurvey& survey, int32_t table);

// The tables that go with the listing, in id order: its own, and those that it and another record
// claim alike, so that a listing whose table a damaged record names too can still be seen and handled.
std::vector<int32_t> tables_of_picked_listing(const ListingSurvey& survey, const StoredListing& self);

// Highlights the tables and, for holes, the listing's labels, through a copy of the host's record of
// the pick with the item's type and id rewritten.
void highlight_listing(const std::vector<int32_t>& tables, const ListingSurvey& survey, const StoredListing& self,
                       const KelSelectRecord& picked);
