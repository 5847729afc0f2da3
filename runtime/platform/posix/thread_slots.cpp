#include "runtime/platform/thread_slots.h"

// dlclose gives back what the module's thread-local storage took.
void platform_keep_thread_slots() {}
