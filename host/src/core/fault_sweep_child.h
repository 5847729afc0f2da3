// The fault sweep's runs, each a kelmar process of its own: a run that crashes, stops the runtime or
// leaks what a sanitizer finds ends its own process only, and is told from how that process ended.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/src/core/fault_sweep.h"

namespace kelmar {

// Plays a run as `command` (the kelmar program, then the scenario, the add-in and what else the run
// takes) with --fault-at-call, --transcript and --host-calls added, in a fresh working folder under
// `work`, which the caller makes and removes.
std::function<SweepRun(int64_t call)> child_player(std::vector<std::string> command, std::string work);

}  // namespace kelmar
