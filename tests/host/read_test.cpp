// The user's answers: reads with their ranges, the choice from a list of strings, and the
// information window.
#include "host/src/core/text_util.h"
#include "tests/host/host_test_util.h"

namespace {

using namespace hosttest;

// One scripted read and all it must lead to: `script` holds the answers the host gives in order,
// `status` is what the call returns, `value` is what the caller's variable holds afterwards, and
// `lines` is the complete transcript.
struct IntegerCase {
    const char* name;
    json script;
    int32_t status;
    int32_t value;
    std::vector<std::string> lines;
};

// Named by the case, not by its bytes: the test's name stays the same from run to run.
void PrintTo(const IntegerCase& c, std::ostream* os) { *os << c.name; }

// Holds no state of its own. Each case builds a fresh host from its parameter, so no answer or
// transcript line carries over to the next case.
class IntegerReads : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerReads, RangeIsEnforcedAndOnlyAValueChangesTheVariable) {
    const IntegerCase& c = GetParam();
    HostUnderTest t(json::object(), c.script);
    // Both ends belong to the range: the cases below take 10 and 0 as answers and have 11 and -1
    // refused.
    int32_t range[2] = {0, 10};
    // Outside the range on purpose, so it can't come from an accepted answer. Finding -7 after a
    // failed read shows that the host left the variable alone.
    int32_t value = -7;
    EXPECT_EQ(t.call("KelMessageIntegerRead", range, &value), c.status);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(t.transcript(), c.lines);
    // Quitting or giving no answer is something a user may do, so it must not put the host into
    // the aborting state.
    EXPECT_FALSE(t.host().aborting());
}

// A refused answer uses up its script step and the host asks again within the same call, so a
// script needs a last step that ends the read. With 11, -1 and 0 the single call writes two
// refusals, then takes 0 and returns status 0. Null and empty text both end the read as "no
// answer", without a second prompt. The case name becomes part of the test name, so it must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerReads,
    ::testing::Values(
        IntegerCase{"InRange", json::array({{{"answer", 10}}}), 0, 10, {"prompt integer [0, 10]: answer 10"}},
        IntegerCase{"TypedText", json::array({{{"answer", " 4 "}}}), 0, 4, {R"(prompt integer [0, 10]: answer " 4 ")"}},
        IntegerCase{"OutOfRangeThenAskedAgain",
                    json::array({{{"answer", 11}}, {{"answer", -1}}, {{"answer", 0}}}), 0, 0,
                    {"prompt integer [0, 10]: answer 11 refused, out of range",
                     "prompt integer [0, 10]: answer -1 refused, out of range", "prompt integer [0, 10]: answer 0"}},
        IntegerCase{"NotAnInteger", json::array({{{"answer", 2.5}}, {{"answer", "x1"}}, {{"answer", 3}}}), 0, 3,
                    {"prompt integer [0, 10]: answer 2.5 refused, not an integer",
                     R"(prompt integer [0, 10]: answer "x1" refused, not an integer)",
                     "prompt integer [0, 10]: answer 3"}},
        IntegerCase{"TooLarge", json::array({{{"answer", "99999999999"}}, {{"answer", 1}}}), 0, 1,
                    {R"(prompt integer [0, 10]: answer "99999999999" refused, too large)",
                     "prompt integer [0, 10]: answer 1"}},
        IntegerCase{"NoAnswer", json::array({{{"answer", nullptr}}}), KEL_TK_GENERAL_ERROR, -7,
                    {"prompt integer [0, 10]: no answer"}},
        IntegerCase{"EmptyText", json::array({{{"answer", ""}}}), KEL_TK_GENERAL_ERROR, -7,
                    {"prompt integer [0, 10]: no answer"}},
        IntegerCase{"Quit", json::array({{{"quit", true}}}), KEL_TK_MSG_USER_QUIT, -7,
                    {"prompt integer [0, 10]: quit"}}),
    [](const ::testing::TestParamInfo<IntegerCase>& info) { return info.param.name; });

