#include "runtime/platform/environment.h"

#include <stdlib.h>

#include <utility>

#include "runtime/platform/win32/win32.h"

bool platform_set_environment(const char* name, const char* value) {
    if (name == nullptr || value == nullptr) return false;
    // The C library keeps its own copy, which getenv reads; programs started later get the system's.
    // The C library drops a variable set to "", so the system's copy is what keeps it.
    if (*value != '\0' && _putenv_s(name, value) != 0) return false;
    return SetEnvironmentVariableA(name, value) != 0;
}

bool platform_get_environment(const char* name, std::string& value) {
    if (name == nullptr) return false;
    // The C library's copy has no empty variables; the system's has, and tells their size (1) apart
    // from a missing one (0). The size asked for includes the terminator; the variable may change
    // between the two calls.
    for (DWORD size = GetEnvironmentVariableA(name, nullptr, 0); size > 0;) {
        std::string text(size, '\0');
        DWORD length = GetEnvironmentVariableA(name, text.data(), size);
        if (length < size) {
            text.resize(length);
            value = std::move(text);
            return true;
        }
        size = length;
    }
    return false;
}
