// The choices that shape a listing. A drawing keeps one default set; every listing keeps its own copy.
#pragma once

#include <cstdint>

#include <kelmar/host.h>

struct ListingSettings {
    int32_t decimals;       // decimal places of coordinates, 0 to 10
    KelArray param_names;   // host array of KelName: parameter columns, at most 5
    double label_height;    // hole label text height; -1.0 for the drawing's default
    int32_t max_rows;       // data rows per table; -1 for no maximum
    int32_t naming;         // 0 numerical, 1 alphanumeric hole names
    int32_t sort_order;     // 0 X, 1 Y, 2 diameter, -1 default
    // Kept apart from the six stored fields above, so that a drawing that asks for neither is stored
    // as it always was.
    int32_t keep_names;     // 1: Update keeps each item's name by what it lists
    int32_t count_equal;    // 1: hole charts have one row per group of equal holes, with a count
};

constexpr int32_t kNamingNumerical = 0;
constexpr int32_t kNamingAlphanumeric = 1;
constexpr int32_t kSortDefault = -1;
constexpr int32_t kMaxParamNames = 5;

// The defaults, without a parameter-name array.
constexpr ListingSettings kDefaultSettings{3, nullptr, -1.0, -1, kNamingAlphanumeric, kSortDefault, 0, 0};
