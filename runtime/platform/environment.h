// Changes of the process environment.
#pragma once

// Sets the variable for this process and the programs it starts; false when the system refuses.
bool platform_set_environment(const char* name, const char* value);

// True when the variable is set, to an empty value as well.
bool platform_has_environment(const char* name);
