// Drawing views by id and by handle, and model points seen through a view.
#include <string>

#include "host/src/core/host.h"
#include "host/src/core/ops.h"

namespace kel::host::impl {

int32_t kel_element_info(KelMdl model, const KelElementRecord* records, int32_t count, int32_t flags,
                         KelElementRecord* out) {
    Host& h = *Host::current();
    (void)flags;  // the add-in passes -1; no other use is known
    Model* m = h.db.model_of(model);
    if (m == nullptr) return h.error(KEL_TK_BAD_INPUTS, "not a model handle");
    if (count < 0 || (count > 0 && (records == nullptr || out == nullptr))) {
        return h.error(KEL_TK_BAD_INPUTS, "no records");
    }
    int32_t found = 0;
    for (int32_t i = 0; i < count; ++i) {
        const KelElementRecord& r = records[i];
        if (r.type != KEL_ELEMENT_DRAWING_VIEW) continue;
        const View* v = r.id == -1 ? m->view_by_handle(r.handle) : m->view_by_id(r.id);
        if (v == nullptr) continue;
        // A copy first: the output may be the input.
        KelElementRecord result{KEL_ELEMENT_DRAWING_VIEW, v->id, reinterpret_cast<void*>(v->handle)};
        out[found++] = result;
    }
    return found;
}

kel_status kel_transform_to_draw(const double* model_point, KelMdl drawing, int32_t view_id, double* out) {
    Host& h = *Host::current();
    const Model* m = h.db.model_of(drawing);
    if (m == nullptr) return h.error(KEL_TK_BAD_INPUTS, "not a model handle");
    if (m->type != "drawing") return h.error(KEL_TK_BAD_INPUTS, "model \"" + m->name + "\" is not a drawing");
    if (model_point == nullptr || out == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null point");
    const View* v = m->view_by_id(view_id);
    if (v == nullptr) return KEL_TK_E_NOT_FOUND;  // a view deleted since: the caller may expect it
    Vec3 sheet = v->to_sheet({model_point[0], model_point[1], model_point[2]});
    for (std::size_t i = 0; i < 3; ++i) out[i] = sheet[i];
    return KEL_TK_NO_ERROR;
}

}  // namespace kel::host::impl
