/*
 * Checks the conversions between a language's byte text and UTF-16 in three forms: whole strings,
 * strings cut to a given room, and single characters. The conversion calls take no language
 * argument, so each test first sets the process's current language and then converts. Buffers are
 * filled with '#' beforehand, which shows both what was written and what was left alone, and
 * log_of captures the reports made during a call. The Japanese tests also cover EUC process codes.
 * The one test that needs a different process locale runs its conversions in a child process.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include <kelmar/language.hpp>
#include <kelmar/text.hpp>

#include "runtime/support/text_euc.h"
#include "tests/support/language_fixture.h"

namespace {

using langtest::log_of;

// Conversions run in the "C" locale, whose ANSI code page is 1252, with the language of the test.
class TextTest : public testing::Test {
protected:
    // GoogleTest calls SetUp after the fixture is constructed, so locale_ already exists when the
    // locale is replaced here.
    void SetUp() override { std::setlocale(LC_ALL, "C"); }

    void use(int32_t language) { lang_set_current(language); }

    // One unit per byte plus the terminator is room enough, since no text given to it here yields
    // more units than it has bytes. The result ends at the first zero unit, so a zero inside the
    // converted text would hide the rest; JapaneseOddInput reads its buffer directly instead.
    static std::u16string widen(const std::string& narrow) {
        std::vector<kel_wchar> out(narrow.size() + 1, u'#');
        strtows(out.data(), narrow.c_str());
        return out.data();
    }

    // wstostr is told no size, so the buffer has to cover the longest result: four bytes a unit
    // and the terminator, for example 9 bytes for two units.
    static std::string narrow(const std::u16string& wide) {
        std::vector<char> out(4 * wide.size() + 1, '#');
        wstostr(out.data(), wide.c_str());
        return out.data();
    }

    // Members are destroyed in reverse order, so keep_ goes before locale_ does.
    langtest::KeptLocale locale_;
    langtest::CurrentLanguage keep_{kLangEnglish};
};

// The same text in the language's bytes and in UTF-16. Each side must convert exactly to the
// other, so a character that turns into a default character cannot be listed here.
struct RoundTrip {
    int32_t language;
    const char* narrow;
    const char16_t* wide;
};

// Named by the language, not by its bytes: the test's name stays the same from run to run.
void PrintTo(const RoundTrip& c, std::ostream* os) { *os << "language " << c.language; }

class TextRoundTripTest : public TextTest, public testing::WithParamInterface<RoundTrip> {};

// The whole body runs inside one log capture, so a report from either direction, even for the
// empty strings, fails the last check.
TEST_P(TextRoundTripTest, EveryLanguageBothWaysAndEmpty) {
    const RoundTrip& c = GetParam();
    use(c.language);
    std::string log = log_of([&] {
        EXPECT_EQ(widen(c.narrow), c.wide);
        EXPECT_EQ(narrow(c.wide), c.narrow);
        kel_wchar wide_empty[2] = {u'#', u'#'};
        char narrow_empty[2] = {'#', '#'};
        // An empty source still ends the destination: element 0 becomes the terminator, and
        // element 1 keeps its '#' because nothing more may be written. Both calls return the
        // destination they were given.
        EXPECT_EQ(strtows(wide_empty, ""), wide_empty);
        EXPECT_EQ(wstostr(narrow_empty, u""), narrow_empty);
        EXPECT_EQ(wide_empty[0], 0);
        EXPECT_EQ(wide_empty[1], u'#');
        EXPECT_EQ(narrow_empty[0], 0);
        EXPECT_EQ(narrow_empty[1], '#');
    });
    EXPECT_EQ(log, "");
}

// Some strings are split after a hex escape because an escape takes every hex digit that follows:
// \xdf joined to the e of the German word would be read as \xdfe, too large for a char. The last
// argument names each test by its language number, such as lang8, and test names must differ, so a
// language can appear in the list only once.
INSTANTIATE_TEST_SUITE_P(
    Languages, TextRoundTripTest,
    testing::Values(
        RoundTrip{0, "Plain ASCII: 1/2 = 0.5", u"Plain ASCII: 1/2 = 0.5"},
        // Kana, kanji, half-width katakana, and kanji at every edge of the Shift-JIS arithmetic.
        RoundTrip{1,
                  "\xa4\xa2\xb4\xc1\xbb\xfa \x8e\xb1 A \xc6\xfc\xcb\xdc\xe0\xa1\xef\xe0"
                  "\xb1\xdf\xb1\xe0\xb1\xfe\xb0\xa1\xde\xa1\xdf\xa1",
                  u"\u3042\u6f22\u5b57 \uff71 A \u65e5\u672c\u71f9\u95a0\u5186\u5712\u5fdc\u4e9c\u6cba\u6f3e"},
        RoundTrip{2, "caf\xe9 \xe0 l'\xee" "le, \xe7" "a co\xfbte 5 \x80",
                  u"caf\u00e9 \u00e0 l'\u00eele, \u00e7a co\u00fbte 5 \u20ac"},
        RoundTrip{3, "Stra\xdf" "e, \xc4pfel, \xfc\xf6", u"Stra\u00dfe, \u00c4pfel, \u00fc\u00f6"},
        RoundTrip{4, "Fran\xe7ois", u"Fran\u00e7ois"},
        RoundTrip{5, "citt\xe0 perch\xe9", u"citt\u00e0 perch\u00e9"},
        RoundTrip{6, "\xc5ngstr\xf6m", u"\u00c5ngstr\u00f6m"},
        RoundTrip{7, "\xbfNi\xf1o? \xa1S\xed!", u"\u00bfNi\u00f1o? \u00a1S\u00ed!"},
        RoundTrip{8, "\xc7\xd1\xb1\xb9\xbe\xee 1", u"\ud55c\uad6d\uc5b4 1"},
        RoundTrip{9, "\xa4\xa4\xa4\xe5\xc1\x63\xc5\xe9", u"\u4e2d\u6587\u7e41\u9ad4"},
        RoundTrip{10, "\xbc\xf2\xcc\xe5\xd6\xd0\xce\xc4", u"\u7b80\u4f53\u4e2d\u6587"},
        RoundTrip{11, "na\xefve", u"na\u00efve"},
        RoundTrip{12, "\xf9\xec\xe5\xed abc", u"\u05e9\u05dc\u05d5\u05dd abc"},
        RoundTrip{13, "cr\xe8me", u"cr\u00e8me"}),  // any other index works like French
    [](const testing::TestParamInfo<RoundTrip>& info) { return "lang" + std::to_string(info.param.language); });

// English uses no code page. A byte becomes the unit of the same value, so 0x80 gives U+0080 where
// French gives the euro sign, and a unit is cut to its low byte, so U+20AC leaves 0xAC. The euro
// sign therefore does not survive a round trip in this language.
TEST_F(TextTest, EnglishPassesBytesAndLowBytes) {
    use(kLangEnglish);
    EXPECT_EQ(widen("\xe9\x80"), u"\u00e9\u0080");
    EXPECT_EQ(narrow(u"\u20ac\u00e9"), "\xac\xe9");
}

// Bytes 0xE0 to 0xFA are moved up by 0x4F0: 0xE0 gives U+05D0 and 0xFA gives U+05EA. Their
// neighbours 0xDF and 0xFB show where the range ends. On the way back, units outside the letters
// keep their low byte, so U+05EB becomes 0xEB, a byte that would read back as U+05DB.
TEST_F(TextTest, HebrewMapsItsLettersOnly) {
    use(kLangHebrew);
    EXPECT_EQ(widen("\xe0\xfa\xdf\xfb"), u"\u05d0\u05ea\u00df\u00fb");
    EXPECT_EQ(narrow(u"\u05d0\u05ea\u05cf\u05eb\u00e9"), "\xe0\xfa\xcf\xeb\xe9");
}

// Half-width katakana take two bytes in EUC, 0x8E and the letter, but one in Shift-JIS, so the
// prefix has to be dropped on the way in and put back on the way out.
TEST_F(TextTest, JapaneseGoesThroughShiftJis) {
    use(kLangJapanese);
    EXPECT_EQ(widen("\xa4\xa2"), u"\u3042");  // Shift-JIS 0x82 0xA0
    EXPECT_EQ(widen("\x8e\xb1"), u"\uff71");  // half-width katakana, Shift-JIS 0xB1
    EXPECT_EQ(narrow(u"\uff71"), "\x8e\xb1");
    EXPECT_EQ(narrow(u"\u3042"), "\xa4\xa2");
}

TEST_F(TextTest, JapaneseOddInput) {
    use(kLangJapanese);
    struct Case {
        std::string euc;
        std::u16string wide;
    } cases[] = {
        {"a\xff" "b", u"a"},                 // 0xFF ends the text
        {"\xa4\x41" "B", std::u16string(u"\0B", 2)},  // a pair that is no character gives the unit 0
        {"\x8e\x41", u"\u62f6"},          // taken as it stands: Shift-JIS 0x8E 0x41
        {"A\xa4", u"A"},                     // a lead byte cut short by the terminator ends the text
        {"A\x8e", u"A"},
    };
    // The table mixes three outcomes: text that ends early, a pair that yields a zero unit while
    // conversion goes on after it, and a pair handed on unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.euc);
        // Exactly sized on the heap, so that reading past the terminator would be caught.
        std::vector<char> src(c.euc.begin(), c.euc.end());
        src.push_back('\0');
        std::vector<kel_wchar> out(src.size(), u'#');
        strtows(out.data(), src.data());
        // Compares by length, not up to the first zero. For the second case that is three units:
        // the zero from the bad pair, the B after it, and the terminator.
        EXPECT_EQ(std::u16string(out.data(), c.wide.size() + 1), c.wide + u'\0');
    }
    // A character code page 932 lacks becomes its default character.
    EXPECT_EQ(narrow(u"\u00e9x"), "?x");
}

// The room is given in units for strtows_n and in bytes for wstostr_n, and both count the
// terminator. The expected report begins with wstostr in both directions.
TEST_F(TextTest, KoreanTooSmallDestinationIsReportedBothWays) {
    use(kLangKorean);
    std::vector<kel_wchar> wide(3, u'#');
    std::string log = log_of([&] { strtows_n(wide.data(), 2, "\xc7\xd1\xb1\xb9"); });
    EXPECT_EQ(log, "wstostr:ERROR_INSUFFICIENT_BUFFER\n");
    EXPECT_EQ(wide[0], u'\ud55c');
    EXPECT_EQ(wide[1], 0);  // what fitted, ended within the destination
    EXPECT_EQ(wide[2], u'#');

    std::vector<char> bytes(5, '#');
    // The first character and the terminator use three of the four bytes. The second character
    // needs two more, so it is left out whole instead of leaving a lone lead byte.
    log = log_of([&] { wstostr_n(bytes.data(), 4, u"\ud55c\uad6d"); });
    EXPECT_EQ(log, "wstostr:ERROR_INSUFFICIENT_BUFFER\n");
    EXPECT_STREQ(bytes.data(), "\xc7\xd1");  // whole characters only
    EXPECT_EQ(bytes[4], '#');
}

TEST_F(TextTest, WholeStringNeverWritesBeyondTheResult) {
    // The limit handed down is four bytes a unit, but only the result is written.
    use(kLangChineseTraditional);
    // Two characters of two bytes and the terminator fill these 5 bytes exactly, while four bytes
    // a unit would allow 8. Padding the destination up to that limit would run past the vector.
    std::vector<char> exact(5);
    wstostr(exact.data(), u"\u4e2d\u6587");
    EXPECT_EQ(std::string(exact.data()), "\xa4\xa4\xa4\xe5");
}

TEST_F(TextTest, BoundedFormsCutEveryMethodWithinTheDestination) {
    // narrow and wide hold the same text. Each room counts the terminator, in units for the wide
    // side and in bytes for the narrow side, and the cut strings are what must remain. In the
    // Japanese row, 4 bytes hold one two-byte character and the terminator; the byte left over
    // cannot take half of the next one.
    struct Case {
        int32_t language;
        const char* narrow;
        const char16_t* wide;
        std::size_t wide_room;
        const char16_t* wide_cut;
        std::size_t narrow_room;
        const char* narrow_cut;
    } cases[] = {
        {kLangEnglish, "abcd", u"abcd", 3, u"ab", 3, "ab"},
        {kLangHebrew, "\xe0\xe1\xe2", u"\u05d0\u05d1\u05d2", 2, u"\u05d0", 2, "\xe0"},
        {kLangFrench, "\xe9t\xe9", u"\u00e9t\u00e9", 3, u"\u00e9t", 3, "\xe9t"},
        {kLangJapanese, "\xa4\xa2\xa4\xa4", u"\u3042\u3044", 2, u"\u3042", 4, "\xa4\xa2"},
        {kLangChineseSimplified, "\xd6\xd0\xce\xc4", u"\u4e2d\u6587", 2, u"\u4e2d", 4, "\xd6\xd0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        use(c.language);
        // One element more than the room that is passed on, so the last '#' shows whether the call
        // kept to its limit.
        std::vector<kel_wchar> wide(c.wide_room + 1, u'#');
        std::string log = log_of([&] { strtows_n(wide.data(), c.wide_room, c.narrow); });
        EXPECT_EQ(log, "wstostr:ERROR_INSUFFICIENT_BUFFER\n");
        EXPECT_EQ(std::u16string(wide.data()), c.wide_cut);
        EXPECT_EQ(wide[c.wide_room], u'#');

        std::vector<char> narrow_out(c.narrow_room + 1, '#');
        log = log_of([&] { wstostr_n(narrow_out.data(), c.narrow_room, c.wide); });
        EXPECT_EQ(log, "wstostr:ERROR_INSUFFICIENT_BUFFER\n");
        EXPECT_EQ(std::string(narrow_out.data()), c.narrow_cut);
        EXPECT_EQ(narrow_out[c.narrow_room], '#');

        // Room for everything: no report.
        std::vector<kel_wchar> full(8, u'#');
        EXPECT_EQ(log_of([&] { strtows_n(full.data(), full.size(), c.narrow); }), "");
        EXPECT_EQ(std::u16string(full.data()), c.wide);
    }
}

// A null source leaves the destination as it was, without even a terminator, and the destination
// is still returned; a null destination gives back null. The message names the direction that was
// called.
TEST_F(TextTest, NullPointersAreLoggedAndLeftAlone) {
    use(kLangEnglish);
    kel_wchar wide[2] = {u'#', u'#'};
    char bytes[2] = {'#', '#'};
    EXPECT_EQ(log_of([&] { EXPECT_EQ(strtows(wide, nullptr), wide); }), "STRTOWS :  Illegal NULL pointer !!!");
    EXPECT_EQ(log_of([&] { EXPECT_EQ(strtows(nullptr, "a"), nullptr); }), "STRTOWS :  Illegal NULL pointer !!!");
    EXPECT_EQ(log_of([&] { EXPECT_EQ(wstostr(bytes, nullptr), bytes); }), "WSTOSTR :  Illegal NULL pointer !!!");
    EXPECT_EQ(log_of([&] { EXPECT_EQ(wstostr(nullptr, u"a"), nullptr); }), "WSTOSTR :  Illegal NULL pointer !!!");
    EXPECT_EQ(wide[0], u'#');
    EXPECT_EQ(bytes[0], '#');

    // The copy operations tolerate a null destination without a word.
    EXPECT_EQ(log_of([&] {
                  EXPECT_EQ(copy_str_to_wstr(nullptr, "a"), nullptr);
                  EXPECT_EQ(copy_wstr_to_str(nullptr, u"a"), nullptr);
              }),
              "");
    EXPECT_EQ(copy_str_to_wstr(wide, "z"), wide);
    EXPECT_EQ(wide[0], u'z');
    EXPECT_EQ(copy_wstr_to_str(bytes, u"y"), bytes);
    EXPECT_EQ(bytes[0], 'y');
    // Only the null destination is passed over in silence here: a null source still brings the
    // WSTOSTR message.
    EXPECT_EQ(log_of([&] { copy_wstr_to_str(bytes, nullptr); }), "WSTOSTR :  Illegal NULL pointer !!!");
}

// The form of a process code tells how many bytes it came from. One byte after 0x8E stands alone
// with a zero high byte, two bytes are joined as they are, and the three-byte form drops 0x8F and
// clears bit 7 of its last byte: 0xB0 0xA1 gives 0xB0 and 0x21, so 0xB021.
TEST_F(TextTest, EucProcessCodesBothWays) {
    use(kLangJapanese);
    struct Case {
        std::string euc;
        kel_wchar code;
    } cases[] = {
        {"A", 0x41},
        {"\x8e\xb1", 0xb1},            // half-width katakana
        {"\xa4\xa2", 0xa4a2},          // JIS X 0208
        {"\x8f\xb0\xa1", 0xb021},      // JIS X 0212: bit 7 of the second byte clear
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        kel_wchar code = 0;
        EXPECT_EQ(kel_mbtowc(&code, c.euc.c_str(), 3), static_cast<int32_t>(c.euc.size()));
        EXPECT_EQ(code, c.code);
        char bytes[4] = {};
        EXPECT_EQ(kel_wctomb(bytes, c.code), static_cast<int32_t>(c.euc.size()));
        // The text is rebuilt from the returned count, so kel_wctomb need not write a terminator.
        EXPECT_EQ(std::string(bytes, c.euc.size()), c.euc);
    }
    char bytes[4];
    // Bit 7 of the high byte 0x12 is clear and the byte is not zero, so the code matches none of
    // the forms above and is refused.
    EXPECT_EQ(kel_wctomb(bytes, 0x1234), -1);  // no process code
}

// Two kinds of shortage give different results. When the terminator cuts a character short, the
// bytes before it are taken and the last of them becomes the code: 0x8F 0xB0 gives length 2 and
// code 0xB0. When max is smaller than the character, the result is -1 and the code still reads 0.
TEST_F(TextTest, EucCharactersCutShort) {
    use(kLangJapanese);
    struct Case {
        std::string euc;  // then the terminator
        int32_t max;
        int32_t length;
        kel_wchar code;
    } cases[] = {
        {"\xa4", 3, 1, 0xa4},
        {"\x8e", 3, 1, 0x8e},
        {"\x8f\xb0", 3, 2, 0xb0},
        {"\x8f", 3, 1, 0x8f},  // the bytes after the terminator are never read
        {"\xa4\xa2", 1, -1, 0},
        {"\x8f\xb0\xa1", 2, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.euc);
        std::vector<char> src(c.euc.begin(), c.euc.end());
        // The terminator is the vector's last byte, so a lead byte that expects two more would
        // reach outside it if the terminator were not checked first.
        src.push_back('\0');
        kel_wchar code = 0;
        EXPECT_EQ(kel_mbtowc(&code, src.data(), c.max), c.length);
        EXPECT_EQ(code, c.code);
    }
}

// With no destination, the length follows from the EUC lead byte alone, even in Korean or English:
// 0xA4 counts 2 bytes and 0x8F counts 3. A null source, or a null destination for kel_wctomb,
// gives -1.
TEST_F(TextTest, NullDestinationAsksForTheEucLengthInAnyLanguage) {
    for (int32_t language : {kLangEnglish, kLangJapanese, kLangKorean}) {
        use(language);
        EXPECT_EQ(kel_mbtowc(nullptr, "a", 3), 1);
        EXPECT_EQ(kel_mbtowc(nullptr, "\xa4\xa2", 3), 2);
        EXPECT_EQ(kel_mbtowc(nullptr, "\x8f\xb0\xa1", 3), 3);
        kel_wchar unit;
        EXPECT_EQ(kel_mbtowc(&unit, nullptr, 3), -1);
        EXPECT_EQ(kel_wctomb(nullptr, u'a'), -1);
    }
}

// Here a unit holds UTF-16 and no EUC process code, and the return value is the number of bytes
// taken or written. The buffer is therefore read by that count.
TEST_F(TextTest, SingleCharactersThroughTheCodePage) {
    use(kLangKorean);
    kel_wchar unit = 0;
    EXPECT_EQ(kel_mbtowc(&unit, "\xc7\xd1", 3), 2);
    EXPECT_EQ(unit, u'\ud55c');
    EXPECT_EQ(kel_mbtowc(&unit, "\xc7\xd1", 1), -1);  // the trail byte lies beyond the maximum
    char bytes[4];
    EXPECT_EQ(kel_wctomb(bytes, u'\ud55c'), 2);
    EXPECT_EQ(std::string(bytes, 2), "\xc7\xd1");

    use(kLangFrench);
    EXPECT_EQ(kel_mbtowc(&unit, "\x80", 3), 1);
    EXPECT_EQ(unit, u'\u20ac');
    EXPECT_EQ(kel_wctomb(bytes, u'\u00e9'), 1);
    EXPECT_EQ(bytes[0], '\xe9');
    EXPECT_EQ(kel_wctomb(bytes, u'\u3042'), 1);  // not in the code page: its default character
    EXPECT_EQ(bytes[0], '?');
}

// French converts through the ANSI code page, so on a double-byte one 0xD6 0xD0 must be taken as
// one character, U+4E2D, where 1252 would see two. This guards against treating every byte of a
// Western language as a character.
TEST_F(TextTest, FrenchWithADoubleByteAnsiCodePage) {
#ifdef _WIN32
    // The ANSI code page is the system's, chosen with its locale: a test run cannot change it for
    // itself. The Windows build runs this case once more on a Chinese system (code page 936), where
    // KELMAR_TEST_ANSI_936 says that it must not skip.
    if (GetACP() != 936) {
        if (std::getenv("KELMAR_TEST_ANSI_936") != nullptr) FAIL() << "the ANSI code page is " << GetACP();
        GTEST_SKIP() << "the system's ANSI code page is " << GetACP() << ", not 936";
    }
#endif
    langtest::TempDir locales;
    // The locale and the environment belong to the whole process, so they are changed in a child
    // and the other tests keep theirs.
    langtest::ChildRun run = langtest::in_child([&]() -> std::string {
#ifndef _WIN32
        if (!langtest::build_locale(locales.path(), "zh_CN", "GBK", "zh_CN.GBK")) return "no locale";
        // LOCPATH has to be set before setlocale, which searches it for the locale just built.
        setenv("LOCPATH", locales.path().c_str(), 1);
        if (std::setlocale(LC_ALL, "zh_CN.GBK") == nullptr) return "no locale";
#endif
        lang_set_current(kLangFrench);
        kel_wchar unit = 0;
        int32_t taken = kel_mbtowc(&unit, "\xd6\xd0", 3);
        kel_wchar wide[8];
        strtows(wide, "\xd6\xd0" "a\xce\xc4");
        char back[16];
        wstostr(back, wide);
        char hex[64];
        // Everything to be checked is packed into one string for the parent. The fourth wide unit
        // is the terminator: five bytes in must give three units and then 0000.
        std::snprintf(hex, sizeof hex, "%d %04x | %04x %04x %04x %04x | ", taken, unit, wide[0], wide[1], wide[2],
                      wide[3]);
        return hex + std::string(back);
    });
    ASSERT_TRUE(run.exited_normally);
    // The child can only return a text, so a missing locale arrives as this marker and the skip is
    // made here, in the test itself.
    if (run.result == "no locale") GTEST_SKIP() << "this machine cannot compile a GBK locale";
    EXPECT_EQ(run.result, "2 4e2d | 4e2d 0061 6587 0000 | \xd6\xd0" "a\xce\xc4");
    EXPECT_EQ(run.log, "");
}

}  // namespace
