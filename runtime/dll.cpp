/*
 * Turns the platform's library calls into 1-or-0 results, handing handles and addresses back
 * through optional out pointers.
 */
#include "runtime/dll.h"

#include <cstdio>
#include <cstdlib>

#include <kelmar/log.hpp>

#include "runtime/platform/dynamic_library.h"
#include "runtime/platform/environment.h"

int dll_load(const char* path, void** handle, void*) {
    int os_error = 0;
    void* loaded = platform_library_open(path, &os_error);
    // Written on failure too, so the caller's handle becomes null instead of keeping an old value.
    if (handle != nullptr) *handle = loaded;
    if (loaded != nullptr) return 1;
    if (platform_has_environment("KEL_TK_DBG_DLL_LOAD"))
        log_fprintf(stderr, "%s: OS error %d while loading '%s'\n\n", "Kelmar", os_error, path != nullptr ? path : "");
    return 0;
}

int dll_getfunc(void* handle, const kel_wchar*, const char* symbol, void** address) {
    void* found = platform_library_symbol(handle, symbol);
    if (address != nullptr) *address = found;
    // A symbol whose address is null counts as not found.
    return found != nullptr ? 1 : 0;
}

int dll_unload(void* handle, const kel_wchar*) { return platform_library_close(handle) ? 1 : 0; }
