// What the user's picks hand out, host-owned until the next pick of the same kind, and what is
// highlighted in the drawing until the next repaint.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <utility>

#include "host/src/model/held.h"
#include "kelmar/host.h"

namespace kel::host {

struct PickState {
    std::unique_ptr<Selection> selection;  // the last KelSelect's
    std::array<KelSelection, 1> selections{};
    std::array<KelSelectRecord, 1> records{};  // the last kel_select's
    int32_t table_picks = 0;                   // kel_select picks so far: the record's following field
    std::set<std::pair<int32_t, int32_t>> highlighted;  // (item type, id)
};

}  // namespace kel::host
