// The sheet of a drawing as SVG: each view with its frame and name, the holes it shows end-on as
// circles, datum points as crosses, datum axes as centre lines and the coordinate systems of the
// stored listings as triads; notes that are no table's cell (the hole labels) at their positions;
// tables with their grid and cell texts as the host shows them; highlighted tables and notes in
// another colour.
//
// Sheet coordinates have y up and SVG y down: every point goes through one flip, y to -y. Elements
// carry what they show as data attributes (data-view, data-table, data-row, data-column, data-note).
#pragma once

#include <string>
#include <string_view>

#include "host/src/export/export_source.h"

namespace kel::host {

// The height of a text that asks for the drawing's default (a negative height), in sheet units: it
// fits the rows of height 1 that tables are made with.
inline constexpr double default_text_height = 0.7;

// The SVG of a drawing; a drawing of nothing (or none) gives an empty sheet.
std::string sheet_svg(const ExportSource& source, const Model* drawing);

// Where things lie on the sheet the SVG shows, a line each: the sheet's box, then each view's frame
// and each table, in sheet units with y up.
std::string sheet_places(const ExportSource& source, const Model* drawing);

// A text for XML content or a quoted attribute: & < > " ' escaped, characters XML cannot hold left
// out, bytes that are not UTF-8 replaced.
std::string xml_escaped(std::string_view utf8);

}  // namespace kel::host
