/*
 * Converts text between UTF-8 and UTF-16 and formats quoted strings, numbers and paths for the
 * rest of the host. Bad UTF-8 input never makes a conversion fail: `to_utf16` puts a replacement
 * character in its place and goes on. The functions share no state; `read_name` is `read_wide`
 * with the field's size as limit, and `join_path` sends both of its parts through `native_path`.
 */
#include "host/src/core/text_util.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include <kelmar/csv.hpp>

namespace kel::host {

namespace {

bool is_high(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::string to_utf8(std::u16string_view text) { return utf8_of(text); }

std::u16string to_utf16(std::string_view text) {
    std::u16string out;
    // Enough for the whole result: no sequence gives more units than it has bytes, four bytes
    // giving two units at most.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        char32_t c;
        std::size_t len;
        if (b < 0x80) {
            c = b;
            len = 1;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            len = 3;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            len = 4;
        } else {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        bool ok = i + len <= text.size();
        for (std::size_t k = 1; ok && k < len; ++k) {
            unsigned char t = static_cast<unsigned char>(text[i + k]);
            if ((t & 0xC0) != 0x80) {
                ok = false;
            } else {
                c = (c << 6) | (t & 0x3F);
            }
        }
        // Indexed by sequence length: the smallest code point that needs that many bytes. The
        // bytes C0 80 decode to 0, below least[2] = 0x80, so this overlong form is refused.
        static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (!ok || c < least[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out += u'\uFFFD';
            // Only the first byte is passed over, so a valid character right after a broken lead
            // byte is still decoded.
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            // U+1F600 leaves 0xF600 here: the upper bits 0x3D give 0xD83D, the lower ten 0x200
            // give 0xDE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += len;
    }
    return out;
}

bool is_valid_utf16(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (is_high(text[i])) {
            if (i + 1 >= text.size() || !is_low(text[i + 1])) return false;
            ++i;
        } else if (is_low(text[i])) {
            return false;
        }
    }
    return true;
}

bool read_wide(const kel_wchar* text, std::size_t limit, std::u16string& out) {
    out.clear();
    if (text == nullptr) return false;
    for (std::size_t i = 0; i < limit; ++i) {
        if (text[i] == 0) return true;
        out += text[i];
    }
    // `out` keeps the `limit` units read so far, so the caller must look at the result before
    // using it.
    return false;
}

bool read_name(const KelName name, std::u16string& out) { return read_wide(name, KEL_NAME_SIZE, out); }

void write_name(kel_wchar* field, std::u16string_view name) {
    std::size_t n = std::min<std::size_t>(name.size(), KEL_NAME_SIZE - 1);
    // If the cut falls right after a high surrogate, that unit goes too.
    if (n < name.size() && n > 0 && name[n - 1] >= 0xD800 && name[n - 1] <= 0xDBFF) --n;
    std::copy(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(n), field);
    field[n] = 0;
}

std::string in_quotes(std::string_view text) {
    std::string out = "\"";
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        switch (ch) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\x%02X", c);
                    out += buf;
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
    return out;
}

std::string number_text(double value) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    // `to_chars` writes no terminator, so the length comes from its end pointer.
    return std::string(buf, res.ptr);
}

std::string native_path(std::string_view path) {
    std::string out(path);
#ifndef _WIN32
    for (char& c : out) {
        if (c == '\\') c = '/';
    }
#endif
    return out;
}

std::string join_path(const std::string& dir, const std::string& file) {
    if (dir.empty()) return native_path(file);
    std::string d = native_path(dir);
    if (d.back() != '/' && d.back() != '\\') d += '/';
    return d + native_path(file);
}

}  // namespace kel::host
