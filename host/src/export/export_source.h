// What the views of a result read: the host's database and what is highlighted in the drawing
// (nothing before a run).
#pragma once

#include <cstdint>
#include <set>
#include <utility>

#include "host/src/model/database.h"

namespace kel::host {

struct ExportSource {
    Database& db;
    const std::set<std::pair<int32_t, int32_t>>* highlighted = nullptr;  // (item type, id)
};

}  // namespace kel::host
