#include "runtime/diagnostics.h"

namespace {
error_handler_fn g_error_handler = nullptr;
bool g_in_report = false;

// A report made while another one is being made returns at once; the switches decide the rest, and
// with them off a report writes nothing and never stops.
void report(bool enabled) {
    if (g_in_report) return;
    g_in_report = true;
    (void)enabled;
    g_in_report = false;
}
}  // namespace

void dbg_err_crash(const char*, const char*, ...) {}

void error_handler_register(error_handler_fn handler) { g_error_handler = handler; }

void error_break(const char* text) {
    if (g_error_handler != nullptr) g_error_handler(text);
    dbg_err_crash("error_break", "%s", text);
}

void info_report(const char*, const char*, ...) { report(diag::kSwitches.reports); }
void level_report(const char*, char, const char*, ...) { report(diag::kSwitches.reports); }
void fatal_report(const char*, const char*, ...) { report(diag::kSwitches.reports); }

void order_debug_trace(const char*, const char*, ...) {}
void info_trace(const char*, const char*, ...) {}

void memory_loop_check() {}
void memory_loop_note(const void*) {}
