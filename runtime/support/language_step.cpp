#include "runtime/support/language_step.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include <kelmar/language.hpp>

#include "runtime/platform/directory.h"

namespace {
// A text directory holds at most 259 characters.
constexpr std::size_t kPathSize = 260;

bool separator(char c) { return c == '\\' || c == '/'; }
}  // namespace

bool lang_directory_exists(char* path) {
    if (path == nullptr) return false;
    std::size_t n = std::strlen(path);
    if (n > 1 && separator(path[n - 1]) && !separator(path[n - 2]) && path[n - 2] != ':') path[n - 1] = '\0';
    return platform_is_directory(path);
}

bool lang_startup_directory(int32_t language_index, const char* base_dir, char* out, std::size_t out_size) {
    lang_set_current(language_index);
    if (base_dir == nullptr) return false;
    // The host's language first, then the directory of the custom multibyte locale ("usascii").
    for (int32_t index : {language_index, kLangCustomMultibyte}) {
        const char* name = lang_name_by_index(index);
        if (*name == '\0') continue;
        char path[kPathSize];
        int n = std::snprintf(path, sizeof path, "%s%ctext%c%s", base_dir, '\\', '\\', name);
        // A path that does not fit could never be a text directory: it counts as missing.
        if (n < 0 || static_cast<std::size_t>(n) >= sizeof path) continue;
        if (!lang_directory_exists(path)) continue;
        if (out == nullptr || std::strlen(name) >= out_size) return false;
        std::memcpy(out, name, std::strlen(name) + 1);
        return true;
    }
    return false;
}
