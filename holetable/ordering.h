// The order of a listing's items: row k of the tables is item k.
#pragma once

#include <cstdint>

#include "listing.h"

// Each sorts listing->items by the comparator that the item kind and the settings' sort order choose;
// 1 always.
int sort_holes(HoleListing* listing);
int sort_datum_points(HoleListing* listing);
int sort_datum_axes(HoleListing* listing);

// Comparators: negative when a comes first, positive when b does, 0 when equal. Numeric keys that differ
// by at most the listing tolerance are equal, so these orders are not transitive.
int compare_by_diameter_x_y(const ListedItem* a, const ListedItem* b);
int compare_by_x_y_diameter(const ListedItem* a, const ListedItem* b);
int compare_by_y_x_diameter(const ListedItem* a, const ListedItem* b);
int compare_by_x_y(const ListedItem* a, const ListedItem* b);
int compare_by_y_x(const ListedItem* a, const ListedItem* b);
int compare_by_name(const ListedItem* a, const ListedItem* b);

using ItemComparator = int (*)(const ListedItem*, const ListedItem*);

// The comparator of an item kind (kListHoles, kListDatumPoints, kListDatumAxes) and sort order.
ItemComparator item_comparator(int32_t item_type, int32_t sort_order);

// Sorts count items in place. Whatever the comparator answers, the result is a permutation of the
// items: a comparison that is not transitive only leaves their relative order open.
void sort_items(ListedItem* items, int32_t count, ItemComparator compare);
