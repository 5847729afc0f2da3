// Holes, datum points and datum axes of the listed solid, one item per table row.
#include <cmath>
#include <cstring>

#include <kelmar/bindings.hpp>

#include "collection.h"
#include "csys_transform.h"
#include "host_guards.h"

namespace {

// A new array without elements is still a non-null pointer, so items tells a failed allocation
// (null) from a solid without matches (an empty array). The old pointer is overwritten, not freed:
// an earlier array must be released before collecting again.
bool new_items(HoleListing* listing) {
    listing->items = nullptr;
    if (KelArrayAlloc(0, sizeof(ListedItem), 1, &listing->items) == KEL_TK_NO_ERROR && listing->items != nullptr)
        return true;
    listing->items = nullptr;
    return false;
}

// The call takes the address of items and so can replace the pointer; no pointer to an element may
// be kept across an append.
void append(HoleListing* listing, const ListedItem& item) { KelArrayObjectAdd(&listing->items, -1, 1, &item); }

// A feature whose status cannot be read counts as inactive, and its hole or points are left out.
bool active_feature(const KelModelitem* feature) {
    int32_t status = -1;
    return KelFeatureStatusGet(feature, &status) == KEL_TK_NO_ERROR && status == KEL_FEATURE_ACTIVE;
}

// Returns KEL_TK_NO_ERROR on each path, so a skipped feature is not reported to the visit as a
// failure. The type and status tests come before the element tree is read, and the item reaches
// the array only after the last test.
kel_status hole_action(KelModelitem* feature, kel_status, void* app_data) {
    auto* listing = static_cast<HoleListing*>(app_data);
    int32_t type = 0;
    if (KelFeatureTypeGet(feature, &type) != KEL_TK_NO_ERROR || type != KEL_FEAT_HOLE) return KEL_TK_NO_ERROR;
    if (!active_feature(feature)) return KEL_TK_NO_ERROR;
    ListedItem item{};
    if (!read_hole_feature(feature, listing->to_csys, &item)) return KEL_TK_NO_ERROR;
    // Looks the parameters up on item.feature, so it has to follow read_hole_feature, which fills
    // that in.
    mark_present_parameters(listing, &item);
    if (placement_faces_csys_z(listing->to_csys, &item)) append(listing, item);
    return KEL_TK_NO_ERROR;
}

kel_status point_action(KelModelitem* point, kel_status, void* app_data) {
    auto* listing = static_cast<HoleListing*>(app_data);
    ListedItem item{};
    item.geom_item = *point;
    if (KelGeomitemFeatureGet(point, &item.feature) != KEL_TK_NO_ERROR) return KEL_TK_NO_ERROR;
    mark_present_parameters(listing, &item);
    item_name_get(point, item.name);
    KelPoint handle = nullptr;
    // Each call needs the result of the one before, and the chain stops at the first failure; the
    // item is still local, so a half-filled one is simply dropped.
    if (KelPointInit(point->owner, point->id, &handle) != KEL_TK_NO_ERROR ||
        KelPointCoordGet(handle, item.model_point) != KEL_TK_NO_ERROR ||
        KelPntTrfEval(item.model_point, listing->to_csys, item.position) != KEL_TK_NO_ERROR)
        return KEL_TK_NO_ERROR;
    append(listing, item);
    return KEL_TK_NO_ERROR;
}

kel_status point_feature_action(KelModelitem* feature, kel_status, void* app_data) {
    if (active_feature(feature)) KelFeatureGeomitemVisit(feature, KEL_ITEM_POINT, point_action, nullptr, app_data);
    return KEL_TK_NO_ERROR;
}

kel_status axis_action(KelAxis axis, kel_status, void* app_data) {
    auto* listing = static_cast<HoleListing*>(app_data);
    ListedItem item{};
    int32_t id = 0;
    if (KelAxisIdGet(axis, &id) != KEL_TK_NO_ERROR) return KEL_TK_NO_ERROR;
    if (KelModelitemInit(listing->model, id, KEL_ITEM_AXIS, &item.geom_item) != KEL_TK_NO_ERROR)
        return KEL_TK_NO_ERROR;
    double along[3];
    GeomitemdataGuard geometry;
    if (KelGeomitemdataGet(&item.geom_item, &geometry.data) != KEL_TK_NO_ERROR || geometry.data == nullptr ||
        geometry.data->kind != KEL_GEOM_LINE)
        return KEL_TK_NO_ERROR;
    const KelLinedata& line = geometry.data->data.line;
    std::memcpy(item.model_point, line.end1, sizeof item.model_point);
    // Not normalised: end1 (0, 0, 0) and end2 (0, 0, 50) give (0, 0, -50). At the same tilt a long
    // axis strays further in X and Y than a short one, and can fail where the short one passes.
    for (int i = 0; i < 3; ++i) along[i] = line.end1[i] - line.end2[i];
    const bool transformed = KelPntTrfEval(item.model_point, listing->to_csys, item.position) == KEL_TK_NO_ERROR &&
                             KelVectorTrfEval(along, listing->to_csys, along) == KEL_TK_NO_ERROR;
    // Held until both transforms are done: the order in which a host expects its callers to work.
    KelGeomitemdataFree(&geometry.data);
    // The guard must not go on holding data that has just been freed by hand.
    geometry.data = nullptr;
    if (!transformed) return KEL_TK_NO_ERROR;
    // The full length counts against the tolerance; either sense along Z is listed.
    if (!(std::fabs(along[0]) <= kListingTolerance && std::fabs(along[1]) <= kListingTolerance))
        return KEL_TK_NO_ERROR;
    // Has to come before the marking below, which reads item.feature.
    if (KelGeomitemFeatureGet(&item.geom_item, &item.feature) != KEL_TK_NO_ERROR) return KEL_TK_NO_ERROR;
    item_name_get(&item.geom_item, item.name);
    mark_present_parameters(listing, &item);
    append(listing, item);
    return KEL_TK_NO_ERROR;
}

}  // namespace

