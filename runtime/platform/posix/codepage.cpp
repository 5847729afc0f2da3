// Code pages through glibc's iconv: each Windows code page N is iconv's "CPN", 65001 is UTF-8, and
// the ANSI code page is the code set of the current C locale.
#include "runtime/platform/codepage.h"

#include <iconv.h>
#include <langinfo.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "runtime/platform/posix/codepage_compose.h"

namespace {

constexpr const char* kUtf32 = std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE";
constexpr char32_t kReplacement = 0xFFFD;

// Windows' table of 1252 gives the five bytes that code no letter the C1 control of the same
// number, both ways; iconv refuses them.
bool is_1252_hole(char32_t c) { return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D; }

// What Windows gives for bytes that make no character: the code page's default Unicode character.
char32_t unicode_default(uint32_t code_page, bool utf8) {
    if (utf8) return kReplacement;
    return code_page == 932 ? 0x30FB : U'?';
}
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

CodePageResult fail(CodePageFailure failure, int32_t written = 0, int32_t other_number = 0) {
    switch (failure) {
        case CodePageFailure::insufficient_buffer: return {0, failure, kErrorInsufficientBuffer, written};
        case CodePageFailure::no_translation: return {0, failure, kErrorNoUnicodeTranslation, written};
        case CodePageFailure::invalid_flags: return {0, failure, kErrorInvalidFlags, written};
        case CodePageFailure::invalid_parameter: return {0, failure, kErrorInvalidParameter, written};
        default: return {0, CodePageFailure::other, other_number, written};
    }
}

// The iconv name of a code page; false for one that is no multibyte code page.
bool charset_of(uint32_t code_page, char* name, std::size_t size) {
    if (code_page == kCodePageAnsi) {
        const char* set = nl_langinfo(CODESET);
        // The "C" locale names plain ASCII, which has no letters beyond 0x7F; Windows machines that
        // run Western languages use 1252 there, so that is the ANSI code page of the "C" locale.
        if (set == nullptr || *set == '\0' || std::strcmp(set, "ANSI_X3.4-1968") == 0) set = "CP1252";
        return std::snprintf(name, size, "%s", set) < static_cast<int>(size);
    }
    if (code_page == kCodePageUtf8) return std::snprintf(name, size, "UTF-8") < static_cast<int>(size);
    // UTF-16 and UTF-32 are not narrow code pages.
    if (code_page == 1200 || code_page == 1201 || code_page == 12000 || code_page == 12001) return false;
    return std::snprintf(name, size, "CP%u", static_cast<unsigned>(code_page)) < static_cast<int>(size);
}

// A few open converters, kept for the life of the process: conversion is called per character.
class Converters {
public:
    ~Converters() {
        for (Slot& s : slots_) close(s);
    }

    // Converter from the code page to UTF-32 (to_wide) or back, and the code page's iconv name
    // (kept while the converter is); kNoConverter with the failure set.
    iconv_t get(uint32_t code_page, bool to_wide, CodePageResult& failure, const char** charset = nullptr) {
        char name[64];
        if (!charset_of(code_page, name, sizeof name)) {
            failure = fail(CodePageFailure::invalid_parameter);
            return kNoConverter;
        }
        Slot* slot = nullptr;
        for (Slot& s : slots_) {
            if (std::strcmp(s.charset, name) == 0) slot = &s;
        }
        if (slot == nullptr) {
            slot = &slots_[next_];
            next_ = (next_ + 1) % slots_.size();
            close(*slot);
            std::memcpy(slot->charset, name, sizeof name);
        }
        iconv_t& cd = to_wide ? slot->to_wide : slot->from_wide;
        if (cd == kNoConverter) {
            cd = to_wide ? iconv_open(kUtf32, name) : iconv_open(name, kUtf32);
            if (cd == kNoConverter) {
                // iconv says EINVAL for a code set it does not know: Windows' answer to an unknown
                // code page is the invalid parameter.
                failure = errno == EINVAL ? fail(CodePageFailure::invalid_parameter)
                                          : fail(CodePageFailure::other, 0, errno);
                return kNoConverter;
            }
        }
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (charset != nullptr) *charset = slot->charset;
        return cd;
    }

private:
    struct Slot {
        char charset[64] = "";
        iconv_t to_wide = kNoConverter;
        iconv_t from_wide = kNoConverter;
    };

    static void close(Slot& s) {
        if (s.to_wide != kNoConverter) iconv_close(s.to_wide);
        if (s.from_wide != kNoConverter) iconv_close(s.from_wide);
        s = Slot{};
    }

    std::array<Slot, 6> slots_{};
    std::size_t next_ = 0;
};

Converters& converters() {
    static Converters instance;
    return instance;
}

// Writes code points as UTF-16 into a destination of `capacity` units (0: count only).
class WideSink {
public:
    WideSink(char16_t* dst, int32_t capacity) : dst_(dst), capacity_(capacity) {}

