#include "runtime/support/language_step.h"

// Until the language table exists the add-in has no language directory.
bool lang_startup_directory(int32_t, const char*, char*, std::size_t) { return false; }
