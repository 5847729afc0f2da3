#include <kelmar/log.hpp>

#include <cstdarg>
#include <cstdlib>

#include "runtime/platform/abnormal_end.h"
#include "runtime/platform/end_now.h"
#include "runtime/platform/environment.h"

namespace {
int vlog(std::FILE* stream, const char* format, va_list args) {
    int written = std::vfprintf(stream, format, args);
    std::fflush(stream);
    return written;
}
}  // namespace

int log_printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int written = vlog(stdout, format, args);
    va_end(args);
    return written;
}

int log_fprintf(std::FILE* stream, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int written = vlog(stream, format, args);
    va_end(args);
    return written;
}

[[noreturn]] void fatal_stop() {
    if (platform_has_environment("ALLOW_CRASH")) {
        log_printf("Allowing crash: crash()\n");
        platform_abnormal_end();
    }
    log_printf("Serious internal error; cannot continue.\n");
    // Nothing of ours may run after this line: destructors of static objects would release memory
    // through the memory manager that was just found broken, and could stop a second time from inside
    // exit. No exit routines are registered, and the log is already flushed.
    platform_end_now(2);
}

[[noreturn]] void serious_stop(const char* operation, const char* text) {
    log_printf("%s:  %s\n", operation, text);
    fatal_stop();
}
