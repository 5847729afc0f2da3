// Hole names: numbers, or a letter group and a number within the group.
#pragma once

#include <cstddef>
#include <cstdint>

#include "listing.h"

// Names every item of a hole listing in its current order, as the settings' naming and sort order say;
// 1 always.
int name_holes(HoleListing* listing);

// How a coordinate-order run finds the latest earlier hole of the same diameter: through an index of
// the run's diameters, or by reading all earlier ones (the reference, and what a run falls back to
// when there is no memory for the index).
enum class DiameterSearch { indexed, every_earlier };

// The naming of count items; naming 0 numerical, other alphanumeric.
void name_items(ListedItem* items, int32_t count, int32_t naming, int32_t sort_order,
                DiameterSearch search = DiameterSearch::indexed);

// The text of group g (from 0) and number n: "A1", "Z3", "AA1", "ZZ1", ...
void alphanumeric_name_text(char* out, std::size_t size, int32_t group, int32_t number);

// The group and number of a name that alphanumeric_name_text writes; false for any other text.
bool alphanumeric_name_parse(const char* text, int32_t* group, int32_t* number);
