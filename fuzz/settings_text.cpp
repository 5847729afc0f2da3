// The settings text of a drawing's slots, as a read finds it: wide units in the current language,
// turned narrow and parsed. Whatever it holds, the settings read stay within their entry ranges and
// write back a text that reads the same.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <kelmar/wide_text.hpp>

#include "fuzz/fuzz_input.h"
#include "holetable/storage.h"

namespace {

bool within_entry_ranges(const ListingSettings& s) {
    return s.decimals >= 0 && s.decimals <= 10 &&
           (s.label_height == -1.0 || s.label_height == 0.0 || (s.label_height >= 1e-9 && s.label_height <= 100.0)) &&
           (s.max_rows == -1 || (s.max_rows >= 1 && s.max_rows <= 9999)) && (s.naming == 0 || s.naming == 1) &&
           s.sort_order >= -1 && s.sort_order <= 2;
}

bool same_fields(const ListingSettings& a, const ListingSettings& b) {
    return a.decimals == b.decimals && a.label_height == b.label_height && a.max_rows == b.max_rows &&
           a.naming == b.naming && a.sort_order == b.sort_order;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::take_language(data, size);
    std::vector<kel_wchar> wide = fuzz::wide_text(data, size);
    char narrow[4 * kSettingsTextSize + 1];
    wide_to_narrow(narrow, sizeof narrow, wide.data());

    // A sentinel apart from every default, to see that a refused text changes nothing.
    const ListingSettings before{7, nullptr, 2.5, 40, 0, 2, 0, 0};
    ListingSettings read = before;
    if (!settings_text_parse(narrow, &read)) {
        if (!same_fields(read, before)) std::abort();
        return 0;
    }
    if (!within_entry_ranges(read)) std::abort();

    char again[kSettingsTextSize];
    settings_text_format(again, sizeof again, &read);
    ListingSettings reread = before;
    if (!settings_text_parse(again, &reread)) std::abort();
    // "%f" keeps six decimals and the height is read as a float: it may move by that much, no more.
    if (reread.decimals != read.decimals || reread.max_rows != read.max_rows || reread.naming != read.naming ||
        reread.sort_order != read.sort_order || std::fabs(reread.label_height - read.label_height) > 1e-5) {
        std::abort();
    }
    return 0;
}
