// A chart file is written whole or not at all: what was at the path stays until every byte is written,
// and a write that fails says why in the same words on every system and leaves nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "holetable/chart_file.h"

namespace chart_file {
namespace fs = std::filesystem;

std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void put(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

class ChartFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("chart_file_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "folder");
        put(dir_ / "old.csv", "old chart\r\n");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    // The folder's entries, sorted, to see that no part file is left.
    std::string entries() const {
        std::vector<std::string> found;
        for (const auto& e : fs::recursive_directory_iterator(dir_))
            found.push_back(fs::relative(e.path(), dir_).generic_string());
        std::sort(found.begin(), found.end());
        std::string out;
        for (const auto& f : found) out += f + " ";
        return out;
    }
    fs::path dir_;
};

TEST_F(ChartFileTest, WritesOrSaysWhyAndLeavesWhatWasThere) {
    const std::string chart = "No.,X\r\n\"A,1\",\xE2\x8C\x80" "6\r\n";
    struct Case {
        const char* name;
        const char* reason;  // empty: written
        const char* left;    // the folder's entries after it
    } cases[] = {
        {"new.csv", "", "folder new.csv old.csv "},
        {"old.csv", "", "folder old.csv "},
        {"folder/new.csv", "", "folder folder/new.csv old.csv "},
        {"missing/new.csv", "no such folder", "folder old.csv "},
        {"old.csv/new.csv", "no such folder", "folder old.csv "},
        {"folder", "a folder has that name", "folder old.csv "},
        {"folder/", "a folder has that name", "folder old.csv "},
        {"missing/", "no such folder", "folder old.csv "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        EXPECT_EQ(write_file_replacing(dir_ / c.name, chart), c.reason);
        EXPECT_EQ(entries(), c.left);
        if (*c.reason == 0) {
            EXPECT_EQ(contents(dir_ / c.name), chart);
        } else {
            EXPECT_EQ(contents(dir_ / "old.csv"), "old chart\r\n");
        }
    }
}

TEST_F(ChartFileTest, TellsAFileFromAFolderAndFromNothing) {
    EXPECT_EQ(file_state(dir_ / "old.csv"), FileState::file);
    EXPECT_EQ(file_state(dir_ / "folder"), FileState::folder);
    EXPECT_EQ(file_state(dir_ / "none.csv"), FileState::missing);
    EXPECT_EQ(file_state(dir_ / "old.csv" / "x.csv"), FileState::missing);
}

// A file of the drafter's beside the one written is never written over, whatever its name: the bytes
// go first into a new file of their own.
TEST_F(ChartFileTest, TheDraftersFilesBesideItStay) {
    for (const char* name : {"new.csv.part", "~chart-0.part", "~chart-1.part"}) put(dir_ / name, "mine\r\n");
    EXPECT_EQ(write_file_replacing(dir_ / "new.csv", "chart\r\n"), "");
    EXPECT_EQ(contents(dir_ / "new.csv"), "chart\r\n");
    for (const char* name : {"new.csv.part", "~chart-0.part", "~chart-1.part"}) EXPECT_EQ(contents(dir_ / name), "mine\r\n") << name;
    EXPECT_EQ(entries(), "folder new.csv new.csv.part old.csv ~chart-0.part ~chart-1.part ");
}

#ifndef _WIN32
// The longest name the system takes is written: the file written first beside it has a short name.
TEST_F(ChartFileTest, ANameAsLongAsTheSystemTakes) {
    const std::string name = std::string(251, 'n') + ".csv";
    EXPECT_EQ(write_file_replacing(dir_ / name, "x\r\n"), "");
    EXPECT_EQ(contents(dir_ / name), "x\r\n");
}

// A name the system cannot open is said so and leaves nothing (Windows words this one its own way).
TEST_F(ChartFileTest, ANameTooLongForTheSystem) {
    EXPECT_EQ(write_file_replacing(dir_ / (std::string(300, 'n') + ".csv"), "x\r\n"), "the name is too long");
    EXPECT_EQ(entries(), "folder old.csv ");
}

// A disk that fills mid-write, played by a file size limit in a child process: the old file stays
// whole, no part file is left, and the drafter is told the disk is full.
TEST_F(ChartFileTest, AFullDiskLeavesTheOldFile) {
    const fs::path target = dir_ / "old.csv";
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::string why = write_file_replacing(target, std::string(4096, 'x'));
        _exit(why == "the disk is full" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(contents(target), "old chart\r\n");
    EXPECT_EQ(entries().find(".part"), std::string::npos) << entries();
}
#endif

}  // namespace chart_file
