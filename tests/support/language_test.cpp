/*
 * Checks the language table, the current language, the choice of language and locale from the
 * environment, and the loading of language files. Lookups and changes that a guard can undo run in
 * the test process itself. Tests that alter the environment or load records run through in_child,
 * which sends the findings back as one line of text for the parent to compare. The two
 * parameterised suites are tables of cases, each row holding the input, the expected answers and
 * the expected log.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>

#include <kelmar/language.hpp>

#include "tests/support/language_fixture.h"

namespace {

using langtest::ChildRun;
using langtest::in_child;
using langtest::log_of;

// Several names may share an index, but the way back gives a single name: ru and russian both
// answer 4, and 4 answers russian. Case is ignored in the lookup, while blanks around a name are
// not trimmed. A name made of nothing but blanks has a result of its own, apart from an unknown
// name.
TEST(LanguageTableTest, NamesAndIndexesAnswerFromTheFirstMatchingRecord) {
    struct ByName {
        const char* name;
        int32_t index;
    } by_name[] = {
        {"usascii", 0}, {"USASCII", 0}, {"c", 0},   {"C", 0},        {"japanese", 1},
        {"French", 2},  {"german", 3},  {"ru", 4},  {"russian", 4},  {"italian", 5},
        {"spanish", 7}, {"korean", 8},  {"CHT", 9}, {"chinese-traditional", 9},
        {"chinese_tw", 9},              {"chs", 10}, {"chinese_cn", 10},
        {"chinese-simplified", 10},     {"hebrew", 12},
        {"english", kLangNoMatch},    // a class name, not a locale name
        {" usascii", kLangNoMatch},   // leading blanks count
        {"usascii ", kLangNoMatch},
        {"japanese_extra", kLangNoMatch},
        {"   ", kLangBlankName},      {"", kLangBlankName},     {"\t\n", kLangBlankName},
        {"\xe9\xa0", kLangBlankName},  // bytes from 0x80 count as blanks
        {nullptr, kLangNoMatch},
    };
    // The null name is replaced in the message because streaming a null char pointer is undefined.
    for (const ByName& c : by_name) {
        EXPECT_EQ(lang_index_by_name(c.name), c.index) << (c.name ? c.name : "(null)");
    }

    // Indexes 6 and 11, the two kinds of custom locale, have no name of their own and answer
    // usascii.
    const char* directory_of[] = {"usascii", "japanese", "french",     "german",     "russian",
                                  "italian", "usascii",  "spanish",    "korean",     "chinese_tw",
                                  "chinese_cn", "usascii", "hebrew"};
    for (int32_t index = 0; index <= 12; ++index) {
        EXPECT_STREQ(lang_name_by_index(index), directory_of[index]) << index;
    }
    // Indexes outside the table give an empty string, not null, so the result can be compared or
    // printed without a check.
    EXPECT_STREQ(lang_name_by_index(13), "");
    EXPECT_STREQ(lang_name_by_index(-1), "");
}

TEST(LanguageTableTest, SecondInitialisationOnlyLogs) {
    lang_index_by_name("usascii");  // builds the table
    EXPECT_EQ(log_of([] { lang_locale_init(); }),
              "lang_locale_init: The locale table is already initialized!\n");
    // The table still answers after the repeated call, so that call has not emptied it.
    EXPECT_EQ(lang_index_by_name("chs"), 10);
}

TEST(CurrentLanguageTest, SetReturnsThePreviousAndDecidesTheCodePage) {
    // The guard does two jobs: it makes Korean the known previous language for the first check,
    // and it restores the real one at the end.
    langtest::CurrentLanguage keep(kLangKorean);
    EXPECT_EQ(lang_set_current(kLangJapanese), kLangKorean);
    EXPECT_EQ(lang_current(), kLangJapanese);
    EXPECT_TRUE(lang_euc_japanese());
    // An argument of -1 asks for the code page of the current language, so the answer follows
    // lang_set_current: 932 for Japanese, then 936 for simplified Chinese.
    EXPECT_EQ(lang_code_page(-1), 932);
    EXPECT_EQ(lang_set_current(kLangChineseSimplified), kLangJapanese);
    EXPECT_FALSE(lang_euc_japanese());
    EXPECT_EQ(lang_code_page(-1), 936);

    // Both arrays run to index 13, one past the last language, to pin the answer for an unknown
    // index: code page 0 and not multibyte. Index 6 shows that the two properties are separate,
    // being multibyte with code page 0.
    const int32_t code_pages[] = {0, 932, 0, 0, 0, 0, 0, 0, 949, 950, 936, 0, 0, 0};
    const bool multibyte[] = {false, true, false, false, false, false, true,
                              false, true, true,  true,  false, false, false};
    for (int32_t index = 0; index <= 13; ++index) {
        EXPECT_EQ(lang_code_page(index), code_pages[index]) << index;
        EXPECT_EQ(lang_is_multibyte(index), multibyte[index]) << index;
    }
}

// Each case runs in a child with exactly the variables given. Locale names differ between systems,
// so the cases name them by role, in angle brackets: <custom> is a locale of the system that is not in
// the language table, and <japanese>, <german>, <korean> what the C library answers once the locale
// of that name is set ("C" where the system has no such locale).
struct EnvCase {
    const char* what;
    const char* kel_lang;  // null: unset
    const char* lang;
    const char* custom;    // CUSTOM_LOCALE_IS_MULTIBYTE
    const char* before;    // C locale set before, or null
    // The answer is what lang_init_from_env returns: the table index of the name taken, -1 for a
    // name outside the table, -2 for a blank LANG, and 0 when neither variable is set. The
    // language beside it is what became current, so a custom locale reads -1 11, or -1 6 when it
    // is declared multibyte.
    const char* result;    // "<answer> <language> LANG=<value> <LC_CTYPE> <LC_COLLATE> <LC_NUMERIC>"
    // The output of a single initialisation; the test expects it twice over.
    const char* log;
};

// GoogleTest finds this overload through the type's namespace and shows the description in place
// of the raw bytes of the struct.
void PrintTo(const EnvCase& c, std::ostream* os) { *os << c.what; }

// Null becomes an empty string here, so callers must test the original pointer to tell an unset
// variable from an empty one; the case with an empty KEL_LANG depends on that difference.
std::string with_system_names(const char* text) {
    if (text == nullptr) return {};
#ifdef _WIN32
    // The C library's own names; a Windows locale name of its language, country and code page.
    const std::pair<const char*, const char*> names[] = {{"<custom>", "German_Germany.1252"},
                                                         {"<japanese>", "Japanese_Japan.932"},
                                                         {"<german>", "German_Germany.1252"},
                                                         {"<korean>", "Korean_Korea.949"}};
#else
    // The locales compiled for the child (below) answer with the name they were set by.
    const std::pair<const char*, const char*> names[] = {
        {"<custom>", "de_DE"}, {"<japanese>", "japanese"}, {"<german>", "german"}, {"<korean>", "C"}};
#endif
    std::string result = text;
    for (const auto& [role, name] : names) {
        // Each search starts again from the front, which ends because no replacement contains a
        // role in angle brackets. Outside Windows, LANG=<custom> <custom> <custom> C becomes
        // LANG=de_DE de_DE de_DE C.
        for (std::size_t at; (at = result.find(role)) != std::string::npos;) result.replace(at, std::strlen(role), name);
    }
    return result;
}

class EnvironmentTest : public testing::TestWithParam<EnvCase> {};

TEST_P(EnvironmentTest, ChoosesLanguageAndLocale) {
    const EnvCase& c = GetParam();
    const std::string kel_lang = with_system_names(c.kel_lang);
    const std::string lang = with_system_names(c.lang);
    const std::string before = with_system_names(c.before);
    // Created before the child starts and removed by the parent. The child leaves through an
    // immediate exit that runs no destructors, so it cannot delete the folder first.
    langtest::TempDir locales;
    ChildRun run = in_child([&]() -> std::string {
#ifndef _WIN32
        // Windows has its locales built in; here the child gets the few the cases use.
        if (!langtest::build_locale(locales.path(), "ja_JP", "EUC-JP", "ja_JP.eucJP") ||
            !langtest::build_locale(locales.path(), "de_DE", "ISO-8859-1", "de_DE")) {
            // A skip declared inside the child would not reach the parent's test result, so the
            // child returns this text and the parent skips on seeing it.
            return "no locales";
        }
        // This has to precede the first setlocale with a name, as the C library looks for the
        // compiled locales in this folder.
        setenv("LOCPATH", locales.path().c_str(), 1);
#endif
        // The child inherits the variables of whoever started the tests; clearing these four
        // leaves a case with only what it sets itself.
        unsetenv("KEL_LANG");
        unsetenv("LANG");
        unsetenv("LC_ALL");
        unsetenv("CUSTOM_LOCALE_IS_MULTIBYTE");
        if (c.kel_lang) setenv("KEL_LANG", kel_lang.c_str(), 1);
        if (c.lang) setenv("LANG", lang.c_str(), 1);
        if (c.custom) setenv("CUSTOM_LOCALE_IS_MULTIBYTE", c.custom, 1);
        // A missing starting locale returns a text that matches no expected result, so the case
        // fails and names the locale.
        if (c.before && !std::setlocale(LC_ALL, before.c_str())) return "no locale " + before;
        // Asking for a language nobody has set is what chooses it from the environment.
        lang_forget_current();
        int32_t language = lang_current();
        // The first run happened inside lang_current(). This second one supplies the answer and
        // also shows that a repeat reaches the same state, including the same warning for a blank
        // KEL_LANG.
        int32_t answer = lang_init_from_env();
        const char* lang_now = std::getenv("LANG");
        return std::to_string(answer) + " " + std::to_string(language) + " LANG=" +
               (lang_now ? lang_now : "(unset)") + " " + std::setlocale(LC_CTYPE, nullptr) + " " +
               std::setlocale(LC_COLLATE, nullptr) + " " + std::setlocale(LC_NUMERIC, nullptr);
    });
    ASSERT_TRUE(run.exited_normally);
    if (run.result == "no locales") GTEST_SKIP() << "this machine cannot compile locales";
    EXPECT_EQ(run.result, with_system_names(c.result));
    // lang_init_from_env runs twice in the child.
    EXPECT_EQ(run.log, with_system_names(c.log) + with_system_names(c.log));
}

// Two rows show the difference between a blank and an absent LANG. Both start from the custom
// locale: a blank one resets LC_CTYPE and LC_COLLATE to C, while an absent one leaves them and
// changes only LC_NUMERIC. The tests are named by number because the descriptions contain blanks
// and commas, which test names may not.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnvironmentTest,
    testing::Values(
        EnvCase{"KEL_LANG before LANG, and LANG follows it", "japanese", "french", nullptr, nullptr,
                "1 1 LANG=japanese <japanese> <japanese> C", ""},
        EnvCase{"KEL_LANG outside the table is taken as the custom locale, and LANG follows it", "<custom>",
                "french", nullptr, nullptr, "-1 11 LANG=<custom> <custom> <custom> C", ""},
        EnvCase{"blank KEL_LANG is reported, LANG decides", "  ", "german", nullptr, nullptr,
                "3 3 LANG=german <german> <german> C", "WANRNING: KEL_LANG=   is an invalid setting.\n"},
        EnvCase{"empty KEL_LANG counts as blank", "", "korean", nullptr, nullptr,
                "8 8 LANG=korean <korean> <korean> C", "WANRNING: KEL_LANG= is an invalid setting.\n"},
        EnvCase{"system locale, custom multibyte", nullptr, "<custom>", "TRUE", nullptr,
                "-1 6 LANG=<custom> <custom> <custom> C", ""},
        EnvCase{"system locale, custom single-byte", nullptr, "<custom>", nullptr, nullptr,
                "-1 11 LANG=<custom> <custom> <custom> C", ""},
        EnvCase{"only true says multibyte", nullptr, "<custom>", "yes", nullptr,
                "-1 11 LANG=<custom> <custom> <custom> C", ""},
        EnvCase{"a locale the system lacks changes nothing", nullptr, "xx_YY", "tRuE", nullptr,
                "-1 6 LANG=xx_YY C C C", ""},
        EnvCase{"blank LANG means C", nullptr, " ", nullptr, "<custom>", "-2 0 LANG=  C C C", ""},
        EnvCase{"nothing set: only numbers change", nullptr, nullptr, nullptr, "<custom>",
                "0 0 LANG=(unset) <custom> <custom> C", ""}),
    [](const testing::TestParamInfo<EnvCase>& info) { return "case" + std::to_string(info.index); });

// The first answer is remembered, so True gives 6 and the later false still gives 6. The second
// half needs a new child for the same reason. Where the child is a fork it copies the parent's
// memory, so the test process must not have asked for the kind beforehand.
TEST(CustomKindTest, IsReadOncePerProcess) {
    ChildRun run = in_child([]() -> std::string {
        setenv("CUSTOM_LOCALE_IS_MULTIBYTE", "True", 1);
        int32_t first = lang_custom_kind();
        setenv("CUSTOM_LOCALE_IS_MULTIBYTE", "false", 1);
        return std::to_string(first) + " " + std::to_string(lang_custom_kind());
    });
    EXPECT_EQ(run.result, "6 6");
    run = in_child([]() -> std::string {
        // 32 characters: too long to count.
        setenv("CUSTOM_LOCALE_IS_MULTIBYTE", "true                            ", 1);
        return std::to_string(lang_custom_kind());
    });
    EXPECT_EQ(run.result, "11");
}

// Language files: each case loads one file in a child and reports what a few lookups answer.
struct ExtCase {
    const char* what;
    // With 1 the built-in records stay and come before those of the file, so index 1 is still
    // called japanese; with 0 only the file's records remain and it is called ja.
    int32_t keep;
    const char* file;
    const char* lookups;  // "<index of ja> <index of xx> <index of usascii> <name of 1>"
    const char* log;      // %s stands for the file's path
};

void PrintTo(const ExtCase& c, std::ostream* os) { *os << c.what; }

class LanguageFileTest : public testing::TestWithParam<ExtCase> {};

// The load returns 0 in all these cases, even when a class is unknown or no section is found; such
// trouble shows only in the log and the lookups. The child keeps the loaded records out of the
// table that later tests use.
TEST_P(LanguageFileTest, AddsTheRecordsOfTheWindowsBlock) {
    const ExtCase& c = GetParam();
    langtest::TempDir dir;
    std::string path = dir.path() + "/kel_i18n.res";
    std::ofstream(path, std::ios::binary) << c.file;  // the bytes of the case, on every system
    ChildRun run = in_child([&]() -> std::string {
        int32_t result = langLoadExtTbl(path.c_str(), c.keep);
        return std::to_string(result) + ": " + std::to_string(lang_index_by_name("ja")) + " " +
               std::to_string(lang_index_by_name("xx")) + " " + std::to_string(lang_index_by_name("usascii")) +
               " " + lang_name_by_index(1);
    });
    ASSERT_TRUE(run.exited_normally);
    EXPECT_EQ(run.result, std::string("0: ") + c.lookups);
    std::string log = c.log;
    for (std::size_t at; (at = log.find("%s")) != std::string::npos;) log.replace(at, 2, path);
    EXPECT_EQ(run.log, log);
}

// The cases hold plain pointers into these strings, so the strings must live as long as the
// program and cannot become temporaries.
const std::string kLongComment = "!" + std::string(120, '-');
// Cut at 80 characters, this line would leave "JAPANESE xx" as a line of its own.
const std::string kLongRecord = "KOREAN" + std::string(74, ' ') + "JAPANESE xx";
// 8 + 70 + 2 makes exactly 80 characters, the longest line still read; it alone can make ja answer
// 1 in its case.
const std::string kRecord80 = "JAPANESE" + std::string(70, ' ') + "ja";
// The name has 64 characters, one over the limit, but its line has only 73, so it is the name
// limit that is tested and not the line limit.
const std::string kLongName = "JAPANESE " + std::string(64, 'j');
const std::string kLongNameFile = "[LOCALE]\n{WINDOWS}\n" + kLongName + "\nJAPANESE ja\n}\n";
const std::string kLongLineFile =
    "[LOCALE]\n{WINDOWS}\n" + kLongComment + "\n" + kLongRecord + "\n" + kRecord80 + "\n}\n";
const std::string kLongNameLog = "Locale name \"" + std::string(64, 'j') + "\" in %s is longer than 63 characters.\n";

// The lookups show what was skipped: xx answers -1 wherever its line must not count, and ja
// answers 1 only if its record was loaded. In the row with Windows line ends, a carriage return
// left on the name would make ja unknown. In the row with the long name, index 1 is called ja
// because the record before it was dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageFileTest,
    testing::Values(
        ExtCase{"kept built-in records, unknown class", 1,
                "! languages of this site\n[LOCALE]\n{WINDOWS}\nJAPANESE ja\nKLINGON xx\n}\n",
                "1 -1 0 japanese", "Unrecognized language \"KLINGON\" in %s.\n"},
        ExtCase{"the file replaces the built-in records", 0, "[LOCALE]\n{WINDOWS}\nJAPANESE ja\n}\n",
                "1 -1 -1 ja", ""},
        ExtCase{"other sections and blocks are skipped", 1,
                "[OTHER]\nJAPANESE no\n[LOCALE]\n{UNIX}\nKOREAN xx\n}\n{WINDOWS}\n\tJAPANESE\tja\textra\n}\n",
                "1 -1 0 japanese", ""},
        ExtCase{"a bracket in the block ends the loading", 1,
                "[LOCALE]\n{WINDOWS}\nJAPANESE ja\n[NEXT]\nKOREAN xx\n", "1 -1 0 japanese", ""},
        ExtCase{"a bracket before the block ends the loading", 1,
                "[LOCALE]\n[NEXT]\n{WINDOWS}\nJAPANESE ja\n", "-1 -1 0 japanese", ""},
        ExtCase{"comments, one-word lines and Windows line ends", 0,
                "[LOCALE]\r\n{WINDOWS}\r\n!JAPANESE xx\r\nKOREAN\r\nJAPANESE ja\r\n}\r\n", "1 -1 -1 ja", ""},
        ExtCase{"class names are exact", 1, "[LOCALE]\n{WINDOWS}\nJapanese xx\n}\n", "-1 -1 0 japanese",
                "Unrecognized language \"Japanese\" in %s.\n"},
        ExtCase{"no section: nothing loaded", 1, "{WINDOWS}\nJAPANESE ja\n", "-1 -1 0 japanese", ""},
        ExtCase{"lines beyond 80 characters are ignored whole", 1, kLongLineFile.c_str(), "1 -1 0 japanese",
                ""},
        ExtCase{"locale names beyond 63 characters are left out", 0, kLongNameFile.c_str(), "1 -1 -1 ja",
                kLongNameLog.c_str()}),
    [](const testing::TestParamInfo<ExtCase>& info) { return "case" + std::to_string(info.index); });

TEST(LanguageFileTest, EveryLanguageClassGivesItsIndex) {
    struct Class {
        const char* name;
        int32_t index;
    } classes[] = {
        {"ENGLISH", 0}, {"C", 0},        {"JAPANESE", 1},     {"FRENCH", 2},
        {"GERMAN", 3},  {"RUSSIAN", 4},  {"ITALIAN", 5},      {"SPANISH", 7},
        {"GENERIC_LANG", 6},             {"KOREAN", 8},       {"CHINESE_TW", 9},
        {"CHINESE_CN", 10},              {"GENERIC_LANG_SB", 11}, {"HEBREW", 12},
    };
    langtest::TempDir dir;
    std::string path = dir.path() + "/kel_i18n.res";
    {
        // The inner block closes the file, and so writes out its buffer, before the child opens
        // it.
        std::ofstream file(path, std::ios::binary);
        file << "[LOCALE]\n{WINDOWS}\n";
        for (const Class& c : classes) file << c.name << " name_of_" << c.name << "\n";
        file << "}\n";
    }
    ChildRun run = in_child([&]() -> std::string {
        // The load result leads the line, followed by one index per class in the order of the
        // array: 0: 0 0 1 2 and so on. SPANISH is listed before GENERIC_LANG, so 7 comes before 6.
        std::string found = std::to_string(langLoadExtTbl(path.c_str(), 0)) + ":";
        for (const Class& c : classes) {
            found += " " + std::to_string(lang_index_by_name(("name_of_" + std::string(c.name)).c_str()));
        }
        return found;
    });
    ASSERT_TRUE(run.exited_normally);
    std::string expected = "0:";
    for (const Class& c : classes) expected += " " + std::to_string(c.index);
    EXPECT_EQ(run.result, expected);
    EXPECT_EQ(run.log, "");
}

// The two failures are told apart by their results, 100 for a null path and -1 for a file that
// cannot be opened. No file is read, so no child is needed.
TEST(LanguageFileTest, MissingOrNullPath) {
    EXPECT_EQ(langLoadExtTbl(nullptr, 1), 100);
    int32_t result = 0;
    EXPECT_EQ(log_of([&] { result = langLoadExtTbl("/nonexistent/kel_i18n.res", 1); }),
              "langLoadExtTbl: File \"/nonexistent/kel_i18n.res\" could not be opened.\n");
    EXPECT_EQ(result, -1);
}

}  // namespace
