// Death tests read the child's standard error; the runtime log is standard output.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace testutil {
// Call first inside a death statement: the log then reaches the death test's matcher, and the fatal
// stop takes its normal path.
inline void log_to_stderr() {
    unsetenv("ALLOW_CRASH");
    dup2(STDERR_FILENO, STDOUT_FILENO);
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

// For a child that is meant to end abnormally: no core file.
inline void no_core_dump() {
    rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
}
}  // namespace testutil
