/*
 * Calls host bindings against a table of recording operations and compares the words that arrive
 * with those the arguments should have become. The fixture fixes the context and the directories;
 * a test then installs its table, calls a binding and reads the shared call list, while a second
 * shared list holds what the operations answer. An address a binding has found outlasts the
 * installation of another table, so a test that expects a miss depends on what ran before it. Rows
 * generated from the catalogue cover the members whose miss is 0 or no result.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include <kelmar/bindings.hpp>

#include "tests/runtime/fake_host_table.h"

namespace {

using fake::calls;
using kel::words::to_word;
using Words = std::vector<kel_word>;

constexpr int32_t kContext = 4711;

class BindingTest : public testing::Test {
protected:
    // The base directory has to be kept before the directories are settled, since the text and
    // menu directories are built from it: here C:\addins\holes\text and, below that, menus. The
    // null argument means no language folder. A failed ASSERT_TRUE in SetUp keeps the test body
    // from running.
    void SetUp() override {
        startup_reset();
        startup_keep_context(kContext);
        startup_keep_base_dir("C:\\addins\\holes");
        ASSERT_TRUE(startup_settle_directories(nullptr));
        // Both lists are statics that live as long as the process, so without clearing them a test
        // would see the calls and answers of the one before.
        calls().clear();
        fake::answers().clear();
    }
    void TearDown() override { startup_reset(); }

    // Built from the constant and not read back from the start-up state, so it still names the
    // first context after a test has kept another one.
    static kel_word ctx() { return to_word(kContext); }
    // The expected word is the directory's address, not its text: a binding that passed an equal
    // copy would fail the comparison.
    static kel_word text_dir() { return to_word(startup_text_dir()); }
    static kel_word menu_dir() { return to_word(startup_menu_dir()); }

    // The reference points into the shared call list. Another recorded call may move the list's
    // storage, and clearing the list ends the entry, so use the result before either happens.
    const fake::Call& only_call() {
        EXPECT_EQ(calls().size(), 1u);
        return calls().back();
    }
};

// --- lookup ---------------------------------------------------------------------------------------

constexpr char kA[] = "a";
// The names are arrays with static storage because fake::op takes the key as a template argument,
// and a string literal is not allowed there. Each array also gives its own recorder, hence an
// address of its own to compare.
constexpr char kB[] = "b";
constexpr char kC[] = "c";
constexpr char kD[] = "d";

struct LookupCase {
    std::vector<const char*> table;
    const char* name;
    const char* found;  // key of the entry found, or null
};

// Tables of 0 to 4 entries, each searched for all the names it holds and, from one entry up, for
// names that miss: before the first entry, after the last or in a gap. Halving a range goes wrong
// at its ends and at odd or even sizes, which is what these small tables reach.
TEST_F(BindingTest, LookupByBisection) {
    const char* keys[] = {kA, kB, kC, kD};
    kel_op_address ops[] = {fake::op<kA, 0>(), fake::op<kB, 0>(), fake::op<kC, 0>(), fake::op<kD, 0>()};
    // Compares the text of the keys, so a case may spell a name as a plain literal and still get
    // the address of the matching recorder.
    auto address_of = [&](const char* key) -> kel_op_address {
        for (int i = 0; i < 4; ++i)
            if (std::string(keys[i]) == key) return ops[i];
        return nullptr;
    };
    // In the last rows "bb" falls between "b" and "c" of a full table, and the empty name sorts
    // before all entries; neither may settle on a neighbour.
    const LookupCase cases[] = {
        {{}, "a", nullptr},
        {{"b"}, "b", "b"},         {{"b"}, "a", nullptr},       {{"b"}, "c", nullptr},
        {{"b", "c"}, "b", "b"},    {{"b", "c"}, "c", "c"},      {{"b", "c"}, "a", nullptr},
        {{"b", "c"}, "d", nullptr}, {{"a", "c"}, "b", nullptr},
        {{"a", "b", "c"}, "a", "a"}, {{"a", "b", "c"}, "b", "b"}, {{"a", "b", "c"}, "c", "c"},
        {{"b", "c", "d"}, "a", nullptr}, {{"a", "b", "c"}, "d", nullptr}, {{"a", "c", "d"}, "b", nullptr},
        {{"a", "b", "c", "d"}, "a", "a"}, {{"a", "b", "c", "d"}, "b", "b"},
        {{"a", "b", "c", "d"}, "c", "c"}, {{"a", "b", "c", "d"}, "d", "d"},
        {{"a", "b", "c", "d"}, "bb", nullptr}, {{"a", "b", "c", "d"}, "", nullptr},
    };
    for (const auto& c : cases) {
        std::string label;
        for (auto* k : c.table) label += std::string(k) + " ";
        SCOPED_TRACE("table [" + label + "] name " + c.name);
        // A new table for each case, declared in the loop so that its entries stay alive through
        // the lookup that follows install().
        fake::Table table;
        for (auto* k : c.table) table.add(k, address_of(k));
        table.install();
        EXPECT_EQ(host_op_lookup(c.name), c.found ? address_of(c.found) : nullptr);
    }
}

// The first byte of kHigh is 0xC3, which is 195 unsigned but -61 as a signed char. The table sorts
// with strcmp, which compares unsigned bytes, so the name comes after "d" (100). A lookup
// comparing signed chars would turn the wrong way and miss it.
TEST_F(BindingTest, LookupOrdersByUnsignedBytes) {
    static constexpr char kHigh[] = "\xc3\xa9t\xc3\xa9";
    fake::Table table;
    table.add(kA, fake::op<kA, 0>()).add(kHigh, fake::op<kHigh, 0>()).add(kD, fake::op<kD, 0>());
    table.install();
    EXPECT_EQ(table.data()[2].name, kHigh);  // sorted after "d"
    EXPECT_EQ(host_op_lookup(kHigh), (fake::op<kHigh, 0>()));
    EXPECT_EQ(host_op_lookup(kD), (fake::op<kD, 0>()));
}

// --- the standard form and its cache --------------------------------------------------------------

constexpr char kMenuCreate[] = "KelMenuCreate_v";
constexpr char kWindowRepaint[] = "KelWindowRepaint_v";
constexpr char kWindowClear[] = "KelWindowClear_v";

// Three arguments become four words, the context first. The answer of -27 travels back through a
// word and must come out as the same negative status.
TEST_F(BindingTest, StandardFormPutsTheContextInFrontAndPassesTheResult) {
    fake::Table table;
    table.add(kMenuCreate, fake::op<kMenuCreate, 4>());
    table.install();
    fake::answers() = {{kMenuCreate, to_word(-27)}};
    EXPECT_EQ(KelMenuCreate(0, "Hole Table", 17), -27);
    EXPECT_EQ(only_call().words, (Words{ctx(), 0, to_word("Hole Table"), 17}));
}

// The miss is -1 in the binding's own result type, a word for the first call and a status for the
// second. The captured output must be empty as well: a failed lookup is not reported on stdout.
TEST_F(BindingTest, EmptyTableFailsEveryBindingWithoutCallingTheHost) {
    fake::Table{}.install();
    testing::internal::CaptureStdout();
    EXPECT_EQ(KelWindowClear(5), static_cast<kel_word>(-1));
    EXPECT_EQ(KelMenuDeleteWithStatus(3), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(calls().empty());
}

// Walks one binding through miss, hit and a table that no longer has the entry. The first miss
// must not be remembered, or the second call would fail too; the hit must be, or the third would.
TEST_F(BindingTest, FailedLookupIsRepeatedFoundOneIsKept) {
    fake::Table empty;
    empty.install();
    EXPECT_EQ(KelWindowRepaint(1), static_cast<kel_word>(-1));

    fake::Table table;
    table.add(kWindowRepaint, fake::op<kWindowRepaint, 2>());
    table.install();
    EXPECT_EQ(KelWindowRepaint(2), 0u);
    ASSERT_EQ(calls().size(), 1u);

    // Once found, the table is not consulted again.
    empty.install();
    // The installed table is empty again, so this call can reach the recorder only through the
    // address kept from the call before.
    EXPECT_EQ(KelWindowRepaint(3), 0u);
    ASSERT_EQ(calls().size(), 2u);
    EXPECT_EQ(calls().back().words, (Words{ctx(), 3}));
}

// Two calls through one binding with the context changed in between: the first must carry 4711 and
// the second 99. A context stored together with the found address would give 4711 twice.
TEST_F(BindingTest, ContextIsReadAtEveryCall) {
    static constexpr char kKey[] = "KelWindowRefit_v";
    fake::Table table;
    table.add(kKey, fake::op<kKey, 2>());
    table.install();
    KelWindowRefit(1);
    startup_keep_context(99);
    KelWindowRefit(1);
    EXPECT_EQ(calls().at(0).words[0], ctx());
    EXPECT_EQ(calls().at(1).words[0], to_word(99));
}

// --- variants -------------------------------------------------------------------------------------

TEST_F(BindingTest, MissResultsByVariant) {
    // These misses hold only while no earlier call has found the same operations. Keep this test
    // and the catalogue one below ahead of those that put the same keys in a table, such as
    // NoResultBindingStillCallsTheHost.
    fake::Table{}.install();
    EXPECT_EQ(KelIsQuorvelModeler(), 0u);
    EXPECT_EQ(keldrw_get_view_model(nullptr, 2), nullptr);
    EXPECT_EQ(KelValueAlloc(1), static_cast<kel_word>(KEL_TK_COMM_ERROR));
    // Two bindings that both pass their words unchanged, yet miss differently: 0 for this one and
    // -1 for the next.
    EXPECT_EQ(keldb_edge_tesselation_plus(1, 2, 3), 0u);
    EXPECT_EQ(keldb_traverse_assembly_plus(1, 2, 3, 4, 5, 6, 7), static_cast<kel_word>(-1));
    EXPECT_EQ(KelMessageDisplay(u"f", "k"), -1);
    EXPECT_EQ(KelMenuFileRegister("m", "f", nullptr), -1);
    EXPECT_EQ(kelmenu_create_plus(1, 2, 3), static_cast<kel_word>(-1));
    KelMessageClear();  // no result, returns at once
    kelmsg_print("x");
    EXPECT_TRUE(calls().empty());
}

// Every catalogue member whose miss is not -1 (0 on a failed lookup, or no result at all), called
// with zero words on an empty table; the rows are generated from the catalogue itself.
template <class Sig>
struct zero_args;
// Takes a signature apart into result and parameters. A{}... value-initialises one argument per
// parameter, so numbers become 0 and pointers null, whatever the length of the list.
template <class R, class... A>
struct zero_args<R(A...)> {
    using result = R;
    template <const auto& B>
    static R call() { return B(A{}...); }
};
// A signature ending in an ellipsis is a different function type and does not match the
// specialisation above. The call passes the named parameters and leaves the variable part empty.
template <class R, class... A>
struct zero_args<R(A..., ...)> {
    using result = R;
    template <const auto& B>
    static R call() { return B(A{}...); }
};

// Gives all members one plain function type, so that their addresses fit in one array whatever
// their signatures are.
template <const auto& B>
kel_word miss_of() {
    using args = zero_args<kel::bind::signature_of<B>>;
    // A void call cannot be handed to to_word, so it is made for its effect and 0 stands in. The
    // row's has_result tells this 0 from a real one.
    if constexpr (std::is_void_v<typename args::result>) {
        args::template call<B>();
        return 0;
    } else {
        return to_word(args::template call<B>());
    }
}

struct MissRow {
    const char* name;
    bool has_result;
    kel_word (*call)();  // null for the members whose miss is -1
};

// Picks the variants by name. A new variant that misses with 0 has to be added here; otherwise its
// members get a null call and the test passes over them in silence.
constexpr bool miss_is_not_minus_one(kel::Variant v) {
    return v == kel::Variant::zero_on_miss || v == kel::Variant::unchanged_zero_on_miss ||
           !kel::bind::has_result(v);
}

// The variant is a template parameter because if constexpr needs it at compile time. In the other
// branch miss_of<B> is never instantiated, so those members need not be callable with
// value-initialised arguments.
template <const auto& B, kel::Variant V>
constexpr MissRow miss_row(const char* name) {
    if constexpr (miss_is_not_minus_one(V)) {
        return {name, kel::bind::has_result(V), &miss_of<B>};
    } else {
        return {name, true, nullptr};
    }
}

// The catalogue is included with its macros defined to produce rows; KEL_API drops the signature
// and falls back on KEL_OP. An entry for KelMenuCreate with 3 words and variant standard becomes
// {"KelMenuCreate", true, nullptr}.
constexpr MissRow kMissRows[] = {
#define KEL_OP(name, words, variant) miss_row<name, ::kel::Variant::variant>(#name),
#define KEL_API(name, words, variant, ...) KEL_OP(name, words, variant)
#include <kelmar/catalogue.def>
#undef KEL_API
#undef KEL_OP
};

TEST_F(BindingTest, EveryMemberThatMissesWithZeroOrNothing) {
    fake::Table{}.install();
    std::vector<std::string> zero, nothing;
    testing::internal::CaptureStdout();
    for (const MissRow& row : kMissRows) {
        if (row.call == nullptr) continue;
        SCOPED_TRACE(row.name);
        kel_word result = row.call();
        if (row.has_result) {
            EXPECT_EQ(result, 0u);
            zero.push_back(row.name);
        } else {
            nothing.push_back(row.name);
        }
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(calls().empty());
    // The matcher wants exactly these names in any order, so a member that is added, removed or
    // given another variant in the catalogue shows up here until the list agrees.
    EXPECT_THAT(zero, testing::UnorderedElementsAre(
                          "KelIsQuorvelModeler", "keldb_get_object_ptr", "keldb_first_name_in_list",
                          "keldb_next_name_in_list", "keldb_create_obj", "keldb_create_object",
                          "keldb_retrieve_object", "kel_solid_ptr_from_id", "keldb_get_dwg_fmt_name",
                          "keldrw_get_view_model", "keldb_first_datum", "keldb_next_datum", "keldb_get_first_axis",
                          "keldb_get_next_axis", "keldb_edge_tesselation_plus"));
    EXPECT_THAT(nothing, testing::UnorderedElementsAre(
                             "KelFeatinputFreeAllElems", "KelGraphicsCircleDraw", "KelGraphicsLineDraw",
                             "KelGraphicsMultiPolylinesDraw", "KelGraphicsPenPosition", "KelGraphicsPolylineDraw",
                             "KelMessageClear", "KelTextFontDefaultIdGet", "KelToolinputFreeAllElems",
                             "keldb_get_model_accuracy", "kelgr_display_object", "kelgr_draw_3d",
                             "kelgr_draw_polygon_2d", "kelgr_move_3d", "kelgr_put_arc", "kelgr_put_circle",
                             "kelgr_put_multi_polylines", "kelgr_put_polyline", "kelgr_put_text",
                             "kelmsg_print_plus"));  // the caller-handle member without result
}

// A binding without result differs only in what it returns: the operation is still called, with
// the context as its single word, and the recorder's answer is dropped.
TEST_F(BindingTest, NoResultBindingStillCallsTheHost) {
    static constexpr char kKey[] = "KelMessageClear_v";
    fake::Table table;
    table.add(kKey, fake::op<kKey, 1>());
    table.install();
    static_assert(std::is_void_v<decltype(KelMessageClear())>);
    KelMessageClear();
    EXPECT_EQ(only_call().words, (Words{ctx()}));
}

// The operation takes 14 words: the context, twelve for the arguments and the text directory. With
// two arguments given, ten zeros fill the gap, so the directory keeps its place at the end however
// many arguments are passed.
TEST_F(BindingTest, MessageDisplayWithTwoArgumentsForwardsTwelveWordsAndTheTextDirectory) {
    static constexpr char kKey[] = "KelMessageDisplay_v";
    fake::Table table;
    table.add(kKey, fake::op<kKey, 14>());
    table.install();
    const kel_wchar* file = u"msg_holechart.txt";
    const char* key = "USER No items found";
    KelMessageDisplay(file, key);
    Words expected{ctx(), to_word(file), to_word(key), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, text_dir()};
    EXPECT_EQ(only_call().words, expected);
    EXPECT_STREQ(kel::words::from_word<const char*>(only_call().words.back()), "C:\\addins\\holes\\text");

    calls().clear();
    int32_t n = 5;
    double h = 2.5;
    // The values go as addresses, so the int32_t and the double take one word each and eight zeros
    // remain.
    KelMessageDisplay(file, key, &n, &h);
    expected = {ctx(), to_word(file), to_word(key), to_word(&n), to_word(&h), 0, 0, 0, 0, 0, 0, 0, 0, text_dir()};
    EXPECT_EQ(only_call().words, expected);
}

// The variant decides which directory is appended. The menu file gets the menus folder, while the
// message buffer and the menu bar get the text folder. The word counts follow: 1+3+1, 1+13+1 and
// 1+5+1.
TEST_F(BindingTest, DirectoryAppendedByVariant) {
    static constexpr char kRegister[] = "KelMenuFileRegister_v";
    static constexpr char kToBuffer[] = "KelMessageToBuffer_v";
    static constexpr char kBar[] = "KelMenubarMenuAdd_v";
    fake::Table table;
    table.add(kRegister, fake::op<kRegister, 5>())
        .add(kToBuffer, fake::op<kToBuffer, 15>())
        .add(kBar, fake::op<kBar, 7>());
    table.install();
    int32_t id = 0;
    KelMenuFileRegister("Hole Table", "holetable.mnu", &id);
    EXPECT_EQ(calls().at(0).words, (Words{ctx(), to_word("Hole Table"), to_word("holetable.mnu"), to_word(&id),
                                          menu_dir()}));
    EXPECT_STREQ(startup_menu_dir(), "C:\\addins\\holes\\text\\menus");

    kel_wchar out[8];
    KelMessageToBuffer(u"f", "k", out, 7);
    // Equal literals need not share one address, so the two words that hold them are copied from
    // the recorded call. The comparison then rests on the buffer, the size 7, the nine zeros and
    // the directory.
    Words to_buffer{ctx(), to_word(u"f"), to_word("k"), to_word(out), 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, text_dir()};
    to_buffer[1] = calls().at(1).words[1];  // the literal's address
    to_buffer[2] = calls().at(1).words[2];
    EXPECT_EQ(calls().at(1).words, to_buffer);

    KelMenubarMenuAdd(1, 2, 3, 4, 5);
    EXPECT_EQ(calls().at(2).words, (Words{ctx(), 1, 2, 3, 4, 5, text_dir()}));
}

// Three runs of one binding: operation missing, operation succeeding, operation refusing. The
// array is released in the second alone, with the same argument the operation received.
TEST_F(BindingTest, ArrayReleasedAfterTheHostOnlyOnSuccess) {
    static constexpr char kLeaders[] = "KelGtolleadersFree_v";
    static constexpr char kFree[] = "KelArrayFree_v";
    // A host without the operation: its miss is no success, and nothing is released.
    kel::bind::core<"KelGtolleadersFree", 1, kel::Variant::free_after>::cache = nullptr;
    fake::Table without;
    // The release operation is in the table on purpose: if the binding released after a miss, the
    // call would be recorded and the list not empty.
    without.add(kFree, fake::op<kFree, 2>());
    without.install();
    EXPECT_EQ(KelGtolleadersFree(0x1234), static_cast<kel_word>(-1));
    EXPECT_TRUE(calls().empty());

    fake::Table table;
    table.add(kLeaders, fake::op<kLeaders, 2>()).add(kFree, fake::op<kFree, 2>());
    table.install();
    // The operation itself answers 0 by default, so the release follows, and its -23 becomes the
    // result of the whole call.
    fake::answers() = {{kFree, to_word(-23)}};
    EXPECT_EQ(KelGtolleadersFree(0x1234), static_cast<kel_word>(-23));
    ASSERT_EQ(calls().size(), 2u);
    EXPECT_EQ(calls()[0].key, kLeaders);
    EXPECT_EQ(calls()[1].key, kFree);
    EXPECT_EQ(calls()[1].words, (Words{ctx(), 0x1234}));

    calls().clear();
    fake::answers() = {{kLeaders, to_word(-2)}};
    EXPECT_EQ(KelGtolleadersFree(0x1234), static_cast<kel_word>(-2));
    EXPECT_EQ(calls().size(), 1u);
}

// A _plus binding takes the handle from its caller as the first word, 77 here; the form without
// the suffix puts the kept context there and calls the same operation. Their keys are the bare
// names, without _v.
TEST_F(BindingTest, CallerHandleVariantsAndTheirFronts) {
    static constexpr char kMenu[] = "kelmenu_create_plus";
    static constexpr char kExpand[] = "kelmenu_expand_plus";
    static constexpr char kPrint[] = "kelmsg_print_plus";
    static constexpr char kSprint[] = "kelmsg_sprint_plus";
    static constexpr char kItem[] = "keldtl_get_item_plus";
    static constexpr char kTerm[] = "kel_term_plus";
    fake::Table table;
    table.add(kMenu, fake::op<kMenu, 4>())
        .add(kExpand, fake::op<kExpand, 4>())
        .add(kPrint, fake::op<kPrint, 14>())
        .add(kSprint, fake::op<kSprint, 15>())
        .add(kItem, fake::op<kItem, 7>())
        .add(kTerm, fake::op<kTerm, 1>());
    table.install();

    kelmenu_create_plus(77, 8, 9);
    kelmenu_create(8, 9);
    kelmenu_expand(8, 9);
    // The menu directory is inserted between the caller's words, not appended: 8 comes before it
    // and 9 after.
    EXPECT_EQ(calls().at(0).words, (Words{77, 8, menu_dir(), 9}));
    EXPECT_EQ(calls().at(1).words, (Words{ctx(), 8, menu_dir(), 9}));
    EXPECT_EQ(calls().at(2).words, (Words{ctx(), 8, menu_dir(), 9}));

    const char* key = "USER x";
    kelmsg_print_plus(77, key);
    kelmsg_print(key);
    static_assert(std::is_void_v<decltype(kelmsg_print(key))>);
    // Here the text directory comes second, right after the handle, and eleven zeros fill the 14
    // words. Only word 0 changes for the form that uses the context.
    Words print{77, text_dir(), to_word(key), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(calls().at(3).words, print);
    print[0] = ctx();
    EXPECT_EQ(calls().at(4).words, print);

    kel_wchar buffer[4];
    kelmsg_sprint(buffer, key, 3);
    EXPECT_EQ(calls().at(5).words,
              (Words{ctx(), text_dir(), to_word(buffer), to_word(key), 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    keldtl_get_item(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(calls().at(6).words, (Words{ctx(), 1, 2, 3, 4, 5, 6}));
    kel_term_plus(5);
    kel_term();
    EXPECT_EQ(calls().at(7).words, (Words{5}));
    EXPECT_EQ(calls().at(8).words, (Words{ctx()}));
}

// These operations receive exactly the words given, 7, 3 and 3 of them: no context in front and no
// directory. The recorders take just that many, so the expected lists have no room for an added
// word.
TEST_F(BindingTest, WordsPassedUnchanged) {
    static constexpr char kTraverse[] = "keldb_traverse_assembly_plus";
    static constexpr char kTess[] = "keldb_edge_tesselation_plus";
    static constexpr char kInterf[] = "kel_interference_volume_release_plus";
    fake::Table table;
    table.add(kTraverse, fake::op<kTraverse, 7>()).add(kTess, fake::op<kTess, 3>()).add(kInterf, fake::op<kInterf, 3>());
    table.install();
    keldb_traverse_assembly_plus(1, 2, 3, 4, 5, 6, 7);
    keldb_edge_tesselation_plus(8, 9, 10);
    kel_interference_volume_release_plus(11, 12, 13);
    EXPECT_EQ(calls().at(0).words, (Words{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(calls().at(1).words, (Words{8, 9, 10}));
    EXPECT_EQ(calls().at(2).words, (Words{11, 12, 13}));
}

// The short forms supply the last word, 1, themselves. The display form also puts a 0 before its
// one argument, so 42 arrives as the third word behind the context.
TEST_F(BindingTest, ShortFormsAppendOne) {
    static constexpr char kDisplay[] = "keldrw_display_table_v";
    static constexpr char kCreate[] = "keldrw_create_table_v";
    static constexpr char kMerge[] = "keldrw_merge_table_cells_v";
    fake::Table table;
    table.add(kDisplay, fake::op<kDisplay, 4>()).add(kCreate, fake::op<kCreate, 4>()).add(kMerge, fake::op<kMerge, 8>());
    table.install();
    keldrw_display_table_short(42);
    keldrw_create_table_short(reinterpret_cast<KelMdl>(5), reinterpret_cast<const KelTableCreateRecord*>(6));
    keldrw_merge_table_cells_short(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(calls().at(0).words, (Words{ctx(), 0, 42, 1}));
    EXPECT_EQ(calls().at(1).words, (Words{ctx(), 5, 6, 1}));
    EXPECT_EQ(calls().at(2).words, (Words{ctx(), 1, 2, 3, 4, 5, 6, 1}));
}

TEST_F(BindingTest, DoubleTravelsInTwoWords) {
    static constexpr char kKey[] = "TestDoubleOp_v";
    fake::Table table;
    table.add(kKey, fake::op<kKey, 4>());
    table.install();
    // A binding spelled out by hand, outside the catalogue. Its word count is 3 for two
    // parameters, because the double takes two words; with the context that makes the recorder's
    // 4.
    kel::bind::binding<"TestDoubleOp", 3, kel::bind::Variant::standard, kel_status(int32_t, double)> op;
    op(-7, -1.5);
    const auto& w = only_call().words;
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[1], to_word(-7));
    EXPECT_EQ(kel::words::double_from_words(w[2], w[3]), -1.5);
    // -1.5 is 0xBFF8000000000000 as an IEEE double: sign bit set, exponent field 0x3FF, and the
    // top fraction bit for the half. The low 32 bits come first and are all zero.
    EXPECT_EQ(w[2], 0u);            // low half of -1.5
    EXPECT_EQ(w[3], 0xBFF80000u);  // high half
}

// A name gets _v appended unless it ends in _plus. The last case shows that the underscore belongs
// to the suffix: "plus" alone is an ordinary name.
TEST(BindingKeyTest, KeysFollowTheNamingRule) {
    using kel::bind::make_key;
    EXPECT_STREQ(make_key(kel::bind::fixed_string("KelMenuCreate")).text, "KelMenuCreate_v");
    EXPECT_STREQ(make_key(kel::bind::fixed_string("keldrw_create_table")).text, "keldrw_create_table_v");
    EXPECT_STREQ(make_key(kel::bind::fixed_string("kelmenu_create_plus")).text, "kelmenu_create_plus");
    EXPECT_STREQ(make_key(kel::bind::fixed_string("plus")).text, "plus_v");
}

}  // namespace
