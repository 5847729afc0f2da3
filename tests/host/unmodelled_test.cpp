// Operations of the catalogue the emulator does not model: every one is in the table, answers as a host
// without it would and names itself in an error line, unless the scenario declares its answer; what a
// declared answer writes stays within what the parameter's declared type holds.
#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host/session.h"
#include "host/src/core/unmodelled.h"
#include "tests/common/build_paths.h"
#include "tests/host/host_test_util.h"

namespace {

using namespace hosttest;

// Calls a table entry with exactly the given words, as an add-in calls it.
template <std::size_t... N>
kel_word call_words_of(kel_op_address f, const std::vector<kel_word>& words, std::index_sequence<N...>) {
    kel_word result = 0;
    bool called = false;
    // The number of arguments is part of a function pointer's type, so it must be known when
    // compiling, while words.size() is known only at run time. The fold below tries one M after
    // another; the one equal to words.size() makes the call, and called keeps the rest from doing
    // anything.
    auto try_one = [&]<std::size_t M>(std::integral_constant<std::size_t, M>) {
        if (called || words.size() != M) return;
        std::array<kel_word, M> a{};
        for (std::size_t i = 0; i < M; ++i) a[i] = words[i];
        // The address from the table has no signature of its own. It is cast to a function of M
        // words just before the call, so the number of words given has to be the number the entry
        // takes.
        result = w::invoke<M>(reinterpret_cast<w::fn<M>>(f), a);
        called = true;
    };
    (try_one(std::integral_constant<std::size_t, N>{}), ...);
    // Reached when no M matched, that is with more words than the sequence covers. Nothing was
    // called then, and the result stays 0.
    if (!called) ADD_FAILURE() << words.size() << " words";
    return result;
}
kel_word call_words(kel_op_address f, const std::vector<kel_word>& words) {
    // The sequence runs from 0 to 16, so 16 words are the most a call can have. An operation with
    // more needs a larger number here.
    return call_words_of(f, words, std::make_index_sequence<17>{});
}

// The host words of a call of the operation: the context handle where it takes one, then zeros.
std::vector<kel_word> zero_words(const kh::CatalogueOp& op, int32_t context) {
    // Zeros stand for null pointers and zero values alike, so these words suit calls that are to
    // be answered without using their parameters. A test that wants an output written replaces the
    // word in question.
    std::vector<kel_word> words(kh::host_words_of(op), 0);
    // The two unchanged variants have no context handle, so their first word is a parameter and
    // stays 0.
    if (op.variant != kel::Variant::unchanged && op.variant != kel::Variant::unchanged_zero_on_miss) {
        words[0] = w::to_word(context);
    }
    return words;
}

// Takes the first match in catalogue order and passes over modelled operations, whose entries
// would run the emulator's own code. The tests name a variant rather than an operation, so they
// hold as long as one unmodelled operation of that variant is left.
const kh::CatalogueOp& first_of(kel::Variant variant) {
    for (const kh::CatalogueOp& op : kh::catalogue_ops()) {
        if (op.variant == variant && !kh::is_modelled(op.name)) return op;
    }
    throw std::logic_error("no operation of that variant");
}

// Tests on this fixture get a fresh host, so declared answers and transcript lines do not carry
// over from one to the next. Calls go through the table's entry, the way an add-in reaches them.
class Unmodelled : public ::testing::Test {
protected:
    kel_word call(const char* name, std::vector<kel_word> words) {
        kel_op_address f = t_.table().find(kh::op_key(name));
        EXPECT_NE(f, nullptr) << name;
        // ASSERT_NE cannot be used in a function that returns a value, so the null entry is
        // reported above and left uncalled here. The 0 reads as KEL_TK_NO_ERROR, but the test has
        // failed by then.
        if (f == nullptr) return 0;
        return call_words(f, words);
    }
    kel_word call_zeros(const kh::CatalogueOp& op) { return call(op.name, zero_words(op, t_.host().context())); }

