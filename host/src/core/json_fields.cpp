/*
 * Turns JSON text into checked C++ values and writes doubles and wide text back as JSON. Text
 * enters through parse_document, and the field readers then take single values out of the tree it
 * returns, each given a text that says where the value stands. A failed check goes to bad(), which
 * throws, so a reader either returns a valid value or does not return. Doubles and wide text have
 * an object form for what a plain JSON number or string cannot hold, and their readers take both
 * forms.
 */
#include "host/src/core/json_fields.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "host/src/core/text_util.h"

namespace kel::host {

using nlohmann::json;

void bad(const std::string& where, const std::string& what) {
    throw std::runtime_error(where + ": " + what);
}

json parse_document(const std::string& text, const std::string& where) {
    // Nesting is measured on the text before parsing: the parser's own callback would do it too, but
    // it scans the enclosing array at the end of every object, which is quadratic in a drawing's notes.
    int depth = 0;
    // Brackets inside a string are text, not nesting: a value such as "[[" adds no depth.
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            // Steps over the escaped character, so that an escaped quote does not look like the
            // end of the string.
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth)
                bad(where, "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        } else if (c == ']' || c == '}') {
            // Surplus or mismatched closing brackets pass this scan; json::parse refuses them.
            --depth;
        }
    }
    try {
        return json::parse(text);
    } catch (const json::exception& e) {
        bad(where, std::string("not JSON: ") + e.what());
    }
}

int32_t int32_field(const json& value, const std::string& where) {
    if (!value.is_number_integer()) bad(where, "an integer is expected");
    auto v = value.get<int64_t>();
    // A value above the int64 range wraps in v, 18446744073709551615 to -1, and would pass the
    // check below, so it is first compared as unsigned.
    if (value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(std::numeric_limits<int32_t>::max())) {
        bad(where, "out of the 32-bit range");
    }
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
        bad(where, "out of the 32-bit range");
    }
    return static_cast<int32_t>(v);
}

std::string string_field(const json& value, const std::string& where) {
    if (!value.is_string()) bad(where, "a string is expected");
    return value.get<std::string>();
}

nlohmann::json double_to_json(double v) {
    if (std::isfinite(v)) return v;
    // JSON has no infinity or NaN: keep the bits, so that nothing is lost.
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof v);
    char buf[24];
    // Leading zeros are kept because double_from_json takes exactly 16 digits; positive infinity
    // becomes 7ff0000000000000.
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(bits));
    return json{{"double_bits", buf}};
}

double double_from_json(const json& value, const std::string& where) {
    if (value.is_number()) return value.get<double>();
    if (value.is_object() && value.size() == 1 && value.contains("double_bits") && value["double_bits"].is_string()) {
        std::string hex = value["double_bits"].get<std::string>();
        // Checked before stoull, which would also take a sign, a 0x prefix or leading spaces, and
        // would stop silently at a bad character.
        if (hex.size() == 16 && hex.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
            uint64_t bits = std::stoull(hex, nullptr, 16);
            double v;
            std::memcpy(&v, &bits, sizeof v);
            return v;
        }
    }
    bad(where, "a number or {\"double_bits\": 16 hex digits} is expected");
}

void check_keys(const json& obj, const std::string& where, std::initializer_list<const char*> known) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        bool ok = false;
        for (const char* k : known) ok = ok || it.key() == k;
        if (!ok) bad(where, "unknown field \"" + it.key() + "\"");
    }
}

// A lone surrogate such as 0xD800 has no UTF-8 form, so that text is written as {"utf16":
// [55296]}.
json wide_to_json(const std::u16string& text) {
    if (is_valid_utf16(text)) return to_utf8(text);
    json units = json::array();
    for (char16_t u : text) units.push_back(static_cast<unsigned>(u));
    return json{{"utf16", units}};
}

std::u16string wide_from_json(const json& value, const std::string& where) {
    if (value.is_string()) return to_utf16(value.get<std::string>());
    if (value.is_object() && value.size() == 1 && value.contains("utf16") && value["utf16"].is_array()) {
        std::u16string out;
        for (const json& u : value["utf16"]) {
            // The range is checked before the cast to 16 bits, which would turn 65537 into 1.
            if (!u.is_number_unsigned() || u.get<uint64_t>() == 0 || u.get<uint64_t>() > 0xFFFF) {
                bad(where, "utf16 units are numbers from 1 to 65535");
            }
            out += static_cast<char16_t>(u.get<unsigned>());
        }
        return out;
    }
    bad(where, "a string or {\"utf16\": [units]} is expected");
}

}  // namespace kel::host
