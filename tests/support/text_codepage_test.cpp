/*
 * Checks the conversion between narrow code page text and UTF-16, and the test for an existing
 * directory. The helpers to_wide and from_wide convert whole terminated strings into roomy buffers
 * and expect success, so the tests of lengths, size queries, short buffers and refusals call the
 * conversion functions directly. Buffers are filled with '#' beforehand, which makes a write past
 * the reported end visible. The ANSI code page depends on the C locale outside Windows, so its
 * tests run in a fixture that restores the locale.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/platform/codepage.h"
#include "runtime/platform/directory.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Wine stands in for Windows in the tests of the Windows build; where it is known to answer
// otherwise than Windows, a case says so.
bool running_under_wine() {
#ifdef _WIN32
    // ntdll.dll is loaded in every Windows process, so a handle lookup is enough and nothing has
    // to be freed. Only Wine's copy exports wine_get_version.
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

std::u16string to_wide(uint32_t cp, const std::string& narrow, uint32_t flags = kMbPrecomposed) {
    // No code page used here yields more UTF-16 units than it has bytes, so the narrow length plus
    // the terminator fits with one unit to spare.
    std::vector<char16_t> out(narrow.size() + 2, u'#');
    CodePageResult r = codepage_to_wide(cp, flags, narrow.c_str(), -1, out.data(),
                                        static_cast<int32_t>(out.size()));
    EXPECT_EQ(r.failure, CodePageFailure::none);
    EXPECT_GT(r.count, 0);
    // With length -1 the source is read up to its terminator and the count includes it. Two
    // characters give a count of 3 and a string of 2. After a failure the result is empty instead
    // of being built from a negative length.
    return r.count > 0 ? std::u16string(out.data(), static_cast<std::size_t>(r.count - 1)) : u"";
}

std::string from_wide(uint32_t cp, const std::u16string& wide, uint32_t flags = 0,
                      bool* used_default = nullptr, const char* default_char = nullptr) {
    // Four bytes for each UTF-16 unit, plus the terminator, is more than any of these code pages
    // needs; UTF-8 takes at most three for one unit.
    std::vector<char> out(4 * wide.size() + 1, '#');
    CodePageResult r = codepage_from_wide(cp, flags, wide.c_str(), -1, out.data(),
                                          static_cast<int32_t>(out.size()), default_char, used_default);
    EXPECT_EQ(r.failure, CodePageFailure::none);
    EXPECT_GT(r.count, 0);
    return r.count > 0 ? std::string(out.data(), static_cast<std::size_t>(r.count - 1)) : "";
}

struct CodePageCase {
    uint32_t code_page;
    const char* narrow;
    const char16_t* wide;
};

// Named by the code page, not by its bytes: the test's name stays the same from run to run.
void PrintTo(const CodePageCase& c, std::ostream* os) { *os << "code page " << c.code_page; }

// The cases must be reversible, because the same pair is checked in both directions. Text that
// falls back to a default character belongs in the tests further down.
class CodePageRoundTrip : public testing::TestWithParam<CodePageCase> {};

TEST_P(CodePageRoundTrip, BothWays) {
    const CodePageCase& c = GetParam();
    EXPECT_EQ(to_wide(c.code_page, c.narrow), c.wide);
    EXPECT_EQ(from_wide(c.code_page, c.wide), c.narrow);
}

// The 932 case mixes double-byte characters, a space and a one-byte katakana. Cases 950 and 936
// reach the same two characters from different bytes, so mixing up the two tables would show. In
// 1252 the byte 0x80 is the euro sign, which sets it apart from Latin-1.
INSTANTIATE_TEST_SUITE_P(
    WindowsNumbers, CodePageRoundTrip,
    testing::Values(CodePageCase{932, "\x82\xa0\x8a\xbf\x8e\x9a \xb1", u"\u3042\u6f22\u5b57 \uff71"},
                    CodePageCase{949, "\xc7\xd1\xb1\xdb", u"\ud55c\uae00"},
                    CodePageCase{950, "\xa4\xa4\xa4\xe5", u"\u4e2d\u6587"},
                    CodePageCase{936, "\xd6\xd0\xce\xc4", u"\u4e2d\u6587"},
                    CodePageCase{1252, "caf\xe9 \x80", u"caf\u00e9 \u20ac"},
                    CodePageCase{65001, "caf\xc3\xa9", u"caf\u00e9"}),
    [](const testing::TestParamInfo<CodePageCase>& info) { return "cp" + std::to_string(info.param.code_page); });

TEST(CodePageTest, LeadBytesOfTheDoubleByteCodePages) {
    struct Case {
        uint32_t code_page;
        unsigned char byte;
        bool lead;
    } cases[] = {
        {932, 0x82, true},  {932, 0xb1, false},  // half-width katakana is one byte
        {932, 0x41, false}, {949, 0xb0, true},   {950, 0xa4, true}, {936, 0xd6, true},
        {1252, 0xe9, false}, {54321, 0x82, false},  // a code page nobody knows has no lead bytes
    };
    for (const Case& c : cases) {
        // The cast to int prints the byte as a number in a failure message; as an unsigned char it
        // would come out as a raw character.
        EXPECT_EQ(codepage_is_lead_byte(c.code_page, c.byte), c.lead)
            << c.code_page << " byte " << int(c.byte);
    }
}

TEST(CodePageTest, ConvertsOnlyTheGivenLengthWithoutTerminator) {
    char16_t out[4] = {u'#', u'#', u'#', u'#'};
    // The length 2 covers one double-byte character and leaves out xyz. Since the given bytes hold
    // no terminator, none is written: the count is 1 and room for a single unit is enough.
    CodePageResult r = codepage_to_wide(932, kMbPrecomposed, "\x82\xa0xyz", 2, out, 1);
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(out[0], u'\u3042');
    EXPECT_EQ(out[1], u'#');
}

// A null destination with size 0 asks for the room needed, terminator included. The wide form
// needs 4 units: the Korean character, the space, the letter and the terminator. The narrow form
// needs 5 bytes, because the Korean character takes two.
TEST(CodePageTest, SizeQueryWritesNothing) {
    CodePageResult r = codepage_to_wide(949, kMbPrecomposed, "\xc7\xd1 a", -1, nullptr, 0);
    EXPECT_EQ(r.count, 4);
    r = codepage_from_wide(949, 0, u"\ud55c a", -1, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(r.count, 5);
}

TEST(CodePageTest, TooSmallDestinationKeepsWhatFitsAndNoMore) {
    char16_t wide[3] = {u'#', u'#', u'#'};
    // Two characters and the terminator need 3 units but only 2 are offered. The count is then 0,
    // and `written` tells how much was stored before the room ran out.
    CodePageResult r = codepage_to_wide(949, kMbPrecomposed, "\xc7\xd1\xb1\xdb", -1, wide, 2);
    EXPECT_EQ(r.failure, CodePageFailure::insufficient_buffer);
    EXPECT_EQ(r.error_number, kErrorInsufficientBuffer);
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(r.written, 2);
    EXPECT_EQ(wide[2], u'#');

    // Wide to narrow writes whole characters only.
    char narrow[4] = {'#', '#', '#', '#'};
    // Of the 3 bytes offered, the first character takes 2. The second needs 2 more, so the last
    // byte stays untouched instead of receiving half a character.
    r = codepage_from_wide(949, 0, u"\ud55c\uae00", -1, narrow, 3, nullptr, nullptr);
    EXPECT_EQ(r.failure, CodePageFailure::insufficient_buffer);
    EXPECT_EQ(r.written, 2);
    EXPECT_EQ(std::string(narrow, 4), "\xc7\xd1##");
}

TEST(CodePageTest, RefusedRequestsNameTheirClass) {
    char16_t wide[8];
    char narrow[8];
    // The conversions run while the array is being built, and they share the two buffers. Only the
    // results are compared afterwards, never the buffer contents.
    struct Case {
        const char* what;
        CodePageResult result;
        CodePageFailure failure;
        int32_t number;
    } cases[] = {
        {"null source", codepage_to_wide(932, 0, nullptr, -1, wide, 8),
         CodePageFailure::invalid_parameter, kErrorInvalidParameter},
        {"empty length", codepage_to_wide(932, 0, "a", 0, wide, 8), CodePageFailure::invalid_parameter,
         kErrorInvalidParameter},
        {"null destination with room", codepage_from_wide(932, 0, u"a", -1, nullptr, 8, nullptr, nullptr),
         CodePageFailure::invalid_parameter, kErrorInvalidParameter},
        {"unknown code page", codepage_to_wide(54321, 0, "a", -1, wide, 8),
         CodePageFailure::invalid_parameter, kErrorInvalidParameter},
        {"UTF-16 is no narrow code page", codepage_from_wide(1200, 0, u"a", -1, narrow, 8, nullptr, nullptr),
         CodePageFailure::invalid_parameter, kErrorInvalidParameter},
        {"unknown narrowing flag", codepage_to_wide(932, 0x4000, "a", -1, wide, 8),
         CodePageFailure::invalid_flags, kErrorInvalidFlags},
        {"two composite modes",
         codepage_from_wide(932, kWcCompositeCheck | kWcDefaultChar | kWcDiscardNs, u"a", -1, narrow, 8,
                            nullptr, nullptr),
         CodePageFailure::invalid_flags, kErrorInvalidFlags},
        {"invalid byte, strict", codepage_to_wide(932, kMbErrInvalidChars, "\x82", -1, wide, 8),
         CodePageFailure::no_translation, kErrorNoUnicodeTranslation},
        {"lone surrogate, strict",
         codepage_from_wide(65001, kWcErrInvalidChars, u"a\xd800", -1, narrow, 8, nullptr, nullptr),
         CodePageFailure::no_translation, kErrorNoUnicodeTranslation},
    };
    // A refusal is told by its class and its Windows error number together, and the count is 0
    // each time, so callers can test the count first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.result.count, 0);
        EXPECT_EQ(c.result.failure, c.failure);
        EXPECT_EQ(c.result.error_number, c.number);
    }
}

TEST(CodePageTest, InvalidInputBecomesTheCodePagesDefaultUnlessStrict) {
    // The replacement depends on the code page: U+30FB for 932, a question mark for 949 and U+FFFD
    // for UTF-8. A lead byte followed by a space takes the space with it, so the three bytes 82 20
    // 7A become two characters.
    struct Case {
        const char* what;
        uint32_t code_page;
        const char* narrow;
        const char16_t* wide;
    } cases[] = {
        {"lead byte cut off by the terminator", 932, "a\x82", u"a\u30fb"},
        {"lead byte with a byte that ends no character: both go", 932, "\x82\x20z", u"\u30fbz"},
        {"the same in 949", 949, "\x82\x20z", u"?z"},
        {"1252 gives its five holes their C1 controls", 1252, "\x81\x8d\x8f\x90\x9dx",
         u"\u0081\u008d\u008f\u0090\u009dx"},
        {"a stray byte in UTF-8", 65001, "a\x80", u"a\ufffd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // to_wide does not pass the strict flag, and it also expects that no failure is reported:
        // a replaced character still counts as success.
        EXPECT_EQ(to_wide(c.code_page, c.narrow), c.wide);
    }
    // A pair that iconv's 949 takes whole before it refuses it, at the very end of the given bytes:
    // one character, and nothing read past them.
    const char pair[2] = {'\xa2', '\xe8'};
    // There is room for two units, so a conversion that gave one replacement for each byte would
    // fit and be caught by the count and by the untouched second unit.
    char16_t unit[2] = {u'#', u'#'};
    CodePageResult r = codepage_to_wide(949, kMbPrecomposed, pair, 2, unit, 2);
    EXPECT_EQ(r.failure, CodePageFailure::none);
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(unit[1], u'#');

    // The holes of 1252 are characters there, so they go back as they came.
    EXPECT_EQ(from_wide(1252, u"\u0081\u009d"), "\x81\x9d");
}

TEST(CodePageTest, MissingCharactersBecomeTheDefaultCharacter) {
    bool used = false;
    EXPECT_EQ(from_wide(932, u"a\u00e9b", 0, &used), "a?b");
    EXPECT_TRUE(used);
    // Neither the kana nor the lone low surrogate exists in 1252, and each is replaced on its own,
    // which gives two stars. The caller's character takes the place of the question mark.
    EXPECT_EQ(from_wide(1252, u"\u3042\xdc00", 0, &used, "*"), "**");
    EXPECT_TRUE(used);
    // The flag is still true from the call before, so this also shows that a conversion without
    // replacements sets it back to false.
    EXPECT_EQ(from_wide(932, u"ab", 0, &used), "ab");
    EXPECT_FALSE(used);
}

// The modes differ when base and mark have no composed form in the code page. For q with an acute
// accent the default mode replaces the pair by one question mark, discarding keeps only q, and
// separating keeps q and turns the mark into a question mark. Where a composed form exists, as for
// e with acute, it is used. Without the check, e stays and its mark becomes a question mark.
TEST(CodePageTest, CompositeCheckComposesOrReplacesTheComposite) {
    struct Case {
        const char* what;
        uint32_t code_page;
        uint32_t flags;
        const char16_t* wide;
        const char* narrow;
        bool wine_separates = false;  // Wine keeps base and mark apart whatever the mode asks
    } cases[] = {
        {"e + acute", 1252, kWcCompositeCheck | kWcDefaultChar, u"e\u0301!", "\xe9!"},
        // One mark composes with the base; the next is a character of its own.
        {"u + diaeresis + macron", 1252, kWcCompositeCheck, u"u\u0308\u0304", "\xfc?"},
        {"ka + voiced mark", 932, kWcCompositeCheck | kWcDefaultChar, u"\u304b\u3099", "\x82\xaa"},
        {"q + acute, default", 1252, kWcCompositeCheck | kWcDefaultChar, u"q\u0301\u0300x", "??x", true},
        {"q + acute, discarded", 1252, kWcCompositeCheck | kWcDiscardNs, u"q\u0301x", "qx", true},
        {"q + acute, separate", 1252, kWcCompositeCheck | kWcSepChars, u"q\u0301x", "q?x"},
        {"no check", 1252, 0, u"e\u0301", "e?"},
        {"mark without base", 1252, kWcCompositeCheck | kWcDefaultChar, u"\u0301e", "?e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the marked rows are skipped under Wine; the others must hold there too.
        if (c.wine_separates && running_under_wine()) continue;
        EXPECT_EQ(from_wide(c.code_page, c.wide, c.flags), c.narrow);
    }
}

// The ANSI code page follows the C locale; the test puts the locale back.
class AnsiCodePageTest : public testing::Test {
protected:
    // A null locale only asks for the current name. The name is copied into a string because later
    // setlocale calls may overwrite the C library's own buffer.
    void SetUp() override { saved_ = std::setlocale(LC_ALL, nullptr); }
    void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }
    std::string saved_;
};

#ifdef _WIN32
// On Windows the ANSI code page is the system's, whatever the C locale says.
TEST_F(AnsiCodePageTest, IsTheSystemsWhateverTheCLocale) {
    // The expected results come from the system's own code page number, so the test holds on a
    // machine with any ANSI code page.
    const uint32_t system = GetACP();
    for (const char* locale : {"C", "Japanese_Japan.932", "Greek_Greece.1253"}) {
        SCOPED_TRACE(locale);
        // The return value is not needed: if a locale is not installed, the call leaves the old
        // one in place and the comparisons below still apply.
        std::setlocale(LC_ALL, locale);
        EXPECT_EQ(to_wide(kCodePageAnsi, "\x80\xe9\xc3"), to_wide(system, "\x80\xe9\xc3"));
        EXPECT_EQ(from_wide(kCodePageAnsi, u"\u20ac\u00e9"), from_wide(system, u"\u20ac\u00e9"));
        EXPECT_EQ(codepage_is_lead_byte(kCodePageAnsi, 0x82), codepage_is_lead_byte(system, 0x82));
    }
}
#else
TEST_F(AnsiCodePageTest, IsTheCodeSetOfTheCLocale) {
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    // The plain C locale is treated as 1252, which shows in byte 0x80 becoming the euro sign.
    EXPECT_EQ(to_wide(kCodePageAnsi, "\x80\xe9"), u"\u20ac\u00e9");
    EXPECT_FALSE(codepage_is_lead_byte(kCodePageAnsi, 0xc3));
    // Skipping here gives up only the UTF-8 half, since the checks for the C locale have already
    // run.
    if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
    EXPECT_EQ(to_wide(kCodePageAnsi, "\xc3\xa9"), u"\u00e9");
    EXPECT_EQ(from_wide(kCodePageAnsi, u"\u20ac"), "\xe2\x82\xac");
    // The same byte 0xc3 was no lead byte under the C locale, so the answer follows the locale at
    // the time of the call and must not be kept from an earlier one.
    EXPECT_TRUE(codepage_is_lead_byte(kCodePageAnsi, 0xc3));
}
#endif

TEST(DirectoryTest, OnlyAnExistingDirectoryPasses) {
    namespace fs = std::filesystem;
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    // The test name and a clock reading make the path differ from run to run, so a directory left
    // over from an earlier run does not get in the way.
    fs::path base = fs::temp_directory_path() / (std::string("kelmar_dir_") + info->name() + "_" +
                                                 std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    ASSERT_TRUE(fs::create_directory(base));
    std::string dir = base.string();
    std::string file = dir + "/plain";
    // Opening for writing and closing at once leaves an empty file, which exists but must not pass
    // as a directory.
    std::fclose(std::fopen(file.c_str(), "w"));

    EXPECT_TRUE(platform_is_directory(dir.c_str()));
    EXPECT_TRUE(platform_is_directory((dir + "/").c_str()));
    EXPECT_FALSE(platform_is_directory(file.c_str()));
    EXPECT_FALSE(platform_is_directory((dir + "/missing").c_str()));
    EXPECT_FALSE(platform_is_directory(""));
    EXPECT_FALSE(platform_is_directory(nullptr));

    // Windows' separator works as well.
    ASSERT_TRUE(fs::create_directory(base / "text"));
    EXPECT_TRUE(platform_is_directory((dir + "\\text").c_str()));

    // With an error code remove_all does not throw, so a failed clean-up cannot fail the test.
    std::error_code ignored;
    fs::remove_all(base, ignored);
}

}  // namespace
