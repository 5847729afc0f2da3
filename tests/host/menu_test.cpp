// Menus as the add-in drives them: registration from the menu directory, actions bound by button
// name, nested processing, statuses, and the errors of each call; and scripts that do not fit.
#include <ostream>

#include "host/src/core/text_util.h"
#include "tests/host/host_test_util.h"

namespace {

using namespace hosttest;

// Runs menu calls against a host whose button picks come from a JSON script, then checks the
// returned codes, the menu status and the transcript. The fixture builds the host and writes the
// menu files; open registers, binds, creates and processes one menu; the bound actions run inside
// that processing and may open or delete menus themselves. An action gets no host among its
// parameters, so it reaches the host through this pointer, which start has to set before open or
// an action uses it.
HostUnderTest* g_t = nullptr;
std::string g_menu_dir;  // formed with backslashes, as an add-in forms it
// Written by the nested KelMenuProcess and global so that a test can read it after the outer open
// has returned.
int32_t g_sub_status = 0;

// Declared ahead because act_open_sub calls open, while open in turn binds act_open_sub.
int32_t open(const char* menu, const char* file, int32_t* status);

int32_t act_delete(void*, int32_t) { return g_t->call("KelMenuDelete"); }
// The integer bound to the button becomes the menu's status: open binds Seven with 7, so that pick
// closes the menu with status 7.
int32_t act_status(void*, int32_t value) { return g_t->call("KelMenuDeleteWithStatus", value); }
// The data word must point to an int32_t that is still alive when the button is picked. No menu is
// deleted here, so the menu stays open and the next script step picks in it again.
int32_t act_record(void* data, int32_t value) {
    *static_cast<int32_t*>(data) = value;
    return 1;
}
int32_t act_open_sub(void*, int32_t) {
    // A value no test expects, so a nested run that wrote no status would show up as 1234.
    g_sub_status = 1234;
    // Processes the whole sub menu before returning, which uses up the script steps for "Sub"
    // while the pick in "Main" is still being handled.
    open("Sub", "sub.mnu", &g_sub_status);
    return 1;
}

// Returns the code of KelMenuProcess alone; the codes of the calls before it are not passed on.
int32_t open(const char* menu, const char* file, int32_t* status) {
    int32_t id = 0;
    g_t->call("KelMenuFileRegister", menu, file, &id, g_menu_dir.c_str());
    KelMenubuttonAction exit_action = &act_delete;
    if (std::string(menu) == "Main") {
        // Static, so the address bound to "Note" stays valid after open has returned.
        static int32_t recorded = 0;
        g_t->call("KelMenubuttonActionSet", menu, "Note", &act_record, static_cast<void*>(&recorded), 5);
        g_t->call("KelMenubuttonActionSet", menu, "Sub", &act_open_sub, nullptr, 0);
    } else {
        g_t->call("KelMenubuttonActionSet", menu, "Seven", &act_status, nullptr, 7);
    }
    // The button that carries the menu's own name is the way out. Both menu files list one, "Main"
    // in Main and "Sub" in Sub.
    g_t->call("KelMenubuttonActionSet", menu, menu, exit_action, nullptr, 0);
    // Needs the id that registration stored; an id that does not match is answered with
    // KEL_TK_BAD_INPUTS.
    g_t->call("KelMenuCreate", 0, menu, id);
    return g_t->call("KelMenuProcess", menu, status);
}

class Menus : public ::testing::Test {
protected:
    // Each test calls this first, since the host takes its script when it is built. One menu file
    // ends its lines with LF and the other with CRLF, so both endings get read.
    void start(const json& script) {
        t_ = std::make_unique<HostUnderTest>(json::object(), script);
        g_t = t_.get();
        dir_.write("text/menus/main.mnu", "# main\nMENU Main\nBUTTON Note\nBUTTON Sub\nBUTTON Main\n");
        dir_.write("text/menus/sub.mnu", "MENU Sub\r\nBUTTON Seven\r\nBUTTON Sub\r\n");
        g_menu_dir = dir_.path() + "\\text\\menus";
    }
    // Runs before the fixture's members are destroyed, so the global never points to a dead host.
    void TearDown() override { g_t = nullptr; }

