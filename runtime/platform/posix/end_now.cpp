/*
 * Ends the process through std::_Exit, so buffered stdio output may be lost.
 */
#include "runtime/platform/end_now.h"

#include <cstdlib>

[[noreturn]] void platform_end_now(int code) { std::_Exit(code); }
