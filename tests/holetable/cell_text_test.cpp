// The texts of table cells: numbers with the listing's decimals, and parameter references.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <limits>
#include <string>

#include "holetable/listing_table.h"

namespace {

// Each unit is cut to one char, which keeps the text only while it is ASCII, as the names below
// are.
std::string narrow(const kel_wchar* text) {
    std::string out;
    for (; *text != 0; ++text) out.push_back(static_cast<char>(*text));
    return out;
}

// The sign counts toward the length: 1e39 with three decimals takes 39 digits, a point and 3
// digits, 43 characters, while -1e39 would take 44 and goes to the exponent form. With decimals
// -4, 2.5 is written with none, and the tie goes to the even digit 2.
TEST(CellTextTest, NumbersAsTheCLibraryRoundsThem) {
    struct Case {
        double value;
        int32_t decimals;
        const char* text;
    } cases[] = {
        {1.26, 1, "1.3"},
        {-0.4, 0, "-0"},
        {12.7, 0, "13"},
        {6.35, 0, "6"},
        {3.14159, 3, "3.142"},
        {0.0, 10, "0.0000000000"},
        {-1234567.5, 2, "-1234567.50"},
        // The longest plain form kept: 43 characters.
        {1e39, 3, "999999999999999939709166371603178586112.000"},
        // Past it, the exponent form with the same digits.
        {-1e39, 3, "-1.000e+39"},
        {-1e300, 10, "-1.0000000000e+300"},
        {std::numeric_limits<double>::infinity(), 3, "inf"},
        // Decimals outside 0 to 10 never widen the text.
        {2.5, 99, "2.5000000000"},
        {2.5, -4, "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " with " << c.decimals);
        // The eight bytes past kNumberTextSize hold '#', so a write beyond the promised size shows
        // in the last loop.
        char text[kNumberTextSize + 8];
        std::memset(text, '#', sizeof text);
        format_number(text, c.decimals, c.value);
        EXPECT_STREQ(text, c.text);
        for (std::size_t i = kNumberTextSize; i < sizeof text; ++i) ASSERT_EQ(text[i], '#');
    }
}

// The last case is the longest text here: "&", 31 characters of name, ":FID_" and the 11
// characters of INT32_MIN make 48, plus the terminator.
TEST(CellTextTest, ParameterReferences) {
    struct Case {
        const char16_t* name;
        int32_t feature;
        const char* text;
    } cases[] = {
        {u"DEPTH", 42, "&DEPTH:FID_42"},
        {u"DIA_2", 7, "&DIA_2:FID_7"},
        {u"", 1, "&:FID_1"},
        {u"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", INT32_MIN, "&ABCDEFGHIJKLMNOPQRSTUVWXYZ01234:FID_-2147483648"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        kel_wchar text[kParameterTextSize];
        parameter_reference_text(text, c.name, c.feature);
        EXPECT_EQ(narrow(text), c.text);
    }
}

}  // namespace
