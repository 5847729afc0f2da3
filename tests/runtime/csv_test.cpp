// Texts as a CSV file holds them: the UTF-8 of host texts, surrogate pairs and halves of none, and
// RFC 4180 fields and lines.
#include <gtest/gtest.h>

#include <string>

#include <kelmar/csv.hpp>

namespace {

TEST(CsvTest, HostTextsAsUtf8) {
    const struct {
        std::u16string in;
        std::string out;
    } cases[] = {
        {u"", ""},
        {u"A1 x,y", "A1 x,y"},
        {u"\u00D86.35", "\xC3\x98" "6.35"},                     // two bytes
        {u"\u23006", "\xE2\x8C\x80" "6"},                        // the diameter sign, three bytes
        {u"\U0001F529", "\xF0\x9F\x94\xA9"},                     // a surrogate pair, four bytes
        {std::u16string(1, u'\xD83D') + u"x", "\xEF\xBF\xBDx"},  // a high half alone
        {u"x" + std::u16string(1, u'\xDD29'), "x\xEF\xBF\xBD"},  // a low half alone, at the end
        {std::u16string(2, u'\xD83D'), "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8_of(c.in), c.out);
}

TEST(CsvTest, FieldsAreQuotedOnlyWhenTheyMustBe) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"A1", "A1"},
        {"12,5", "\"12,5\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r", "\"cr\r\""},
        {" lead and trail ", " lead and trail "},
    };
    for (const auto& c : cases) EXPECT_EQ(csv_field(c.in), c.out);
    std::string line;
    csv_line_append(line, {"No.", "", "a,b"});
    csv_line_append(line, {});
    EXPECT_EQ(line, "No.,,\"a,b\"\r\n\r\n");
}

}  // namespace
