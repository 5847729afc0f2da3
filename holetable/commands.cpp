// What Create, Update and Delete share: the item kind, the yes/no prompt, collection by kind.
#include "commands.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include <kelmar/bindings.hpp>
#include <kelmar/menu.hpp>
#include <kelmar/messages.hpp>
#include <kelmar/wide_text.hpp>

#include "collection.h"
#include "naming.h"
#include "ordering.h"
#include "storage.h"

// The "List Type" menu uses this action too: its statuses are item kinds or -1, match neither
// branch and just end the menu without a message.
int32_t end_choice_menu(void* data, int32_t status) {
    if (status == 0) {
        show_message("USER Any further hole labels will be displayed in numerical format.");
    } else if (status == 1) {
        show_message("USER Any further hole lables will be displayed in alphanumeric format.");
    }
    return menu_end_with_status(data, status);
}

// The body's locals are destroyed before the 0 is returned, so a ListingArrays in it still frees
// its arrays.
int32_t run_guarded(int32_t (*body)()) {
    try {
        return body();
    } catch (...) {
        return 0;
    }
}

// The pointers are read through the references only now, so arrays created after the guard are
// freed as well. The listing and settings must be declared before the guard, to outlive it.
ListingArrays::~ListingArrays() {
    if (listing_.items != nullptr) KelArrayFree(&listing_.items);
    if (settings_.param_names != nullptr) KelArrayFree(&settings_.param_names);
}

int drawing_view_model_get(KelMdl drawing, KelView view, KelMdl* model) {
    int32_t id = 0;
    if (!drawing_view_id_get(drawing, view, &id)) return 0;
    *model = keldrw_get_view_model(drawing, id);
    return *model != nullptr ? 1 : 0;
}

kel_status ask_yes_no(const kel_wchar* message_file, const char* default_answer, int* answer) {
    for (;;) {
        // The host limits the answer to 3 characters; the buffer keeps its terminator whatever it writes.
        kel_wchar read[4] = {};
        const kel_status status = KelMessageStringRead(4, read);
        if (status == KEL_TK_MSG_USER_QUIT) return status;
        char text[32] = {};
        if (status == KEL_TK_NO_ERROR) {
            read[3] = 0;
            wide_to_narrow(text, sizeof text, read);
        } else {
            // Only a failed read takes the default. The default must itself start with Y or N:
            // otherwise a read that keeps failing would never end the loop.
            std::strncpy(text, default_answer, sizeof text - 1);
        }
        // The cast keeps a character with a negative value out of toupper, where it would be
        // undefined behaviour.
        const int first = std::toupper(static_cast<unsigned char>(text[0]));
        if (first == 'Y' || first == 'N') {
            *answer = first == 'Y' ? 1 : 0;
            return KEL_TK_NO_ERROR;
        }
        KelMessageDisplay(message_file, "USER Answer Y or N:");
    }
}

// Holes are sorted before they are named, so name_holes meets them in sorted order. An unknown
// kind returns 0 and leaves items as it was.
int32_t collect_order_and_name(HoleListing* listing) {
    switch (listing->item_type) {
        case kListHoles:
            collect_holes(listing);
            if (listing->items == nullptr) return -1;
            sort_holes(listing);
            name_holes(listing);
            break;
        case kListDatumAxes:
            collect_datum_axes(listing);
            if (listing->items == nullptr) return -1;
            sort_datum_axes(listing);
            break;
        case kListDatumPoints:
            collect_datum_points(listing);
            if (listing->items == nullptr) return -1;
            sort_datum_points(listing);
            break;
        default:
            return 0;
    }
    int32_t count = 0;
    if (KelArraySizeGet(listing->items, &count) != KEL_TK_NO_ERROR) return -1;
    return count;
}

void show_text_file(const char* file, const std::vector<std::string>& lines) {
    std::FILE* out = std::fopen(file, "w");
    if (out == nullptr) return;  // nothing to show; the host reports the missing file if asked
    for (const std::string& line : lines) std::fprintf(out, "%s\n", line.c_str());
    // Closed before the window is opened, so that the buffered lines are in the file when the host
    // reads it.
    std::fclose(out);
    KelName name;
    narrow_to_wide(name, KEL_NAME_SIZE, file);
    KelInfoWindowDisplay(name, nullptr, nullptr);
}
