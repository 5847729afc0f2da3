// Growth of xarrays: XAR_EXTEND and the capacity rule XAR_PRE_RELOC.
#include <algorithm>

#include <kelmar/log.hpp>
#include <kelmar/memory.hpp>

#include "runtime/support/xarray_layout.h"
#include "runtime/support/xarray_switches.h"

namespace xar {
namespace {

// Growth factor after k relocations (k = 1 for an xarray that never moved).
double growth_factor(int32_t k) {
    if (k <= 1) return 1.0;
    if (k == 2) return 1.3;
    if (k == 3) return 1.6;
    double factor = 2.0;
    // 2.0 x 1.15^(k-4), multiplied out; past 1e9 the capacity is at its maximum
    // anyway, so the loop stops there rather than run on to infinity.
    for (int32_t i = 4; i < k && factor < 1e9; ++i) factor *= 1.15;
    return factor;
}

int32_t capacity_after_relocation(const View& v, int32_t n) {
    int32_t most = max_count(v.size);
    if (static_cast<int64_t>(v.count) + n > most) memory_error(" XAR_PRE_RELOC", "too big array");
    int32_t k = xar_get_ignore_reloc_cnt() != 0 ? 1 : -static_cast<int32_t>(v.reloc);
    double widened = std::max(v.extension, 1) * growth_factor(k) + 0.1;
    int64_t step = widened >= 1e9 ? 1000000000 : static_cast<int64_t>(widened);
    int64_t grow = ((n - 1) / step + 1) * step;
    return static_cast<int32_t>(std::min<int64_t>(capacity(v) + grow, most));
}

// Moves the xarray into a block with room for n more objects; the handle follows.
View relocate(void* handle, const View& v, int32_t n) {
    int32_t room = capacity_after_relocation(v, n);
    uint32_t units = static_cast<uint32_t>((room * v.size - 1) >> 3) + 3;
    // The old trailer lies inside the grown element area, which must read as zero.
    std::memset(v.block + v.units * 8 - 8, 0, 8);
    auto* block = static_cast<unsigned char*>(relocmem(v.block, static_cast<int32_t>(units * 8), 1));
    if (block == nullptr) memory_error(" XAR_EXTEND", "out of memory");
    int16_t reloc = v.reloc == INT16_MIN ? v.reloc : static_cast<int16_t>(v.reloc - 1);
    write_block(block, units, v.size, v.extension, reloc, v.count);
    set_elements(handle, block + 8);
    return View{block, block + 8, units, v.size, v.extension, reloc, v.count};
}

}  // namespace

}  // namespace xar

void* XAR_EXTEND(void* handle, int32_t n) {
    using namespace xar;
    View v = checked(handle, "XAR_EXTEND");
    if (n < 0) serious_stop("XAR_EXTEND", "invalid request");
    if (n == 0) return nullptr;
    if ((static_cast<int64_t>(v.count) + n) * v.size > area_bytes(v)) v = relocate(handle, v, n);
    write_count(v, v.count + n);
    return element(v, v.count);
}

int32_t XAR_PRE_RELOC(const void* elements, int32_t n) {
    using namespace xar;
    View v = checked_elements(static_cast<unsigned char*>(const_cast<void*>(elements)), "XAR_PRE_RELOC");
    if (n < 0) serious_stop("XAR_PRE_RELOC", "invalid request");
    return capacity_after_relocation(v, n < 1 ? 1 : n);
}
