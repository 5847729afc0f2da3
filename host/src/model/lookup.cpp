/*
 * Turns the handles and item records an operation receives into pointers into the host's database.
 * Both item lookups start with solid_model, which resolves the owner handle and refuses drawings;
 * feature_item then asks the solid for the feature by id, while geom_item goes through the solid's
 * item index. A failure comes back as null or false with the status set, ready for the caller to
 * return as it stands.
 */
#include "host/src/model/lookup.h"

#include <string>

namespace kel::host {

const Model* solid_model(Host& h, KelMdl handle, kel_status& status) {
    const Model* m = h.db.model_of(handle);
    if (m == nullptr) {
        status = h.error(KEL_TK_BAD_INPUTS, "not a model handle");
        return nullptr;
    }
    if (m->type == "drawing") {
        status = h.error(KEL_TK_BAD_INPUTS, "model \"" + m->name + "\" is a drawing, not a part or an assembly");
        return nullptr;
    }
    return m;
}

const Feature* feature_item(Host& h, const KelModelitem* item, const Model** model, kel_status& status) {
    if (item == nullptr) {
        status = h.error(KEL_TK_BAD_INPUTS, "a null feature");
        return nullptr;
    }
    const Model* m = solid_model(h, item->owner, status);
    if (m == nullptr) return nullptr;
    const Feature* f = m->solid.feature(item->id);
    if (f == nullptr) {
        status = KEL_TK_E_NOT_FOUND;
        return nullptr;
    }
    // A caller that needs only the feature passes null here. Success leaves the status untouched,
    // so it may be read only after a null result.
    if (model != nullptr) *model = m;
    return f;
}

bool geom_item(Host& h, const KelModelitem* item, GeomRef& ref, kel_status& status) {
    if (item == nullptr) {
        status = h.error(KEL_TK_BAD_INPUTS, "a null model item");
        return false;
    }
    ref.model = solid_model(h, item->owner, status);
    if (ref.model == nullptr) return false;
    const Solid& s = ref.model->solid;
    auto place = s.items.find(item->id);
    // Set ahead of the checks, so an absent id and an id of another kind than the item type both
    // answer not found; the default case overwrites it.
    status = KEL_TK_E_NOT_FOUND;
    if (place == s.items.end()) return false;
    const ItemPlace& p = place->second;
    switch (item->type) {
        case KEL_ITEM_AXIS:
            if (p.kind != ItemPlace::Kind::axis) return false;
            ref.feature = &s.features[p.feature];
            ref.axis = &ref.feature->axes[p.index];
            break;
        case KEL_ITEM_POINT:
            if (p.kind != ItemPlace::Kind::point) return false;
            ref.feature = &s.features[p.feature];
            ref.point = &ref.feature->points[p.index];
            break;
        case KEL_ITEM_CSYS:
            if (p.kind != ItemPlace::Kind::csys) return false;
            ref.csys = &s.csys[p.index];
            // A coordinate system holds its feature's id, with 0 for none, unlike the index
            // p.feature used above.
            ref.feature = ref.csys->feature != 0 ? s.feature(ref.csys->feature) : nullptr;
            break;
        default:
            status = h.error(KEL_TK_BAD_INPUTS,
                             "item type " + std::to_string(item->type) +
                                 " is not an axis (21), a datum point (66) or a coordinate system (25)");
            return false;
    }
    status = KEL_TK_NO_ERROR;
    return true;
}

}  // namespace kel::host
