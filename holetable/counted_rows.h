// Counted hole charts: one row per group of equal holes (the same diameter and the same parameter
// values), with the group's names and its count. The labels in the view stay one per hole.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "listing.h"

// A group of equal holes, in the order of its first hole in the listing.
struct CountedRow {
    std::vector<int32_t> members;  // item indices, in listing order; the first is the row's example
};

// Whether the listing's chart counts equal holes: hole listings whose settings ask for it.
bool chart_counted(const HoleListing* listing);

// A parameter's value as the host gave it; `read` false when it could not.
struct ParameterValue {
    bool read = false;
    KelParamvalue value{};
};
// Per item, its parameter columns' values; an item past the end has none read.
using ParameterValues = std::vector<std::array<ParameterValue, kMaxParamNames>>;

// The values of the listing's parameter columns that the first count items have.
ParameterValues parameter_values_read(const HoleListing* listing, int32_t count);

// The groups of count holes, each in the order of its first hole. Two holes are equal when their
// diameters differ by less than the listing tolerance (a hole joins the first group whose first hole
// is that near) and, for each of the first `params` parameter columns, both lack the parameter or both
// have it with one value: from the same feature, or read as equal (numbers by value, an int and a
// double alike). The chart shows the first hole's reference for the group, which is then the value of
// every member; a value the host could not give is equal to none but its own feature's.
std::vector<CountedRow> count_equal_holes(const ListedItem* items, int32_t count, int32_t params,
                                          const ParameterValues& values = {});

// The names of a group as a drafter reads them: names of one prefix and consecutive numbers make a run,
// three or more written "A1-A4" and two "A1, A2"; runs and other names are joined by ", ", ordered by
// prefix and then number ("A1, A3-A5", "1-3, 7"). A name without a trailing number stands alone, in
// the order of its first appearance among those; an empty name adds nothing. A text longer than kGroupNamesMax units ends in "...".
constexpr std::size_t kGroupNamesMax = 1023;
std::u16string group_names_text(const std::vector<std::u16string>& names);
