// Typed implementations of the host operations, one per catalogue line, with the catalogue's
// signature and, for the directory variants, the directory as a last argument.
#pragma once

#include "host/src/core/optable.h"
#include "kelmar/host.h"

namespace kel::host::impl {

// Arrays.
kel_status KelArrayAlloc(int32_t count, int32_t elem_size, int32_t growth, KelArray* out);
kel_status KelArrayFree(KelArray* array);
kel_status KelArrayObjectAdd(KelArray* array, int32_t index, int32_t count, const void* elements);
kel_status KelArrayObjectRemove(KelArray* array, int32_t index, int32_t count);
kel_status KelArraySizeGet(KelArray array, int32_t* count);

// Menus.
kel_status KelMenuFileRegister(const char* menu, const char* file, int32_t* id, const char* menu_dir);
kel_status KelMenubuttonActionSet(const char* menu, const char* button, KelMenubuttonAction action, void* data,
                                  int32_t value);
kel_status KelMenuCreate(int32_t kind, const char* menu, int32_t id);
kel_status KelMenuProcess(const char* menu, int32_t* status);
kel_status KelMenuDelete();
kel_status KelMenuDeleteWithStatus(int32_t status);

// Messages and the user.
kel_status KelMessageDisplay(const kel_wchar* file, const char* key, VarWords args, const char* text_dir);
kel_status KelMessageIntegerRead(const int32_t* range, int32_t* value);
kel_status KelMessageDoubleRead(const double* range, double* value);
kel_status KelMessageStringRead(int32_t max_length, kel_wchar* buffer);
kel_status KelMenuStringsSelect(const kel_wchar* title, kel_wchar** strings, int32_t max_count, kel_wchar** help,
                                kel_wchar*** selected, int32_t* count);
kel_status KelInfoWindowDisplay(const kel_wchar* file, const void* unused1, const void* unused2);

// Models and external data.
kel_status KelMdlCurrentGet(KelMdl* model);
kel_status KelExtdataClassRegister(KelMdl model, const kel_wchar* name, KelExtdataClass* out);
kel_status KelExtdataClassNamesList(KelMdl model, int32_t* count, KelName** names);
kel_status KelExtdataSlotCreate(const KelExtdataClass* cls, const kel_wchar* name, KelExtdataSlot* out);
kel_status KelExtdataSlotWrite(const KelExtdataSlot* slot, int32_t key_mode, int32_t type, int32_t size,
                               const void* value);
kel_status KelExtdataSlotRead(const KelExtdataSlot* slot, int32_t key_mode, int32_t* type, int32_t* size,
                              void** value);
kel_status KelExtdataSlotDelete(const KelExtdataSlot* slot, int32_t key_mode);
int32_t kel_element_info(KelMdl model, const KelElementRecord* records, int32_t count, int32_t flags,
                         KelElementRecord* out);
kel_status keldev_pass_version_info(int32_t version);

}  // namespace kel::host::impl
