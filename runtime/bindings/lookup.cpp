#include <cstring>

#include <kelmar/binding.hpp>

#include "runtime/startup_state.h"

kel_op_address host_op_lookup(const char* name) {
    const kel_op_entry* table = startup_table();
    int32_t count = startup_table_count();
    if (name == nullptr || table == nullptr || count <= 0) return nullptr;

    // Bisection that keeps the name between entries lo and hi; strcmp orders by unsigned bytes.
    int32_t lo = 0;
    int32_t hi = count - 1;
    while (lo + 1 < hi) {
        int32_t mid = lo + (hi - lo) / 2;
        if (std::strcmp(name, table[mid].name) < 0) {
            hi = mid - 1;
        } else {
            lo = mid;
        }
    }
    if (std::strcmp(name, table[lo].name) == 0) return table[lo].address;
    if (std::strcmp(name, table[hi].name) == 0) return table[hi].address;
    return nullptr;
}