int item_name_get(const KelModelitem* item, KelName name) {
    const bool read = KelModelitemNameGet(item, name) == KEL_TK_NO_ERROR;
    // Whatever a refusing host left in the buffer is no name.
    if (!read) name[0] = 0;
    name[KEL_NAME_SIZE - 1] = 0;
    return read ? 1 : 0;
}

void mark_present_parameters(const HoleListing* listing, ListedItem* item) {
    // Cleared before the early returns, so that a listing without settings or names leaves no flag
    // set.
    for (int32_t& present : item->param_present) present = 0;
    if (listing->settings == nullptr || listing->settings->param_names == nullptr) return;
    int32_t count = 0;
    if (KelArraySizeGet(listing->settings->param_names, &count) != KEL_TK_NO_ERROR) return;
    // Names past kMaxParamNames would index beyond the flags, so they are ignored.
    if (count > kMaxParamNames) count = kMaxParamNames;
    const auto* names = static_cast<const KelName*>(listing->settings->param_names);
    for (int32_t i = 0; i < count; ++i) {
        // Names come back from the drawing: the host sees a terminated copy.
        KelName name;
        std::memcpy(name, names[i], sizeof name);
        name[KEL_NAME_SIZE - 1] = 0;
        KelParameter parameter{};
        item->param_present[i] = KelParameterInit(&item->feature, name, &parameter) == KEL_TK_NO_ERROR ? 1 : 0;
    }
}

// The normal is taken at the single point uv (0, 0), so a curved surface is judged by its
// direction there.
int placement_faces_csys_z(const double (*transform)[4], const ListedItem* item) {
    const double uv[2] = {0.0, 0.0};
    double normal[3] = {0.0, 0.0, 0.0};
    // A normal the host cannot give says nothing of where the hole faces.
    if (KelSurfaceXyzdataEval(item->placement_surface, uv, nullptr, nullptr, nullptr, normal) != KEL_TK_NO_ERROR ||
        KelVectorTrfEval(normal, transform, normal) != KEL_TK_NO_ERROR)
        return 0;
    return points_along_plus_z(normal) ? 1 : 0;
}

int collect_holes(HoleListing* listing) {
    if (!new_items(listing)) return 0;
    KelSolidFeatVisit(listing->model, hole_action, nullptr, listing);
    return 1;
}

int collect_datum_points(HoleListing* listing) {
    if (!new_items(listing)) return 0;
    KelSolidFeatVisit(listing->model, point_feature_action, nullptr, listing);
    return 1;
}

// Axes are visited on the solid directly, not feature by feature, so axis_action has to look up
// the feature of each one itself.
int collect_datum_axes(HoleListing* listing) {
    if (!new_items(listing)) return 0;
    KelSolidAxisVisit(listing->model, axis_action, nullptr, listing);
    return 1;
}
