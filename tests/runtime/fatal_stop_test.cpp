/*
 * Runs the fatal stop in child processes and checks how they end and what they print, then checks
 * the character count the log function returns.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <kelmar/log.hpp>

#include "tests/common/death.h"

namespace {

// Runs inside the child of a death test, so the changed environment and log target never reach the
// test program itself.
void stop_with_allow_crash(const char* value) {
    testutil::log_to_stderr();
    testutil::no_core_dump();
    if (value == nullptr) {
        unsetenv("ALLOW_CRASH");
    } else {
        setenv("ALLOW_CRASH", value, 1);
    }
    fatal_stop();
}

TEST(FatalStopDeathTest, ExitsWithCode2AfterItsLine) {
    EXPECT_EXIT(stop_with_allow_crash(nullptr), testing::ExitedWithCode(2),
                "^Serious internal error; cannot continue.\n$");
}

#ifdef _WIN32
// On Windows the process ends on the unhandled non-continuable exception, whose code is its status.
bool ended_abnormally_not_with_code_2(int status) { return static_cast<unsigned>(status) == 0xC0000025u; }
#else
// A signal counts, and so does an exit code other than 2. WEXITSTATUS has a meaning only after
// WIFEXITED.
bool ended_abnormally_not_with_code_2(int status) {
    return !(WIFEXITED(status) && WEXITSTATUS(status) == 2);
}
#endif

// The empty string shows that it is the variable's presence that counts, not its value.
TEST(FatalStopDeathTest, AllowCrashEvenEmptyEndsAbnormally) {
    for (const char* value : {"", "1"}) {
        SCOPED_TRACE(value);
        EXPECT_EXIT(stop_with_allow_crash(value), ended_abnormally_not_with_code_2,
                    "^Allowing crash: crash\\(\\)\n");
    }
}

TEST(FatalStopDeathTest, SeriousStopNamesTheOperation) {
    EXPECT_EXIT((testutil::log_to_stderr(), serious_stop("XAR_APPEND", "invalid request")),
                testing::ExitedWithCode(2),
                "^XAR_APPEND:  invalid request\nSerious internal error; cannot continue.\n$");
}

TEST(LogTest, ReturnsCharactersWritten) {
    testing::internal::CaptureStdout();
    int n = log_printf("%s=%d\n", "x", 42);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "x=42\n");
    // The five characters are x, =, 4, 2 and the newline.
    EXPECT_EQ(n, 5);
}

}  // namespace
