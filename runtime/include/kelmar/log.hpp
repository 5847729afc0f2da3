// Runtime log and fatal stop.
#pragma once

#include <cstdio>

// The runtime log is standard output; every write is flushed so that a crash loses nothing.
int log_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int log_fprintf(std::FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Ends the process after a serious internal error: exit code 2, or with ALLOW_CRASH set (even empty)
// an abnormal end that is not exit code 2. Nothing of the add-in runs after its line, not even the
// destructors of static objects.
[[noreturn]] void fatal_stop();

// A serious stop of a support operation: "%s:  %s\n" with the operation's name and text, then fatal_stop.
[[noreturn]] void serious_stop(const char* operation, const char* text);
