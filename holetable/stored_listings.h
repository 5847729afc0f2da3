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

// Every listing whose record reads, in number order.
std::vector<StoredListing> stored_listings_read(KelMdl drawing);

// The stored ranges are outside input: a damaged record can name tables and notes of the drafter's or
// of other listings. The records alone decide what is whose, never what a cell holds: a table is a
// listing's when the tightest range that holds it is the listing's and it has the listing's columns; a
// label range is trusted when it is bounded, holds no title or heading cell, and no other listing's
// range is at least as tight where the two meet.
struct ListingSurvey {
    std::vector<StoredListing> listings;
    // Table id -> number of the listing it belongs to.
    std::map<int32_t, int32_t> table_owner;
    // Row count of each of those tables as surveyed: the host is not asked again, and cannot answer
    // otherwise the second time.
    std::map<int32_t, int32_t> table_rows;
    // Numbers of the listings whose range holds any present table, theirs or not.
    std::set<int32_t> with_present_tables;
    // Numbers of the hole listings whose label range is trusted.
    std::set<int32_t> sound_labels;
};
ListingSurvey listings_survey(KelMdl drawing);

// A table of the listing that is still in the drawing.
bool table_of_listing(const ListingSurvey& survey, const StoredListing& self, int32_t table);
// The listing's tables, in id order.
std::vector<int32_t> own_tables(const ListingSurvey& survey, const StoredListing& self);
// Whether any table of the listing's range is still in the drawing, its own or not.
bool tables_present(const ListingSurvey& survey, const StoredListing& self);
// The notes of the listing's label range that are its labels: none when the range is not trusted.
std::vector<int32_t> own_labels(const ListingSurvey& survey, const StoredListing& self);
