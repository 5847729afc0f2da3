// The listing record of a drawing's slots: eight numbers whose ranges the commands walk and delete
// in. A record read has a sound table range, and written back in its format it reads the same.
#include <cstdio>
#include <cstdlib>

#include <kelmar/wide_text.hpp>

#include "fuzz/fuzz_input.h"
#include "holetable/storage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::take_language(data, size);
    std::vector<kel_wchar> wide = fuzz::wide_text(data, size);
    // The stored text as a read hands it over: cut to its buffer.
    kel_wchar stored[kRecordTextSize];
    wide_copy(stored, kRecordTextSize, wide.data());

    int32_t f[kRecordFields];
    if (!listing_record_parse(stored, f)) return 0;
    if (!table_range_sound(f[4], f[5])) std::abort();

    char narrow[kRecordTextSize];
    std::snprintf(narrow, sizeof narrow, "%d %d %d %d %d %d %d %d", f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]);
    kel_wchar again[kRecordTextSize];
    narrow_to_wide(again, kRecordTextSize, narrow);
    int32_t g[kRecordFields];
    if (!listing_record_parse(again, g)) std::abort();
    for (int i = 0; i < kRecordFields; ++i)
        if (g[i] != f[i]) std::abort();
    return 0;
}
