/*
 * Looks a handle up among the host's models and lets only one of type "drawing" through; `status`
 * is written on a refusal alone, so a caller can go by the returned pointer.
 */
#include "host/src/drawing/drawing_of.h"

#include <string>

#include "host/src/core/text_util.h"

namespace kel::host {

Model* drawing_of(Host& h, KelMdl handle, kel_status& status) {
    Model* m = h.db.model_of(handle);
    if (m == nullptr) {
        status = h.error(KEL_TK_BAD_INPUTS, "not a model handle");
        return nullptr;
    }
    if (m->type != "drawing") {
        status = h.error(KEL_TK_BAD_INPUTS, "model " + in_quotes(m->name) + " is not a drawing");
        return nullptr;
    }
    return m;
}

std::string sheet_point_text(const double* xy) { return "(" + number_text(xy[0]) + ", " + number_text(xy[1]) + ")"; }

}  // namespace kel::host
