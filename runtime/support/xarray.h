// Expandable arrays: every operation. The core alone is in xarray_core.h.
#pragma once

#include "runtime/support/xarray_core.h"
#include "runtime/support/xarray_derived.h"
#include "runtime/support/xarray_plain.h"
#include "runtime/support/xarray_pointer.h"
#include "runtime/support/xarray_struct.h"
