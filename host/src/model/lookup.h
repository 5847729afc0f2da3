// How the model operations find what the add-in names. A null pointer or a handle the host never
// handed out is a misuse (an error line and KEL_TK_BAD_INPUTS); an id the model lacks is an answer
// the caller may expect (KEL_TK_E_NOT_FOUND, no line).
#pragma once

#include "host/src/core/host.h"

namespace kel::host {

// The part or assembly of a handle; null with `status` set otherwise.
const Model* solid_model(Host& h, KelMdl handle, kel_status& status);
// The feature a model item names.
const Feature* feature_item(Host& h, const KelModelitem* item, const Model** model, kel_status& status);

// A geometry item (axis 21, datum point 66, coordinate system 25) a model item names.
struct GeomRef {
    const Model* model = nullptr;
    const Feature* feature = nullptr;  // the owner, when it has one
    const Axis* axis = nullptr;
    const DatumPoint* point = nullptr;
    const Csys* csys = nullptr;
};
bool geom_item(Host& h, const KelModelitem* item, GeomRef& ref, kel_status& status);

}  // namespace kel::host
