// KelMessageDisplay and KelMessageToBuffer: the message file from the text directory, placeholders
// filled from argument addresses, the default after "|||", and what they answer for keys and files
// they cannot use.
#include "host/src/core/text_util.h"
#include "host/src/ui/text_files.h"
#include "tests/host/host_test_util.h"

namespace {

using namespace hosttest;

// Feeds a small message file to the two message calls, and short texts straight to the message and
// menu file parsers, checking results, codes and error texts. The fixture writes this content to a
// temporary folder, and its two helpers bring any argument list to the fixed word count of the
// calls. The parser tests need neither folder nor host. Each key line is followed by its text
// line, and a key is looked up without the leading @.
constexpr const char* messages =
    "# test messages\n"
    "@USER Plain\n"
    "Plain text \n"
    "\n"
    "@USER Decimals : |||%0d\n"
    "Decimals : |||%0d\n"
    "@USER Height |||%0(5.3)f\n"
    "Height |||%0(5.3)f\n"
    "@USER Coord sys %0w has %0d holes\n"
    "Coord sys %0w has %0d holes\n"
    "@USER Eleven\n"
    "%0d %0d %0d %0d %0d %0d %0d %0d %0d %0d %0d\n";

class Messages : public ::testing::Test {
protected:
    Messages() {
        dir_.write("text/msg_test.txt", messages);
        text_dir_ = dir_.path() + "\\text";
    }
    // The add-in always hands over twelve words, then the text directory.
    template <class... A>
    int32_t show(const char* key, A... args) {
        // Arguments fill the words from the left and padding takes the rest. More than ten would
        // write past this array.
        std::array<kel_word, 10> rest{};
        std::size_t i = 0;
        ((rest[i++] = w::to_word(args)), ...);
        // Words past the arguments hold junk that must never be followed.
        for (; i < rest.size(); ++i) rest[i] = 0x3;
        return t_.call("KelMessageDisplay", u"msg_test.txt", key, rest[0], rest[1], rest[2], rest[3], rest[4],
                       rest[5], rest[6], rest[7], rest[8], rest[9], text_dir_.c_str());
    }
    // KelMessageToBuffer's thirteen words: the buffer after the key, then ten values.
    template <class... A>
    int32_t to_buffer(const char* key, kel_wchar* buffer, A... args) {
        std::array<kel_word, 10> rest{};
        std::size_t i = 0;
        ((rest[i++] = w::to_word(args)), ...);
        // Same junk as in show: a call that followed a word without a placeholder would read from
        // address 3.
        for (; i < rest.size(); ++i) rest[i] = 0x3;
        return t_.call("KelMessageToBuffer", u"msg_test.txt", key, buffer, rest[0], rest[1], rest[2], rest[3],
                       rest[4], rest[5], rest[6], rest[7], rest[8], rest[9], text_dir_.c_str());
    }

