// Death tests read the child's standard error; the runtime log is standard output.
#pragma once

#ifdef _WIN32
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/common/posix_environment.h"

namespace testutil {
// Call first inside a death statement: the log then reaches the death test's matcher, and the fatal
// stop takes its normal path.
inline void log_to_stderr() {
    unsetenv("ALLOW_CRASH");
#ifdef _WIN32
    std::fflush(stdout);
    _dup2(_fileno(stderr), _fileno(stdout));
#else
    dup2(STDERR_FILENO, STDOUT_FILENO);
#endif
}

// A death-test pattern that matches exactly this text, every character taken literally.
inline std::string exact(const std::string& text) {
    std::string re = "^";
    for (char c : text) {
        if (std::strchr("\\^$.|?*+()[]{}", c) != nullptr) re += '\\';
        re += c;
    }
    return re + "$";
}

// The lines the runtime's fatal stop and its out-of-memory report end with.
inline constexpr char kFatal[] = "Serious internal error; cannot continue.\n";
inline constexpr char kOutOfMemory[] = " Serious error - out of virtual memory. Starting recovery attempt.\n";

// For a child that is meant to end abnormally: no core file.
inline void no_core_dump() {
#ifdef _WIN32
    // Windows' form of a core file is the error report and its dialog.
    SetErrorMode(GetErrorMode() | SEM_NOGPFAULTERRORBOX | SEM_FAILCRITICALERRORS);
#else
    rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
#endif
}
}  // namespace testutil
