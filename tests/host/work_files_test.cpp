// The working folder in the script: a file shown byte for byte, a file compared with a listing's
// chart as --csv writes it, files and folders left there by another program, names that would reach
// outside the folder refused, and the steps taken in script order when the host next needs the user.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/session.h"
#include "tests/common/build_paths.h"
#include "tests/host/host_test_util.h"
#include "tests/host/stored_drawing.h"

namespace work_files_tests {

using namespace hosttest;
using Lines = std::vector<std::string>;

// What one run of steps left behind, so that a test can check what the steps said and whether the
// script failed in one go.
struct Played {
    Lines lines;          // the transcript, the pick that took the steps left out
    std::string failure;  // the script error, if any
};

// The steps played in `dir` as the working folder, in front of a point pick: the host takes them
// when it next needs the user.
Played play(const TempDir& dir, const json& steps, const json& state = json::object()) {
    // Declared before the host, so it is destroyed after it and the folder stays in force for the
    // host's whole life.
    InFolder in(dir.path());
    json script = steps;
    // The pick goes last. The host works through the steps in front of it to find the answer to
    // the mouse call, so that one call plays them all.
    script.push_back({{"pick_point", {0, 0}}});
    HostUnderTest t(state, script);
    int32_t button = 0;
    double point[3] = {};
    t.call("KelMousePickGet", KEL_MOUSE_ANY_BUTTON, &button, static_cast<double*>(point));
    Played out{t.transcript(), t.host().script_failure()};
    // After a good run the last line is the pick's own and is dropped. After a failure the pick
    // was never reached, so the last line belongs to a step and must stay.
    if (out.failure.empty() && !out.lines.empty()) out.lines.pop_back();
    return out;
}

// Read in binary, so line ends are not converted on any platform. A file that cannot be opened
// gives an empty string, so this alone cannot tell a missing file from an empty one.
std::string bytes_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(FileStep, ShowsEveryByteWithItsLineEnds) {
    // A line ends at its LF, and whatever follows the last LF counts as one more line: \"x\\ny\"
    // has 2 lines and an empty file has 0. A blank at the very end is written as \\x20 so that it
    // can be seen. The literal with the byte order mark is split before the A, which would
    // otherwise be read as another hex digit.
    struct Case {
        std::string bytes;
        Lines lines;  // after the name
    } cases[] = {
        {"", {": 0 lines, 0 bytes"}},
        {"a,b\r\nc\n", {": 2 lines, 7 bytes", " | a,b\\r\\n", " | c\\n"}},
        {"no end", {": 1 line, 6 bytes", " | no end"}},
        {"x\ny", {": 2 lines, 3 bytes", " | x\\n", " | y"}},
        {"\n\r\n", {": 2 lines, 3 bytes", " | \\n", " | \\r\\n"}},
        {"a\rb", {": 1 line, 3 bytes", " | a\\rb"}},  // a CR alone ends no line
        {"tab\tback\\slash \"q\" \x01\x1b\x7f", {": 1 line, 22 bytes", " | tab\\tback\\\\slash \"q\" \\x01\\x1B\\x7F"}},
        {"\xc3\xa9 \xe2\x8c\x80 \xf0\x9f\x99\x82", {": 1 line, 11 bytes", " | \xc3\xa9 \xe2\x8c\x80 \xf0\x9f\x99\x82"}},
        // Not UTF-8: a stray byte, a cut sequence, an overlong form, a surrogate, a sequence cut by the end.
        {"\xff\xc3(\xc0\xaf\xed\xa0\x80\xe2\x8c",
         {": 1 line, 10 bytes", " | \\xFF\\xC3(\\xC0\\xAF\\xED\\xA0\\x80\\xE2\\x8C"}},
        // Valid, but nothing would show them: a byte order mark and a C1 control.
        {"\xef\xbb\xbf" "A\xc2\x85", {": 1 line, 6 bytes", " | \\xEF\\xBB\\xBFA\\xC2\\x85"}},
        {"ends in a blank \nnext ", {": 2 lines, 22 bytes", " | ends in a blank \\n", " | next\\x20"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // A new folder for each case, so no file from an earlier one can be shown by mistake.
        TempDir dir;
        dir.write("out.csv", c.bytes);
        Played p = play(dir, json::array({{{"file", "out.csv"}}}));
        Lines expected;
        // Each line of the output repeats the file's name, so the cases list only what comes after
        // it.
        for (const std::string& l : c.lines) expected.push_back("file \"out.csv\"" + l);
        EXPECT_EQ(p.lines, expected);
        EXPECT_EQ(p.failure, "");
    }
}

TEST(FileStep, AMissingFileAndAFolderAreSaidPlainly) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() + "/charts");
    // A file that is not there is a finding and not a script error: the steps after it are still
    // taken and the failure stays empty.
    Played p = play(dir, json::array({{{"file", "none.csv"}}, {{"file", "charts"}}, {{"file", "charts/none.csv"}}}));
    EXPECT_EQ(p.lines,
              (Lines{"file \"none.csv\": none", "file \"charts\": a folder", "file \"charts/none.csv\": none"}));
    EXPECT_EQ(p.failure, "");
}

TEST(WorkingFolderEdits, LeaveTheTextsBytesAndFoldersAsAnotherProgramWould) {
    TempDir dir;
    // Mixes a CR LF, a lone LF and a character of 3 bytes, so any conversion would change the
    // bytes or their count: 12 for the first line and 9 for the second make 21.
    const std::string text = "Hole No.,X\r\nA1,\xe2\x8c\x80 6\n";
    // Making charts/old also makes its parent, and making a folder that exists is no error. The
    // first text for a.csv is one byte longer than the second, so a write that did not cut the old
    // file off would leave a byte behind.
    Played p = play(dir, json::array({
                             {{"edit", "make_folder"}, {"folder", "charts/old"}},
                             {{"edit", "make_folder"}, {"folder", "charts"}},  // there already
                             {{"edit", "write_file"}, {"file", "charts/a.csv"}, {"text", "longer, to be replaced"}},
                             {{"edit", "write_file"}, {"file", "charts/a.csv"}, {"text", text}},
                             {{"edit", "write_file"}, {"file", "empty"}, {"text", ""}},
                         }));
    EXPECT_EQ(p.failure, "");
    EXPECT_EQ(p.lines, (Lines{
                           "edit make folder \"charts/old\"",
                           "edit make folder \"charts\"",
                           "edit write file \"charts/a.csv\": 22 bytes",
                           "edit write file \"charts/a.csv\": 21 bytes",
                           "edit write file \"empty\": 0 bytes",
                       }));
    EXPECT_EQ(bytes_of(dir.path() + "/charts/a.csv"), text);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/charts/old"));
    // Asked separately, since reading the bytes of a missing file would also give an empty text.
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/empty"));
}

// Three ways to fail: the parent folder is missing, which write_file does not make, a folder
// already has the file's name, or a file stands where a parent folder is needed.
TEST(WorkingFolderEdits, AFailedWriteFailsTheStepNamingTheFileAndTheReason) {
    auto write = [](const char* name) { return json{{"edit", "write_file"}, {"file", name}, {"text", "x"}}; };
    auto folder = [](const char* name) { return json{{"edit", "make_folder"}, {"folder", name}}; };
    struct Case {
        json steps;
        // The message quotes the step as JSON, so the expected text is built from the same step.
        // The system's reason differs between platforms and is not compared.
        std::string failure;  // the start of the script error, before the system's reason
    } cases[] = {
        {json::array({write("no/such.csv")}),
         "script step 1 (" + write("no/such.csv").dump() + R"(): cannot write the file "no/such.csv": )"},
        {json::array({folder("d"), write("d")}),
         "script step 2 (" + write("d").dump() + R"(): cannot write the file "d": )"},
        {json::array({write("f"), folder("f/g")}),
         "script step 2 (" + folder("f/g").dump() + R"(): cannot make the folder "f/g": )"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps.dump());
        TempDir dir;
        Played p = play(dir, c.steps);
        // Strictly longer, so that some reason must follow the fixed part. An equal length would
        // mean that none was given.
        ASSERT_GT(p.failure.size(), c.failure.size());
        EXPECT_EQ(p.failure.substr(0, c.failure.size()), c.failure) << p.failure;
    }
}

TEST(WorkingFolderSteps, NamesOutsideTheFolderAndBadFieldsAreRefusedAsBadSteps) {
    // Backslashes count as separators and drive letters are refused whatever the platform. Only a
    // component that is exactly two dots is refused, so \"..hidden\" and \"x..\" are taken. The
    // name with a NUL is built with its length, or it would end at the NUL.
    struct Case {
        json step;
        const char* why;  // what the refusal ends with; null: the step is taken
    } cases[] = {
        {{{"file", "/etc/passwd"}}, "\"/etc/passwd\" is not inside the working folder: it is an absolute path"},
        {{{"file", "\\\\server\\share\\x"}}, "is not inside the working folder: it is an absolute path"},
        {{{"file", "C:x.csv"}}, "\"C:x.csv\" is not inside the working folder: it names a drive"},
        {{{"file", "../x.csv"}, {"csv_of_listing", 1}}, "it has a \"..\" component"},
        {{{"edit", "write_file"}, {"file", "a/../../x"}, {"text", ""}}, "it has a \"..\" component"},
        {{{"edit", "make_folder"}, {"folder", "a\\..\\.."}}, "it has a \"..\" component"},
        {{{"edit", "make_folder"}, {"folder", "/tmp/x"}}, "it is an absolute path"},
        {{{"file", ""}}, "the name is empty"},
        {{{"file", std::string("a\0b", 3)}}, "holds a NUL character"},
        {{{"file", 3}}, "\"file\" is a name in the working folder"},
        {{{"file", "x"}, {"csv_of_listing", 0}}, "\"csv_of_listing\" is a listing's number, from 1"},
        {{{"file", "x"}, {"csv_of_listing", "1"}}, "\"csv_of_listing\" is a listing's number, from 1"},
        {{{"file", "x"}, {"listing", 1}}, "a file step takes \"file\", and may take \"csv_of_listing\""},
        {{{"edit", "write_file"}, {"file", "x"}}, "write_file takes \"file\", \"text\""},
        {{{"edit", "write_file"}, {"file", "x"}, {"text", 1}}, "\"text\" is a text"},
        {{{"edit", "make_folder"}, {"folder", true}}, "\"folder\" is a name in the working folder"},
        {{{"file", "charts/..hidden"}}, nullptr},
        {{{"file", "x.."}, {"csv_of_listing", 2}}, nullptr},
        {{{"edit", "write_file"}, {"file", "./a, b.csv"}, {"text", "x"}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step.dump());
        try {
            // The script is only parsed, so a bad name is refused before any step could touch the
            // disk.
            kh::parse_script(json::array({c.step}));
            // Reached only if nothing was thrown, which is right just for the cases without a
            // reason.
            EXPECT_EQ(c.why, nullptr) << "taken";
        } catch (const std::runtime_error& e) {
            ASSERT_NE(c.why, nullptr) << e.what();
            const std::string what = e.what(), why = c.why;
            EXPECT_EQ(what.rfind("script step 1 (", 0), 0u) << what;
            // Compares the end of the message. Taking the smaller length keeps the subtraction
            // from wrapping below 0 when the message is shorter than the reason. The whole message
            // is then compared, and the test fails with both texts shown.
            EXPECT_EQ(what.substr(what.size() - std::min(what.size(), why.size())), why) << what;
        }
    }
}

// The hole chart of listing 1 in table 1 (stored_drawing.h) and the scenario of the fixture add-in
// with it, which looks at the file before it leaves.
json chart_scenario(const TempDir& dir, const json& steps) {
    json scenario = stored::state(stored::hole_chart());
    // Names the folder through the scenario, as a full session is run here and play() is not used.
    scenario["options"] = {{"working_dir", dir.path()}};
    scenario["script"] = steps;
    // The added pick makes the main menu wait for the user, and the steps before it are taken at
    // that moment.
    scenario["script"].push_back({{"menu", "Main"}, {"pick", "Leave"}});
    return scenario;
}

TEST(ChartStep, TellsWhetherTheFileIsTheChartAndWhereItFirstDiffers) {
    const std::string chart = stored::session(stored::hole_chart()).csv_files().at(0).second;
    // The offsets expected below depend on these exact bytes, so the test stops if the chart
    // changes. The heading has 22 bytes, as its diameter sign takes 3, and its CR LF makes 24. The
    // row has 24 and its line end 2, which gives 50.
    ASSERT_EQ(chart, "Hole No.,X,Y,\xe2\x8c\x80,DEPTH\r\nA1,10.000,10.000,4.000,5\r\n");
    const std::string heading = "Hole No.,X,Y,\xe2\x8c\x80,DEPTH";
    const std::string head = "file \"c.csv\": ";
    const std::string not_chart =
        head + "not the chart of listing 1 as --csv writes it (50 bytes); first difference at ";
    // Offsets count from 0 and lines from 1. With LF line ends the first difference is at 22,
    // where the chart has its CR. The changed last digit is at 24 + 23 = 47. If one side runs out
    // first, the offset is its length and that side is shown as (end).
    struct Case {
        const char* what;
        std::string bytes;  // "<none>": no file
        std::string line;
    } cases[] = {
        {"the chart", chart, head + "the chart of listing 1 as --csv writes it (50 bytes)"},
        {"LF line ends", heading + "\nA1,10.000,10.000,4.000,5\n",
         not_chart + "byte offset 22, line 1: file \"" + heading + "\\n\", chart \"" + heading + "\\r\\n\""},
        {"a value", heading + "\r\nA1,10.000,10.000,4.000,6\r\n",
         not_chart + "byte offset 47, line 2: file \"A1,10.000,10.000,4.000,6\\r\\n\", chart "
                     "\"A1,10.000,10.000,4.000,5\\r\\n\""},
        {"the last line missing", heading + "\r\n",
         not_chart + "byte offset 24, line 2: file (end), chart \"A1,10.000,10.000,4.000,5\\r\\n\""},
        {"its last line end missing", chart.substr(0, chart.size() - 2),
         not_chart + "byte offset 48, line 2: file \"A1,10.000,10.000,4.000,5\", chart "
                     "\"A1,10.000,10.000,4.000,5\\r\\n\""},
        {"a line more", chart + "\"B,1\"\r\n",
         not_chart + "byte offset 50, line 3: file \"\\\"B,1\\\"\\r\\n\", chart (end)"},
        {"no file", "<none>", head + "none, where the chart of listing 1 as --csv writes it has 50 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // The marker keeps a missing file apart from an empty one, which would be compared like
        // any other.
        if (c.bytes != "<none>") dir.write("c.csv", c.bytes);
        auto s = kelmar::Session::from_json(chart_scenario(dir, {{{"file", "c.csv"}, {"csv_of_listing", 1}}}).dump());
        ASSERT_EQ(s.run(build_paths::fixture_addin()), kelmar::Outcome::ok) << s.error();
        const Lines& t = s.transcript();
        // Searched for anywhere in the transcript, since a full session also writes lines of its
        // own around the step's.
        EXPECT_NE(std::find(t.begin(), t.end(), c.line), t.end()) << ::testing::PrintToString(t);
    }
}

TEST(ChartStep, AListingWithoutAChartIsSaidPlainly) {
    // A listing can lack a chart because it was never stored or because an earlier step deleted
    // its only table. The file holds just \"x\", yet no difference is told, as there is nothing to
    // compare it with.
    struct Case {
        json steps;
        std::string why;
    } cases[] = {
        {{{{"file", "c.csv"}, {"csv_of_listing", 2}}}, "the current drawing stores no listing 2"},
        {{{{"edit", "delete_table"}, {"table", 1}}, {{"file", "c.csv"}, {"csv_of_listing", 1}}},
         "none of the tables of listing 1 is left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TempDir dir;
        dir.write("c.csv", "x");
        Played p = play(dir, c.steps, stored::state(stored::hole_chart()));
        EXPECT_EQ(p.failure, "");
        ASSERT_FALSE(p.lines.empty());
        // Taken from the last step, the one that asks for the comparison, so the expected line
        // names the same listing.
        const std::string listing = c.steps.back()["csv_of_listing"].dump();
        EXPECT_EQ(p.lines.back(), "file \"c.csv\": no chart of listing " + listing + " to compare with: " + c.why);
    }
    stored::Drawing broken = stored::hole_chart();
    // Two numbers where a record needs at least 8, so the listing is skipped. No file is written
    // for this case either, and the line must tell of the missing chart and not of the missing
    // file.
    broken.slots.back()["value"] = "0 1";
    TempDir dir;
    Played p = play(dir, {{{"file", "c.csv"}, {"csv_of_listing", 1}}}, stored::state(broken));
    EXPECT_EQ(p.lines, (Lines{"file \"c.csv\": no chart of listing 1 to compare with: listing 1 is skipped, the record "
                              "\"0 1\" has fewer than 8 numbers"}));
    // The state has a model but no current drawing, so the search for a chart ends before any
    // listing is looked at.
    p = play(dir, {{{"file", "c.csv"}, {"csv_of_listing", 1}}}, json{{"models", {{{"name", "PLATE"}}}}});
    EXPECT_EQ(p.lines,
              (Lines{"file \"c.csv\": no chart of listing 1 to compare with: there is no current drawing"}));
}

TEST(WorkingFolderSteps, AreTakenInScriptOrderOnceTheCommandBeforeThemFinished) {
    TempDir dir;
    // The two file steps stand between the answer to Ask and the next menu pick. They must wait
    // until the command has used its answer, and come before the pick that leaves.
    json scenario = {
        {"drawing", {{"name", "DRW"}}},
        {"options", {{"working_dir", dir.path()}}},
        {"script",
         {{{"menu", "Main"}, {"pick", "Ask"}},
          {{"answer", 4}},
          {{"edit", "write_file"}, {"file", "got.txt"}, {"text", "4"}},
          {{"file", "got.txt"}},
          {{"menu", "Main"}, {"pick", "Leave"}}}},
    };
    auto s = kelmar::Session::from_json(scenario.dump());
    ASSERT_EQ(s.run(build_paths::fixture_addin()), kelmar::Outcome::ok) << s.error();
    const Lines& t = s.transcript();
    // The command's own message is the fixed point: it is written once the answer has been used,
    // so lines found after it came later than the command's work.
    const auto got = std::find(t.begin(), t.end(), R"(message "USER Got %0d": "Got 4")");
    ASSERT_NE(got, t.end()) << ::testing::PrintToString(t);
    // Takes the four lines right after the message. They must follow without a gap, so a step
    // taken too early or out of order fails.
    EXPECT_EQ(Lines(got + 1, got + 5), (Lines{
                                           "edit write file \"got.txt\": 1 byte",
                                           "file \"got.txt\": 1 line, 1 byte",
                                           "file \"got.txt\" | 4",
                                           "pick \"Main\" > \"Leave\"",
                                       }));
    EXPECT_EQ(bytes_of(dir.path() + "/got.txt"), "4") << "in the run's working folder";
}

}  // namespace work_files_tests
