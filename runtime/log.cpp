#include "runtime/log.h"

#include <cstdarg>
#include <cstdlib>

#include "runtime/platform/abnormal_end.h"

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
    if (std::getenv("ALLOW_CRASH") != nullptr) {
        log_printf("Allowing crash: crash()\n");
        platform_abnormal_end();
    }
    log_printf("Serious internal error; cannot continue.\n");
    // No exit routines are registered; std::exit also flushes what the process buffered.
    std::exit(2);
}

[[noreturn]] void serious_stop(const char* operation, const char* text) {
    log_printf("%s:  %s\n", operation, text);
    fatal_stop();
}
