#include "chart_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// The system's own words differ between systems and their languages; these are the drafter's.
std::string reason_of(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return "no such folder";
        case EISDIR:
            return "a folder has that name";
        case EACCES:
        case EPERM:
        case EROFS:
            return "permission denied";
        case ENOSPC:
        case EFBIG:
            return "the disk is full";
        case ENAMETOOLONG:
            return "the name is too long";
        default:
            return std::strerror(error);
    }
}

// Opens a file that did not exist: a file already there, the drafter's, is never written over.
std::FILE* open_new(const fs::path& path) {
#ifdef _WIN32
    const int fd = _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    std::FILE* f = _fdopen(fd, "wb");
    if (f == nullptr) _close(fd);
#else
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, "wb");
    if (f == nullptr) ::close(fd);
#endif
    return f;
}

// The file the bytes go to first, beside the one named: a short name of its own, so that a name as long
// as the system takes still has room beside it, made new so that it can be no file of the drafter's.
std::FILE* open_beside(const fs::path& folder, fs::path& part) {
    for (int n = 0; n < 100; ++n) {
        part = folder / ("~chart-" + std::to_string(n) + ".part");
        errno = 0;
        if (std::FILE* f = open_new(part)) return f;
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}

// Renames over an existing file in one step.
std::string rename_over(const fs::path& from, const fs::path& to) {
#ifdef _WIN32
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return {};
    switch (GetLastError()) {
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            return reason_of(EACCES);
        case ERROR_PATH_NOT_FOUND:
        case ERROR_FILE_NOT_FOUND:
            return reason_of(ENOENT);
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return reason_of(ENOSPC);
        default:
            return "the system could not put the file in place";
    }
#else
    if (std::rename(from.c_str(), to.c_str()) == 0) return {};
    return reason_of(errno);
#endif
}

}  // namespace

FileState file_state(const fs::path& path) {
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (ec || !fs::exists(st)) return FileState::missing;
    return fs::is_directory(st) ? FileState::folder : FileState::file;
}

std::string write_file_replacing(const fs::path& path, std::string_view bytes) {
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    // A name ending in a separator names a folder: one that is there, or one that is not.
    if (path.empty() || !path.has_filename()) return reason_of(file_state(path) == FileState::folder ? EISDIR : ENOENT);
    if (file_state(path) == FileState::folder) return reason_of(EISDIR);
    if (file_state(folder) != FileState::folder) return reason_of(ENOENT);

    fs::path part;
    errno = 0;
    std::FILE* f = open_beside(folder, part);
    if (f == nullptr) return reason_of(errno != 0 ? errno : EACCES);
    errno = 0;
    bool good = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    int error = errno;
    if (std::fflush(f) != 0 && good) {
        good = false;
        error = errno;
    }
    if (std::fclose(f) != 0 && good) {
        good = false;
        error = errno;
    }
    std::error_code ignored;
    if (!good) {
        fs::remove(part, ignored);
        return reason_of(error != 0 ? error : ENOSPC);
    }
    std::string why = rename_over(part, path);
    if (!why.empty()) fs::remove(part, ignored);
    return why;
}
