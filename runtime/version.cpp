/*
 * Turns version and build texts into single integers, the major number times kVersionMajorFactor
 * plus the build, so that host and runtime compare by plain integer order. The host's number is 0
 * until host_version_from_texts has stored it. The runtime's number is made from
 * KELMAR_BUILD_CODE, which build_code_normalise first brings to seven digits.
 */
#include "runtime/version.h"

#include <cstdio>
#include <cstring>

#ifndef KELMAR_BUILD_CODE
#define KELMAR_BUILD_CODE "2026503"
#endif

namespace {
int32_t g_host_version = 0;

// The leading decimal number of a text, 0 if there is none. Host texts are outside input: the value
// saturates instead of overflowing.
int64_t leading_number(const char* text) {
    if (text == nullptr) return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // Growth stops once value reaches INT32_MAX, while the loop still runs over the remaining
        // digits. The largest result is 21474836469, so even its product with kVersionMajorFactor
        // fits in 64 bits.
        if (value < INT32_MAX) value = value * 10 + (*p - '0');
    }
    return negative ? -value : value;
}

int32_t saturate(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

struct ReleaseRow {
    const char* key;
    const char* name;
};
// Row n lies at index n - 1, so row 22 must stay for 23 and 24 to keep their places.
constexpr ReleaseRow kRows[kReleaseRows] = {
    {"1", "1"},   {"2", "2"},   {"3", "3"},   {"4", "4"},   {"5", "5"},   {"6", "6"},
    {"7", "7"},   {"8", "8"},   {"9", "9"},   {"10", "10"}, {"11", "11"}, {"12", "12"},
    {"13", "13"}, {"14", "14"}, {"15", "15"}, {"16", "16"}, {"17", "17"}, {"18", "18"},
    {"19", "19"}, {"20", "20"}, {"21", "Alder"},
    {"Illegal Internal Version", "Illegal External Version"},
    {"23", "Birch"}, {"24", "Cedar"},
};
}  // namespace

void host_version_from_texts(const char* version_text, const char* build_text) {
    int64_t major;
    if (version_text != nullptr && (std::strstr(version_text, "G-03") != nullptr ||
                                    std::strstr(version_text, "17.") != nullptr)) {
        major = 17;
    } else {
        major = leading_number(version_text);
    }
    g_host_version = saturate(major * kVersionMajorFactor + leading_number(build_text));
}

int32_t host_version_number() { return g_host_version; }

void build_code_normalise(const char* code, char* out) {
    int64_t number = leading_number(code);
    std::size_t length = number < 0 ? 0 : std::strlen(code);
    if (length < 4 || length > 7) {
        std::strcpy(out, "INVALID");
        return;
    }
    int64_t day = 0;
    // Five or seven characters end in a day digit; four or six have none and get day 0. "2026503"
    // gives day 3, week 50 and year 2026.
    if (length == 5 || length == 7) {
        day = number % 10;
        number /= 10;
    }
    int64_t week = number % 100;
    int64_t year = number / 100;
    // A two-digit year below 85 belongs to 2000, the others to 1900: "2650" becomes "2026500" and
    // "85011" becomes "1985011".
    if (length == 4 || length == 5) year += year < 85 ? 2000 : 1900;
    if (year < 1985 || year >= 2085 || week < 0 || week > 53) {
        std::strcpy(out, "INVALID");
        return;
    }
    // Year, week and day are in range here: seven digits and the terminator.
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%1d", static_cast<int>(year), static_cast<int>(week),
                  static_cast<int>(day));
    std::memcpy(out, text, 8);
}

int32_t runtime_version_number() {
    static const int32_t version = [] {
        char code[8];
        build_code_normalise(KELMAR_BUILD_CODE, code);
        // "INVALID" has no leading number, so such a build code leaves the major part alone,
        // 240000000.
        return saturate(int64_t{kRuntimeMajor} * kVersionMajorFactor + leading_number(code));
    }();
    return version;
}

const char* release_key(int row) { return row >= 1 && row <= kReleaseRows ? kRows[row - 1].key : nullptr; }
const char* release_name(int row) { return row >= 1 && row <= kReleaseRows ? kRows[row - 1].name : nullptr; }

const char* release_name_of(const char* version_text) {
    if (version_text == nullptr) return version_text;
    for (int row = kReleaseRows; row >= 1; --row) {
        if (std::strcmp(version_text, kRows[row - 1].key) == 0) return kRows[row - 1].name;
    }
    return version_text;
}
