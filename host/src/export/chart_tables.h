// A listing's tables as its chart: each table's layout told from its texts by the add-in's own rule
// (holetable/chart_layout.h), so that the emulator's charts and report read a table exactly as the
// add-in does.
#pragma once

#include <string>
#include <vector>

#include "holetable/chart_layout.h"
#include "host/session.h"
#include "host/src/model/database.h"

namespace kel::host {

struct ChartTables {
    std::vector<const Table*> tables;  // the listing's tables the drawing has, in id order
    std::vector<chart_layout::Layout> layouts;
    std::string problem;  // why the chart cannot be read, if it cannot
    std::size_t items = 0;  // rows after the heading rows
};

// `listing` as stored_listings reads it, its tables and parameter names filled.
ChartTables chart_tables(const Model& drawing, const kelmar::ListingInfo& listing);

}  // namespace kel::host
