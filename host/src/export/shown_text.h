// A drawing text as the host shows it on the sheet: the symbol sequence 1, 'n', 2 as the diameter
// sign, a parameter reference "&NAME:FID_<id>" as the value of that parameter of that feature, and
// control characters other than tab and line ends not at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/session.h"
#include "host/src/model/database.h"

namespace kel::host {

// `models` are looked in, in order, for the feature of a reference; a reference none of them
// resolves is shown as written.
std::string shown_text(const std::u16string& text, const std::vector<const Model*>& models);

// Where a parameter reference in a cell of table `table` finds its feature: in the model of the
// listing the table belongs to (the first listing that reads whose table range holds it); in a table
// of no listing, in the models the drawing's views show, in view order. The sheet, the charts and
// keldrw_read_table_cell show cells through this one rule, so that they never disagree.
std::vector<const Model*> table_reference_models(Database& db, const Model& drawing,
                                                 const std::vector<kelmar::ListingInfo>& listings, int32_t table);

// The note a cell (row and column from 0) holds; null for an empty cell (a merge's covered cells
// are empty) or a note the drawing no longer has.
const Note* cell_note(const Model& drawing, const Table& t, std::size_t row, std::size_t column);

// The cell's text as the host shows it, references resolved in `models`; none for an empty cell.
std::optional<std::string> shown_cell_text(const Model& drawing, const Table& t, std::size_t row, std::size_t column,
                                           const std::vector<const Model*>& models);

// A parameter value as the host shows it: a number with at most 6 decimals and no trailing zeros,
// YES or NO, a text as it is.
std::string parameter_value_text(const nlohmann::json& value);

}  // namespace kel::host