    // Declared before the host and therefore destroyed after it: the folder outlives the host that
    // reads from it.
    TempDir dir_;
    std::unique_ptr<HostUnderTest> t_;
};

TEST_F(Menus, NestedMenuEndsBeforeItsParentActionReturns) {
    // One step per pick, in the order the host asks. The sub menu is opened twice, left once
    // through "Seven" and once through its own exit button.
    start(json::array({{{"menu", "Main"}, {"pick", "Sub"}},
                       {{"menu", "Sub"}, {"pick", "Seven"}},
                       {{"menu", "Main"}, {"pick", "Sub"}},
                       {{"menu", "Sub"}, {"pick", "Sub"}},
                       {{"menu", "Main"}, {"pick", "Main"}}}));
    int32_t status = 99;
    EXPECT_EQ(open("Main", "main.mnu", &status), KEL_TK_NO_ERROR);
    EXPECT_EQ(status, -1) << "a plain KelMenuDelete hands back -1";
    // Holds the second nested run only. The 7 of the first run was overwritten and can be seen
    // only in the transcript.
    EXPECT_EQ(g_sub_status, -1);
    // Each close of "Sub" comes before the next pick in "Main", because the nested processing ends
    // inside the parent's action.
    std::vector<std::string> expected = {
        R"(menu "Main" opened: "Note" "Sub" "Main")",
        R"(pick "Main" > "Sub")",
        R"(menu "Sub" opened: "Seven" "Sub")",
        R"(pick "Sub" > "Seven")",
        R"(menu "Sub" closed, status 7)",
        R"(pick "Main" > "Sub")",
        R"(menu "Sub" opened: "Seven" "Sub")",
        R"(pick "Sub" > "Sub")",
        R"(menu "Sub" closed, status -1)",
        R"(pick "Main" > "Main")",
        R"(menu "Main" closed, status -1)",
    };
    EXPECT_EQ(t_->transcript(), expected);
    EXPECT_FALSE(t_->host().aborting());
}

TEST_F(Menus, ActionReceivesItsDataAndInteger) {
    start(json::array({{{"menu", "Main"}, {"pick", "Note"}}, {{"menu", "Main"}, {"pick", "Main"}}}));
    int32_t id = 0, recorded = 0, status = 0;
    // Spelled out instead of calling open, which would bind "Note" to its own variable with the
    // integer 5.
    g_t->call("KelMenuFileRegister", "Main", "main.mnu", &id, g_menu_dir.c_str());
    // The 42 comes in as the action's integer and is stored through its data pointer, so the one
    // check on recorded covers both.
    EXPECT_EQ(g_t->call("KelMenubuttonActionSet", "Main", "Note", &act_record, static_cast<void*>(&recorded), 42),
              KEL_TK_NO_ERROR);
    g_t->call("KelMenubuttonActionSet", "Main", "Main", &act_delete, nullptr, 0);
    ASSERT_EQ(g_t->call("KelMenuCreate", 0, "Main", id), KEL_TK_NO_ERROR);
    EXPECT_EQ(g_t->call("KelMenuProcess", "Main", &status), KEL_TK_NO_ERROR);
    EXPECT_EQ(recorded, 42);
}

TEST_F(Menus, RefusedCallsAnswerHonestStatuses) {
    // An empty script is enough, because the only KelMenuProcess call is refused before a pick is
    // needed.
    start(json::array());
    dir_.write("text/menus/bad.mnu", "BUTTON Early\nMENU Bad\n");
    dir_.write("text/menus/other.mnu", "MENU Other\nBUTTON A\n");
    int32_t id = 0;
    // Later rows rely on this registration: with "Main" known, "Nope" fails for its button and id
    // + 100 for its id.
    ASSERT_EQ(g_t->call("KelMenuFileRegister", "Main", "main.mnu", &id, g_menu_dir.c_str()), KEL_TK_NO_ERROR);
    struct Case {
        const char* what;
        int32_t status;
        int32_t expected;
    };
    // The calls run while the table is being filled, in row order as braces guarantee, and the
    // loop below only compares. Moving a row changes the host state that the later rows meet.
    Case cases[] = {
        {"missing file", g_t->call("KelMenuFileRegister", "Gone", "gone.mnu", &id, g_menu_dir.c_str()),
         KEL_TK_CANT_OPEN},
        {"malformed file", g_t->call("KelMenuFileRegister", "Bad", "bad.mnu", &id, g_menu_dir.c_str()),
         KEL_TK_INVALID_FILE},
        {"file of another menu", g_t->call("KelMenuFileRegister", "Main", "other.mnu", &id, g_menu_dir.c_str()),
         KEL_TK_E_NOT_FOUND},
        {"unknown button", g_t->call("KelMenubuttonActionSet", "Main", "Nope", &act_delete, nullptr, 0),
         KEL_TK_E_NOT_FOUND},
        {"unregistered menu", g_t->call("KelMenubuttonActionSet", "Nope", "Note", &act_delete, nullptr, 0),
         KEL_TK_E_NOT_FOUND},
        {"create unregistered", g_t->call("KelMenuCreate", 0, "Nope", 1), KEL_TK_E_NOT_FOUND},
        {"create with a stale id", g_t->call("KelMenuCreate", 0, "Main", id + 100), KEL_TK_BAD_INPUTS},
        {"process before create", g_t->call("KelMenuProcess", "Main", &id), KEL_TK_E_NOT_FOUND},
        {"delete with no menu", g_t->call("KelMenuDelete"), KEL_TK_E_NOT_FOUND},
        {"delete with status, no menu", g_t->call("KelMenuDeleteWithStatus", 3), KEL_TK_E_NOT_FOUND},
    };
    for (const Case& c : cases) EXPECT_EQ(c.status, c.expected) << c.what;
    EXPECT_TRUE(t_->transcript_has(R"(error KelMenubuttonActionSet: menu "Main" has no button "Nope")"));
    EXPECT_TRUE(t_->transcript_has(R"(menu file "other.mnu" defines "Other", not "Main")"));
    EXPECT_TRUE(t_->transcript_has("error KelMenuFileRegister: cannot read the menu file \"gone.mnu\" in the folder " +
                                   kel::host::in_quotes(g_menu_dir) + " (KEL_TK_CANT_OPEN)"));
    EXPECT_FALSE(t_->host().aborting()) << "no script step was asked for";
}

TEST_F(Menus, CreatedMenuDeletedBeforeProcessingGoesAtOnce) {
    start(json::array());
    int32_t id = 0, status = 0;
    g_t->call("KelMenuFileRegister", "Main", "main.mnu", &id, g_menu_dir.c_str());
    // A created menu counts as open even though it is never processed, so a second create is
    // refused as in use and KelMenuDelete has something to remove.
    ASSERT_EQ(g_t->call("KelMenuCreate", 0, "Main", id), KEL_TK_NO_ERROR);
    EXPECT_EQ(g_t->call("KelMenuCreate", 0, "Main", id), KEL_TK_E_IN_USE);
    EXPECT_EQ(g_t->call("KelMenuDelete"), KEL_TK_NO_ERROR);
    EXPECT_EQ(g_t->call("KelMenuProcess", "Main", &status), KEL_TK_E_NOT_FOUND);
}

// The first delete takes the menu whose action is running, the second the menu below it. The
// second code is handed back as the action's result.
int32_t act_delete_twice(void*, int32_t) {
    g_t->call("KelMenuDelete");
    return g_t->call("KelMenuDelete");
}

TEST_F(Menus, SecondDeleteInAnActionEndsTheMenuBelow) {
    start(json::array({{{"menu", "Sub"}, {"pick", "Seven"}}}));
    int32_t main_id = 0, sub_id = 0, status = 0;
    g_t->call("KelMenuFileRegister", "Main", "main.mnu", &main_id, g_menu_dir.c_str());
    g_t->call("KelMenuFileRegister", "Sub", "sub.mnu", &sub_id, g_menu_dir.c_str());
    g_t->call("KelMenubuttonActionSet", "Sub", "Seven", &act_delete_twice, nullptr, 0);
    // The order of creation decides which menu lies below: "Main" is created first, so the second
    // delete reaches it.
    ASSERT_EQ(g_t->call("KelMenuCreate", 0, "Main", main_id), KEL_TK_NO_ERROR);
    ASSERT_EQ(g_t->call("KelMenuCreate", 0, "Sub", sub_id), KEL_TK_NO_ERROR);
    EXPECT_EQ(g_t->call("KelMenuProcess", "Sub", &status), KEL_TK_NO_ERROR);
    EXPECT_EQ(status, -1);
    EXPECT_TRUE(t_->host().open_menus.empty());
    // "Main" was removed from within the action of "Sub", so there is nothing left to process.
    EXPECT_EQ(g_t->call("KelMenuProcess", "Main", &status), KEL_TK_E_NOT_FOUND);
    EXPECT_TRUE(t_->transcript_has(R"(menu "Main" closed)"));
}

// The name becomes part of the test name, so it must be unique and free of blanks and punctuation.
// The error is the whole expected text, without the "script error: " that the transcript puts in
// front.
struct Mismatch {
    const char* name;
    json script;
    std::string error;
};
// Printed by name: GoogleTest would otherwise dump the record's bytes, padding included.
void PrintTo(const Mismatch& m, std::ostream* os) { *os << m.name; }

class MenuScripts : public Menus, public ::testing::WithParamInterface<Mismatch> {};

TEST_P(MenuScripts, ScriptThatDoesNotFitFailsNamingTheStep) {
    start(GetParam().script);
    int32_t status = 0;
    open("Main", "main.mnu", &status);
    // Has to follow open, since only here does the host learn that no more picks will be asked
    // for. In LeftOver, step 1 closes "Main" normally and step 2 is reported by this call.
    t_->host().finish_script();
    EXPECT_EQ(t_->host().script_failure(), GetParam().error);
    EXPECT_TRUE(t_->transcript_has("script error: " + GetParam().error));
    // Holds for every case: LeftOver leaves through a plain delete, and the others have their
    // menus closed by the failure.
    EXPECT_EQ(status, -1);
    EXPECT_TRUE(t_->host().open_menus.empty()) << "every menu was closed on the way out";
}

// Steps are counted from 1. In WrongMenu, step 1 opens "Sub", so step 2, meant for "Main", arrives
// while "Sub" is waiting.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuScripts,
    ::testing::Values(
        Mismatch{"WrongMenu",
                 json::array({{{"menu", "Main"}, {"pick", "Sub"}}, {{"menu", "Main"}, {"pick", "Main"}}}),
                 R"(script step 2 ({"menu":"Main","pick":"Main"}): the add-in waits for a pick in menu "Sub", not in menu "Main")"},
        Mismatch{"MissingButton", json::array({{{"menu", "Main"}, {"pick", "Exit"}}}),
                 R"(script step 1 ({"menu":"Main","pick":"Exit"}): menu "Main" has no button "Exit")"},
        Mismatch{"AnswerWherePickIsDue", json::array({{{"answer", 4}}}),
                 R"(script step 1 ({"answer":4}): the add-in waits for a pick in menu "Main")"},
        Mismatch{"ScriptEndsInSubMenu", json::array({{{"menu", "Main"}, {"pick", "Sub"}}}),
                 R"(script ended after 1 steps: the add-in waits for a pick in menu "Sub")"},
        Mismatch{"LeftOver",
                 json::array({{{"menu", "Main"}, {"pick", "Main"}}, {{"menu", "Main"}, {"pick", "Note"}}}),
                 R"(script step 2 ({"menu":"Main","pick":"Note"}): left over: the add-in has returned)"}),
    [](const ::testing::TestParamInfo<Mismatch>& info) { return info.param.name; });

}  // namespace
