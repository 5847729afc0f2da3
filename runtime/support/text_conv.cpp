/*
 * Converts text between the narrow encoding of the current language and 16-bit units, as whole
 * strings or one character at a time. The string functions all end in two workers, one per
 * direction, which take a capacity that includes the terminator and let method_of choose the way
 * of converting. Japanese goes to the EUC routines and other multibyte languages to the code page
 * in one call, while the remaining methods loop over the text here. The string functions log
 * trouble and return the destination, so a caller cannot tell a cut result from a full one.
 */
#include <kelmar/text.hpp>

#include <algorithm>
#include <cstring>

#include <kelmar/language.hpp>
#include <kelmar/log.hpp>

#include "runtime/platform/codepage.h"
#include "runtime/support/text_euc.h"

namespace {

// As a capacity this disables the cut in the loops; the whole-string methods still derive a finite
// limit from the length of the source.
constexpr std::size_t kUnbounded = SIZE_MAX;

enum class Method { byte_copy, euc_japanese, hebrew, whole_string, char_by_char };

// Japanese and Hebrew are tested before the multibyte question, so they keep their own methods
// whatever lang_is_multibyte says of them.
Method method_of(int32_t language) {
    if (language == kLangJapanese) return Method::euc_japanese;
    if (language == kLangHebrew) return Method::hebrew;
    if (lang_is_multibyte(language)) return Method::whole_string;
    if (language == kLangEnglish) return Method::byte_copy;
    return Method::char_by_char;
}

// Hebrew letters of ISO-8859-8 (0xE0..0xFA) and their units U+05D0..U+05EA.
constexpr kel_wchar kHebrewOffset = 0x4F0;

void log_cut() { log_printf("wstostr:ERROR_INSUFFICIENT_BUFFER\n"); }

void log_whole_string_failure(const CodePageResult& r, bool narrowing) {
    switch (r.failure) {
        case CodePageFailure::invalid_parameter: log_printf("wstostr:ERROR_INVALID_PARAMETER\n"); break;
        case CodePageFailure::insufficient_buffer: log_printf("wstostr:ERROR_INSUFFICIENT_BUFFER\n"); break;
        case CodePageFailure::invalid_flags: log_printf("wstostr:ERROR_INVALID_FLAGS\n"); break;
        case CodePageFailure::no_translation: log_printf("wstostr:ERROR_NO_UNICODE_TRANSLATION\n"); break;
        default:
            if (narrowing) {
                log_printf("wstostr:Error - %d\n", r.error_number);
            } else {
                log_printf("strtows:Error - %d\n", r.error_number);
            }
    }
}

// The code page calls take 32-bit lengths; a larger count is capped here instead of wrapping to a
// negative one.
int32_t clamp_int(std::size_t n) { return static_cast<int32_t>(std::min<std::size_t>(n, INT32_MAX)); }

// A failed whole-string conversion still leaves a string: what was converted, in whole characters,
// ended within the limit.
void end_after_failure(kel_wchar* dst, const CodePageResult& r, int32_t limit) {
    // Keeps end within 0..limit - 1, so the terminator has room. With limit 5 and 5 units written,
    // end is 4; if dst[3] is a high surrogate, end drops to 3 and the terminator replaces it.
    int32_t end = std::min(std::max(r.written, 0), limit - 1);
    if (end > 0 && dst[end - 1] >= 0xD800 && dst[end - 1] <= 0xDBFF) --end;  // half a surrogate pair
    dst[end] = 0;
}

void end_after_failure(char* dst, const CodePageResult& r, int32_t limit, uint32_t code_page, uint32_t flags,
                       const kel_wchar* src, std::size_t units) {
    int32_t end = std::max(r.written, 0);
    if (end >= limit) {
        // No room was left for the terminator: convert again into one byte less, which the code page
        // fills with whole characters only.
        end = 0;
        if (limit > 1 && units > 0) {
            // Passing the unit count instead of -1 keeps the terminator out of the conversion, so
            // all limit - 1 bytes can hold text. The caller's flags are used again so that the
            // characters come out as before.
            CodePageResult again = codepage_from_wide(code_page, flags, src, clamp_int(units), dst, limit - 1,
                                                      nullptr, nullptr);
            end = again.count > 0 ? again.count : std::max(again.written, 0);
        }
    }
    dst[end] = '\0';
}

std::size_t wide_length(const kel_wchar* s) {
    std::size_t n = 0;
    while (s[n] != 0) ++n;
    return n;
}

// A null pointer or a capacity of 0 leaves dst untouched, without even a terminator. From there
// on, each path leaves a terminated string.
kel_wchar* narrow_to_wide(kel_wchar* dst, std::size_t capacity, const char* src) {
    if (dst == nullptr || src == nullptr) {
        log_printf("STRTOWS :  Illegal NULL pointer !!!");
        return dst;
    }
    if (capacity == 0) {
        log_cut();
        return dst;
    }
    int32_t language = lang_current();
    const auto* in = reinterpret_cast<const unsigned char*>(src);
    std::size_t pos = 0;
    switch (method_of(language)) {
        case Method::euc_japanese:
            // Null pointers and a zero capacity were turned away above, so false can only mean
            // that the text was cut.
            if (!euc_str_to_unicode_str_n(dst, capacity, src)) log_cut();
            return dst;
        case Method::whole_string: {
            // One unit per source byte plus the terminator, or the capacity if that is less: "abc"
            // without a bound gives 4. The source length of -1 takes the terminator through the
            // conversion, which is why nothing is added on success.
            int32_t limit = clamp_int(std::min(std::strlen(src) + 1, capacity));
            CodePageResult r = codepage_to_wide(static_cast<uint32_t>(lang_code_page(language)),
                                                kMbPrecomposed, src, -1, dst, limit);
            if (r.count < 1) {
                log_whole_string_failure(r, false);
                end_after_failure(dst, r, limit);
            }
            return dst;
        }
        case Method::hebrew:
        case Method::byte_copy:
            for (; *in != 0; ++in) {
                // One unit stays reserved for the terminator: capacity 4 takes three units. A text
                // that fits exactly ends the loop first and logs nothing.
                if (pos + 1 >= capacity) {
                    log_cut();
                    break;
                }
                kel_wchar unit = *in;
                // Only the letter range is shifted, 0xE0 becoming 0x05D0; other bytes become the
                // unit of the same value.
                if (language == kLangHebrew && *in >= 0xE0 && *in <= 0xFA) unit += kHebrewOffset;
                dst[pos++] = unit;
            }
            break;
        case Method::char_by_char:
            while (*in != 0) {
                if (pos + 1 >= capacity) {
                    log_cut();
                    break;
                }
                int32_t n = kel_mbtowc(&dst[pos], reinterpret_cast<const char*>(in), 3);
                // A character that does not convert ends the text: what came before it is kept and
                // terminated below. Other results are at least 1, so the loop always advances.
                if (n == -1) break;
                in += n;
                ++pos;
            }
            break;
    }
    dst[pos] = 0;
    return dst;
}

char* wide_to_narrow(char* dst, std::size_t capacity, const kel_wchar* src) {
    if (dst == nullptr || src == nullptr) {
        log_printf("WSTOSTR :  Illegal NULL pointer !!!");
        return dst;
    }
    if (capacity == 0) {
        log_cut();
        return dst;
    }
    int32_t language = lang_current();
    std::size_t pos = 0;
    switch (method_of(language)) {
        case Method::euc_japanese:
            if (!unicode_str_to_euc_str_n(dst, capacity, src)) log_cut();
            return dst;
        case Method::whole_string: {
            std::size_t units = wide_length(src);
            // Allows four bytes a unit plus the terminator, so 3 units without a bound give 13.
            // The capacity wins when it is smaller.
            int32_t limit = clamp_int(std::min(4 * units + 1, capacity));
            auto code_page = static_cast<uint32_t>(lang_code_page(language));
            constexpr uint32_t flags = kWcCompositeCheck | kWcDefaultChar;
            CodePageResult r = codepage_from_wide(code_page, flags, src, -1, dst, limit, nullptr, nullptr);
            if (r.count < 1) {
                log_whole_string_failure(r, true);
                end_after_failure(dst, r, limit, code_page, flags, src, units);
            }
            return dst;
        }
        case Method::hebrew:
        case Method::byte_copy:
            for (; *src != 0; ++src) {
                if (pos + 1 >= capacity) {
                    log_cut();
                    break;
                }
                kel_wchar unit = *src;
                if (language == kLangHebrew && unit >= 0xE0 + kHebrewOffset && unit <= 0xFA + kHebrewOffset) {
                    unit -= kHebrewOffset;
                }
                // Only the low byte survives for units outside the Hebrew range: U+0141 comes out
                // as 0x41.
                dst[pos++] = static_cast<char>(unit & 0xFF);
            }
            break;
        case Method::char_by_char:
            for (; *src != 0; ++src) {
                char bytes[4];
                int32_t n = kel_wctomb(bytes, *src);
                if (n == -1) break;
                // The bytes were converted aside first, so a character is stored whole or not at
                // all. With capacity 4 and pos 2, a two-byte character is refused, because it
                // would take the terminator's place.
                if (pos + static_cast<std::size_t>(n) >= capacity) {
                    log_cut();
                    break;
                }
                std::memcpy(dst + pos, bytes, static_cast<std::size_t>(n));
                pos += static_cast<std::size_t>(n);
            }
            break;
    }
    dst[pos] = '\0';
    return dst;
}

// The length of an EUC-JP character from its first byte.
int32_t euc_length(unsigned char b) {
    if (b < 0x80) return 1;
    return b == 0x8F ? 3 : 2;
}

}  // namespace

