/*
 * Converts between EUC-JP and 16-bit units by way of Shift-JIS: arithmetic maps the two-byte
 * characters between EUC and Shift-JIS, and code page 932 does the rest. The two bounded functions
 * do the work one character at a time and terminate what they have when space runs out. The
 * unbounded ones call them with the largest capacity and drop the result, so their callers must
 * provide enough room.
 */
#include "runtime/support/text_euc.h"

#include <cstdint>

#include <kelmar/log.hpp>

#include "runtime/platform/codepage.h"

namespace {

constexpr uint32_t kShiftJis = 932;
constexpr std::size_t kUnbounded = SIZE_MAX;

bool in_range(unsigned char b, unsigned char low, unsigned char high) { return b >= low && b <= high; }

// One character of code page 932; 0 unless it gives exactly one unit.
kel_wchar shift_jis_unit(const unsigned char* bytes, int32_t n) {
    // Room for a second unit lets a longer result show up in the count, where it is rejected,
    // instead of being taken for one unit.
    char16_t out[2];
    CodePageResult r =
        codepage_to_wide(kShiftJis, kMbPrecomposed, reinterpret_cast<const char*>(bytes), n, out, 2);
    return r.count == 1 ? out[0] : 0;
}

}  // namespace

// False also stands for a null pointer or a capacity of 0, and dst is then left untouched.
bool euc_str_to_unicode_str_n(kel_wchar* dst, std::size_t capacity, const char* src) {
    if (dst == nullptr || src == nullptr || capacity == 0) return false;
    const auto* in = reinterpret_cast<const unsigned char*>(src);
    std::size_t pos = 0;
    bool complete = true;
    // A byte 0xFF ends the text just as the terminator does.
    while (*in != 0 && *in != 0xFF) {
        unsigned char c = in[0];
        kel_wchar unit;
        if (in_range(c, 0xA1, 0xFE) || c == 0x8E) {
            unsigned char d = in[1];
            // A character cut short by the terminator ends the text; its second byte is no input.
            if (d == 0) break;
            if (c == 0x8E && in_range(d, 0xA1, 0xDF)) {
                unit = shift_jis_unit(&in[1], 1);  // half-width katakana
            } else if (c != 0x8E && in_range(d, 0xA1, 0xFE)) {
                // JIS X 0208 row and cell to Shift-JIS.
                unsigned j1 = c & 0x7F;
                unsigned j2 = d & 0x7F;
                unsigned char pair[2];
                // Two rows share one lead byte, and the second byte tells them apart. A4 A2 has
                // row 0x24 and cell 0x22 and gives 82 A0; A5 A2 has the odd row 0x25 and gives 83
                // 41. The larger offsets step over lead bytes 0xA0..0xDF, which include the
                // half-width katakana, and over second byte 0x7F.
                pair[0] = static_cast<unsigned char>(((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0));
                pair[1] = static_cast<unsigned char>((j1 & 1) == 0 ? j2 + 0x7E : j2 <= 0x5F ? j2 + 0x1F : j2 + 0x20);
                unit = shift_jis_unit(pair, 2);
            } else {
                unit = shift_jis_unit(in, 2);
            }
            in += 2;
        } else {
            unit = shift_jis_unit(in, 1);
            in += 1;
        }
        if (pos + 1 >= capacity) {
            complete = false;
            break;
        }
        dst[pos++] = unit;
    }
    dst[pos] = 0;
    return complete;
}

bool unicode_str_to_euc_str_n(char* dst, std::size_t capacity, const kel_wchar* src) {
    if (dst == nullptr || src == nullptr || capacity == 0) return false;
    std::size_t pos = 0;
    bool complete = true;
    for (; *src != 0; ++src) {
        char sjis[4];
        CodePageResult r = codepage_from_wide(kShiftJis, 0, src, 1, sjis, sizeof sjis, nullptr, nullptr);
        unsigned char out[4];
        std::size_t len = 0;
        if (r.count < 1) {
            log_printf("unicode_str_to_euc_str:Error - %d\n", r.error_number);
            // A unit that code page 932 cannot convert becomes a space, and the text goes on after
            // it.
            out[len++] = ' ';
        } else if (r.count == 1) {
            auto b = static_cast<unsigned char>(sjis[0]);
            if (in_range(b, 0xA1, 0xDF)) out[len++] = 0x8E;  // half-width katakana
            out[len++] = b;
        } else if (r.count == 2) {
            // Shift-JIS to JIS X 0208 row and cell.
            unsigned s1 = static_cast<unsigned char>(sjis[0]);
            unsigned s2 = static_cast<unsigned char>(sjis[1]);
            // Undoes the mapping above: 82 A0 gives 2 * 0x12 = 0x24 and 0x22, hence A4 A2. A
            // second byte below 0x9F marks the odd row, so 83 41 gives 0x26 - 1 = 0x25.
            unsigned j1 = 2 * (s1 - (s1 < 0xA0 ? 0x70 : 0xB0)) - (s2 < 0x9F ? 1 : 0);
            unsigned j2 = s2 - (s2 >= 0x9F ? 0x7E : s2 >= 0x80 ? 0x20 : 0x1F);
            out[len++] = static_cast<unsigned char>(j1 | 0x80);
            out[len++] = static_cast<unsigned char>(j2 | 0x80);
        } else {
            for (int32_t i = 0; i < r.count; ++i) out[len++] = static_cast<unsigned char>(sjis[i]);
        }
        // Tested for the whole character, so a lead byte is never stored without its second byte.
        if (pos + len >= capacity) {
            complete = false;
            break;
        }
        for (std::size_t i = 0; i < len; ++i) dst[pos++] = static_cast<char>(out[i]);
    }
    dst[pos] = '\0';
    return complete;
}

kel_wchar* euc_str_to_unicode_str(kel_wchar* dst, const char* src) {
    euc_str_to_unicode_str_n(dst, kUnbounded, src);
    return dst;
}

char* unicode_str_to_euc_str(char* dst, const kel_wchar* src) {
    unicode_str_to_euc_str_n(dst, kUnbounded, src);
    return dst;
}
