// The operation table as an add-in sees it: sorted keys, the context check, injected faults.
#include <cstring>
#include <set>

#include "tests/host/host_test_util.h"

namespace {

using namespace hosttest;

// The add-in's lookup: bisection over the table by byte order.
kel_op_address bisect(const kel_op_entry* t, int32_t count, const char* name) {
    // With no entries hi would start at -1 and the final comparisons would read outside the table.
    if (count == 0) return nullptr;
    int32_t lo = 0, hi = count - 1;
    // The range shrinks until one or two entries remain, and both are compared afterwards. An
    // equal key at mid is kept, since lo moves to mid and not past it. With 4 entries and the key
    // at index 2: mid 1 sets lo to 1, mid 2 sets lo to 2, and the loop stops with lo 2 and hi 3.
    while (lo + 1 < hi) {
        int32_t mid = (lo + hi) / 2;
        if (std::strcmp(name, t[mid].name) < 0) {
            hi = mid - 1;
        } else {
            lo = mid;
        }
    }
    if (std::strcmp(name, t[lo].name) == 0) return t[lo].address;
    if (std::strcmp(name, t[hi].name) == 0) return t[hi].address;
    return nullptr;
}

// Strictly ascending strcmp order also rules out duplicate keys, which the bisection could not
// tell apart.
TEST(OpTable, IsSortedByKeyAndEveryOperationIsFoundByBisection) {
    kh::OpTable table;
    ASSERT_EQ(static_cast<std::size_t>(table.count()), kh::catalogue_ops().size()) << "every operation is offered";
    for (int32_t i = 1; i < table.count(); ++i) {
        EXPECT_LT(std::strcmp(table.data()[i - 1].name, table.data()[i].name), 0)
            << table.data()[i - 1].name << " before " << table.data()[i].name;
    }
    for (const kh::HostOp& op : kh::implemented_ops()) {
        EXPECT_EQ(bisect(table.data(), table.count(), kh::op_key(op.name).c_str()), op.address) << op.name;
    }
    EXPECT_EQ(bisect(table.data(), table.count(), "KelMenuCreate"), nullptr) << "keys carry _v";
    EXPECT_NE(bisect(table.data(), table.count(), "KelAnimframeCreate_v"), nullptr) << "not modelled, but offered";
    EXPECT_EQ(bisect(table.data(), table.count(), "KelNope_v"), nullptr) << "not in the catalogue";
}

// A name ending in _plus is already its own key; adding _v to it would make the lookup fail.
TEST(OpTable, KeysAppendVExceptForPlusNames) {
    EXPECT_EQ(kh::op_key("KelMenuCreate"), "KelMenuCreate_v");
    EXPECT_EQ(kh::op_key("keldrw_create_table"), "keldrw_create_table_v");
    EXPECT_EQ(kh::op_key("kelmenu_create_plus"), "kelmenu_create_plus");
}

TEST(OpTable, OmittedOperationsAreAbsent) {
    kh::OpTable table({"KelMessageDisplay", "KelArrayFree"});
    EXPECT_EQ(table.count() + 2, static_cast<int32_t>(kh::catalogue_ops().size()));
    EXPECT_EQ(table.find("KelMessageDisplay_v"), nullptr);
    EXPECT_NE(table.find("KelArrayAlloc_v"), nullptr);
}

// The context is checked before the operation runs, so the output stays null.
TEST(OpTable, WrongContextHandleIsRefusedAndReported) {
    HostUnderTest t;
    KelMdl model = nullptr;
    EXPECT_EQ(t.call_with(12345, "KelMdlCurrentGet", &model), KEL_TK_BAD_CONTEXT);
    EXPECT_TRUE(t.transcript_has("error KelMdlCurrentGet: wrong host context handle 12345 (KEL_TK_BAD_CONTEXT)"));
    EXPECT_EQ(model, nullptr);
}

// The context value is the right one, but no host is running, so a table entry must still refuse
// on its own.
TEST(OpTable, OperationsOutsideARunAnswerBadContext) {
    kh::OpTable table;
    auto f = reinterpret_cast<w::fn<3>>(table.find("KelArraySizeGet_v"));
    int32_t n = 0;
    EXPECT_EQ(w::from_word<int32_t>(f(w::to_word(kh::Host::default_context), 0, w::to_word(&n))),
              KEL_TK_BAD_CONTEXT);
}

// Calls are counted per operation: the fault on the second KelMdlCurrentGet hits neither the first
// nor the third, and KelArrayAlloc starts its own count at 1.
TEST(OpTable, FaultAnswersItsStatusOnTheNthCallOnly) {
    HostUnderTest t(json{{"drawing", {{"name", "D"}}}}, json::array(),
                    {{"KelMdlCurrentGet", 2, KEL_TK_GENERAL_ERROR}, {"KelArrayAlloc", 1, KEL_TK_OUT_OF_MEMORY}});
    KelMdl model = nullptr;
    EXPECT_EQ(t.call("KelMdlCurrentGet", &model), KEL_TK_NO_ERROR);
    // Reset after the successful call; otherwise the old handle would hide whether the faulted
    // call had written one.
    model = nullptr;
    EXPECT_EQ(t.call("KelMdlCurrentGet", &model), KEL_TK_GENERAL_ERROR);
    EXPECT_EQ(model, nullptr) << "a faulted call does not reach the operation";
    EXPECT_EQ(t.call("KelMdlCurrentGet", &model), KEL_TK_NO_ERROR);
    EXPECT_NE(model, nullptr);
    KelArray a = nullptr;
    EXPECT_EQ(t.call("KelArrayAlloc", 1, 4, 1, &a), KEL_TK_OUT_OF_MEMORY);
    EXPECT_TRUE(t.transcript_has("fault KelMdlCurrentGet call 2: KEL_TK_GENERAL_ERROR"));
    EXPECT_TRUE(t.transcript_has("fault KelArrayAlloc call 1: KEL_TK_OUT_OF_MEMORY"));
}

}  // namespace