    // False when the destination is full.
    bool put(char32_t c) {
        int32_t units = c > 0xFFFF ? 2 : 1;
        if (capacity_ > 0) {
            if (count_ + units > capacity_) return false;
            if (units == 2) {
                c -= 0x10000;
                dst_[count_] = static_cast<char16_t>(0xD800 + (c >> 10));
                dst_[count_ + 1] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
            } else {
                dst_[count_] = static_cast<char16_t>(c);
            }
        }
        count_ += units;
        return true;
    }

    int32_t count() const { return count_; }
    int32_t written() const { return capacity_ > 0 ? count_ : 0; }

private:
    char16_t* dst_;
    int32_t capacity_;
    int32_t count_ = 0;
};

// Writes whole characters into a destination of `capacity` bytes (0: count only).
class NarrowSink {
public:
    NarrowSink(char* dst, int32_t capacity) : dst_(dst), capacity_(capacity) {}

    bool put(const char* bytes, int32_t n) {
        if (capacity_ > 0) {
            if (count_ + n > capacity_) return false;
            std::memcpy(dst_ + count_, bytes, static_cast<std::size_t>(n));
        }
        count_ += n;
        return true;
    }

    int32_t count() const { return count_; }
    int32_t written() const { return capacity_ > 0 ? count_ : 0; }

private:
    char* dst_;
    int32_t capacity_;
    int32_t count_ = 0;
};

std::size_t wide_length(const char16_t* s) {
    std::size_t n = 0;
    while (s[n] != 0) ++n;
    return n;
}

bool high_surrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool low_surrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Encodes one code point; 0 bytes when the code page lacks it.
int32_t encode(iconv_t cd, char32_t c, char* out, std::size_t out_size) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = reinterpret_cast<char*>(&c);
    std::size_t in_left = sizeof c;
    char* o = out;
    std::size_t o_left = out_size;
    if (iconv(cd, &in, &in_left, &o, &o_left) == static_cast<std::size_t>(-1)) return 0;
    // Stateful code sets end in their initial shift state.
    iconv(cd, nullptr, nullptr, &o, &o_left);
    return static_cast<int32_t>(o - out);
}

// A byte that alone is a character cut short starts a longer one.
bool starts_longer_character(iconv_t cd, unsigned char byte) {
    // No code page that Windows counts as double-byte uses an ASCII byte as a lead byte.
    if (byte < 0x80) return false;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in_byte = static_cast<char>(byte);
    char* in = &in_byte;
    std::size_t in_left = 1;
    char32_t c;
    char* out = reinterpret_cast<char*>(&c);
    std::size_t out_left = sizeof c;
    return iconv(cd, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1) && errno == EINVAL;
}

}  // namespace

