// Names that survive an Update: the record of what each name was given to, and the naming of a
// listing's items from it.
//
// The record, a narrow text of lines each ended by a newline (stored wide, converted in the current
// language):
//   KEPT 1 <item type> <naming>
//   G <diameter> <highest number>                                   one per group, group 0 first
//   I <feature id> <geom id> <group> <number> <diameter> <x> <y> <z> <name>   one per item
// Hole listings have one group per letter (one group, 0, for numerical naming), each holding the
// diameter it was opened for and the highest number it ever gave, so that no name is given twice.
// A hole's name is its group and number; the <name> text only makes the record readable. Datum
// points and axes are named by the model: group and number are 0, and the name is the rest of the
// line. Coordinates are in listing coordinates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "listing.h"

struct KeptItem {
    int32_t feature = 0;
    int32_t geom = 0;
    int32_t group = 0;
    int32_t number = 0;
    double diameter = 0.0;
    double position[3] = {0.0, 0.0, 0.0};
    std::string name;
};

struct KeptGroup {
    double diameter = 0.0;
    int32_t highest = 0;
};

struct KeptNames {
    int32_t item_type = 0;
    int32_t naming = 0;
    std::vector<KeptGroup> groups;
    std::vector<KeptItem> items;
};

std::string kept_names_format(const KeptNames& record);
// The record of a text that is outside input: 1 when every line reads and the record is whole (item
// type and naming as given, every hole's group and number given by its group, no item or name twice,
// no more items than a listing labels); else 0, and *out is not to be used.
int kept_names_parse(const std::string& text, int32_t item_type, int32_t naming, KeptNames* out);

// The record of items named the ordinary way (at Create, or when no record reads); 0 when a name does
// not read back as a group and number.
int kept_names_of(const HoleListing* listing, KeptNames* out);

// What an Update changed in a listing that keeps names.
struct ItemChange {
    enum class Kind { added, removed, moved, resized } kind;
    std::string name;       // the name now; for a removed item, the name it had
    std::string old_name;   // a resized hole's name before
    double old_position[3] = {0.0, 0.0, 0.0};
    double new_position[3] = {0.0, 0.0, 0.0};
    double old_diameter = 0.0;
    double new_diameter = 0.0;
};

// Names the listing's items from the record (kept by feature and geometry item; a new item, or a hole
// whose diameter changed, takes the next name its group never gave), answers the record to store
// next and lists the changes. Positions count as moved when they differ in the listing's decimals.
KeptNames kept_names_apply(const KeptNames& record, HoleListing* listing, std::vector<ItemChange>* changes);

// The change report of listing n: its lines, none when nothing changed and the record was read.
std::vector<std::string> change_report(int32_t n, int32_t item_type, int32_t decimals, bool record_read,
                                       const std::vector<ItemChange>& changes);
