// Code pages through the system's own conversions; the runtime's flags and error numbers are
// Windows' own, so they pass through as they are.
#include "runtime/platform/codepage.h"

#include <bit>
#include <cstring>
#include <vector>

#include "runtime/platform/win32/win32.h"

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t));
static_assert(kMbPrecomposed == MB_PRECOMPOSED && kMbErrInvalidChars == MB_ERR_INVALID_CHARS);
static_assert(kWcDiscardNs == WC_DISCARDNS && kWcSepChars == WC_SEPCHARS && kWcDefaultChar == WC_DEFAULTCHAR &&
              kWcErrInvalidChars == WC_ERR_INVALID_CHARS && kWcCompositeCheck == WC_COMPOSITECHECK);
static_assert(kErrorInvalidParameter == ERROR_INVALID_PARAMETER &&
              kErrorInsufficientBuffer == ERROR_INSUFFICIENT_BUFFER && kErrorInvalidFlags == ERROR_INVALID_FLAGS &&
              kErrorNoUnicodeTranslation == ERROR_NO_UNICODE_TRANSLATION);

CodePageResult failed() {
    DWORD error = GetLastError();
    switch (error) {
        case ERROR_INSUFFICIENT_BUFFER: return {0, CodePageFailure::insufficient_buffer, kErrorInsufficientBuffer, 0};
        case ERROR_NO_UNICODE_TRANSLATION:
            return {0, CodePageFailure::no_translation, kErrorNoUnicodeTranslation, 0};
        case ERROR_INVALID_FLAGS: return {0, CodePageFailure::invalid_flags, kErrorInvalidFlags, 0};
        case ERROR_INVALID_PARAMETER: return {0, CodePageFailure::invalid_parameter, kErrorInvalidParameter, 0};
        default: return {0, CodePageFailure::other, static_cast<int32_t>(error), 0};
    }
}

// UTF-8 takes no default character, and neither direction takes a flag about precomposed forms or
// composites there: its text holds every character as it is.
bool is_utf8(uint32_t code_page) { return code_page == kCodePageUtf8; }

// Bytes of the whole characters of `text` that fit into `room` bytes.
int32_t whole_characters(uint32_t code_page, const char* text, int32_t length, int32_t room) {
    int32_t at = 0;
    while (at < length) {
        auto byte = static_cast<unsigned char>(text[at]);
        int32_t size = 1;
        if (code_page == kCodePageUtf8) {
            size = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        } else if (IsDBCSLeadByteEx(code_page, byte)) {
            size = 2;
        }
        if (at + size > room) break;
        at += size;
    }
    return at;
}

}  // namespace

CodePageResult codepage_to_wide(uint32_t code_page, uint32_t flags, const char* src, int32_t src_len,
                                char16_t* dst, int32_t dst_units) {
    if (src == nullptr || src_len == 0 || src_len < -1 || dst_units < 0 || (dst_units > 0 && dst == nullptr)) {
        return {0, CodePageFailure::invalid_parameter, kErrorInvalidParameter, 0};
    }
    if ((flags & ~(kMbPrecomposed | kMbErrInvalidChars)) != 0) {
        return {0, CodePageFailure::invalid_flags, kErrorInvalidFlags, 0};
    }
    if (is_utf8(code_page)) flags &= ~kMbPrecomposed;
    int n = MultiByteToWideChar(code_page, flags, src, src_len, reinterpret_cast<wchar_t*>(dst), dst_units);
    if (n == 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        // The system leaves the destination's content unspecified: convert in full aside and keep
        // what fits, without half of a surrogate pair.
        int needed = MultiByteToWideChar(code_page, flags, src, src_len, nullptr, 0);
        std::vector<wchar_t> whole(static_cast<std::size_t>(needed > 0 ? needed : 1));
        MultiByteToWideChar(code_page, flags, src, src_len, whole.data(), needed);
        int32_t kept = dst_units;
        if (kept > 0 && whole[kept - 1] >= 0xD800 && whole[kept - 1] <= 0xDBFF) --kept;
        std::memcpy(dst, whole.data(), static_cast<std::size_t>(kept) * sizeof(char16_t));
        return {0, CodePageFailure::insufficient_buffer, kErrorInsufficientBuffer, kept};
    }
    if (n == 0) return failed();
    return {n, CodePageFailure::none, 0, dst_units > 0 ? n : 0};
}

CodePageResult codepage_from_wide(uint32_t code_page, uint32_t flags, const char16_t* src, int32_t src_len,
                                  char* dst, int32_t dst_bytes, const char* default_char, bool* used_default) {
    if (used_default != nullptr) *used_default = false;
    if (src == nullptr || src_len == 0 || src_len < -1 || dst_bytes < 0 || (dst_bytes > 0 && dst == nullptr)) {
        return {0, CodePageFailure::invalid_parameter, kErrorInvalidParameter, 0};
    }
    // Windows itself refuses these, but not every implementation of it does.
    constexpr uint32_t kCompositeModes = kWcDiscardNs | kWcSepChars | kWcDefaultChar;
    if ((flags & ~(kCompositeModes | kWcErrInvalidChars | kWcCompositeCheck)) != 0 ||
        std::popcount(flags & kCompositeModes) > 1) {
        return {0, CodePageFailure::invalid_flags, kErrorInvalidFlags, 0};
    }
    BOOL defaulted = FALSE;
    bool utf8 = is_utf8(code_page);
    if (utf8) flags &= ~(kWcCompositeCheck | kWcDiscardNs | kWcSepChars | kWcDefaultChar);
    // A character the code page lacks becomes the default character, never a look-alike ("e" for "é").
    if (!utf8) flags |= WC_NO_BEST_FIT_CHARS;
    const auto* wide = reinterpret_cast<const wchar_t*>(src);
    const char* fallback = utf8 ? nullptr : default_char;
    BOOL* defaulted_out = utf8 ? nullptr : &defaulted;
    int n = WideCharToMultiByte(code_page, flags, wide, src_len, dst, dst_bytes, fallback, defaulted_out);
    if (n == 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        // As above, and whole characters only.
        int needed = WideCharToMultiByte(code_page, flags, wide, src_len, nullptr, 0, fallback, defaulted_out);
        std::vector<char> whole(static_cast<std::size_t>(needed > 0 ? needed : 1));
        WideCharToMultiByte(code_page, flags, wide, src_len, whole.data(), needed, fallback, defaulted_out);
        int32_t kept = whole_characters(code_page, whole.data(), needed, dst_bytes);
        std::memcpy(dst, whole.data(), static_cast<std::size_t>(kept));
        return {0, CodePageFailure::insufficient_buffer, kErrorInsufficientBuffer, kept};
    }
    if (n == 0) return failed();
    if (used_default != nullptr) *used_default = defaulted != FALSE;
    return {n, CodePageFailure::none, 0, dst_bytes > 0 ? n : 0};
}

bool codepage_is_lead_byte(uint32_t code_page, unsigned char byte) {
    return IsDBCSLeadByteEx(code_page, byte) != FALSE;
}
