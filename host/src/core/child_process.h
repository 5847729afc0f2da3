// Runs a program as a child process and waits for it: how the fault sweep plays each run apart, so
// that a run that crashes ends only its own process.
#pragma once

#include <string>
#include <vector>

namespace kel::host {

struct ChildEnd {
    bool started = false;  // false: the program could not be started (`how` says why)
    bool exited = false;   // ended through exit with `code`; otherwise killed by a signal
    int code = 0;          // the exit code, or the signal
    std::string how;       // "exit code 3", "signal 11 (Segmentation fault)", ...
};

// Runs `arguments` (the program first, found on the PATH when it names no folder) in the folder `working_dir`, its output and error streams both
// into the file `output` (made afresh), with nothing on its input.
ChildEnd run_child(const std::vector<std::string>& arguments, const std::string& working_dir,
                   const std::string& output);

// The running program's own path.
std::string own_program_path();

}  // namespace kel::host
