/*
 * Reads and sets environment variables through getenv and setenv; a null name counts as not set.
 */
#include "runtime/platform/environment.h"

#include <stdlib.h>

bool platform_set_environment(const char* name, const char* value) {
    return name != nullptr && value != nullptr && ::setenv(name, value, 1) == 0;
}

bool platform_get_environment(const char* name, std::string& value) {
    const char* found = name != nullptr ? ::getenv(name) : nullptr;
    if (found == nullptr) return false;
    // Copied, because a later setenv may invalidate what getenv returned.
    value = found;
    return true;
}
