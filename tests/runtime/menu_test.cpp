// The kit's menu runner and messages against a small host of menus: what menu_run answers for each
// way a menu can end or fail to start, nested menus, and the message file the messages name.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <kelmar/bindings.hpp>
#include <kelmar/menu.hpp>
#include <kelmar/messages.hpp>

#include "tests/runtime/fake_host_table.h"

namespace {

using kel::words::from_word;
using kel::words::to_word;

// One menu host for the process: the operations are plain functions in the table.
struct MenuHost {
    // What a menu bound to a button: the host calls action with data and integer when that button
    // is picked.
    struct Button {
        KelMenubuttonAction action;
        void* data;
        int32_t integer;
    };
    // Menu name, then button name. Binding a button again replaces the earlier entry, so a menu
    // can be run repeatedly on one host.
    std::map<std::string, std::map<std::string, Button>> menus;
    // process() removes each pick as it is made. Picks left over when a menu ends stay in the list
    // until a test assigns a new one.
    std::map<std::string, std::vector<std::string>> picks;  // per menu, the buttons the user picks in turn
    std::vector<std::string> open;                          // menus being processed, innermost last
    // One flag for all nested menus: a delete operation sets it, and process() clears it on entry
    // and on return.
    bool ending = false;
    int32_t ended_status = 0;
    // What the host answers; anything other than 0 refuses the call.
    kel_status register_answer = KEL_TK_NO_ERROR;
    kel_status bind_answer = KEL_TK_NO_ERROR;
    kel_status create_answer = KEL_TK_NO_ERROR;
    kel_status delete_with_status_answer = KEL_TK_NO_ERROR;
    kel_status message_answer = KEL_TK_NO_ERROR;
    // What a plain KelMenuDelete leaves in the caller's status: the host's own choice.
    int32_t plain_delete_status = 7;
    std::vector<std::string> log;
};
// The operations are plain functions without a pointer to their host, so they find it here. It
// must be set before any binding is called; a test may point it at a host of its own.
MenuHost* g_host = nullptr;

kel_word file_register(kel_word, kel_word menu, kel_word file, kel_word id, kel_word) {
    g_host->log.push_back("register " + std::string(from_word<const char*>(menu)) + " from " +
                          from_word<const char*>(file));
    *from_word<int32_t*>(id) = 1;
    return to_word(g_host->register_answer);
}
// The binding is stored even when the host answers with a refusal, so a menu run in spite of that
// would still find its buttons and leave a pick in the log.
kel_word action_set(kel_word, kel_word menu, kel_word button, kel_word action, kel_word data, kel_word integer) {
    g_host->menus[from_word<const char*>(menu)][from_word<const char*>(button)] = {
        from_word<KelMenubuttonAction>(action), from_word<void*>(data), from_word<int32_t>(integer)};
    return to_word(g_host->bind_answer);
}
kel_word create(kel_word, kel_word, kel_word menu, kel_word) {
    g_host->log.push_back("create " + std::string(from_word<const char*>(menu)));
    return to_word(g_host->create_answer);
}
// Plays the user: calls the picked buttons' actions until one of them ends the menu or the picks
// run out, then hands the status of the ending back through the caller's pointer. An action may
// start another menu, which comes back into this function.
kel_word process(kel_word, kel_word menu_word, kel_word status) {
    const std::string menu = from_word<const char*>(menu_word);
    g_host->open.push_back(menu);
    g_host->ending = false;
    // The reference survives a nested menu that adds entries of its own, since inserting into a
    // std::map does not move the existing elements.
    auto& picks = g_host->picks[menu];
    while (!g_host->ending && !picks.empty()) {
        // Copied before the erase, which destroys the string at the front.
        const std::string pick = picks.front();
        picks.erase(picks.begin());
        g_host->log.push_back("pick " + menu + " > " + pick);
        const MenuHost::Button& b = g_host->menus[menu][pick];
        b.action(b.data, b.integer);
    }
    g_host->open.pop_back();
    // Without this, the end of an inner menu would also end the outer loop. With picks Open and
    // Leave outside and Two inside, Two sets the flag, it is cleared here, and the outer menu goes
    // on to Leave.
    g_host->ending = false;
    *from_word<int32_t*>(status) = g_host->ended_status;
    return to_word(int32_t{KEL_TK_NO_ERROR});
}
// Leaves 7 as the status by default, a value no button in these tests carries, so a runner that
// took the host's status for a choice would be caught.
kel_word menu_delete(kel_word) {
    g_host->ending = true;
    g_host->ended_status = g_host->plain_delete_status;
    return to_word(int32_t{KEL_TK_NO_ERROR});
}
// A refusal returns before anything changes: the menu stays open and the next pick is made.
kel_word delete_with_status(kel_word, kel_word status) {
    if (g_host->delete_with_status_answer != KEL_TK_NO_ERROR) return to_word(g_host->delete_with_status_answer);
    g_host->ending = true;
    g_host->ended_status = from_word<int32_t>(status);
    return to_word(int32_t{KEL_TK_NO_ERROR});
}
// Takes 14 words: the context, twelve for the message and the directory. The fourth is the address
// of the first value, logged as an int32_t, or as -1 when no value was passed. The file name is
// narrowed unit by unit, which suits the ASCII names used here.
kel_word message_display(kel_word, kel_word file, kel_word key, kel_word value, kel_word, kel_word, kel_word,
                         kel_word, kel_word, kel_word, kel_word, kel_word, kel_word, kel_word) {
    std::u16string name(from_word<const kel_wchar*>(file));
    g_host->log.push_back("message " + std::string(from_word<const char*>(key)) + " of " +
                          std::string(name.begin(), name.end()) + " with " +
                          std::to_string(value == 0 ? -1 : *from_word<const int32_t*>(value)));
    return to_word(g_host->message_answer);
}

template <class F>
kel_op_address address(F* f) {
    return reinterpret_cast<kel_op_address>(f);
}

// Bindings keep the address they found, so without this they would go on calling operations from
// an earlier table. Name, word count and variant must match the binding exactly: any other
// combination is a different core with its own cache, and the old address would stay.
void forget_lookups() {
    using kel::bind::core;
    using kel::bind::Variant;
    core<"KelMenuFileRegister", 3, Variant::menu_dir>::cache = nullptr;
    core<"KelMenubuttonActionSet", 5, Variant::standard>::cache = nullptr;
    core<"KelMenuCreate", 3, Variant::standard>::cache = nullptr;
    core<"KelMenuProcess", 2, Variant::standard>::cache = nullptr;
    core<"KelMenuDelete", 0, Variant::standard>::cache = nullptr;
    core<"KelMenuDeleteWithStatus", 1, Variant::standard>::cache = nullptr;
    core<"KelMessageDisplay", 12, Variant::text_dir>::cache = nullptr;
}

class MenuRunTest : public testing::Test {
protected:
    // The lookups are forgotten before the new table is used, so the first call of each binding
    // finds the functions added here.
    void SetUp() override {
        startup_reset();
        startup_keep_context(1);
        startup_keep_base_dir("addin");
        ASSERT_TRUE(startup_settle_directories(nullptr));
        forget_lookups();
        table_.add("KelMenuFileRegister_v", address(&file_register))
            .add("KelMenubuttonActionSet_v", address(&action_set))
            .add("KelMenuCreate_v", address(&create))
            .add("KelMenuProcess_v", address(&process))
            .add("KelMenuDelete_v", address(&menu_delete))
            .add("KelMenuDeleteWithStatus_v", address(&delete_with_status))
            .add("KelMessageDisplay_v", address(&message_display));
        table_.install();
        g_host = &host_;
    }
    // The addresses of these functions are dropped together with the host they need; a later test
    // calling through a kept one would meet a null g_host. The message file is process-wide too
    // and goes back to the name the tests start from.
    void TearDown() override {
        g_host = nullptr;
        forget_lookups();
        startup_reset();
        message_file_set(u"umsg.txt");
    }

