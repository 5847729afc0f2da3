// Fixtures for tests of the language and of text conversion, whose state (current language, language
// table, environment, C locale) is process-wide.
#pragma once

#include <gtest/gtest.h>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>

#include <kelmar/language.hpp>

#include "tests/common/posix_environment.h"

namespace langtest {

// Makes a language current for one test and puts the previous one back.
class CurrentLanguage {
public:
    explicit CurrentLanguage(int32_t index) : previous_(lang_set_current(index)) {}
    ~CurrentLanguage() { lang_set_current(previous_); }
    CurrentLanguage(const CurrentLanguage&) = delete;
    CurrentLanguage& operator=(const CurrentLanguage&) = delete;

private:
    int32_t previous_;
};

// Keeps the C locale of the process and puts it back.
class KeptLocale {
public:
    KeptLocale() : saved_(std::setlocale(LC_ALL, nullptr)) {}
    ~KeptLocale() { std::setlocale(LC_ALL, saved_.c_str()); }

private:
    std::string saved_;
};

// The runtime log (standard output) written while `body` runs.
inline std::string log_of(const std::function<void()>& body) {
    testing::internal::CaptureStdout();
    body();
    return testing::internal::GetCapturedStdout();
}

struct ChildRun {
    std::string log;     // what the child wrote on the runtime log
    std::string result;  // what `body` returned
    bool exited_normally = false;
};

#ifdef _WIN32
namespace detail {
inline std::string take_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    in.close();
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return text.str();
}
}  // namespace detail

// Runs `body` in a child process, so that whatever it changes in the process (environment, locale,
// current language, language table) dies with the child. Windows has no fork: the child is a death
// test's, a new run of the test program that comes to the same statement, and it hands its log and
// result back in two files whose names it finds in the environment it inherits from the parent.
inline ChildRun in_child(const std::function<std::string()>& body) {
    constexpr const char* kFilesVariable = "KELMAR_TEST_CHILD_FILES";
    if (std::getenv(kFilesVariable) == nullptr) {
        std::string base = (std::filesystem::temp_directory_path() /
                            ("kelmar_child_" + std::to_string(_getpid()))).string();
        setenv(kFilesVariable, base.c_str(), 1);
    }
    const std::string base = std::getenv(kFilesVariable);
    const std::string log_path = base + ".log";
    const std::string result_path = base + ".result";
    ChildRun run;
    auto child = [&] {
        std::fflush(stdout);
        std::FILE* log = std::fopen(log_path.c_str(), "wb");
        if (log == nullptr || _dup2(_fileno(log), _fileno(stdout)) != 0) std::_Exit(3);
        std::string result = body();
        std::fflush(stdout);
        std::ofstream(result_path, std::ios::binary) << result;
        std::_Exit(0);
    };
    auto exited = [&run](int status) {
        run.exited_normally = status == 0;
        return true;
    };
    EXPECT_EXIT(child(), exited, "");
    run.log = detail::take_file(log_path);
    run.result = detail::take_file(result_path);
    return run;
}
#else
namespace detail {
inline std::string read_all(int fd) {
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    return text;
}
}  // namespace detail

// Runs `body` in a child process, so that whatever it changes in the process (environment, locale,
// current language, language table) dies with the child.
inline ChildRun in_child(const std::function<std::string()>& body) {
    int log_pipe[2];
    int result_pipe[2];
    ChildRun run;
    if (pipe(log_pipe) != 0 || pipe(result_pipe) != 0) {
        ADD_FAILURE() << "no pipe";
        return run;
    }
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        close(log_pipe[0]);
        close(result_pipe[0]);
        dup2(log_pipe[1], STDOUT_FILENO);
        std::string result = body();
        std::fflush(stdout);
        for (std::size_t done = 0; done < result.size();) {
            ssize_t n = write(result_pipe[1], result.data() + done, result.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    close(log_pipe[1]);
    close(result_pipe[1]);
    run.log = detail::read_all(log_pipe[0]);
    run.result = detail::read_all(result_pipe[0]);
    close(log_pipe[0]);
    close(result_pipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exited_normally = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

#endif

// A temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir() {
#ifdef _WIN32
        // A child of in_child runs the test again from its start and must find the parent's folders
        // under the same names: they are named by the parent's process, the test and their order in it.
        constexpr const char* kRootVariable = "KELMAR_TEST_ROOT_PID";
        const std::string own = std::to_string(_getpid());
        if (std::getenv(kRootVariable) == nullptr) setenv(kRootVariable, own.c_str(), 1);
        const std::string root = std::getenv(kRootVariable);
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        std::string test_name = test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "";
        for (char& ch : test_name) {
            if (std::strchr("\\/:*?\"<>|", ch) != nullptr) ch = '_';
        }
        static std::string last_test;
        static int serial = 0;
        if (test_name != last_test) serial = 0;
        last_test = test_name;
        auto dir = std::filesystem::temp_directory_path() /
                   ("kelmar_lang_" + root + "_" + test_name + "_" + std::to_string(++serial));
        std::error_code error;
        if (root != own) {
            if (std::filesystem::is_directory(dir, error)) path_ = dir.string();
            owned_ = false;
        } else {
            // Process numbers come round again: a folder of an earlier run under this name goes first.
            std::filesystem::remove_all(dir, error);
            if (std::filesystem::create_directory(dir, error)) path_ = dir.string();
        }
#else
        std::string pattern = (std::filesystem::temp_directory_path() / "kelmar_lang_XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
#endif
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty() && owned_) std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    bool owned_ = true;  // false in a child, whose parent removes the folder
};

// Compiles a locale of the system's locale sources into dir/name, for a process that then sets
// LOCPATH to dir. False when the machine has no locale sources or compiler.
inline bool build_locale(const std::string& dir, const char* source, const char* charmap, const char* name) {
    std::string command = "localedef -i " + std::string(source) + " -f " + charmap + " '" + dir + "/" +
                          name + "' >/dev/null 2>&1";
    std::system(command.c_str());
    return std::filesystem::exists(std::filesystem::path(dir) / name / "LC_CTYPE");
}

}  // namespace langtest
