// The kit's bounded wide-text functions: order of comparison, and nothing written past a buffer.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

#include <kelmar/language.hpp>
#include <kelmar/wide_text.hpp>

#include "tests/support/language_fixture.h"

namespace {

// Reduces a comparison result to -1, 0 or 1, so the tests depend on its sign and not on its size.
int sign(int v) { return (v > 0) - (v < 0); }

// The first differing unit decides before length does, so B comes after AZ, and a prefix such as
// AB comes before ABC. Null sorts before the empty string and equals only another null.
TEST(WideText, ComparesUnitsAsUnsignedNumbersAndAbsentFirst) {
    struct Case {
        const kel_wchar* a;
        const kel_wchar* b;
        int sign;
    };
    const Case cases[] = {
        {nullptr, nullptr, 0}, {nullptr, u"", -1},       {u"", nullptr, 1},     {u"AB", u"AB", 0},
        {u"AB", u"ABC", -1},   {u"ABC", u"AB", 1},       {u"B", u"AZ", 1},
        // A unit above 0x7FFF comes after every lower one, as the host orders names.
        {u"\xFFFF", u"A", 1},  {u"\x8000", u"\x7FFF", 1},
    };
    for (const Case& c : cases) {
        // Traces the index, since some of the strings are null and could not be printed.
        SCOPED_TRACE(testing::Message() << "case " << &c - cases);
        EXPECT_EQ(sign(compare_wide_strings(c.a, c.b)), c.sign);
    }
}

TEST(WideText, CopiesAtMostOneUnitLessThanTheBuffer) {
    struct Case {
        const kel_wchar* in;
        std::size_t size;
        std::u16string out;
        std::size_t copied;
    };
    const Case cases[] = {
        {u"HOLE", 8, u"HOLE", 4}, {u"HOLE", 5, u"HOLE", 4}, {u"HOLE", 4, u"HOL", 3},
        {u"HOLE", 1, u"", 0},     {nullptr, 4, u"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size);
        // Must be longer than the largest size in the table, 8, because out[c.size] is read below.
        kel_wchar out[10];
        std::fill(std::begin(out), std::end(out), u'#');
        // The count leaves out the terminator: HOLE into 4 units copies 3 and ends the text in the
        // fourth.
        EXPECT_EQ(wide_copy(out, c.size, c.in), c.copied);
        EXPECT_EQ(std::u16string(out), c.out);
        EXPECT_EQ(out[c.size], u'#');
    }
    // With size 0 there is no room even for the terminator, so nothing may be written.
    kel_wchar untouched[2] = {u'#', 0};
    EXPECT_EQ(wide_copy(untouched, 0, u"HOLE"), 0u);
    EXPECT_EQ(untouched[0], u'#');
}

// In English one byte matches one unit, so a single size serves both directions: 4 leaves DEP and
// a terminator. A null source gives an empty text here, not an untouched buffer.
TEST(WideText, ConversionsAreCutToTheBuffer) {
    std::setlocale(LC_ALL, "C");
    langtest::CurrentLanguage english(kLangEnglish);
    struct Case {
        const char* narrow;
        const kel_wchar* wide;
        std::size_t size;
        const char* narrow_out;
        std::u16string wide_out;
    };
    const Case cases[] = {
        {"DEPTH", u"DEPTH", 16, "DEPTH", u"DEPTH"},
        {"DEPTH", u"DEPTH", 4, "DEP", u"DEP"},
        {"\xE9t\xE9", u"\u00E9t\u00E9", 16, "\xE9t\xE9", u"\u00E9t\u00E9"},
        {nullptr, nullptr, 4, "", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.narrow != nullptr ? c.narrow : "(null)") << ", size " << c.size);
        char narrow[20];
        std::memset(narrow, '#', sizeof narrow);
        wide_to_narrow(narrow, c.size, c.wide);
        EXPECT_STREQ(narrow, c.narrow_out);
        EXPECT_EQ(narrow[c.size], '#');

        kel_wchar wide[20];
        std::fill(std::begin(wide), std::end(wide), u'#');
        narrow_to_wide(wide, c.size, c.narrow);
        EXPECT_EQ(std::u16string(wide), c.wide_out);
        EXPECT_EQ(wide[c.size], u'#');
    }
}

}  // namespace
