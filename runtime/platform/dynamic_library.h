// The operating system's dynamic libraries: load by path, look up an exported symbol, release.
#pragma once

// The library's handle, or null with the system's error code in *os_error (0 when it gives none).
void* platform_library_open(const char* path, int* os_error);
// The address of an exported symbol, or null. A null handle finds nothing.
void* platform_library_symbol(void* handle, const char* name);
// True when the library was released; a null handle is not released.
bool platform_library_close(void* handle);
