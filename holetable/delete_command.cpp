// Delete: the listing of a picked table, shown highlighted and confirmed, with its tables, labels and
// stored record.
#include <algorithm>
#include <vector>

#include <kelmar/bindings.hpp>
#include <kelmar/messages.hpp>

#include "commands.h"
#include "hole_labels.h"
#include "storage.h"
#include "stored_listings.h"

namespace {

// The tables that go with the listing: its own, and those that it and another record claim alike, so
// that a listing whose table a damaged record names too can still be seen and removed.
std::vector<int32_t> tables_to_delete(const ListingSurvey& survey, const StoredListing& self) {
    std::vector<int32_t> out = own_tables(survey, self);
    const std::vector<int32_t> shared = tied_tables(survey, self);
    out.insert(out.end(), shared.begin(), shared.end());
    std::sort(out.begin(), out.end());
    return out;
}

// Highlights the listing's tables and, for holes, its labels, through a copy of the host's record with
// the item's type and id rewritten.
void highlight(const std::vector<int32_t>& tables, const ListingSurvey& survey, const StoredListing& self,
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

int32_t delete_listing() {
    show_message("USER Select table to delete");
    KelSelectRecord* records = nullptr;
    if (kel_select("dwg_table", 1, &records, 0, 0) < 1 || records == nullptr) return 0;
    const KelSelectRecord picked = records[0];

    KelMdl drawing = nullptr;
    if (KelMdlCurrentGet(&drawing) != KEL_TK_NO_ERROR || drawing == nullptr) return 0;
    const ListingSurvey survey = listings_survey(drawing);
    // The first listing whose range holds the picked table and that owns it, or that another record
    // claims it with alike: a damaged range that merely reaches another listing's table does not count.
    const bool tied = survey.tied_tables.count(picked.item_id) != 0;
    const StoredListing* found = nullptr;
    for (const StoredListing& l : survey.listings) {
        if (l.first_table <= picked.item_id && picked.item_id <= l.last_table &&
            (tied || table_of_listing(survey, l, picked.item_id))) {
            found = &l;
            break;
        }
    }
    if (found == nullptr) return 1;
    const StoredListing& self = *found;
    const std::vector<int32_t> tables = tables_to_delete(survey, self);

    highlight(tables, survey, self, picked);
    show_message("USER Really delete listing? |||No");
    int answer = 0;
    if (ask_yes_no(message_file(), "no", &answer) == KEL_TK_MSG_USER_QUIT || answer == 0) {
        KelWindowRepaint(-1);
        return 0;
    }
    // The record goes first: a listing left stored would point at tables and labels that are gone.
    if (!listing_delete(drawing, self.number)) {
        KelWindowRepaint(-1);
        return 0;
    }
    for (int32_t id : tables) keldrw_delete_table(drawing, id, 1);
    for (int32_t id : own_labels(survey, self)) remove_hole_label(drawing, id);
    KelWindowRepaint(-1);
    return 1;
}
}  // namespace

int32_t delete_command(void*, int32_t) {
    try {
        return delete_listing();
    } catch (...) {
        return 0;
    }
}
