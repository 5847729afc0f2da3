// Delete: the listing of a picked table, shown highlighted and confirmed, with its tables, labels and
// stored record.
#include <vector>

#include "holetable/commands.h"
#include "holetable/hole_labels.h"
#include "holetable/messages.h"
#include "holetable/storage.h"
#include "holetable/stored_listings.h"
#include "runtime/bindings/bindings.h"

namespace {

bool table_of_listing(KelMdl drawing, const std::vector<StoredListing>& all, const StoredListing& self, int32_t id) {
    return !table_of_another(all, self.number, id) && keldrw_count_table_rows(drawing, id) >= 1;
}

bool label_of_listing(const std::vector<StoredListing>& all, const StoredListing& self, int32_t note) {
    return note >= 1 && !label_of_another(all, self.number, note);
}

// Highlights the listing's tables and, for holes, its labels, through a copy of the host's record with
// the item's type and id rewritten.
void highlight(KelMdl drawing, const std::vector<StoredListing>& all, const StoredListing& self,
               const KelSelectRecord& picked) {
    KelSelectRecord record = picked;
    record.following = 0;
    for (int32_t id = self.first_table; id <= self.last_table; ++id) {
        if (!table_of_listing(drawing, all, self, id)) continue;
        record.item_id = id;
        kel_show_select(&record, 1);
    }
    if (self.item_type != kListHoles) return;
    record.item_type = KEL_SELECT_NOTE;
    for (int64_t id = self.first_label; id <= self.last_label; ++id) {
        if (!label_of_listing(all, self, static_cast<int32_t>(id))) continue;
        record.item_id = static_cast<int32_t>(id);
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
    const std::vector<StoredListing> all = stored_listings_read(drawing);
    const StoredListing* found = nullptr;
    for (const StoredListing& l : all) {
        if (l.first_table <= picked.item_id && picked.item_id <= l.last_table) {
            found = &l;
            break;
        }
    }
    if (found == nullptr) return 1;
    const StoredListing& self = *found;

    highlight(drawing, all, self, picked);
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
    for (int32_t id = self.first_table; id <= self.last_table; ++id)
        if (table_of_listing(drawing, all, self, id)) keldrw_delete_table(drawing, id, 1);
    if (self.item_type == kListHoles) {
        for (int64_t id = self.first_label; id <= self.last_label; ++id)
            if (label_of_listing(all, self, static_cast<int32_t>(id))) remove_hole_label(drawing, static_cast<int32_t>(id));
    }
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
