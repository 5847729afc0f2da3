/*
 * Checks how the startup step turns a language index and a base directory into the name of a
 * folder under text. The fixture gives each test a fresh temporary base, and step() folds the
 * outcome of lang_startup_directory into one string to compare. A folder with the language's own
 * name wins, then usascii, then nothing. The step also makes its index the current language, even
 * where no folder is found, so the fixture holds a guard that puts the former language back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include <kelmar/language.hpp>

#include "runtime/support/language_step.h"
#include "tests/support/language_fixture.h"

namespace {

namespace fs = std::filesystem;

class LanguageStepTest : public testing::Test {
protected:
    // A base directory with text/<name> for each given name.
    void make_dirs(std::initializer_list<const char*> names) {
        for (const char* name : names) fs::create_directories(fs::path(base_.path()) / "text" / name);
    }

    // Runs the step; "none" when it yields no language directory.
    std::string step(int32_t index, const std::string& base) {
        // The buffer starts with a word that no test expects, so a success that wrote nothing
        // shows in the comparison.
        char out[64] = "untouched";
        return lang_startup_directory(index, base.c_str(), out, sizeof out) ? out : "none";
    }

    langtest::TempDir base_;
    langtest::CurrentLanguage keep_{kLangEnglish};
};

TEST_F(LanguageStepTest, TakesTheHostsLanguageThenUsasciiThenNone) {
    make_dirs({"japanese", "usascii"});
    EXPECT_EQ(step(kLangJapanese, base_.path()), "japanese");
    EXPECT_EQ(lang_current(), kLangJapanese);
    EXPECT_EQ(step(kLangKorean, base_.path()), "usascii");
    EXPECT_EQ(lang_current(), kLangKorean);  // the fallback directory does not change the language
    EXPECT_EQ(step(kLangCustomSingleByte, base_.path()), "usascii");
    EXPECT_EQ(step(13, base_.path()), "usascii");  // no name for the index at all
    EXPECT_EQ(lang_current(), 13);
}

TEST_F(LanguageStepTest, WithoutUsasciiThereIsNoLanguageDirectory) {
    make_dirs({"french"});
    EXPECT_EQ(step(kLangFrench, base_.path()), "french");
    EXPECT_EQ(step(kLangGerman, base_.path()), "none");
    EXPECT_EQ(lang_current(), kLangGerman);
    EXPECT_EQ(step(kLangGerman, base_.path() + "/missing"), "none");
}

// The file has the right name in the right place, so only a check of its kind can reject it.
TEST_F(LanguageStepTest, AFileIsNoDirectory) {
    fs::create_directories(fs::path(base_.path()) / "text");
    std::ofstream(fs::path(base_.path()) / "text" / "usascii") << "not a directory";
    EXPECT_EQ(step(kLangEnglish, base_.path()), "none");
}

TEST_F(LanguageStepTest, PathsLongerThanATextDirectoryAreRefused) {
    // The directory exists, but "<base>\text\usascii" has more than 259 characters.
    std::string base = base_.path() + "/" + std::string(255 - base_.path().size(), 'b');
    fs::create_directories(fs::path(base) / "text" / "usascii");
    ASSERT_GT(base.size() + std::string("\\text\\usascii").size(), 259u);
    EXPECT_EQ(step(kLangEnglish, base), "none");

    // One that fits exactly passes.
    std::string fits = base_.path() + "/" + std::string(259 - base_.path().size() - 14, 'f');
    fs::create_directories(fs::path(fits) / "text" / "usascii");
    ASSERT_EQ(fits.size() + std::string("\\text\\usascii").size(), 259u);
    EXPECT_EQ(step(kLangEnglish, fits), "usascii");
}

// The name has 10 characters and needs a terminator, so 10 bytes are one too few and 11 just
// suffice.
TEST_F(LanguageStepTest, ANameTooLongForTheCallersBufferIsRefused) {
    make_dirs({"chinese_tw"});
    char out[10];
    EXPECT_FALSE(lang_startup_directory(kLangChineseTraditional, base_.path().c_str(), out, sizeof out));
    char fits[11];
    EXPECT_TRUE(lang_startup_directory(kLangChineseTraditional, base_.path().c_str(), fits, sizeof fits));
    EXPECT_STREQ(fits, "chinese_tw");
}

#ifdef _WIN32
constexpr bool kDriveRootsExist = true;
#else
constexpr bool kDriveRootsExist = false;  // "C:\\" is a file name here, and there is none
#endif

TEST_F(LanguageStepTest, DirectoryTestDropsOneTrailingSeparator) {
    make_dirs({"usascii"});
    std::string dir = base_.path() + "/text/usascii";
    struct Case {
        std::string path;
        std::string after;
        bool exists;
    } cases[] = {
        {dir + "/", dir, true},
        {dir + "\\", dir, true},
        {dir, dir, true},
        {dir + "//", dir + "//", true},  // not after another separator
        {"/", "/", true},               // a one-character path keeps it
        {"C:\\", "C:\\", kDriveRootsExist},  // a drive root keeps it
        {base_.path() + "/text/none/", base_.path() + "/text/none", false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string buffer = c.path;
        EXPECT_EQ(lang_directory_exists(buffer.data()), c.exists);
        // The function shortens the path in place, but the std::string keeps its old length; going
        // through c_str() stops at the new terminator.
        EXPECT_EQ(std::string(buffer.c_str()), c.after);
    }
}

}  // namespace
