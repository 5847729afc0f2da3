// A drawing text as the host shows it on the sheet: the symbol sequence 1, 'n', 2 as the diameter
// sign, a parameter reference "&NAME:FID_<id>" as the value of that parameter of that feature, and
// control characters other than tab and line ends not at all.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/src/model/database.h"

namespace kel::host {

// `models` are looked in, in order, for the feature of a reference; a reference none of them
// resolves is shown as written.
std::string shown_text(const std::u16string& text, const std::vector<const Model*>& models);

// A parameter value as the host shows it: a number with at most 6 decimals and no trailing zeros,
// YES or NO, a text as it is.
std::string parameter_value_text(const nlohmann::json& value);

}  // namespace kel::host
