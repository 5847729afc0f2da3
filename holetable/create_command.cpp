// Create: a new listing of one kind of item in a picked coordinate system, over as many tables as its
// maximum row count asks for, with hole labels, stored in the drawing.
#include <cstdint>

#include <kelmar/bindings.hpp>
#include <kelmar/menu.hpp>
#include <kelmar/messages.hpp>
#include <kelmar/wide_text.hpp>

#include "commands.h"
#include "csys_transform.h"
#include "extras_store.h"
#include "hole_labels.h"
#include "kept_names.h"
#include "listing_table.h"
#include "storage.h"
#include "stored_listings.h"

namespace {
// The kind of item the new listing holds (911, 931 or 926), or a negative status when the user left.
int32_t ask_item_type() {
    show_message("USER Select type of item to list");
    return menu_run("List Type", "listitemtype.mnu",
                    {
                        {"Holes", end_choice_menu, nullptr, kListHoles},
                        {"Datum Points", end_choice_menu, nullptr, kListDatumPoints},
                        {"Datum Axes", end_choice_menu, nullptr, kListDatumAxes},
                        {"List Type", end_choice_menu, nullptr, -1},
                    });
}

// Whether the view already carries the labels of a stored hole listing.
bool view_hosts_hole_labels(KelMdl drawing, KelView view) {
    int32_t picked = 0;
    if (!drawing_view_id_get(drawing, view, &picked)) return false;
    for (const StoredListing& l : stored_listings_read(drawing)) {
        int32_t id = 0;
        if (l.item_type == kListHoles && drawing_view_id_get(drawing, l.view, &id) && id == picked) return true;
    }
    return false;
}

enum class Pick { accepted, again, cancelled };

// One pick of the listing's coordinate system; on acceptance the view and the listing's csys and
// transform are set.
Pick pick_csys(KelMdl drawing, int32_t item_type, HoleListing* listing, KelView* view) {
    KelSelection* selections = nullptr;
    int32_t count = 0;
    if (KelSelect("csys", 1, nullptr, nullptr, nullptr, nullptr, &selections, &count) != KEL_TK_NO_ERROR ||
        count < 1 || selections == nullptr)
        return Pick::cancelled;
    KelSelection selection = selections[0];
    // A selection the host cannot tell about is no pick.
    KelAsmcomppath path{};
    KelSelectionAsmcomppathGet(selection, &path);
    if (path.comp_id_count > 0) {
        show_message("USER Please pick a csys in the root assembly");
        return Pick::again;
    }
    if (KelSelectionViewGet(selection, view) != KEL_TK_NO_ERROR) return Pick::cancelled;
    if (item_type == kListHoles && view_hosts_hole_labels(drawing, *view)) {
        show_message("USER One view may not host two sets of hole labels.");
        return Pick::again;
    }
    if (KelSelectionModelitemGet(selection, &listing->csys) != KEL_TK_NO_ERROR) return Pick::cancelled;
    if (!check_csys_orientation(drawing, *view, &listing->csys, listing->to_csys)) {
        KelName name{};
        KelModelitemNameGet(&listing->csys, name);
        name[KEL_NAME_SIZE - 1] = 0;
        show_message("USER Coord sys %0w has incorrect orientation. Select again", name);
        return Pick::again;
    }
    return Pick::accepted;
}

// Takes the tables and any labels of a Create that stores nothing out of the drawing again.
void remove_made(KelMdl drawing, const HoleListing& listing, int32_t first_table, int32_t last_table,
                 bool labels_placed) {
    for (int32_t id = first_table; id <= last_table; ++id) keldrw_delete_table(drawing, id, 1);
    int32_t count = 0;
    if (!labels_placed || listing.item_type != kListHoles || listing.items == nullptr || KelArraySizeGet(listing.items, &count) != KEL_TK_NO_ERROR) return;
    const auto* items = static_cast<const ListedItem*>(listing.items);
    for (int32_t k = 0; k < count; ++k)
        if (items[k].label_note >= 0) remove_hole_label(drawing, items[k].label_note);
}

// A listing that keeps names starts its record with the names Create gave; 1 when stored or not asked.
bool kept_names_store(KelMdl drawing, int32_t number, const HoleListing& listing) {
    if (listing.settings->keep_names == 0) return true;
    KeptNames kept;
    return kept_names_of(&listing, &kept) && kept_names_text_write(drawing, number, kept_names_format(kept));
}

// The number of a new listing: one above every number in use, or 0 when none is left that the
// readers reach.
int32_t new_listing_number(KelMdl drawing) {
    const int32_t in_use = listing_numbers_in_use(drawing);
    return in_use < kMaxListingNumbers ? in_use + 1 : 0;
}

bool pick_corner(double corner[3]) {
    int32_t button = 0;
    return KelMousePickGet(KEL_MOUSE_ANY_BUTTON, &button, corner) == KEL_TK_NO_ERROR;
}

int32_t create_listing() {
    KelMdl drawing = nullptr;
    if (KelMdlCurrentGet(&drawing) != KEL_TK_NO_ERROR || drawing == nullptr) return 0;
    ListingSettings settings{};
    HoleListing listing{};
    ListingArrays arrays(listing, settings);
    // Nothing stored leaves the defaults; settings the host could not hold are not for a new listing.
    listing_settings_read(drawing, 0, &settings);
    if (settings.param_names == nullptr) return 0;

    // A listing that could never be stored is not drawn: the user learns why before anything is asked.
    const int32_t number = new_listing_number(drawing);
    if (number < 1) {
        show_message("USER No listing number is left in this drawing.");
        return 0;
    }

    const int32_t item_type = ask_item_type();
    if (item_type < 0) return 0;

    show_message("USER Select coord sys datum for listing");
    KelView view = nullptr;
    for (Pick pick = Pick::again; pick != Pick::accepted;) {
        pick = pick_csys(drawing, item_type, &listing, &view);
        if (pick == Pick::cancelled) return 0;
    }
    listing.model = listing.csys.owner;
    listing.item_type = item_type;
    listing.settings = &settings;

    const int32_t n = collect_order_and_name(&listing);
    // A host that cannot hold the items has failed; the model may well have some.
    if (n < 0) return 0;
    if (n < 1) {
        show_message("USER No items found");
        return 1;
    }

    show_message("USER Select top left corner of table");
    double corner[3] = {};
    if (!pick_corner(corner)) return 0;
    int32_t table = 0;
    int32_t rows = 0;
    // A counted chart's tables and rows follow one layout, told once: the host asked again for the
    // parameter names might answer otherwise.
    const bool counted = chart_counted(&listing);
    chart_layout::Layout layout;
    if (counted) layout = created_layout(&listing);
    const chart_layout::Layout* counted_layout = counted ? &layout : nullptr;
    int32_t columns = 0;
    if (!create_listing_table(drawing, corner, &listing, &table, &rows, view, counted_layout, &columns)) return 0;
    const int32_t first_table = table;
    int32_t last_table = table;
    int32_t table_number = 1;
    if (!counted) layout = created_layout(&listing);
    // The parameter count is the host's answer each time it is asked: a table made while the host
    // did not give it has other columns than the rows written by the layout, and nothing is stored.
    const auto other_columns = [&] { return static_cast<std::size_t>(columns) != layout.columns.size(); };
    if (other_columns()) {
        remove_made(drawing, listing, first_table, last_table, false);
        return 0;
    }
    const ChartRows chart(&listing, n);
    for (int32_t k = 0; k < chart.count(); ++k) {
        if (settings.max_rows >= 0 && rows > settings.max_rows + 1) {
            keldrw_display_table(drawing, table, 1);
            ++table_number;
            show_message("USER Select top left corner for table %0d", &table_number);
            // Without a further table nothing is stored: the tables of this Create go again.
            if (!pick_corner(corner) ||
                !create_listing_table(drawing, corner, &listing, &table, &rows, view, counted_layout, &columns)) {
                remove_made(drawing, listing, first_table, last_table, false);
                return 1;
            }
            last_table = table;
            if (other_columns()) {
                remove_made(drawing, listing, first_table, last_table, false);
                return 1;
            }
        }
        chart.append(drawing, table, layout, k, &rows);
    }
    keldrw_display_table(drawing, table, 1);
    if (item_type == kListHoles) place_hole_labels(drawing, view, &listing, n);

    // A listing the drawing does not hold in full is never found again: what it made goes.
    if (!listing_settings_write(drawing, &settings, number) || !listing_count_set(drawing, number) ||
        !listing_record_write(drawing, number, view, &listing, first_table, last_table) ||
        !kept_names_store(drawing, number, listing)) {
        listing_delete(drawing, number);
        remove_made(drawing, listing, first_table, last_table, true);
    }
    return 1;
}
}  // namespace

int32_t create_command(void*, int32_t) { return run_guarded(create_listing); }