// Three calls use up five answers: the first refuses 100.5 and takes the text 1e-10, the second
// takes -100, and the third refuses "abc" and takes 2.
TEST(Reads, DoubleRangeIsInclusiveAndNumbersMayBeTyped) {
    HostUnderTest t(json::object(),
                    json::array({{{"answer", 100.5}}, {{"answer", "1e-10"}}, {{"answer", -100}}, {{"answer", "abc"}},
                                 {{"answer", 2}}}));
    double range[2] = {-100.0, 100.0};
    double value = 0;
    EXPECT_EQ(t.call("KelMessageDoubleRead", range, &value), KEL_TK_NO_ERROR);
    EXPECT_EQ(value, 1e-10);
    EXPECT_EQ(t.call("KelMessageDoubleRead", range, &value), KEL_TK_NO_ERROR);
    EXPECT_EQ(value, -100.0) << "the ends of the range are inside";
    EXPECT_EQ(t.call("KelMessageDoubleRead", static_cast<const double*>(nullptr), &value), KEL_TK_NO_ERROR)
        << "without a range any number goes (the text is refused first)";
    EXPECT_EQ(value, 2.0);
    // The last two prompts show no brackets because that call passed no range.
    std::vector<std::string> expected = {
        "prompt number [-100, 100]: answer 100.5 refused, out of range",
        R"(prompt number [-100, 100]: answer "1e-10")",
        "prompt number [-100, 100]: answer -100",
        R"(prompt number: answer "abc" refused, not a number)",
        "prompt number: answer 2",
    };
    EXPECT_EQ(t.transcript(), expected);
}

TEST(Reads, TextFitsTheBufferWithItsTerminator) {
    HostUnderTest t(json::object(), json::array({{{"answer", "yess"}}, {{"answer", "y\u00e9s"}}, {{"answer", 5}},
                                                 {{"answer", "no"}}}));
    // Filled without a terminator, so the string comparisons below hold only if the host writes
    // one itself.
    kel_wchar buffer[4] = {u'#', u'#', u'#', u'#'};
    EXPECT_EQ(t.call("KelMessageStringRead", 4, buffer), KEL_TK_NO_ERROR);
    EXPECT_EQ(std::u16string(buffer), u"y\u00e9s");
    EXPECT_EQ(t.call("KelMessageStringRead", 4, buffer), KEL_TK_NO_ERROR);
    EXPECT_EQ(std::u16string(buffer), u"no");
    EXPECT_EQ(t.transcript()[0], R"(prompt text (at most 3): answer "yess" refused, too long)");
    EXPECT_EQ(t.transcript()[2], "prompt text (at most 3): answer 5 refused, not a text");
}

// A step of the wrong kind is not a refused answer that leads to another prompt: it fails the
// script, and the read returns a quit so that the add-in can unwind.
TEST(Reads, PromptShownLastIsNamedWhenTheScriptDoesNotFit) {
    HostUnderTest t(json::object(), json::array({{{"choose", "A"}}}));
    t.host().set_prompt("Number of decimal places : ");
    int32_t range[2] = {0, 10};
    int32_t value = 0;
    EXPECT_EQ(t.call("KelMessageIntegerRead", range, &value), KEL_TK_MSG_USER_QUIT);
    EXPECT_EQ(t.host().script_failure(),
              R"(script step 1 ({"choose":"A"}): the add-in asks for an integer in [0, 10] after the prompt "Number of decimal places : ")");
    EXPECT_EQ(t.call("KelMessageIntegerRead", range, &value), KEL_TK_MSG_USER_QUIT)
        << "after a script error every read is a quit";
}