    HostUnderTest t_;
};

TEST(UnmodelledTable, TheTableOffersEveryOperationOfTheCatalogue) {
    kh::OpTable table;
    ASSERT_EQ(static_cast<std::size_t>(table.count()), kh::catalogue_ops().size());
    // Equal sizes alone would also hold for an empty catalogue and an empty table; the lower bound
    // rules that out.
    EXPECT_GT(kh::catalogue_ops().size(), 1600u);
    std::set<std::string> names;
    for (const kh::CatalogueOp& op : kh::catalogue_ops()) {
        // A set drops repeated names, so its size falls short of the catalogue's if an operation
        // is listed twice. The check after the loop relies on this.
        names.insert(op.name);
        kel_op_address found = table.find(kh::op_key(op.name));
        EXPECT_NE(found, nullptr) << op.name;
        if (!kh::is_modelled(op.name)) {
            // An operation that is not modelled must lead to the very function its catalogue line
            // names, since that function reports the operation by name.
            EXPECT_EQ(found, op.unmodelled) << op.name;
        }
    }
    EXPECT_EQ(names.size(), kh::catalogue_ops().size()) << "one line per operation";
    // The check in the other direction: an implemented operation must have its own address in the
    // table, not the unmodelled one, and must also have a line in the catalogue.
    for (const kh::HostOp& op : kh::implemented_ops()) {
        EXPECT_EQ(table.find(kh::op_key(op.name)), op.address) << op.name << ": the emulator's own entry";
        EXPECT_EQ(names.count(op.name), 1u) << op.name;
    }
    // Omitted, any operation is out of the table, as from a host that lacks it.
    kh::OpTable without({"KelDrawingDtlnotesCollect", "KelMdlCurrentGet"});
    // A misspelt key would give null below as well, so it is this count that shows two entries
    // were really taken out. Names are omitted without the "_v" that the table keys carry.
    EXPECT_EQ(without.count() + 2, table.count());
    EXPECT_EQ(without.find("KelDrawingDtlnotesCollect_v"), nullptr);
    EXPECT_EQ(without.find("KelMdlCurrentGet_v"), nullptr);
}

TEST(UnmodelledTable, EveryModelledOperationNamesItsParametersInTheCatalogue) {
    for (const kh::HostOp& op : kh::implemented_ops()) {
        const kh::CatalogueOp* line = kh::catalogue_op(op.name);
        ASSERT_NE(line, nullptr) << op.name;
        // A line that names no parameters has a null result, so this pointer tells the two kinds
        // of catalogue line apart.
        EXPECT_NE(line->result, nullptr) << op.name << " has a KEL_PARAMS line";
        // The word count derived from the catalogue line must equal the one the implementation
        // states; otherwise caller and entry would disagree on where the arguments lie.
        EXPECT_EQ(kh::host_words_of(*line), op.host_words) << op.name;
        EXPECT_NE(std::string(op.answers), "") << op.name;
        std::set<std::string> params;
        for (const kh::Param& p : line->params) {
            // insert() gives false for a name already present. Declared outputs are looked up by
            // parameter name, so a repeated one would be ambiguous.
            EXPECT_TRUE(params.insert(p.name).second) << op.name << " names " << p.name << " twice";
            EXPECT_NE(std::string(p.meaning), "") << op.name << " " << p.name;
        }
    }
}

TEST_F(Unmodelled, ACallAnswersAsAHostWithoutItAndNamesTheOperation) {
    const kh::CatalogueOp* collect = kh::catalogue_op("KelDrawingDtlnotesCollect");
    ASSERT_NE(collect, nullptr);
    // The operation returns a status like any other call and the add-in goes on; the failure shows
    // in the transcript and in host_misuse_free(), not as an exception.
    EXPECT_EQ(w::from_word<int32_t>(call_zeros(*collect)), KEL_TK_GENERAL_ERROR);
    EXPECT_EQ(t_.transcript().back(),
              "error KelDrawingDtlnotesCollect: the emulator does not model this operation, and no \"answers\" "
              "entry declares its answer (KEL_TK_GENERAL_ERROR)");
    EXPECT_FALSE(t_.host_misuse_free()) << "the run does not pass as good";

    // Each variant answers as its binding answers for a missing operation.
    struct Case {
        // The variant decides both the word returned and how the end of the line shows it: a plain
        // 0, a status name, or no result at all. A 0 by itself does not tell zero_on_miss from
        // no_result, so the shown text is checked too.
        kel::Variant variant;
        kel_word answer;
        const char* shown;
    } cases[] = {
        {kel::Variant::zero_on_miss, 0, "(0)"},
        {kel::Variant::comm_error_on_miss, w::to_word(int32_t{KEL_TK_COMM_ERROR}), "(KEL_TK_COMM_ERROR)"},
        {kel::Variant::no_result, 0, "(no result)"},
        {kel::Variant::unchanged_zero_on_miss, 0, "(0)"},
        {kel::Variant::text_dir, w::to_word(int32_t{KEL_TK_GENERAL_ERROR}), "(KEL_TK_GENERAL_ERROR)"},
        {kel::Variant::free_after, w::to_word(int32_t{KEL_TK_GENERAL_ERROR}), "(KEL_TK_GENERAL_ERROR)"},
        {kel::Variant::caller_handle_menu_dir, w::to_word(int32_t{KEL_TK_GENERAL_ERROR}), "(KEL_TK_GENERAL_ERROR)"},
    };
    for (const Case& c : cases) {
        const kh::CatalogueOp& op = first_of(c.variant);
        SCOPED_TRACE(op.name);
        EXPECT_EQ(call_zeros(op), c.answer);
        const std::string& line = t_.transcript().back();
        // rfind() with position 0 looks only at the start of the line, so this tests a prefix. The
        // end is compared separately below, and the wording between them is left to the full
        // comparison above.
        EXPECT_EQ(line.rfind(std::string("error ") + op.name + ": the emulator does not model this operation", 0), 0u)
            << line;
        EXPECT_EQ(line.substr(line.size() - std::string(c.shown).size()), c.shown);
    }
}

TEST_F(Unmodelled, TheContextHandleIsCheckedWhereTheOperationTakesOne) {
    // 12345 is a made-up handle. The expected status is KEL_TK_BAD_CONTEXT rather than the general
    // error, so the handle is checked before the operation is reported as unmodelled.
    std::vector<kel_word> words = zero_words(*kh::catalogue_op("KelDrawingDtlnotesCollect"), 12345);
    EXPECT_EQ(w::from_word<int32_t>(call("KelDrawingDtlnotesCollect", words)), KEL_TK_BAD_CONTEXT);
    EXPECT_EQ(t_.transcript().back(),
              "error KelDrawingDtlnotesCollect: wrong host context handle 12345 (KEL_TK_BAD_CONTEXT)");
    // The unchanged variants take none: their first word is the caller's own.
    const kh::CatalogueOp& unchanged = first_of(kel::Variant::unchanged);
    // Round brackets matter here: they make a vector of host_words_of() words that are all 12345,
    // where braces would make one of two elements. The number that was refused as a handle must
    // now pass as an ordinary argument.
    std::vector<kel_word> own(kh::host_words_of(unchanged), 12345);
    EXPECT_EQ(w::from_word<int32_t>(call(unchanged.name, own)), KEL_TK_GENERAL_ERROR);
    EXPECT_NE(t_.transcript().back().find("does not model"), std::string::npos);
}

TEST_F(Unmodelled, ADeclaredAnswerIsAnsweredWithoutAnError) {
    t_.host().answers["KelDrawingDtlnotesCollect"].status = KEL_TK_E_NOT_FOUND;
    // An empty answer suits an operation that returns nothing; the transcript then says "no
    // result" in place of a status.
    t_.host().answers["KelGraphicsLineDraw"] = {};  // no result
    const std::size_t calls_before = static_cast<std::size_t>(t_.host().host_calls());
    EXPECT_EQ(w::from_word<int32_t>(call_zeros(*kh::catalogue_op("KelDrawingDtlnotesCollect"))), KEL_TK_E_NOT_FOUND);
    EXPECT_EQ(t_.transcript().back(), "answer KelDrawingDtlnotesCollect: KEL_TK_E_NOT_FOUND (declared)");
    call_zeros(*kh::catalogue_op("KelGraphicsLineDraw"));
    EXPECT_EQ(t_.transcript().back(), "answer KelGraphicsLineDraw: no result (declared)");
    EXPECT_TRUE(t_.host_misuse_free());
    // If declared answers counted as host calls, declaring one would shift the number at which
    // fault_at_call strikes in the same scenario.
    EXPECT_EQ(static_cast<std::size_t>(t_.host().host_calls()), calls_before) << "not counted for fault_at_call";
}

TEST_F(Unmodelled, ADeclaredTextGoesIntoABufferOfUnknownSizeOnlyAsTheEmptyText) {
    const kh::CatalogueOp* op = kh::catalogue_op("kelmsg_sprint_plus");
    ASSERT_NE(op, nullptr);
    t_.host().answers[op->name] = kh::parse_declared_answer(*op, json::parse(R"({"out": {"buffer": ""}})"), "a");
    // The second unit is a marker: the empty text may write its terminator over 'x' and must leave
    // 'y' alone.
    kel_wchar buffer[3] = {u'x', u'y', 0};
    std::vector<kel_word> words = zero_words(*op, t_.host().context());
    ASSERT_EQ(words.size(), 15u);
    // Word 0 is the handle and word 1 the text directory, so parameter 1, the buffer, is word 2.
    // The next line relies on this position.
    ASSERT_EQ(kh::host_word_of(*op, 1), 2u) << "after the handle and the text directory";
    words[2] = w::to_word(&buffer[0]);
    EXPECT_EQ(w::from_word<int32_t>(call(op->name, words)), KEL_TK_NO_ERROR);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], u'y') << "nothing past the one unit";
    EXPECT_EQ(t_.transcript().back(), "answer kelmsg_sprint_plus: KEL_TK_NO_ERROR (declared), buffer \"\"");
    // A null output is passed over and noted in the transcript. The declared status is still
    // returned, and the call does not count as misuse.
    words[2] = 0;
    call(op->name, words);
    EXPECT_EQ(t_.transcript().back(), "answer kelmsg_sprint_plus: KEL_TK_NO_ERROR (declared), buffer not written (null)");
    EXPECT_TRUE(t_.host_misuse_free());
}

