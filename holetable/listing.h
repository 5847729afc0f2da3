// One listing while a command works on it, and its items (one table row each).
#pragma once

#include <cstdint>

#include "holetable/settings.h"
#include "kelmar/host.h"

constexpr int32_t kListHoles = 911;
constexpr int32_t kListDatumPoints = 931;
constexpr int32_t kListDatumAxes = 926;

struct ListedItem {
    KelModelitem feature;     // the hole feature, or the feature owning the point or axis
    KelModelitem geom_item;   // the datum point or axis; zero for holes
    KelName name;             // points and axes: the item's name; holes: the label assigned
    double diameter;          // holes only
    KelSurface placement_surface;
    double model_point[3];    // in the listed solid's coordinates
    double position[3];       // in listing coordinates
    int32_t param_present[kMaxParamNames];
    int32_t label_note;       // id of the hole's label note; 0 until placed, and for points and axes
};

struct HoleListing {
    KelMdl model;
    int32_t item_type;
    KelModelitem csys;
    double to_csys[4][4];      // model to listing coordinates, row-vector convention
    KelArray items;            // host array of ListedItem, in table order
    ListingSettings* settings;
};
