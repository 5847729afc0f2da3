// The charts of a drawing's stored listings as CSV (RFC 4180, UTF-8, CRLF line ends): the heading
// row once, then one row per item in table order across the listing's tables, with the cell texts
// as the host shows them.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/session.h"
#include "host/src/export/export_source.h"

namespace kel::host {

// A field, quoted when it holds a comma, a quote, CR or LF, its quotes doubled.
std::string csv_field(std::string_view text);

// (file name, contents) for each listing that reads and has a table left.
std::vector<std::pair<std::string, std::string>> listing_charts(const ExportSource& source, const Model* drawing);

}  // namespace kel::host
