// The language chosen from the environment, and the C run-time locale set to match.
#include <clocale>
#include <cstring>
#include <string>

#include <kelmar/language.hpp>
#include <kelmar/log.hpp>

#include "runtime/diagnostics.h"
#include "runtime/platform/environment.h"

namespace {
enum class CustomKind { unread, multibyte, single_byte };
CustomKind g_custom_kind = CustomKind::unread;

bool says_true(const char* value) {
    std::size_t n = std::strlen(value);
    if (n < 1 || n > 31) return false;
    std::string lower(value);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower == "true";
}
}  // namespace

int32_t lang_custom_kind() {
    if (g_custom_kind == CustomKind::unread) {
        std::string value;
        g_custom_kind = platform_get_environment("CUSTOM_LOCALE_IS_MULTIBYTE", value) && says_true(value.c_str())
                            ? CustomKind::multibyte
                            : CustomKind::single_byte;
    }
    return g_custom_kind == CustomKind::multibyte ? kLangCustomMultibyte : kLangCustomSingleByte;
}

int32_t lang_init_from_env() {
    lang_set_current(kLangEnglish);
    std::string default_name = lang_name_by_index(kLangEnglish);
    for (char& c : default_name) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }

    // Through the platform: an empty KEL_LANG is set, and must be reported, on every system.
    std::string value;
    bool have_value = false;
    if (platform_get_environment("KEL_LANG", value)) {
        if (lang_index_by_name(value.c_str()) == kLangBlankName) {
            log_printf("WANRNING: KEL_LANG=%s is an invalid setting.\n", value.c_str());
        } else {
            platform_set_environment("LANG", value.c_str());
            have_value = true;
        }
    }
    if (!have_value) have_value = platform_get_environment("LANG", value);

    int32_t found = 0;
    if (!have_value) {
        if (diag::switches().level != 0) {
            log_printf("\nWARNING: LANG environment is not set. Using default (%s).\n", default_name.c_str());
        }
    } else {
        found = lang_index_by_name(value.c_str());
        if (found == kLangNoMatch) {
            // Not one of ours: a locale of the system, taken as the custom locale.
            std::setlocale(LC_ALL, value.c_str());
            lang_set_current(lang_custom_kind());
        } else if (found == kLangBlankName) {
            std::setlocale(LC_ALL, "C");
            lang_set_current(kLangEnglish);
        } else {
            lang_set_current(found);
            std::setlocale(LC_ALL, value.c_str());
        }
    }
    // Numbers are always written and read with a decimal point.
    std::setlocale(LC_NUMERIC, "C");
    return found;
}