// A scenario of the kit's 2.0 declared the answers of operations the emulator came to model later.
TEST(UnmodelledSince, ADeclaredAnswerStillStandsInForAnOperationModelledSince2_1) {
    HostUnderTest t(json{{"drawing", {{"name", "DRW"}}}});
    // -1 is no value either call is expected to write, so the first check on type cannot pass by
    // accident.
    int32_t type = -1;
    const std::vector<kel_word> words = {w::to_word(t.host().context()),
                                         w::to_word(t.host().db.handle_of(*t.host().db.model_named("DRW"))),
                                         w::to_word(&type)};
    // The same entry and the same words serve both calls. Only the answer declared between them
    // differs, so the entry must look for a declared answer when it is called, not when the table
    // is built.
    auto type_get = [&] { return w::from_word<int32_t>(call_words(t.table().find("KelMdlTypeGet_v"), words)); };
    EXPECT_EQ(type_get(), KEL_TK_NO_ERROR);
    EXPECT_EQ(type, KEL_MDL_DRAWING) << "modelled, unless declared";
    EXPECT_TRUE(t.transcript().empty());

    const kh::CatalogueOp* op = kh::catalogue_op("KelMdlTypeGet");
    // The 2 is written through the int32_t* in the third word and read back as KEL_MDL_PART,
    // although the model is a drawing: the declaration wins over the emulator's own data.
    t.host().answers[op->name] = kh::parse_declared_answer(*op, json::parse(R"({"out": {"type": 2}})"), "a");
    const auto calls_before = t.host().host_calls();
    EXPECT_EQ(type_get(), KEL_TK_NO_ERROR);
    EXPECT_EQ(type, KEL_MDL_PART);
    EXPECT_EQ(t.transcript().back(), "answer KelMdlTypeGet: KEL_TK_NO_ERROR (declared), type 2");
    EXPECT_EQ(t.host().host_calls(), calls_before) << "not counted for fault_at_call, as before";
}

