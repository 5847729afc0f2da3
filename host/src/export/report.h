// A plain-text report of the listings a drawing stores: kind, view, coordinate system, settings,
// tables and items of each, and why a record that does not read was skipped.
#pragma once

#include <string>

#include "host/src/export/export_source.h"

namespace kel::host {

std::string listings_report(const ExportSource& source, const Model* drawing);

}  // namespace kel::host
