/*
 * Starts a program, waits for it to end and turns the way it ended into a ChildEnd, with one
 * version for Windows and one for POSIX systems. Both versions of run_child open the output file
 * first, give it to the child as output and error stream with the null device as input, and then
 * wait with no time limit. Where they return before the child's end is known, `started` stays
 * false and `how` holds the reason. own_program_path asks the system where the running program
 * lies and answers an empty string when it cannot tell.
 */
#include "host/src/core/child_process.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <filesystem>

namespace kel::host {

#ifdef _WIN32

namespace {

// One argument as the C runtime's command-line parser reads it back: quoted when it holds a blank or a
// quote, a quote escaped, and the backslashes before a quote (or the closing quote) doubled.
std::wstring quoted(const std::wstring& arg) {
    // An empty argument has to be quoted too, or it would vanish between two blanks of the command
    // line.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are held back until the next character shows what they mean. Before a quote,
        // one backslash becomes 2 * 1 + 1 = 3, the last of them escaping the quote; before any
        // other character the count stays as it was.
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, L'\\');
    return out + L"\"";
}

}  // namespace

ChildEnd run_child(const std::vector<std::string>& arguments, const std::string& working_dir,
                   const std::string& output) {
    ChildEnd end;
    std::wstring line;
    for (const std::string& a : arguments) {
        if (!line.empty()) line += L' ';
        line += quoted(std::filesystem::path(a).wstring());
    }
    // The TRUE makes the handles opened with it inheritable; without it the child could not use
    // them as its standard streams.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE out = CreateFileW(std::filesystem::path(output).wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        end.how = "cannot write " + output;
        return end;
    }
    HANDLE in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = out;
    PROCESS_INFORMATION process{};
    std::wstring dir = std::filesystem::path(working_dir).wstring();
    // CreateProcessW may write into the command line, so it gets the string's own buffer. With no
    // program name given apart, the first argument on the line names the program.
    BOOL created = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, dir.c_str(), &startup, &process);
    // Read before the handles are closed, since a later system call may replace the last error.
    const DWORD error = created ? 0 : GetLastError();
    CloseHandle(out);
    if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
    if (!created) {
        end.how = "CreateProcess failed with error " + std::to_string(error);
        return end;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    end.started = true;
    // An exception that ends a process leaves its code (0xC0000005, ...) as the exit code.
    end.exited = code < 0xC0000000u;
    // An exception code such as 0xC0000005 turns negative as an int, so the text below is printed
    // from the unsigned code.
    end.code = static_cast<int>(code);
    char text[32];
    std::snprintf(text, sizeof text, end.exited ? "exit code %lu" : "exception 0x%08lX", static_cast<unsigned long>(code));
    end.how = text;
    return end;
}

std::string own_program_path() {
    wchar_t buf[32768];
    DWORD n = GetModuleFileNameW(nullptr, buf, static_cast<DWORD>(std::size(buf)));
    // A path that does not fit is cut and answered with the buffer's size, so a length that
    // reaches the size counts as a failure.
    if (n == 0 || n >= std::size(buf)) return {};
    return std::filesystem::path(std::wstring(buf, n)).string();
}

#else

ChildEnd run_child(const std::vector<std::string>& arguments, const std::string& working_dir,
                   const std::string& output) {
    ChildEnd end;
    std::vector<char*> argv;
    // execvp wants pointers to non-const characters. They point into `arguments`, which outlives
    // the call, and the list must end in a null pointer.
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Opened before the child changes folder, so a relative path is taken from the caller's
    // folder. O_CLOEXEC closes this descriptor at exec, while the copies dup2 makes on 1 and 2
    // stay open.
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        end.how = "cannot write " + output + ": " + std::strerror(errno);
        return end;
    }
    // Anything the child could not do before exec is told by this exit code, on the output file.
    constexpr int cannot_start = 127;
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        if (in >= 0) dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        // The streams are already redirected here, so the message lands in the output file.
        if (chdir(working_dir.c_str()) != 0) {
            dprintf(2, "cannot work in %s: %s\n", working_dir.c_str(), std::strerror(errno));
            _exit(cannot_start);
        }
        execvp(argv[0], argv.data());
        dprintf(2, "cannot start %s: %s\n", argv[0], std::strerror(errno));
        // _exit skips the exit handlers and buffered output that the child copied from its parent.
        _exit(cannot_start);
    }
    close(out);
    if (pid < 0) {
        end.how = std::string("cannot start a process: ") + std::strerror(errno);
        return end;
    }
    int status = 0;
    // A signal handled by the parent can interrupt the wait; the child is then still running, so
    // the wait is taken up again.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            end.how = std::string("cannot wait for the process: ") + std::strerror(errno);
            return end;
        }
    }
    end.started = true;
    end.exited = WIFEXITED(status);
    if (end.exited) {
        end.code = WEXITSTATUS(status);
        end.how = "exit code " + std::to_string(end.code);
    } else {
        end.code = WTERMSIG(status);
        end.how = "signal " + std::to_string(end.code) + " (" + strsignal(end.code) + ")";
    }
    return end;
}

std::string own_program_path() {
    char buf[PATH_MAX];
    // readlink puts no terminating zero after the path, so the string is built from the length it
    // answers.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    return std::string(buf, static_cast<std::size_t>(n));
}

#endif

}  // namespace kel::host
