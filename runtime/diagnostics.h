// Diagnostic reports of the runtime. Their switches are off at load and nothing turns them on, so
// every report returns without effect and its caller carries on with its own failure result.
#pragma once

#include <cstdint>

namespace diag {
struct Switches {
    bool diagnostics = false;   // dbg_err_crash and the order-debug trace
    int32_t level = 0;          // information trace, and log lines written only at a non-zero level
    bool reports = false;       // information, level and fatal reports
    bool stop_after_fatal = false;
    bool memory_loop = false;   // memory-loop diagnostics of the memory manager
};
// Process-global and constant in this system, and known wherever they are read: a test of one
// costs nothing.
inline constexpr Switches kSwitches{};
constexpr const Switches& switches() { return kSwitches; }
}  // namespace diag

using error_handler_fn = void (*)(const char* text);

void dbg_err_crash(const char* name, const char* format, ...);
void error_break(const char* text);
void error_handler_register(error_handler_fn handler);

void info_report(const char* operation, const char* format, ...);
void level_report(const char* operation, char level, const char* format, ...);
void fatal_report(const char* operation, const char* format, ...);

void order_debug_trace(const char* name, const char* format, ...);
void info_trace(const char* name, const char* format, ...);

void memory_loop_check();
void memory_loop_note(const void* block);