TEST(UnmodelledAnswers, ParametersAreFoundWhereTheBindingPutsThem) {
    // The caller's handle first, the text directory second, then the buffer.
    const kh::CatalogueOp* sprint = kh::catalogue_op("kelmsg_sprint_plus");
    ASSERT_NE(sprint, nullptr);
    EXPECT_EQ(kh::host_words_of(*sprint), 15u);
    // The jump from word 0 to word 2 is the text directory, which takes a word but is no parameter
    // of the catalogue line. Later parameters move up by one with it.
    EXPECT_EQ(kh::host_word_of(*sprint, 0), 0u);
    EXPECT_EQ(kh::host_word_of(*sprint, 1), 2u);
    EXPECT_EQ(kh::host_word_of(*sprint, 2), 3u);
    const kh::CatalogueOp* print = kh::catalogue_op("kelmsg_print_plus");
    EXPECT_EQ(kh::host_words_of(*print), 14u);
    EXPECT_EQ(kh::host_word_of(*print, 1), 2u);
    // A double takes two words.
    const kh::CatalogueOp* add_row = kh::catalogue_op("keldrw_add_table_row");
    // Parameter 3 starts at word 4 and parameter 4 at word 6, so the double fills words 4 and 5.
    // The last parameter is then word 6, which makes seven words in all.
    EXPECT_EQ(kh::host_word_of(*add_row, 3), 4u);
    EXPECT_EQ(kh::host_word_of(*add_row, 4), 6u);
    EXPECT_EQ(kh::host_words_of(*add_row), 7u);
}

