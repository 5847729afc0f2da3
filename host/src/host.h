// The host's state and its operation table, for code that builds a host in process (tests of the
// add-in against the emulator): the headers live by concern under core/.
#pragma once

#include "host/src/core/host.h"
