#include "runtime/platform/directory.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>

bool platform_is_directory(const char* path) {
    if (path == nullptr || *path == '\0') return false;
    // The runtime builds its paths with Windows' separator; here it is `/`.
    std::string native(path);
    std::replace(native.begin(), native.end(), '\\', '/');
    struct stat info {};
    return ::stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
