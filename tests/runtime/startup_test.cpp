/*
 * Starts the runtime through user_initialize_plus with a fake operation table and a settable
 * version check, and looks at what reaches the application. The hooks app_initialize and
 * app_terminate are defined here and write to globals that the tests read. A start keeps the
 * context, runs the check, settles the directories, passes the version to the host and then calls
 * the application; the tests break this chain at different points and see which steps still
 * happened. The last tests call the directory, version number and build code functions directly.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <kelmar/addin.hpp>
#include <kelmar/bindings.hpp>
#include <kelmar/language.hpp>

#include "runtime/startup.h"
#include "runtime/version.h"
#include "tests/runtime/fake_host_table.h"

// The application hooks, recorded.
namespace {
// The two texts are copied so that they outlive the call; error_text stays a pointer so that a
// test can compare it with the host's buffer.
struct AppCall {
    kel_word pass1, pass2;
    std::string release;
    std::string build;
    kel_wchar* error_text;
};
std::optional<AppCall> g_app_call;
int32_t g_app_result = 0;
int g_terminations = 0;
}  // namespace

int32_t app_initialize(kel_word pass1, kel_word pass2, const char* release_name, const char* host_build,
                       kel_wchar* error_text) {
    g_app_call = AppCall{pass1, pass2, release_name, host_build, error_text};
    return g_app_result;
}

void app_terminate() { ++g_terminations; }

namespace {

using fake::calls;
using kel::words::to_word;

constexpr char kPassVersion[] = "keldev_pass_version_info_v";
constexpr int32_t kStartContext = 31;

// The defaults make a start that succeeds; a test changes single fields before run.
struct Handshake {
    kel_word pass1 = 11;
    kel_word pass2 = 22;
    const char* version = "24";
    const char* build = "2026503";
    kel_wchar error_text[32] = {};
    std::string base_dir = "C:\\Kelmar\\addins\\holetable";
    const kel_wchar* lib_name = u"kelmar.dll";
    const char* lib_path = nullptr;
    int32_t context = kStartContext;
    int32_t language = 0;

    int32_t run(const fake::Table& table) {
        return user_initialize_plus(pass1, pass2, version, build, 0, error_text, base_dir.c_str(), lib_name,
                                    lib_path, context, 0, table.data(), table.size(), language);
    }
};

int32_t g_check_result = 0;
int g_check_calls = 0;
// Takes the place of the real check, so no library is loaded: 0 lets the start go on, -98 or -96
// ends it with that value.
int32_t check_double(const char*, const kel_wchar*, kel_wchar*) {
    ++g_check_calls;
    return g_check_result;
}

class StartupTest : public testing::Test {
protected:
    void SetUp() override {
        startup_reset();
        // Each case decides whether the host offers the operation; forget what an earlier one found.
        kel::bind::core<"keldev_pass_version_info", 1, kel::bind::Variant::standard>::cache = nullptr;
        calls().clear();
        fake::answers() = {{kPassVersion, 1}};
        g_app_call.reset();
        g_app_result = 0;
        g_check_result = 0;
        g_check_calls = 0;
        startup_set_version_check(check_double);
        // Two words for one parameter: the context goes in front.
        table.add(kPassVersion, fake::op<kPassVersion, 2>());
    }
    // Runs before the fixture's table is destroyed, so the runtime is not left with its address.
    void TearDown() override {
        startup_set_version_check(nullptr);
        startup_reset();
    }

    fake::Table table;
    Handshake hs;
};

TEST_F(StartupTest, NormalStartHandsOverToTheApplication) {
    g_app_result = 0;
    ASSERT_EQ(hs.run(table), 0);
    EXPECT_EQ(startup_context(), kStartContext);
    EXPECT_EQ(startup_table(), table.data());
    EXPECT_EQ(startup_table_count(), 1);
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].words, (std::vector<kel_word>{to_word(kStartContext), to_word(runtime_version_number())}));
    ASSERT_TRUE(g_app_call);
    EXPECT_EQ(g_app_call->pass1, 11u);
    EXPECT_EQ(g_app_call->pass2, 22u);
    EXPECT_EQ(g_app_call->release, "Cedar");
    EXPECT_EQ(g_app_call->build, "2026503");
    EXPECT_EQ(g_app_call->error_text, hs.error_text);
    EXPECT_STREQ(startup_text_dir(), "C:\\Kelmar\\addins\\holetable\\text");
    EXPECT_STREQ(startup_menu_dir(), "C:\\Kelmar\\addins\\holetable\\text\\menus");
}

TEST_F(StartupTest, ApplicationResultIsTheHandshakeResult) {
    g_app_result = 7;
    EXPECT_EQ(hs.run(table), 7);
}

TEST_F(StartupTest, RefusalOfTheVersionCheckEndsStartUp) {
    for (int32_t refusal : {-98, -96}) {
        SCOPED_TRACE(refusal);
        // SetUp runs once per test, not per round, so each round clears what the last one left.
        startup_reset();
        g_app_call.reset();
        calls().clear();
        g_check_result = refusal;
        lang_forget_current();
        hs.language = kLangHebrew;
        EXPECT_EQ(hs.run(table), refusal);
        EXPECT_EQ(startup_context(), kStartContext);  // kept before the check
        EXPECT_EQ(startup_table(), nullptr);
        // Nobody set the language: setting it now finds the undetermined value of load time.
        EXPECT_EQ(lang_set_current(kLangEnglish), -1);
        // Takes back the English just set, so that it does not stay for later tests.
        lang_forget_current();
        EXPECT_STREQ(startup_text_dir(), "");
        EXPECT_FALSE(g_app_call);
        EXPECT_TRUE(calls().empty());
    }
}

// The directories are settled before the host is asked, so they stand although the start fails.
TEST_F(StartupTest, HostAnsweringZeroEndsWithMinusOneAfterTheDirectories) {
    fake::answers() = {{kPassVersion, 0}};
    EXPECT_EQ(hs.run(table), -1);
    EXPECT_STREQ(startup_menu_dir(), "C:\\Kelmar\\addins\\holetable\\text\\menus");
    EXPECT_FALSE(g_app_call);
}

// An operation absent from the table is skipped, unlike one that answers 0.
TEST_F(StartupTest, HostWithoutVersionInfoOperationStillStarts) {
    fake::Table bare;
    g_app_result = 0;
    EXPECT_EQ(hs.run(bare), 0);
    EXPECT_TRUE(g_app_call);
}

TEST_F(StartupTest, ReleaseNameHandedToTheApplication) {
    struct Case {
        const char* version;
        const char* release;
    } cases[] = {{"24", "Cedar"}, {"23", "Birch"}, {"21", "Alder"}, {"7", "7"},  {"20", "20"},
                 {"22", "22"},    {"25", "25"},    {"24.0", "24.0"}, {"", ""},
                 {"Illegal Internal Version", "Illegal External Version"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        g_app_call.reset();
        hs.version = c.version;
        hs.run(table);
        ASSERT_TRUE(g_app_call);
        EXPECT_EQ(g_app_call->release, c.release);
    }
}

TEST_F(StartupTest, TooLongBaseDirectoryIsRefusedWithoutOverrun) {
    hs.base_dir.assign(250, 'd');  // "\text\menus" would take it past 259 characters
    // With 5 more characters for the text directory, 250 would still fit, yet both directories
    // stay empty: either both are settled or neither.
    EXPECT_EQ(hs.run(table), KEL_TK_LINE_TOO_LONG);
    EXPECT_STREQ(startup_text_dir(), "");
    EXPECT_STREQ(startup_menu_dir(), "");
    EXPECT_FALSE(g_app_call);

    hs.base_dir.assign(259 - 11, 'd');  // exactly fits
    EXPECT_EQ(hs.run(table), 0);
    EXPECT_EQ(std::string(startup_menu_dir()).size(), 259u);
}

TEST_F(StartupTest, TerminateCallsTheApplicationWhetherOrNotStartUpSucceeded) {
    // SetUp does not clear this counter.
    g_terminations = 0;
    user_terminate_plus();
    g_check_result = -98;
    hs.run(table);
    user_terminate_plus();
    EXPECT_EQ(g_terminations, 2);
}

TEST(DirectoriesTest, WithAndWithoutLanguageDirectory) {
    startup_reset();
    startup_keep_base_dir("D:\\holes");
    ASSERT_TRUE(startup_settle_directories("usascii"));
    EXPECT_STREQ(startup_text_dir(), "D:\\holes\\text\\usascii");
    EXPECT_STREQ(startup_menu_dir(), "D:\\holes\\text\\usascii\\menus");
    // The second call starts again from the kept base directory, so usascii does not remain in the
    // path.
    ASSERT_TRUE(startup_settle_directories(nullptr));
    EXPECT_STREQ(startup_text_dir(), "D:\\holes\\text");
    EXPECT_STREQ(startup_menu_dir(), "D:\\holes\\text\\menus");
    startup_reset();
}

// The number is major * 10000000 + build: 24 and 2026503 give 242026503. Digits are read up to the
// first other character, so 21M gives 21 and 123abc gives 123. The cases with 17. or G-03 count as
// major 17 even when the text also holds 24.
TEST(VersionNumberTest, HostVersionFromTexts) {
    struct Case {
        const char* version;
        const char* build;
        int32_t number;
    } cases[] = {
        {"24", "2026503", 242026503},   {"23", "0", 230000000},        {"17.0", "5", 170000005},
        {"24 (17.x)", "1", 170000001},  {"Release G-03", "2", 170000002}, {"G-03 24", "3", 170000003},
        {"abc", "xyz", 0},              {"21M", "123abc", 210000123},  {"", "", 0},
        {"99999999999", "1", INT32_MAX},  // outside input saturates rather than overflowing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " / " + c.build);
        host_version_from_texts(c.version, c.build);
        EXPECT_EQ(host_version_number(), c.number);
    }
}

// Four or five digits carry a two-digit year, six or seven a four-digit one; then come two week
// digits and a last digit, 0 if left out. Two-digit years from 85 fall in 19xx and lower ones in
// 20xx, so 8500 becomes 1985000 and 8400 becomes 2084000. Years run from 1985 to 2084; week 53
// passes and 54 does not.
TEST(VersionNumberTest, BuildCodeNormalisation) {
    struct Case {
        const char* code;
        const char* normalised;
    } cases[] = {
        {"0512", "2005120"},    {"200512", "2005120"},  {"05123", "2005123"},  {"2005123", "2005123"},
        {"9912", "1999120"},    {"991253", "INVALID"},  {"8400", "2084000"},   {"8500", "1985000"},
        {"123", "INVALID"},     {"20051234", "INVALID"}, {"198452", "INVALID"}, {"200554", "INVALID"},
        {"2005540", "INVALID"}, {"-20051", "INVALID"},  {"208453", "2084530"}, {"208500", "INVALID"},
        {"198500", "1985000"},  {"2026503", "2026503"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Seven characters and the terminator; INVALID is seven long too.
        char out[8];
        build_code_normalise(c.code, out);
        EXPECT_STREQ(out, c.normalised);
    }
}

TEST(VersionNumberTest, RuntimeVersionIsMajorAndNormalisedBuild) {
    EXPECT_EQ(runtime_version_number(), 242026503);
    EXPECT_EQ(runtime_version_number(), runtime_version_number());
}

}  // namespace
