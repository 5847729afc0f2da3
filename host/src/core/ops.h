// Typed implementations of the host operations, one per catalogue line, with the catalogue's
// signature and, for the directory variants, the directory as a last argument.
#pragma once

#include "host/src/core/optable.h"
#include "kelmar/host.h"

namespace kel::host::impl {

// Arrays.
kel_status KelArrayAlloc(int32_t count, int32_t elem_size, int32_t growth, KelArray* out);
kel_status KelArrayFree(KelArray* array);
// No element size is passed here, so elements must point to count items of the size given to
// KelArrayAlloc.
kel_status KelArrayObjectAdd(KelArray* array, int32_t index, int32_t count, const void* elements);
kel_status KelArrayObjectRemove(KelArray* array, int32_t index, int32_t count);
kel_status KelArraySizeGet(KelArray array, int32_t* count);

// Menus.
kel_status KelMenuFileRegister(const char* menu, const char* file, int32_t* id, const char* menu_dir);
// The action, data and value make up the button's Binding. data is kept as a bare pointer, so what
// it points to must live as long as the button can be chosen.
kel_status KelMenubuttonActionSet(const char* menu, const char* button, KelMenubuttonAction action, void* data,
                                  int32_t value);
kel_status KelMenuCreate(int32_t kind, const char* menu, int32_t id);
// What arrives in status depends on how the menu ended: the value given to
// KelMenuDeleteWithStatus, or, after a plain KelMenuDelete, the menu_delete_status option. That is
// -1 by default; when the option is empty the caller's variable is not written, so it needs a
// value beforehand.
kel_status KelMenuProcess(const char* menu, int32_t* status);
// A menu deleted from inside an action is marked as ended and ends when that action returns, so
// the rest of the action still runs.
kel_status KelMenuDelete();
kel_status KelMenuDeleteWithStatus(int32_t status);

// Messages and the user.
kel_status KelMessageDisplay(const kel_wchar* file, const char* key, VarWords args, const char* text_dir);
// No buffer size is passed, so the caller must provide room for the whole expanded text. Message
// files are read once per run and kept by path.
kel_status KelMessageToBuffer(const kel_wchar* file, const char* key, kel_wchar* buffer, VarWords args,
                              const char* text_dir);
// The answer comes from the next script step, or from the live user once the script is used up. A
// step that does not fit the request is a script error, after which the user leaves at every
// request.
kel_status KelMessageIntegerRead(const int32_t* range, int32_t* value);
kel_status KelMessageDoubleRead(const double* range, double* value);
kel_status KelMessageStringRead(int32_t max_length, kel_wchar* buffer);
// The selected texts belong to the host and are valid until the next call of this operation, so a
// caller that needs them longer must copy them.
kel_status KelMenuStringsSelect(const kel_wchar* title, kel_wchar** strings, int32_t max_count, kel_wchar** help,
                                kel_wchar*** selected, int32_t* count);
kel_status KelInfoWindowDisplay(const kel_wchar* file, const void* unused1, const void* unused2);

// Models, external data and views.
kel_status KelMdlCurrentGet(KelMdl* model);
kel_status KelMdlNameGet(KelMdl model, kel_wchar* name);
kel_status KelMdlTypeGet(KelMdl model, int32_t* type);
kel_status KelExtdataClassRegister(KelMdl model, const kel_wchar* name, KelExtdataClass* out);
kel_status KelExtdataClassNamesList(KelMdl model, int32_t* count, KelName** names);
kel_status KelExtdataSlotCreate(const KelExtdataClass* cls, const kel_wchar* name, KelExtdataSlot* out);
kel_status KelExtdataSlotWrite(const KelExtdataSlot* slot, int32_t key_mode, int32_t type, int32_t size,
                               const void* value);
// With extdata_text_terminated off, a text comes back without its terminator, so the reader must
// go by size rather than look for a zero.
kel_status KelExtdataSlotRead(const KelExtdataSlot* slot, int32_t key_mode, int32_t* type, int32_t* size,
                              void** value);
kel_status KelExtdataSlotDelete(const KelExtdataSlot* slot, int32_t key_mode);

// Features and their element values.
kel_status KelSolidFeatVisit(KelMdl model, KelFeatureVisitAction action, KelFeatureFilterAction filter, void* data);
kel_status KelFeatureTypeGet(const KelModelitem* feature, int32_t* type);
kel_status KelFeatureStatusGet(const KelModelitem* feature, int32_t* status);
kel_status KelFeatureGeomitemVisit(const KelModelitem* feature, int32_t item_type, KelGeomitemVisitAction action,
                                   KelGeomitemFilterAction filter, void* data);
kel_status KelParameterInit(const KelModelitem* owner, const kel_wchar* name, KelParameter* param);
kel_status KelParameterValueGet(const KelParameter* param, KelParamvalue* value);
// A path is allocated here, filled by KelElempathDataSet, used by KelFeatureElemValueGet and given
// back through KelElempathFree. One still held at the end of the run is released and reported by
// Host::release_leftovers.
kel_status KelElempathAlloc(KelElempath* path);
kel_status KelElempathDataSet(KelElempath path, const KelElempathItem* items, int32_t count);
kel_status KelElempathFree(KelElempath* path);
kel_status KelFeatureElemValueGet(const KelModelitem* feature, KelElempath path, KelValue* value);
kel_status KelValueDataGet(KelValue value, KelValueData* data);
// Takes the handle by value, unlike KelElempathFree and KelGeomitemdataFree, so the caller's
// variable still holds the old handle afterwards and must not be used again.
kel_status KelValueFree(KelValue value);

// Model items and their geometry.
kel_status KelModelitemInit(KelMdl model, int32_t id, int32_t type, KelModelitem* item);
kel_status KelModelitemNameGet(const KelModelitem* item, kel_wchar* name);
kel_status KelGeomitemIsInactive(const KelModelitem* item, int32_t* inactive);
kel_status KelGeomitemFeatureGet(const KelModelitem* item, KelModelitem* feature);
// The host tracks the data it hands out; each result is to be given back through
// KelGeomitemdataFree, or it is reported as left over.
kel_status KelGeomitemdataGet(const KelModelitem* item, KelGeomitemdata** data);
kel_status KelGeomitemdataFree(KelGeomitemdata** data);
kel_status KelSolidAxisVisit(KelMdl model, KelAxisVisitAction action, KelAxisFilterAction filter, void* data);
kel_status KelAxisIdGet(KelAxis axis, int32_t* id);
kel_status KelPointInit(KelMdl model, int32_t id, KelPoint* point);
kel_status KelPointCoordGet(KelPoint point, double* xyz);
kel_status KelSelectionModelitemGet(KelSelection selection, KelModelitem* item);
kel_status KelSurfaceInit(KelMdl model, int32_t id, KelSurface* surface);
kel_status KelSurfaceXyzdataEval(KelSurface surface, const double* uv, double* point, double* der1, double* der2,
                                 double* normal);

// Transforms.
kel_status KelMatrixInit(const double* x, const double* y, const double* z, const double* origin, double (*m)[4]);
kel_status KelPntTrfEval(const double* point, const double (*m)[4], double* out);
kel_status KelVectorTrfEval(const double* vector, const double (*m)[4], double* out);
kel_status kel_transform_to_draw(const double* model_point, KelMdl drawing, int32_t view_id, double* out);

// Drawing tables, notes, the sheet and views.
int32_t keldrw_create_table(KelMdl drawing, const KelTableCreateRecord* rec, int32_t flag);
// Legacy operations that answer a status may answer any positive legacy_success, not only 0, so
// callers must test for a negative result to detect failure.
kel_status keldrw_add_table_row(KelMdl drawing, int32_t table, int32_t after_row, double height, int32_t flag);
kel_status keldrw_delete_table_row(KelMdl drawing, int32_t table, int32_t row, int32_t flag);
// The count and the failure share one result. For a table the drawing does not hold, removed_table
// chooses between 0 and KEL_TK_E_NOT_FOUND; with the default, 0 does not prove that the table
// exists.
int32_t keldrw_count_table_rows(KelMdl drawing, int32_t table);
int32_t keldrw_count_table_cols(KelMdl drawing, int32_t table);
// Unless cell_rewrite_keeps_note is set, writing a cell that already holds a note makes a new
// note, so a note id read before the call is out of date.
kel_status keldrw_write_cell_in_table(KelMdl drawing, int32_t table, int32_t column, int32_t row, int32_t lines,
                                      const kel_wchar* const* texts);
// Row comes before column here, but after it in keldrw_write_cell_in_table and
// keldrw_read_table_cell. Both are int32_t, so the compiler accepts swapped arguments.
int32_t keldrw_get_table_cell_note_id(KelMdl drawing, int32_t table, int32_t row, int32_t column);
// The lines handed out are the host's own and last until the next call of this operation, even one
// for another cell.
kel_status keldrw_read_table_cell(KelMdl drawing, int32_t table, int32_t column, int32_t row, int32_t mode,
                                  int32_t* lines, kel_wchar*** texts);
// Table ids start at 1, or at 0 with ids_from_zero, so a caller must not take 0 to mean that there
// is no table.
int32_t keldrw_get_first_table_id(KelMdl drawing);
int32_t keldrw_get_next_table_id(KelMdl drawing, int32_t table);
kel_status keldrw_display_table(KelMdl drawing, int32_t table, int32_t flag);
kel_status keldrw_delete_table(KelMdl drawing, int32_t table, int32_t flag);
int32_t keldtl_create(KelMdl drawing, int32_t flag, const KelNoteRecord* rec);
kel_status keldtl_display(KelMdl drawing, int32_t kind, int32_t note, int32_t mode);
// The flag comes before kind and note, whereas keldtl_display takes its mode after them.
kel_status keldtl_delete(KelMdl drawing, int32_t flag, int32_t kind, int32_t note);
int32_t keldb_drawing_sheet_info(KelMdl drawing, KelSheetRecord* sheet, double* data);
kel_status KelDrawingSheetsCount(KelMdl drawing, int32_t* count);
kel_status KelDrawingCurrentSheetGet(KelMdl drawing, int32_t* sheet);
kel_status KelDrawingSheetInfoGet(KelMdl drawing, int32_t sheet, double* size);
kel_status KelDrawingViewNameGet(KelMdl drawing, KelView view, kel_wchar* name);
// The model is the result itself, so no status tells the caller why a view gave none.
KelMdl keldrw_get_view_model(KelMdl drawing, int32_t view_id);

// The user's picks and the highlighting.
kel_status KelSelect(const char* option, int32_t max_count, void* unused1, void* unused2, void* unused3,
                     void* unused4, KelSelection** selections, int32_t* count);
// The selection must still be live: owned by a value, or from the last KelSelect. A further
// KelSelect ends those of the one before.
kel_status KelSelectionViewGet(KelSelection selection, KelView* view);
kel_status KelSelectionAsmcomppathGet(KelSelection selection, KelAsmcomppath* path);
// A fault due on an operation that asks the user is not answered at once: the user leaves at its
// request instead.
kel_status KelMousePickGet(int32_t button_mask, int32_t* button, double* point);
int32_t kel_select(const char* option, int32_t max_count, KelSelectRecord** records, int32_t unused1, int32_t unused2);
kel_status kel_show_select(const KelSelectRecord* record, int32_t mode);
kel_status KelWindowRepaint(int32_t window);

int32_t kel_element_info(KelMdl model, const KelElementRecord* records, int32_t count, int32_t flags,
                         KelElementRecord* out);
kel_status keldev_pass_version_info(int32_t version);

}  // namespace kel::host::impl
