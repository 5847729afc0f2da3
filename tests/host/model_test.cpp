// The current model and its type, drawing views reached through kel_element_info, and external data by slot
// name, through the table.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "tests/host/host_test_util.h"

namespace {

using namespace hosttest;

// TOP has a fixed id and FRONT has none, so the host has to number FRONT itself; the view tests
// rely on it getting 5, the number after 4. The drawing is also what KelMdlCurrentGet is expected
// to answer.
const json drawing_state = {
    {"models", {{{"name", "PLATE"}, {"type", "part"}}}},
    {"drawing",
     {{"name", "PLATE_DRW"},
      {"views", {{{"id", 4}, {"name", "TOP"}, {"model", "PLATE"}}, {{"name", "FRONT"}, {"model", "PLATE"}}}}}}};

// EXPECT is used because a gtest ASSERT needs a function returning void. After a failure the
// caller still gets m, which starts as null.
KelMdl current(HostUnderTest& t) {
    KelMdl m = nullptr;
    EXPECT_EQ(t.call("KelMdlCurrentGet", &m), KEL_TK_NO_ERROR);
    return m;
}

// Looks for one drawing view and returns how many were found, 1 or 0. Callers search either by id
// with a null handle or by handle with id -1, so that one key alone decides the result.
int32_t view_lookup(HostUnderTest& t, KelMdl m, int32_t id, void* handle, KelElementRecord& out) {
    KelElementRecord in{KEL_ELEMENT_DRAWING_VIEW, id, handle};
    // Cleared before the call, so that a failed lookup cannot pass for a success by leaving the
    // answer of the previous one in out.
    out = {};
    return t.call("kel_element_info", m, &in, 1, -1, &out);
}

// Follows one view from lookup by id, through lookup by its handle, to its deletion by the user,
// after which neither key may find it.
TEST(Views, ReachableByIdAndByHandleUntilDeleted) {
    // Building the host does not play the edit: TOP is still found by the lookups that come before
    // the first question to the user.
    HostUnderTest t(drawing_state, json::array({{{"edit", "delete_view"}, {"view", "TOP"}}, {{"answer", 1}}}));
    KelMdl m = current(t);
    KelElementRecord by_id, by_handle;
    ASSERT_EQ(view_lookup(t, m, 4, nullptr, by_id), 1);
    EXPECT_EQ(by_id.id, 4);
    ASSERT_NE(by_id.handle, nullptr);
    // The id is -1 here, so the handle has to find the view, and the id 4 that comes back proves
    // it is the same one.
    ASSERT_EQ(view_lookup(t, m, -1, by_id.handle, by_handle), 1);
    EXPECT_EQ(by_handle.id, 4);
    EXPECT_EQ(view_lookup(t, m, 5, nullptr, by_id), 1) << "FRONT took the next id";
    EXPECT_EQ(view_lookup(t, m, 6, nullptr, by_id), 0);
    EXPECT_EQ(view_lookup(t, m, -1, reinterpret_cast<void*>(0x40), by_id), 0);
    // Id 4 exists, so a result of 0 can come only from the element type, which is one above that
    // of a view.
    KelElementRecord other{KEL_ELEMENT_DRAWING_VIEW + 1, 4, nullptr};
    EXPECT_EQ(t.call("kel_element_info", m, &other, 1, -1, &by_id), 0) << "only views are known";

    // The edit in front of the next answer deletes the view when the add-in next asks the user.
    int32_t value = 0;
    // One question uses up two script steps: the edit is applied first, then the answer 1 is
    // given. Should this fail, the lookups below would run against an unchanged drawing, hence the
    // ASSERT.
    ASSERT_EQ(t.call("KelMessageIntegerRead", static_cast<const int32_t*>(nullptr), &value), KEL_TK_NO_ERROR);
    EXPECT_TRUE(t.transcript_has(R"(edit delete view "TOP")"));
    // The handle is taken from by_handle because by_id has been cleared by the lookups that found
    // nothing.
    EXPECT_EQ(view_lookup(t, m, -1, by_handle.handle, by_id), 0);
    EXPECT_EQ(view_lookup(t, m, 4, nullptr, by_id), 0);
}

// The edit fails before the answer behind it is reached, so the question ends as if the user had
// quit. The failure text counts steps from 1 and quotes the step as compact JSON.
TEST(Views, EditOfAMissingViewFailsTheScript) {
    HostUnderTest t(drawing_state, json::array({{{"edit", "delete_view"}, {"view", 99}}, {{"answer", 1}}}));
    int32_t value = 0;
    EXPECT_EQ(t.call("KelMessageIntegerRead", static_cast<const int32_t*>(nullptr), &value), KEL_TK_MSG_USER_QUIT);
    EXPECT_EQ(t.host().script_failure(),
              R"(script step 1 ({"edit":"delete_view","view":99}): the drawing has no view 99)");
}

// A model alone is not enough to be current: PLATE exists here, but there is no drawing. The
// output must stay as the caller set it.
TEST(Models, WithoutACurrentModelTheCallFails) {
    HostUnderTest t(json{{"models", {{{"name", "PLATE"}}}}});
    KelMdl m = nullptr;
    EXPECT_EQ(t.call("KelMdlCurrentGet", &m), KEL_TK_E_NOT_FOUND);
    EXPECT_EQ(m, nullptr);
}

// A given name holds at most 31 UTF-16 units before its end, and a surrogate pair is dropped whole
// if it does not fit. Cutting a name is not a misuse and leaves no line in the transcript.
TEST(Models, ANameIsGivenCutTo31UnitsWithoutSplittingAPair) {
    const std::string n30(30, 'N');
    const std::string names[] = {"PLATE", std::string(31, 'A'), std::string(40, 'B'), n30 + "\xf0\x9f\x99\x82",
                                 n30 + "\xc3\x84\xc3\x84"};
    json models = json::array();
    for (const std::string& n : names) models.push_back({{"name", n}});
    HostUnderTest t(json{{"models", models}});
    const std::u16string u30(30, u'N');
    // Paired with names by index, so an entry added to one array needs its partner at the same
    // place in the other.
    const std::u16string given[] = {u"PLATE", std::u16string(31, u'A'), std::u16string(31, u'B'), u30, u30 + u"\u00c4"};
    for (std::size_t i = 0; i < std::size(names); ++i) {
        KelName name;
        // Filled with a visible character so that the comparison depends on the end written by the
        // host and cannot be met by a zero that happened to be in the buffer.
        std::fill(std::begin(name), std::end(name), u'#');
        // The model is found under its full name, even the one of 40 letters; the cut applies to
        // the copy handed to the add-in, not to the model.
        KelMdl m = t.host().db.handle_of(*t.host().db.model_named(names[i]));
        EXPECT_EQ(t.call("KelMdlNameGet", m, static_cast<kel_wchar*>(name)), KEL_TK_NO_ERROR) << names[i];
        EXPECT_EQ(std::u16string(name), given[i]) << names[i];
    }
    EXPECT_TRUE(t.transcript().empty());

    KelName name;
    KelMdl plate = t.host().db.handle_of(*t.host().db.model_named("PLATE"));
    // A null handle and an unknown one are answered alike, with the same status and the same line.
    EXPECT_EQ(t.call("KelMdlNameGet", static_cast<KelMdl>(nullptr), static_cast<kel_wchar*>(name)), KEL_TK_BAD_INPUTS);
    EXPECT_EQ(t.call("KelMdlNameGet", reinterpret_cast<KelMdl>(0x999), static_cast<kel_wchar*>(name)),
              KEL_TK_BAD_INPUTS);
    EXPECT_EQ(t.call("KelMdlNameGet", plate, static_cast<kel_wchar*>(nullptr)), KEL_TK_BAD_INPUTS);
    // The transcript was empty up to here, so comparing the whole list also proves that the three
    // refusals wrote one line each and nothing else.
    EXPECT_EQ(t.transcript(), (std::vector<std::string>{
                                  "error KelMdlNameGet: not a model handle (KEL_TK_BAD_INPUTS)",
                                  "error KelMdlNameGet: not a model handle (KEL_TK_BAD_INPUTS)",
                                  "error KelMdlNameGet: a null output (KEL_TK_BAD_INPUTS)",
                              }));
}

// The drawing goes through the same call as the models. P gives no "type" and is expected to be a
// part, which makes part the default.
TEST(Models, ATypeIsTheModelsKind) {
    HostUnderTest t(json::parse(R"({"models": [{"name": "P"}, {"name": "A", "type": "assembly"}],
                                    "drawing": {"name": "D"}})"));
    struct Case {
        const char* model;
        int32_t type;
    } cases[] = {{"P", KEL_MDL_PART}, {"A", KEL_MDL_ASSEMBLY}, {"D", KEL_MDL_DRAWING}};
    for (const Case& c : cases) {
        // Starts at -1 so that a call that succeeds without writing its output is noticed.
        int32_t type = -1;
        EXPECT_EQ(t.call("KelMdlTypeGet", t.host().db.handle_of(*t.host().db.model_named(c.model)), &type), KEL_TK_NO_ERROR) << c.model;
        EXPECT_EQ(type, c.type) << c.model;
    }
    EXPECT_TRUE(t.transcript().empty());

    int32_t type = -1;
    EXPECT_EQ(t.call("KelMdlTypeGet", reinterpret_cast<KelMdl>(0x999), &type), KEL_TK_BAD_INPUTS);
    EXPECT_EQ(t.call("KelMdlTypeGet", t.host().db.handle_of(*t.host().db.model_named("P")),
                     static_cast<int32_t*>(nullptr)), KEL_TK_BAD_INPUTS);
    // The refused call with the unknown handle was given this variable, and it must not have been
    // written.
    EXPECT_EQ(type, -1);
    EXPECT_EQ(t.transcript(), (std::vector<std::string>{
                                  "error KelMdlTypeGet: not a model handle (KEL_TK_BAD_INPUTS)",
                                  "error KelMdlTypeGet: a null output (KEL_TK_BAD_INPUTS)",
                              }));
}

// Gives each test its own host with the drawing as current model, so classes registered in one
// test are not seen by the next.
class ExtData : public ::testing::Test {
protected:
    ExtData() : t_(drawing_state), model_(current(t_)) {}