// Without a capacity, dst must have room for the whole result and its terminator; no check is
// made.
kel_wchar* strtows(kel_wchar* dst, const char* src) { return narrow_to_wide(dst, kUnbounded, src); }
char* wstostr(char* dst, const kel_wchar* src) { return wide_to_narrow(dst, kUnbounded, src); }

kel_wchar* strtows_n(kel_wchar* dst, std::size_t dst_units, const char* src) {
    return narrow_to_wide(dst, dst_units, src);
}
char* wstostr_n(char* dst, std::size_t dst_bytes, const kel_wchar* src) {
    return wide_to_narrow(dst, dst_bytes, src);
}

// A null destination is answered quietly with null here, whereas strtows would log it. A null
// source still reaches strtows, which logs it and leaves dst as it was.
kel_wchar* copy_str_to_wstr(kel_wchar* dst, const char* src) {
    return dst == nullptr ? nullptr : strtows(dst, src);
}
char* copy_wstr_to_str(char* dst, const kel_wchar* src) {
    return dst == nullptr ? nullptr : wstostr(dst, src);
}

// Returns the number of bytes stored, or -1, and adds no terminator. Outside EUC up to 4 bytes may
// be written, so dst needs that much room.
int32_t kel_wctomb(char* dst, kel_wchar unit) {
    if (dst == nullptr) return -1;
    if (lang_euc_japanese()) {
        // EUC process code: ASCII, 0x80 | half-width katakana, JIS X 0208 with both bytes' bit 7 set,
        // JIS X 0212 with bit 15 set and bit 7 clear.
        auto high = static_cast<char>(unit >> 8);
        auto low = static_cast<char>(unit & 0xFF);
        if (unit < 0x80) {
            dst[0] = low;
            return 1;
        }
        if (unit <= 0xFF) {
            dst[0] = static_cast<char>(0x8E);
            dst[1] = low;
            return 2;
        }
        // Must come before the test of bit 15 alone, which these units would pass too. 0xB0A1
        // gives B0 A1, while 0xB021 falls through to the next case and gives 8F B0 A1.
        if ((unit & 0x8080) == 0x8080) {
            dst[0] = high;
            dst[1] = low;
            return 2;
        }
        if ((unit & 0x8000) != 0) {
            dst[0] = static_cast<char>(0x8F);
            dst[1] = high;
            dst[2] = static_cast<char>(low | 0x80);
            return 3;
        }
        return -1;  // 0x0100..0x7FFF is no process code
    }
    CodePageResult r = codepage_from_wide(static_cast<uint32_t>(lang_code_page(-1)), 0, &unit, 1, dst, 4,
                                          nullptr, nullptr);
    if (r.count >= 1) return r.count;
    log_printf("kel_wctomb:Error - %d\n", r.error_number);
    return -1;
}

