/*
 * Turns a picked drawing table into the stored listing it belongs to and highlights that listing.
 * pick_listing asks the host for one table, surveys the current drawing, finds the first listing
 * that may claim the table, gathers its tables and has them shown. A cancelled pick or an absent
 * drawing returns before any survey is made.
 */
#include "listing_pick.h"

#include <algorithm>

#include <kelmar/bindings.hpp>
#include <kelmar/messages.hpp>

#include "listing.h"

namespace {

const StoredListing* listing_of_picked_table(const ListingSurvey& survey, int32_t table) {
    const bool tied = survey.tied_tables.count(table) != 0;
    for (const StoredListing& l : survey.listings) {
        // Lying in the range is not enough: table 7 in a range of 5 to 9 counts only if it is tied
        // or the survey gives it to this listing.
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
    // Joining the two lists breaks the order: {4, 9} and {6} must come out as {4, 6, 9}.
    std::sort(out.begin(), out.end());
    return out;
}

// Through a copy of the host's record of the pick, with the item's type and id rewritten.
void highlight_listing(const std::vector<int32_t>& tables, const ListingSurvey& survey, const StoredListing& self,
                       const KelSelectRecord& picked) {
    KelSelectRecord record = picked;
    record.following = 0;
    for (int32_t id : tables) {
        record.item_id = id;
        kel_show_select(&record, 1);
    }
    if (self.item_type != kListHoles) return;
    // The same record is reused, so the tables must be shown before its type changes to note.
    record.item_type = KEL_SELECT_NOTE;
    for (int32_t id : own_labels(survey, self)) {
        record.item_id = id;
        kel_show_select(&record, 1);
    }
}

}  // namespace

PickedListing pick_listing(const char* prompt) {
    PickedListing out;
    show_message(prompt);
    KelSelectRecord* records = nullptr;
    if (kel_select("dwg_table", 1, &records, 0, 0) < 1 || records == nullptr) return out;
    const KelSelectRecord picked = records[0];
    if (KelMdlCurrentGet(&out.drawing) != KEL_TK_NO_ERROR || out.drawing == nullptr) return out;
    out.survey = listings_survey(out.drawing);
    const StoredListing* found = listing_of_picked_table(out.survey, picked.item_id);
    if (found == nullptr) {
        out.outcome = PickedListing::Outcome::no_listing;
        return out;
    }
    out.outcome = PickedListing::Outcome::found;
    out.listing = *found;
    out.tables = tables_of_picked_listing(out.survey, out.listing);
    highlight_listing(out.tables, out.survey, out.listing, picked);
    return out;
}
