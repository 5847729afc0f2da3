// Collection of the listed items of a solid, positions already in listing coordinates.
#pragma once

#include "listing.h"

// Each creates listing->items anew (a host array the caller releases) and appends one item per
// qualifying hole, datum point or datum axis in the host's visit order; an item the host cannot
// describe, or whose values a host call fails to give, is skipped. 1, or 0 (items null) when the host array cannot be created.
int collect_holes(HoleListing* listing);
int collect_datum_points(HoleListing* listing);
int collect_datum_axes(HoleListing* listing);

// Steps of the hole collection.
// The hole's definition from its element tree: feature, placement surface, diameter, axis point and
// its position through `transform`. 0 for a hole that is not of hole type 16, has no usable placement,
// axis or diameter, or whose element values the host cannot give in the expected type.
int read_hole_feature(const KelModelitem* feature, const double (*transform)[4], ListedItem* item);
// 1 when the placement surface's normal faces +Z of the listing system (components exactly at the
// tolerance pass).
int placement_faces_csys_z(const double (*transform)[4], const ListedItem* item);
// param_present[i] = 1 when the item's feature has a parameter named like the settings' i-th column.
void mark_present_parameters(const HoleListing* listing, ListedItem* item);

// The item's name, terminated within the buffer whatever the host wrote; 0, and the name empty, when
// the host gives none. An item without a name is still listed.
int item_name_get(const KelModelitem* item, KelName name);