// Returns the bytes consumed, or -1. A null dst only asks for a length, which is taken from the
// first byte by the EUC rule before the language or max is looked at.
int32_t kel_mbtowc(kel_wchar* dst, const char* src, int32_t max) {
    if (src == nullptr) return -1;
    const auto* in = reinterpret_cast<const unsigned char*>(src);
    if (dst == nullptr) return euc_length(in[0]);
    if (lang_euc_japanese()) {
        // Checking the full length first keeps the reads of in[1] and in[2] below within max.
        if (max < euc_length(in[0])) return -1;
        unsigned char b = in[0];
        if (b < 0x80) {
            *dst = b;
            return 1;
        }
        // A lead byte followed by the terminator counts as 1, so a caller stepping through the
        // text lands on the terminator and not beyond it.
        if (b == 0x8E) {
            *dst = in[1] != 0 ? static_cast<kel_wchar>(in[1] | 0x80) : kel_wchar{0x8E};
            return in[1] != 0 ? 2 : 1;
        }
        if (b == 0x8F) {
            // A terminator right after 0x8F ends the character there: the bytes after it are no text.
            if (in[1] == 0) {
                *dst = 0x8F;
                return 1;
            }
            if (in[2] == 0) {
                *dst = in[1];
                return 2;
            }
            *dst = static_cast<kel_wchar>(((in[1] | 0x80) << 8) | (in[2] & 0x7F));
            return 3;
        }
        // Again a lone lead byte stops short of the terminator. A full pair such as B0 A1 becomes
        // 0xB0A1, which kel_wctomb splits back into the same bytes.
        if (in[1] == 0) {
            *dst = b;
            return 1;
        }
        *dst = static_cast<kel_wchar>(((b << 8) | in[1]) | 0x8080);
        return 2;
    }
    auto code_page = static_cast<uint32_t>(lang_code_page(-1));
    int32_t n = codepage_is_lead_byte(code_page, in[0]) ? 2 : 1;
    // Never read more than the caller allows.
    if (n > max) return -1;
    CodePageResult r = codepage_to_wide(code_page, kMbPrecomposed, src, n, dst, 1);
    // The result is the bytes taken from src, not the units written, which is what r.count holds.
    if (r.count >= 1) return n;
    log_printf("kel_mbtowc:Error - %d\n", r.error_number);
    return -1;
}