// The three steps are used up by three calls in turn: a valid choice, a cancel, and a string that
// isn't in the list.
TEST(Choices, ChosenStringIsHandedBackAndCancelAborts) {
    HostUnderTest t(json::object(), json::array({{{"choose", "B"}}, {{"cancel", true}}, {{"choose", "Z"}}}));
    std::u16string a = u"A", b = u"B", end;
    // The entries point into the strings above, which must therefore outlive the calls. This list
    // ends with an empty string, the one in the next test with a null pointer; neither end mark is
    // offered as a choice.
    kel_wchar* list[] = {a.data(), b.data(), end.data()};
    kel_wchar** selected = nullptr;
    int32_t count = -1;
    ASSERT_EQ(t.call("KelMenuStringsSelect", u"Params", list, 1, list, &selected, &count), KEL_TK_NO_ERROR);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(std::u16string(selected[0]), u"B");
    EXPECT_EQ(t.call("KelMenuStringsSelect", u"Params", list, 1, list, &selected, &count), KEL_TK_USER_ABORT);
    // The count was 1 after the first call, so a cancel has to reset it.
    EXPECT_EQ(count, 0);
    // The add-in gets the same status as for a cancel. Only the transcript tells that the script
    // was at fault.
    EXPECT_EQ(t.call("KelMenuStringsSelect", u"Params", list, 1, list, &selected, &count), KEL_TK_USER_ABORT);
    std::vector<std::string> expected = {
        R"(choose "Params" from "A" "B": "B")",
        R"(choose "Params" from "A" "B": cancelled)",
        R"(script error: script step 3 ({"choose":"Z"}): "Z" is not offered; the add-in offers a choice from "Params": "A" "B")",
    };
    EXPECT_EQ(t.transcript(), expected);
}

// Both strings are offered, so the one thing wrong with the step is their number: two chosen where
// the call allows one.
TEST(Choices, MoreChoicesThanAllowedFailTheScript) {
    HostUnderTest t(json::object(), json::array({{{"choose", {"A", "B"}}}}));
    std::u16string a = u"A", b = u"B";
    kel_wchar* list[] = {a.data(), b.data(), nullptr};
    kel_wchar** selected = nullptr;
    int32_t count = -1;
    EXPECT_EQ(t.call("KelMenuStringsSelect", u"T", list, 1, static_cast<kel_wchar**>(nullptr), &selected, &count),
              KEL_TK_USER_ABORT);
    EXPECT_NE(t.host().script_failure().find("at most 1 may be chosen"), std::string::npos);
}

// Each line of the file becomes a transcript line of its own, with its leading blanks kept. The
// newline at the end adds no third line.
TEST(InfoWindow, FileContentGoesIntoTheTranscript) {
    TempDir dir;
    std::string path = dir.write("param.txt", "Parameters set for columns in hole listing..\n    DEPTH\n");
    HostUnderTest t;
    std::u16string wide(path.begin(), path.end());
    EXPECT_EQ(t.call("KelInfoWindowDisplay", wide.c_str(), nullptr, nullptr), KEL_TK_NO_ERROR);
    ASSERT_EQ(t.transcript().size(), 2u);
    // The name as the transcript quotes it (a Windows path's separators are escaped).
    std::string name = kel::host::in_quotes(path);
    EXPECT_EQ(t.transcript()[0], "info " + name + " | Parameters set for columns in hole listing..");
    EXPECT_EQ(t.transcript()[1], "info " + name + " |     DEPTH");
    EXPECT_EQ(t.call("KelInfoWindowDisplay", u"/nonexistent/param.txt", nullptr, nullptr), KEL_TK_CANT_OPEN);
}

}  // namespace

namespace {

// The host ends the whole process here, so the statement runs in a child process that must exit
// with code 4 and write the given text to stderr. The host is created inside the statement and
// thus belongs to the child.
TEST(ReadsDeathTest, AddinThatKeepsAskingAfterAScriptErrorIsStopped) {
    EXPECT_EXIT(
        {
            HostUnderTest t(json::object(), json::array({{{"cancel", true}}}));
            int32_t value = 0;
            for (int i = 0; i <= kh::Host::abort_request_limit + 1; ++i) {
                t.call("KelMessageIntegerRead", static_cast<const int32_t*>(nullptr), &value);
            }
        },
        ::testing::ExitedWithCode(4), "the add-in keeps asking after the script failed");
}

}  // namespace
