// How the drawing operations find the drawing the add-in names: a handle the host never handed out,
// or one of a part, is a misuse (an error line and KEL_TK_BAD_INPUTS).
#pragma once

#include "host/src/core/host.h"

namespace kel::host {

// The drawing of a handle; null with `status` set otherwise.
Model* drawing_of(Host& h, KelMdl handle, kel_status& status);

// "(x, y)" of a point on the sheet, for the transcript.
std::string sheet_point_text(const double* xy);

}  // namespace kel::host
