// Delete: the listing of a picked table, shown highlighted and confirmed, with its tables, labels and
// stored record.
#include <string>
#include <vector>

#include <kelmar/bindings.hpp>
#include <kelmar/messages.hpp>

#include "commands.h"
#include "extras_store.h"
#include "hole_labels.h"
#include "listing_pick.h"
#include "storage.h"
#include "stored_listings.h"

namespace {

int32_t delete_listing() {
    const PickedListing pick = pick_listing("USER Select table to delete");
    if (pick.outcome != PickedListing::Outcome::found) return pick.outcome == PickedListing::Outcome::none ? 0 : 1;
    const KelMdl drawing = pick.drawing;
    const ListingSurvey& survey = pick.survey;
    const StoredListing& self = pick.listing;
    const std::vector<int32_t>& tables = pick.tables;

    show_message("USER Really delete listing? |||No");
    int answer = 0;
    if (ask_yes_no(message_file(), "no", &answer) == KEL_TK_MSG_USER_QUIT || answer == 0) {
        KelWindowRepaint(-1);
        return 0;
    }
    // The settings as stored, to store again should the listing stay.
    ListingSettings settings{};
    HoleListing unused{};
    ListingArrays arrays(unused, settings);
    const bool settings_read = listing_settings_read(drawing, self.number, &settings) != 0;
    // Kept names the host did not hand over may well be there: the listing stays whole.
    std::string kept_names;
    const KeptRead names = settings_read && settings.keep_names != 0 ? kept_names_text_read(drawing, self.number, &kept_names)
                                                                     : KeptRead::absent;
    if (names == KeptRead::failed) {
        KelWindowRepaint(-1);
        return 0;
    }
    const bool names_read = names == KeptRead::read;
    // The record goes first: a listing left stored would point at tables and labels that are gone.
    if (!listing_delete(drawing, self.number)) {
        KelWindowRepaint(-1);
        return 0;
    }
    // A table leaves its listing only with the table itself: from a table the host would not delete on,
    // the listing is stored again, its labels with it, and Delete can be asked again.
    for (int32_t id : tables) {
        if (keldrw_delete_table(drawing, id, 1) >= 0) continue;
        int32_t view_id = 0;
        drawing_view_id_get(drawing, self.view, &view_id);
        const int32_t fields[kRecordFields] = {0, view_id, self.csys_id, self.item_type, id, self.last_table,
                                                   self.first_label, self.last_label};
        if (settings_read) listing_settings_write(drawing, &settings, self.number);
        if (names_read) kept_names_text_write(drawing, self.number, kept_names);
        listing_record_fields_write(drawing, self.number, fields);
        KelWindowRepaint(-1);
        return 1;
    }
    for (int32_t id : own_labels(survey, self)) remove_hole_label(drawing, id);
    KelWindowRepaint(-1);
    return 1;
}
}  // namespace

int32_t delete_command(void*, int32_t) { return run_guarded(delete_listing); }
