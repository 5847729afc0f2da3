// The charts of a drawing's stored listings as CSV (RFC 4180, UTF-8, CRLF line ends): the heading
// row once, then one row per item in table order across the listing's tables, with the cell texts
// as the host shows them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <kelmar/csv.hpp>

#include "host/session.h"
#include "host/src/export/export_source.h"

namespace kel::host {

// Fields are quoted by the kit's own code, which an add-in writing a chart uses too: the two agree to
// the byte.
using ::csv_field;

// The chart of one of the drawing's `listings` (as stored_listings reads them); none for a listing
// that does not read or has no table left. What --csv writes for it, byte for byte.
std::optional<std::string> listing_chart(Database& db, const Model& drawing,
                                         const std::vector<kelmar::ListingInfo>& listings,
                                         const kelmar::ListingInfo& listing);

// (file name, contents) for each listing that reads and has a table left.
std::vector<std::pair<std::string, std::string>> listing_charts(const ExportSource& source, const Model* drawing);

}  // namespace kel::host