// An operation of outputs of every kind the emulator writes, and one it does not.
struct OutputsOp {
    // Members are initialised in the order they are declared, so result and params must stay above
    // op, which is built from them. Since op keeps the address of result, a copy of this struct
    // would still point into the one it was copied from; the tests use it where it was made.
    kh::Result result{"kel_status", "0, or a failure"};
    std::array<kh::Param, 5> params{{
        {"count", "int32_t*", kh::Dir::out, kh::Owner::caller, "one integer", 1, kh::out_write<int32_t*>()},
        {"size", "double*", kh::Dir::inout, kh::Owner::caller, "one number", 1, kh::out_write<double*>()},
        {"name", "KelName", kh::Dir::out, kh::Owner::caller, "32 units", 1, kh::out_write<KelName>()},
        {"model", "KelMdl*", kh::Dir::out, kh::Owner::host, "a handle", 1, kh::out_write<KelMdl*>()},
        {"flags", "int32_t", kh::Dir::in, kh::Owner::value, "a value", 1, kh::out_write<int32_t>()},
    }};
    // The standard variant puts the context handle in word 0, so the five parameters are words 1
    // to 5. The operation is in no table, and the test below hands it straight to
    // answer_unmodelled().
    kh::CatalogueOp op{"TestOutputs", 5, kel::Variant::standard, &result, params, nullptr};
};

