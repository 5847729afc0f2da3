/*
 * Plays scripted visits to the add-in's Set Up menu in the host emulator and checks which settings
 * end up in the drawing and what the user was shown. A test builds its script with set_up, may
 * start from a drawing made by drawing_with, and reads the result with slot_value or from the
 * transcript. Settings live in two text slots: "DSN" holds six numbers, of which the last five are
 * decimals, label height, maximum rows, hole naming and sort order, and "DSP" holds parameter
 * names, each closed by a blank. Passing one run's drawing to the next is how saving and loading
 * is tested.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/holetable/run_addin.h"

namespace {

using addin::lines_starting;
using json = nlohmann::json;
using Lines = std::vector<std::string>;

// Opens Set Up, plays the steps inside "List Setup", leaves both menus.
std::string set_up(const std::string& steps) {
    // The comma is added only when there are steps, since an empty script part followed by a comma
    // would not parse. Callers therefore pass steps without a trailing comma.
    std::string inner = steps.empty() ? "" : steps + ",";
    // Picking the entry that bears the menu's own title leaves that menu, so the last two picks
    // close List Setup and then Hole Table.
    return addin::scenario(R"({ "menu": "Hole Table", "pick": "Set Up" },)" + inner +
                    R"({ "menu": "List Setup", "pick": "List Setup" }, { "menu": "Hole Table", "pick": "Hole Table" })");
}

// The value of a slot of the drawing's "HOLETABLE" class (in any letter case), or null.
json slot_value(const kelmar::Session& s, const std::string& slot) {
    json drawing = json::parse(s.drawing_json());
    for (const auto& model : drawing["models"]) {
        // The model is const here, and reading a missing key of a const json object with [] is not
        // allowed, so models without stored data are skipped first.
        if (!model.contains("extdata")) continue;
        // Classes are searched in stored order and the first slot of the given name is returned,
        // whatever its class is called. A test with two classes in the drawing has to look at them
        // one by one.
        for (const auto& cls : model["extdata"]) {
            for (const auto& sl : cls["slots"])
                if (sl["name"] == slot) return sl["value"];
        }
    }
    // Null equals no text, so a slot that was never stored fails a comparison even with "".
    return nullptr;
}

// A drawing whose class and settings were stored before: by other software in lower case, or with
// texts that this add-in never writes.
// A stored value is a text, or a json object {"type": T, "value": V} for a slot of another type.
std::string drawing_with(const std::string& cls, const json& dsn, const json& dsp) {
    auto slot = [](const char* name, int id, const json& v) {
        // A plain value becomes a slot of type 3, a text. An object brings its own type, which is
        // how a test stores a number where a text belongs.
        json typed = v.is_object() ? v : json{{"type", 3}, {"value", v}};
        return json{{"name", name}, {"id", id}, {"type", typed["type"]}, {"value", typed["value"]}};
    };
    // The json library turns a braced list of pairs that start with a string into an object, so
    // the extra pair of braces around the model, the class and the slots is what makes them
    // arrays. The next slot id is 3 because 1 and 2 are taken.
    json d = {{"kelmar_drawing", 1},
              {"current", "PLATE_DRW"},
              {"models",
               {{{"name", "PLATE_DRW"},
                 {"type", "drawing"},
                 {"views", json::array()},
                 {"next_view_id", 1},
                 {"extdata",
                  {{{"class", cls},
                    {"next_slot_id", 3},
                    {"slots",
                     {slot("DSN", 1, dsn), slot("DSP", 2, dsp)}}}}}}}}};
    return d.dump();
}

TEST(SetUpTest, FreshDrawingStoresTheDefaults) {
    auto s = addin::run(set_up(""));
    EXPECT_RAN_OK(s);
    // The defaults are 3 decimals, a height of -1 for the drawing's own, -1 for no row limit,
    // alphanumeric naming (1) and sort order -1. Opening and leaving Set Up is enough to store
    // them.
    EXPECT_EQ(slot_value(s, "DSN"), "0 3 -1.000000 -1 1 -1");
    EXPECT_EQ(slot_value(s, "DSP"), "");
}

TEST(SetUpTest, EverySettingIsStoredAndReadBackAfterSaveAndLoad) {
    // Choosing a hole naming closes its menu by itself, while Sort Setup and List Cols stay open
    // until their title is picked.
    auto first = addin::run(set_up(R"(
        { "menu": "List Setup", "pick": "Num Decimals" }, { "answer": 5 },
        { "menu": "List Setup", "pick": "Label Size" }, { "answer": 2.5 },
        { "menu": "List Setup", "pick": "Max Rows" }, { "answer": 20 },
        { "menu": "List Setup", "pick": "Hole Naming" }, { "menu": "Hole Naming", "pick": "Numerical" },
        { "menu": "List Setup", "pick": "Sort Setup" }, { "menu": "Sort Setup", "pick": "Y" },
        { "menu": "Sort Setup", "pick": "Sort Setup" },
        { "menu": "List Setup", "pick": "Param Column" },
        { "menu": "List Cols", "pick": "Add" }, { "answer": "dia_2x" },
        { "menu": "List Cols", "pick": "Add" }, { "answer": "Depth" },
        { "menu": "List Cols", "pick": "List Cols" })"));
    EXPECT_RAN_OK(first);
    EXPECT_EQ(slot_value(first, "DSN"), "0 5 2.500000 20 0 1");
    // Names are stored in upper case whatever was typed, and the last one has its closing blank
    // too.
    EXPECT_EQ(slot_value(first, "DSP"), "DIA_2X DEPTH ");

    // The next Set Up, on the drawing as saved, offers the stored values and keeps them.
    auto second = addin::run(set_up(R"(
        { "menu": "List Setup", "pick": "Num Decimals" }, { "answer": null },
        { "menu": "List Setup", "pick": "Label Size" }, { "answer": null },
        { "menu": "List Setup", "pick": "Max Rows" }, { "answer": null },
        { "menu": "List Setup", "pick": "Param Column" }, { "menu": "List Cols", "pick": "List" },
        { "menu": "List Cols", "pick": "List Cols" })"),
                      first.drawing_json());
    EXPECT_RAN_OK(second);
    // A null answer takes the offered default, so the prompt's text shows what was read from the
    // drawing: 5 decimals here, not the built-in 3.
    EXPECT_EQ(lines_starting(second, "message \"USER Number"),
              Lines{R"(message "USER Number of decimal places : |||%0d": "Number of decimal places : " default "5")"});
    EXPECT_EQ(lines_starting(second, "message \"USER Text height"),
              Lines{R"(message "USER Text height for hole labels in drawing units (< 0 = drawing default) : |||%0(5.3)f": "Text height for hole labels in drawing units (< 0 = drawing default) : " default "2.500")"});
    EXPECT_EQ(lines_starting(second, "message \"USER Maximum"),
              Lines{R"(message "USER Maximum number of table rows (0 = no maximum) : |||%0d": "Maximum number of table rows (0 = no maximum) : " default "20")"});
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // the macro's arguments.
    EXPECT_EQ(lines_starting(second, "info "),
              (Lines{R"(info "param.txt" | Parameters set for columns in hole listing..)",
                     R"(info "param.txt" |     DIA_2X)", R"(info "param.txt" |     DEPTH)"}));
    EXPECT_EQ(slot_value(second, "DSN"), "0 5 2.500000 20 0 1");
    EXPECT_EQ(slot_value(second, "DSP"), "DIA_2X DEPTH ");
}

TEST(SetUpTest, ReadsThatGiveNoValueChangeNothing) {
    // Out of range is refused by the host, which asks again; no value and quit leave the field.
    auto s = addin::run(set_up(R"(
        { "menu": "List Setup", "pick": "Num Decimals" }, { "answer": 11 }, { "answer": -1 }, { "answer": null },
        { "menu": "List Setup", "pick": "Label Size" }, { "answer": 100.5 }, { "answer": -100.5 }, { "quit": true },
        { "menu": "List Setup", "pick": "Max Rows" }, { "answer": 10000 }, { "quit": true },
        { "menu": "List Setup", "pick": "Param Column" },
        { "menu": "List Cols", "pick": "Add" }, { "quit": true },
        { "menu": "List Cols", "pick": "List Cols" })"));
    EXPECT_RAN_OK(s);
    // One line for one refusal: the prompt came back after 11 and went on to the next answer,
    // instead of ending or taking the value.
    EXPECT_EQ(lines_starting(s, "prompt integer [0, 10]: answer 11 refused").size(), 1u);
    EXPECT_EQ(lines_starting(s, "prompt number [-100, 100]: answer -100.5 refused").size(), 1u);
    EXPECT_EQ(slot_value(s, "DSN"), "0 3 -1.000000 -1 1 -1");
    EXPECT_EQ(slot_value(s, "DSP"), "");
}

// For the label size, 0, negative values and 1e-10 are all stored as -1, the drawing's default.
// 1e-9 is kept as a height but prints as 0.000000 with six decimals. For the rows 0 becomes -1,
// while 0 decimals is a value of its own.
TEST(SetUpTest, StoredReplacementsOfZeroAndSmallValues) {
    struct Case {
        const char* button;
        const char* answer;
        const char* stored;
    } cases[] = {
        {"Max Rows", "0", "0 3 -1.000000 -1 1 -1"},     {"Max Rows", "9999", "0 3 -1.000000 9999 1 -1"},
        {"Label Size", "0", "0 3 -1.000000 -1 1 -1"},   {"Label Size", "1e-10", "0 3 -1.000000 -1 1 -1"},
        {"Label Size", "-5", "0 3 -1.000000 -1 1 -1"},  {"Label Size", "0.125", "0 3 0.125000 -1 1 -1"},
        {"Label Size", "-100", "0 3 -1.000000 -1 1 -1"}, {"Label Size", "100", "0 3 100.000000 -1 1 -1"},
        // Kept as entered; the stored text has no room for it.
        {"Label Size", "1e-9", "0 3 0.000000 -1 1 -1"},
        {"Num Decimals", "0", "0 0 -1.000000 -1 1 -1"}, {"Num Decimals", "10", "0 10 -1.000000 -1 1 -1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + c.answer);
        // The answer is put in quotes, so it reaches the emulator as a JSON string even when it is
        // a number.
        auto s = addin::run(set_up(std::string(R"({ "menu": "List Setup", "pick": ")") + c.button + R"(" }, { "answer": ")" +
                            c.answer + R"(" })"));
        EXPECT_RAN_OK(s);
        EXPECT_EQ(slot_value(s, "DSN"), c.stored);
    }
}

TEST(SetUpTest, MaxRowsOfZeroIsOfferedAsMinusOneNextTime) {
    auto s = addin::run(set_up(R"(
        { "menu": "List Setup", "pick": "Max Rows" }, { "answer": 0 },
        { "menu": "List Setup", "pick": "Max Rows" }, { "answer": null })"));
    EXPECT_RAN_OK(s);
    auto prompts = lines_starting(s, "message \"USER Maximum");
    ASSERT_EQ(prompts.size(), 2u);
    // The 0 is replaced as soon as it is entered, not when the settings are stored: the second
    // prompt of the same visit already offers -1.
    EXPECT_NE(prompts[1].find(R"(default "-1")"), std::string::npos) << prompts[1];
}

// Hosts may hand back any status, or none, for a menu ended by a plain KelMenuDelete.
TEST(SetUpTest, HoleNamingExitKeepsTheChoiceWhateverTheHostAnswers) {
    struct Case {
        json host_answer;
        const char* stored;
        const char* pick;
        const char* expected;
    } cases[] = {
        {-1, "0 3 -1.000000 -1 0 -1", "HOle Naming", "0 3 -1.000000 -1 0 -1"},
        {-1, "0 3 -1.000000 -1 1 -1", "HOle Naming", "0 3 -1.000000 -1 1 -1"},
        {0, "0 3 -1.000000 -1 0 -1", "HOle Naming", "0 3 -1.000000 -1 0 -1"},
        {0, "0 3 -1.000000 -1 1 -1", "HOle Naming", "0 3 -1.000000 -1 1 -1"},
        {1, "0 3 -1.000000 -1 0 -1", "HOle Naming", "0 3 -1.000000 -1 0 -1"},
        {"keep", "0 3 -1.000000 -1 0 -1", "HOle Naming", "0 3 -1.000000 -1 0 -1"},
        {"keep", "0 3 -1.000000 -1 1 -1", "HOle Naming", "0 3 -1.000000 -1 1 -1"},
        {0, "0 3 -1.000000 -1 1 -1", "Numerical", "0 3 -1.000000 -1 0 -1"},
        {"keep", "0 3 -1.000000 -1 0 -1", "Alphanum", "0 3 -1.000000 -1 1 -1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host_answer.dump() + " " + c.stored + " " + c.pick);
        json sc = json::parse(set_up(std::string(R"({ "menu": "List Setup", "pick": "Hole Naming" },
                                                     { "menu": "Hole Naming", "pick": ")") + c.pick + R"(" })"));
        // The status is tried at values that are also naming codes. With a host answer of 0 and a
        // stored naming of 1, taking the status for a choice would switch the drawing to numerical
        // names.
        sc["options"]["menu_delete_status"] = c.host_answer;
        auto s = addin::run(sc.dump(), drawing_with("HOLETABLE", c.stored, ""));
        EXPECT_RAN_OK(s);
        EXPECT_EQ(slot_value(s, "DSN"), c.expected);
        // The "Any further" message follows a real choice only; leaving by the title shows none.
        // The pick is made a std::string so that its text is compared and not its address.
        EXPECT_EQ(lines_starting(s, "message \"USER Any further").size(), std::string(c.pick) == "HOle Naming" ? 0u : 1u);
    }
}

TEST(SetUpTest, ParameterColumns) {
    std::string add = R"({ "menu": "List Cols", "pick": "Add" }, )";
    // "a" is added twice on purpose, because duplicates are allowed and count towards the limit of
    // five. No answer follows the sixth Add, since it is refused before a name is asked for.
    auto s = addin::run(set_up(R"({ "menu": "List Setup", "pick": "Param Column" },)" + add + R"({ "answer": "a" },)" + add +
                        R"({ "answer": "b" },)" + add + R"({ "answer": "a" },)" + add + R"({ "answer": "c" },)" + add +
                        R"({ "answer": "hole_dia_z" },)" + add +
                        R"({ "menu": "List Cols", "pick": "Delete" }, { "choose": "A" },
                           { "menu": "List Cols", "pick": "Delete" }, { "cancel": true },
                           { "menu": "List Cols", "pick": "List Cols" })"));
    EXPECT_RAN_OK(s);
    // The sixth Add is refused; Delete of a name held twice removes the first; a cancel removes none.
    EXPECT_EQ(lines_starting(s, "message \"USER Aleady"),
              Lines{R"m(message "USER Aleady specified maximum no. of parameters (%0d)": "Aleady specified maximum no. of parameters (5)")m"});
    // The second list lacks the first "A", so a deletion takes effect at once and the remaining
    // names keep their order.
    EXPECT_EQ(lines_starting(s, "choose "),
              (Lines{R"(choose "Params" from "A" "B" "A" "C" "HOLE_DIA_Z": "A")",
                     R"(choose "Params" from "B" "A" "C" "HOLE_DIA_Z": cancelled)"}));
    EXPECT_EQ(slot_value(s, "DSP"), "B A C HOLE_DIA_Z ");
}

TEST(SetUpTest, ParameterColumnsWhenThereAreNone) {
    auto s = addin::run(set_up(R"(
        { "menu": "List Setup", "pick": "Param Column" },
        { "menu": "List Cols", "pick": "Delete" }, { "menu": "List Cols", "pick": "List" },
        { "menu": "List Cols", "pick": "List Cols" })"));
    EXPECT_RAN_OK(s);
    // Exactly one message is expected: Delete reports that there are no names, whereas List just
    // writes its heading with nothing below it.
    EXPECT_EQ(lines_starting(s, "message \"USER No"),
              Lines{R"(message "USER No parameters set": "No parameters set")"});
    EXPECT_EQ(lines_starting(s, "info "), Lines{R"(info "param.txt" | Parameters set for columns in hole listing..)"});
}

// A blank that ends no name in a stored name text gives no name: an empty one could neither head a
// column nor be offered (the host's list of choices ends at an empty string). Set Up and the tables
// read the text alike, and Set Up stores it back without the stray blanks.
TEST(SetUpTest, StrayBlanksInStoredNamesGiveNoNames) {
    struct Case {
        const char* what;
        const char* dsp;
        std::string steps;
        Lines shown;  // choices and the message of no names
        const char* stored;
    } cases[] = {
        {"an empty name before another", " A ", R"({ "choose": "A" },)",
         {R"(choose "Params" from "A": "A")"}, ""},
        {"empty names only", "  ", "", {R"(message "USER No parameters set": "No parameters set")"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The answer to the choice comes from the case, since the host asks only when there is a
        // name to offer. Two blanks give no name, so that case has no such step.
        auto s = addin::run(set_up(R"({ "menu": "List Setup", "pick": "Param Column" },
                               { "menu": "List Cols", "pick": "Delete" },)" + c.steps +
                            R"({ "menu": "List Cols", "pick": "List Cols" })"),
                     drawing_with("HOLETABLE", "0 3 -1.000000 -1 1 -1", c.dsp));
        EXPECT_RAN_OK(s);
        Lines shown = lines_starting(s, "choose ");
        for (const auto& line : lines_starting(s, "message \"USER No")) shown.push_back(line);
        EXPECT_EQ(shown, c.shown);
        // Both end up empty for different reasons: " A " loses its only name to Delete, while two
        // blanks never held one.
        EXPECT_EQ(slot_value(s, "DSP"), c.stored);
    }
}

TEST(SetUpTest, ClassFoundWithoutRegardToCaseAndOnlyByItsWholeName) {
    struct Case {
        const char* cls;
        bool is_ours;
    } cases[] = {{"holetable", true}, {"HoleTable", true}, {"HOLETAB", false}, {"HOLETABLES", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls);
        auto s = addin::run(set_up(R"({ "menu": "List Setup", "pick": "Num Decimals" }, { "answer": null })"),
                     drawing_with(c.cls, "0 7 1.500000 12 0 2", "A B "));
        EXPECT_RAN_OK(s);
        // The stored text says 7 decimals and the default is 3, so the number offered tells
        // whether the class was recognised.
        std::string offered = c.is_ours ? "7" : "3";
        EXPECT_EQ(lines_starting(s, "message \"USER Number"),
                  Lines{R"(message "USER Number of decimal places : |||%0d": "Number of decimal places : " default ")" +
                        offered + "\""});
        json classes = json::parse(s.drawing_json())["models"][0]["extdata"];
        // A recognised class is used again under the spelling it already has. Otherwise a second
        // class is added after the foreign one, which makes two.
        ASSERT_EQ(classes.size(), c.is_ours ? 1u : 2u);
        EXPECT_EQ(classes[0]["class"], c.cls);
        // Another class is left as it was.
        EXPECT_EQ(classes[0]["slots"][0]["value"], "0 7 1.500000 12 0 2");
        if (!c.is_ours) {
            EXPECT_EQ(classes[1]["class"], "HOLETABLE");
        }
    }
}

TEST(SetUpTest, StoredTextsAreReadSafely) {
    // Forty characters are cut to the first 31 and the other nine are dropped. They do not become
    // a name of their own, and "B" after them is still read.
    std::string long_name(40, 'N');
    struct Case {
        const char* what;
        std::string dsn;
        std::string dsp;
        std::string stored_dsn;
        std::string stored_dsp;
    } cases[] = {
        {"parameter text without its final blank loses the last name", "0 3 -1.0 -1 1 -1", "A B", "0 3 -1.000000 -1 1 -1", "A "},
        {"fields out of their ranges take their defaults", "0 4000000 5000.0 -7 9 12", "", "0 3 -1.000000 -1 1 -1", ""},
        {"12 decimals take the default alone", "0 12 2.5 5 0 2", "", "0 3 2.500000 5 0 2", ""},
        {"a label size of 500 takes the default alone", "0 4 500.0 5 0 2", "", "0 4 -1.000000 5 0 2", ""},
        {"a number past 32 bits leaves every default", "0 99999999999 1.0 5 0 0", "", "0 3 -1.000000 -1 1 -1", ""},
        {"fewer than six fields leave every default", "0 5 2.0", "", "0 3 -1.000000 -1 1 -1", ""},
        {"a name longer than 31 characters is cut", "0 3 -1.0 -1 1 -1", long_name + " B ", "0 3 -1.000000 -1 1 -1",
         std::string(31, 'N') + " B "},
        {"names past five are dropped", "0 3 -1.0 -1 1 -1", "A B C D E F G ", "0 3 -1.000000 -1 1 -1", "A B C D E "},
        {"a not-a-number height takes the default", "0 3 nan -1 1 -1", "", "0 3 -1.000000 -1 1 -1", ""},
        {"a height kept as 0.000000 is written back as it was", "0 3 0.000000 -1 1 -1", "", "0 3 0.000000 -1 1 -1", ""},
    };
    // Each field is checked alone: 12 decimals fall back to 3 while the 2.5, 5, 0 and 2 beside
    // them stay. A text that cannot be read as six numbers is different, as then no field is
    // taken, not even those before the bad one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // With no steps, Set Up reads the texts and stores them again, so the stored result shows
        // exactly what was understood. "A B" comes back as "A " because a name counts only once
        // its blank has been read.
        auto s = addin::run(set_up(""), drawing_with("HOLETABLE", c.dsn, c.dsp));
        EXPECT_RAN_OK(s);
        EXPECT_EQ(slot_value(s, "DSN"), c.stored_dsn);
        EXPECT_EQ(slot_value(s, "DSP"), c.stored_dsp);
    }
}

}  // namespace

namespace {

// Slots damaged by other software, or handed back by a host without a terminator: a slot of another
// type reads as absent, and no read goes past the size the host reports.
TEST(SetUpTest, StoredSlotsOfAnotherTypeOrWithoutTerminatorAreReadSafely) {
    // Types 1 and 2 are an integer and a double, set against the 3 that drawing_with uses for
    // texts.
    const json int_value = {{"type", 1}, {"value", 7}};
    const json double_value = {{"type", 2}, {"value", 2.5}};
    struct Case {
        const char* what;
        json dsn;
        json dsp;
        bool terminated;
        const char* stored_dsn;
        const char* stored_dsp;
    } cases[] = {
        // Without settings the names are not read either: the drawing has no stored defaults.
        {"settings as an integer", int_value, "A ", true, "0 3 -1.000000 -1 1 -1", ""},
        {"settings as a double", double_value, "A ", true, "0 3 -1.000000 -1 1 -1", ""},
        {"settings as an empty text", "", "A ", true, "0 3 -1.000000 -1 1 -1", "A "},
        {"names as an integer", "0 7 1.500000 12 0 2", int_value, true, "0 7 1.500000 12 0 2", ""},
        {"names as a double", "0 7 1.500000 12 0 2", double_value, true, "0 7 1.500000 12 0 2", ""},
        {"names as an empty text", "0 7 1.500000 12 0 2", "", true, "0 7 1.500000 12 0 2", ""},
        {"texts without terminator", "0 7 1.500000 12 0 2", "A B ", false, "0 7 1.500000 12 0 2", "A B "},
        {"empty texts without terminator", "", "", false, "0 3 -1.000000 -1 1 -1", ""},
    };
    // An empty settings text still counts as present: its numbers take their defaults but the
    // names "A " are read. Settings of another type count as absent, and then the names are lost
    // as well. Names of another type leave the settings beside them untouched.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        json sc = json::parse(set_up(""));
        // This option makes the emulated host hand the texts over without a closing zero, so the
        // add-in has to rely on the reported size. The results must match those of terminated
        // texts.
        sc["options"]["extdata_text_terminated"] = c.terminated;
        auto s = addin::run(sc.dump(), drawing_with("HOLETABLE", c.dsn, c.dsp));
        EXPECT_RAN_OK(s);
        // The wrong-typed slot is replaced: the value read back is a text again, no longer the
        // number 7 or 2.5.
        EXPECT_EQ(slot_value(s, "DSN"), c.stored_dsn);
        EXPECT_EQ(slot_value(s, "DSP"), c.stored_dsp);
    }
}

}  // namespace
