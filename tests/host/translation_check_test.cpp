// A translation checked against the English texts: what a language folder lacks, named with its file.
#include "host/src/ui/translation_check.h"
#include "tests/host/host_test_util.h"

namespace {

using namespace hosttest;

// The returned list is compared whole, so a problem too many fails a case just as a missing one
// does. The first case holds the keys in another order than the English file and expects an empty
// list, so keys are matched by name and not by position.
TEST(TranslationCheck, NamesWhatTheLanguageFolderLacks) {
    const std::string english_messages = "@USER Count\nCount\n@USER Views\nViews\n";
    const std::string english_menu = "MENU Stamp\nBUTTON Stamp Now\nBUTTON Stamp\n";
    struct Case {
        const char* what;
        std::string messages;  // of text/german; "-" for none
        std::string menu;
        std::vector<std::string> problems;  // "@" stands for the folder text/german
    } cases[] = {
        {"every key and button, the texts translated", "@USER Views\nAnsichten\n@USER Count\nAnzahl\n",
         english_menu, {}},
        {"a key missing", "@USER Count\nAnzahl\n", english_menu,
         {"\"@/msg_stamp.txt\" lacks the message \"USER Views\""}},
        {"a translated button", english_messages, "MENU Stamp\nBUTTON Stempeln\nBUTTON Stamp\n",
         {"\"@/menus/stamp.mnu\" lacks the button \"Stamp Now\": button names are the add-in's own, the same in "
          "every language"}},
        {"a translated menu name", english_messages, "MENU Stempel\nBUTTON Stamp Now\nBUTTON Stamp\n",
         {"\"@/menus/stamp.mnu\" defines the menu \"Stempel\", not \"Stamp\""}},
        {"a file missing", "-", english_menu, {"\"@/msg_stamp.txt\" is missing"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("text/usascii/msg_stamp.txt", english_messages);
        dir.write("text/usascii/menus/stamp.mnu", english_menu);
        // "-" leaves the file unwritten, which is not the same as an empty file: the expected
        // problem is then the missing file, not its missing keys.
        if (c.messages != "-") dir.write("text/german/msg_stamp.txt", c.messages);
        dir.write("text/german/menus/stamp.mnu", c.menu);
        // generic_string() gives forward slashes on any platform, the spelling the messages use.
        const std::string german = (std::filesystem::path(dir.path()) / "text" / "german").generic_string();
        std::vector<std::string> expected;
        // The loop copies p because replace() changes it. An expected problem must contain an "@":
        // without one, find() gives npos and replace() throws.
        for (std::string p : c.problems) expected.push_back(p.replace(p.find('@'), 1, german));
        EXPECT_EQ(kh::translation_problems(dir.path() + "/text", "german"), expected);
    }
    // With nothing on disk the answer is one problem for the whole folder, not one for each file
    // it would hold.
    TempDir none;
    EXPECT_EQ(kh::translation_problems(none.path() + "/text", "french"),
              std::vector<std::string>{"there is no language folder \"" +
                                       (std::filesystem::path(none.path()) / "text" / "french").generic_string() + "\""});
}

}  // namespace
