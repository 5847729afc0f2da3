// The process environment.
#pragma once

#include <string>

// Sets the variable for this process and the programs it starts; false when the system refuses.
bool platform_set_environment(const char* name, const char* value);

// The variable's value, an empty one as well; false when it is not set.
bool platform_get_environment(const char* name, std::string& value);

// True when the variable is set, to an empty value as well.
inline bool platform_has_environment(const char* name) {
    std::string ignored;
    return platform_get_environment(name, ignored);
}