    // The host is declared last, so it is destroyed before the folder and the path it was given.
    TempDir dir_;
    std::string text_dir_;
    HostUnderTest t_;
};

TEST_F(Messages, PlaceholdersAreFilledFromAddressesAndTheDefaultShownApart) {
    int32_t decimals = 3, holes = -12;
    // Shown as "-1.000": three decimals and six characters, so the width of 5 is a minimum and
    // cuts nothing.
    double height = -1.0;
    // The escape takes exactly four hex digits, so this reads as é followed by the digit 0. A %0w
    // takes the text pointer itself, while the number placeholders take the address of a variable.
    const kel_wchar* csys = u"CS\u00e90";
    EXPECT_EQ(show("USER Plain"), KEL_TK_NO_ERROR);
    EXPECT_EQ(show("USER Decimals : |||%0d", &decimals), KEL_TK_NO_ERROR);
    EXPECT_EQ(show("USER Height |||%0(5.3)f", &height), KEL_TK_NO_ERROR);
    EXPECT_EQ(show("USER Coord sys %0w has %0d holes", csys, &holes), KEL_TK_NO_ERROR);
    std::vector<std::string> expected = {
        R"(message "USER Plain": "Plain text ")",
        R"(message "USER Decimals : |||%0d": "Decimals : " default "3")",
        R"(message "USER Height |||%0(5.3)f": "Height " default "-1.000")",
        "message \"USER Coord sys %0w has %0d holes\": \"Coord sys CS\u00e90 has -12 holes\"",
    };
    EXPECT_EQ(t_.transcript(), expected);
    // The prompt is the text of the last message shown.
    EXPECT_EQ(t_.host().prompt(), "Coord sys CS\u00e90 has -12 holes");
}

TEST_F(Messages, UnusableKeysFilesAndArgumentsAreRefused) {
    EXPECT_EQ(show("USER Missing"), KEL_TK_MSG_NOT_FOUND);
    EXPECT_TRUE(t_.transcript_has(R"(error KelMessageDisplay: no message "USER Missing" in "msg_test.txt" in the folder )" +
                                  kh::in_quotes(text_dir_) + " (KEL_TK_MSG_NOT_FOUND)"));
    // The null lands in the word that %0d needs, so it is refused instead of being read.
    EXPECT_EQ(show("USER Decimals : |||%0d", nullptr), KEL_TK_BAD_INPUTS);
    int32_t v = 1;
    // The text has eleven placeholders and all ten words are valid addresses, so only the missing
    // eleventh can be the reason for the error.
    EXPECT_EQ(show("USER Eleven", &v, &v, &v, &v, &v, &v, &v, &v, &v, &v), KEL_TK_MSG_FMT_ERROR)
        << "ten argument words at most";
    // Called directly because show has the file name built in. The ten zeros keep the text
    // directory in its place as the last word.
    EXPECT_EQ(t_.call("KelMessageDisplay", u"nofile.txt", "USER Plain", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                      text_dir_.c_str()),
              KEL_TK_CANT_OPEN);
    // The folder is named: a language folder replaces the English one whole.
    EXPECT_TRUE(t_.transcript_has("error KelMessageDisplay: cannot read the message file \"nofile.txt\" in the folder " +
                                  kel::host::in_quotes(text_dir_) + " (KEL_TK_CANT_OPEN)"));
}

TEST_F(Messages, ABufferReceivesTheWholeFilledTextAndNothingIsShown) {
    int32_t decimals = 3, holes = 7;
    const kel_wchar* csys = u"CS\u00e90";
    struct Case {
        const char* key;
        std::u16string text;
    } cases[] = {
        {"USER Plain", u"Plain text "},
        {"USER Decimals : |||%0d", u"Decimals : |||3"},
        {"USER Coord sys %0w has %0d holes", u"Coord sys CS\u00e90 has 7 holes"},
    };
    for (const Case& c : cases) {
        std::array<kel_word, 2> values{w::to_word(csys), w::to_word(&holes)};
        // The text with "|||" has %0d as its first placeholder, so the first word must be the
        // address of a number and not the text pointer.
        if (c.text.find(u"|||") != std::u16string::npos) values[0] = w::to_word(&decimals);
        // Room for the longest text: 26 characters, the terminator at index 26 and the untouched
        // mark checked at index 27.
        kel_wchar buffer[40];
        // Filled with marks so that a write beyond the terminator can be seen.
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(to_buffer(c.key, buffer, values[0], values[1]), KEL_TK_NO_ERROR) << c.key;
        // The buffer gets the "|||" and the default along with the text, where a shown message
        // reports the two apart.
        EXPECT_EQ(std::u16string(buffer), c.text);
        EXPECT_EQ(buffer[c.text.size() + 1], u'#') << "nothing past the terminator";
    }
    EXPECT_TRUE(t_.transcript().empty()) << "the user sees none of it";
    EXPECT_EQ(t_.host().prompt(), "") << "nor is it the prompt";
}

TEST_F(Messages, ABufferIsRefusedWhatAMessageIsAndANullOne) {
    // The x shows whether a refused call wrote to the buffer before it gave up.
    kel_wchar buffer[8] = {u'x', 0};
    EXPECT_EQ(to_buffer("USER Missing", buffer), KEL_TK_MSG_NOT_FOUND);
    EXPECT_TRUE(t_.transcript_has(R"(error KelMessageToBuffer: no message "USER Missing" in "msg_test.txt" in the folder )" +
                                  kh::in_quotes(text_dir_) + " (KEL_TK_MSG_NOT_FOUND)"));
    EXPECT_EQ(to_buffer("USER Decimals : |||%0d", buffer, nullptr), KEL_TK_BAD_INPUTS);
    EXPECT_EQ(buffer[0], u'x') << "left as it was";
    int32_t holes = 1;
    // "USER Plain" exists and needs no values, so the null buffer is the only thing left to
    // refuse.
    EXPECT_EQ(to_buffer("USER Plain", nullptr, &holes), KEL_TK_BAD_INPUTS);
    EXPECT_TRUE(t_.transcript_has("error KelMessageToBuffer: a null buffer (KEL_TK_BAD_INPUTS)"));
}

TEST(MessageFiles, MalformedFilesAreRefusedWithTheLine) {
    // Lines are counted from 1. A repeated key is reported at its second appearance, and a key
    // without text at the key's own line.
    struct Case {
        const char* content;
        const char* problem;
    } cases[] = {
        {"Text first\n", "line 1: a text line without a key line before it"},
        {"@USER A\nA\n@USER A\nB\n", "line 3: a key given twice"},
        {"@USER A\n", "line 1: a key without a text line"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so text from an earlier failure cannot satisfy the comparison.
        kh::FileProblem problem;
        EXPECT_FALSE(kh::parse_message_file(c.content, problem).has_value()) << c.content;
        EXPECT_EQ(problem.text, c.problem);
    }
    kh::FileProblem problem;
    // The position decides what a line means: right after a key, an empty line or one starting
    // with # is text. The CRLF endings must not end up in the key or its text.
    auto file = kh::parse_message_file("@USER A\r\n\r\n@USER B\n#not a comment\n", problem);
    ASSERT_TRUE(file.has_value()) << problem.text;
    EXPECT_EQ(file->at("USER A"), "") << "the line after a key is its text, even when empty";
    EXPECT_EQ(file->at("USER B"), "#not a comment");
}

TEST(MenuFiles, MalformedFilesAreRefusedWithTheLine) {
    // Keywords must start the line, so one blank before BUTTON makes it unknown. A file without a
    // MENU line is reported without a number, as no single line is to blame.
    struct Case {
        const char* content;
        const char* problem;
    } cases[] = {
        {"BUTTON A\nMENU M\n", "line 1: BUTTON before MENU"},
        {"MENU M\nMENU N\n", "line 2: a second MENU line"},
        {"MENU M\nBUTTON A\nBUTTON A\n", "line 3: button named twice"},
        {"MENU M\n BUTTON A\n", "line 2: neither MENU nor BUTTON"},
        {"# only a comment\n", "no MENU line"},
    };
    for (const Case& c : cases) {
        kh::FileProblem problem;
        EXPECT_FALSE(kh::parse_menu_file(c.content, problem).has_value()) << c.content;
        EXPECT_EQ(problem.text, c.problem);
    }
    kh::FileProblem problem;
    // Names may contain blanks and run to the end of the line, and the last line needs no line
    // break.
    auto file = kh::parse_menu_file("MENU Hole Table\nBUTTON Set Up \nBUTTON Hole Table", problem);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->menu, "Hole Table");
    EXPECT_EQ(file->buttons, (std::vector<std::string>{"Set Up ", "Hole Table"})) << "trailing blanks are kept";
}

}  // namespace
