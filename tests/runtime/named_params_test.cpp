// The bindings of the catalogue's KEL_PARAMS lines: each parameter named, with its direction, owner and
// meaning as the line states them, and the call forwarded as the plain typed binding forwards it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <kelmar/bindings.hpp>

#include "tests/runtime/fake_host_table.h"

namespace {

using kel::bind::dir;
using kel::bind::owner;

constexpr bool same(std::string_view a, std::string_view b) { return a == b; }

// What the header gives at compile time.
using Alloc = std::remove_cvref_t<decltype(KelArrayAlloc)>;
static_assert(Alloc::params.size() == 4);
static_assert(same(Alloc::params[0].name, "count") && same(Alloc::params[3].name, "array"));
static_assert(same(Alloc::params[3].type, "KelArray*"));
static_assert(Alloc::params[3].direction == dir::out && Alloc::params[3].owned_by == owner::caller_frees);
static_assert(same(Alloc::result.type, "kel_status"));
static_assert(std::is_same_v<Alloc::signature, KelArrayAlloc_sig>, "the signature is the catalogue's");
static_assert(std::remove_cvref_t<decltype(KelMenuDelete)>::params.size() == 0);
// A variable argument list: its last parameter describes the variable words.
using Display = std::remove_cvref_t<decltype(KelMessageDisplay)>;
static_assert(Display::params.size() == 3 && same(Display::params[2].type, "..."));
// A fixed-size field keeps its name in the line, and is passed as its address.
using NameGet = std::remove_cvref_t<decltype(KelModelitemNameGet)>;
static_assert(same(NameGet::params[1].type, "KelName"));
static_assert(std::is_same_v<NameGet::signature, kel_status(const KelModelitem*, kel_wchar*)>);

static_assert(kel::bind::direction_fits<int32_t*>(dir::out) && kel::bind::direction_fits<int32_t*>(dir::inout));
static_assert(!kel::bind::direction_fits<const int32_t*>(dir::out), "constant data is read only");
static_assert(!kel::bind::direction_fits<int32_t>(dir::out), "a value is read only");
static_assert(!kel::bind::direction_fits<KelMenubuttonAction>(dir::out), "so is code");
static_assert(kel::bind::owner_fits<void*>(owner::kept) && !kel::bind::owner_fits<int32_t>(owner::caller));

struct Line {
    std::string name;
    std::vector<kel::bind::param_info> params;
    kel::bind::result_info result;
};

const std::vector<Line>& named_lines() {
    static const std::vector<Line> lines = {
#define KEL_OP(name, words, variant)
#define KEL_PARAMS(name, ...)                                                                      \
    Line{#name,                                                                                    \
         {std::remove_cvref_t<decltype(name)>::params.begin(), std::remove_cvref_t<decltype(name)>::params.end()}, \
         std::remove_cvref_t<decltype(name)>::result},
#define KEL_PARAMS_VA(name, ...) KEL_PARAMS(name)
#include <kelmar/catalogue.def>
#undef KEL_PARAMS_VA
#undef KEL_PARAMS
#undef KEL_OP
    };
    return lines;
}

TEST(NamedParams, EveryTypedLineNamesEachParameterOnceAndSaysWhatItIs) {
    ASSERT_GE(named_lines().size(), 80u);
    for (const Line& line : named_lines()) {
        SCOPED_TRACE(line.name);
        EXPECT_STRNE(line.result.meaning, "");
        std::set<std::string> names;
        for (const kel::bind::param_info& p : line.params) {
            EXPECT_TRUE(names.insert(p.name).second) << p.name << " twice";
            EXPECT_STRNE(p.type, "");
            EXPECT_STRNE(p.meaning, "") << p.name;
            // What the caller frees or the host keeps is an address.
            if (p.owned_by != owner::value && p.owned_by != owner::caller) {
                EXPECT_TRUE(std::string(p.type).find('*') != std::string::npos || std::string(p.type).rfind("Kel", 0) == 0)
                    << p.name;
            }
        }
    }
}

class NamedBinding : public testing::Test {
protected:
    // The binding keeps the address it looked up: each test looks it up in its own table.
    static void forget() { kel::bind::core<"KelArrayAlloc", 4, kel::bind::Variant::standard>::cache = nullptr; }
    void SetUp() override {
        startup_reset();
        startup_keep_context(4711);
        fake::calls().clear();
        fake::answers().clear();
        forget();
    }
    void TearDown() override {
        startup_reset();
        forget();
    }
};

TEST_F(NamedBinding, ForwardsTheWordsAsThePlainBindingDoes) {
    static constexpr char kAlloc[] = "KelArrayAlloc_v";
    fake::Table table;
    table.add(kAlloc, fake::op<kAlloc, 5>());
    table.install();
    fake::answers() = {{kAlloc, kel::words::to_word(-10)}};
    KelArray array = nullptr;
    EXPECT_EQ(KelArrayAlloc(3, 8, 2, &array), -10);
    ASSERT_EQ(fake::calls().size(), 1u);
    EXPECT_EQ(fake::calls().back().words,
              (std::vector<kel_word>{kel::words::to_word(4711), 3, 8, 2, kel::words::to_word(&array)}));
    // The plain typed binding of the same line sends the same words.
    Alloc::plain{}(3, 8, 2, &array);
    EXPECT_EQ(fake::calls().back().words, fake::calls().front().words);
}

}  // namespace
