// Script steps of the user's picks: a coordinate system in a view, a drawing table, a point.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "host/src/ui/script.h"

namespace kel::host {

// Fills a "select" or "pick_point" step; the problem with it, or an empty text.
std::string parse_pick(const nlohmann::json& s, Step& step);

}  // namespace kel::host
