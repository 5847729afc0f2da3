// Dynamic libraries for the runtime: load by path, look up a symbol, release.
#pragma once

#include <kelmar/host.h>

// 1 with the handle when the library was loaded, 0 otherwise. With "KEL_TK_DBG_DLL_LOAD" set, a
// failure is reported on the error stream.
int dll_load(const char* path, void** handle, void* unused);
// 1 with the address when the library exports the symbol, 0 and a null address otherwise. The name
// is for diagnostics only and may be null.
int dll_getfunc(void* handle, const kel_wchar* library_name, const char* symbol, void** address);
// 1 when the library was released, 0 otherwise.
int dll_unload(void* handle, const kel_wchar* library_name);
