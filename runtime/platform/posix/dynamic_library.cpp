#include "runtime/platform/dynamic_library.h"

#include <dlfcn.h>

#include <cerrno>

void* platform_library_open(const char* path, int* os_error) {
    errno = 0;
    void* handle = path != nullptr ? ::dlopen(path, RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (os_error != nullptr) *os_error = handle != nullptr ? 0 : errno;
    return handle;
}

void* platform_library_symbol(void* handle, const char* name) {
    // dlsym with a null handle would search the whole process (RTLD_DEFAULT): not what was asked.
    if (handle == nullptr || name == nullptr) return nullptr;
    return ::dlsym(handle, name);
}

bool platform_library_close(void* handle) { return handle != nullptr && ::dlclose(handle) == 0; }
