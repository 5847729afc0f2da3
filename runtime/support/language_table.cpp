// The table of language names: built on first use, searched by name and by index.
#include <cstring>
#include <iterator>

#include <kelmar/language.hpp>
#include <kelmar/log.hpp>
#include <kelmar/xarray_core.hpp>

#include "runtime/diagnostics.h"
#include "runtime/support/language_table.h"

namespace {

LangRecord* g_table = nullptr;  // xarray
int32_t g_count = 0;            // the table counter

// The table lives as long as the library: it goes when the library is unloaded, so a host that loads
// and unloads the add-in is left no memory behind.
struct TableRelease {
    ~TableRelease() {
        if (g_table != nullptr) XAR_FREE(&g_table);
        g_count = 0;
    }
} g_table_release;

// Order matters: lookups take the first match, so the first record of an index names its directory.
constexpr LangRecord kBuiltIn[] = {
    {"usascii", kLangEnglish},
    {"C", kLangEnglish},
    {"japanese", kLangJapanese},
    {"french", kLangFrench},
    {"german", kLangGerman},
    {"russian", kLangRussian},
    {"ru", kLangRussian},
    {"italian", kLangItalian},
    {"spanish", kLangSpanish},
    {"usascii", kLangCustomMultibyte},
    {"korean", kLangKorean},
    {"chinese_tw", kLangChineseTraditional},
    {"chinese_cn", kLangChineseSimplified},
    {"usascii", kLangCustomSingleByte},
    {"hebrew", kLangHebrew},
    {"cht", kLangChineseTraditional},
    {"chinese-traditional", kLangChineseTraditional},
    {"chs", kLangChineseSimplified},
    {"chinese-simplified", kLangChineseSimplified},
    {"hebrew", kLangHebrew},
};

constexpr LangRecord kClasses[] = {
    {"ENGLISH", kLangEnglish},
    {"C", kLangEnglish},
    {"JAPANESE", kLangJapanese},
    {"FRENCH", kLangFrench},
    {"GERMAN", kLangGerman},
    {"RUSSIAN", kLangRussian},
    {"ITALIAN", kLangItalian},
    {"SPANISH", kLangSpanish},
    {"GENERIC_LANG", kLangCustomMultibyte},
    {"KOREAN", kLangKorean},
    {"CHINESE_TW", kLangChineseTraditional},
    {"CHINESE_CN", kLangChineseSimplified},
    {"GENERIC_LANG_SB", kLangCustomSingleByte},
    {"HEBREW", kLangHebrew},
};
static_assert(std::size(kBuiltIn) == 20 && std::size(kClasses) == 14);

// Records the lookups may read: the counter, never beyond the records that exist.
int32_t records_in_use() {
    int32_t n = XAR_COUNT(&g_table);
    return g_count < n ? g_count : n;
}

// Case is compared for ASCII letters only, whatever the C locale says.
char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(const char* a, const char* b) {
    for (; *a != '\0' && fold(*a) == fold(*b); ++a, ++b) {
    }
    return fold(*a) == fold(*b);
}

bool blank(const char* name) {
    for (; *name != '\0'; ++name) {
        if (static_cast<signed char>(*name) > 32) return false;
    }
    return true;
}

}  // namespace

void lang_locale_init() {
    if (g_table != nullptr) {
        log_printf("lang_locale_init: The locale table is already initialized!\n");
        return;
    }
    g_table = static_cast<LangRecord*>(XAR_ALLOC(0, sizeof(LangRecord), 8));
    if (g_table == nullptr) {
        order_debug_trace("lang_locale_init:", "Mem alloc failed for locale_table!");
        return;
    }
    for (const LangRecord& r : kBuiltIn) XAR_APPEND(&g_table, 1, &r);
    lang_table_count_update();
}

bool lang_table_ready() {
    if (g_table == nullptr) lang_locale_init();
    return g_table != nullptr;
}

int32_t lang_index_by_name(const char* name) {
    if (name == nullptr) return kLangNoMatch;
    if (blank(name)) return kLangBlankName;
    if (!lang_table_ready()) return kLangNoMatch;
    for (int32_t i = 0, n = records_in_use(); i < n; ++i) {
        if (same_name(g_table[i].name, name)) return g_table[i].index;
    }
    return kLangNoMatch;
}

const char* lang_name_by_index(int32_t index) {
    if (!lang_table_ready()) return "";
    for (int32_t i = 0, n = records_in_use(); i < n; ++i) {
        if (g_table[i].index == index) return g_table[i].name;
    }
    return "";
}

int32_t lang_class_index(const char* class_name) {
    for (const LangRecord& c : kClasses) {
        if (std::strcmp(c.name, class_name) == 0) return c.index;
    }
    return -1;
}

void lang_table_clear() {
    if (g_table != nullptr) XAR_RESIZE(&g_table, 0);
}

void lang_table_append(const char* name, int32_t index) {
    if (g_table == nullptr) return;
    LangRecord r{};
    std::strncpy(r.name, name, sizeof r.name - 1);
    r.index = index;
    XAR_APPEND(&g_table, 1, &r);
}

void lang_table_count_update() { g_count = XAR_COUNT(&g_table); }
