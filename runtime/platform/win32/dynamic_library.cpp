/*
 * Loads a DLL, looks up its exports and releases it, with the module handle passed around as an
 * untyped pointer.
 */
#include "runtime/platform/dynamic_library.h"

#include "runtime/platform/win32/win32.h"

void* platform_library_open(const char* path, int* os_error) {
    HMODULE module = nullptr;
    // Remains the reported error for a null path, for which nothing is loaded.
    DWORD error = ERROR_INVALID_PARAMETER;
    if (path != nullptr) {
        // A library on a drive without a medium must not ask the user to insert one.
        DWORD previous = 0;
        BOOL quiet = SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previous);
        module = LoadLibraryA(path);
        // Read before the error mode is restored, since a further system call may change the
        // thread's last error.
        error = module != nullptr ? 0 : GetLastError();
        // If the mode was not changed, previous holds no mode to go back to.
        if (quiet) SetThreadErrorMode(previous, nullptr);
    }
    if (os_error != nullptr) *os_error = static_cast<int>(error);
    return module;
}

void* platform_library_symbol(void* handle, const char* name) {
    if (handle == nullptr || name == nullptr) return nullptr;
    FARPROC address = GetProcAddress(static_cast<HMODULE>(handle), name);
    return reinterpret_cast<void*>(address);
}

bool platform_library_close(void* handle) {
    return handle != nullptr && FreeLibrary(static_cast<HMODULE>(handle)) != 0;
}
