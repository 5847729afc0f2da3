// One listing while a command works on it, and its items (one table row each).
#pragma once

#include <cstddef>
#include <cstdint>

#include <kelmar/host.h>

#include "settings.h"

constexpr int32_t kListHoles = 911;
constexpr int32_t kListDatumPoints = 931;
constexpr int32_t kListDatumAxes = 926;

// Host array rows keep the 32-bit layout on 32-bit Windows too (doubles aligned to 4).
#if defined(_WIN32) && !defined(_WIN64)
#pragma pack(push, 4)
#endif
struct ListedItem {
    KelModelitem feature;     // the hole feature, or the feature owning the point or axis
    KelModelitem geom_item;   // the datum point or axis; zero for holes
    KelName name;             // points and axes: the item's name; holes: the label assigned
    double diameter;          // holes only
    KelSurface placement_surface;
    double model_point[3];    // in the listed solid's coordinates
    double position[3];       // in listing coordinates
    int32_t param_present[kMaxParamNames];
    // Id of the hole's label note, 0 included; -1 when placing gave it none. Points and axes keep the
    // 0 of the zero-filled item, which is no note of theirs: only hole listings have labels.
    int32_t label_note;
};
#if defined(_WIN32) && !defined(_WIN64)
#pragma pack(pop)
#endif

// One table row as the host array holds it: the 32-bit layout byte for byte, and on 64-bit targets the
// same fields with the model item owner and the surface handle widened to 8 bytes.
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(ListedItem, feature) == 0 && offsetof(ListedItem, geom_item) == 12 &&
              offsetof(ListedItem, name) == 24 && offsetof(ListedItem, diameter) == 88 &&
              offsetof(ListedItem, placement_surface) == 96 && offsetof(ListedItem, model_point) == 100 &&
              offsetof(ListedItem, position) == 124 && offsetof(ListedItem, param_present) == 148 &&
              offsetof(ListedItem, label_note) == 168 && sizeof(ListedItem) == 172);
#else
static_assert(offsetof(ListedItem, feature) == 0 && offsetof(ListedItem, geom_item) == 16 &&
              offsetof(ListedItem, name) == 32 && offsetof(ListedItem, diameter) == 96 &&
              offsetof(ListedItem, placement_surface) == 104 && offsetof(ListedItem, model_point) == 112 &&
              offsetof(ListedItem, position) == 136 && offsetof(ListedItem, param_present) == 160 &&
              offsetof(ListedItem, label_note) == 180 && sizeof(ListedItem) == 184);
#endif

struct HoleListing {
    KelMdl model;
    int32_t item_type;
    KelModelitem csys;
    double to_csys[4][4];      // model to listing coordinates, row-vector convention
    KelArray items;            // host array of ListedItem, in table order
    ListingSettings* settings;
};
