// The host operation table, for code that builds a host in process; it lives under core/.
#pragma once

#include "host/src/core/optable.h"
