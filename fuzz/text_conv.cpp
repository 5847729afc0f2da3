// Narrow and wide text in every language: whole strings both ways, unbounded and into destinations
// of a given size, and single characters. Destinations are exactly as large as each operation asks,
// so that a byte written past them is caught; every result is a terminated text within them.
#include <cstdlib>
#include <cstring>
#include <memory>

#include <kelmar/text.hpp>

#include "fuzz/fuzz_input.h"

namespace {

template <class T>
std::size_t terminated_within(const T* text, std::size_t size) {
    for (std::size_t n = 0; n < size; ++n)
        if (text[n] == 0) return n;
    std::abort();
}

// The narrow text of the input: its bytes up to the first zero.
std::unique_ptr<char[]> narrow_text(const uint8_t* data, std::size_t size, std::size_t* length) {
    std::size_t n = 0;
    while (n < size && data[n] != 0) ++n;
    auto out = std::make_unique<char[]>(n + 1);
    std::memcpy(out.get(), data, n);
    out[n] = '\0';
    *length = n;
    return out;
}

// A process code of EUC-JP that a character can have: ASCII, half-width katakana, JIS X 0208 and
// JIS X 0212.
bool euc_process_code(kel_wchar code) {
    unsigned high = code >> 8;
    unsigned low = code & 0xFF;
    if (code < 0x80) return true;
    if (high == 0) return low >= 0xA1 && low <= 0xDF;
    if (high >= 0xA1 && high <= 0xFE) return (low >= 0xA1 && low <= 0xFE) || (low >= 0x21 && low <= 0x7E);
    return false;
}

void whole_strings(int32_t language, const uint8_t* data, std::size_t size) {
    std::size_t bytes = 0;
    auto narrow = narrow_text(data, size, &bytes);
    auto wide = std::make_unique<kel_wchar[]>(bytes + 1);
    strtows(wide.get(), narrow.get());
    std::size_t units = terminated_within(wide.get(), bytes + 1);

    auto back = std::make_unique<char[]>(4 * units + 1);
    wstostr(back.get(), wide.get());
    terminated_within(back.get(), 4 * units + 1);
    // Byte copy and the Hebrew letters map each byte to a unit and back.
    if ((language == kLangEnglish || language == kLangHebrew) && std::strcmp(back.get(), narrow.get()) != 0)
        std::abort();

    std::vector<kel_wchar> units_in = fuzz::wide_text(data, size);
    std::size_t n = units_in.size() - 1;
    auto out = std::make_unique<char[]>(4 * n + 1);
    wstostr(out.get(), units_in.data());
    terminated_within(out.get(), 4 * n + 1);
}

void bounded_strings(const uint8_t* data, std::size_t size) {
    if (size == 0) return;
    std::size_t room = data[0] % 24;
    ++data;
    --size;
    std::size_t bytes = 0;
    auto narrow = narrow_text(data, size, &bytes);
    auto wide = std::make_unique<kel_wchar[]>(room);
    strtows_n(wide.get(), room, narrow.get());
    if (room > 0) terminated_within(wide.get(), room);

    std::vector<kel_wchar> units = fuzz::wide_text(data, size);
    auto out = std::make_unique<char[]>(room);
    wstostr_n(out.get(), room, units.data());
    if (room > 0) terminated_within(out.get(), room);
}

void characters(int32_t language, const uint8_t* data, std::size_t size) {
    for (kel_wchar unit : fuzz::wide_text(data, size)) {
        auto bytes = std::make_unique<char[]>(4);
        int32_t n = kel_wctomb(bytes.get(), unit);
        if (n != -1 && (n < 1 || n > 4)) std::abort();
        if (language == kLangJapanese && euc_process_code(unit)) {
            if (n < 1) std::abort();
            kel_wchar code = 0;
            if (kel_mbtowc(&code, bytes.get(), n) != n || code != unit) std::abort();
        }
    }
    // Each character read from where the last one ended, never past the bytes allowed.
    std::size_t at = 0;
    while (at < size) {
        std::size_t max = size - at;
        auto source = std::make_unique<char[]>(max);
        std::memcpy(source.get(), data + at, max);
        kel_wchar unit = 0;
        int32_t n = kel_mbtowc(&unit, source.get(), static_cast<int32_t>(max > 4 ? 4 : max));
        if (n == -1) {
            ++at;
            continue;
        }
        if (n < 1 || static_cast<std::size_t>(n) > max) std::abort();
        at += static_cast<std::size_t>(n);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::take_language(data, size);
    int32_t language = lang_current();
    if (size == 0) return 0;
    uint8_t what = data[0] % 3;
    ++data;
    --size;
    switch (what) {
        case 0: whole_strings(language, data, size); break;
        case 1: bounded_strings(data, size); break;
        default: characters(language, data, size); break;
    }
    return 0;
}