TEST(UnmodelledAnswers, DeclaredOutputsAreWrittenWithinTheirTypes) {
    OutputsOp o;
    HostUnderTest t;
    // The declared status is not KEL_TK_NO_ERROR, yet the outputs are written all the same: status
    // and outputs are independent of each other. The outputs left out, model and flags, get zero
    // words below and do not appear in the transcript line.
    t.host().answers["TestOutputs"] = kh::parse_declared_answer(
        o.op, json::parse(R"({"status": "KEL_TK_E_FOUND", "out": {"count": -7, "size": 2.5, "name": "CS0"}})"),
        "answers.TestOutputs");
    int32_t count = 0;
    double size = 0;
    KelName name;
    // Filled without a terminator, so that what the write leaves untouched can be told from what
    // it writes.
    std::fill(std::begin(name), std::end(name), u'x');
    const std::vector<kel_word> words = {w::to_word(t.host().context()), w::to_word(&count), w::to_word(&size),
                                         w::to_word(&name[0]), 0, 0};
    EXPECT_EQ(w::from_word<int32_t>(kh::answer_unmodelled(t.host(), o.op, words.data(), words.size())), KEL_TK_E_FOUND);
    EXPECT_EQ(count, -7);
    EXPECT_EQ(size, 2.5);
    EXPECT_EQ(std::u16string(name), u"CS0");
    // "CS0" takes units 0 to 2 and its terminator unit 3. Unit 4 still holds the filler, so the
    // rest of the name is not padded with zeros.
    EXPECT_EQ(name[4], u'x');
    EXPECT_EQ(t.transcript().back(), "answer TestOutputs: KEL_TK_E_FOUND (declared), count -7, size 2.5, name \"CS0\"");

    // 31 characters fit a KelName with its terminator.
    EXPECT_NO_THROW(kh::parse_declared_answer(o.op, json{{"out", {{"name", std::string(31, 'A')}}}}, "a"));
    // The lowest 32-bit integer is still a valid status, even one without a name. The entry after
    // it shows that both fields may be left out.
    EXPECT_NO_THROW(kh::parse_declared_answer(o.op, json{{"status", -2147483648LL}}, "a"));
    EXPECT_NO_THROW(kh::parse_declared_answer(o.op, json::object(), "a"));
}

