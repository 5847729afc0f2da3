/*
 * Plays scripted menu picks against the add-in and compares the lines that the session records for
 * menus and messages. Each script is a list of steps naming the open menu and the button to pick,
 * and the recorded lines are filtered by their first words and compared in order. A menu's last
 * button carries the menu's own name and leaves it with status -1, so a script has to climb back
 * out through Hole Table to end properly. The texts are compared to the letter, so a change of
 * wording or button order in the add-in's menus has to be made here too.
 */
#include <gtest/gtest.h>

#include "tests/holetable/run_addin.h"

namespace {

using addin::lines_starting;
using Lines = std::vector<std::string>;

// Visits every submenu once and leaves it straight away, so the opened and closed lines nest like
// the menus. A step must spell the button as the menu shows it: Hole Naming is left by "HOle
// Naming". Set Up and Create are both entered from Hole Table, which is recorded as opened only
// once because it stays open beneath them.
TEST(MenuTreeTest, EveryMenuOpensWithExactlyItsButtons) {
    auto s = addin::run(addin::scenario(R"(
        { "menu": "Hole Table", "pick": "Set Up" },
        { "menu": "List Setup", "pick": "Sort Setup" }, { "menu": "Sort Setup", "pick": "Sort Setup" },
        { "menu": "List Setup", "pick": "Param Column" }, { "menu": "List Cols", "pick": "List Cols" },
        { "menu": "List Setup", "pick": "Hole Naming" }, { "menu": "Hole Naming", "pick": "HOle Naming" },
        { "menu": "List Setup", "pick": "List Setup" },
        { "menu": "Hole Table", "pick": "Create" }, { "menu": "List Type", "pick": "List Type" },
        { "menu": "Hole Table", "pick": "Hole Table" })"));
    EXPECT_RAN_OK(s);
    EXPECT_EQ(s.handshake_result(), 0);
    EXPECT_EQ(lines_starting(s, "menu \"") ,
              (Lines{
                  R"(menu "Hole Table" opened: "Set Up" "Create" "Update" "Delete" "Export" "Hole Table")",
                  R"(menu "List Setup" opened: "Num Decimals" "Param Column" "Label Size" "Max Rows" "Hole Naming" "Sort Setup" "Keep Names" "Count Equal" "List Setup")",
                  R"(menu "Sort Setup" opened: "X" "Y" "Diameter" "Default" "Sort Setup")",
                  R"(menu "Sort Setup" closed, status -1)",
                  R"(menu "List Cols" opened: "Add" "Delete" "List" "List Cols")",
                  R"(menu "List Cols" closed, status -1)",
                  R"(menu "Hole Naming" opened: "Numerical" "Alphanum" "HOle Naming")",
                  R"(menu "Hole Naming" closed, status -1)",
                  R"(menu "List Setup" closed, status -1)",
                  R"(menu "List Type" opened: "Holes" "Datum Points" "Datum Axes" "List Type")",
                  R"(menu "List Type" closed, status -1)",
                  R"(menu "Hole Table" closed, status -1)",
              }));
}

// Picking a naming closes the menu by itself with the choice as status, 0 for Numerical and 1 for
// Alphanum, which sets it apart from the -1 of leaving without a choice.
TEST(MenuTreeTest, NamingChoicesShowTheirMessageAndCloseTheMenu) {
    struct Case {
        const char* button;
        const char* message;
        const char* closed;
    } cases[] = {
        {"Numerical",
         R"(message "USER Any further hole labels will be displayed in numerical format.": "Any further hole labels will be displayed in numerical format.")",
         R"(menu "Hole Naming" closed, status 0)"},
        {"Alphanum",
         R"(message "USER Any further hole lables will be displayed in alphanumeric format.": "Any further hole lables will be displayed in alphanumeric format.")",
         R"(menu "Hole Naming" closed, status 1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // There is no step that leaves Hole Naming: after the pick List Setup is the open menu
        // again, and an extra step would not fit.
        auto s = addin::run(addin::scenario(std::string(R"(
            { "menu": "Hole Table", "pick": "Set Up" }, { "menu": "List Setup", "pick": "Hole Naming" },
            { "menu": "Hole Naming", "pick": ")") + c.button + R"(" },
            { "menu": "List Setup", "pick": "List Setup" }, { "menu": "Hole Table", "pick": "Hole Table" })"));
        EXPECT_RAN_OK(s);
        EXPECT_EQ(lines_starting(s, "message "), Lines{c.message});
        auto closed = lines_starting(s, "menu \"Hole Naming\" closed");
        EXPECT_EQ(closed, Lines{c.closed});
    }
}

// Unlike the naming buttons, a sort button leaves its menu open, so four picks in a row work from
// one opening and each gives its own message in the order picked.
TEST(MenuTreeTest, SortChoicesShowTheirMessageAndKeepTheMenuOpen) {
    auto s = addin::run(addin::scenario(R"(
        { "menu": "Hole Table", "pick": "Set Up" }, { "menu": "List Setup", "pick": "Sort Setup" },
        { "menu": "Sort Setup", "pick": "X" }, { "menu": "Sort Setup", "pick": "Y" },
        { "menu": "Sort Setup", "pick": "Diameter" }, { "menu": "Sort Setup", "pick": "Default" },
        { "menu": "Sort Setup", "pick": "Sort Setup" },
        { "menu": "List Setup", "pick": "List Setup" }, { "menu": "Hole Table", "pick": "Hole Table" })"));
    EXPECT_RAN_OK(s);
    EXPECT_EQ(lines_starting(s, "message "),
              (Lines{
                  R"(message "USER All further tables will display holes in order of increasing X.": "All further tables will display holes in order of increasing X.")",
                  R"(message "USER All further tables will display holes in order of increasing Y.": "All further tables will display holes in order of increasing Y.")",
                  R"(message "USER All further tables will display holes in order of increasing diameter.": "All further tables will display holes in order of increasing diameter.")",
                  R"(message "USER All further tables will display holes using the default sorting protocol.": "All further tables will display holes using the default sorting protocol.")",
              }));
    // One closing line for four picks shows that only the menu's own button closed it.
    EXPECT_EQ(lines_starting(s, "menu \"Sort Setup\" closed").size(), 1u);
}

TEST(MenuTreeTest, LeavingListTypeEndsCreateWithoutAMessage) {
    auto s = addin::run(addin::scenario(R"(
        { "menu": "Hole Table", "pick": "Create" }, { "menu": "List Type", "pick": "List Type" },
        { "menu": "Hole Table", "pick": "Hole Table" })"));
    EXPECT_RAN_OK(s);
    // The prompt for the item type is the only message, so Create ends silently once the menu is
    // left with -1.
    EXPECT_EQ(lines_starting(s, "message "),
              Lines{R"(message "USER Select type of item to list": "Select type of item to list")"});
    EXPECT_EQ(lines_starting(s, "menu \"List Type\" closed"), Lines{R"(menu "List Type" closed, status -1)"});
}

// The closing status is the item type that Create goes on with: 911 for holes, 931 for datum
// points and 926 for datum axes. The same numbers are stored in a listing's record, so changing
// one would also affect drawings that already hold listings.
TEST(MenuTreeTest, ListTypeButtonsCloseWithTheirKind) {
    struct Case {
        const char* button;
        const char* closed;
    } cases[] = {
        {"Holes", R"(menu "List Type" closed, status 911)"},
        {"Datum Points", R"(menu "List Type" closed, status 931)"},
        {"Datum Axes", R"(menu "List Type" closed, status 926)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // The drawing has no views: Create stops at the first thing it needs of one.
        auto s = addin::run(addin::scenario(std::string(R"({ "menu": "Hole Table", "pick": "Create" }, { "menu": "List Type", "pick": ")") +
                              c.button + R"(" }, { "menu": "Hole Table", "pick": "Hole Table" })"));
        EXPECT_RAN_OK(s);
        // Only the closing line is compared; what Create reports when it stops is left open.
        EXPECT_EQ(lines_starting(s, "menu \"List Type\" closed"), Lines{c.closed});
    }
}

// The drawing has no listings, so Update, Delete and Export have nothing to work on. Each
// following step names Hole Table as the open menu, so a command that did not come back to it
// would fail the script.
TEST(MenuTreeTest, CommandsReturnToTheHoleTableMenu) {
    auto s = addin::run(addin::scenario(R"(
        { "menu": "Hole Table", "pick": "Update" }, { "menu": "Hole Table", "pick": "Delete" },
        { "menu": "Hole Table", "pick": "Export" }, { "menu": "Hole Table", "pick": "Hole Table" })"));
    EXPECT_RAN_OK(s);
}

// Steps are counted from 1. The first opens List Setup, so the second, which expects Hole Table,
// does not fit. The run must end as a script failure, and its error must name both the step and
// the menu that was really open.
TEST(MenuTreeTest, AScriptThatDoesNotFitNamesTheStep) {
    auto s = addin::run(addin::scenario(R"(
        { "menu": "Hole Table", "pick": "Set Up" }, { "menu": "Hole Table", "pick": "Create" })"));
    EXPECT_EQ(s.outcome(), kelmar::Outcome::script_failed);
    EXPECT_NE(s.error().find("step 2"), std::string::npos) << s.error();
    EXPECT_NE(s.error().find("List Setup"), std::string::npos) << s.error();
}

}  // namespace

namespace {

// Languages without a folder of their own find the US English files.
TEST(MenuTreeTest, EveryLanguageFindsTheAddInsFiles) {
    // The session is built directly here because the language is part of the handshake.
    for (int language : {0, 1, 6, 8, 12}) {
        SCOPED_TRACE(language);
        auto s = kelmar::Session::from_json(
            R"({ "drawing": { "name": "D" }, "handshake": { "language": )" + std::to_string(language) +
            R"( }, "script": [ { "menu": "Hole Table", "pick": "Create" }, { "menu": "List Type", "pick": "List Type" },
                               { "menu": "Hole Table", "pick": "Hole Table" } ] })");
        s.run(build_paths::holetable_addin());
        EXPECT_RAN_OK(s);
        // The prompt has to appear in full for each language number, which shows that the message
        // text was found and not just that the run ended well.
        EXPECT_EQ(addin::lines_starting(s, "message \"USER Select type"),
                  Lines{R"(message "USER Select type of item to list": "Select type of item to list")"});
    }
}

}  // namespace
