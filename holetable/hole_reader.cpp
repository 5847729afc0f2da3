// A hole's definition read from its feature element tree.
#include <cstring>

#include <kelmar/bindings.hpp>

#include "collection.h"
#include "host_guards.h"

namespace {

constexpr int32_t kHoleTypeElement[2] = {1671, 1672};
constexpr int32_t kPlacementElement[2] = {1340, 1341};
constexpr int32_t kDiameterElement[2] = {1671, 82};
constexpr int32_t kListedHoleType = 16;

// The value at a two-step element path, when the host gives one of the expected type. The value stays
// held by `value`: a selection in the data belongs to it.
int element_value_get(const KelModelitem* feature, const int32_t (&steps)[2], int32_t type, ValueGuard* value,
                      KelValueData* data) {
    // The guards free the path on every return below. The value goes into the caller's guard
    // instead, because the data read from it may point into it after this function ends.
    ElempathGuard path;
    if (KelElempathAlloc(&path.path) != KEL_TK_NO_ERROR || path.path == nullptr) return 0;
    const KelElempathItem items[2] = {{KEL_ELEM_PATH_ITEM_TYPE_FEATURE, steps[0]},
                                      {KEL_ELEM_PATH_ITEM_TYPE_FEATURE, steps[1]}};
    if (KelElempathDataSet(path.path, items, 2) != KEL_TK_NO_ERROR) return 0;
    if (KelFeatureElemValueGet(feature, path.path, &value->value) != KEL_TK_NO_ERROR || value->value == nullptr)
        return 0;
    *data = KelValueData{};
    if (KelValueDataGet(value->value, data) != KEL_TK_NO_ERROR) return 0;
    // A value of another type counts as no value, so a caller reads only the member of data.v that
    // belongs to the type it asked for.
    return data->type == type ? 1 : 0;
}

// What the axis visit hands back. The flag is separate because a zeroed line cannot be told from a
// real one at the origin.
struct AxisSearch {
    bool found = false;
    KelLinedata line{};
};

// Every active axis replaces the one before: the last one the host delivers counts.
kel_status axis_action(KelModelitem* axis, kel_status, void* app_data) {
    auto* search = static_cast<AxisSearch*>(app_data);
    int32_t inactive = 0;
    // An axis that is inactive, unreadable or not a straight line is passed over with
    // KEL_TK_NO_ERROR, so it does not count as a failure of the visit.
    if (KelGeomitemIsInactive(axis, &inactive) != KEL_TK_NO_ERROR || inactive != 0) return KEL_TK_NO_ERROR;
    GeomitemdataGuard geometry;
    if (KelGeomitemdataGet(axis, &geometry.data) != KEL_TK_NO_ERROR || geometry.data == nullptr ||
        geometry.data->kind != KEL_GEOM_LINE)
        return KEL_TK_NO_ERROR;
    // The line is copied out by value, since the guard frees the geometry data on return.
    search->line = geometry.data->data.line;
    search->found = true;
    return KEL_TK_NO_ERROR;
}

}  // namespace

// Fills the item step by step, so after a 0 it may be half written and must not be listed. Each
// block releases its value before the next element is read.
int read_hole_feature(const KelModelitem* feature, const double (*transform)[4], ListedItem* item) {
    item->feature = *feature;
    {
        ValueGuard value;
        KelValueData data;
        if (!element_value_get(feature, kHoleTypeElement, KEL_VALUE_INT, &value, &data)) return 0;
        if (data.v.i != kListedHoleType) return 0;
    }
    {
        ValueGuard value;
        KelValueData data;
        if (!element_value_get(feature, kPlacementElement, KEL_VALUE_SELECTION, &value, &data)) return 0;
        if (data.v.selection == nullptr) return 0;
        KelModelitem surface{};
        // The surface is taken while the value is still held, because the selection belongs to it.
        if (KelSelectionModelitemGet(data.v.selection, &surface) != KEL_TK_NO_ERROR) return 0;
        if (KelSurfaceInit(surface.owner, surface.id, &item->placement_surface) != KEL_TK_NO_ERROR) return 0;
    }
    {
        ValueGuard value;
        KelValueData data;
        if (!element_value_get(feature, kDiameterElement, KEL_VALUE_DOUBLE, &value, &data)) return 0;
        item->diameter = data.v.d;
    }
    // A visit that succeeds without a usable axis still fails the hole: it would have no point to
    // list.
    AxisSearch search;
    if (KelFeatureGeomitemVisit(feature, KEL_ITEM_AXIS, axis_action, nullptr, &search) != KEL_TK_NO_ERROR ||
        !search.found)
        return 0;
    std::memcpy(item->model_point, search.line.end1, sizeof item->model_point);
    return KelPntTrfEval(item->model_point, transform, item->position) == KEL_TK_NO_ERROR ? 1 : 0;
}
