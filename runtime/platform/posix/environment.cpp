#include "runtime/platform/environment.h"

#include <stdlib.h>

bool platform_set_environment(const char* name, const char* value) {
    return name != nullptr && value != nullptr && ::setenv(name, value, 1) == 0;
}

bool platform_has_environment(const char* name) { return name != nullptr && ::getenv(name) != nullptr; }
