// The kept names of a listing, read back from a drawing: a record that reads is whole (every hole's
// name given by its group, none twice), and written back in its format it reads the same.
#include <cstdlib>
#include <set>
#include <string>
#include <utility>

#include "holetable/kept_names.h"

namespace {

void check_whole(const KeptNames& r) {
    std::set<std::pair<int32_t, int32_t>> identities;
    std::set<std::pair<int32_t, int32_t>> names;
    for (const KeptItem& i : r.items) {
        if (!identities.insert({i.feature, i.geom}).second) std::abort();
        if (r.item_type != kListHoles) continue;
        if (i.group < 0 || static_cast<std::size_t>(i.group) >= r.groups.size()) std::abort();
        if (i.number < 1 || i.number > r.groups[static_cast<std::size_t>(i.group)].highest) std::abort();
        if (!names.insert({i.group, i.number}).second) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte chooses the listing the record is read for.
    const int32_t types[3] = {kListHoles, kListDatumPoints, kListDatumAxes};
    const int32_t item_type = types[data[0] % 3];
    const int32_t naming = (data[0] / 3) % 2;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    KeptNames first;
    if (!kept_names_parse(text, item_type, naming, &first)) return 0;
    check_whole(first);
    const std::string written = kept_names_format(first);
    KeptNames again;
    if (!kept_names_parse(written, item_type, naming, &again)) std::abort();
    if (kept_names_format(again) != written) std::abort();
    return 0;
}
