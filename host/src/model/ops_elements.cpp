// A feature's element tree: paths the caller builds and frees, values the host hands out and the
// caller frees. Both are host memory, tracked by address.
#include <memory>
#include <string>

#include "host/src/core/host.h"
#include "host/src/core/ops.h"
#include "host/src/core/text_util.h"
#include "host/src/model/lookup.h"

namespace kel::host::impl {

// The new path holds no ids until KelElempathDataSet fills it, and it stays live until
// KelElempathFree.
kel_status KelElempathAlloc(KelElempath* path) {
    Host& h = *Host::current();
    if (path == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null output");
    *path = reinterpret_cast<KelElempath>(h.paths.add(std::make_unique<HeldPath>()));
    return KEL_TK_NO_ERROR;
}

kel_status KelElempathDataSet(KelElempath path, const KelElempathItem* items, int32_t count) {
    Host& h = *Host::current();
    HeldPath* held = h.paths.find(path);
    if (held == nullptr) return h.error(KEL_TK_INVALID_PTR, "the path is not a live element path");
    if (count < 1 || items == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a path of at least one step is needed");
    // Collected apart from the path, so a refused step leaves the earlier ids in place. Success
    // replaces the whole path: setting 5, 12 over a path holding 3 leaves 5, 12.
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < count; ++i) {
        if (items[i].kind != KEL_ELEM_PATH_ITEM_TYPE_FEATURE) {
            return h.error(KEL_TK_BAD_INPUTS, "step " + std::to_string(i) + " is of kind " +
                                                  std::to_string(items[i].kind) + "; element ids are kind 1");
        }
        ids.push_back(items[i].id);
    }
    held->ids = std::move(ids);
    return KEL_TK_NO_ERROR;
}

// Takes the address of the caller's variable so that it can be cleared; other copies of the handle
// are not cleared and no longer name a live path.
kel_status KelElempathFree(KelElempath* path) {
    Host& h = *Host::current();
    if (path == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null path variable");
    if (!h.paths.release(*path)) return h.error(KEL_TK_INVALID_PTR, "the path is not a live element path");
    *path = nullptr;
    return KEL_TK_NO_ERROR;
}

kel_status KelFeatureElemValueGet(const KelModelitem* feature, KelElempath path, KelValue* value) {
    Host& h = *Host::current();
    // Left unset on purpose: feature_item fills it only when it returns null.
    kel_status status;
    const Feature* f = feature_item(h, feature, nullptr, status);
    if (f == nullptr) return status;
    const HeldPath* held = h.paths.find(path);
    if (held == nullptr) return h.error(KEL_TK_INVALID_PTR, "the path is not a live element path");
    if (value == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null output");
    // The whole id sequence is the key, so the path 5, 12 does not find an element stored under 5
    // alone.
    auto it = f->elements.find(held->ids);
    if (it == f->elements.end()) return KEL_TK_E_NOT_FOUND;
    const ElementValue& e = it->second;
    auto v = std::make_unique<HeldValue>();
    v->data.type = e.type;
    switch (e.type) {
        case KEL_VALUE_DOUBLE:
            v->data.v.d = e.real;
            break;
        case KEL_VALUE_STRING:
            v->text = e.text;
            // Points into the string of this same HeldValue. Handing over the unique_ptr keeps the
            // object in place, but the string must not be changed afterwards or the pointer may
            // dangle.
            v->data.v.p = v->text.data();
            break;
        case KEL_VALUE_WSTRING:
            v->wide = to_utf16(e.text);
            v->data.v.p = v->wide.data();
            break;
        case KEL_VALUE_SELECTION:
            v->selection = std::make_unique<Selection>();
            v->selection->item = {surface_item_type, e.integer, feature->owner};
            v->data.v.selection = reinterpret_cast<KelSelection>(v->selection.get());
            break;
        default:  // int, boolean
            v->data.v.i = e.integer;
            break;
    }
    HeldValue* added = h.values.add(std::move(v));
    // Registers the selection by its own address, so the host can find it while the value lives;
    // KelValueFree takes the entry out again.
    if (added->selection) h.selections[added->selection.get()] = added->selection.get();
    *value = reinterpret_cast<KelValue>(added);
    return KEL_TK_NO_ERROR;
}

// The copy is shallow: a text pointer or selection in it still belongs to the value and ends with
// KelValueFree.
kel_status KelValueDataGet(KelValue value, KelValueData* data) {
    Host& h = *Host::current();
    const HeldValue* held = h.values.find(value);
    if (held == nullptr) return h.error(KEL_TK_INVALID_PTR, "the value is not a live value");
    if (data == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null output");
    *data = held->data;
    return KEL_TK_NO_ERROR;
}

kel_status KelValueFree(KelValue value) {
    Host& h = *Host::current();
    const HeldValue* held = h.values.find(value);
    if (held == nullptr) return h.error(KEL_TK_INVALID_PTR, "the value is not a live value");
    // Must come before the release, which ends the selection whose address is the key; otherwise
    // the table would keep an entry for freed memory.
    if (held->selection) h.selections.erase(held->selection.get());
    h.values.release(value);
    return KEL_TK_NO_ERROR;
}

}  // namespace kel::host::impl
