// The sheet and the views: the drawing's one sheet and its size, the sheet factor, a view's name, the
// model a view shows.
#include <string>

#include "host/src/core/host.h"
#include "host/src/core/ops.h"
#include "host/src/core/text_util.h"
#include "host/src/drawing/drawing_of.h"

namespace kel::host::impl {

// Answers how many factors it gave: 1 with the sheet factor in both outputs, or 0 when the drawing
// has none. A drawing that can't be resolved or a null output gives a status through the same
// return value.
int32_t keldb_drawing_sheet_info(KelMdl drawing, KelSheetRecord* sheet, double* data) {
    Host& h = *Host::current();
    kel_status status;
    Model* m = drawing_of(h, drawing, status);
    if (m == nullptr) return status;
    if (sheet == nullptr || data == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null output");
    *sheet = KelSheetRecord{};
    // By now the record is reset but `data` is untouched, so after a 0 the caller must not read
    // `data[0]`.
    if (!m->content.sheet_factor) return 0;
    sheet->values[0] = *m->content.sheet_factor;
    data[0] = *m->content.sheet_factor;
    return 1;
}

kel_status KelDrawingSheetsCount(KelMdl drawing, int32_t* count) {
    Host& h = *Host::current();
    kel_status status;
    if (drawing_of(h, drawing, status) == nullptr) return status;
    if (count == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null output");
    *count = 1;
    return KEL_TK_NO_ERROR;
}

// Sheets count from 1, and 1 is the only number KelDrawingSheetInfoGet accepts.
kel_status KelDrawingCurrentSheetGet(KelMdl drawing, int32_t* sheet) {
    Host& h = *Host::current();
    kel_status status;
    if (drawing_of(h, drawing, status) == nullptr) return status;
    if (sheet == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null output");
    *sheet = 1;
    return KEL_TK_NO_ERROR;
}

// `size` needs room for two doubles, width first, then height.
kel_status KelDrawingSheetInfoGet(KelMdl drawing, int32_t sheet, double* size) {
    Host& h = *Host::current();
    kel_status status;
    const Model* m = drawing_of(h, drawing, status);
    if (m == nullptr) return status;
    if (size == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null output");
    // A caller may count sheets up until one is missing: an answer, not a misuse.
    if (sheet != 1) return KEL_TK_E_NOT_FOUND;
    const auto [width, height] = m->content.size();
    size[0] = width;
    size[1] = height;
    return KEL_TK_NO_ERROR;
}

// The interface passes no buffer length, so the caller must supply enough room for the name.
kel_status KelDrawingViewNameGet(KelMdl drawing, KelView view, kel_wchar* name) {
    Host& h = *Host::current();
    kel_status status;
    Model* m = drawing_of(h, drawing, status);
    if (m == nullptr) return status;
    if (name == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null output");
    const View* v = m->view_by_handle(view);
    // An unknown view, an unnamed one and an empty name get the same answer, and `name` is not
    // written.
    if (v == nullptr || !v->named || v->name.empty()) return KEL_TK_E_NOT_FOUND;
    write_name(name, to_utf16(v->name));
    return KEL_TK_NO_ERROR;
}

// The return type has no room for a status, so each failure comes back as a null handle.
KelMdl keldrw_get_view_model(KelMdl drawing, int32_t view_id) {
    Host& h = *Host::current();
    kel_status status;
    Model* m = drawing_of(h, drawing, status);
    if (m == nullptr) return nullptr;
    const View* v = m->view_by_id(view_id);
    if (v == nullptr || v->shown_model.empty()) return nullptr;
    // The view holds its model by name, so the lookup can fail, and handle_of needs a real model
    // to refer to.
    const Model* shown = h.db.model_named(v->shown_model);
    return shown == nullptr ? nullptr : h.db.handle_of(*shown);
}

}  // namespace kel::host::impl
