// Model items and their geometry: axes, datum points and coordinate systems of features, their
// names and data; point, axis and surface handles; selections; planes evaluated at (u, v).
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "host/src/core/host.h"
#include "host/src/core/ops.h"
#include "host/src/model/lookup.h"

namespace kel::host::impl {

namespace {

using Kind = ItemHandles::Kind;

// The output must have room for three doubles.
void put3(double* out, const Vec3& v) { std::copy(v.begin(), v.end(), out); }

// The model and id behind a handle of a kind; null with the status set when there is none.
const Model* handle_item(Host& h, Kind kind, const void* handle, int32_t& id, kel_status& status) {
    // Indexed by the value of Kind, so the order here must follow the enum; a wrong handle for an
    // axis gives "not an axis handle".
    static const char* const names[] = {"a surface", "a point", "an axis"};
    auto ref = h.item_handles.find(kind, handle);
    if (!ref) {
        status = h.error(KEL_TK_BAD_INPUTS, std::string("not ") + names[static_cast<int>(kind)] + " handle");
        return nullptr;
    }
    // The handle yields a model and an id, and just the model is checked here. Callers that need
    // the item itself must look the id up in the solid and be ready for null.
    id = ref->id;
    const Model* m = h.db.model_of(ref->model);
    if (m == nullptr) status = KEL_TK_E_NOT_FOUND;
    return m;
}

}  // namespace

// Fills the item once the model is known to have that id under that type, so a failed call leaves
// the output as it was. The type picks the lookup, which matters because surfaces have an id index
// of their own: a surface and a feature may share an id.
kel_status KelModelitemInit(KelMdl model, int32_t id, int32_t type, KelModelitem* item) {
    Host& h = *Host::current();
    kel_status status;
    const Model* m = solid_model(h, model, status);
    if (m == nullptr) return status;
    if (item == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null output");
    const Solid& s = m->solid;
    bool found = false;
    switch (type) {
        case KEL_ITEM_AXIS:
            found = s.axis(id) != nullptr;
            break;
        case KEL_ITEM_POINT:
            found = s.point(id) != nullptr;
            break;
        case KEL_ITEM_CSYS:
            found = s.coordinate_system(id) != nullptr;
            break;
        case surface_item_type:
            found = s.surface(id) != nullptr;
            break;
        default:  // a feature, by its type
            // The id of a feature is not enough: asked for with another type code, it is not
            // found. The null test must stay in front of the read of the type.
            found = s.feature(id) != nullptr && s.feature(id)->type == type;
            break;
    }
    if (!found) return KEL_TK_E_NOT_FOUND;
    *item = {type, id, model};
    return KEL_TK_NO_ERROR;
}

// Geometry items and features are looked up by different functions, so the item's type is tested
// first. A null item does not count as geometry and goes to feature_item.
kel_status KelModelitemNameGet(const KelModelitem* item, kel_wchar* name) {
    Host& h = *Host::current();
    kel_status status;
    const std::u16string* text = nullptr;
    bool geometry = item != nullptr && (item->type == KEL_ITEM_AXIS || item->type == KEL_ITEM_POINT ||
                                        item->type == KEL_ITEM_CSYS);
    if (geometry) {
        GeomRef ref;
        if (!geom_item(h, item, ref, status)) return status;
        // After geom_item succeeds, the reference holds an axis, a point or a coordinate system;
        // the last is taken as given once the other two are null.
        text = ref.axis ? &ref.axis->name : ref.point ? &ref.point->name : &ref.csys->name;
    } else {
        const Feature* f = feature_item(h, item, nullptr, status);
        if (f == nullptr) return status;
        text = &f->name;
    }
    if (name == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null output");
    // Names are at most 31 units: they fit a KelName with the terminator.
    std::size_t n = std::min<std::size_t>(text->size(), KEL_NAME_SIZE - 1);
    std::copy(text->begin(), text->begin() + static_cast<std::ptrdiff_t>(n), name);
    // The caller's buffer must hold KEL_NAME_SIZE units. An item without a name gives an empty
    // string.
    name[n] = 0;
    return KEL_TK_NO_ERROR;
}

// Just axes carry the flag; a point or a coordinate system gives 0.
kel_status KelGeomitemIsInactive(const KelModelitem* item, int32_t* inactive) {
    Host& h = *Host::current();
    kel_status status;
    GeomRef ref;
    if (!geom_item(h, item, ref, status)) return status;
    if (inactive == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null output");
    *inactive = ref.axis != nullptr && ref.axis->inactive ? 1 : 0;
    return KEL_TK_NO_ERROR;
}

// The result pairs the feature's own type and id with the owner of the item that was passed in, so
// it can go straight into the feature calls.
kel_status KelGeomitemFeatureGet(const KelModelitem* item, KelModelitem* feature) {
    Host& h = *Host::current();
    kel_status status;
    GeomRef ref;
    if (!geom_item(h, item, ref, status)) return status;
    if (feature == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null output");
    if (ref.feature == nullptr) return KEL_TK_E_NOT_FOUND;  // a coordinate system of no feature
    *feature = {ref.feature->type, ref.feature->id, item->owner};
    return KEL_TK_NO_ERROR;
}

// Copies the geometry into a new tagged record. The host's registry takes ownership and the caller
// gets a plain pointer, to be given back through KelGeomitemdataFree; changes to the record do not
// reach the model.
kel_status KelGeomitemdataGet(const KelModelitem* item, KelGeomitemdata** data) {
    Host& h = *Host::current();
    kel_status status;
    GeomRef ref;
    if (!geom_item(h, item, ref, status)) return status;
    if (data == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null output");
    auto d = std::make_unique<KelGeomitemdata>();
    *d = KelGeomitemdata{};
    if (ref.axis != nullptr) {
        // The kind is written twice, since the line structure has a type field of its own beside
        // the record's tag.
        d->kind = KEL_GEOM_LINE;
        d->data.line.type = KEL_GEOM_LINE;
        put3(d->data.line.end1, ref.axis->end1);
        put3(d->data.line.end2, ref.axis->end2);
    } else if (ref.point != nullptr) {
        d->kind = KEL_GEOM_POINT;
        put3(d->data.point, ref.point->at);
    } else {
        d->kind = KEL_GEOM_CSYS;
        put3(d->data.csys.x_vector, ref.csys->x);
        put3(d->data.csys.y_vector, ref.csys->y);
        put3(d->data.csys.z_vector, ref.csys->z);
        put3(d->data.csys.origin, ref.csys->origin);
    }
    *data = h.geometry.add(std::move(d));
    return KEL_TK_NO_ERROR;
}

// Takes the address of the caller's pointer so that it can be cleared after the release. A pointer
// the registry does not hold is refused and left unchanged; other copies of a released pointer are
// not cleared and must not be used.
kel_status KelGeomitemdataFree(KelGeomitemdata** data) {
    Host& h = *Host::current();
    if (data == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null data variable");
    if (!h.geometry.release(*data)) return h.error(KEL_TK_INVALID_PTR, "the data are not live geometry data");
    *data = nullptr;
    return KEL_TK_NO_ERROR;
}

// Walks the features in the model's order and the axes within each. The list of handles is
// complete before the first callback, and the filter and action are treated as in
// KelSolidFeatVisit.
kel_status KelSolidAxisVisit(KelMdl model, KelAxisVisitAction action, KelAxisFilterAction filter, void* data) {
    Host& h = *Host::current();
    kel_status status;
    const Model* m = solid_model(h, model, status);
    if (m == nullptr) return status;
    if (action == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null action");
    // Every axis of every feature, suppressed or not, holes' axes too.
    std::vector<KelAxis> axes;
    for (const Feature& f : m->solid.features) {
        for (const Axis& a : f.axes) {
            // A handle stands for the model and the axis id, not for the address of the Axis;
            // handle_item reads the two back.
            axes.push_back(static_cast<KelAxis>(h.item_handles.handle(Kind::axis, model, a.id)));
        }
    }
    for (KelAxis axis : axes) {
        if (filter != nullptr && filter(axis, data) != 0) continue;
        kel_status result = action(axis, KEL_TK_NO_ERROR, data);
        if (result != KEL_TK_NO_ERROR) return result;
    }
    return KEL_TK_NO_ERROR;
}

// The id comes from the handle itself. The model must still be found, but the axis is not looked
// up in it.
kel_status KelAxisIdGet(KelAxis axis, int32_t* id) {
    Host& h = *Host::current();
    kel_status status;
    int32_t axis_id = 0;
    if (handle_item(h, Kind::axis, axis, axis_id, status) == nullptr) return status;
    if (id == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null output");
    *id = axis_id;
    return KEL_TK_NO_ERROR;
}

kel_status KelPointInit(KelMdl model, int32_t id, KelPoint* point) {
    Host& h = *Host::current();
    kel_status status;
    const Model* m = solid_model(h, model, status);
    if (m == nullptr) return status;
    if (point == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null output");
    // Checked before the handle is made, so this call gives out no handle for an id without a
    // point.
    if (m->solid.point(id) == nullptr) return KEL_TK_E_NOT_FOUND;
    *point = static_cast<KelPoint>(h.item_handles.handle(Kind::point, model, id));
    return KEL_TK_NO_ERROR;
}

kel_status KelPointCoordGet(KelPoint point, double* xyz) {
    Host& h = *Host::current();
    kel_status status;
    int32_t id = 0;
    const Model* m = handle_item(h, Kind::point, point, id, status);
    if (m == nullptr) return status;
    if (xyz == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null output");
    // The handle holds an id, not the point, so the lookup is repeated here and its coordinates
    // are those the model has now.
    const DatumPoint* p = m->solid.point(id);
    if (p == nullptr) return KEL_TK_E_NOT_FOUND;
    put3(xyz, p->at);
    return KEL_TK_NO_ERROR;
}

kel_status KelSelectionModelitemGet(KelSelection selection, KelModelitem* item) {
    Host& h = *Host::current();
    // The selection is looked up by its handle before anything behind it is read, so one that has
    // ended is reported as an error.
    auto it = h.selections.find(selection);
    if (it == h.selections.end()) {
        return h.error(KEL_TK_INVALID_PTR, "not a live selection (a selection lives as long as its value)");
    }
    if (item == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null output");
    *item = it->second->item;
    return KEL_TK_NO_ERROR;
}

// Works like KelPointInit, but the id is sought in the index of surfaces, which is separate from
// that of features and their items.
kel_status KelSurfaceInit(KelMdl model, int32_t id, KelSurface* surface) {
    Host& h = *Host::current();
    kel_status status;
    const Model* m = solid_model(h, model, status);
    if (m == nullptr) return status;
    if (surface == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null output");
    if (m->solid.surface(id) == nullptr) return KEL_TK_E_NOT_FOUND;
    *surface = static_cast<KelSurface>(h.item_handles.handle(Kind::surface, model, id));
    return KEL_TK_NO_ERROR;
}

// The point is origin + u * du + v * dv. Each of the four outputs may be null and is then skipped.
// With normal (0, 0, 1) and the origin at zero, du is (0, 1, 0) and dv is (-1, 0, 0), so uv = (2,
// 3) gives (-3, 2, 0).
kel_status KelSurfaceXyzdataEval(KelSurface surface, const double* uv, double* point, double* der1, double* der2,
                                 double* normal) {
    Host& h = *Host::current();
    kel_status status;
    int32_t id = 0;
    const Model* m = handle_item(h, Kind::surface, surface, id, status);
    if (m == nullptr) return status;
    if (uv == nullptr) return h.error(KEL_TK_BAD_INPUTS, "null parameters");
    const Surface* s = m->solid.surface(id);
    if (s == nullptr) return KEL_TK_E_NOT_FOUND;
    // A plane: u and v run along two unit directions in it, perpendicular to each other and to
    // the normal.
    const Vec3& n = s->normal;
    // The helper is the coordinate axis along which the normal is smallest, the first one on a
    // tie. It is thus not parallel to a nonzero normal, which would make the cross product zero:
    // normal (1, 0, 0) takes the Y axis.
    Vec3 helper = std::fabs(n[0]) <= std::fabs(n[1]) && std::fabs(n[0]) <= std::fabs(n[2]) ? Vec3{1, 0, 0}
                  : std::fabs(n[1]) <= std::fabs(n[2])                                      ? Vec3{0, 1, 0}
                                                                                             : Vec3{0, 0, 1};
    auto cross = [](const Vec3& a, const Vec3& b) {
        return Vec3{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    };
    auto unit = [](Vec3 v) {
        double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // A zero vector is returned as it is instead of being divided by zero; the two fallbacks
        // below compare with exactly that.
        if (len > 0) {
            for (double& c : v) c /= len;
        }
        return v;
    };
    Vec3 du = unit(cross(n, helper));
    if (du == Vec3{0, 0, 0}) du = {1, 0, 0};  // a plane given without a normal
    Vec3 dv = unit(cross(n, du));
    // With a zero normal both cross products vanish, and the plane is evaluated with u along X and
    // v along Y.
    if (dv == Vec3{0, 0, 0}) dv = {0, 1, 0};
    if (point != nullptr) {
        for (std::size_t i = 0; i < 3; ++i) point[i] = s->origin[i] + uv[0] * du[i] + uv[1] * dv[i];
    }
    // Six numbers: the derivative by u, then the one by v. They are the same at every (u, v)
    // because the position is linear in both.
    if (der1 != nullptr) {
        put3(der1, du);
        put3(der1 + 3, dv);
    }
    // Three vectors of second derivatives, zero for a plane.
    if (der2 != nullptr) std::fill(der2, der2 + 9, 0.0);
    // The normal is given as stored, not scaled to unit length.
    if (normal != nullptr) put3(normal, n);
    return KEL_TK_NO_ERROR;
}

}  // namespace kel::host::impl