    // Makes up a slot record as an add-in would, without KelExtdataSlotCreate, to show that name
    // and class are enough to address a slot. The record keeps a pointer to cls, so cls must
    // outlive it; id is -1, as no id is known.
    KelExtdataSlot slot(KelExtdataClass& cls, const char16_t* name) {
        KelExtdataSlot s{};
        s.owner = &cls;
        // The + 1 copies the terminating zero too: "NL" is (2 + 1) * 2 = 6 bytes. There is no
        // bounds check, so the name with its end has to fit the record's array.
        std::memcpy(s.name, name, (std::char_traits<char16_t>::length(name) + 1) * sizeof(char16_t));
        s.id = -1;
        return s;
    }

    // Must stay declared before model_: members are initialised in the order of declaration, and
    // model_ is obtained by a call on t_.
    HostUnderTest t_;
    KelMdl model_;
};

// The list comes back in order of registration, in an array the host allocates and the caller
// releases. The refused second registration of OTHER must not add an entry, so the count stays 2.
TEST_F(ExtData, ClassesAreListedInAHostArrayOfNames) {
    KelExtdataClass a{}, b{};
    ASSERT_EQ(t_.call("KelExtdataClassRegister", model_, u"holetable", &a), KEL_TK_NO_ERROR);
    EXPECT_EQ(a.model, model_);
    EXPECT_EQ(std::u16string(a.name), u"holetable");
    ASSERT_EQ(t_.call("KelExtdataClassRegister", model_, u"OTHER", &b), KEL_TK_NO_ERROR);
    EXPECT_EQ(t_.call("KelExtdataClassRegister", model_, u"OTHER", &b), KEL_TK_E_FOUND);
    int32_t count = 0;
    KelName* names = nullptr;
    ASSERT_EQ(t_.call("KelExtdataClassNamesList", model_, &count, &names), KEL_TK_NO_ERROR);
    ASSERT_EQ(count, 2);
    int32_t size = 0;
    // The pointer to the names doubles as the array handle, so the general array operations accept
    // it, and the size they report has to agree with count.
    ASSERT_EQ(t_.call("KelArraySizeGet", static_cast<KelArray>(names), &size), KEL_TK_NO_ERROR);
    EXPECT_EQ(size, 2);
    EXPECT_EQ(std::u16string(names[0]), u"holetable");
    EXPECT_EQ(std::u16string(names[1]), u"OTHER");
    // KelArrayFree takes the address of a KelArray, and names has another pointer type, so the
    // handle is copied into a variable of the right type first.
    KelArray list = names;
    EXPECT_EQ(t_.call("KelArrayFree", &list), KEL_TK_NO_ERROR);
}

// Takes one slot through its states, which a read tells apart: created but never written is
// KEL_TK_EMPTY, written gives the value, deleted is KEL_TK_E_NOT_FOUND.
TEST_F(ExtData, SlotsAreWrittenReadAndDeletedByName) {
    KelExtdataClass cls{};
    ASSERT_EQ(t_.call("KelExtdataClassRegister", model_, u"HOLETABLE", &cls), KEL_TK_NO_ERROR);
    KelExtdataSlot nl{}, again{};
    ASSERT_EQ(t_.call("KelExtdataSlotCreate", &cls, u"NL", &nl), KEL_TK_NO_ERROR);
    // The slot refers to the caller's own class record, not to a copy, so cls has to stay in place
    // while nl is in use.
    EXPECT_EQ(nl.owner, &cls);
    EXPECT_EQ(t_.call("KelExtdataSlotCreate", &cls, u"NL", &again), KEL_TK_E_FOUND);

    int32_t type = 0, size = 0;
    void* value = nullptr;
    EXPECT_EQ(t_.call("KelExtdataSlotRead", &nl, KEL_EXTDATA_KEY_BY_NAME, &type, &size, &value), KEL_TK_EMPTY)
        << "created, never written";

    int32_t three = 3;
    double height = -1.5;
    const kel_wchar* text = u"0 3 -1.000000 -1 1 -1";
    // Written by name: a record made up by the caller addresses the same slot.
    KelExtdataSlot by_name = slot(cls, u"NL");
    // The size is what the read must report. The text has 21 characters, and with its end that
    // makes 22 units of 2 bytes, or 44; the terminating zero is part of the stored value.
    struct Case {
        int32_t type;
        const void* value;
        int32_t size;
    } cases[] = {{KEL_EXTDATA_INT, &three, 4}, {KEL_EXTDATA_DOUBLE, &height, 8}, {KEL_EXTDATA_WIDE_TEXT, text, 44}};
    for (const Case& c : cases) {
        // The write passes size 0 and leaves the size to the value's type. Writing through by_name
        // and reading through nl proves both records reach one slot, and each round replaces the
        // value and the type of the round before.
        ASSERT_EQ(t_.call("KelExtdataSlotWrite", &by_name, KEL_EXTDATA_KEY_BY_NAME, c.type, 0, c.value),
                  KEL_TK_NO_ERROR);
        ASSERT_EQ(t_.call("KelExtdataSlotRead", &nl, KEL_EXTDATA_KEY_BY_NAME, &type, &size, &value), KEL_TK_NO_ERROR);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(std::memcmp(value, c.value, static_cast<std::size_t>(c.size)), 0) << "type " << c.type;
        EXPECT_NE(value, c.value) << "the host hands out its own copy";
    }

    EXPECT_EQ(t_.call("KelExtdataSlotDelete", &by_name, KEL_EXTDATA_KEY_BY_NAME), KEL_TK_NO_ERROR);
    EXPECT_EQ(t_.call("KelExtdataSlotRead", &nl, KEL_EXTDATA_KEY_BY_NAME, &type, &size, &value), KEL_TK_E_NOT_FOUND);
    // A second delete is not silently accepted: the slot is gone, not just emptied.
    EXPECT_EQ(t_.call("KelExtdataSlotDelete", &by_name, KEL_EXTDATA_KEY_BY_NAME), KEL_TK_E_NOT_FOUND);
}

// Class names match without regard to case while slot names match exactly, so HOLETABLE reaches
// the slots of holetable, but "nl" does not find "NL".
TEST_F(ExtData, ClassNameIsOneNameWhateverTheCaseOfItsLetters) {
    KelExtdataClass lower{}, upper{};
    ASSERT_EQ(t_.call("KelExtdataClassRegister", model_, u"holetable", &lower), KEL_TK_NO_ERROR);
    EXPECT_EQ(t_.call("KelExtdataClassRegister", model_, u"HOLETABLE", &upper), KEL_TK_E_FOUND);
    // The refused registration is not relied on to fill upper, so its model and name are set by
    // hand. That is enough for the host to find the class by name.
    upper.model = model_;
    // sizeof of the literal counts the terminating zero: 10 units, 20 bytes.
    std::memcpy(upper.name, u"HOLETABLE", sizeof u"HOLETABLE");
    KelExtdataSlot s{};
    ASSERT_EQ(t_.call("KelExtdataSlotCreate", &upper, u"NL", &s), KEL_TK_NO_ERROR);
    int32_t one = 1;
    ASSERT_EQ(t_.call("KelExtdataSlotWrite", &s, KEL_EXTDATA_KEY_BY_NAME, KEL_EXTDATA_INT, 0, &one), KEL_TK_NO_ERROR);
    // The slot was created and written through upper; reading it through lower shows that both
    // records mean one class.
    KelExtdataSlot through_lower = slot(lower, u"NL");
    KelExtdataSlot other_case = slot(lower, u"nl");
    int32_t type = 0, size = 0;
    void* value = nullptr;
    EXPECT_EQ(t_.call("KelExtdataSlotRead", &through_lower, KEL_EXTDATA_KEY_BY_NAME, &type, &size, &value),
              KEL_TK_NO_ERROR);
    EXPECT_EQ(t_.call("KelExtdataSlotRead", &other_case, KEL_EXTDATA_KEY_BY_NAME, &type, &size, &value),
              KEL_TK_E_NOT_FOUND)
        << "slot names are exact";
    int32_t count = 0;
    KelName* names = nullptr;
    ASSERT_EQ(t_.call("KelExtdataClassNamesList", model_, &count, &names), KEL_TK_NO_ERROR);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(std::u16string(names[0]), u"holetable") << "the name is listed as registered";
    KelArray list = names;
    t_.call("KelArrayFree", &list);
}

// Each record below is a good one spoiled in a single way, so its status can be traced to that one
// fault. A name the host does not know is not found; a record or argument that cannot be right is
// KEL_TK_BAD_INPUTS, and an unknown value type has a status of its own.
TEST_F(ExtData, BadRecordsKeyModesAndTypesAreRefused) {
    KelExtdataClass cls{};
    ASSERT_EQ(t_.call("KelExtdataClassRegister", model_, u"HOLETABLE", &cls), KEL_TK_NO_ERROR);
    KelExtdataSlot s{};
    ASSERT_EQ(t_.call("KelExtdataSlotCreate", &cls, u"DSN", &s), KEL_TK_NO_ERROR);
    // The model stays valid and the name is merely not registered, which has to give "not found"
    // and not "bad inputs".
    KelExtdataClass unknown = cls;
    std::memcpy(unknown.name, u"NOPE", sizeof u"NOPE");
    KelExtdataSlot in_unknown = slot(unknown, u"DSN");
    KelExtdataSlot missing = slot(cls, u"L1P");
    KelExtdataSlot unterminated = s;
    // Overwrites the whole array, the terminating zero included, so the host must stop at the
    // array's size when it looks for the end.
    for (kel_wchar& c : unterminated.name) c = u'X';
    KelExtdataClass no_model = cls;
    no_model.model = reinterpret_cast<KelMdl>(0x10);
    KelExtdataSlot foreign = slot(no_model, u"DSN");
    int32_t one = 1;
    // Here the calls run while the array is initialised, in the order written, and the loop
    // afterwards just compares the stored statuses. The last case passes s as an output, so cases
    // that use s as a good slot belong before it.
    struct Case {
        const char* what;
        int32_t status;
        int32_t expected;
    } cases[] = {
        {"key mode 1", t_.call("KelExtdataSlotWrite", &s, 1, KEL_EXTDATA_INT, 0, &one), KEL_TK_BAD_INPUTS},
        {"read with key mode 0", t_.call("KelExtdataSlotDelete", &s, 0), KEL_TK_BAD_INPUTS},
        {"value type 4", t_.call("KelExtdataSlotWrite", &s, KEL_EXTDATA_KEY_BY_NAME, 4, 0, &one), KEL_TK_INVALID_TYPE},
        {"wrong size", t_.call("KelExtdataSlotWrite", &s, KEL_EXTDATA_KEY_BY_NAME, KEL_EXTDATA_INT, 8, &one),
         KEL_TK_BAD_INPUTS},
        {"null value", t_.call("KelExtdataSlotWrite", &s, KEL_EXTDATA_KEY_BY_NAME, KEL_EXTDATA_INT, 0, nullptr),
         KEL_TK_BAD_INPUTS},
        {"unknown class", t_.call("KelExtdataSlotWrite", &in_unknown, KEL_EXTDATA_KEY_BY_NAME, KEL_EXTDATA_INT, 0, &one),
         KEL_TK_E_NOT_FOUND},
        {"unknown slot", t_.call("KelExtdataSlotWrite", &missing, KEL_EXTDATA_KEY_BY_NAME, KEL_EXTDATA_INT, 0, &one),
         KEL_TK_E_NOT_FOUND},
        {"name without its end",
         t_.call("KelExtdataSlotWrite", &unterminated, KEL_EXTDATA_KEY_BY_NAME, KEL_EXTDATA_INT, 0, &one),
         KEL_TK_BAD_INPUTS},
        {"foreign model", t_.call("KelExtdataSlotDelete", &foreign, KEL_EXTDATA_KEY_BY_NAME), KEL_TK_BAD_INPUTS},
        {"create in an unknown class", t_.call("KelExtdataSlotCreate", &unknown, u"X", &s), KEL_TK_E_NOT_FOUND},
    };
    for (const Case& c : cases) EXPECT_EQ(c.status, c.expected) << c.what;
    EXPECT_TRUE(t_.transcript_has("error KelExtdataSlotWrite: key mode 1; slots are addressed by name (4098)"));
}

}  // namespace
