#include "runtime/platform/abnormal_end.h"

#include <csignal>
#include <cstdlib>

[[noreturn]] void platform_abnormal_end() {
    // Restore the default action so that a handler installed by the host cannot turn this into a
    // normal exit.
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}
