// Features: visited in the model's order, their type and status, the geometry items they own, and
// parameters by name.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/src/core/host.h"
#include "host/src/core/ops.h"
#include "host/src/core/text_util.h"
#include "host/src/model/lookup.h"

namespace kel::host::impl {

// Takes the features in the model's order: the filter, if there is one, may skip an item, and the
// action gets the rest. The action's first status other than KEL_TK_NO_ERROR ends the visit and is
// returned as it is, so an action can stop early with a code of its own.
kel_status KelSolidFeatVisit(KelMdl model, KelFeatureVisitAction action, KelFeatureFilterAction filter, void* data) {
    Host& h = *Host::current();
    kel_status status;
    const Model* m = solid_model(h, model, status);
    if (m == nullptr) return status;
    if (action == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null action");
    // The items first: an action may call the host, which must not find the visit in its way.
    std::vector<KelModelitem> items;
    items.reserve(m->solid.features.size());
    for (const Feature& f : m->solid.features) items.push_back({f.type, f.id, model});
    // The item is the loop's own copy, and its address is good for the length of the calls; a
    // callback that wants to keep it must copy the item.
    for (KelModelitem item : items) {
        if (filter != nullptr && filter(&item, data) != 0) continue;
        kel_status result = action(&item, KEL_TK_NO_ERROR, data);
        if (result != KEL_TK_NO_ERROR) return result;
    }
    return KEL_TK_NO_ERROR;
}

kel_status KelFeatureTypeGet(const KelModelitem* feature, int32_t* type) {
    Host& h = *Host::current();
    kel_status status;
    const Feature* f = feature_item(h, feature, nullptr, status);
    if (f == nullptr) return status;
    if (type == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null output");
    *type = f->type;
    return KEL_TK_NO_ERROR;
}

kel_status KelFeatureStatusGet(const KelModelitem* feature, int32_t* out) {
    Host& h = *Host::current();
    kel_status status;
    const Feature* f = feature_item(h, feature, nullptr, status);
    if (f == nullptr) return status;
    if (out == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null output");
    *out = f->status;
    return KEL_TK_NO_ERROR;
}

// Axes and points come from the feature itself; coordinate systems are kept by the solid and
// matched by the feature id they name. An item type outside these three leaves the list empty, so
// the visit succeeds without a call.
kel_status KelFeatureGeomitemVisit(const KelModelitem* feature, int32_t item_type, KelGeomitemVisitAction action,
                                   KelGeomitemFilterAction filter, void* data) {
    Host& h = *Host::current();
    kel_status status;
    const Model* m = nullptr;
    const Feature* f = feature_item(h, feature, &m, status);
    if (f == nullptr) return status;
    if (action == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null action");
    std::vector<KelModelitem> items;
    if (item_type == KEL_ITEM_AXIS) {
        for (const Axis& a : f->axes) items.push_back({KEL_ITEM_AXIS, a.id, feature->owner});
    } else if (item_type == KEL_ITEM_POINT) {
        for (const DatumPoint& p : f->points) items.push_back({KEL_ITEM_POINT, p.id, feature->owner});
    } else if (item_type == KEL_ITEM_CSYS) {
        for (const Csys& c : m->solid.csys) {
            if (c.feature == f->id) items.push_back({KEL_ITEM_CSYS, c.id, feature->owner});
        }
    }
    for (KelModelitem item : items) {
        if (filter != nullptr && filter(&item, data) != 0) continue;
        kel_status result = action(&item, KEL_TK_NO_ERROR, data);
        if (result != KEL_TK_NO_ERROR) return result;
    }
    return KEL_TK_NO_ERROR;
}

// Fills the parameter with its owner and name but no value; KelParameterValueGet looks the value
// up again from these two. When the feature has no such parameter, the output is left as it was.
kel_status KelParameterInit(const KelModelitem* owner, const kel_wchar* name, KelParameter* param) {
    Host& h = *Host::current();
    kel_status status;
    const Feature* f = feature_item(h, owner, nullptr, status);
    if (f == nullptr) return status;
    std::u16string wanted;
    if (param == nullptr || name == nullptr || !read_wide(name, KEL_NAME_SIZE, wanted)) {
        return h.error(KEL_TK_BAD_INPUTS, "a name of at most 31 characters and an output are needed");
    }
    // Names are compared exactly: a parameter named otherwise is not this one.
    if (f->params.count(wanted) == 0) return KEL_TK_E_NOT_FOUND;
    *param = KelParameter{};
    param->owner = *owner;
    std::copy(wanted.begin(), wanted.end(), param->name);
    return KEL_TK_NO_ERROR;
}

// Finds the feature and the parameter anew, so it gives the value the model holds at the time of
// the call. The JSON value decides the type: true gives a boolean 1, 12 an int, 12.5 a double, a
// text a wide string.
kel_status KelParameterValueGet(const KelParameter* param, KelParamvalue* value) {
    Host& h = *Host::current();
    if (param == nullptr || value == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null parameter or output");
    kel_status status;
    const Feature* f = feature_item(h, &param->owner, nullptr, status);
    if (f == nullptr) return status;
    std::u16string name;
    // A caller may have filled the struct by hand, so the name is read within the bounds of its
    // array.
    if (!read_wide(param->name, KEL_NAME_SIZE, name)) return h.error(KEL_TK_BAD_INPUTS, "a name without an end");
    const auto p = f->params.find(name);
    if (p == f->params.end()) return KEL_TK_E_NOT_FOUND;
    const nlohmann::json& v = p->second;
    *value = KelParamvalue{};
    if (v.is_boolean()) {
        value->type = KEL_VALUE_BOOLEAN;
        value->v.i = v.get<bool>() ? 1 : 0;
    } else if (v.is_number_integer() && v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX) {
        // Whole numbers that fit 32 bits: 2147483647 is an int, while 2147483648 goes on to the
        // next branch and is given as a double.
        value->type = KEL_VALUE_INT;
        value->v.i = static_cast<int32_t>(v.get<int64_t>());
    } else if (v.is_number()) {
        value->type = KEL_VALUE_DOUBLE;
        value->v.d = v.get<double>();
    } else {
        value->type = KEL_VALUE_WSTRING;
        // add_features lets in numbers, texts and booleans; a value of another shape would be
        // given as its JSON text.
        const std::u16string text = to_utf16(v.is_string() ? v.get<std::string>() : v.dump());
        // One unit is kept back for the terminator, and a longer text is cut without an error.
        const std::size_t n = std::min<std::size_t>(text.size(), KEL_PARAMVALUE_TEXT_SIZE - 1);
        std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), value->v.s);
    }
    return KEL_TK_NO_ERROR;
}

}  // namespace kel::host::impl
