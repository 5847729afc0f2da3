#include "runtime/platform/directory.h"

#include "runtime/platform/win32/win32.h"

bool platform_is_directory(const char* path) {
    if (path == nullptr || *path == '\0') return false;
    // A drive without a medium must not ask the user to insert one.
    DWORD previous = 0;
    BOOL quiet = SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previous);
    DWORD attributes = GetFileAttributesA(path);
    if (quiet) SetThreadErrorMode(previous, nullptr);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
