// The parameter-name text of a drawing's slots: names each ended by a unit that reads as a narrow
// blank in the current language. The names read fit their buffers, and written back as the add-in
// writes them (each followed by a blank) they read the same.
#include <cstdlib>

#include <kelmar/wide_text.hpp>

#include "fuzz/fuzz_input.h"
#include "holetable/storage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::take_language(data, size);
    std::vector<kel_wchar> wide = fuzz::wide_text(data, size);
    // The stored text as a read hands it over: cut to its buffer.
    std::vector<kel_wchar> stored(kParamTextSize, 0);
    wide_copy(stored.data(), stored.size(), wide.data());

    KelName names[kMaxParamNames];
    int32_t count = param_names_parse(stored.data(), names);
    if (count < 0 || count > kMaxParamNames) std::abort();

    std::vector<kel_wchar> written(kParamTextSize, 0);
    std::size_t used = 0;
    for (int32_t i = 0; i < count; ++i) {
        std::size_t length = 0;
        while (length < KEL_NAME_SIZE && names[i][length] != 0) ++length;
        if (length == KEL_NAME_SIZE) std::abort();  // unterminated
        used += wide_copy(written.data() + used, written.size() - used - 1, names[i]);
        written[used++] = u' ';
    }
    written[used] = 0;

    KelName again[kMaxParamNames];
    if (param_names_parse(written.data(), again) != count) std::abort();
    for (int32_t i = 0; i < count; ++i)
        if (compare_wide_strings(again[i], names[i]) != 0) std::abort();
    return 0;
}
