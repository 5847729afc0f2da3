// The runtime's current language, its table of language names and the C run-time locale that goes
// with it.
#pragma once

#include <cstdint>

// Language indexes.
constexpr int32_t kLangEnglish = 0;
constexpr int32_t kLangJapanese = 1;
constexpr int32_t kLangFrench = 2;
constexpr int32_t kLangGerman = 3;
constexpr int32_t kLangRussian = 4;
constexpr int32_t kLangItalian = 5;
constexpr int32_t kLangCustomMultibyte = 6;
constexpr int32_t kLangSpanish = 7;
constexpr int32_t kLangKorean = 8;
constexpr int32_t kLangChineseTraditional = 9;
constexpr int32_t kLangChineseSimplified = 10;
constexpr int32_t kLangCustomSingleByte = 11;
constexpr int32_t kLangHebrew = 12;

// Answers of lang_index_by_name besides an index.
constexpr int32_t kLangNoMatch = -1;
constexpr int32_t kLangBlankName = -2;

// One record of the language table: a zero-terminated name and its language index.
struct LangRecord {
    char name[64];
    int32_t index;
};
static_assert(sizeof(LangRecord) == 68);

// Builds the language table; a second call only logs that it exists.
void lang_locale_init();

// Index of the first record whose name equals `name` regardless of case; kLangNoMatch for a null or
// unknown name, kLangBlankName for a name of nothing but blanks, control bytes and bytes from 0x80.
int32_t lang_index_by_name(const char* name);

// Name of the first record with this index, or "" when there is none. The text stays valid until
// the table next changes.
const char* lang_name_by_index(int32_t index);

// Makes `index` the current language and returns the previous one.
int32_t lang_set_current(int32_t index);

// The current language, chosen from the environment when nobody has set it yet.
int32_t lang_current();

// Makes the current language undetermined again, as at load, so that its next use asks the
// environment; for a host that starts the add-in afresh without unloading it.
void lang_forget_current();

// Chooses the language from "KEL_LANG" and "LANG" and sets the C run-time locale to match (numbers
// always in the "C" locale). Returns what lang_index_by_name answered, or 0 without a value.
int32_t lang_init_from_env();

// Windows code page of a language (-1: the current one); 0 is the ANSI code page.
int32_t lang_code_page(int32_t index);

// True for the languages whose narrow text has characters of more than one byte.
bool lang_is_multibyte(int32_t index);

// kLangCustomMultibyte when "CUSTOM_LOCALE_IS_MULTIBYTE" says "true", else kLangCustomSingleByte;
// read once per process.
int32_t lang_custom_kind();

// True when the current language is Japanese, whose single characters are EUC process codes.
bool lang_euc_japanese();

// Adds the records of the "{WINDOWS}" block of the "[LOCALE]" section of a language file to the table
// (keep 0: instead of the built-in records). 0 when loaded, 100 for a null path, -1 when the file
// cannot be opened.
int32_t langLoadExtTbl(const char* path, int32_t keep);
