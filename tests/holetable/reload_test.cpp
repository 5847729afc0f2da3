// A host may load and free the add-in many times in one process: a long session in which it is started
// again and again, a batch of drawings each opened with its own start. Every start must find it whole.
#include <gtest/gtest.h>

#include "tests/holetable/run_addin.h"

namespace {

// More starts than a process has thread-local slots (1088 on Windows): whatever one load takes and
// does not give back runs out before the last.
constexpr int kStarts = 1200;

TEST(ReloadTest, TheAddInStartsAsOftenAsTheHostLoadsIt) {
    const std::string scenario = addin::scenario(R"({ "menu": "Hole Table", "pick": "Hole Table" })");
    for (int start = 1; start <= kStarts; ++start) {
        const auto s = addin::run(scenario);
        ASSERT_EQ(s.outcome(), kelmar::Outcome::ok) << "start " << start << ": " << s.error();
        ASSERT_FALSE(addin::lines_starting(s, "menu ").empty()) << "start " << start;
    }
}

}  // namespace
