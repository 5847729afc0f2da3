// Expandable arrays: every operation. The core alone is in kelmar/xarray_core.hpp.
#pragma once

#include <kelmar/xarray_core.hpp>
#include <kelmar/xarray_derived.hpp>
#include <kelmar/xarray_plain.hpp>
#include <kelmar/xarray_pointer.hpp>
#include <kelmar/xarray_struct.hpp>
