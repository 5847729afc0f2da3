// What Delete and Export share: the listing of a table the drafter picked, shown highlighted.
#pragma once

#include <cstdint>
#include <vector>

#include <kelmar/host.h>

#include "stored_listings.h"

// A listing the drafter picked by one of its tables.
struct PickedListing {
    enum class Outcome { none, no_listing, found };
    Outcome outcome = Outcome::none;  // none: the pick was cancelled, or there is no current drawing
    KelMdl drawing = nullptr;
    ListingSurvey survey;
    StoredListing listing{};
    // The listing's own tables and those it and another record claim alike, in id order, so that a
    // listing whose table a damaged record names too can still be seen and handled.
    std::vector<int32_t> tables;
};

// Shows the prompt (a key of the message file) and takes the picked table. Its listing is the first
// whose range holds the table and that owns it, or claims it alike with another record: a damaged
// range that merely reaches another listing's table does not count. The listing's tables and, for
// holes, its labels are then highlighted.
PickedListing pick_listing(const char* prompt);
