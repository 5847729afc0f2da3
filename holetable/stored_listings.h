// The listings stored in a drawing, read once at the start of a command, and which tables and notes
// of the drawing are theirs.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include <kelmar/host.h>

struct StoredListing {
    int32_t number;
    KelView view;
    int32_t csys_id;
    int32_t item_type;
    int32_t first_table, last_table;
    int32_t first_label, last_label;
};

// Listing numbers are counted by "NL", which is outside input: a count past this is read only this far,
// and Create hands out no number past it.
constexpr int32_t kMaxListingNumbers = 10000;

// A count is looked past this far: a listing stored under one of the numbers after it damages it.
constexpr int32_t kCountLookAhead = 16;

// The highest listing number in use, found the same way by every command: the stored count when a
// Create can have written it and no listing is stored under the kCountLookAhead numbers after it;
// else, the count being damaged, the highest number any slot of a listing is stored under, up to
// kMaxListingNumbers. A damaged count may thus let Create hand out a number used before, whose slots
// are all gone.
int32_t listing_numbers_in_use(KelMdl drawing);

// Every listing whose record reads, in number order, from 1 to listing_numbers_in_use.
std::vector<StoredListing> stored_listings_read(KelMdl drawing);

// The stored ranges are outside input: a damaged record can name tables and notes of the drafter's or
// of other listings. The records alone decide what is whose, never what a cell holds. A table in a
// listing's range that no other record's range meets is that listing's, whatever columns or rows the
// drafter added or removed; where ranges meet (damage), a table goes to the tightest range that holds
// it and whose columns it has, and to none on a tie. A label range is trusted when it is bounded and holds no title or heading cell, and, where
// it meets another listing's label range, no table cell at all.
//
// A table is gone only when the host counts no row of it and the drawing's list of tables lacks it:
// a failed count of a table still listed leaves the listing unsure, to be passed over rather than lost.
struct ListingSurvey {
    std::vector<StoredListing> listings;
    // Table id -> number of the listing it belongs to, for the tables still in the drawing.
    std::map<int32_t, int32_t> table_owner;
    // Row and column counts of the present tables as surveyed: the host is not asked again, and cannot
    // answer otherwise the second time. A table the host could not count has none.
    std::map<int32_t, int32_t> table_rows;
    std::map<int32_t, int32_t> table_columns;
    // Tables that records of equally tight ranges claim alike: no listing's.
    std::set<int32_t> tied_tables;
    // Numbers of the listings whose range holds any table still in the drawing, theirs or not.
    std::set<int32_t> with_present_tables;
    // Numbers of the listings whose range holds a table the host could not count.
    std::set<int32_t> unsure;
    // Numbers of the hole listings whose label range is trusted.
    std::set<int32_t> sound_labels;
};
ListingSurvey listings_survey(KelMdl drawing);

// A table of the listing that is still in the drawing.
bool table_of_listing(const ListingSurvey& survey, const StoredListing& self, int32_t table);
// The listing's tables, in id order.
std::vector<int32_t> own_tables(const ListingSurvey& survey, const StoredListing& self);
// The tables in the listing's range that it and another record claim alike.
std::vector<int32_t> tied_tables(const ListingSurvey& survey, const StoredListing& self);
// Whether any table of the listing's range is still in the drawing, its own or not.
bool tables_present(const ListingSurvey& survey, const StoredListing& self);
// The notes of the listing's label range that are its labels: none when the range is not trusted.
std::vector<int32_t> own_labels(const ListingSurvey& survey, const StoredListing& self);
