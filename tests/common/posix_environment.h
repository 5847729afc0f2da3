// setenv and unsetenv where the C library lacks them (Windows): the C library's copy, which getenv
// reads, and the system's, which child processes and the runtime's own checks read, change together.
#pragma once

#include <stdlib.h>

#ifdef _WIN32
#include <windows.h>

inline int setenv(const char* name, const char* value, int overwrite) {
    if (overwrite == 0 && GetEnvironmentVariableA(name, nullptr, 0) > 0) return 0;
    // The C library drops a variable set to "": the system's copy keeps it.
    if (*value != '\0' && _putenv_s(name, value) != 0) return -1;
    return SetEnvironmentVariableA(name, value) != 0 ? 0 : -1;
}

inline int unsetenv(const char* name) {
    _putenv_s(name, "");
    return SetEnvironmentVariableA(name, nullptr) != 0 || GetLastError() == ERROR_ENVVAR_NOT_FOUND ? 0 : -1;
}
#endif
