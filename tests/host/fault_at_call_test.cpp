// The fault at the N-th host call: counted over every operation that can fail, each failing as a
// host fails it; a request to the user is left without taking a script step.
#include "tests/host/host_test_util.h"

#include "host/session.h"

namespace {

using namespace hosttest;

TEST(FaultAtCall, EachKindOfOperationFailsAsTheHostFailsIt) {
    // Counted calls: 1 alloc, 2 alloc, (a release, not counted), 3 size query, 4 and 5 point picks.
    struct Case {
        const char* what;
        int64_t call;
        int32_t alloc, size, pick1, pick2;
    } cases[] = {
        {"no fault: the second pick finds the script ended", 0, KEL_TK_NO_ERROR, KEL_TK_NO_ERROR, KEL_TK_NO_ERROR,
         KEL_TK_USER_ABORT},
        {"an array that cannot be had", 2, KEL_TK_OUT_OF_MEMORY, KEL_TK_NO_ERROR, KEL_TK_NO_ERROR, KEL_TK_USER_ABORT},
        {"a general error, the release before it not counted", 3, KEL_TK_NO_ERROR, KEL_TK_GENERAL_ERROR,
         KEL_TK_NO_ERROR, KEL_TK_USER_ABORT},
        {"the user cancels, and the step waits for the next pick", 4, KEL_TK_NO_ERROR, KEL_TK_NO_ERROR,
         KEL_TK_USER_ABORT, KEL_TK_NO_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostUnderTest t(json::object(), json::parse(R"([{"pick_point": [1, 2]}])"));
        if (c.call > 0) t.host().set_fault_at_call(c.call);
        KelArray a = nullptr, b = nullptr;
        ASSERT_EQ(t.call("KelArrayAlloc", 1, 4, 1, &a), KEL_TK_NO_ERROR);
        EXPECT_EQ(t.call("KelArrayAlloc", 1, 4, 1, &b), c.alloc);
        if (b != nullptr) t.call("KelArrayFree", &b);
        int32_t n = -1;
        EXPECT_EQ(t.call("KelArraySizeGet", a, &n), c.size);
        int32_t button = 0;
        double point[3] = {};
        EXPECT_EQ(t.call("KelMousePickGet", KEL_MOUSE_ANY_BUTTON, &button, static_cast<double*>(point)), c.pick1);
        EXPECT_EQ(t.call("KelMousePickGet", KEL_MOUSE_ANY_BUTTON, &button, static_cast<double*>(point)), c.pick2);
        EXPECT_EQ(point[0], 1.0);
        EXPECT_EQ(t.host().host_calls(), 5);
        EXPECT_EQ(t.transcript_has(" host call "), c.call > 0);
        // A user who left one request has not failed the script.
        EXPECT_EQ(t.host().aborting(), c.pick2 == KEL_TK_USER_ABORT);
        t.call("KelArrayFree", &a);
    }
}

TEST(FaultAtCall, AFaultOfAnOperationWinsOnTheSameCall) {
    HostUnderTest t(json::object(), json::array(), {kh::Fault{"KelArrayAlloc", 1, KEL_TK_CANT_ACCESS}});
    t.host().set_fault_at_call(1);
    KelArray a = nullptr;
    EXPECT_EQ(t.call("KelArrayAlloc", 1, 4, 1, &a), KEL_TK_CANT_ACCESS);
    EXPECT_FALSE(t.transcript_has(" host call "));
}

TEST(FaultAtCall, CallsAreCountedFromOne) {
    for (const char* scenario : {R"({"fault_at_call": 0})", R"({"fault_at_call": "1"})"})
        EXPECT_THROW(kelmar::Session::from_json(scenario), kelmar::ScenarioError) << scenario;
    auto s = kelmar::Session::from_json("{}");
    EXPECT_THROW(s.set_fault_at_call(0), kelmar::ScenarioError);
    EXPECT_EQ(s.host_calls(), 0);
}

}  // namespace