CodePageResult codepage_to_wide(uint32_t code_page, uint32_t flags, const char* src, int32_t src_len,
                                char16_t* dst, int32_t dst_units) {
    if (src == nullptr || src_len == 0 || src_len < -1 || dst_units < 0 ||
        (dst_units > 0 && dst == nullptr)) {
        return fail(CodePageFailure::invalid_parameter);
    }
    if ((flags & ~(kMbPrecomposed | kMbErrInvalidChars)) != 0) return fail(CodePageFailure::invalid_flags);
    CodePageResult failure;
    const char* name = nullptr;
    iconv_t cd = converters().get(code_page, true, failure, &name);
    if (cd == kNoConverter) return failure;
    const bool utf8 = std::strcmp(name, "UTF-8") == 0;
    const bool cp1252 = std::strcmp(name, "CP1252") == 0;

    // The code pages iconv reads give precomposed characters already, so kMbPrecomposed holds as is.
    std::size_t in_left = src_len == -1 ? std::strlen(src) + 1 : static_cast<std::size_t>(src_len);
    char* in = const_cast<char*>(src);  // iconv's interface is not const; it only reads the input
    WideSink sink(dst, dst_units);
    while (in_left > 0) {
        char32_t chunk[64];
        char* out = reinterpret_cast<char*>(chunk);
        std::size_t out_left = sizeof chunk;
        std::size_t rc = iconv(cd, &in, &in_left, &out, &out_left);
        int saved = errno;
        std::size_t produced = (sizeof chunk - out_left) / sizeof(char32_t);
        for (std::size_t i = 0; i < produced; ++i) {
            if (!sink.put(chunk[i])) return fail(CodePageFailure::insufficient_buffer, sink.written());
        }
        if (rc != static_cast<std::size_t>(-1) || saved == E2BIG) continue;
        if (saved != EILSEQ && saved != EINVAL) return fail(CodePageFailure::other, sink.written(), saved);
        // A byte that starts no character, or a character cut off by the end of the input. Some of
        // glibc's converters take a bad pair at the end whole and leave nothing to look at.
        const bool taken_whole = in_left == 0;
        const auto byte = static_cast<unsigned char>(taken_whole ? 0 : *in);
        const bool hole = !taken_whole && cp1252 && is_1252_hole(byte);
        if (!hole && (flags & kMbErrInvalidChars) != 0) {
            return fail(CodePageFailure::no_translation, sink.written());
        }
        if (!sink.put(hole ? char32_t{byte} : unicode_default(code_page, utf8))) {
            return fail(CodePageFailure::insufficient_buffer, sink.written());
        }
        // As on Windows, a lead byte takes the byte after it along, unless that ends the text.
        std::size_t taken = taken_whole ? 0 : 1;
        if (!utf8 && in_left >= 2 && in[1] != '\0' && starts_longer_character(cd, byte)) taken = 2;
        in += taken;
        in_left -= taken;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return {sink.count(), CodePageFailure::none, 0, sink.written()};
}

CodePageResult codepage_from_wide(uint32_t code_page, uint32_t flags, const char16_t* src,
                                  int32_t src_len, char* dst, int32_t dst_bytes,
                                  const char* default_char, bool* used_default) {
    if (used_default != nullptr) *used_default = false;
    if (src == nullptr || src_len == 0 || src_len < -1 || dst_bytes < 0 ||
        (dst_bytes > 0 && dst == nullptr)) {
        return fail(CodePageFailure::invalid_parameter);
    }
    constexpr uint32_t kCompositeModes = kWcDiscardNs | kWcSepChars | kWcDefaultChar;
    if ((flags & ~(kCompositeModes | kWcErrInvalidChars | kWcCompositeCheck)) != 0 ||
        std::popcount(flags & kCompositeModes) > 1) {
        return fail(CodePageFailure::invalid_flags);
    }
    CodePageResult failure;
    const char* name = nullptr;
    iconv_t cd = converters().get(code_page, false, failure, &name);
    if (cd == kNoConverter) return failure;
    const bool cp1252 = std::strcmp(name, "CP1252") == 0;
    const char fallback = default_char != nullptr ? *default_char : '?';
    std::size_t n = src_len == -1 ? wide_length(src) + 1 : static_cast<std::size_t>(src_len);
    NarrowSink sink(dst, dst_bytes);
    bool defaulted = false;
    auto put_default = [&] {
        defaulted = true;
        return sink.put(&fallback, 1);
    };

    for (std::size_t i = 0; i < n;) {
        char32_t c = src[i++];
        bool lone_surrogate = false;
        if (high_surrogate(static_cast<char16_t>(c)) && i < n && low_surrogate(src[i])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (src[i++] - 0xDC00);
        } else if (high_surrogate(static_cast<char16_t>(c)) || low_surrogate(static_cast<char16_t>(c))) {
            if ((flags & kWcErrInvalidChars) != 0) return fail(CodePageFailure::no_translation, sink.written());
            lone_surrogate = true;
            c = kReplacement;
        }
        if ((flags & kWcCompositeCheck) != 0 && !lone_surrogate && !is_combining_mark(c)) {
            // A composite is a base and the one mark after it, as on Windows; a further mark is a
            // character of its own.
            char16_t composed = i < n && c <= 0xFFFF && is_combining_mark(src[i])
                                    ? compose_pair(static_cast<char16_t>(c), src[i])
                                    : char16_t{0};
            if (composed != 0) {
                c = composed;
                ++i;
            } else if (i < n && is_combining_mark(src[i]) && (flags & (kWcDefaultChar | kWcDiscardNs)) != 0) {
                // The composite does not compose: one default character for it, or the base alone.
                ++i;
                if ((flags & kWcDefaultChar) != 0) {
                    if (!put_default()) return fail(CodePageFailure::insufficient_buffer, sink.written());
                    continue;
                }
            }
        }
        char bytes[16];
        int32_t len = 0;
        if (cp1252 && is_1252_hole(c)) {
            bytes[0] = static_cast<char>(c);
            len = 1;
        } else {
            len = encode(cd, c, bytes, sizeof bytes);
        }
        bool ok = len > 0 ? sink.put(bytes, len) : put_default();
        if (!ok) return fail(CodePageFailure::insufficient_buffer, sink.written());
    }
    if (used_default != nullptr) *used_default = defaulted;
    return {sink.count(), CodePageFailure::none, 0, sink.written()};
}

bool codepage_is_lead_byte(uint32_t code_page, unsigned char byte) {
    CodePageResult failure;
    iconv_t cd = converters().get(code_page, true, failure);
    return cd != kNoConverter && starts_longer_character(cd, byte);
}