TEST(UnmodelledAnswers, WhatTheTypeDoesNotHoldIsRefused) {
    OutputsOp o;
    // The messages begin with the path given to the parser, "a" here, followed by the field at
    // fault. 2147483648 is one past the largest int32_t and must be refused, not wrapped round;
    // 1.5 must be refused, not cut to 1.
    struct Case {
        const char* entry;
        std::string message;
    } cases[] = {
        {R"({"out": {"count": 2147483648}})", "a.out.count: an integer from -2147483648 to 2147483647 is expected (int32_t*)"},
        {R"({"out": {"count": 1.5}})", "a.out.count: an integer from -2147483648 to 2147483647 is expected (int32_t*)"},
        {R"({"out": {"size": "2.5"}})", "a.out.size: a number is expected (double*)"},
        {R"({"out": {"name": "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"}})",
         "a.out.name: a text of at most 31 units is expected (KelName, its terminator included)"},
        {R"({"out": {"model": 5}})",
         "a.out.model: the emulator writes no value through a KelMdl*: only an integer or a number through its "
         "address, or a text into wide characters, so that it never writes past what the add-in holds"},
        {R"({"out": {"flags": 1}})", "a.out.flags: an input: the host writes nothing through it"},
        {R"({"out": {"counts": 1}})", "a.out.counts: TestOutputs has no such parameter; it has count, size, name, model, flags"},
        {R"({"out": [1]})", "a.out: an object of parameter names and values is expected"},
        {R"({"status": "KEL_TK_NOPE"})", "a.status: unknown status \"KEL_TK_NOPE\""},
        {R"({"status": 2147483648})", "a.status: a status name or a 32-bit integer is expected"},
        {R"({"status": 0, "note": 1})", "a: unknown field \"note\""},
        {R"(3)", "a: an object is expected: {\"status\": status, \"out\": {parameter: value}}"},
    };
    // An entry that is accepted has to be reported explicitly, since without an exception the
    // comparison in the handler never runs. An exception of another type is not caught here and
    // fails the test as well.
    for (const Case& c : cases) {
        try {
            kh::parse_declared_answer(o.op, json::parse(c.entry), "a");
            ADD_FAILURE() << "accepted " << c.entry;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(UnmodelledAnswers, ScenariosDeclareAnswersOfOperationsTheEmulatorDoesNotModelOnly) {
    // Reading the scenario is enough to check the answers, so no add-in is run. A status may be a
    // number or a name: -4 is the value of KEL_TK_E_NOT_FOUND, as the message "Got -4" in the run
    // further down shows.
    EXPECT_NO_THROW(kelmar::Session::from_json(R"({"answers": {"KelDrawingDtlnotesCollect": {"status": -4},
        "kelmsg_sprint_plus": {"status": "KEL_TK_NO_ERROR", "out": {"buffer": ""}}, "KelGraphicsLineDraw": {}}})"));
    // What a scenario of 2.0 declared for an operation modelled since.
    EXPECT_NO_THROW(kelmar::Session::from_json(R"({"answers": {"KelMessageToBuffer": {"out": {"buffer": ""}},
        "KelDrawingSheetInfoGet": {"status": 0}, "KelParameterValueGet": {"status": -1}}})"));
    // An answer is refused when it could never be given or when another field contradicts it: the
    // operation is modelled, unknown or omitted, or the output is not one that can be written. The
    // first case differs from the operations accepted just above, which are modelled too but may
    // still be declared.
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {R"({"answers": {"KelMdlCurrentGet": {"status": 0}}})",
         "answers.KelMdlCurrentGet: the emulator models this operation (docs/emulator-operations.md); \"faults\" play "
         "its other answers"},
        {R"({"answers": {"KelNope": {}}})", "answers: the catalogue has no operation \"KelNope\""},
        {R"({"answers": {"KelDrawingDtlnotesCollect": {}}, "options": {"omit": ["KelDrawingDtlnotesCollect"]}})",
         "answers.KelDrawingDtlnotesCollect: the operation is omitted (options.omit)"},
        {R"({"answers": []})", "answers: an object of operation names and their answers is expected"},
        {R"({"answers": {"KelDrawingDtlnotesCollect": {"out": {"notes": 0}}}})",
         "answers.KelDrawingDtlnotesCollect.out: the catalogue does not name the parameters of "
         "KelDrawingDtlnotesCollect (a KEL_OP line): only its status can be declared"},
        {R"({"answers": {"KelGraphicsLineDraw": {"status": 0}}})",
         "answers.KelGraphicsLineDraw.status: KelGraphicsLineDraw answers nothing"},
        {R"({"answers": {"kelmsg_sprint_plus": {"out": {"buffer": "Got 3"}}}})",
         "answers.kelmsg_sprint_plus.out.buffer: only the empty text fits: a kel_wchar* is sure to hold one unit, "
         "the terminator, and no more"},
        {R"({"answers": {"kelmsg_sprint_plus": {"out": {"key": ""}}}})",
         "answers.kelmsg_sprint_plus.out.key: an input: the host writes nothing through it"},
        {R"({"faults": [{"op": "KelDrawingDtlnotesCollect", "call": 1, "status": -1}]})",
         "faults: the emulator does not model \"KelDrawingDtlnotesCollect\": \"answers\" declares what it answers"},
    };
    for (const Case& c : cases) {
        try {
            kelmar::Session::from_json(c.text);
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const kelmar::ScenarioError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// A whole run of the fixture add-in's entry UsrUnmodelled, which calls KelDrawingDtlnotesCollect and
// kelmsg_sprint_plus.
kelmar::Session unmodelled_run(json scenario) {
    // The scenario is taken by value, so the caller's object stays as it was. A "drawing" it held
    // is replaced whole.
    scenario["drawing"] = {{"name", "DRW"}};
    // Only the entry is set inside "options", which is created if absent, so an "omit" list given
    // by the caller is kept.
    scenario["options"]["entry"] = "UsrUnmodelled";
    return kelmar::Session::from_json(scenario.dump());
}

TEST(UnmodelledRun, ACallOfAnOperationTheEmulatorDoesNotModelFailsTheRunAndSaysWhich) {
    auto s = unmodelled_run(json::object());
    // The misuse does not stop the add-in: the transcript below runs on to its return value and
    // the shut-down, and only the outcome marks the run as failed. The error text quotes the first
    // of the two error lines.
    EXPECT_EQ(s.run(build_paths::fixture_addin()), kelmar::Outcome::host_misused);
    EXPECT_EQ(s.error(),
              "the add-in misused the host: error KelDrawingDtlnotesCollect: the emulator does not model this "
              "operation, and no \"answers\" entry declares its answer (KEL_TK_GENERAL_ERROR)");
    const std::vector<std::string> expected = {
        "start-up result 0",
        "call UsrUnmodelled",
        "error KelDrawingDtlnotesCollect: the emulator does not model this operation, and no \"answers\" entry "
        "declares its answer (KEL_TK_GENERAL_ERROR)",
        R"(message "USER Got %0d": "Got -1")",
        "error kelmsg_sprint_plus: the emulator does not model this operation, and no \"answers\" entry declares "
        "its answer (KEL_TK_GENERAL_ERROR)",
        R"(message "USER Got %0d": "Got -1")",
        R"(message "USER Got %0d": "Got 120")",
        "UsrUnmodelled returned 1",
        "shut down",
    };
    EXPECT_EQ(s.transcript(), expected);
}

TEST(UnmodelledRun, DeclaredAnswersLetTheRunPass) {
    auto s = unmodelled_run(json::parse(R"({"answers": {"KelDrawingDtlnotesCollect": {"status": "KEL_TK_E_NOT_FOUND"},
        "kelmsg_sprint_plus": {"status": 0, "out": {"buffer": ""}}}})"));
    // The same add-in code now passes, because a declared answer leaves an "answer" line and no
    // error line, even where the status is a failure such as -4.
    EXPECT_EQ(s.run(build_paths::fixture_addin()), kelmar::Outcome::ok) << s.error();
    // The last message reads 0 here and 120 in the runs where kelmsg_sprint_plus writes nothing,
    // so it shows the effect of the declared empty text.
    const std::vector<std::string> expected = {
        "start-up result 0",
        "call UsrUnmodelled",
        "answer KelDrawingDtlnotesCollect: KEL_TK_E_NOT_FOUND (declared)",
        R"(message "USER Got %0d": "Got -4")",
        "answer kelmsg_sprint_plus: KEL_TK_NO_ERROR (declared), buffer \"\"",
        R"(message "USER Got %0d": "Got 0")",
        R"(message "USER Got %0d": "Got 0")",
        "UsrUnmodelled returned 1",
        "shut down",
    };
    EXPECT_EQ(s.transcript(), expected);
}

TEST(UnmodelledRun, AnOmittedOperationIsMissingAsBeforeWithoutALine) {
    auto s = unmodelled_run(json::parse(R"({"options": {"omit": ["KelDrawingDtlnotesCollect", "kelmsg_sprint_plus"]}})"));
    EXPECT_EQ(s.run(build_paths::fixture_addin()), kelmar::Outcome::ok) << s.error();
    // The add-in's three messages are those of the run without declared answers: -1, -1 and 120.
    // What differs is that the calls never reach the host, so there is no error line and the
    // outcome is ok.
    const std::vector<std::string> expected = {
        "start-up result 0",
        "call UsrUnmodelled",
        R"(message "USER Got %0d": "Got -1")",
        R"(message "USER Got %0d": "Got -1")",
        R"(message "USER Got %0d": "Got 120")",
        "UsrUnmodelled returned 1",
        "shut down",
    };
    EXPECT_EQ(s.transcript(), expected);
}

}  // namespace