    // The menu "Main" with an exit and two choices, 3 and 0.
    int32_t run_main() {
        return menu_run("Main", "main.mnu",
                        {{"Leave", menu_exit_action, nullptr, 0},
                         {"Three", menu_end_with_status, nullptr, 3},
                         {"Zero", menu_end_with_status, nullptr, 0}});
    }

    MenuHost host_;
    fake::Table table_;
};

struct EndCase {
    const char* name;
    std::vector<std::string> picks;
    int32_t expected;
};

// Zero is a valid choice and must stay distinct from leaving. The exit ends the menu with a plain
// delete, after which the status holds the host's 7, yet the answer has to be kNoChoice.
TEST_F(MenuRunTest, AnswersTheChoiceThatEndedTheMenuAndNoChoiceForAnExit) {
    const EndCase cases[] = {
        {"a choice", {"Three"}, 3},
        {"a choice of 0", {"Zero"}, 0},
        // The host hands back its own value for a plain delete; that is no choice.
        {"the exit", {"Leave"}, kNoChoice},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        host_.picks["Main"] = c.picks;
        EXPECT_EQ(run_main(), c.expected);
    }
}

// Picking Three asks the host to end the menu with 3 and is refused, so the menu goes on and Leave
// ends it. The earlier 3 must not survive as the answer.
TEST_F(MenuRunTest, AChoiceTheHostDidNotEndTheMenuWithIsNoChoice) {
    host_.delete_with_status_answer = KEL_TK_GENERAL_ERROR;
    host_.picks["Main"] = {"Three", "Leave"};
    EXPECT_EQ(run_main(), kNoChoice);
}

struct RefusalCase {
    const char* name;
    // A pointer to member lets a row say which of the host's answers is to be a refusal.
    kel_status MenuHost::*answer;
};

TEST_F(MenuRunTest, AMenuTheHostCannotSetUpIsNotRun) {
    const RefusalCase cases[] = {
        {"register", &MenuHost::register_answer},
        {"bind", &MenuHost::bind_answer},
        {"create", &MenuHost::create_answer},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh host per case: one refusal at a time, and a log that holds nothing but this run.
        MenuHost host;
        host.*c.answer = KEL_TK_GENERAL_ERROR;
        host.picks["Main"] = {"Three"};
        g_host = &host;
        EXPECT_EQ(run_main(), kNoChoice);
        // rfind with position 0 can match only at the start, so this asks whether the line begins
        // with "pick". Register and create lines are allowed.
        for (const std::string& line : host.log) EXPECT_EQ(line.rfind("pick", 0), std::string::npos) << line;
    }
}

// An inner menu ended by a choice does not make the outer one's exit a choice, nor the reverse.
int32_t g_inner = 0;
// An action that runs a whole menu while the outer one is still being processed. The inner answer
// goes out through g_inner, because the host ignores what an action returns.
int32_t run_inner(void*, int32_t) {
    g_inner = menu_run("Inner", "inner.mnu",
                       {{"Leave", menu_exit_action, nullptr, 0}, {"Two", menu_end_with_status, nullptr, 2}});
    return 1;
}

TEST_F(MenuRunTest, NestedMenusAnswerEachTheirOwn) {
    struct Case {
        std::vector<std::string> outer, inner;
        int32_t expected_outer, expected_inner;
    };
    // In the first case the inner menu answers 2 and the outer is then left; in the second the
    // inner is left and the outer answers 5. A choice remembered in one place for both menus would
    // leak from one to the other.
    const Case cases[] = {
        {{"Open", "Leave"}, {"Two"}, kNoChoice, 2},
        {{"Open", "Five"}, {"Leave"}, 5, kNoChoice},
    };
    for (const Case& c : cases) {
        host_.picks["Outer"] = c.outer;
        host_.picks["Inner"] = c.inner;
        // A value neither menu can answer with, so a run in which the inner menu never started
        // does not pass by chance.
        g_inner = -100;
        const int32_t outer = menu_run("Outer", "outer.mnu",
                                       {{"Open", run_inner, nullptr, 0},
                                        {"Leave", menu_exit_action, nullptr, 0},
                                        {"Five", menu_end_with_status, nullptr, 5}});
        EXPECT_EQ(outer, c.expected_outer);
        EXPECT_EQ(g_inner, c.expected_inner);
    }
}

// The first line relies on the file still being umsg.txt, which TearDown restores after each test
// of this fixture. The cut name keeps its first 31 units and so ends in "than_the_", without an
// extension.
TEST_F(MenuRunTest, MessagesNameTheAddinsMessageFile) {
    int32_t n = 4;
    show_message("USER Before");
    message_file_set(u"msg_sample.txt");
    show_message("USER After %0d", &n);
    // A name longer than the host's names is cut to 31 units.
    message_file_set(u"msg_a_name_far_longer_than_the_host_allows.txt");
    show_message("USER Cut");
    EXPECT_EQ(host_.log, (std::vector<std::string>{"message USER Before of umsg.txt with -1",
                                                   "message USER After %0d of msg_sample.txt with 4",
                                                   "message USER Cut of msg_a_name_far_longer_than_the_ with -1"}));
}

// A message or menu file the host cannot open is named on the log with the folder the host looked in,
// the language's folder when there is one: the file may well lie in another. Other refusals are the
// host's to tell.
TEST_F(MenuRunTest, AFileTheHostCannotOpenIsLoggedWithTheFolderItLookedIn) {
    struct Case {
        const char* name;
        const char* language_dir;  // null: none
        kel_status MenuHost::*answer;
        kel_status status;
        std::string log;
    };
    const Case cases[] = {
        {"menu file", nullptr, &MenuHost::register_answer, KEL_TK_CANT_OPEN,
         "menu_run: cannot open the menu file \"main.mnu\" of menu \"Main\" in the folder \"addin\\text\\menus\"\n"},
        {"menu file of a language", "german", &MenuHost::register_answer, KEL_TK_CANT_OPEN,
         "menu_run: cannot open the menu file \"main.mnu\" of menu \"Main\" in the folder "
         "\"addin\\text\\german\\menus\"\n"},
        {"menu refused otherwise", "german", &MenuHost::register_answer, KEL_TK_GENERAL_ERROR, ""},
        {"message file of a language", "german", &MenuHost::message_answer, KEL_TK_CANT_OPEN,
         "show_message: cannot open the message file \"msg_sample.txt\" in the folder \"addin\\text\\german\"\n"},
        {"message not in the file", "german", &MenuHost::message_answer, KEL_TK_MSG_NOT_FOUND, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Settles the directories again for each row, replacing those from SetUp. A language
        // folder goes directly below text, so the menus folder moves from addin\text\menus to
        // addin\text\german\menus.
        ASSERT_TRUE(startup_settle_directories(c.language_dir));
        MenuHost host;
        host.*c.answer = c.status;
        g_host = &host;
        message_file_set(u"msg_sample.txt");
        testing::internal::CaptureStdout();
        // The answer a row sets also tells which call to make: the register answer belongs to
        // menu_run, the message answer to show_message.
        const bool menu = c.answer == &MenuHost::register_answer;
        if (menu) {
            EXPECT_EQ(run_main(), kNoChoice);
        } else {
            // show_message hands the host's status to its caller, whereas menu_run above turns a
            // refusal into kNoChoice. For a menu file that cannot be opened, the log is therefore
            // where the cause can be seen.
            EXPECT_EQ(show_message("USER Hello"), c.status);
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.log);
    }
}

}  // namespace
